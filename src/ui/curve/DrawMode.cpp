/*
 * Runs the editor's freehand drawing: mouse positions become a sampled stroke, the stroke is
 * fitted with nodes, and the nodes are spliced into the model. The path follows drawing.state: 0
 * is off, 1 waits for a press, 2 records a stroke and 3 refines the fitted result. drawing.stroke
 * is allocated on leaving state 0 and freed on returning to it, so code that dereferences it
 * checks the state first. finishStroke moves 2 to 3, where the wheel changes the node count and
 * tickDraw improves the fit until endRefine or setDrawMode closes the edit. If nodes cannot hold
 * the stroke, it is written into the base table instead.
 */
#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"
#include "curve/SoftEdge.h"
#include "curve/StrokeSplice.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/CurveEditor.h"
#include "ui/curve/DrawStroke.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr float binsPerUnit = 1024.0f;
    constexpr double fitSliceMs = 8.0;
    constexpr juce::uint32 noteMs = 2000;
    constexpr double holdToDrawMs = 250.0;
    constexpr float smoothWheelStep = 0.12f;

    // Inverse of the mapping in addStrokePoint: bin 0 is x = -1, bin 1024 is x = 0 and bin 1536 is
    // x = 0.5.
    float binX (int bin) noexcept
    {
        return (float) bin / binsPerUnit - 1.0f;
    }

    juce::String linkNote (int count)
    {
        return "linking removed on " + juce::String (count) + (count == 1 ? " partner node" : " partner nodes");
    }

    // The pencil in a 24 x 24 space: its point at (1, 22), its axis toward (21.5, 2.5).
    juce::Image makePencilImage()
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        // The image has 48 pixels a side, so doubling lets the shapes below use the 24-unit space
        // and stay sharp on dense screens.
        g.addTransform (juce::AffineTransform::scale (2.0f));

        const juce::Point<float> tip (1.0f, 22.0f);
        const juce::Point<float> far (21.5f, 2.5f);
        const float length = tip.getDistanceFrom (far);
        const auto axis = (far - tip) / length;
        const juce::Point<float> across (-axis.y, axis.x);
        // Places a point by its distance from the tip along the pencil and its offset to one side,
        // so the shapes need no rotated coordinates.
        const auto along = [&] (float distance, float side) { return tip + axis * distance + across * side; };

        constexpr float halfWidth = 2.6f;
        constexpr float bodyStart = 5.5f;
        constexpr float capLength = 3.0f;
        constexpr float graphiteLength = 2.2f;
        // Keeps the graphite's edges on the cone's: the cone is 2.6 wide per side at 5.5, so at
        // 2.2 it is 2.6 * 2.2 / 5.5 = 1.04.
        constexpr float graphiteHalfWidth = 1.04f;

        juce::Path outline;
        outline.startNewSubPath (tip);
        outline.lineTo (along (bodyStart, halfWidth));
        outline.lineTo (along (length, halfWidth));
        outline.lineTo (along (length, -halfWidth));
        outline.lineTo (along (bodyStart, -halfWidth));
        outline.closeSubPath();

        juce::Path body;
        body.startNewSubPath (along (bodyStart, halfWidth));
        body.lineTo (along (length - capLength, halfWidth));
        body.lineTo (along (length - capLength, -halfWidth));
        body.lineTo (along (bodyStart, -halfWidth));
        body.closeSubPath();

        juce::Path cone;
        cone.startNewSubPath (tip);
        cone.lineTo (along (bodyStart, halfWidth));
        cone.lineTo (along (bodyStart, -halfWidth));
        cone.closeSubPath();

        juce::Path cap;
        cap.startNewSubPath (along (length - capLength, halfWidth));
        cap.lineTo (along (length, halfWidth));
        cap.lineTo (along (length, -halfWidth));
        cap.lineTo (along (length - capLength, -halfWidth));
        cap.closeSubPath();

        juce::Path graphite;
        graphite.startNewSubPath (tip);
        graphite.lineTo (along (graphiteLength, graphiteHalfWidth));
        graphite.lineTo (along (graphiteLength, -graphiteHalfWidth));
        graphite.closeSubPath();

        // The wide light stroke goes down first and the narrower dark one over it, leaving a pale
        // rim that shows on dark backgrounds. The fills come last and cover the inner half of both
        // strokes.
        const juce::PathStrokeType stroke (2.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        g.strokePath (outline, stroke);
        g.setColour (juce::Colour (0xFF1A1410));
        g.strokePath (outline, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (juce::Colour (0xFFFFB86B));
        g.fillPath (body);
        g.setColour (juce::Colour (0xFFF1DCC0));
        g.fillPath (cone);
        g.setColour (juce::Colour (0xFF6D6D6D));
        g.fillPath (cap);
        g.setColour (juce::Colour (0xFF1A1410));
        g.fillPath (graphite);
        return image;
    }
} // namespace

const juce::Image& CurveEditor::pencilCursorImage()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const juce::Image image = makePencilImage();
    return image;
}

juce::MouseCursor CurveEditor::pencilCursor()
{
    // The scale of 2 shows the 48-pixel image at 24 units, and the hot spot is given in those
    // units so that it falls on the pencil's tip.
    return juce::MouseCursor (juce::ScaledImage (pencilCursorImage(), 2.0), { 1, 22 });
}

//==================================================================================================
// Entering and leaving

void CurveEditor::setDrawMode (bool on)
{
    if (on)
    {
        // Entering works only from state 0 and can be refused by canEnterDrawMode, so callers must
        // read the mode back instead of assuming success, as pollDrawKey does.
        if (drawing.state != 0 || (canEnterDrawMode && !canEnterDrawMode()))
            return;
        finishWheelGesture();
        drawing.stroke = std::make_unique<DrawStroke>();
        drawing.state = 1;
        drawing.exitAfterStroke = false;
        setMouseCursor (pencilCursor());
        repaint();
        if (onDrawModeChanged)
            onDrawModeChanged (true);
        return;
    }

    if (drawing.state == 0)
        return;
    // Leaving during refinement closes the edit first, so onEditFinished arrives before
    // onDrawModeChanged (false). Leaving from state 2 skips this: an unfinished stroke has not
    // touched the model and is simply dropped.
    if (drawing.state == 3)
    {
        removeOutsidePress();
        drawing.state = 1;
        drawing.stroke->reset();
        repaint();
        if (onEditFinished)
            onEditFinished();
    }
    drawing.state = 0;
    // References to *drawing.stroke dangle from here on, so callers must not use one after
    // switching the mode off.
    drawing.stroke.reset();
    drawing.exitAfterStroke = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
    if (onDrawModeChanged)
        onDrawModeChanged (false);
}

// Accepts the drawn curve as it stands and goes back to waiting for a stroke. Outside state 3 it
// does nothing, which lets mouse and key handlers call it without checking, and onEditFinished
// fires once per refinement.
void CurveEditor::endRefine()
{
    if (drawing.state != 3)
        return;
    removeOutsidePress();
    drawing.state = 1;
    drawing.stroke->reset();
    repaint();
    if (onEditFinished)
        onEditFinished();
}

void CurveEditor::removeOutsidePress()
{
    if (drawing.outsidePress == nullptr)
        return;
    // The desktop holds a plain pointer to the listener, so it has to be unregistered before it is
    // destroyed.
    juce::Desktop::getInstance().removeGlobalMouseListener (drawing.outsidePress.get());
    drawing.outsidePress.reset();
}

void CurveEditor::DrawOutsidePress::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;
    // The global listener also hears presses inside the editor. Those are left to drawMouseDown,
    // which ends the refinement itself; a press with no component counts as outside.
    if (pressed == editor || (pressed != nullptr && editor->isParentOf (pressed)))
        return;
    // endRefine destroys this listener through removeOutsidePress, so no member may be touched
    // after it returns.
    editor->inModelScope ([this] { editor->endRefine(); });
}

// Turns a polled key level into press and release edges. A press toggles draw mode, and a release
// switches it off again if that same press switched it on and was held for more than 250 ms.
// Pressed at 1000 and released at 1200, the mode stays on; released at 1300, it ends.
void CurveEditor::pollDrawKey (bool keyDown, bool pointerOver, bool textFocus)
{
    if (keyDown == drawing.keyDown)
        return;
    // Recorded before the pointer and focus checks, so a refused press stays refused while the key
    // is held, even if the pointer then moves over the editor.
    drawing.keyDown = keyDown;
    const double now = (double) nowMilliseconds();
    inModelScope (
        [&]
        {
            if (keyDown)
            {
                if (!pointerOver || textFocus)
                    return;
                drawing.keyArmed = true;
                drawing.keyTimeMs = now;
                if (isDrawMode())
                {
                    setDrawMode (false);
                    drawing.keyEntered = false;
                }
                else
                {
                    setDrawMode (true);
                    // Read back because canEnterDrawMode may have refused; a refused press must
                    // not count as a hold on release.
                    drawing.keyEntered = isDrawMode();
                }
                return;
            }

            const bool held = drawing.keyArmed && drawing.keyEntered && now - drawing.keyTimeMs > holdToDrawMs;
            drawing.keyArmed = drawing.keyEntered = false;
            if (!held)
                return;
            // Releasing the key in the middle of a stroke must not discard it, so the exit waits
            // for drawMouseUp.
            if (drawing.state == 2)
                drawing.exitAfterStroke = true;
            else
                setDrawMode (false);
        });
}

//==================================================================================================
// Events

bool CurveEditor::drawMouseDown (const juce::MouseEvent& event)
{
    if (drawing.state == 0)
        return false;
    if (event.mods.isRightButtonDown())
    {
        setDrawMode (false);
        return true;
    }
    // A new press during refinement accepts the previous stroke before the stroke data is reset
    // below.
    endRefine();
    flushNodeNotifications();
    // A running timer means a wheel edit is still open. It is closed here so that it does not
    // merge with the stroke's edit.
    if (wheelCoalescer.isTimerRunning())
    {
        wheelCoalescer.stopTimer();
        if (onEditFinished)
            onEditFinished();
    }
    if (isShowing()) // the keys only reach a component on screen
        grabKeyboardFocus();
    drawing.stroke->reset();
    drawing.state = 2;
    addStrokePoint (event.position);
    return true;
}

bool CurveEditor::drawMouseDrag (const juce::MouseEvent& event)
{
    if (drawing.state == 0)
        return false;
    // Drags in states 1 and 3 are still reported as handled, but add no points.
    if (drawing.state == 2)
        addStrokePoint (event.position);
    return true;
}

bool CurveEditor::drawMouseUp (const juce::MouseEvent& event)
{
    if (drawing.state == 0)
        return false;
    if (drawing.state == 2)
    {
        addStrokePoint (event.position);
        finishStroke();
        // finishStroke has already put the result in the model, so leaving now keeps it and closes
        // the edit.
        if (drawing.exitAfterStroke)
            setDrawMode (false);
    }
    return true;
}

// Steps the drawn node count by one, up or down, during refinement. Going up past what the fit
// offers, or when the larger count cannot be applied, switches to the base curve; a step down that
// fails leaves the nodes alone.
bool CurveEditor::drawMouseWheel (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (drawing.state != 3)
        return false;

    auto& stroke = *drawing.stroke;
    int direction = 0;
    if (wheel.isSmooth)
    {
        // Small smooth deltas add up to one step, and the excess is dropped. Three deltas of 0.05
        // reach 0.15, pass 0.12, give one step and restart the sum at 0.
        stroke.wheelAccum += wheel.deltaY;
        if (!(std::abs (stroke.wheelAccum) >= smoothWheelStep))
            return true;
        direction = stroke.wheelAccum > 0.0f ? 1 : -1;
        stroke.wheelAccum = 0.0f;
    }
    else
    {
        if (!(wheel.deltaY != 0.0f) || !std::isfinite (wheel.deltaY))
            return true;
        direction = wheel.deltaY > 0.0f ? 1 : -1;
    }

    // The base curve sits above the highest node count, so only scrolling down has an effect here.
    if (stroke.baseMode)
    {
        if (direction < 0)
            leaveBaseCurve();
        repaint();
        return true;
    }
    if (stroke.noRoom || stroke.nodeCount < 2)
        return true;
    const int n = stroke.nodeCount + direction;
    if (n < 2)
        return true;
    // With a seedCount of 12 and 12 nodes placed, one step up asks for 13, which is out of range
    // and leads to the base curve.
    const bool inRange = n <= stroke.fit.seedCount;
    const bool applied = inRange && applyStrokeFit (n, false);
    if (!applied && direction > 0)
        drawToBaseCurve();
    repaint();
    return true;
}

bool CurveEditor::drawKeyPressed (const juce::KeyPress& key)
{
    if (drawing.state == 0)
        return false;
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        inModelScope ([this] { setDrawMode (false); });
        return true;
    }
    const auto c = key.getTextCharacter();
    // Other keys end the refinement but return false, so they can still act as shortcuts on the
    // accepted curve. B is exempt and leaves the refinement running.
    if (c != 'b' && c != 'B' && key.getKeyCode() != 'B' && key.getKeyCode() != 'b')
        inModelScope ([this] { endRefine(); });
    return false;
}

//==================================================================================================
// The stroke

void CurveEditor::addStrokePoint (juce::Point<float> position)
{
    if (!std::isfinite (position.x) || !std::isfinite (position.y))
        return;
    auto& stroke = *drawing.stroke;
    const auto p = screenToCurve (position);
    // With a mirrored domain only the range 0 to 1 is drawn, so positions left of or below zero
    // are pinned to it.
    const float lo = mirroredDomain ? 0.0f : -1.0f;
    const float y = juce::jlimit (lo, 1.0f, p.y);
    const int bin =
        juce::jlimit (0, DrawStroke::bins - 1, juce::roundToInt ((juce::jlimit (lo, 1.0f, p.x) + 1.0f) * binsPerUnit));

    // A negative lastBin marks a stroke that has no point yet.
    if (stroke.lastBin < 0)
    {
        stroke.raw[bin] = y;
        stroke.rawFirst = stroke.rawLast = bin;
    }
    else if (bin == stroke.lastBin)
    {
        stroke.raw[bin] = y;
    }
    else
    {
        // Fills the bins between two mouse events in either direction, so a fast drag leaves no
        // gaps and drawing back over a part replaces it. From bin 100 at 0.2 to bin 104 at 0.6,
        // bins 101 to 104 get 0.3, 0.4, 0.5 and 0.6. Later code relies on rawFirst to rawLast
        // being filled throughout.
        const int step = bin > stroke.lastBin ? 1 : -1;
        const float span = (float) (bin - stroke.lastBin);
        for (int b = stroke.lastBin + step; b != bin + step; b += step)
            stroke.raw[b] = stroke.lastValue + (y - stroke.lastValue) * (float) (b - stroke.lastBin) / span;
        stroke.rawFirst = std::min (stroke.rawFirst, bin);
        stroke.rawLast = std::max (stroke.rawLast, bin);
    }
    stroke.lastBin = bin;
    stroke.lastValue = y;
    repaint();
}

void CurveEditor::finishStroke()
{
    auto& stroke = *drawing.stroke;
    const int first = std::max (stroke.rawFirst, 0);
    const int last = std::max (first, stroke.rawLast);
    // Averages neighbouring bins, with two samples at the ends and three elsewhere. It reads raw
    // and writes to other arrays, so smoothed values do not feed into the next average: 0, 0.3,
    // 0.9 becomes 0.15, 0.4, 0.6.
    for (int i = first; i <= last; ++i)
    {
        const int from = std::max (first, i - 1);
        const int to = std::min (last, i + 1);
        float sum = 0.0f;
        for (int b = from; b <= to; ++b)
            sum += stroke.raw[b];
        stroke.shown.values[i] = stroke.target.values[i] = sum / (float) (to - from + 1);
    }
    stroke.shown.first = stroke.target.first = first;
    stroke.shown.last = stroke.target.last = last;

    // Nodes add to the base curve's offset from the identity; take it out so the sum is the stroke.
    if (!model->baseTable.empty() && !bakedLevelComposeEnabled())
        for (int k = first; k <= last; ++k)
        {
            const float x = binX (k);
            const float offset = juce::jlimit (-1.0f, 1.0f, model->baseAt (x)) - x;
            // If the base gives 0.5 at x = 0.3, its offset is 0.2, and a stroke value of 0.6
            // becomes a target of 0.4. Only target changes; shown keeps the drawn heights for the
            // overlay and for drawToBaseCurve.
            stroke.target.values[k] = juce::jlimit (-1.0f, 1.0f, stroke.target.values[k] - offset);
        }

    stroke.fit = model::StrokeFit (stroke.target);
    if (drawBudgetClock)
        stroke.fit.setBudgetClock (drawBudgetClock);
    // An unusable stroke returns to waiting with the model untouched, so no edit is reported.
    if (!stroke.fitUsable())
    {
        stroke.reset();
        drawing.state = 1;
        repaint();
        return;
    }

    stroke.hasStroke = true;
    // The copy and the end heights must be taken before the first splice. Afterwards the model
    // holds the stroke itself, while later splices and the base curve still need the earlier
    // curve.
    stroke.backup = std::make_unique<model::CurveModel> (*model);
    stroke.startX = binX (first);
    stroke.endX = binX (last);
    stroke.startY = model::evaluateNodes (*model, stroke.startX);
    stroke.endY = model::evaluateNodes (*model, stroke.endX);

    // A trial splice with two nodes counts those that survive outside the stroke: 9 in total means
    // 7 outside. They are charged against drawNodeBudget, and if that is used up, the hard limit
    // maxNodes decides the room.
    const auto two = stroke.fit.resultFor (stroke.target, 2);
    const auto spliced =
        model::spliceStrokeNodes (model->nodes, two, stroke.startX, stroke.startY, stroke.endX, stroke.endY);
    const int outside = (int) spliced.nodes.size() - (int) two.size();
    int room = drawNodeBudget - outside;
    if (room <= 0)
        room = std::max (model::CurveModel::maxNodes - outside, 0);

    // Picks the smallest count whose error is at most 0.01, reading the first entry as the error
    // with two nodes. Errors of 0.2, 0.05 and 0.008 give k = 4.
    int k = 2;
    for (const float error : stroke.fit.greedyError)
    {
        if (!(error > 0.01f))
            break;
        ++k;
    }
    if (room >= 2)
        k = std::min (k, room);
    // The lower bound is applied last, so at least two nodes are requested whatever the room or
    // seedCount.
    k = std::max (2, std::min (k, (int) stroke.fit.seedCount));

    drawing.state = 3;
    // Must be set before applyStrokeFit, which reads it to decide whether a provisional result is
    // acceptable.
    stroke.refining = true;
    drawing.outsidePress = std::make_unique<DrawOutsidePress> (*this);
    juce::Desktop::getInstance().addGlobalMouseListener (drawing.outsidePress.get());

    if (!applyStrokeFit (k, true))
    {
        if (drawToBaseCurve())
            drawing.stroke->baseFallback = true;
        else
            drawing.stroke->noRoom = true;
    }
    repaint();
}

// Splices an n-node fit into the model and returns false if that is impossible. With linkCheck,
// used for the first placement, it tries ever smaller counts down to 2 until the nodes fit;
// without it, only n itself is tried.
bool CurveEditor::applyStrokeFit (int n, bool linkCheck)
{
    auto& stroke = *drawing.stroke;
    for (;; --n)
    {
        if (n < 2)
            return false;
        // While refinement runs, a count that is not ready gets a provisional result, and exact
        // stays false so that tickDraw replaces it later. Counts above greedyCount go straight to
        // finish.
        const bool final = stroke.ready (n) || !stroke.refining || n > stroke.fit.greedyCount;
        auto result = final ? stroke.fit.finish (stroke.target, n) : stroke.fit.resultFor (stroke.target, n);
        if (result.empty())
            return false;

        auto spliced =
            model::spliceStrokeNodes (model->nodes, result, stroke.startX, stroke.startY, stroke.endX, stroke.endY);
        if (!spliced.fits)
        {
            if (linkCheck)
                continue;
            return false;
        }

        if (linkCheck)
        {
            int removed = 0;
            // Finds linked nodes that the stroke is about to remove and releases their partners.
            // This has to come before setNodes because unlinkPartner takes an index into the old
            // node list.
            for (int i = (int) model->nodes.size() - 1; i >= 0; --i)
            {
                const int link = model->nodes[(size_t) i].link;
                if (link == 0)
                    continue;
                const bool kept = std::any_of (spliced.nodes.begin(), spliced.nodes.end(),
                                               [link] (const model::CurveNode& node) { return node.link == link; });
                if (!kept && unlinkPartner && unlinkPartner (i) >= 0)
                    ++removed;
            }
            if (removed >= 1)
                showDrawNote (linkNote (removed));
        }

        if (!model->setNodes (std::move (spliced.nodes)))
            return false;

        stroke.nodeCount = n;
        stroke.exact = final;
        stroke.noRoom = false;
        afterDrawnCurveChanged();
        return true;
    }
}

void CurveEditor::afterDrawnCurveChanged()
{
    // Node and segment indices from the old list no longer apply. The current segment is clamped
    // instead of cleared: 5 nodes have 4 segments, so the highest index is 3.
    selection.clear();
    hoveredNode = -1;
    hoveredSegment = -1;
    currentSegment = juce::jlimit (0, std::max (0, (int) model->nodes.size() - 2), currentSegment);
    repaintAndNotify();
    publishSegment (currentSegment);
}

// Bakes the curve from before the stroke, lays the stroke over it and installs the result as the
// base table, with the nodes back at their default. Returns false, leaving the model alone,
// without a backup or when canReplaceBaseCurve refuses.
bool CurveEditor::drawToBaseCurve()
{
    auto& stroke = *drawing.stroke;
    if (stroke.backup == nullptr)
        return false;
    if (canReplaceBaseCurve && !canReplaceBaseCurve())
    {
        stroke.framesUseBase = true;
        return false;
    }

    // Works on a copy of the backup, so the two fields zeroed for the bake keep their values in
    // the backup that leaveBaseCurve restores.
    model::CurveModel scratch (*stroke.backup);
    scratch.symW = 0.0f;
    scratch.qcColl = 0.0f;
    auto table = std::make_unique<CurveTable>();
    scratch.bake (*table, nullptr);
    // Uses shown and not target: the table holds the whole curve, so the base offset must not be
    // taken out.
    for (int b = stroke.shown.first; b <= stroke.shown.last; ++b)
        table->coarse[b] = stroke.shown.values[b];
    // The fine section around zero is completed from the coarse points when the table is stored.
    table->setFlagWord (CurveTable::flagNothingValid);

    // Runs before resetToDefault, while indices and links are still those of the live nodes. The
    // pairs are stored so that leaveBaseCurve can join the partners again.
    int removed = 0;
    for (int i = (int) model->nodes.size() - 1; i >= 0; --i)
    {
        const int link = model->nodes[(size_t) i].link;
        if (link == 0 || !unlinkPartner)
            continue;
        const int partner = unlinkPartner (i);
        if (partner >= 0)
        {
            stroke.unlinked.emplace_back (partner, link);
            ++removed;
        }
    }
    if (removed >= 1)
        showDrawNote (linkNote (removed));

    // Saved before nodeCount is cleared below; leaveBaseCurve returns to this count.
    stroke.savedCount = stroke.nodeCount;
    model->setBaseTable (*table);
    ++model->loadRevision;
    model->resetToDefault();
    model->resetOpControls();
    model->dirty = true;
    model->syncMirrors();

    stroke.baseMode = true;
    stroke.nodeCount = 0;
    selection.clear();
    hoveredNode = -1;
    hoveredSegment = -1;
    currentSegment = juce::jlimit (0, std::max (0, (int) model->nodes.size() - 2), currentSegment);
    if (onBaseCurveReplaced)
        onBaseCurveReplaced();
    repaintAndNotify();
    publishSegment (currentSegment);
    return true;
}

void CurveEditor::leaveBaseCurve()
{
    auto& stroke = *drawing.stroke;
    // A savedCount below 2 means the stroke never had nodes placed, so there is no node version to
    // go back to.
    if (stroke.backup == nullptr || stroke.savedCount < 2)
        return;
    // Restores the model from before the stroke, rejoins the partners released by drawToBaseCurve,
    // then splices the stroke in again. The backup is kept, so the user can scroll between nodes
    // and base curve repeatedly.
    model->copyFrom (*stroke.backup);
    for (const auto& [partner, link] : stroke.unlinked)
        if (relinkPartner)
            relinkPartner (partner, link);
    stroke.unlinked.clear();
    stroke.baseMode = false;
    if (onBaseCurveReplaced)
        onBaseCurveReplaced();
    applyStrokeFit (stroke.savedCount, false);
}

//==================================================================================================
// Per frame, notes and the readout

void CurveEditor::tickDraw()
{
    inModelScope (
        [this]
        {
            if (drawing.state == 3 && drawing.stroke->refining)
            {
                auto& stroke = *drawing.stroke;
                // The fit gets a slice of 8 ms per tick, which spreads the work over frames and
                // keeps the interface responsive.
                const bool allDone = stroke.fit.advance (stroke.target, fitSliceMs);
                // Swaps the provisional nodes for the finished ones as soon as the count on screen
                // is ready, without waiting for the other counts.
                if (!stroke.baseMode && stroke.nodeCount > 1 && !stroke.exact && stroke.ready (stroke.nodeCount))
                    applyStrokeFit (stroke.nodeCount, false);
                if (allDone)
                    stroke.refining = false;
                repaint();
            }
            // The unsigned difference survives the millisecond counter wrapping: below half the
            // range, the deadline has passed. With a deadline of 100 just after a wrap and a clock
            // at 0xFFFFFFF0, the result is 0xFFFFFF8C, so the note stays.
            if (drawing.note.isNotEmpty() && nowMilliseconds() - drawing.noteUntilMs < 0x80000000u)
            {
                drawing.note.clear();
                repaint();
            }
        });
}

void CurveEditor::showDrawNote (const juce::String& text)
{
    drawing.note = text;
    drawing.noteUntilMs = nowMilliseconds() + noteMs;
    repaint();
}

juce::String CurveEditor::drawReadoutText()
{
    if (drawing.state == 0)
        return {};
    // Repeats the time test because an expired note remains stored until tickDraw clears it. A
    // live note takes precedence over the other texts.
    if (drawing.note.isNotEmpty() && nowMilliseconds() - drawing.noteUntilMs >= 0x80000000u)
        return drawing.note;
    if (drawing.state != 3)
        return "DRAW";
    const auto& stroke = *drawing.stroke;
    if (stroke.baseMode)
        return stroke.baseFallback ? "no room for nodes - drawn to base curve"
                                   : "base curve - exact - scroll down for nodes";
    if (stroke.noRoom)
        return stroke.framesUseBase ? "base curve is in use by frames" : "no room for nodes";

    const int c = model != nullptr ? (int) model->nodes.size() : 0;
    juce::String text;
    // Equal counts mean the stroke makes up the whole curve, as in "5 nodes"; otherwise both are
    // given, as in "5 drawn" and "9 on curve".
    if (stroke.nodeCount == c)
        text = juce::String (c) + (c == 1 ? " node" : " nodes");
    else
        text = juce::String (stroke.nodeCount) + " drawn" + juce::String::fromUTF8 (" \xc2\xb7 ") + juce::String (c) +
               " on curve";
    text += " - scroll to change";
    if (!stroke.exact)
        text += juce::String::fromUTF8 (" \xc2\xb7 refining");
    return text;
}

void CurveEditor::paintDrawOverlay (juce::Graphics& g)
{
    if (drawing.state == 0)
        return;
    const auto& stroke = *drawing.stroke;
    if (stroke.rawFirst >= 0 && (drawing.state == 2 || stroke.hasStroke))
    {
        const bool refine = drawing.state == 3;
        // Shows the raw samples while drawing, and afterwards the smoothed stroke, fainter, as a
        // reference behind the fitted curve.
        const float* values = refine ? stroke.shown.values : stroke.raw;
        // Thins long strokes to limit the path's size: a span of 2048 bins uses every fourth one.
        // The last bin is added separately, so the line still ends where the stroke does.
        const int step = std::max ((stroke.rawLast - stroke.rawFirst) / 512, 1);
        juce::Path path;
        path.startNewSubPath (curveToScreen (binX (stroke.rawFirst), values[stroke.rawFirst]));
        int points = 1;
        for (int b = stroke.rawFirst + step; b < stroke.rawLast; b += step, ++points)
            path.lineTo (curveToScreen (binX (b), values[b]));
        if (stroke.rawLast != stroke.rawFirst)
        {
            path.lineTo (curveToScreen (binX (stroke.rawLast), values[stroke.rawLast]));
            ++points;
        }
        // A path with a single point has no length to stroke, so a half-pixel segment makes a
        // click appear as a dot.
        if (points == 1)
            path.lineTo (path.getCurrentPosition().translated (0.5f, 0.0f));
        g.setColour (palette.text.withAlpha (refine ? 0.35f : 0.9f));
        g.strokePath (path, juce::PathStrokeType (refine ? 1.5f : 2.0f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    const auto text = drawReadoutText();
    if (text.isEmpty())
        return;
    const auto font = tuneRegistry().font ("curve.drawReadout", 15.0f, juce::Font::plain);
    juce::StringArray lines;
    lines.addLines (text);
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));
    const float boxWidth = std::ceil (widest) + 8.0f;
    const float boxHeight = (float) lines.size() * std::ceil (font.getHeight()) + 4.0f;
    const juce::Rectangle<float> box ((float) getWidth() * 0.5f - boxWidth * 0.5f,
                                      (float) getHeight() - 12.0f - boxHeight, boxWidth, boxHeight);
    const auto shownText = tuneText (g, "curve.drawReadout", box, text, 15.0f, juce::Font::plain);
    g.setColour (palette.text.withAlpha ((juce::uint8) 217));
    // The minimum scale of 1.0 stops the text from being squeezed horizontally.
    g.drawFittedText (shownText, box.toNearestInt(), juce::Justification::centred, 2, 1.0f);
}

} // namespace shaper::ui
