#include "editor/HistoryButton.h"

namespace shaper::ui
{

void HistoryButton::mouseDown (const juce::MouseEvent& event)
{
    listPress = event.mods.isPopupMenu();
    if (!listPress)
        juce::TextButton::mouseDown (event);
}

void HistoryButton::mouseDrag (const juce::MouseEvent& event)
{
    if (!listPress)
        juce::TextButton::mouseDrag (event);
}

void HistoryButton::mouseUp (const juce::MouseEvent& event)
{
    if (!listPress)
    {
        juce::TextButton::mouseUp (event);
        return;
    }
    listPress = false;
    if (onListWanted)
        onListWanted();
}

} // namespace shaper::ui
