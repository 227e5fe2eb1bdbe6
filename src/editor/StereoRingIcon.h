#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The stereo routing ring icon of the glyph row. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class StereoRingIcon final : public juce::Component
{
public:
    explicit StereoRingIcon (::shaper::ShaperAudioProcessorEditor& owner);
    ~StereoRingIcon() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (StereoRingIcon)
};

} // namespace shaper::ui
