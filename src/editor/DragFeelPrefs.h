#pragma once

#include "zemra/DualXYConfig.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace shaper::ui
{

// The drag feel a user keeps: each named drag configuration's snap settings (snapping, step count
// and Shift role of the pad axes and the ring's angle and radius) as one "SNAP" child of the
// state's "UIPREFS" tree. Called by the editor on the message thread.

/** The drag configurations whose snap settings are kept, by section name, in save order. */
using DragFeelSections = std::vector<std::pair<juce::String, zemra::DualXYConfig*>>;

/** Rebuilds the tree from the sections, keeping its recent colours and nothing else. */
void saveDragFeel (juce::ValueTree& stored, const DragFeelSections& sections);

/** Applies the tree to the sections: unknown sections are ignored, a stored step count is kept
    within what the control draws, and unreadable or absent values keep the current ones. Nothing
    without a tree. */
void loadDragFeel (const juce::ValueTree& stored, const DragFeelSections& sections);

} // namespace shaper::ui
