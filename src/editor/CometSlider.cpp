/*
 * Lays out, paints and handles a knob whose disc geometry is computed afresh from the component's
 * size and value. discs feeds both painting and hit testing, so the clickable area follows the
 * tail as it stretches. A press decides where the whole drag goes: to the base slider, or, when a
 * synced value is shown, to a pixel accumulator that calls stepSync. In the second case the base
 * slider sees none of the press, drag or release, and syncGesture brackets the steps.
 */
#include "editor/CometSlider.h"

#include "state/TuneKeys.h"
#include "ui/FontShim.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    // The tail: radius and height above the head's centre as shares, and each dot's alpha.
    constexpr float tailRadius[] = { 0.62f, 0.47f, 0.34f };
    constexpr float tailRise[] = { 0.07f, 0.16f, 0.26f };
    constexpr float tailAlpha[] = { 0.75f, 0.55f, 0.4f };
    constexpr juce::uint8 shadowAlpha = 140;
    constexpr float hitMargin = 3.0f;
    constexpr int smallestPainted = 6;

    juce::Rectangle<float> discSquare (const CometSlider::Disc& disc)
    {
        // One pixel larger than the disc on each side, which leaves a dark rim visible when it is
        // filled as the shadow.
        return { disc.centre.x - disc.radius - 1.0f, disc.centre.y - disc.radius - 1.0f, 2.0f * disc.radius + 2.0f,
                 2.0f * disc.radius + 2.0f };
    }

    juce::Colour lightened (juce::Colour colour, float k)
    {
        // Shrinks each channel's distance to 255 by the factor 1 + k, so it can't overflow: with k
        // = 0.55, a channel of 100 goes to about 155.
        const auto lift = [k] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - c) / (1.0f + k)); };
        return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()),
                             colour.getAlpha());
    }
} // namespace

std::array<CometSlider::Disc, 4> CometSlider::discs()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The head's radius is bound by width or height, whichever is tighter: 100 by 60 px gives min
    // (42, 29) = 29. A tiny component yields 0 and not a negative radius.
    const float e = std::max (0.0f, std::min (0.42f * w, h / 2.0f - 1.0f));
    const float p = (float) valueToProportionOfLength (getValue());
    std::array<Disc, 4> result;
    result[0] = { { w - e - 0.5f, h / 2.0f }, e };
    for (int i = 0; i < 3; ++i)
        result[(size_t) i + 1] = { { result[0].centre.x - (1.3f * p + 0.55f) * e * (float) (i + 1),
                                     h / 2.0f - h * tailRise[i] },
                                   e * tailRadius[i] };
    return result;
}

juce::String CometSlider::headText (const juce::String& sliderText, double value)
{
    // The suffix tells times from note lengths. A value of 340.4 with " ms" gives "340", and 1500
    // gives "1.5".
    if (!sliderText.endsWith (" ms"))
        return sliderText;
    constexpr double secondsFrom = 999.95;
    if (value >= secondsFrom)
        return juce::String (value / 1000.0, 1);
    return juce::String (juce::roundToInt (value));
}

bool CometSlider::hitTest (int x, int y)
{
    const auto all = discs();
    // Written as a negation so that a NaN radius is refused too.
    if (!(all[0].radius > 0.0f))
        return false;
    auto bounds = discSquare (all[0]);
    for (size_t i = 1; i < all.size(); ++i)
        bounds = bounds.getUnion (discSquare (all[i]));
    // The area is one rectangle around all discs, so the gaps between the dots also take the
    // mouse.
    return bounds.expanded (hitMargin).contains ((float) x, (float) y);
}

void CometSlider::paint (juce::Graphics& g)
{
    if (getWidth() < smallestPainted || getHeight() < smallestPainted)
        return;
    const TunePaintScope scope (*this);
    const bool lit = hovered || isMouseOverOrDragging();
    const auto all = discs();

    // Painted from the farthest dot inwards with the head last, so nearer discs cover farther ones
    // where they overlap.
    for (int i = 2; i >= 0; --i)
    {
        const auto& dot = all[(size_t) i + 1];
        g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
        g.fillEllipse (discSquare (dot));
        g.setColour (colours::accent.withAlpha (tailAlpha[i] * (lit ? 1.0f : 0.9f)));
        g.fillEllipse (dot.centre.x - dot.radius, dot.centre.y - dot.radius, 2.0f * dot.radius, 2.0f * dot.radius);
    }

    const auto& head = all[0];
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillEllipse (discSquare (head));
    g.setColour (lightened (colours::accent, lit ? 0.7f : 0.55f));
    g.fillEllipse (head.centre.x - head.radius, head.centre.y - head.radius, 2.0f * head.radius, 2.0f * head.radius);

    // The side of the square inscribed in the head's circle, radius times the square root of 2, so
    // the text box stays inside the disc.
    const float side = 1.414f * head.radius;
    const auto box = juce::Rectangle<float> (head.centre.x - side / 2.0f, head.centre.y - side / 2.0f, side, side)
                         .toNearestInt()
                         .toFloat();
    const auto font = makeFont (std::max (0.78f * side, 7.0f), juce::Font::bold);
    g.setFont (font);
    const auto text = tuneTextForFont (g, "comet.value", box, shownText(), font);
    g.setColour (colours::panel.withAlpha ((juce::uint8) (lit ? 255 : 230)));
    g.drawFittedText (text, box.toNearestInt(), juce::Justification::centred, 1, 0.45f);
}

juce::String CometSlider::getTooltip()
{
    // Takes the slider's full text with its unit, not the shortened text in the head.
    return tooltipTextWith ("smoothKnob.tooltip", { { "current", getTextFromValue (getValue()) } });
}

void CometSlider::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    repaint();
    VelocitySlider::mouseEnter (event);
}

void CometSlider::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;
    repaint();
    VelocitySlider::mouseExit (event);
}

void CometSlider::mouseDown (const juce::MouseEvent& event)
{
    // The choice is made once per press, so a change of the synced state during a drag doesn't
    // reroute it. A right click goes to the base slider in either state.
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
    // Movement is spent in whole steps: 30 px upward makes two steps and leaves 6, and another 6
    // px makes the third. The callback is tested again on each pass, as a step may clear it.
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
    // The flag drops before the callback runs. Any pixels left over stay in the accumulator until
    // the next synced press resets it.
    syncDragging = false;
    if (syncGesture)
        syncGesture (false);
}

} // namespace shaper::ui
