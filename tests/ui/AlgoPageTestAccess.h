#pragma once

#include "ui/AlgoPage.h"

#include <cstddef>

namespace shaper::ui
{

// The tests' one way into an algorithm page's private state, titles and preview cache: to put the
// page in the state a test starts from (a drag under way, a scrolled palette, a pending pick) and to
// read what it keeps for itself. Message thread.
struct AlgoPageTestAccess
{
    static AlgoPageState& state (AlgoPage& page) { return page; }
    static const juce::String& title (const AlgoPage& page) { return page.title; }
    static const juce::String& altTitle (const AlgoPage& page) { return page.altTitle; }
    static std::size_t previewCount (const AlgoPage& page) { return page.previewCache.size(); }
};

} // namespace shaper::ui
