/*
 * Turns mouse events into edits of EQ nodes, crossovers, band gains and the decibel range.
 * mouseDown works out what was hit and stores press.mode with the starting values, mouseDrag
 * dispatches on that mode, and mouseUp closes open gestures, commits the step and resets the press
 * state. Node and band gain drags work from travel.acc, the speed-scaled travel since the press or
 * the last re-anchoring, instead of the raw pointer position. A click on free plot adds its node
 * on release, while double-clicks and wheel turns outside a node drag are complete edits of their
 * own.
 */
#include "editor/SpectrumOverlay.h"

#include "editor/CursorLock.h"
#include "params/ChangeOrigin.h"
#include "params/EqNodeParam.h"
#include "params/ProgrammaticChange.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>
#include <limits>

namespace shaper::ui
{
namespace
{
    constexpr float clickSlop = 4.0f;
    // Has to equal the grab distance in isOverControl. Were this one smaller, a press between the
    // two distances would neither take the crossover nor add a node.
    constexpr float crossoverGrab = 6.0f;
    // An exponent per pixel: 100 px of upward travel gives exp(0.6), which multiplies Q by about
    // 1.82.
    constexpr float qPerPixel = -0.006f;
    constexpr float slopePerPixel = 0.24f;
    // At 0.24 per pixel this is 17.5 px of scaled travel before a stepped slope lets go of its
    // value.
    constexpr float slopeHold = 4.2f;
    constexpr float vowelLowHz = 175.0f;
    constexpr float vowelHighHz = 1400.0f;

    bool ctrlDown (const juce::MouseEvent& event) noexcept
    {
        // JUCE maps this to Cmd on macOS and to Ctrl elsewhere.
        return event.mods.isCommandDown();
    }

    // No modifier gives 0, Alt 1, Ctrl 2 and both together 3. dragVowelEvent switches on these
    // numbers, so the two must change together.
    int vowelSubModeOf (const juce::MouseEvent& event) noexcept
    {
        const bool alt = event.mods.isAltDown();
        if (ctrlDown (event))
            return alt ? 3 : 2;
        return alt ? 1 : 0;
    }
} // namespace

//==============================================================================
// Drag speed and pointer follow

void SpectrumOverlay::resetDragSpeed (juce::Point<float> at)
{
    travel.lastMouse = at;
    travel.acc = {};
    travel.velocity.reset (zemra::dragVelocityCurve());
}

// Adds this event's scaled step to the running sum, so a change of speed affects the new step and
// leaves earlier travel alone. lastMouse must advance with it, or the same distance would be
// counted again by the next event.
void SpectrumOverlay::updateDragSpeed (juce::Point<float> at)
{
    const auto delta = at - travel.lastMouse;
    const float scale = travel.velocity.scaleFor (zemra::dragVelocityCurve(), delta.x, delta.y, nowMs());
    travel.acc += delta * scale;
    travel.lastMouse = at;
}

// Puts the pointer on the given point, unless it is already within half a pixel. Without a cursor
// lock sink this needs a real, visible pointer, so touch input is left out.
void SpectrumOverlay::movePointerTo (const juce::MouseEvent& event, juce::Point<float> point)
{
    const bool deferred = cursorLockSink() != nullptr;
    const bool movable = !event.source.isTouch() && isShowing() && getPeer() != nullptr;
    if (!(deferred || movable) || point.getDistanceFrom (event.position) < 0.5f)
        return;

    // Moving the pointer may deliver another drag event while the call is still running; the flag
    // makes mouseDrag drop it. Setting lastMouse to the new point keeps the jump itself from
    // counting as travel. If the node moved to x = 105 and the pointer was at 110, the next step
    // is measured from 105.
    travel.warping = true;
    movePointerOnScreen (pointOnScreen (*this, point));
    travel.warping = false;
    travel.lastMouse = point;
}

//==============================================================================
// Hover

void SpectrumOverlay::mouseMove (const juce::MouseEvent& event)
{
    const float oldX = hover.x;
    hover.on = true;
    hover.x = event.position.x;
    hover.mouse = event.position;
    // The strip spans both the old and the new position, so what was drawn at the old one is
    // cleared too. A move from x = 100 to 110 repaints from 92 to 186.
    const float left = juce::jmin (oldX, hover.x) - 8.0f;
    const float right = juce::jmax (oldX, hover.x) + 76.0f;
    repaint (juce::Rectangle<float> (left, 0.0f, right - left, (float) getHeight()).getSmallestIntegerContainer());
}

void SpectrumOverlay::mouseExit (const juce::MouseEvent&)
{
    hover.on = false;
    repaint();
}

//==============================================================================
// Press

void SpectrumOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (processor == nullptr || view == nullptr)
        return;
    const ProgrammaticChange programmatic;

    const auto p = event.position;
    const bool right = event.mods.isPopupMenu();
    const bool singleClick = event.getNumberOfClicks() == 1;
    press.position = p;
    press.moved = false;
    bandDrag.gestureOpen = false;
    press.mode = noPress;
    bandDrag.band = -1;

    if (singleClick)
    {
        // Reset on a single click only. The second press of a double-click leaves the index in
        // place, so mouseDoubleClick can recognise a node that the first click has just added.
        press.lastAddedNode = -1;
        // The node is not added yet: the click stays pending until mouseUp, and a drag of more
        // than clickSlop cancels it for good, even if the pointer comes back.
        press.clickPending = !right && !event.mods.isAltDown() && !event.mods.isShiftDown() &&
                             plotArea().contains (p) && !isOverControl (p);
    }
    else
        press.clickPending = false;
    resetDragSpeed (p);
    const int bands = columnBands.bandCount();

    if (!right && expandButtonRect().contains (p))
    {
        if (onExpand)
            onExpand();
        // press.mode is still noPress here, so drags that follow this press change nothing.
        return;
    }

    if (!right)
        for (const bool pre : { true, false })
            if (sideChipRect (pre).contains (p))
            {
                // A press on the chip of the side already shown is swallowed without a callback.
                if (onSideChosen && pre != target.pre)
                    onSideChosen (pre);
                return;
            }

    const int node = nodeAt (p);
    if (right)
    {
        if (node >= 0)
            showEqNodePopout (node);
        else if (bands >= 2 && isStageTarget())
            showBandMenu();
        return;
    }

    if (node < 0)
        pressOnEmptyPlot (event, p, bands);
    else
        pressOnNode (event, node);
}

// The order settles overlaps: Alt zoom comes first, then chips and handles, the plus, the
// crossover lines, and last the hold on a band. A press that arms the hold can also be a pending
// click, in which case a short release still adds a node.
void SpectrumOverlay::pressOnEmptyPlot (const juce::MouseEvent& event, juce::Point<float> p, int bands)
{
    if (event.mods.isAltDown() && plotArea().contains (p) && !isOverControl (p))
    {
        press.mode = zoomDrag;
        press.zoomAtPress = dbRange;
        return;
    }
    if (!isStageTarget())
        return;
    if (bands >= 2 && pressBandControls (p, bands))
        return;
    if (hover.on && bands < maxBands && addBandPlusRect().contains (p) && !nearCrossover (hover.x))
    {
        addBandAt (xToFrequency (hover.x));
        return;
    }
    if (bands < 2)
        return;

    for (int i = 0; i < bands - 1; ++i)
        if (std::abs (p.x - frequencyToX (columnBands.crossoverFreq (i))) < crossoverGrab)
        {
            press.mode = i == 0 ? crossover1Drag : crossover2Drag;
            return;
        }

    if (event.getNumberOfClicks() == 1 && plotArea().contains (p))
        armBandHold (p.x);
}

// Returns true when the press was used up. The chips of all bands are tested before the divider
// handles, and those before the gain handles, so a chip wins where the shapes overlap. Switch 0 is
// solo and switch 1 is mute.
bool SpectrumOverlay::pressBandControls (juce::Point<float> p, int bands)
{
    for (int band = 0; band < bands; ++band)
    {
        if (bandChipRect (band, 1).contains (p))
        {
            if (onBandSelected)
                onBandSelected (band);
            // Read before the loop below changes switches. With band 0 soloed, pressing solo on
            // band 2 turns 0 off and 2 on; pressing it again turns 2 off and leaves no band
            // soloed.
            const bool wasOn = columnBands.isBandSoloed (band);
            // Solo is exclusive: turning one band's on turns every other band's off.
            if (!wasOn)
                for (int other = 0; other < bands; ++other)
                    if (other != band && columnBands.isBandSoloed (other))
                        columnBands.setBandSwitch (0, other, false);
            columnBands.setBandSwitch (0, band, !wasOn);
            repaint();
            return true;
        }
        if (bandChipRect (band, 2).contains (p))
        {
            if (onBandSelected)
                onBandSelected (band);
            columnBands.setBandSwitch (1, band, !columnBands.isBandMuted (band));
            repaint();
            return true;
        }
    }

    for (int divider = 0; divider < bands - 1; ++divider)
        if (dividerHandleRect (divider).contains (p))
        {
            mergeBandsAt (divider);
            return true;
        }

    for (int band = 0; band < bands; ++band)
        if (bandHandleRect (band).contains (p))
        {
            press.mode = bandGainDrag;
            bandDrag.band = band;
            // The drag computes each new gain from this value and the total travel, so rounding or
            // limits in the stored parameter do not add up from event to event.
            bandDrag.gainAtPress = columnBands.bandGain (band);
            if (onBandSelected)
                onBandSelected (band);
            return true;
        }
    return false;
}

// Takes a snapshot of the node's values, which the drag methods combine with travel.acc. It relies
// on mouseDown having called resetDragSpeed first, so that the travel starts at zero.
void SpectrumOverlay::pressOnNode (const juce::MouseEvent& event, int node)
{
    const bool alt = event.mods.isAltDown();
    press.mode = nodeDrag;
    nodeGesture.node = node;
    setSelectedNode (node);
    press.position = event.position;
    press.moved = false;
    nodeGesture.open = false;
    touchedIds.clear();

    // NaN as the fallback tells a missing type field from type 0. Without a readable type the node
    // is handled as a gain type.
    const float typeValue =
        nodeFields.rawField (eqtarget::typeId (target, node), std::numeric_limits<float>::quiet_NaN());
    const bool typeReadable = std::isfinite (typeValue);
    const int type = typeReadable ? (int) typeValue : -1;
    vowelGesture.active = type == vowelType && eqtarget::auxId (target, node, 1).isNotEmpty();
    if (vowelGesture.active)
    {
        vowelGesture.subMode = vowelSubModeOf (event);
        loadVowelFields();
        nodeGesture.qMode = false;
    }
    else
        nodeGesture.qMode = alt;

    nodeGesture.altHeld = alt;
    nodeGesture.reanchored = false;
    // Decides what vertical dragging does: types 0, 1, 2 and 8 change gain, the others change Q.
    nodeGesture.gainType = !typeReadable || type < 3 || type == 8;
    nodeGesture.qAtPress = nodeFields.cachedQ (target, node);
    nodeGesture.slopeBase = nodeGesture.slopeNow = nodeFields.nodeSlope (target, node);
    nodeGesture.fineSlope = alt && ctrlDown (event);
    nodeGesture.freqAtPress = nodeFields.cachedFreq (target, node);
}

// Reads the starting values and clears the travel in one go, and the two belong together. If aux3
// was 0.4 and the drag has raised it to 0.5, the reload takes 0.5 as the new start; keeping the
// old travel would add the 0.1 twice.
void SpectrumOverlay::loadVowelFields()
{
    const int node = juce::jmax (0, nodeGesture.node);
    vowelGesture.aux1 = nodeFields.rawField (eqtarget::auxId (target, node, 1), 0.0f);
    vowelGesture.aux2 = nodeFields.rawField (eqtarget::auxId (target, node, 2), 0.0f);
    vowelGesture.aux3 = nodeFields.rawField (eqtarget::auxId (target, node, 3), 0.0f);
    vowelGesture.aux4 = nodeFields.rawField (eqtarget::auxId (target, node, 4), 0.0f);
    vowelGesture.aux5 = nodeFields.rawField (eqtarget::auxId (target, node, 5), 0.5f);
    nodeGesture.qAtPress = nodeFields.cachedQ (target, node);
    nodeGesture.freqAtPress = nodeFields.cachedFreq (target, node);
    travel.acc = {};
}

//==============================================================================
// Drag

void SpectrumOverlay::mouseDrag (const juce::MouseEvent& event)
{
    if (processor == nullptr || view == nullptr || travel.warping)
        return;
    const ProgrammaticChange programmatic;

    const auto p = event.position;
    updateDragSpeed (p);
    const bool beyondClick = p.getDistanceFrom (press.position) > clickSlop;
    if (beyondClick)
        press.clickPending = false;

    switch (press.mode)
    {
    case bandHold:
        if (beyondClick)
            cancelBandHold();
        break;

    case zoomDrag:
        press.moved = true;
        // Dragging down widens the range by 1 dB for 12 px: from 12 dB, a drag of 60 px down gives
        // 17 dB. It uses the plain pointer distance, not travel.acc.
        setDbRange ((p.y - press.position.y) / 12.0f + press.zoomAtPress);
        break;

    case crossover1Drag:
    case crossover2Drag:
        if (!bandDrag.gestureOpen)
        {
            // Crossover ids count from 1 while setCrossover counts from 0. The gesture opens on
            // the first drag event, so a press without a drag has nothing to end or commit.
            nodeFields.beginGestureOf (columnBands.crossoverId (press.mode == crossover1Drag ? 1 : 2));
            bandDrag.gestureOpen = true;
        }
        press.moved = true;
        columnBands.setCrossover (press.mode == crossover1Drag ? 0 : 1, xToFrequency (p.x));
        repaint();
        break;

    case bandGainDrag:
        // The first 3 px of vertical movement are ignored so that a plain press on the handle
        // leaves the gain alone. Once press.moved is set the threshold no longer applies, and the
        // drag can return to its starting value.
        if (bandDrag.band < 0 || !(press.moved || std::abs (p.y - press.position.y) > 3.0f))
            break;
        if (!bandDrag.gestureOpen)
        {
            nodeFields.beginGestureOf (columnBands.bandGainId (bandDrag.band));
            bandDrag.gestureOpen = true;
        }
        press.moved = true;
        // Upward travel is negative, hence the minus sign: at 10 px per decibel, acc.y = -30 adds
        // 3 dB to the gain at the press.
        columnBands.setBandGain (bandDrag.band, bandDrag.gainAtPress - travel.acc.y / pixelsPerDb());
        repaint();
        break;

    case nodeDrag:
        if (nodeGesture.node < 0)
            break;
        press.moved = true;
        if (vowelGesture.active)
            dragVowelEvent (event);
        else
            dragNodeEvent (event, p);
        break;

    default:
        break;
    }
}

// Opens the gestures of both axes together, even if one of them has not changed yet. It must run
// before the first write, because setFieldInGesture also sets nodeGesture.open and this method
// then returns at once.
void SpectrumOverlay::openDragGestures (std::initializer_list<juce::String> ids)
{
    if (nodeGesture.open)
        return;
    for (const auto& id : ids)
        if (nodeFields.parameterOf (id) != nullptr && !touchedIds.contains (id))
        {
            nodeFields.beginGestureOf (id);
            touchedIds.add (id);
            nodeGesture.open = true;
        }
}

void SpectrumOverlay::dragNodeEvent (const juce::MouseEvent& event, juce::Point<float> p)
{
    const bool alt = event.mods.isAltDown();
    const bool ctrlAlt = alt && ctrlDown (event);
    if (alt != nodeGesture.altHeld)
        followAltChange (alt, ctrlAlt);

    if (nodeGesture.qMode)
        dragQAndSlope (ctrlAlt);
    else
        dragFrequencyAndLevel (event, p);
    repaint();
}

// Switches a running drag between its two pairs of parameters when Alt goes down or up. The old
// pair's gestures end, open is cleared so that openDragGestures can start the new pair, and the
// travel restarts at zero because it was measured for the other pair. Nothing is committed here;
// that waits for mouseUp.
void SpectrumOverlay::followAltChange (bool alt, bool ctrlAlt)
{
    const int node = nodeGesture.node;
    nodeGesture.altHeld = alt;
    if (!alt && nodeGesture.qMode)
    {
        // Back to frequency and gain, from where the node now is.
        if (nodeGesture.open)
        {
            endGestures ({ eqtarget::qId (target, node), eqtarget::slopeId (target, node) });
            nodeGesture.open = false;
        }
        nodeGesture.qMode = false;
        nodeGesture.reanchored = true;
        travel.acc = {};
        nodeGesture.anchor = { frequencyToX (nodeFields.cachedFreq (target, node)),
                               dbToY (nodeFields.cachedGain (target, node)) };
        // For these types the vertical axis goes on changing Q, and with the travel cleared it has
        // to start from the value just reached.
        if (!nodeGesture.gainType)
            nodeGesture.qAtPress = nodeFields.cachedQ (target, node);
    }
    else if (alt && !nodeGesture.qMode)
    {
        if (nodeGesture.open)
        {
            endGestures ({ eqtarget::freqId (target, node),
                           nodeGesture.gainType ? eqtarget::gainId (target, node) : eqtarget::qId (target, node) });
            nodeGesture.open = false;
        }
        nodeGesture.qMode = true;
        nodeGesture.reanchored = false;
        nodeGesture.qAtPress = nodeFields.cachedQ (target, node);
        nodeGesture.slopeBase = nodeGesture.slopeNow = nodeFields.nodeSlope (target, node);
        nodeGesture.fineSlope = ctrlAlt;
        travel.acc = {};
    }
}

// Vertical travel scales Q and horizontal travel shifts the slope by 0.24 per pixel, so 25 px make
// 6. slopeBase plus travel is the unrounded slope, and slopeNow is the value last written.
void SpectrumOverlay::dragQAndSlope (bool ctrlAlt)
{
    const int node = nodeGesture.node;
    const auto qParam = eqtarget::qId (target, node);
    const auto slopeParam = eqtarget::slopeId (target, node);
    openDragGestures ({ qParam, slopeParam });

    const auto q = nodeFields.qRange (target, node);
    if (q.usable)
        setFieldInGesture (qParam,
                           juce::jlimit (q.min, q.max, nodeGesture.qAtPress * std::exp (qPerPixel * travel.acc.y)));

    if (nodeFields.parameterOf (slopeParam) == nullptr)
        return;
    float s = nodeGesture.slopeBase + slopePerPixel * travel.acc.x;
    // Shifting the base makes base plus travel equal the current slope. If 18 is set while the
    // unrounded value is 16.5, the base rises by 1.5 and the slope does not jump.
    if (ctrlAlt != nodeGesture.fineSlope)
    {
        // Switching between stepped and continuous carries on from the current slope.
        nodeGesture.slopeBase += nodeGesture.slopeNow - s;
        nodeGesture.fineSlope = ctrlAlt;
        s = nodeGesture.slopeNow;
    }
    // With an upper limit of 48, a value of 60 lowers the base by 12, so one pixel back already
    // gives 47.76 before stepping.
    const auto range = nodeFields.nodeSlopeRange (target, node);
    const float clamped = range.clipValue (s);
    nodeGesture.slopeBase += clamped - s; // travel past a limit is not kept
    s = clamped;
    // The stepped slope holds until the travel leads it by more than 4.2, then goes to the nearest
    // multiple of 6. From 12, a value of 16 changes nothing and 16.3 gives 18; returning to 12
    // takes a value below 13.8. The gap between the two thresholds stops flicker at a step.
    if (!ctrlAlt)
    {
        if (std::abs (s - nodeGesture.slopeNow) <= slopeHold)
            s = nodeGesture.slopeNow;
        else
            s = range.clipValue (std::round (s / 6.0f) * 6.0f);
    }
    if (s != nodeGesture.slopeNow)
    {
        nodeGesture.slopeNow = s;
        setFieldInGesture (slopeParam, s);
    }
}

void SpectrumOverlay::dragFrequencyAndLevel (const juce::MouseEvent& event, juce::Point<float> p)
{
    const int node = nodeGesture.node;
    const auto freqParam = eqtarget::freqId (target, node);
    const auto verticalParam = nodeGesture.gainType ? eqtarget::gainId (target, node) : eqtarget::qId (target, node);
    openDragGestures ({ freqParam, verticalParam });

    // After a return from the Q mode the node's own position is the origin, since the press
    // position no longer matches the restarted travel.
    const auto origin = nodeGesture.reanchored ? nodeGesture.anchor : press.position;
    const float hz = juce::jlimit (20.0f, 20000.0f, xToFrequency (origin.x + 0.5f * travel.acc.x));
    setFieldInGesture (freqParam, hz);

    float pointerY = p.y;
    if (nodeGesture.gainType)
    {
        // A quarter of the vertical travel counts: at 10 px per decibel, acc.y = -40 moves the
        // target 10 px up, which is +1 dB.
        const float db = juce::jlimit (-30.0f, 30.0f, yToDb (origin.y + 0.25f * travel.acc.y));
        setFieldInGesture (verticalParam, db);
        pointerY = dbToY (db);
    }
    else
    {
        const auto q = nodeFields.qRange (target, node);
        if (q.usable)
            setFieldInGesture (verticalParam,
                               juce::jlimit (q.min, q.max, nodeGesture.qAtPress * std::exp (qPerPixel * travel.acc.y)));
    }

    // The node moves at a half and a quarter of the pointer's travel, so the pointer goes back
    // onto it after every event.
    movePointerTo (event, { frequencyToX (hz), pointerY });
}

void SpectrumOverlay::dragVowelEvent (const juce::MouseEvent& event)
{
    const int node = nodeGesture.node;
    const int sub = vowelSubModeOf (event);
    // A change of modifiers reloads the start values and skips this event, so travel made in one
    // sub-mode is not applied to the fields of the next.
    if (sub != vowelGesture.subMode)
    {
        vowelGesture.subMode = sub;
        loadVowelFields();
        repaint();
        return;
    }

    const float span = vowelSpan ? vowelSpan() : 0.0f;
    // Converts pixels to a 0 to 1 field. With a span of 1 px or less, or no vowelSpan callback,
    // 680 px cover the full field.
    const float u = span > 1.0f ? 1.0f / span : 1.0f / 680.0f;
    const auto clamp01 = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

    switch (vowelGesture.subMode)
    {
    case 0:
    {
        // px and py are the start position in drag axes, with x growing to the right and y
        // upwards. Orientation 1 swaps the two fields; otherwise both run the opposite way. The
        // writes below undo the same mapping, so both places must change together.
        const float px = vowelPadSettings.orientation == 1 ? vowelGesture.aux2 : 1.0f - vowelGesture.aux1;
        const float py = vowelPadSettings.orientation == 1 ? vowelGesture.aux1 : 1.0f - vowelGesture.aux2;
        // Limiting the travel as well as the result means that overshoot is forgotten and a
        // reversal takes effect at once. With px = 0.9 and u = 1/680, acc.x stops at 68.
        travel.acc.x = juce::jlimit (-px / u, (1.0f - px) / u, travel.acc.x);
        travel.acc.y = juce::jlimit ((py - 1.0f) / u, py / u, travel.acc.y);
        const float x = px + u * travel.acc.x;
        const float y = py - u * travel.acc.y;
        setFieldInGesture (eqtarget::auxId (target, node, 1),
                           clamp01 (vowelPadSettings.orientation == 1 ? y : 1.0f - x));
        setFieldInGesture (eqtarget::auxId (target, node, 2),
                           clamp01 (vowelPadSettings.orientation == 1 ? x : 1.0f - y));
        break;
    }
    case 1:
    {
        const auto q = nodeFields.qRange (target, node);
        if (q.usable)
            setFieldInGesture (eqtarget::qId (target, node),
                               juce::jlimit (q.min, q.max, nodeGesture.qAtPress * std::exp (qPerPixel * travel.acc.y)));
        const float start = juce::jlimit (vowelLowHz, vowelHighHz, nodeGesture.freqAtPress);
        // The interval from 175 to 1400 Hz is a factor of 8, and 680 px of travel cover it because
        // of the factor 0.5. From 175 Hz, 680 px to the right reach 1400 Hz.
        const float hz = start * std::exp (0.5f * travel.acc.x * std::log (vowelHighHz / vowelLowHz) / 340.0f);
        setFieldInGesture (eqtarget::freqId (target, node), juce::jlimit (vowelLowHz, vowelHighHz, hz));
        break;
    }
    case 2:
        travel.acc.x = juce::jlimit (-vowelGesture.aux5 / u, (1.0f - vowelGesture.aux5) / u, travel.acc.x);
        travel.acc.y = juce::jlimit ((vowelGesture.aux4 - 1.0f) / u, vowelGesture.aux4 / u, travel.acc.y);
        setFieldInGesture (eqtarget::auxId (target, node, 5), clamp01 (vowelGesture.aux5 + u * travel.acc.x));
        setFieldInGesture (eqtarget::auxId (target, node, 4), clamp01 (vowelGesture.aux4 - u * travel.acc.y));
        break;
    default:
        // Sub-mode 3 has one vertical field, so sideways travel is thrown away.
        travel.acc.x = 0.0f;
        travel.acc.y = juce::jlimit ((vowelGesture.aux3 - 1.0f) / u, vowelGesture.aux3 / u, travel.acc.y);
        setFieldInGesture (eqtarget::auxId (target, node, 3), clamp01 (vowelGesture.aux3 - u * travel.acc.y));
        break;
    }
    repaint();
}

//==============================================================================
// Release

void SpectrumOverlay::mouseUp (const juce::MouseEvent& event)
{
    if (processor == nullptr)
        return;
    const ProgrammaticChange programmatic;

    const bool withinClick = event.position.getDistanceFrom (press.position) <= clickSlop;
    if (press.mode == nodeDrag)
    {
        // Worked out before endTouchedGestures, which empties touchedIds. The gestures then end
        // before the step is committed.
        const bool commit = vowelGesture.active ? !touchedIds.isEmpty() : nodeGesture.open;
        endTouchedGestures();
        nodeGesture.open = false;
        if (commit)
            nodeFields.commitStep ("Adjust EQ");
    }
    else
    {
        if (bandDrag.gestureOpen)
        {
            // The id is derived from press.mode and bandDrag.band, so both have to keep their
            // values until the gesture has ended; they are reset further down.
            nodeFields.endGestureOf (press.mode == bandGainDrag
                                         ? columnBands.bandGainId (bandDrag.band)
                                         : columnBands.crossoverId (press.mode == crossover1Drag ? 1 : 2));
            bandDrag.gestureOpen = false;
            nodeFields.commitStep (press.mode == bandGainDrag ? "Band gain" : "Crossover");
        }
        if (press.mode == bandHold)
            cancelBandHold();
        else if (press.mode == zoomDrag && withinClick)
        {
            // An Alt-click that did not drag picks the band under it and keeps the range.
            if (isStageTarget() && columnBands.bandCount() >= 2 && plotArea().contains (press.position))
            {
                // The zoom acts from the first drag event, so a wobble within the 4 px limit may
                // have moved the range by up to a third of a decibel.
                setDbRange (press.zoomAtPress);
                if (onBandSelected)
                    onBandSelected (bandAtX (press.position.x));
            }
            repaint();
        }
    }

    if (press.clickPending && event.getNumberOfClicks() == 1 && withinClick)
        press.lastAddedNode = addNodeAt (press.position);

    press.clickPending = false;
    press.mode = noPress;
    bandDrag.band = -1;
    press.moved = false;
    nodeGesture.node = -1;
    nodeGesture.qMode = false;
    nodeGesture.altHeld = false;
    vowelGesture.active = false;
}

// Returns the index of the added node, or -1 if the point is not free plot, the target is not a
// stage or no disabled node is left. mouseUp stores the result, -1 included, as lastAddedNode.
int SpectrumOverlay::addNodeAt (juce::Point<float> p)
{
    if (processor == nullptr || !isStageTarget() || !plotArea().contains (p) || isOverControl (p))
        return -1;

    int node = -1;
    for (int n = 0; n < nodeCount() && node < 0; ++n)
        if (eqtarget::enabledId (target, n).isNotEmpty() && !nodeFields.nodeEnabled (target, n))
            node = n;
    if (node < 0)
        return -1;

    // The zone numbers are the node types of the plot's edges and its middle.
    const int type = edgeZone (p);
    processor->grid().createCell (target.stage);

    // Taken before the type is written, then clipped to what the new type allows, so a reused node
    // keeps its earlier slope where possible.
    const float previousSlope = nodeFields.rawField (eqtarget::slopeId (target, node), 12.0f);
    // Types 3 and 4 get 0 dB. A click at the lower left edge therefore makes type 4 with no gain,
    // while one at the upper left makes type 1 with the gain read from its height.
    const bool gainKind = type == 0 || type == 1 || type == 2;
    auto* quality = processor->findParameter ("quality");
    const bool onePole = quality != nullptr && (int) nodeFields.rawField ("quality", 0.0f) <= 2;

    nodeFields.setFieldPlain (eqtarget::enabledId (target, node), 1.0f);
    nodeFields.setFieldPlain (eqtarget::typeId (target, node), (float) type);
    nodeFields.setFieldPlain (eqtarget::slopeId (target, node),
                              eqtarget::slopeRangeOfType (type).clipValue (previousSlope));
    nodeFields.setFieldPlain (eqtarget::freqId (target, node), xToFrequency (p.x));
    nodeFields.setFieldPlain (eqtarget::gainId (target, node),
                              gainKind ? juce::jlimit (-30.0f, 30.0f, yToDb (p.y)) : 0.0f);
    nodeFields.setFieldPlain (eqtarget::structureId (target, node), onePole ? 1.0f : 0.0f);

    setSelectedNode (node);
    nodeFields.commitStep ("Add EQ node");
    repaint();
    return node;
}

//==============================================================================
// Double-click and wheel

void SpectrumOverlay::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (processor == nullptr || view == nullptr)
        return;
    const ProgrammaticChange programmatic;
    cancelBandHold();

    const auto p = event.position;
    if (event.mods.isShiftDown() && isStageTarget() && onResetEq)
    {
        onResetEq();
        repaint();
        return;
    }

    const int node = nodeAt (p);
    if (node < 0)
    {
        const int bands = columnBands.bandCount();
        if (bands < 2)
            return;
        for (int band = 0; band < bands; ++band)
            if (bandHandleRect (band).contains (p))
            {
                const auto id = columnBands.bandGainId (band);
                nodeFields.beginGestureOf (id);
                columnBands.setBandGain (band, 0.0f);
                nodeFields.endGestureOf (id);
                nodeFields.commitStep ("Band gain");
                repaint();
                return;
            }
        return;
    }

    // If the first click added node 3, the second finds 3 under the pointer and must not delete
    // it. A later double-click starts with a single click that sets lastAddedNode to -1, so that
    // one does delete the node.
    if (node == press.lastAddedNode)
    {
        // The second click of the double-click that added it.
        press.lastAddedNode = -1;
        return;
    }
    deleteNode (node);
}

// For a stage target the node is reset; for other targets its gain goes to 0 dB and its other
// fields stay. The stage path uses processor without a check, so callers must make sure it is set.
void SpectrumOverlay::deleteNode (int node)
{
    if (isStageTarget())
        processor->eqNodes().resetEqNode (eqtarget::sideOf (target), node);
    else
        nodeFields.setFieldPlain (eqtarget::gainId (target, node), 0.0f);

    if (selectedNode() == node)
        setSelectedNode (-1);
    nodeFields.commitStep ("Delete EQ node");
    repaint();
}

void SpectrumOverlay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (processor == nullptr || view == nullptr)
        return;
    const ProgrammaticChange programmatic;

    const int d = wheel.deltaY >= 0.0f ? 1 : -1;
    if (press.mode == nodeDrag)
    {
        if (vowelGesture.active && nodeGesture.node >= 0)
        {
            // During a vowel drag the wheel writes into the drag's own gesture, which mouseUp
            // ends. The reload then makes the new amount the drag's starting point; otherwise the
            // next drag event could write the old one back.
            const auto id = eqtarget::auxId (target, nodeGesture.node, 3);
            setFieldInGesture (id, juce::jlimit (0.0f, 1.0f, nodeFields.rawField (id, 0.0f) + 0.05f * (float) d));
            loadVowelFields();
            repaint();
        }
        return;
    }
    if (nodeGesture.open)
        return;

    const auto p = event.position;
    const int node = nodeAt (p);
    if (node < 0)
    {
        // Scrolling up zooms in: a range of 12 dB becomes about 11.1 dB, and scrolling down makes
        // it 12.96 dB. setDbRange applies the limits.
        if (plotArea().contains (p) && wheel.deltaY != 0.0f)
            setDbRange (wheel.deltaY > 0.0f ? dbRange / 1.08f : dbRange * 1.08f);
        return;
    }

    setSelectedNode (node);
    if (nodeFields.parameterOf (eqtarget::qId (target, node)) == nullptr)
        return;

    const int type = nodeFields.nodeType (target, node);
    if (type == vowelType)
    {
        adjustVowelAmount (node, d);
        return;
    }

    const auto slopeParam = eqtarget::slopeId (target, node);
    if (!eqtarget::isGainType (type) && nodeFields.parameterOf (slopeParam) != nullptr)
    {
        const auto range = nodeFields.nodeSlopeRange (target, node);
        const float t = range.clipValue (nodeFields.nodeSlope (target, node));
        // Goes to the next multiple of 6 in the wheel's direction, also from a value between two:
        // 15 becomes 18 or 12, and 12 becomes 18 or 6.
        const float next = d > 0 ? std::floor (t / 6.0f) * 6.0f + 6.0f : std::ceil (t / 6.0f) * 6.0f - 6.0f;
        nodeFields.setFieldPlain (slopeParam, range.clipValue (next));
        nodeFields.commitStep ("Adjust EQ slope");
        repaint();
        return;
    }

    const auto q = nodeFields.qRange (target, node);
    if (!q.usable)
        return;
    // One notch multiplies or divides Q by exp(0.14), about 1.15, so the steps feel alike at low
    // and high values.
    nodeFields.setFieldPlain (
        eqtarget::qId (target, node),
        juce::jlimit (q.min, q.max, nodeFields.cachedQ (target, node) * std::exp (0.14f * (float) d)));
    nodeFields.commitStep ("Adjust EQ Q");
    repaint();
}

// Moves the third aux field by 0.05 within 0 to 1, so 0.98 going up stops at 1. The gesture begins
// and ends here and stays out of touchedIds, because no mouseUp follows a wheel turn to close it.
void SpectrumOverlay::adjustVowelAmount (int node, int direction)
{
    const auto id = eqtarget::auxId (target, node, 3);
    auto* parameter = nodeFields.parameterOf (id);
    if (parameter == nullptr || processor == nullptr)
        return;
    // Checked before the gesture begins, so the early return cannot leave one open.
    const auto raw = processor->findRawParameterValue (id);
    if (!raw.exists())
        return;
    eqnode::beginGesture (*parameter);
    nodeFields.setInGestureValue (id, juce::jlimit (0.0f, 1.0f, raw.get() + 0.05f * (float) direction));
    eqnode::endGesture (*parameter);
    nodeFields.commitStep ("Adjust vowel amount");
    repaint();
}

} // namespace shaper::ui
