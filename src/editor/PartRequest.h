#pragma once

#include <juce_core/juce_core.h>

namespace shaper::ui
{

// A deferred part operation built by the parts submenu. A plain value; message thread.
struct PartRequest
{
    int kind = 0;
    juce::Array<int> target;
    bool save = false;
    juce::File file;
};

} // namespace shaper::ui
