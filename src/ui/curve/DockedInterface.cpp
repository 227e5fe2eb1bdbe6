/*
 * Lets a docked control read and edit the active node and the curve's segments, and draws the
 * control's segment preview and fold ring. Edits of the model run inside inModelScope and check
 * their index there against the curve as it then stands. DockedNode finds its node by
 * activeNodeUid, which still fits after nodes have changed places. The bend and fold setters first
 * turn a legacy segment into bend and fold values, then write, repaint and, if asked, publish the
 * recipe. Scopes nest, since these methods call one another, and the getters rely on the passed
 * function having run before inModelScope returns.
 */
#include "ui/CurveEditor.h"

#include "curve/CurveModel.h"
#include "curve/DisplayMapping.h"
#include "ui/curve/FoldLabels.h"

#include <cmath>

// What the curve editor shows the docked XY control and the editor: the active node followed by
// uid, the segment pad, the published segment recipe with the conversion of the legacy types, the
// segment setters and the two drawings of the docked widget.

namespace shaper::ui
{

namespace
{
    // Segment s runs from node s to node s + 1, so the last node starts none: three nodes have
    // segments 0 and 1.
    bool isSegmentOf (const model::CurveModel* curve, int s) noexcept
    {
        return curve != nullptr && s >= 0 && s < (int) curve->nodes.size() - 1;
    }

    // Fold shapes are stored as positions in the bank, so a fixed code has to be looked up. A code
    // the bank lacks, or an empty bank, gives position 0.
    int bankPosition (const model::CurveModel& curve, std::uint8_t code) noexcept
    {
        for (size_t i = 0; i < curve.foldBank.size(); ++i)
            if (curve.foldBank[i] == code)
                return (int) i;
        return 0;
    }

    // The bend and fold that draw the same shape as a legacy segment type.
    CurveEditor::SegmentRecipe legacyRecipe (const model::CurveModel& curve, const model::CurveNode& node)
    {
        enum FoldCode : std::uint8_t
        {
            saw = 0,
            sine = 1,
            tri = 2,
            sqr = 3,
            step = 4
        };
        const float t = node.tension;
        const float c = (float) node.count;
        // A count of 4 gives 2.5 and rounds to 3; a count of 5 gives 3 exactly.
        const float halfCount = std::round ((c + 1.0f) * 0.5f); // halves away from zero
        CurveEditor::SegmentRecipe r;
        switch (node.type)
        {
        case 0:
            // Types 0, 1 and 7 carry their shape in the tension alone and become a pure bend: a
            // tension of 0.5 gives a bendEL of about -0.36 here.
            r.bendEL = -0.719f * t;
            break;
        case 1:
            r.bendS = t;
            break;
        case 2:
            // The values are bendS, bendEL, fold shape and fold count. The step and saw types use
            // the halved count.
            r = { 0.0f, 0.0f, (float) bankPosition (curve, step), halfCount };
            break;
        case 3:
            r = { 0.0f, 0.0f, (float) bankPosition (curve, saw), halfCount };
            break;
        case 4:
            // The sine, square and triangle types take the count unchanged.
            r = { 0.0f, 0.0f, (float) bankPosition (curve, sine), c };
            break;
        case 5:
            r = { 0.0f, 0.0f, (float) bankPosition (curve, sqr), c };
            break;
        case 6:
            r = { 0.0f, 0.0f, (float) bankPosition (curve, tri), c };
            break;
        case 7:
            r.bendEL = -0.482f * t;
            break;
        default:
            break;
        }
        return r;
    }

    // The pad colours of the fold ring: the fourth and fifth of the XY controls' default palette.
    const juce::Colour foldArcColour{ 0xffff6a1f };
    const juce::Colour foldEndColour{ 0xffffb15e };
} // namespace

void CurveEditor::wireSegmentPad()
{
    // padSegment is read when the callback runs, so the pad can be pointed at another segment
    // without being wired again. The same holds for the fold and the ring below.
    segmentPad.callbacks().onMainMoved = [this] (float x, float y) { setSegmentBend (padSegment, x, y, true); };
    // The ring's angle sets the fold shape and its radius the fold count.
    segmentPad.callbacks().onAltMoved = [this] (float angle, float radius)
    { setSegmentFold (padSegment, angle, radius, true); };
    segmentPad.callbacks().onGestureEnd = [this]
    {
        if (onEditFinished)
            onEditFinished();
    };
    segmentPad.callbacks().ringOverlay = [this] (juce::Graphics& g, juce::Point<float> centre, float radius)
    { paintFoldRing (g, centre, radius, padSegment); };
    segmentPad.setRingShape (defaultRingLabels(), 16.0f);
}

//==================================================================================================
// Docked node

int CurveEditor::DockedNode::index() const
{
    // A uid of 0 stands for no active node. Callers take a negative index as nothing to do, and an
    // index of 0 or more also tells them that the model exists.
    if (editor.activeNodeUid == 0 || editor.model == nullptr)
        return -1;
    return editor.model->nodeIndexOfUid ((std::uint32_t) editor.activeNodeUid);
}

// False as well when there is no docked node, so callers test the index separately.
bool CurveEditor::DockedNode::isEnd() const
{
    const int i = index();
    return i >= 0 && (i == 0 || i == (int) editor.model->nodes.size() - 1);
}

void CurveEditor::DockedNode::beginGesture()
{
    editor.inModelScope (
        [this]
        {
            const int i = index();
            // A second begin while a gesture is open is ignored, so onNodeGestureBegin is called
            // once per gesture.
            if (i < 0 || editor.dockedGestureOpen)
                return;
            editor.dockedGestureOpen = true;
            if (editor.onNodeGestureBegin)
                editor.onNodeGestureBegin (i);
        });
}

void CurveEditor::DockedNode::endGesture()
{
    editor.inModelScope (
        [this]
        {
            if (!editor.dockedGestureOpen)
                return;
            // Cleared before the node is looked up: if the node has gone meanwhile, a flag left
            // set would make beginGesture refuse from then on.
            editor.dockedGestureOpen = false;
            const int i = index();
            if (i >= 0 && editor.onNodeChanged)
                editor.onNodeChanged (i);
        });
}

// Returns the middle value 0.5 when no node is docked.
float CurveEditor::DockedNode::tilt()
{
    float tilt = 0.5f;
    editor.inModelScope (
        [this, &tilt]
        {
            if (const int i = index(); i >= 0)
                tilt = editor.model->nodes[(size_t) i].tilt;
        });
    return tilt;
}

void CurveEditor::DockedNode::setTilt (float tilt)
{
    editor.inModelScope (
        [this, tilt]
        {
            const int i = index();
            if (editor.peek.active || i < 0)
                return;
            // An equal value is not written again, but the repaint and the notification follow
            // either way.
            if (editor.model->nodes[(size_t) i].tilt != tilt)
                editor.model->setNodeTilt (i, tilt);
            editor.repaintAndNotify();
        });
}

int CurveEditor::DockedNode::bypass()
{
    int mode = 0;
    editor.inModelScope (
        [this, &mode]
        {
            if (const int i = index(); i >= 0)
                mode = editor.model->nodes[(size_t) i].bypass;
        });
    return mode;
}

// End nodes are refused, as they are for skew and squeeze; tilt, hardness and smooth can be set on
// them.
void CurveEditor::DockedNode::setBypass (int mode)
{
    editor.inModelScope (
        [this, mode]
        {
            const int i = index();
            if (editor.peek.active || i < 0 || isEnd())
                return;
            if (editor.model->nodes[(size_t) i].bypass != mode)
                editor.model->setNodeBypass (i, mode);
            editor.repaintAndNotify();
        });
}

std::pair<float, float> CurveEditor::DockedNode::skewSqueeze()
{
    std::pair<float, float> values{ 0.5f, 0.5f };
    editor.inModelScope (
        [this, &values]
        {
            if (const int i = index(); i >= 0)
                values = { editor.model->nodes[(size_t) i].skew, editor.model->nodes[(size_t) i].squeeze };
        });
    return values;
}

void CurveEditor::DockedNode::setSkewSqueeze (float skew, float squeeze)
{
    editor.inModelScope (
        [this, skew, squeeze]
        {
            const int i = index();
            if (editor.peek.active || i < 0 || isEnd())
                return;
            const auto& node = editor.model->nodes[(size_t) i];
            if (node.skew != skew)
                editor.model->setNodeSkew (i, skew);
            // Read again through the index and not through node, so nothing here depends on that
            // reference after setNodeSkew has run.
            if (editor.model->nodes[(size_t) i].squeeze != squeeze)
                editor.model->setNodeSqueeze (i, squeeze);
            editor.repaintAndNotify();
        });
}

std::pair<float, float> CurveEditor::DockedNode::hardnessSmooth()
{
    std::pair<float, float> values{ 0.5f, 0.5f };
    editor.inModelScope (
        [this, &values]
        {
            if (const int i = index(); i >= 0)
                values = { editor.model->nodes[(size_t) i].hardness, editor.model->nodes[(size_t) i].smooth };
        });
    return values;
}

void CurveEditor::DockedNode::setHardnessSmooth (float hardness, float smooth)
{
    editor.inModelScope (
        [this, hardness, smooth]
        {
            const int i = index();
            if (editor.peek.active || i < 0)
                return;
            if (editor.model->nodes[(size_t) i].smooth != smooth)
                editor.model->setNodeSmooth (i, smooth);
            if (editor.model->nodes[(size_t) i].hardness != hardness)
                editor.model->setNodeHardness (i, hardness);
            editor.repaintAndNotify();
        });
}

// Gives the node's place as pad coordinates from -1 to 1, with y upward. The centre (0, 0) is
// returned when no node is docked or the editor has no size yet.
std::pair<float, float> CurveEditor::DockedNode::padPosition()
{
    std::pair<float, float> position{ 0.0f, 0.0f };
    editor.inModelScope (
        [this, &position]
        {
            const int i = index();
            if (i < 0 || editor.getWidth() <= 0 || editor.getHeight() <= 0)
                return;
            const auto& node = editor.model->nodes[(size_t) i];
            model::DisplayPoint p{ node.x, node.y };
            // With a display mapping the node is drawn away from its stored position, and the pad
            // has to show the drawn one.
            if (model::hasDisplayMapping (*editor.model))
                p = model::nodeDisplayPosition (*editor.model, i);

            // The whole component, not the inset area, is the pad's square.
            const auto lower = editor.screenToCurve ({ 0.0f, (float) editor.getHeight() });
            const auto upper = editor.screenToCurve ({ (float) editor.getWidth(), 0.0f });
            // A quarter of the way from lo to hi gives -0.5. The floor on the range keeps an empty
            // one from dividing by zero.
            const auto toPad = [] (float v, float lo, float hi)
            { return juce::jlimit (-1.0f, 1.0f, (v - lo) / juce::jmax (hi - lo, 0.000001f) * 2.0f - 1.0f); };
            position = { toPad (p.x, lower.x, upper.x), toPad (p.y, lower.y, upper.y) };
            // Matches moveFromPad, where the pad's x sets the tilt of an end node: a tilt of 0.75
            // shows as 0.5.
            if (isEnd())
                position.first = node.tilt * 2.0f - 1.0f;
        });
    return position;
}

// The inverse of padPosition: it must use the same corners and the same display mapping, or the
// node would jump when the pad is first moved.
void CurveEditor::DockedNode::moveFromPad (float px, float py)
{
    editor.inModelScope (
        [this, px, py]
        {
            const int i = index();
            if (editor.peek.active || i < 0 || editor.getWidth() <= 0 || editor.getHeight() <= 0 ||
                !std::isfinite (px) || !std::isfinite (py))
                return;

            // From -1..1 to a fraction of the component: px = 0.5 gives u = 0.75. For an inner
            // node the value is not limited here, so a pad value beyond 1 asks for a place outside
            // the component.
            const float u = (px + 1.0f) * 0.5f;
            const float v = (py + 1.0f) * 0.5f;
            const auto lower = editor.screenToCurve ({ 0.0f, (float) editor.getHeight() });
            const auto upper = editor.screenToCurve ({ (float) editor.getWidth(), 0.0f });
            model::DisplayPoint target{ lower.x + (upper.x - lower.x) * u, lower.y + (upper.y - lower.y) * v };
            // The pad gives a displayed position, which has to be turned back into a stored one
            // before moveNode gets it.
            if (model::hasDisplayMapping (*editor.model))
                target = model::displayToNodeFor (*editor.model, target.x, target.y, i);

            if (isEnd())
            {
                // An end node keeps its x: the pad's x sets its tilt instead.
                editor.model->setNodeTilt (i, juce::jlimit (0.0f, 1.0f, u));
                editor.model->moveNode (i, editor.model->nodes[(size_t) i].x, target.y);
            }
            else
            {
                // moveNode returns the index the node has after the move, which differs from i
                // once the node has changed places with another.
                const int moved = editor.model->moveNode (i, target.x, target.y);
                if (moved >= 0 && moved != i)
                {
                    // Holds the old index only for the call to nodeIndexMoved. It goes back to -1
                    // afterwards, which publishSegment reads as no node being dragged.
                    editor.nodeDrag.node = i;
                    editor.nodeIndexMoved (i, moved);
                    editor.nodeDrag.node = -1;
                }
            }
            editor.repaintAndNotify();
        });
}

//==================================================================================================
// Segments

CurveEditor::SegmentRecipe CurveEditor::segmentRecipe (int segment)
{
    // An invalid segment returns this default recipe.
    SegmentRecipe recipe;
    inModelScope (
        [this, segment, &recipe]
        {
            if (!isSegmentOf (model, segment))
                return;
            const auto& node = model->nodes[(size_t) segment];
            // A stored bend or fold wins; a segment without one shows what its legacy type draws.
            if (std::abs (node.bendS) > 0.0001f || std::abs (node.bendEL) > 0.0001f || node.foldCount > 0.0f)
                recipe = { node.bendS, node.bendEL, node.foldShape, node.foldCount };
            else
                recipe = legacyRecipe (*model, node);
            // Taken from the two end nodes, not from the bend; equal heights count as rising.
            recipe.rising = model->nodes[(size_t) segment + 1].y >= node.y;
        });
    return recipe;
}

void CurveEditor::publishSegment (int segment)
{
    inModelScope (
        [this, segment]
        {
            backgroundTouched = false;
            // Not during a docked gesture or a node drag: with the uid cleared, endGesture would
            // find no index and leave out onNodeChanged.
            if (activeNodeUid != 0 && !dockedGestureOpen && nodeDrag.node < 0)
            {
                // Working on a segment releases the docked node.
                activeNodeUid = 0;
                if (onActiveNodeChanged)
                    onActiveNodeChanged();
            }
            if (onSegmentPublished && isSegmentOf (model, segment))
            {
                // Goes through segmentRecipe, so listeners get bend and fold values for a segment
                // that still has a legacy type.
                const auto r = segmentRecipe (segment);
                onSegmentPublished (segment, r.bendS, r.bendEL, r.foldShape, r.foldCount, r.rising);
            }
        });
}

// Rewrites a legacy segment as the bend and fold that draw the same shape. A type 1 segment with
// tension 0.4 ends as type 0 with tension 0 and a bendS of 0.4.
void CurveEditor::convertLegacySegment (int segment)
{
    inModelScope (
        [this, segment]
        {
            if (!isSegmentOf (model, segment))
                return;
            const auto& node = model->nodes[(size_t) segment];
            // This is the state the conversion leaves behind, so a second call changes nothing and
            // setters can call it before each edit.
            if (node.type == 0 && node.tension == 0.0f)
                return;
            const auto r = legacyRecipe (*model, node);
            // Recipe and count are both taken before the first write, because node refers to the
            // segment being rewritten.
            const int count = node.count;
            // The last argument is true here even while the model is morphing, unlike in the
            // setters that call this.
            model->setSegmentBend (segment, r.bendS, r.bendEL, true);
            model->setSegmentFoldShape (segment, r.foldShape, r.foldCount, true);
            model->setSegmentType (segment, 0, 0.0f, count);
        });
}

void CurveEditor::setSegmentBend (int segment, float bendS, float bendEL, bool publish)
{
    inModelScope (
        [=]
        {
            if (peek.active || !isSegmentOf (model, segment))
                return;
            // Has to come before the new bend: the conversion writes bend and fold together and
            // would overwrite it. It also keeps a legacy fold in place when only the bend is being
            // set.
            convertLegacySegment (segment);
            model->setSegmentBend (segment, bendS, bendEL, !model->morphing);
            repaintAndNotify();
            // Publishing also releases the active node, so a caller that wants to keep it passes
            // false.
            if (publish)
                publishSegment (segment);
        });
}

void CurveEditor::setSegmentFold (int segment, float shape, float count, bool publish)
{
    inModelScope (
        [=]
        {
            if (peek.active || !isSegmentOf (model, segment))
                return;
            // Converted first for the same reason as in setSegmentBend; here it is a legacy bend
            // that survives the new fold.
            convertLegacySegment (segment);
            model->setSegmentFoldShape (segment, shape, count, !model->morphing);
            repaintAndNotify();
            if (publish)
                publishSegment (segment);
        });
}

// Leaves a legacy type as it is and does not publish the segment.
void CurveEditor::setSegmentNodeTaperAt (int segment, float taper)
{
    inModelScope (
        [=]
        {
            if (peek.active || !isSegmentOf (model, segment))
                return;
            model->setSegmentNodeTaper (segment, taper, !model->morphing);
            repaintAndNotify();
        });
}

void CurveEditor::setSegmentHeightTaperAt (int segment, float taper, float height)
{
    inModelScope (
        [=]
        {
            if (peek.active || !isSegmentOf (model, segment))
                return;
            // The model's setter takes height before taper, the reverse of this method's own
            // order; both are floats, so a mix-up would compile.
            model->setSegmentFoldHeightTaper (segment, height, taper, !model->morphing);
            repaintAndNotify();
        });
}

// Returns 0.5 when currentSegment is not a segment of the curve.
float CurveEditor::currentSegmentNodeTaper()
{
    float taper = 0.5f;
    inModelScope (
        [this, &taper]
        {
            if (isSegmentOf (model, currentSegment))
                taper = model->nodes[(size_t) currentSegment].foldNodeTaper;
        });
    return taper;
}

// The taper comes first, then the height; without a valid segment they are 0 and 1.
std::pair<float, float> CurveEditor::currentSegmentTaperHeight()
{
    std::pair<float, float> values{ 0.0f, 1.0f };
    inModelScope (
        [this, &values]
        {
            if (isSegmentOf (model, currentSegment))
                values = { model->nodes[(size_t) currentSegment].foldTaper,
                           model->nodes[(size_t) currentSegment].foldHeight };
        });
    return values;
}

// Neither repaints nor publishes, which is left to the caller.
void CurveEditor::copySegmentRecipe (int from, int to)
{
    inModelScope (
        [=]
        {
            if (from == to || !isSegmentOf (model, from) || !isSegmentOf (model, to))
                return;
            convertLegacySegment (to);
            // A copy taken before the writes, so the setters below cannot change what is being
            // copied.
            const auto source = model->nodes[(size_t) from].recipe();
            const bool rest = !model->morphing;
            // The type is copied with its tension and count, so a legacy source leaves a legacy
            // target, which is converted at its next bend or fold edit.
            model->setSegmentType (to, source.type, source.tension, source.count);
            model->setSegmentBend (to, source.bendS, source.bendEL, rest);
            model->setSegmentFoldShape (to, source.foldShape, source.foldCount, rest);
            model->setSegmentFoldSpan (to, source.foldSpan, rest);
            model->setSegmentFoldHeightTaper (to, source.foldHeight, source.foldTaper, rest);
            model->setSegmentNodeTaper (to, source.foldNodeTaper, rest);
        });
}

// Reports the touched segment once per gesture, however many moves follow. If it belongs to the
// selection, the other selected segments are reported after it: with 1, 2 and 3 selected, touching
// 2 reports 2, 1, 3.
void CurveEditor::notifySegmentTouched (int segment)
{
    if (segment < 0 || segmentDrag.gestureOpen)
        return;
    // Set before the callback is checked, so the gesture counts as open even when nobody listens.
    segmentDrag.gestureOpen = true;
    if (!onSegmentTouched)
        return;
    onSegmentTouched (segment);
    const auto selected = selectedSegments();
    if (std::find (selected.begin(), selected.end(), segment) == selected.end())
        return;
    for (const int other : selected)
        if (other != segment)
            onSegmentTouched (other);
}

// A segment counts as selected when both its nodes are. Only neighbouring entries are compared, so
// selection has to be in ascending order: nodes 1, 2, 3 and 5 give segments 1 and 2.
std::vector<int> CurveEditor::selectedSegments() const
{
    std::vector<int> segments;
    const int count = model != nullptr ? (int) model->nodes.size() : 0;
    // Adding 1 to k, and not subtracting it from the unsigned size, keeps an empty selection from
    // wrapping round.
    for (size_t k = 0; k + 1 < selection.size(); ++k)
    {
        const int i = selection[k];
        if (selection[k + 1] == i + 1 && i >= 0 && i <= count - 2)
            segments.push_back (i);
    }
    return segments;
}

//==================================================================================================
// Drawings of the docked widget

bool CurveEditor::paintSegmentPreview (juce::Graphics& g, juce::Rectangle<float> r, int segment)
{
    // Stays false when nothing was drawn, so the caller can tell an empty preview from a painted
    // one.
    bool drawn = false;
    inModelScope (
        [&]
        {
            if (!isSegmentOf (model, segment) || r.isEmpty())
                return;
            const float c = model->nodes[(size_t) segment].x;
            const float d = model->nodes[(size_t) segment + 1].x;
            // Two nodes at the same x leave no width to sample; NaN fails this test too.
            if (!(d > c))
                return;

            // A width of 200 gives an inset of 16; at a width of 50 the minimum of 6 applies. The
            // same inset is used on all four sides.
            const float inset = juce::jmax (0.08f * r.getWidth(), 6.0f);
            const auto box = r.reduced (inset).withSize (juce::jmax (r.getWidth() - 2.0f * inset, 0.0f),
                                                         juce::jmax (r.getHeight() - 2.0f * inset, 0.0f));
            // About one sample per pixel of width, at least 16 and at most 512.
            const int n = juce::jlimit (16, 512, (int) box.getWidth());
            previewValues.resize ((size_t) n + 1);
            // Starting from the diagonal's two end heights keeps the diagonal inside the box even
            // where the curve runs well away from it.
            float lo = c, hi = d;
            for (int i = 0; i <= n; ++i)
            {
                const float x = c + (float) i * (d - c) / (float) n;
                // Includes the running fade and the display mix, so the preview changes together
                // with the main curve.
                const float v = (displayedCurveAt (x) - x) * displayMix + x;
                previewValues[(size_t) i] = v;
                lo = juce::jmin (lo, v);
                hi = juce::jmax (hi, v);
            }
            const float margin = juce::jmax ((hi - lo) * 0.04f, 0.0001f);
            lo -= margin;
            hi += margin;
            const auto yOf = [&] (float v) { return box.getBottom() - (v - lo) / (hi - lo) * box.getHeight(); };

            // The diagonal the segment would follow unbent, in the line colour lightened a third to white.
            const auto lighten = [] (juce::uint8 ch) { return (juce::uint8) (255 - (255 - (int) ch) * 2 / 3); };
            const auto line = palette.line;
            g.setColour (juce::Colour (lighten (line.getRed()), lighten (line.getGreen()), lighten (line.getBlue()),
                                       (juce::uint8) 0x4c));
            // On the identity the height equals x, so the diagonal runs from c at the left edge to
            // d at the right.
            g.drawLine (box.getX(), yOf (c), box.getRight(), yOf (d), 1.0f);

            juce::Path path;
            for (int i = 0; i <= n; ++i)
            {
                const juce::Point<float> p{ box.getX() + box.getWidth() * (float) i / (float) n,
                                            yOf (previewValues[(size_t) i]) };
                if (i == 0)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
            g.setColour (palette.accent);
            g.strokePath (path,
                          juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            g.setColour (palette.accent2);
            // The dots use the sampled heights and not the nodes' own y, so they sit on the ends
            // of the drawn line during a fade or a partial mix as well.
            for (const int i : { 0, n })
                g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f)
                                   .withCentre ({ box.getX() + box.getWidth() * (float) i / (float) n,
                                                  yOf (previewValues[(size_t) i]) }));
            drawn = true;
        });
    return drawn;
}

void CurveEditor::paintFoldRing (juce::Graphics& g, juce::Point<float> centre, float radius, int segment)
{
    inModelScope (
        [&]
        {
            if (!isSegmentOf (model, segment))
                return;
            const auto& node = model->nodes[(size_t) segment];
            // Without a span there is no arc, and the end dot is left out too.
            if (node.foldSpan == 0.0f)
                return;

            // A bank with fewer than two entries counts as one, which keeps the divisions below
            // away from zero.
            const float bank = model->foldBank.size() < 2 ? 1.0f : (float) model->foldBank.size();
            // The whole bank fills one turn: in a bank of 8, shape 2 starts a quarter turn from
            // the top and a span of 1 adds an eighth. A negative span runs backwards.
            const float start = node.foldShape / bank * juce::MathConstants<float>::twoPi;
            const float end = start + node.foldSpan / bank * juce::MathConstants<float>::twoPi;

            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
            g.setColour (foldArcColour.withAlpha ((juce::uint8) 0x8c));
            g.strokePath (arc, juce::PathStrokeType (juce::jmax (0.09f * radius, 3.0f), juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));

            // JUCE measures arc angles clockwise from the top, hence sine for x and minus cosine
            // for y; a quarter turn lies to the right of the centre.
            const juce::Point<float> tip{ centre.x + radius * std::sin (end), centre.y - radius * std::cos (end) };
            g.setColour (foldEndColour);
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (tip));
        });
}

} // namespace shaper::ui
