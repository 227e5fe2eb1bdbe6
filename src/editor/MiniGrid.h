#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The mini grid of the frame panel. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class MiniGrid final : public juce::Component
{
public:
    explicit MiniGrid (::shaper::ShaperAudioProcessorEditor& owner);
    ~MiniGrid() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (MiniGrid)
};

} // namespace shaper::ui
