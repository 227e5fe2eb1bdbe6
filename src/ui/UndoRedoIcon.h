#pragma once

#include "ui/skin/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The circular arrow of the undo and redo buttons (component ids "ico_undo" and "ico_redo"; redo is
// undo mirrored). Any other button gets the framework's ordinary text. Called by the editor's icon
// look-and-feel from drawButtonText; message thread.
void drawUndoRedoIcon (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down,
                       const skin::Palette& palette);

/** The icon box of a button of the size: (x, y, size, size). */
juce::Rectangle<float> undoRedoIconBox (int width, int height) noexcept;

} // namespace shaper::ui
