/*
 * Draws the edited stage's stereo settings as a small ring and turns mouse input on it into calls
 * on a dock claim. Painting and drag anchors both read the values through hooks.valuesOf; a drag
 * stores nothing itself but passes angle and independence to the claim's onAltMoved and spread to
 * its onFineValue. A left press stays undecided until it has travelled dragStartPixels: then the
 * claim is installed, a gesture opens and an anchor is taken, and mouseUp closes that gesture.
 * Released earlier, it is a click. Without a claim the ring still paints, but dragging and
 * clicking change nothing.
 */
#include "editor/StereoRingIcon.h"

#include "editor/NoGlide.h"
#include "state/TuneKeys.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"

#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    // Drag travel: pixels per routing position sideways, per full independence and full spread
    // vertically (the stereo claim's drag configuration).
    constexpr float pixelsPerPosition = 70.0f;
    constexpr float pixelsPerIndependence = 200.0f / 2.0f;
    constexpr float pixelsPerSpread = 200.0f;
    constexpr int independenceSteps = 1;

    constexpr juce::uint8 sharedAlpha = 191;
    constexpr juce::uint8 discAlpha = 56;
    constexpr juce::uint8 markAlpha = 217;
} // namespace

StereoRingIcon::StereoRingIcon (Hooks ringHooks)
    : hooks (std::move (ringHooks))
{
}

StereoRingIcon::~StereoRingIcon() = default;

// Never less than 1, even with no claim or a single label, because dragTo and paint use the result
// as a range and paint divides by it.
int StereoRingIcon::positionCount() const
{
    if (claim == nullptr)
        return 1;
    const int labels = claim->mainFace.items.size();
    return labels < 2 ? 1 : labels;
}

void StereoRingIcon::mouseDown (const juce::MouseEvent& event)
{
    // Remembered for the whole press, so that mouseDrag and mouseUp ignore a press that went to
    // the menu.
    rightPress = event.mods.isPopupMenu();
    if (rightPress)
    {
        if (hooks.showGlideMenu)
            hooks.showGlideMenu (this);
        return;
    }
    pressPos = event.position;
    gestureOpen = false;
    dragging = false;
}

// Reads the values afresh, so each drag phase measures from what the stage holds now. The valuesOf
// hook is called unchecked here and in paint, so it must be set.
void StereoRingIcon::takeAnchor (const juce::MouseEvent& event)
{
    const auto values = hooks.valuesOf (hooks.state.editedStage());
    anchorPos = event.position;
    startAngle = values.angle;
    startIndependence = values.independence;
    startSpread = values.spread;
    ctrlAtAnchor = event.mods.isCtrlDown();
}

void StereoRingIcon::mouseDrag (const juce::MouseEvent& event)
{
    if (rightPress || claim == nullptr)
        return;
    if (!dragging)
    {
        // Tested until the drag has begun; moving back near the press point afterwards does not
        // end it.
        if (event.position.getDistanceFrom (pressPos) < dragStartPixels)
            return;
        dragging = true;
        auto& broker = hooks.broker;
        broker.install (claim);
        // Through the broker when it holds the claim, so that nothing else docks mid-drag.
        if (broker.activeClaim() == claim && broker.dockedControl().callbacks().onGestureBegin)
            broker.dockedControl().callbacks().onGestureBegin();
        else if (claim->onGestureBegin)
            claim->onGestureBegin();
        gestureOpen = true;
        cursorLock.engage (event);
        // Anchored here rather than at the press, so the first dragTo sees a distance of 0 and the
        // threshold travel causes no jump.
        takeAnchor (event);
    }
    dragTo (event);
}

void StereoRingIcon::dragTo (const juce::MouseEvent& event)
{
    // Pressing or letting go of Ctrl mid-drag starts a new phase from here, without a jump.
    if (event.mods.isCtrlDown() != ctrlAtAnchor)
        takeAnchor (event);

    auto& stereo = *claim;
    const bool shift = event.mods.isShiftDown();
    const bool ctrl = event.mods.isCtrlDown();
    const float dx = event.position.x - anchorPos.x;
    const float dy = event.position.y - anchorPos.y;
    const int n = positionCount();
    divisions = n;

    float angle;
    if (snapAngleUnlessShift != 0 && !(shiftTogglesSnap != 0 && shift))
    {
        // Snapped, a position moves only once its whole travel is covered.
        const float travelled = std::trunc (dx / pixelsPerPosition);
        angle = zemra::snapToDivisions (startAngle + travelled, n, (float) n);
    }
    else
    {
        angle = startAngle + dx / pixelsPerPosition;
    }

    // Upward movement is negative dy, so it raises the value: 25 px up adds 0.25. With Ctrl held
    // independence stays at its anchor and the same movement drives the spread at half the rate,
    // 0.125.
    float independence = ctrl ? startIndependence : startIndependence - dy / pixelsPerIndependence;
    if (ctrl && stereo.onFineValue)
        stereo.onFineValue (juce::jlimit (0.0f, 1.0f, startSpread - dy / pixelsPerSpread));
    independence = juce::jlimit (0.0f, 1.0f, independence);
    if (!shift)
        independence = juce::jlimit (0.0f, 1.0f, zemra::snapToDivisions (independence, independenceSteps, 1.0f));

    if (stereo.onAltMoved)
        stereo.onAltMoved (angle, independence);
    // Moves the docked control's handle just while this claim is docked; otherwise another claim's
    // handle would jump.
    if (hooks.broker.activeClaim() == &stereo)
        hooks.broker.dockedControl().setAltFacePosition (angle, independence);
    repaint();
}

void StereoRingIcon::mouseUp (const juce::MouseEvent&)
{
    if (rightPress)
    {
        rightPress = false;
        return;
    }
    // Released ahead of the claim check, so a missing claim cannot leave the cursor locked.
    cursorLock.release();
    if (claim == nullptr)
        return;
    auto& broker = hooks.broker;
    if (gestureOpen)
    {
        // Same routing as the begin call in mouseDrag: through the docked control while it holds
        // the claim, else straight to the claim.
        if (broker.activeClaim() == claim && broker.dockedControl().callbacks().onGestureEnd)
            broker.dockedControl().callbacks().onGestureEnd();
        else if (claim->onGestureEnd)
            claim->onGestureEnd();
        gestureOpen = false;
    }
    else if (!dragging)
    {
        broker.install (claim);
        if (claim->onClick)
            claim->onClick();
    }
    dragging = false;
    repaint();
}

// Both clicks of the pair also run mouseDown and mouseUp, so the claim's onClick is called for
// them besides the reset.
void StereoRingIcon::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown() || claim == nullptr)
        return;
    hooks.broker.install (claim);
    if (hooks.reset)
        hooks.reset();
    repaint();
}

void StereoRingIcon::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (hooks.nudgeSpread)
        hooks.nudgeSpread (wheel.deltaY);
}

juce::String StereoRingIcon::getTooltip()
{
    return tooltipText ("stereoRingIcon.tooltip");
}

void StereoRingIcon::paint (juce::Graphics& g)
{
    const TunePaintScope scope (*this);
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Leaves a 1 px margin on each side, since half of the ring's stroke (up to 0.7 px) falls
    // outside its radius.
    const float innerW = std::max (0.0f, w - 2.0f);
    const float innerH = std::max (0.0f, h - 2.0f);

    const auto values = hooks.valuesOf (hooks.state.editedStage());
    const int n = positionCount();
    const bool shared = !(values.independence > 0.0f);
    const bool layerB = hooks.state.editLayerB();
    const float r = std::min (innerW, innerH) / 2.0f;
    const float cx = innerW / 2.0f + 1.0f;
    const float cy = innerH / 2.0f + 1.0f;
    const auto layerColour = layerB ? colours::accent : colours::preEq;

    if (!shared)
    {
        // The disc grows with independence: 0.5 fills half the radius. The 0.6 px floor keeps a
        // tiny non-zero value visible.
        const float disc = std::max (values.independence * r, 0.6f);
        g.setColour (colours::accent.withAlpha (discAlpha));
        g.fillEllipse (cx - disc, cy - disc, 2.0f * disc, 2.0f * disc);
    }

    g.setColour (shared ? colours::textDim.withAlpha (sharedAlpha) : colours::accent);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, shared ? 1.1f : 1.4f);

    // The pointer: each layer sits half the spread's arc off the routing angle, B ahead, A behind.
    float position = values.angle;
    if (!shared)
    {
        // In degrees the offset runs from 10 at no spread to 80 at full spread, then is converted
        // to positions: spread 0.5 with n = 4 gives 45 degrees, or 0.5 positions.
        const float offset = (values.spread * 70.0f + 10.0f) * (float) n / 360.0f;
        position += layerB ? offset : -offset;
    }
    // fmod keeps the sign of its input, so a negative result is lifted by n: angle 0 on layer A
    // with that 0.5 offset becomes 3.5 of 4.
    position = std::fmod (position, (float) n);
    if (position < 0.0f)
        position += (float) n;
    // The quarter turn taken off puts position 0 at the top; positions then run clockwise because
    // y grows downwards, so 1 of 4 points right.
    const float direction =
        position / (float) n * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
    g.setColour (shared ? colours::textDim.withAlpha (sharedAlpha) : layerColour);
    g.drawLine (cx + 0.7f * r * std::cos (direction), cy + 0.7f * r * std::sin (direction),
                cx + r * std::cos (direction), cy + r * std::sin (direction), shared ? 1.1f : 1.6f);

    // The two-letter "St" gets a wider box and smaller type than a single layer letter.
    const float m = shared ? 0.85f : 0.66f;
    const juce::Rectangle<float> box (cx - m * r, cy - 0.58f * r, 2.0f * m * r, 1.16f * r);
    const float textHeight = std::max (r * (shared ? 0.95f : 1.3f), 8.0f);
    const auto letter = tuneText (g, "stereoRingIcon.glyph", box,
                                  shared   ? "St"
                                  : layerB ? "B"
                                           : "A",
                                  textHeight, juce::Font::bold);
    g.setColour (shared ? colours::text : layerColour);
    g.drawText (letter, box, juce::Justification::centred, false);

    if (hooks.anyNoGlide && hooks.anyNoGlide())
        noglide::paintMark (g, { 0.0f, 0.0f, w, h }, colours::accent.withAlpha (markAlpha));
}

} // namespace shaper::ui
