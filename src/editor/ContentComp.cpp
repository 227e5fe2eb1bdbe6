/*
 * Forwards presses and painting to optional callbacks; a popup-menu press goes to onContextClick
 * first and reaches onClick when that is unset or returns false.
 */
#include "editor/ContentComp.h"

namespace shaper::ui
{

void ContentComp::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && onContextClick && onContextClick (event))
        return;
    if (onClick)
        onClick();
}

void ContentComp::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

} // namespace shaper::ui
