#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The undo or redo button of the header: a left click steps the history once, a right-click asks
// for the list of steps instead and never clicks the button. Owned by the history buttons
// (`HistoryButtons`); message thread.
class HistoryButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** Called when a right-click on the button ends. */
    std::function<void()> onListWanted;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    bool listPress = false; // the current press is a right-click, kept from the button

    JUCE_DECLARE_NON_COPYABLE (HistoryButton)
};

} // namespace shaper::ui
