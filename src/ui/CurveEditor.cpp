/*
 * Shows one curve model at a time and links it to the view, the mouse and the listeners. Pixels
 * and curve coordinates are converted by screenToCurve and curveToScreen, on which the hit tests
 * and the marker rest. Zooming and resetting set targets, and animationStep moves the view towards
 * them, driven by an attached render clock or else by the component's own timer. Node and segment
 * edits are collected and reported when the gesture is flushed. Node indices refer to the current
 * model, so switching to another curve clears them, while a peek sets the selection and segment
 * aside and puts them back.
 */
#include "ui/CurveEditor.h"

#include "curve/ChainLowering.h"
#include "curve/CurveModel.h"
#include "curve/DisplayMapping.h"
#include "ui/curve/DrawStroke.h"
#include "ui/curve/FoldLabels.h"

#include <cmath>

namespace shaper::ui
{

namespace
{
    constexpr float border = 2.0f;       // the curve area is inset by this on every side
    constexpr float hitDistance = 18.0f; // pixels within which a node or the curve counts as hit
    constexpr int frameMs = 16;

    // The centre is in view units from 0 to 1, where a curve coordinate is twice the unit minus 1.
    // Zoom 2 around 0.75 therefore shows units 0.5 to 1, which is 0 to 1 on the curve.
    struct HomeView
    {
        float zoom, centreX, centreY;
    };

    HomeView homeView (bool mirrored) noexcept
    {
        // The mirrored domain shows only the positive quadrant.
        return mirrored ? HomeView{ 2.0f, 0.75f, 0.75f } : HomeView{ 1.0f, 0.5f, 0.5f };
    }

    float lowerBound (bool mirrored) noexcept
    {
        return mirrored ? 0.0f : -1.0f;
    }
} // namespace

CurveEditor::CurveEditor (model::CurveModel& curve)
    : model (&curve)
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    wireSegmentPad();
}

CurveEditor::~CurveEditor()
{
    stopTimer();
    // Draw mode is left while the editor is still whole, because leaving it works on the model.
    if (isDrawMode())
        inModelScope ([this] { setDrawMode (false); });
    // The desktop keeps plain pointers to its global listeners, so one that is still registered
    // has to be removed before it is destroyed.
    if (drawing.outsidePress != nullptr)
        juce::Desktop::getInstance().removeGlobalMouseListener (drawing.outsidePress.get());
}

void CurveEditor::setModel (model::CurveModel* curve)
{
    // Both calls come before the comparison: open gestures are reported while the old curve is
    // still set, and ending a peek puts the docked curve back into model, so the test below
    // compares with that one and not with the peeked one.
    closeSegmentGesture();
    endPeek();
    if (curve != model)
    {
        // A drawing session belongs to the curve it began on.
        setDrawMode (false);
        model = curve;
        lastDomain = -1; // the next map sets the new curve's home view at once
        viewAnimating = false;
        pan.glideRunning = false;
        pan.glideX = pan.glideY = 0.0f;
        // These are indices into the old curve; -1 means none, so a drag begun there cannot go on
        // in the new one.
        nodeDrag.node = nodeDrag.notifyOnRelease = segmentDrag.segment = -1;
        nodeDrag.group = boxSelect.active = pan.active = false;
        press.kind = 0;
        activeNodeUid = 0;
        currentSegment = 0;
        padSegment = 0;
    }
    // This happens for the same curve too, so setting it again also drops the selection.
    selection.clear();
    hoveredNode = -1;
    repaint();
    inModelScope (
        [this]
        {
            if (model == nullptr)
                return;
            segmentPad.setRingShape (foldLabels (model->foldBank.data(), (int) model->foldBank.size()), 16.0f);
            // The docked control hears of the segment without the docked node being released: the
            // same curve shown again keeps it.
            if (onSegmentPublished && currentSegment >= 0 && currentSegment < (int) model->nodes.size() - 1)
            {
                const auto r = segmentRecipe (currentSegment);
                onSegmentPublished (currentSegment, r.bendS, r.bendEL, r.foldShape, r.foldCount, r.rising);
            }
        });
}

void CurveEditor::setOtherLayer (model::CurveModel* curve, bool canLink) noexcept
{
    otherLayer = curve;
    linkAvailable = canLink;
}

void CurveEditor::attachClock (scope::kit::RenderClock& newClock)
{
    // The clock takes over from the timer; with both running, every animation would advance twice.
    // An animation already under way is announced to the clock at once.
    renderClock = &newClock;
    newClock.attach (*this);
    stopTimer();
    if (animating())
        newClock.refreshClient (*this);
}

//==================================================================================================
// Look

void CurveEditor::setPalette (const skin::Palette& newPalette)
{
    // The palette is copied and no repaint is requested, so the new colours appear with the next
    // one.
    palette = newPalette;
}

void CurveEditor::setPanelFromSkin (bool fromSkin)
{
    if (fromSkin == panelFromSkin)
        return;
    panelFromSkin = fromSkin;
    repaint();
}

void CurveEditor::setOpacity (float newOpacity)
{
    opacity = newOpacity;
}

void CurveEditor::setLevelMarker (float level)
{
    // Steps under this are below what the trail shows.
    constexpr float levelStep = 0.004f;
    // The comparison is with the last accepted level, so slow drift still adds up: steps of 0.003
    // pass at the second one. Written as a negation, it also rejects a level that is not a number.
    if (!(std::abs (level - levelMarker) > levelStep))
        return;
    levelMarker = level;
    // Under the overview the level is drawn afresh when the overview leaves.
    if (!overviewShown)
        repaint();
}

//==================================================================================================
// Clocks

juce::uint32 CurveEditor::nowMilliseconds() const
{
    // The three clock functions prefer a supplied callback, which lets a caller control time; the
    // units differ, milliseconds in the first two and seconds in the third.
    return millisecondClock ? millisecondClock() : juce::Time::getMillisecondCounter();
}

double CurveEditor::nowGestureMs() const
{
    return gestureClock ? gestureClock() : juce::Time::getMillisecondCounterHiRes();
}

double CurveEditor::nowTransitionSeconds() const
{
    return transitionClock ? transitionClock() : juce::Time::getMillisecondCounterHiRes() * 0.001;
}

//==================================================================================================
// Maps

juce::Point<float> CurveEditor::screenToCurve (juce::Point<float> p)
{
    // A pending change of domain may alter zoom and centre, so it has to be settled before they
    // are read.
    syncDomainView();
    const float w = juce::jmax ((float) getWidth() - 2.0f * border, 0.0f);
    const float h = juce::jmax ((float) getHeight() - 2.0f * border, 0.0f);
    // Without any area inside the border the centre of the view is returned, which avoids a
    // division by zero.
    if (w <= 0.0f || h <= 0.0f)
        return { centreX * 2.0f - 1.0f, centreY * 2.0f - 1.0f };

    // half is half the visible width in view units; curve units are twice as wide, so the span is
    // 2 / zoom. Zoom 1 around 0.5 gives span 2 from -1; zoom 2 around 0.75 gives span 1 from 0.
    const float half = 0.5f / zoom;
    const float span = 4.0f * half;
    const float x0 = (centreX - half) * 2.0f - 1.0f;
    const float y0 = (centreY - half) * 2.0f - 1.0f;
    return { (p.x - border) / w * span + x0, (h + border - p.y) / h * span + y0 };
}

juce::Point<float> CurveEditor::curveToScreen (float x, float y)
{
    syncDomainView();
    const float w = juce::jmax ((float) getWidth() - 2.0f * border, 0.0f);
    const float h = juce::jmax ((float) getHeight() - 2.0f * border, 0.0f);
    if (w <= 0.0f || h <= 0.0f)
        return getLocalBounds().toFloat().getCentre();

    // This is the exact inverse of screenToCurve, including the upward y axis; a change to one
    // must be made in the other, or hits and drawing drift apart.
    const float half = 0.5f / zoom;
    const float span = 4.0f * half;
    const float x0 = (centreX - half) * 2.0f - 1.0f;
    const float y0 = (centreY - half) * 2.0f - 1.0f;
    return { (x - x0) / span * w + border, h + border - (y - y0) / span * h };
}

juce::Point<float> CurveEditor::clampedCurvePoint (juce::Point<float> p)
{
    const auto c = screenToCurve (p);
    const float lo = lowerBound (mirroredDomain);
    return { juce::jlimit (lo, 1.0f, c.x), juce::jlimit (lo, 1.0f, c.y) };
}

// The rectangle is in view units with y upwards, so getY is the lower edge and getBottom the upper
// one; visibleBottom and visibleTop rely on that.
juce::Rectangle<float> CurveEditor::visibleRange()
{
    syncDomainView();
    const float half = 0.5f / zoom;
    return { centreX - half, centreY - half, 2.0f * half, 2.0f * half };
}

float CurveEditor::visibleLeft()
{
    return visibleRange().getX() * 2.0f - 1.0f;
}
float CurveEditor::visibleRight()
{
    return visibleRange().getRight() * 2.0f - 1.0f;
}
float CurveEditor::visibleBottom()
{
    return visibleRange().getY() * 2.0f - 1.0f;
}
float CurveEditor::visibleTop()
{
    return visibleRange().getBottom() * 2.0f - 1.0f;
}

//==================================================================================================
// View

void CurveEditor::applyView (float newZoom, float newCentreX, float newCentreY)
{
    // A value that is not finite would stay in the view and spoil every later conversion.
    if (!std::isfinite (newZoom) || !std::isfinite (newCentreX) || !std::isfinite (newCentreY))
        return;

    const float z = juce::jlimit (0.25f, 4.0f, newZoom);
    const float half = 0.5f / z;
    // At zoom 1 or less the whole range fits, so the centre is fixed at 0.5 and the requested one
    // is ignored.
    float cx = 0.5f, cy = 0.5f;
    if (half < 0.5f)
    {
        // From zoom 2 on, the mirrored domain keeps everything left of and below the origin out.
        const float lo = (half <= 0.25f && mirroredDomain) ? half + 0.5f : half;
        cx = juce::jlimit (lo, 1.0f - half, newCentreX);
        cy = juce::jlimit (lo, 1.0f - half, newCentreY);
    }

    // An unchanged view neither repaints nor calls the listener, so setting the same view from
    // within onViewChanged ends here.
    if (z == zoom && cx == centreX && cy == centreY)
        return;

    zoom = z;
    centreX = cx;
    centreY = cy;
    repaint();
    if (onViewChanged)
        onViewChanged();
}

void CurveEditor::zoomAt (juce::Point<float> anchor, float factor)
{
    if (!(std::isfinite (factor) && factor > 0.0f && std::isfinite (anchor.x) && std::isfinite (anchor.y)))
        return; // a target that is not a number would animate forever
    // The anchor is read in the view now on screen, but zoom and centre come from the target while
    // an animation runs; quick wheel steps therefore add up instead of starting again from a
    // half-finished view.
    const auto a = screenToCurve (anchor);
    const float z = viewAnimating ? targetViewZoom : zoom;
    const float cx = viewAnimating ? targetViewCentreX : centreX;
    const float cy = viewAnimating ? targetViewCentreY : centreY;

    float next = juce::jlimit (mirroredDomain ? 2.0f : 1.0f, 4.0f, z * factor);
    // A step across 2 that ends near it lands on it, so the quadrant view is easy to come back to.
    const bool crosses = (z < 2.0f && next > 2.0f) || (z > 2.0f && next < 2.0f);
    // From 1.8 a factor of 1.2 gives 2.16, which becomes 2. From exactly 2 nothing counts as
    // crossing, so the next step leaves it freely.
    if (crosses && std::abs (next - 2.0f) <= 0.24f)
        next = 2.0f;

    atHome = false;
    const float u = (a.x + 1.0f) * 0.5f;
    const float v = (a.y + 1.0f) * 0.5f;
    // The distance from anchor to centre shrinks by z / next, which keeps the anchor under the
    // pointer: with u 0.25, centre 0.5 and zoom 1 to 2 the new centre is 0.375, and the anchor
    // stays a quarter of the way across.
    float ncx = juce::jlimit (0.0f, 1.0f, (cx - u) * z / next + u);
    float ncy = juce::jlimit (0.0f, 1.0f, (cy - v) * z / next + v);

    if (mirroredDomain)
    {
        // The limits keep the view within the positive quadrant: at zoom 2 the centre can only be
        // 0.75, at zoom 4 it may lie between 0.625 and 0.875.
        const float m = juce::jmax (next, 2.0f);
        ncx = juce::jlimit (0.5f / m + 0.5f, 1.0f - 0.5f / m, ncx);
        ncy = juce::jlimit (0.5f / m + 0.5f, 1.0f - 0.5f / m, ncy);
        targetViewZoom = m;
    }
    else
    {
        targetViewZoom = juce::jmax (next, 1.0f);
    }
    targetViewCentreX = ncx;
    targetViewCentreY = ncy;
    viewAnimating = true;
    ensureTicking();
}

void CurveEditor::zoomAtCentre (float factor)
{
    const auto range = visibleRange();
    // zoomAt expects pixels, so the centre of the view is converted back to a screen position
    // first.
    const auto centre = curveToScreen (range.getCentreX() * 2.0f - 1.0f, range.getCentreY() * 2.0f - 1.0f);
    zoomAt (centre, factor);
}

// Applies the view at once instead of setting a target, and allows no zoom below the home zoom of
// the domain, which is stricter than applyView.
void CurveEditor::setView (float newZoom, float newCentreX, float newCentreY)
{
    atHome = false;
    if (!mirroredDomain)
    {
        applyView (juce::jmax (newZoom, 1.0f), newCentreX, newCentreY);
        return;
    }
    const float z = juce::jmax (newZoom, 2.0f);
    const float lo = 0.5f / z + 0.5f, hi = 1.0f - 0.5f / z;
    applyView (z, juce::jlimit (lo, hi, newCentreX), juce::jlimit (lo, hi, newCentreY));
}

// Sets the home view as the target and lets the animation travel there. The glide is cancelled
// because it would pull the centre away, and listeners are told at once since atHome changes
// before the first step.
void CurveEditor::resetView()
{
    atHome = true;
    const auto home = homeView (mirroredDomain);
    targetViewZoom = home.zoom;
    targetViewCentreX = home.centreX;
    targetViewCentreY = home.centreY;
    pan.glideRunning = false;
    pan.glideX = pan.glideY = 0.0f;
    viewAnimating = true;
    ensureTicking();
    if (onViewChanged)
        onViewChanged();
}

void CurveEditor::syncDomainView()
{
    if (model == nullptr)
        return;
    const int domain = mirroredDomain ? 1 : 0;
    if (lastDomain == domain)
        return;

    // A negative lastDomain means that no view was set for this curve yet, so home is applied
    // directly; a later change of domain travels there by animation.
    const bool first = lastDomain < 0;
    // Stored before applyView runs, because its listener may convert points and so come back here;
    // the second call then returns early.
    lastDomain = domain;
    atHome = true;
    const auto home = homeView (mirroredDomain);
    targetViewZoom = home.zoom;
    targetViewCentreX = home.centreX;
    targetViewCentreY = home.centreY;
    if (first)
    {
        viewAnimating = false;
        applyView (home.zoom, home.centreX, home.centreY);
        return;
    }
    viewAnimating = true;
    ensureTicking();
}

void CurveEditor::ensureTicking()
{
    if (renderClock != nullptr)
        renderClock->refreshClient (*this);
    else if (!isTimerRunning())
        startTimer (frameMs);
}

void CurveEditor::aimMarker (float target)
{
    target = juce::jlimit (0.0f, 1.0f, target);
    // While the marker moves, a new target is ignored here, since animationStep reads markerSource
    // again at every step.
    if (markerMoving || !(std::abs (target - marker) > 1.0e-5f))
        return;
    markerTarget = target;
    markerMoving = true;
    ensureTicking();
}

CurveEditor::ViewState CurveEditor::getView() const noexcept
{
    ViewState view;
    view.zoom = zoom;
    view.centreX = centreX;
    view.centreY = centreY;
    view.targetZoom = targetViewZoom;
    view.targetCentreX = targetViewCentreX;
    view.targetCentreY = targetViewCentreY;
    view.atHome = atHome;
    view.animating = viewAnimating;
    view.mirroredDomain = mirroredDomain;
    return view;
}

// Both drivers use this to decide whether to go on; a new kind of animation has to be added here
// or it stops after one step.
bool CurveEditor::animating() const noexcept
{
    return viewAnimating || pan.glideRunning || transition.active || markerMoving;
}

void CurveEditor::animationStep (double elapsedMs)
{
    // Time is counted in frames of 16 ms and capped at 3, so a long pause does not make the view
    // jump.
    const double k = juce::jlimit (0.0, 3.0, elapsedMs / (double) frameMs);

    if (pan.glideRunning)
    {
        // After each frame 0.65 of the glide is left: of 0.1 the first step moves 0.035 and leaves
        // 0.065. The power of k makes the speed independent of the tick rate.
        const float r = (float) std::pow (0.65, k);
        const float stepX = pan.glideX * (1.0f - r);
        const float stepY = pan.glideY * (1.0f - r);
        pan.glideX -= stepX;
        pan.glideY -= stepY;
        if (std::hypot (pan.glideX, pan.glideY) < 0.000001f)
        {
            pan.glideRunning = false;
            pan.glideX = pan.glideY = 0.0f;
        }
        applyView (zoom, centreX + stepX, centreY + stepY);
    }

    if (viewAnimating)
    {
        // One frame covers 28 percent of the remaining way: from zoom 1 towards 2 the view reaches
        // 1.28, then about 1.48.
        const float a = 1.0f - (float) std::pow (0.72, k);
        float z = zoom + (targetViewZoom - zoom) * a;
        float cx = centreX + (targetViewCentreX - centreX) * a;
        float cy = centreY + (targetViewCentreY - centreY) * a;
        // The approach alone would only creep closer, so all three values jump to the target once
        // they are near enough, and the animation can end.
        if (std::abs (z - targetViewZoom) < 0.0001f && std::abs (cx - targetViewCentreX) < 0.00001f &&
            std::abs (cy - targetViewCentreY) < 0.00001f)
        {
            z = targetViewZoom;
            cx = targetViewCentreX;
            cy = targetViewCentreY;
            viewAnimating = false;
        }
        applyView (z, cx, cy);
    }

    if (transition.active)
        repaint();

    if (markerMoving)
    {
        if (markerSource)
            markerTarget = juce::jlimit (0.0f, 1.0f, markerSource());
        // The two points give the pixels per curve unit, so the marker stops when less than a
        // quarter pixel remains, whatever the zoom.
        const float p0 = curveToScreen (0.0f, 0.0f).x;
        const float p1 = curveToScreen (1.0f, 0.0f).x;
        const float old = marker;
        // This uses the full elapsed time, without the cap: 16 ms cover about 55 percent of the
        // remaining way.
        float next = marker + (markerTarget - marker) * (1.0f - (float) std::exp (-elapsedMs / 20.0));
        if (overviewShown || std::abs (markerTarget - next) * (p1 - p0) < 0.25f)
        {
            next = markerTarget;
            markerMoving = false;
        }
        marker = next;
        if (marker != old && !overviewShown)
        {
            // Only the strips around the marker and its mirror image change.
            for (const float sign : { 1.0f, -1.0f })
            {
                const float a = curveToScreen (sign * old, 0.0f).x;
                const float b = curveToScreen (sign * marker, 0.0f).x;
                // Rounding outwards with 12 pixels on both sides covers the old and the new
                // position, so no trace of the old marker stays behind.
                const int left = (int) std::floor (juce::jmin (a, b) - 12.0f);
                const int right = (int) std::ceil (juce::jmax (a, b) + 12.0f);
                repaint (left, 0, right - left, getHeight());
            }
        }
    }

    if (!animating())
        stopTimer();
}

void CurveEditor::timerCallback()
{
    // The timer counts every call as one frame of 16 ms, while the render clock passes the time
    // that really went by.
    inModelScope ([this] { animationStep (frameMs); });
}

void CurveEditor::renderClockTick (double elapsedMs)
{
    inModelScope ([this, elapsedMs] { animationStep (elapsedMs); });
}

bool CurveEditor::renderClockActive()
{
    return animating();
}

void CurveEditor::renderClockGone()
{
    // The pointer is dropped first so that ensureTicking no longer calls the clock; a running
    // animation goes on with the timer.
    renderClock = nullptr;
    if (animating())
        startTimer (frameMs);
}

//==================================================================================================
// Hit tests and hover

CurveEditor::NodeHit CurveEditor::nodeAt (juce::Point<float> p)
{
    NodeHit hit;
    if (model == nullptr)
        return hit;

    const bool transformed = model::hasTransform (*model);
    // Starting at the hit distance makes it the limit: a node exactly 18 pixels away is no hit,
    // and of two equally near nodes the one with the lower index wins.
    float best = hitDistance;
    const int count = (int) model->nodes.size();
    for (int i = 0; i < count; ++i)
    {
        float d = nodeDisplayPoint (i).getDistanceFrom (p);
        bool atDisplay = true;
        if (transformed)
        {
            // A transform may move a node far from where it is stored; both places pick it up.
            const auto& node = model->nodes[(size_t) i];
            const float e = curveToScreen (node.x, node.y).getDistanceFrom (p);
            // The displayed place is preferred by half a pixel, so a node the transform leaves
            // where it is counts as hit at its displayed position.
            if (d - 0.5f > e)
            {
                d = e;
                atDisplay = false;
            }
        }
        if (d < best)
        {
            best = d;
            hit = { i, atDisplay };
        }
    }
    return hit;
}

int CurveEditor::segmentAt (juce::Point<float> p)
{
    if (model == nullptr)
        return -1;

    const float lo = lowerBound (mirroredDomain);
    const float cx = juce::jlimit (lo, 1.0f, screenToCurve (p).x);
    // A second point 3 pixels to the right gives the slope of the curve on screen.
    const float cx1 = juce::jlimit (lo, 1.0f, screenToCurve ({ p.x + 3.0f, p.y }).x);
    // At displayMix 0 this is the straight line y = x, at 1 the full displayed curve, so the test
    // follows what a blend between them shows.
    const auto shown = [this] (float x) { return (displayedCurveAt (x) - x) * displayMix + x; };
    const auto p0 = curveToScreen (cx, shown (cx));
    const auto p1 = curveToScreen (cx1, shown (cx1));
    const float dx = p1.x - p0.x;
    // At the right end both points are clamped to 1 and dx is 0; the slope is then taken as flat.
    const float t = dx > 0.000001f ? (p1.y - p0.y) / dx : 0.0f;
    // The vertical distance is divided by the slope's length to approximate the distance to the
    // line: 24 pixels above a 45 degree slope count as about 17 and hit, above a flat part they
    // miss.
    if (std::abs (p0.y - p.y) / std::sqrt (1.0f + t * t) > hitDistance)
        return -1;

    const int segments = (int) model->nodes.size() - 1;
    // Both ends belong to a segment, so a position exactly on a shared node gives the left one.
    for (int i = 0; i < segments; ++i)
        if (displayedNodeX (i) <= cx && cx <= displayedNodeX (i + 1))
            return i;
    return -1;
}

// Unlike segmentAt this ignores the height of the pointer and looks only at its x, clamped to the
// domain.
int CurveEditor::segmentUnderX (juce::Point<float> p)
{
    if (model == nullptr || model->nodes.size() < 2)
        return -1;
    const float cx = clampedCurvePoint (p).x;
    const int segments = (int) model->nodes.size() - 1;
    for (int i = 0; i < segments; ++i)
        if (displayedNodeX (i) <= cx && cx <= displayedNodeX (i + 1))
            return i;
    return -1;
}

void CurveEditor::mouseMove (const juce::MouseEvent& event)
{
    if (isDrawMode())
        return;

    inModelScope (
        [this, &event]
        {
            const auto hit = nodeAt (event.position);
            // Nodes take priority over the curve, so the segment is searched only when no node is
            // near.
            const int segment = hit.node < 0 ? segmentAt (event.position) : -1;
            if (hit.node == hoveredNode && segment == hoveredSegment && hit.atDisplayedPosition == hoveredAtDisplay)
                return;
            hoveredNode = hit.node;
            hoveredSegment = segment;
            hoveredAtDisplay = hit.atDisplayedPosition;
            setMouseCursor (hit.node >= 0  ? juce::MouseCursor::PointingHandCursor
                            : segment >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                           : juce::MouseCursor::NormalCursor);
            repaint();
        });
}

void CurveEditor::mouseExit (const juce::MouseEvent&)
{
    // The hover result stays until the next move.
}

bool CurveEditor::hitTest (int x, int y)
{
    // During a peek the component reports no hit, so the mouse goes to whatever lies behind it.
    return !peek.active && juce::Component::hitTest (x, y);
}

//==================================================================================================
// Notifications

void CurveEditor::repaintAndNotify()
{
    repaint();
    // While a docked gesture is open the active node callback is held back; the curve callback
    // still runs.
    if (activeNodeUid != 0 && !dockedGestureOpen && onActiveNodeChanged)
        onActiveNodeChanged();
    if (onCurveEdited)
        onCurveEdited();
}

void CurveEditor::markNodeChanged (int node)
{
    // A node already in the list has its gesture open, so onNodeGestureBegin is called once per
    // node until the list is flushed.
    if (std::find (pendingNodeNotifications.begin(), pendingNodeNotifications.end(), node) !=
        pendingNodeNotifications.end())
        return;
    pendingNodeNotifications.push_back (node);
    if (onNodeGestureBegin)
        onNodeGestureBegin (node);
}

void CurveEditor::flushNodeNotifications()
{
    // The list is taken over before the callbacks run, so a node marked by one of them goes into a
    // new list instead of changing the one being walked.
    const auto pending = std::move (pendingNodeNotifications);
    pendingNodeNotifications.clear();
    for (const int node : pending)
        if (onNodeChanged)
            onNodeChanged (node);
    if (!touchedSegments.empty())
    {
        touchedSegments.clear();
        if (onSegmentGestureEnd)
            onSegmentGestureEnd();
    }
}

void CurveEditor::finishWheelGesture()
{
    flushNodeNotifications();
    // The running timer is the sign that a wheel edit is still open; without it there is nothing
    // to finish, and onEditFinished is not called.
    if (wheelCoalescer.isTimerRunning())
    {
        wheelCoalescer.stopTimer();
        if (onEditFinished)
            onEditFinished();
    }
}

void CurveEditor::closeSegmentGesture()
{
    flushNodeNotifications();
    if (segmentDrag.gestureOpen)
    {
        // Cleared before the callback, so a nested call cannot end the same gesture twice.
        segmentDrag.gestureOpen = false;
        if (onSegmentGestureEnd)
            onSegmentGestureEnd();
    }
}

void CurveEditor::noteExternalEdit()
{
    ++externalEditCount;
    closeSegmentGesture();
    if (onExternalEdit)
        onExternalEdit();
}

void CurveEditor::setActiveNode (int node)
{
    // The node is remembered by its uid, because an index may shift when nodes are added or
    // removed. An index out of range gives 0, which means no active node.
    int uid = 0;
    if (model != nullptr && node >= 0 && node < (int) model->nodes.size())
        uid = (int) model->nodes[(size_t) node].uid;
    if (uid == activeNodeUid)
        return;
    activeNodeUid = uid;
    if (onActiveNodeChanged)
        onActiveNodeChanged();
}

//==================================================================================================
// Selection and peeks

void CurveEditor::replaceModel (model::CurveModel* old, model::CurveModel* peekReplacement,
                                model::CurveModel* replacement)
{
    // Exchanges the pointers to a curve that is being replaced, without reading the old one. The
    // edited and peeked places are checked separately, since the same curve may be in several of
    // them.
    if (old == nullptr)
        return;
    bool matched = false;
    if (model == old)
    {
        // During a peek the shown curve and the one to return to are different, hence the two
        // replacements; the second is stored below for endPeek.
        model = peek.active ? peekReplacement : replacement;
        matched = true;
    }
    if (peek.active && peek.curve == old)
    {
        peek.curve = replacement;
        peek.selection.clear();
        peek.segment = 0;
        matched = true;
    }
    if (otherLayer == old)
    {
        // The other layer is dropped rather than replaced; setOtherLayer has to supply a new one.
        otherLayer = nullptr;
        matched = true;
    }
    if (peek.active && peek.otherLayer == old)
    {
        peek.otherLayer = nullptr;
        matched = true;
    }
    if (!matched)
        return;

    selection.clear();
    hoveredNode = -1;
    int nodeCount = 0;
    inModelScope (
        [this, &nodeCount]
        {
            if (model != nullptr)
                nodeCount = (int) model->nodes.size();
        });
    // The last segment is two below the node count: with 5 nodes, segment 6 becomes 3. Fewer than
    // three nodes leave at most segment 0.
    currentSegment = nodeCount < 3 ? 0 : juce::jlimit (0, nodeCount - 2, currentSegment);
    nodeDrag.node = nodeDrag.notifyOnRelease = segmentDrag.segment = -1;
    nodeDrag.group = boxSelect.active = pan.active = false;
    press.kind = 0;
    // The cached picture is keyed by the old model's address, which a new curve may take.
    layerKey = {};
    repaint();
}

void CurveEditor::setSelection (std::vector<int> nodes)
{
    // unique removes only neighbouring duplicates, so sorting must come first: 3, 1, 3 becomes 1,
    // 3. The indices are not checked against the model.
    std::sort (nodes.begin(), nodes.end());
    nodes.erase (std::unique (nodes.begin(), nodes.end()), nodes.end());
    selection = std::move (nodes);
    repaint();
}

void CurveEditor::showPeek (model::CurveModel* curve, model::CurveModel* other)
{
    if (curve == nullptr)
    {
        endPeek();
        return;
    }
    // The state is saved only when the peek begins; a second curve shown during it replaces the
    // picture, and endPeek still returns to the curve before the first.
    if (!peek.active)
    {
        // Drawing and open gestures end while model still points at the edited curve, so their
        // last notifications concern that one.
        setDrawMode (false);
        closeSegmentGesture();
        peek.active = true;
        peek.curve = model;
        peek.otherLayer = otherLayer;
        peek.selection = selection;
        peek.segment = currentSegment;
    }
    selection.clear();
    hoveredNode = -1;
    currentSegment = 0;
    model = curve;
    otherLayer = other;
    repaint();
}

void CurveEditor::endPeek()
{
    if (!peek.active)
        return;
    // The flag goes first, so from here on the editor counts as showing its own curve, and a
    // repeated call returns early.
    peek.active = false;
    model = peek.curve;
    otherLayer = peek.otherLayer;
    selection = peek.selection;
    currentSegment = peek.segment;
    peek.curve = peek.otherLayer = nullptr;
    peek.selection.clear();
    repaint();
}

//==================================================================================================
// Timers and draw mode hooks

void CurveEditor::LodSettleTimer::timerCallback()
{
    // Works as a single shot. If detail is still reduced, the picture and its key are emptied so
    // that the next paint cannot reuse the coarse one.
    stopTimer();
    if (!editor->lowDetail)
        return;
    editor->lowDetail = false;
    editor->layerImage = {};
    editor->layerKey = {};
    editor->repaint();
}

} // namespace shaper::ui
