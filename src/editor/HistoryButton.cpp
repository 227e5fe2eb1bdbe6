#include "editor/HistoryButton.h"

#include <utility>

namespace shaper::ui
{

void HistoryButton::mouseDown (const juce::MouseEvent& event)
{
    // A framework button clicks for every mouse button; the right one must not undo or redo, so
    // the button never sees that press nor the drag and release that follow it.
    rightPress = event.mods.isPopupMenu();
    if (!rightPress)
    {
        juce::TextButton::mouseDown (event);
        return;
    }
    if (isEnabled() && onRightClick)
        onRightClick();
}

void HistoryButton::mouseDrag (const juce::MouseEvent& event)
{
    if (!rightPress)
        juce::TextButton::mouseDrag (event);
}

void HistoryButton::mouseUp (const juce::MouseEvent& event)
{
    if (!std::exchange (rightPress, false))
        juce::TextButton::mouseUp (event);
}

} // namespace shaper::ui
