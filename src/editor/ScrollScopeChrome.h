#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The chrome around the scrolling scope. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class ScrollScopeChrome final : public juce::Component
{
public:
    explicit ScrollScopeChrome (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScrollScopeChrome() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ScrollScopeChrome)
};

} // namespace shaper::ui
