/*
 * Runs a step-by-step tour on top of the interface: it dims everything but the controls of the
 * current step and shows a callout with text, buttons and page dots. The start method parses the
 * tour text into pages of steps, and pageIndex and stepIndex mark the current one. Moves search
 * for the next step that has something to point at, then call refreshHoles, which rereads the
 * target rectangles and lays out the callout. Painting and mouse handling work from the rectangles
 * stored there. Without rectForId no step can be shown, so it has to be set before the start.
 */
#include "ui/TourOverlay.h"

#include "editor/KeyState.h"
#include "state/TuneKeys.h"
#include "ui/ZemraLookAndFeel.h"
#include "ui/help/RichText.h"
#include "ui/skin/Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shaper::ui
{
namespace
{
    constexpr int workMargin = 10;
    constexpr int calloutMaxWidth = 300;
    constexpr int calloutChrome = 122;
    constexpr int holeGrow = 6;
    constexpr int inset = 14;
    // The cell is the click target of a page dot; the dot painted in its centre is at most 7
    // pixels wide.
    constexpr int dotCellWidth = 13;
    constexpr int dotCellHeight = 16;

    enum HoverPart : std::uint8_t
    {
        none = 0,
        nextPart = 1,
        backPart = 2,
        closePart = 3,
        referencePart = 4
    };

    // Falls back to the built-in palette when the component is under some other look and feel.
    skin::Palette paletteOf (const juce::Component& component)
    {
        if (auto* lf = dynamic_cast<ZemraLookAndFeel*> (&component.getLookAndFeel()))
            return lf->palette();
        return skin::builtInPalette();
    }

    juce::Rectangle<int> keyed (const char* key, juce::Rectangle<int> area, const juce::Component& component)
    {
        // A part that is left out has an empty rectangle and must stay empty, because painting and
        // namedRects use emptiness to skip it.
        if (area.isEmpty())
            return area;
        return tunedBounds (key, area.toFloat(), &component).toNearestInt();
    }

    // Clamps each coordinate on its own. A point inside the rectangle comes back unchanged, which
    // makes its distance zero.
    juce::Point<float> nearestPointIn (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return { juce::jlimit (r.getX(), r.getRight(), p.x), juce::jlimit (r.getY(), r.getBottom(), p.y) };
    }

    juce::Path roundedRect (juce::Rectangle<int> r, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (r.toFloat(), corner);
        return path;
    }
} // namespace

TourOverlay::TourOverlay()
{
    setAlwaysOnTop (true);
    setVisible (false);
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (true, false);
}

TourOverlay::~TourOverlay() = default;

// One target with an area is enough, and a step that names no targets is never shown. The indexes
// are checked here, so the searches may pass positions outside the lists.
bool TourOverlay::showable (int page, int step) const
{
    if (!rectForId || page < 0 || page >= (int) pages.size())
        return false;
    const auto& steps = pages[(size_t) page].steps;
    if (step < 0 || step >= (int) steps.size())
        return false;
    for (const auto& id : steps[(size_t) step].at)
    {
        const auto r = rectForId (id);
        if (r.getWidth() > 0 && r.getHeight() > 0)
            return true;
    }
    return false;
}

// The search includes the given step, so callers pass the one after the current. An index past the
// end of a page simply moves on to step 0 of the next page: with three steps on page 0, a search
// from step 3 goes on at page 1. The results are written only on success.
bool TourOverlay::findForward (int page, int step, int& foundPage, int& foundStep) const
{
    for (int p = page; p < (int) pages.size(); ++p)
        for (int s = (p == page ? step : 0); s < (int) pages[(size_t) p].steps.size(); ++s)
            if (showable (p, s))
            {
                foundPage = p;
                foundStep = s;
                return true;
            }
    return false;
}

// Mirror of findForward: a step of -1 leaves the inner loop empty and the search goes on at the
// last step of the page before.
bool TourOverlay::findBackward (int page, int step, int& foundPage, int& foundStep) const
{
    for (int p = page; p >= 0; --p)
        for (int s = (p == page ? step : (int) pages[(size_t) p].steps.size() - 1); s >= 0; --s)
            if (showable (p, s))
            {
                foundPage = p;
                foundStep = s;
                return true;
            }
    return false;
}

bool TourOverlay::hasLaterStep() const
{
    int p = 0, s = 0;
    return open && findForward (pageIndex, stepIndex + 1, p, s);
}

bool TourOverlay::hasEarlierStep() const
{
    int p = 0, s = 0;
    return open && findBackward (pageIndex, stepIndex - 1, p, s);
}

// The pointer leads into pages, so it must not be kept across a call to start, which replaces
// them.
const TourStep* TourOverlay::currentStep() const
{
    if (pageIndex < 0 || pageIndex >= (int) pages.size())
        return nullptr;
    const auto& steps = pages[(size_t) pageIndex].steps;
    if (stepIndex < 0 || stepIndex >= (int) steps.size())
        return nullptr;
    return &steps[(size_t) stepIndex];
}

bool TourOverlay::start()
{
    pages = parseTour (tourText());
    int p = 0, s = 0;
    if (!findForward (0, 0, p, s))
    {
        // The old pages are already gone at this point, so a tour that was running cannot go on
        // and is closed.
        if (open)
            dismiss();
        return false;
    }
    // Must be set before refreshHoles: hasLaterStep answers false while the tour is closed, and
    // the layout would then show the reference button on every step.
    open = true;
    // An arrow key already down when the tour opens counts as held, so pollKeys takes no step for
    // it until it has been let go and pressed again.
    leftHeld = rightHeld = true;
    escape.popupOpened(); // nor does an Escape still held from closing what came before
    setVisible (true);
    toFront (false);
    pageIndex = p;
    stepIndex = s;
    refreshHoles();
    return true;
}

// Past the last step that can be shown, this closes the tour.
void TourOverlay::next()
{
    if (!open)
        return;
    int p = 0, s = 0;
    if (findForward (pageIndex, stepIndex + 1, p, s))
    {
        pageIndex = p;
        stepIndex = s;
        refreshHoles();
    }
    else
    {
        dismiss();
    }
}

// Before the first step that can be shown, nothing happens; the tour stays open.
void TourOverlay::back()
{
    if (!open)
        return;
    int p = 0, s = 0;
    if (findBackward (pageIndex, stepIndex - 1, p, s))
    {
        pageIndex = p;
        stepIndex = s;
        refreshHoles();
    }
}

// A page with nothing to show leads to the first later page that has something. If there is none,
// the current step stays.
void TourOverlay::goToPage (int page)
{
    if (!open || page < 0 || page >= (int) pages.size())
        return;
    int p = 0, s = 0;
    if (findForward (page, 0, p, s))
    {
        pageIndex = p;
        stepIndex = s;
        refreshHoles();
    }
}

// Does nothing when already closed, so onClose runs once for each opening. It runs last, when the
// state already says closed, so the callback may call back into the tour.
void TourOverlay::dismiss()
{
    if (!open)
        return;
    open = false;
    hoverPart = none;
    setVisible (false);
    breakClickChain();
    if (onClose)
        onClose();
}

bool TourOverlay::handleKey (const juce::KeyPress& key)
{
    if (!open)
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        // Marked as held before the move, so that pollKeys, which sees the same key down, does not
        // step a second time.
        rightHeld = true;
        next();
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        leftHeld = true;
        back();
        return true;
    }
    return false;
}

// Returns true only when Escape closed the tour; arrow keys move it but still give false.
bool TourOverlay::pollKeys()
{
    if (!open)
        return false;
    if (escape.pressed())
    {
        dismiss();
        return true;
    }
    // Read from the same key-state source as Escape; a key seen down while its flag is clear is
    // one fresh press.
    const bool right = isKeyDownNow (juce::KeyPress::rightKey);
    const bool left = isKeyDownNow (juce::KeyPress::leftKey);
    if (right && !rightHeld)
        next();
    if (left && !leftHeld)
        back();
    // Updated after the comparison, so a key held over several polls steps once, on the first, and
    // is ready again after a poll that finds it up.
    rightHeld = right;
    leftHeld = left;
    return false;
}

// Rectangles are clipped to the overlay, and targets without a visible part are dropped. The list
// must be complete before the layout, which places the callout around it.
void TourOverlay::refreshHoles()
{
    targetRects.clear();
    if (const auto* step = currentStep(); step != nullptr && rectForId)
        for (const auto& id : step->at)
            if (const auto r = rectForId (id).getIntersection (getLocalBounds()); !r.isEmpty())
                targetRects.push_back (r);
    layoutCallout();
    repaint();
}

// Growing comes after the clipping, so a hole may reach up to 6 pixels past the overlay's edge. A
// 40 by 20 control gets a hole of 52 by 32.
std::vector<juce::Rectangle<int>> TourOverlay::holes() const
{
    std::vector<juce::Rectangle<int>> result;
    for (const auto& r : targetRects)
        result.push_back (r.expanded (holeGrow));
    return result;
}

// Works in a fixed order, each part needing the one before: measure the body text, place the
// callout, aim the pointer, then divide the callout's inside among buttons and dots.
void TourOverlay::layoutCallout()
{
    const auto* step = currentStep();
    const auto palette = paletteOf (*this);
    const int wp = std::max (0, getWidth() - 2 * workMargin);
    const int hp = std::max (0, getHeight() - 2 * workMargin);
    const int cw = std::min (wp, calloutMaxWidth);
    const float bodyFont = tuneRegistry().font ("tour.body", 13.0f, juce::Font::plain).getHeight();
    // The 28 is the inset on both sides. Key names are filled in before measuring, so the height
    // belongs to the text that paint later draws.
    body = layoutRichText (step != nullptr ? fillKeyNames (step->body) : juce::String(), (float) (cw - 28), bodyFont,
                           palette.text, palette.analyzer, defaultMetricsKind);
    bodyHeight = body.getHeight();
    const int ch = (int) std::ceil (bodyHeight) + calloutChrome;

    const auto holeList = holes();
    juce::Rectangle<int> u;
    bool any = false;
    for (const auto& h : holeList)
    {
        if (h.getWidth() <= 0 || h.getHeight() <= 0)
            continue;
        u = any ? u.getUnion (h) : h;
        any = true;
    }

    struct Side
    {
        int room;
        bool fits;
        int x, y;
    };
    // Candidates are right, left, below and above the union of the holes, with a gap of 22. The
    // room is what remains inside the work margin: at an overlay width of 800 and a union ending
    // at 400, wp is 780 and the room 368, so a callout of 300 fits from 422 to 722.
    const Side sides[] = {
        { wp - u.getRight() - 12, wp - u.getRight() - 12 >= cw, u.getRight() + 22, u.getCentreY() - ch / 2 },
        { u.getX() - 32, u.getX() - 32 >= cw, u.getX() - cw - 22, u.getCentreY() - ch / 2 },
        { hp - u.getBottom() - 12, hp - u.getBottom() - 12 >= ch, u.getCentreX() - cw / 2, u.getBottom() + 22 },
        { u.getY() - 32, u.getY() - 32 >= ch, u.getCentreX() - cw / 2, u.getY() - ch - 22 },
    };
    // The fitting side with the most room wins, and on a tie the earlier in the list.
    const Side* best = nullptr;
    for (const auto& side : sides)
        if (side.fits && (best == nullptr || side.room > best->room))
            best = &side;

    juce::Rectangle<int> callout;
    if (best != nullptr)
    {
        // Centring on the holes can push the callout over an edge when they lie near a corner; the
        // limits move it back inside the margin.
        const int x = juce::jlimit (workMargin, workMargin + std::max (0, wp - cw), best->x);
        const int y = juce::jlimit (workMargin, workMargin + std::max (0, hp - ch), best->y);
        callout = { x, y, std::min (wp, cw), std::min (hp, ch) };
    }
    else
    {
        // No side has room, so the callout must go over something. Nine spots are tried, the
        // corners, edge middles and centre, and the one covering the least hole area is taken; on
        // a tie the first tried stays, beginning at the top left.
        std::int64_t leastOverlap = std::numeric_limits<std::int64_t>::max();
        for (const float fx : { 0.0f, 0.5f, 1.0f })
            for (const float fy : { 0.0f, 0.5f, 1.0f })
            {
                const juce::Rectangle<int> candidate (workMargin + (int) (fx * (float) (wp - cw)),
                                                      workMargin + (int) (fy * (float) (hp - ch)), cw, ch);
                std::int64_t overlap = 0;
                for (const auto& h : holeList)
                {
                    const auto o = candidate.getIntersection (h);
                    overlap += (std::int64_t) o.getWidth() * o.getHeight();
                }
                if (overlap < leastOverlap)
                {
                    leastOverlap = overlap;
                    callout = candidate;
                }
            }
    }
    // Tuning may move or resize the callout, so the pointer and all inner parts below are worked
    // out from the tuned rectangle.
    calloutBounds = keyed ("tour.callout", callout, *this);

    const auto centre = calloutBounds.toFloat().getCentre();
    // Equal end points mean no pointer; paint checks for this.
    pointerFrom = pointerTo = centre;
    if (!holeList.empty())
    {
        size_t nearest = 0;
        float nearestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < holeList.size(); ++i)
        {
            const float d = centre.getDistanceFrom (nearestPointIn (holeList[i].toFloat(), centre));
            if (d < nearestDistance)
            {
                nearestDistance = d;
                nearest = i;
            }
        }
        const auto hole = holeList[nearest];
        // The line runs from the hole's point nearest the callout's centre to the callout's point
        // nearest that. With a callout at 422, 100 sized 300 by 160 and a hole at 300, 150 sized
        // 100 by 40, it joins 400, 180 to 422, 180.
        pointerTo = nearestPointIn (hole.toFloat(), centre);
        pointerFrom = nearestPointIn (calloutBounds.toFloat(), pointerTo);
        // Where callout and hole touch, a line would lie under the callout or have no length, so
        // it is dropped.
        if (calloutBounds.toFloat().contains (pointerTo) || hole.intersects (calloutBounds))
            pointerFrom = pointerTo;
    }

    // The button row is filled from the right, and a narrow callout shrinks parts down to zero
    // width instead of letting them overlap. At a width of 300 from x = 0, next spans 222 to 286,
    // back 152 to 216, and the reference button 14 to 124.
    const auto c = calloutBounds;
    const int ix = c.getX() + inset, iy = c.getY() + inset;
    const int iw = std::max (0, c.getWidth() - 2 * inset), ih = std::max (0, c.getHeight() - 2 * inset);
    closeBounds = { ix + iw - 14, c.getY() + 15, 14, 14 };
    const int bh = std::min (ih, 24);
    const int rowY = iy + ih - bh;
    const int nextW = std::min (iw, 64);
    nextBounds = { ix + iw - nextW, rowY, nextW, bh };
    const int rest = std::max (0, nextBounds.getX() - ix - 6);
    const int backW = std::min (rest, 64);
    backBounds = { nextBounds.getX() - 6 - backW, rowY, backW, bh };
    // Cleared first, so the rectangle from a last step does not survive going back. Only the last
    // step that can be shown gets this button.
    referenceBounds = {};
    if (!hasLaterStep())
        referenceBounds = { ix, rowY, std::min (std::max (0, backBounds.getX() - ix), 110), bh };
    const int remaining = std::max (0, ih - bh);
    const int gap = std::min (6, remaining);
    const int dotsH = std::min (16, std::max (0, remaining - gap));
    dotsBounds = { ix, rowY - gap - dotsH, iw, dotsH };
    // Tuning comes after all the arithmetic, so moving one part leaves its neighbours in place.
    // The dot cells are the exception: they are built from the tuned dots area.
    closeBounds = keyed ("tour.closeBtn", closeBounds, *this);
    nextBounds = keyed ("tour.nextBtn", nextBounds, *this);
    backBounds = keyed ("tour.backBtn", backBounds, *this);
    referenceBounds = keyed ("tour.refBtn", referenceBounds, *this);
    dotsBounds = keyed ("tour.dots", dotsBounds, *this);
    dotBounds.clear();
    for (int i = 0; i < (int) pages.size(); ++i)
        dotBounds.push_back ({ dotsBounds.getX() + dotCellWidth * i, dotsBounds.getY(), dotCellWidth, dotCellHeight });
}

// Gives the parts in root coordinates under their tuning keys. Parts with an empty rectangle are
// left out, and a closed tour gives an empty list.
std::vector<std::pair<juce::String, juce::Rectangle<int>>> TourOverlay::namedRects() const
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> result;
    if (!open || currentStep() == nullptr)
        return result;
    const std::pair<const char*, juce::Rectangle<int>> parts[] = {
        { "tour.callout", calloutBounds }, { "tour.closeBtn", closeBounds },   { "tour.nextBtn", nextBounds },
        { "tour.backBtn", backBounds },    { "tour.refBtn", referenceBounds }, { "tour.dots", dotsBounds },
    };
    for (const auto& [key, rect] : parts)
        if (!rect.isEmpty())
            result.emplace_back (key, componentRectToRoot (this, rect.toFloat()));
    return result;
}

void TourOverlay::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    std::uint8_t part = none;
    if (nextBounds.contains (p))
        part = nextPart;
    else if (backBounds.contains (p))
        part = backPart;
    else if (closeBounds.contains (p))
        part = closePart;
    else if (referenceBounds.contains (p))
        part = referencePart;
    // Repaints only when the part under the mouse changes, not on every move.
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint (calloutBounds);
    }
}

void TourOverlay::mouseExit (const juce::MouseEvent&)
{
    if (hoverPart == none)
        return;
    hoverPart = none;
    repaint (calloutBounds);
}

void TourOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (!open || !event.mods.isLeftButtonDown())
        return;
    const auto p = event.getPosition();
    if (nextBounds.contains (p))
        next();
    else if (backBounds.contains (p))
        back();
    else if (closeBounds.contains (p))
        dismiss();
    else if (referenceBounds.contains (p))
    {
        // Closing comes first, so onClose has finished before the reference is opened.
        dismiss();
        if (onOpenReference)
            onOpenReference();
    }
    else
        for (int i = 0; i < (int) dotBounds.size(); ++i)
            if (dotBounds[(size_t) i].contains (p))
            {
                // The loop has to end here, because goToPage lays out the callout again and
                // rebuilds dotBounds.
                goToPage (i);
                break;
            }
}

void TourOverlay::paint (juce::Graphics& g)
{
    const auto* step = currentStep();
    if (!open || step == nullptr)
        return;
    const auto palette = paletteOf (*this);
    const auto holeList = holes();

    // The dim covers what lies outside every hole: one even-odd path of all the holes would dim
    // the overlap of two holes again, so each hole cuts itself out of the clip instead.
    const auto everywhere = getLocalBounds().toFloat();
    // With the even-odd rule the hole inside the full rectangle counts as outside, so clipping to
    // this path keeps everything but the hole.
    const auto outside = [&everywhere] (juce::Rectangle<int> hole, float corner)
    {
        juce::Path path;
        path.addRectangle (everywhere);
        path.addRoundedRectangle (hole.toFloat(), corner);
        path.setUsingNonZeroWinding (false);
        return path;
    };
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The full dim starts 8 pixels outside each hole; the feather rings below fill that band.
        for (const auto& h : holeList)
            g.reduceClipRegion (outside (h.expanded (8), 15.0f));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xBF));
        g.fillRect (everywhere);
    }

    for (size_t index = 0; index < holeList.size(); ++index)
    {
        // A hole's feather stays out of the other holes, so it never darkens a highlighted control.
        juce::Graphics::ScopedSaveState saved (g);
        for (size_t other = 0; other < holeList.size(); ++other)
            if (other != index)
                g.reduceClipRegion (outside (holeList[other], 7.0f));
        const auto& h = holeList[index];
        for (int k = 0; k < 8; ++k)
        {
            // Two rounded rectangles one pixel apart leave a ring one pixel wide under the
            // even-odd rule. Alpha rises from 12 at the hole to 179 in the outermost ring, just
            // under the 191 of the dim.
            juce::Path ring = roundedRect (h.expanded (k + 1), 8.0f + (float) k);
            ring.addPath (roundedRect (h.expanded (k), 7.0f + (float) k));
            ring.setUsingNonZeroWinding (false);
            const auto alpha = (juce::uint8) std::lround (255.0 * (k + 0.5) * 0.75 / 8.0);
            g.setColour (juce::Colours::black.withAlpha (alpha));
            g.fillPath (ring);
        }
    }

    g.setColour (palette.accent.withAlpha ((juce::uint8) 0xD9));
    for (const auto& h : holeList)
        g.drawRoundedRectangle (h.toFloat(), 7.0f, 1.5f);

    if (pointerFrom != pointerTo)
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0xE6));
        g.drawLine ({ pointerFrom, pointerTo }, 1.5f);
        g.fillEllipse (pointerTo.x - 3.5f, pointerTo.y - 3.5f, 7.0f, 7.0f);
    }

    const auto c = calloutBounds.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.fillRoundedRectangle ({ c.getX() - 2.0f, c.getY() + 1.0f, c.getWidth() + 4.0f, c.getHeight() + 4.0f }, 8.0f);
    g.setColour (palette.panel);
    g.fillRoundedRectangle (c, 6.0f);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x8C));
    g.drawRoundedRectangle (c, 6.0f, 1.0f);

    const float ix = c.getX() + (float) inset, iy = c.getY() + (float) inset;
    const float iw = std::max (0.0f, c.getWidth() - 2.0f * inset);
    // Each row takes its height from what is left, so a callout that is too small loses its lower
    // rows first. At a height of 60 there are 32 pixels: 16 for the page line, 16 for the title
    // and none for the body.
    float remaining = std::max (0.0f, c.getHeight() - 2.0f * inset);
    // The 20 pixels taken from the width keep the page line clear of the close cross, 14 wide with
    // a gap of 6.
    const juce::Rectangle<float> header (ix, iy, std::max (0.0f, iw - 20.0f), std::min (remaining, 16.0f));
    remaining -= header.getHeight();
    // A current step was found above, so pageIndex is in range here.
    const auto& page = pages[(size_t) pageIndex];
    const auto pageLine = juce::String (pageIndex + 1) + " / " + juce::String ((int) pages.size()) + "   " + page.title;
    g.setColour (palette.textDim);
    g.drawText (tuneText (g, "tour.page", header, pageLine, 10.5f, juce::Font::plain), header,
                juce::Justification::centredLeft, true);

    const juce::Rectangle<float> titleRow (ix, header.getBottom(), iw, std::min (remaining, 22.0f));
    remaining -= titleRow.getHeight();
    g.setColour (palette.text);
    g.drawText (tuneText (g, "tour.title", titleRow, fillKeyNames (step->title), 15.0f, juce::Font::bold), titleRow,
                juce::Justification::centredLeft, true);

    const juce::Rectangle<float> bodyArea (ix, titleRow.getBottom(), iw, std::min (remaining, bodyHeight));
    body.draw (g, bodyArea);

    const auto cross = closeBounds.toFloat().reduced (2.0f);
    g.setColour (hoverPart == closePart ? palette.accent : palette.textDim);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.5f);

    for (int i = 0; i < (int) dotBounds.size(); ++i)
    {
        const auto centre = dotBounds[(size_t) i].toFloat().getCentre();
        const bool current = i == pageIndex;
        const float radius = current ? 3.5f : 2.5f;
        g.setColour (current ? palette.accent : palette.textDim.withAlpha ((juce::uint8) 0x8C));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    // The back button is drawn on the first step too, but dimmed and without a hover effect, as
    // pressing it there does nothing.
    const bool earlier = hasEarlierStep();
    auto button =
        [&g] (juce::Rectangle<int> r, juce::Colour fill, juce::Colour ink, const char* key, const juce::String& text)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (ink);
        g.drawText (tuneText (g, key, r.toFloat(), text, 12.0f, juce::Font::bold), r.toFloat(),
                    juce::Justification::centred, true);
    };
    button (backBounds, palette.line.withMultipliedAlpha (hoverPart == backPart && earlier ? 1.0f : 0.7f),
            earlier ? palette.text : palette.textDim.withAlpha ((juce::uint8) 0x80), "tour.back", "BACK");
    if (!nextBounds.isEmpty())
        button (nextBounds, palette.accent.withMultipliedAlpha (hoverPart == nextPart ? 1.0f : 0.85f), palette.bg,
                "tour.next", nextCaption());
    if (!referenceBounds.isEmpty())
        button (referenceBounds, palette.line.withMultipliedAlpha (hoverPart == referencePart ? 1.0f : 0.7f),
                palette.text, "tour.reference", "FULL REFERENCE");
}

// Target rectangles and callout depend on the overlay's size. While closed there is nothing to
// update, since start lays out afresh.
void TourOverlay::resized()
{
    if (open)
        refreshHoles();
}

} // namespace shaper::ui
