#include "editor/CometSlider.h"

namespace shaper::ui
{

void CometSlider::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() && isSynced && stepSync && isSynced())
    {
        syncDragging = true;
        syncAccumulated = 0.0f;
        syncLastY = event.position.y;
        if (syncGesture)
            syncGesture (true);
        return;
    }
    VelocitySlider::mouseDown (event);
}

void CometSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (!syncDragging)
    {
        VelocitySlider::mouseDrag (event);
        return;
    }
    // Upward is negative y; the remainder carries into the next movement.
    syncAccumulated += syncLastY - event.position.y;
    syncLastY = event.position.y;
    while (syncAccumulated >= pixelsPerStep && stepSync)
    {
        syncAccumulated -= pixelsPerStep;
        stepSync (+1);
    }
    while (syncAccumulated <= -pixelsPerStep && stepSync)
    {
        syncAccumulated += pixelsPerStep;
        stepSync (-1);
    }
}

void CometSlider::mouseUp (const juce::MouseEvent& event)
{
    if (!syncDragging)
    {
        VelocitySlider::mouseUp (event);
        return;
    }
    syncDragging = false;
    if (syncGesture)
        syncGesture (false);
}

} // namespace shaper::ui
