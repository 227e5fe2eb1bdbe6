/*
 * Feeds the JUCE slider drag events whose position is a virtual pointer, except in the rotary
 * style, which gets the real one. The press sets the start, and each drag adds the raw movement
 * times a speed-dependent scale. A right-click on a control with a parameter id sets
 * rightClickPending, which keeps the press, drag and release from the slider and ends in
 * onParamRightClick.
 */
#include "ui/VelocitySlider.h"

namespace shaper::ui
{
namespace
{
    // The pointer hides only once a drag has really started, so a click shows no cursor flicker.
    constexpr int lockDistancePixels = 3;
} // namespace

VelocitySlider::VelocitySlider()
{
    setSliderSnapsToMousePosition (false);
    setVelocityModeParameters (1.0, 1, 0.0, false, juce::ModifierKeys::noModifiers);
}

VelocitySlider::~VelocitySlider()
{
    // A slider destroyed in mid-drag gets no mouseUp, so the lock is released here as well.
    cursorLock.release();
    onParamRightClick = nullptr;
    paintOverlay = nullptr;
}

void VelocitySlider::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && getProperties().contains (paramIdProperty))
    {
        rightClickPending = true;
        return;
    }
    rightClickPending = false;
    lastRawPos = virtualPos = event.position;
    velocity.reset (zemra::dragVelocityCurve());
    juce::Slider::mouseDown (event);
}

juce::MouseEvent VelocitySlider::scaledDragEvent (const juce::MouseEvent& event)
{
    if (event.getDistanceFromDragStart() >= lockDistancePixels)
        cursorLock.engage (event);
    if (getSliderStyle() == juce::Slider::Rotary)
        return event;

    // Only the movement since the last event is scaled, so a change of speed does not rescale
    // earlier movement; at a scale of 0.5, 10 raw pixels add 5.
    const auto d = event.position - lastRawPos;
    lastRawPos = event.position;
    const float scale = velocity.scaleFor (zemra::dragVelocityCurve(), d.x, d.y, millisecondClock());
    virtualPos += d * scale;
    return event.withNewPosition (virtualPos);
}

void VelocitySlider::mouseDrag (const juce::MouseEvent& event)
{
    if (rightClickPending)
        return;
    const auto scaled = scaledDragEvent (event);
    if (isEnabled())
        juce::Slider::mouseDrag (scaled);
}

void VelocitySlider::mouseUp (const juce::MouseEvent& event)
{
    cursorLock.release();
    if (rightClickPending)
    {
        const auto* id = getProperties().getVarPointer (paramIdProperty);
        if (onParamRightClick && id != nullptr)
            onParamRightClick (id->toString());
        return;
    }
    juce::Slider::mouseUp (event);
}

void VelocitySlider::paintOverChildren (juce::Graphics& g)
{
    if (paintOverlay)
        paintOverlay (g, *this);
}

} // namespace shaper::ui
