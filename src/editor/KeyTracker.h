#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// Chooses the keyboard target on every press in the editor: a mouse listener of the editor and all
// its children, owned by the editor; message thread.
class KeyTracker final : public juce::MouseListener
{
public:
    explicit KeyTracker (::shaper::ShaperAudioProcessorEditor& owner);
    ~KeyTracker() override;

    void mouseDown (const juce::MouseEvent& event) override;

private:
    ::shaper::ShaperAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (KeyTracker)
};

} // namespace shaper::ui
