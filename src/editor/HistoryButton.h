#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The UNDO or REDO button of the header: a left click steps the history once (its onClick), a right
// press asks for the list of steps instead and never steps. Owned by the editor; message thread.
class HistoryButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** A right press on the button. */
    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool rightPress = false;
};

} // namespace shaper::ui
