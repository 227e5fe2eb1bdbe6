#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The clip bands over the curve editor. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class CentreClipBands final : public juce::Component
{
public:
    explicit CentreClipBands (::shaper::ShaperAudioProcessorEditor& owner);
    ~CentreClipBands() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (CentreClipBands)
};

} // namespace shaper::ui
