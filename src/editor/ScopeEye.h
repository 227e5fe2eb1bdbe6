#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The scope eye of the glyph row. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ScopeEye final : public juce::Component
{
public:
    explicit ScopeEye (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScopeEye() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ScopeEye)
};

} // namespace shaper::ui
