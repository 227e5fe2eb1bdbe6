#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The ring drawn round the keyboard target. It never takes a click; the editor places it 2 px
// outside the target (`updateKeyRing`). Owned by the editor, the last child of its content; message
// thread.
class KeyRing final : public juce::Component
{
public:
    KeyRing();
    ~KeyRing() override;

    void paint (juce::Graphics& g) override;

    /** The ring's colour: the tune entry "keyTarget.ring" when it names one, else amber. */
    static juce::Colour ringColour();

private:
    JUCE_DECLARE_NON_COPYABLE (KeyRing)
};

} // namespace shaper::ui
