#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// What the key tracker asks of the one that keeps the keyboard target: the target a press on a
// component chooses, and making it the target. Implemented by the editor; message thread.
class KeyTargetChooser
{
public:
    virtual ~KeyTargetChooser() = default;
    virtual juce::Component* keyTargetFor (juce::Component* origin) const = 0;
    virtual void setKeyTarget (juce::Component* target) = 0;
};

// Chooses the keyboard target on every press in the editor: a mouse listener of the editor and all
// its children, owned by the editor; message thread.
class KeyTracker final : public juce::MouseListener
{
public:
    explicit KeyTracker (KeyTargetChooser& chooser);
    ~KeyTracker() override;

    void mouseDown (const juce::MouseEvent& event) override;

private:
    KeyTargetChooser& targets;

    JUCE_DECLARE_NON_COPYABLE (KeyTracker)
};

} // namespace shaper::ui
