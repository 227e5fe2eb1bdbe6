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
    constexpr float crossoverGrab = 6.0f;
    constexpr float qPerPixel = -0.006f;
    constexpr float slopePerPixel = 0.24f;
    constexpr float slopeHold = 4.2f;
    constexpr float vowelLowHz = 175.0f;
    constexpr float vowelHighHz = 1400.0f;

    bool ctrlDown (const juce::MouseEvent& event) noexcept
    {
        return event.mods.isCommandDown();
    }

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
    lastMouse = at;
    acc = {};
    dragVelocity.reset (zemra::dragVelocityCurve());
}

void SpectrumOverlay::updateDragSpeed (juce::Point<float> at)
{
    const auto delta = at - lastMouse;
    const float scale = dragVelocity.scaleFor (zemra::dragVelocityCurve(), delta.x, delta.y, nowMs());
    acc += delta * scale;
    lastMouse = at;
}

void SpectrumOverlay::movePointerTo (const juce::MouseEvent& event, juce::Point<float> point)
{
    const bool deferred = cursorLockSink() != nullptr;
    const bool movable = !event.source.isTouch() && isShowing() && getPeer() != nullptr;
    if (!(deferred || movable) || point.getDistanceFrom (event.position) < 0.5f)
        return;

    warping = true;
    movePointerOnScreen (pointOnScreen (*this, point));
    warping = false;
    lastMouse = point;
}

//==============================================================================
// Hover

void SpectrumOverlay::mouseMove (const juce::MouseEvent& event)
{
    const float oldX = hoverX;
    hovering = true;
    hoverX = event.position.x;
    hoverMouse = event.position;
    const float left = juce::jmin (oldX, hoverX) - 8.0f;
    const float right = juce::jmax (oldX, hoverX) + 76.0f;
    repaint (juce::Rectangle<float> (left, 0.0f, right - left, (float) getHeight()).getSmallestIntegerContainer());
}

void SpectrumOverlay::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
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
    pressPos = p;
    moved = false;
    bandGestureOpen = false;
    mode = noPress;
    dragBand = -1;

    if (singleClick)
    {
        lastAddedNode = -1;
        clickPending = !right && !event.mods.isAltDown() && !event.mods.isShiftDown() && plotArea().contains (p) &&
                       !isOverControl (p);
    }
    else
        clickPending = false;
    resetDragSpeed (p);
    const int bands = bandCount();

    if (!right && expandButtonRect().contains (p))
    {
        if (onExpand)
            onExpand();
        return;
    }

    if (!right)
        for (const bool pre : { true, false })
            if (sideChipRect (pre).contains (p))
            {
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

void SpectrumOverlay::pressOnEmptyPlot (const juce::MouseEvent& event, juce::Point<float> p, int bands)
{
    if (event.mods.isAltDown() && plotArea().contains (p) && !isOverControl (p))
    {
        mode = zoomDrag;
        zoomAtPress = dbRange;
        return;
    }
    if (!isStageTarget())
        return;
    if (bands >= 2 && pressBandControls (p, bands))
        return;
    if (hovering && bands < maxBands && addBandPlusRect().contains (p) && !nearCrossover (hoverX))
    {
        addBandAt (xToFrequency (hoverX));
        return;
    }
    if (bands < 2)
        return;

    for (int i = 0; i < bands - 1; ++i)
        if (std::abs (p.x - frequencyToX (crossoverFreq (i))) < crossoverGrab)
        {
            mode = i == 0 ? crossover1Drag : crossover2Drag;
            return;
        }

    if (event.getNumberOfClicks() == 1 && plotArea().contains (p))
        armBandHold (p.x);
}

bool SpectrumOverlay::pressBandControls (juce::Point<float> p, int bands)
{
    for (int band = 0; band < bands; ++band)
    {
        if (bandChipRect (band, 1).contains (p))
        {
            if (onBandSelected)
                onBandSelected (band);
            const bool wasOn = isBandSoloed (band);
            // Solo is exclusive: turning one band's on turns every other band's off.
            if (!wasOn)
                for (int other = 0; other < bands; ++other)
                    if (other != band && isBandSoloed (other))
                        toggleBandSwitch (0, other, false);
            toggleBandSwitch (0, band, !wasOn);
            repaint();
            return true;
        }
        if (bandChipRect (band, 2).contains (p))
        {
            if (onBandSelected)
                onBandSelected (band);
            toggleBandSwitch (1, band, !isBandMuted (band));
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
            mode = bandGainDrag;
            dragBand = band;
            bandGainAtPress = bandGain (band);
            if (onBandSelected)
                onBandSelected (band);
            return true;
        }
    return false;
}

void SpectrumOverlay::toggleBandSwitch (int kind, int band, bool on)
{
    auto* parameter = parameterOf (bandSwitchId (kind, band));
    if (parameter == nullptr)
        return;
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    eqnode::beginGesture (*parameter);
    parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    eqnode::endGesture (*parameter);
}

void SpectrumOverlay::pressOnNode (const juce::MouseEvent& event, int node)
{
    const bool alt = event.mods.isAltDown();
    mode = nodeDrag;
    dragNode = node;
    setSelectedNode (node);
    pressPos = event.position;
    moved = false;
    nodeGestureOpen = false;
    touchedIds.clear();

    const float typeValue = rawField (typeId (target, node), std::numeric_limits<float>::quiet_NaN());
    const bool typeReadable = std::isfinite (typeValue);
    const int type = typeReadable ? (int) typeValue : -1;
    vowelDrag = type == vowelType && auxId (target, node, 1).isNotEmpty();
    if (vowelDrag)
    {
        vowelSubMode = vowelSubModeOf (event);
        loadVowelFields();
        qMode = false;
    }
    else
        qMode = alt;

    altHeld = alt;
    reanchored = false;
    gainType = !typeReadable || type < 3 || type == 8;
    qAtPress = cachedQ (target, node);
    slopeBase = slopeNow = nodeSlope (target, node);
    fineSlope = alt && ctrlDown (event);
    freqAtPress = cachedFreq (target, node);
}

void SpectrumOverlay::loadVowelFields()
{
    const int node = juce::jmax (0, dragNode);
    vowelAux1 = rawField (auxId (target, node, 1), 0.0f);
    vowelAux2 = rawField (auxId (target, node, 2), 0.0f);
    vowelAux3 = rawField (auxId (target, node, 3), 0.0f);
    vowelAux4 = rawField (auxId (target, node, 4), 0.0f);
    vowelAux5 = rawField (auxId (target, node, 5), 0.5f);
    qAtPress = cachedQ (target, node);
    freqAtPress = cachedFreq (target, node);
    acc = {};
}

//==============================================================================
// Drag

void SpectrumOverlay::mouseDrag (const juce::MouseEvent& event)
{
    if (processor == nullptr || view == nullptr || warping)
        return;
    const ProgrammaticChange programmatic;

    const auto p = event.position;
    updateDragSpeed (p);
    const bool beyondClick = p.getDistanceFrom (pressPos) > clickSlop;
    if (beyondClick)
        clickPending = false;

    switch (mode)
    {
    case bandHold:
        if (beyondClick)
            cancelBandHold();
        break;

    case zoomDrag:
        moved = true;
        setDbRange ((p.y - pressPos.y) / 12.0f + zoomAtPress);
        break;

    case crossover1Drag:
    case crossover2Drag:
        if (!bandGestureOpen)
        {
            beginGestureOf (crossoverId (mode == crossover1Drag ? 1 : 2));
            bandGestureOpen = true;
        }
        moved = true;
        setCrossover (mode == crossover1Drag ? 0 : 1, xToFrequency (p.x));
        repaint();
        break;

    case bandGainDrag:
        if (dragBand < 0 || !(moved || std::abs (p.y - pressPos.y) > 3.0f))
            break;
        if (!bandGestureOpen)
        {
            beginGestureOf (bandGainId (dragBand));
            bandGestureOpen = true;
        }
        moved = true;
        setBandGain (dragBand, bandGainAtPress - acc.y / pixelsPerDb());
        repaint();
        break;

    case nodeDrag:
        if (dragNode < 0)
            break;
        moved = true;
        if (vowelDrag)
            dragVowelEvent (event);
        else
            dragNodeEvent (event, p);
        break;

    default:
        break;
    }
}

void SpectrumOverlay::openDragGestures (std::initializer_list<juce::String> ids)
{
    if (nodeGestureOpen)
        return;
    for (const auto& id : ids)
        if (parameterOf (id) != nullptr && !touchedIds.contains (id))
        {
            beginGestureOf (id);
            touchedIds.add (id);
            nodeGestureOpen = true;
        }
}

void SpectrumOverlay::dragNodeEvent (const juce::MouseEvent& event, juce::Point<float> p)
{
    const int node = dragNode;
    const bool alt = event.mods.isAltDown();
    const bool ctrlAlt = alt && ctrlDown (event);

    if (alt != altHeld)
    {
        altHeld = alt;
        if (!alt && qMode)
        {
            // Back to frequency and gain, from where the node now is.
            if (nodeGestureOpen)
            {
                endGestures ({ qId (target, node), slopeId (target, node) });
                nodeGestureOpen = false;
            }
            qMode = false;
            reanchored = true;
            acc = {};
            anchor = { frequencyToX (cachedFreq (target, node)), dbToY (cachedGain (target, node)) };
            if (!gainType)
                qAtPress = cachedQ (target, node);
        }
        else if (alt && !qMode)
        {
            if (nodeGestureOpen)
            {
                endGestures ({ freqId (target, node), gainType ? gainId (target, node) : qId (target, node) });
                nodeGestureOpen = false;
            }
            qMode = true;
            reanchored = false;
            qAtPress = cachedQ (target, node);
            slopeBase = slopeNow = nodeSlope (target, node);
            fineSlope = ctrlAlt;
            acc = {};
        }
    }

    if (qMode)
    {
        const auto qParam = qId (target, node);
        const auto slopeParam = slopeId (target, node);
        openDragGestures ({ qParam, slopeParam });

        const auto q = qRange (target, node);
        if (q.usable)
            setFieldInGesture (qParam, juce::jlimit (q.min, q.max, qAtPress * std::exp (qPerPixel * acc.y)));

        if (parameterOf (slopeParam) != nullptr)
        {
            float s = slopeBase + slopePerPixel * acc.x;
            if (ctrlAlt != fineSlope)
            {
                // Switching between stepped and continuous carries on from the current slope.
                slopeBase += slopeNow - s;
                fineSlope = ctrlAlt;
                s = slopeNow;
            }
            const auto range = nodeSlopeRange (target, node);
            const float clamped = range.clipValue (s);
            slopeBase += clamped - s; // travel past a limit is not kept
            s = clamped;
            if (!ctrlAlt)
            {
                if (std::abs (s - slopeNow) <= slopeHold)
                    s = slopeNow;
                else
                    s = range.clipValue (std::round (s / 6.0f) * 6.0f);
            }
            if (s != slopeNow)
            {
                slopeNow = s;
                setFieldInGesture (slopeParam, s);
            }
        }
        repaint();
        return;
    }

    const auto freqParam = freqId (target, node);
    const auto verticalParam = gainType ? gainId (target, node) : qId (target, node);
    openDragGestures ({ freqParam, verticalParam });

    const auto origin = reanchored ? anchor : pressPos;
    const float hz = juce::jlimit (20.0f, 20000.0f, xToFrequency (origin.x + 0.5f * acc.x));
    setFieldInGesture (freqParam, hz);

    float pointerY = p.y;
    if (gainType)
    {
        const float db = juce::jlimit (-30.0f, 30.0f, yToDb (origin.y + 0.25f * acc.y));
        setFieldInGesture (verticalParam, db);
        pointerY = dbToY (db);
    }
    else
    {
        const auto q = qRange (target, node);
        if (q.usable)
            setFieldInGesture (verticalParam, juce::jlimit (q.min, q.max, qAtPress * std::exp (qPerPixel * acc.y)));
    }

    // The node moves at a half and a quarter of the pointer's travel, so the pointer goes back
    // onto it after every event.
    movePointerTo (event, { frequencyToX (hz), pointerY });
    repaint();
}

void SpectrumOverlay::dragVowelEvent (const juce::MouseEvent& event)
{
    const int node = dragNode;
    const int sub = vowelSubModeOf (event);
    if (sub != vowelSubMode)
    {
        vowelSubMode = sub;
        loadVowelFields();
        repaint();
        return;
    }

    const float span = vowelSpan ? vowelSpan() : 0.0f;
    const float u = span > 1.0f ? 1.0f / span : 1.0f / 680.0f;
    const auto clamp01 = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };

    switch (vowelSubMode)
    {
    case 0:
    {
        const float px = vowelOrientation == 1 ? vowelAux2 : 1.0f - vowelAux1;
        const float py = vowelOrientation == 1 ? vowelAux1 : 1.0f - vowelAux2;
        acc.x = juce::jlimit (-px / u, (1.0f - px) / u, acc.x);
        acc.y = juce::jlimit ((py - 1.0f) / u, py / u, acc.y);
        const float x = px + u * acc.x;
        const float y = py - u * acc.y;
        setFieldInGesture (auxId (target, node, 1), clamp01 (vowelOrientation == 1 ? y : 1.0f - x));
        setFieldInGesture (auxId (target, node, 2), clamp01 (vowelOrientation == 1 ? x : 1.0f - y));
        break;
    }
    case 1:
    {
        const auto q = qRange (target, node);
        if (q.usable)
            setFieldInGesture (qId (target, node),
                               juce::jlimit (q.min, q.max, qAtPress * std::exp (qPerPixel * acc.y)));
        const float start = juce::jlimit (vowelLowHz, vowelHighHz, freqAtPress);
        const float hz = start * std::exp (0.5f * acc.x * std::log (vowelHighHz / vowelLowHz) / 340.0f);
        setFieldInGesture (freqId (target, node), juce::jlimit (vowelLowHz, vowelHighHz, hz));
        break;
    }
    case 2:
        acc.x = juce::jlimit (-vowelAux5 / u, (1.0f - vowelAux5) / u, acc.x);
        acc.y = juce::jlimit ((vowelAux4 - 1.0f) / u, vowelAux4 / u, acc.y);
        setFieldInGesture (auxId (target, node, 5), clamp01 (vowelAux5 + u * acc.x));
        setFieldInGesture (auxId (target, node, 4), clamp01 (vowelAux4 - u * acc.y));
        break;
    default:
        acc.x = 0.0f;
        acc.y = juce::jlimit ((vowelAux3 - 1.0f) / u, vowelAux3 / u, acc.y);
        setFieldInGesture (auxId (target, node, 3), clamp01 (vowelAux3 - u * acc.y));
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

    const bool withinClick = event.position.getDistanceFrom (pressPos) <= clickSlop;
    if (mode == nodeDrag)
    {
        const bool commit = vowelDrag ? !touchedIds.isEmpty() : nodeGestureOpen;
        endTouchedGestures();
        nodeGestureOpen = false;
        if (commit)
            commitStep ("Adjust EQ");
    }
    else
    {
        if (bandGestureOpen)
        {
            endGestureOf (mode == bandGainDrag ? bandGainId (dragBand) : crossoverId (mode == crossover1Drag ? 1 : 2));
            bandGestureOpen = false;
            commitStep (mode == bandGainDrag ? "Band gain" : "Crossover");
        }
        if (mode == bandHold)
            cancelBandHold();
        else if (mode == zoomDrag && withinClick)
        {
            // An Alt-click that did not drag picks the band under it and keeps the range.
            if (isStageTarget() && bandCount() >= 2 && plotArea().contains (pressPos))
            {
                setDbRange (zoomAtPress);
                if (onBandSelected)
                    onBandSelected (bandAtX (pressPos.x));
            }
            repaint();
        }
    }

    if (clickPending && event.getNumberOfClicks() == 1 && withinClick)
        lastAddedNode = addNodeAt (pressPos);

    clickPending = false;
    mode = noPress;
    dragBand = -1;
    moved = false;
    dragNode = -1;
    qMode = false;
    altHeld = false;
    vowelDrag = false;
}

int SpectrumOverlay::addNodeAt (juce::Point<float> p)
{
    if (processor == nullptr || !isStageTarget() || !plotArea().contains (p) || isOverControl (p))
        return -1;

    int node = -1;
    for (int n = 0; n < nodeCount() && node < 0; ++n)
        if (enabledId (target, n).isNotEmpty() && !nodeEnabled (target, n))
            node = n;
    if (node < 0)
        return -1;

    // The zone numbers are the node types of the plot's edges and its middle.
    const int type = edgeZone (p);
    processor->grid().createCell (target.stage);

    const float previousSlope = rawField (slopeId (target, node), 12.0f);
    const bool gainKind = type == 0 || type == 1 || type == 2;
    auto* quality = processor->findParameter ("quality");
    const bool onePole = quality != nullptr && (int) rawField ("quality", 0.0f) <= 2;

    setFieldPlain (enabledId (target, node), 1.0f);
    setFieldPlain (typeId (target, node), (float) type);
    setFieldPlain (slopeId (target, node), slopeRangeOfType (type).clipValue (previousSlope));
    setFieldPlain (freqId (target, node), xToFrequency (p.x));
    setFieldPlain (gainId (target, node), gainKind ? juce::jlimit (-30.0f, 30.0f, yToDb (p.y)) : 0.0f);
    setFieldPlain (structureId (target, node), onePole ? 1.0f : 0.0f);

    setSelectedNode (node);
    commitStep ("Add EQ node");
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
        const int bands = bandCount();
        if (bands < 2)
            return;
        for (int band = 0; band < bands; ++band)
            if (bandHandleRect (band).contains (p))
            {
                const auto id = bandGainId (band);
                beginGestureOf (id);
                setBandGain (band, 0.0f);
                endGestureOf (id);
                commitStep ("Band gain");
                repaint();
                return;
            }
        return;
    }

    if (node == lastAddedNode)
    {
        // The second click of the double-click that added it.
        lastAddedNode = -1;
        return;
    }
    deleteNode (node);
}

void SpectrumOverlay::deleteNode (int node)
{
    if (isStageTarget())
        processor->eqNodes().resetEqNode (sideOf (target), node);
    else
        setFieldPlain (gainId (target, node), 0.0f);

    if (selectedNode() == node)
        setSelectedNode (-1);
    commitStep ("Delete EQ node");
    repaint();
}

void SpectrumOverlay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (processor == nullptr || view == nullptr)
        return;
    const ProgrammaticChange programmatic;

    const int d = wheel.deltaY >= 0.0f ? 1 : -1;
    if (mode == nodeDrag)
    {
        if (vowelDrag && dragNode >= 0)
        {
            const auto id = auxId (target, dragNode, 3);
            setFieldInGesture (id, juce::jlimit (0.0f, 1.0f, rawField (id, 0.0f) + 0.05f * (float) d));
            loadVowelFields();
            repaint();
        }
        return;
    }
    if (nodeGestureOpen)
        return;

    const auto p = event.position;
    const int node = nodeAt (p);
    if (node < 0)
    {
        if (plotArea().contains (p) && wheel.deltaY != 0.0f)
            setDbRange (wheel.deltaY > 0.0f ? dbRange / 1.08f : dbRange * 1.08f);
        return;
    }

    setSelectedNode (node);
    if (parameterOf (qId (target, node)) == nullptr)
        return;

    const int type = nodeType (target, node);
    if (type == vowelType)
    {
        adjustVowelAmount (node, d);
        return;
    }

    const auto slopeParam = slopeId (target, node);
    if (!isGainType (type) && parameterOf (slopeParam) != nullptr)
    {
        const auto range = nodeSlopeRange (target, node);
        const float t = range.clipValue (nodeSlope (target, node));
        const float next = d > 0 ? std::floor (t / 6.0f) * 6.0f + 6.0f : std::ceil (t / 6.0f) * 6.0f - 6.0f;
        setFieldPlain (slopeParam, range.clipValue (next));
        commitStep ("Adjust EQ slope");
        repaint();
        return;
    }

    const auto q = qRange (target, node);
    if (!q.usable)
        return;
    setFieldPlain (qId (target, node),
                   juce::jlimit (q.min, q.max, cachedQ (target, node) * std::exp (0.14f * (float) d)));
    commitStep ("Adjust EQ Q");
    repaint();
}

void SpectrumOverlay::adjustVowelAmount (int node, int direction)
{
    const auto id = auxId (target, node, 3);
    auto* parameter = parameterOf (id);
    if (parameter == nullptr || processor == nullptr)
        return;
    const auto raw = processor->findRawParameterValue (id);
    if (!raw.exists())
        return;
    eqnode::beginGesture (*parameter);
    setInGestureValue (id, juce::jlimit (0.0f, 1.0f, raw.get() + 0.05f * (float) direction));
    eqnode::endGesture (*parameter);
    commitStep ("Adjust vowel amount");
    repaint();
}

} // namespace shaper::ui
