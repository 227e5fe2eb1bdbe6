#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The ring that marks the keyboard target. Owned by the editor; message thread. It is placed and registered
// under its tune key by the editor; its drawing and input come with the change that fills it.
class KeyRing final : public juce::Component
{
public:
    explicit KeyRing (::shaper::ShaperAudioProcessorEditor& owner);
    ~KeyRing() override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (KeyRing)
};

} // namespace shaper::ui
