#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// Relays moves and resizes of the component it listens to into one callback. Owned by the editor;
// message thread.
class BoundsRelayListener final : public juce::ComponentListener
{
public:
    std::function<void()> onBoundsChanged;

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        if (onBoundsChanged)
            onBoundsChanged();
    }
};

} // namespace shaper::ui
