#pragma once

#include "parts/PartKinds.h"

#include <juce_core/juce_core.h>

namespace shaper::ui
{

// One part entry of an open menu: a save item (a new part of the kind captured at the target) or
// an apply item (the file applied to the target). A plain value; message thread.
struct PartRequest
{
    int kind = 0;
    parts::Address target;
    bool save = false;
    juce::File file; // empty for a save entry
};

} // namespace shaper::ui
