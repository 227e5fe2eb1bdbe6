#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace shaper::test
{

// Installed on a component, counts the repaints asked of it (the framework tells a component's
// image cache about every repaint) and passes none on.
struct RepaintCounter : juce::CachedComponentImage
{
    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, -1, -1 });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}
};

/** Installs a counter on the component (which owns it) and returns it, empty. */
inline RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->areas.clear(); // installing a cache repaints once
    return *counter;
}

} // namespace shaper::test
