#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The frame grid pad over the curve area. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class GridPad final : public juce::Component
{
public:
    explicit GridPad (::shaper::ShaperAudioProcessorEditor& owner);
    ~GridPad() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (GridPad)
};

} // namespace shaper::ui
