#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The map of the twelve stages. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class StageOverview final : public juce::Component
{
public:
    explicit StageOverview (::shaper::ShaperAudioProcessor& owner);
    ~StageOverview() override;

    /** Pinned open: the overview stays up until Escape or a click unpins it. */
    void setPinned (bool on) noexcept { pinned = on; }
    bool isPinned() const noexcept { return pinned; }

private:
    ::shaper::ShaperAudioProcessor& processor;
    bool pinned = false;

    JUCE_DECLARE_NON_COPYABLE (StageOverview)
};

} // namespace shaper::ui
