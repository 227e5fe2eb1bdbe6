/*
 * Runs the geometry, pointer handling and draw list of a ring of up to four draggable items around
 * a centre. Opening applies a layout, from which applyLayout derives the handle size, base radius,
 * hit radius and panel place that the other methods read. A press turns a hit into a drag, which
 * moves the active item until release, close or cancel ends it, and the outcome is reported as an
 * event. Angles are fractions of a turn, clockwise from straight up, and radial values are
 * multiples of the base radius. Sizes are in the units of the layout.
 */
#include "ui/PopoutRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eqkit::view
{
namespace
{
    constexpr float twoPi = 6.283185307179586f;

    bool finite (float v) noexcept
    {
        return std::isfinite (v);
    }

    // Stricter than ==: 0 and -0 count as different, while a NaN equals an identical NaN.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // NaN becomes the lower bound, because min and max would not handle it reliably.
    float clampValue (float x, float lo, float hi) noexcept
    {
        if (std::isnan (x))
            return lo;
        return std::min (std::max (x, lo), hi);
    }

    float distance (PopoutRing::Point a, PopoutRing::Point b) noexcept
    {
        return std::hypot (b.x - a.x, b.y - a.y);
    }

    // Distance from a point to a rectangle, 0 inside it.
    float distanceToRect (PopoutRing::Point p, PopoutRing::Rect r) noexcept
    {
        // At most one of the outer terms is positive on each axis; between the edges both are
        // negative and the 0 wins.
        const float dx = std::max ({ r.x - p.x, 0.0f, p.x - (r.x + r.w) });
        const float dy = std::max ({ r.y - p.y, 0.0f, p.y - (r.y + r.h) });
        return std::hypot (dx, dy);
    }

    // The comparisons come with finite checks so that NaN and infinity are refused as well. A
    // fixed item needs just a radial value that is not negative, while a radial one needs an
    // ordered range starting at 0 or above.
    bool validItem (const PopoutRing::Item& item) noexcept
    {
        if (!finite (item.size) || !(item.size > 0.0f) || !finite (item.reach) || item.reach < 0.0f)
            return false;
        if (!finite (item.angle) || !finite (item.radialValue))
            return false;
        if (item.radial)
            return finite (item.radialMin) && finite (item.radialMax) && item.radialMin >= 0.0f &&
                   item.radialMin <= item.radialMax;
        return item.radialValue >= 0.0f;
    }

    bool validLayout (const PopoutRing::Layout& l, const nodekit::ShapeRegistry& shapes) noexcept
    {
        if (l.itemCount > 4 || !finite (l.centre.x) || !finite (l.centre.y))
            return false;
        if (!finite (l.nodeRadius) || !(l.nodeRadius > 0.0f) || !finite (l.uiScale) || !(l.uiScale > 0.0f))
            return false;
        if (!finite (l.area.x) || !finite (l.area.y) || !finite (l.area.w) || !finite (l.area.h) || l.area.w < 0.0f ||
            l.area.h < 0.0f)
            return false;
        if (!finite (l.panelWidth) || !finite (l.panelHeight) || l.panelWidth < 0.0f || l.panelHeight < 0.0f)
            return false;
        if (!finite (l.panelGap) || l.panelGap < 0.0f || !finite (l.areaInset) || l.areaInset < 0.0f)
            return false;
        if (!finite (l.deadZone) || l.deadZone < 0.0f || l.deadZone >= 1.0f)
            return false;
        if (!finite (l.ringStroke) || !finite (l.spokeStroke))
            return false;
        for (int i = 0; i < l.itemCount; ++i)
            if (!validItem (l.items[(size_t) i]))
                return false;
        return shapes.at (l.handleShape) != nullptr;
    }

    // Turn 0 is straight up and 0.25 is to the right; the cosine is subtracted because screen y
    // grows downwards.
    PopoutRing::Point onCircle (PopoutRing::Point centre, float radius, float turns) noexcept
    {
        return { centre.x + radius * std::sin (twoPi * turns), centre.y - radius * std::cos (twoPi * turns) };
    }

    // How much of the ring a candidate panel would cover: the anchor and 64 points around it.
    int coverScore (PopoutRing::Rect r, PopoutRing::Point anchor, float extent) noexcept
    {
        int score = rectContains (r, anchor) ? 1 : 0;
        for (int k = 1; k <= 4; ++k)
            for (int j = 0; j < 16; ++j)
            {
                // The points lie on four circles at a quarter, half, three quarters and the whole
                // of the extent, with 16 directions on each.
                const float step = (float) k * extent / 4.0f;
                const float a = twoPi * (float) j / 16.0f;
                if (rectContains (r, { anchor.x + step * std::sin (a), anchor.y - step * std::cos (a) }))
                    ++score;
            }
        return score;
    }
} // namespace

PopoutRing::Layout::Layout()
{
    initPopoutState (*this);
}

void initPopoutState (PopoutRing::Layout& layout) noexcept
{
    for (auto& item : layout.items)
        item = PopoutRing::Item{};
}

float wrapUnit (float x) noexcept
{
    if (!finite (x))
        return 0.0f;
    const float wrapped = x - std::floor (x);
    // A tiny negative x can round up to exactly 1 after the subtraction, and this keeps the result
    // below 1. Ordinary values just wrap, such as -0.25 to 0.75.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

float pointerAngle (PopoutRing::Point centre, PopoutRing::Point point) noexcept
{
    if (!finite (centre.x) || !finite (centre.y) || !finite (point.x) || !finite (point.y))
        return 0.0f;
    // The inverse of onCircle: a point to the right gives atan2 (1, 0), a quarter turn or 0.25,
    // and one to the left gives -0.25, which wraps to 0.75.
    return wrapUnit (std::atan2 (point.x - centre.x, -(point.y - centre.y)) / twoPi);
}

float applyFilter (float value, const PopoutRing::Filter& filter) noexcept
{
    // Bounds the value both before and after the filter function, so the function receives a value
    // in range and its result cannot leave the range either.
    auto bound = [&filter] (float x) { return filter.wrap ? wrapUnit (x) : clampValue (x, filter.min, filter.max); };
    float x = bound (value);
    if (filter.function != nullptr)
        x = bound (filter.function (x, filter.modifiers, filter.user));
    return x;
}

// The right and bottom edges are outside, so rectangles that touch do not share a point, and an
// empty one contains nothing.
bool rectContains (PopoutRing::Rect rect, PopoutRing::Point point) noexcept
{
    return point.x >= rect.x && point.x < rect.x + rect.w && point.y >= rect.y && point.y < rect.y + rect.h;
}

//==============================================================================
PopoutRing::Rect PopoutRing::placePanel (Point anchor, float extent, float width, float height, Rect area, float inset,
                                         float gap)
{
    if (!finite (area.x) || !finite (area.y) || !finite (area.w) || !finite (area.h) || !finite (width) ||
        !finite (height))
        return {};
    if (!finite (anchor.x) || !finite (anchor.y))
        anchor = { area.x + 0.5f * area.w, area.y + 0.5f * area.h };
    if (!(width > 0.0f) || !(height > 0.0f))
        return { anchor.x, anchor.y, 0.0f, 0.0f };
    const float i = finite (inset) && inset > 0.0f ? inset : 0.0f;
    const float g = finite (gap) && gap > 0.0f ? gap : 0.0f;
    const float e = finite (extent) && extent > 0.0f ? extent : 0.0f;

    const float left = area.x + i, top = area.y + i;
    const float maxX = area.x + area.w - i - width, maxY = area.y + area.h - i - height;
    // A panel too large for the inset area stays at its top left corner at full size. It has to
    // leave here, as std::clamp needs a lower bound that is not above the upper one.
    if (width > area.w - 2.0f * i || height > area.h - 2.0f * i)
        return { left, top, width, height };

    auto clamped = [&] (float x, float y) -> Rect {
        return { std::clamp (x, left, maxX), std::clamp (y, top, maxY), width, height };
    };
    const std::array<Rect, 4> candidates{
        clamped (anchor.x - 0.5f * width, anchor.y + e + g),          // below
        clamped (anchor.x - 0.5f * width, anchor.y - e - g - height), // above
        clamped (anchor.x + e + g, anchor.y - 0.5f * height),         // right
        clamped (anchor.x - e - g - width, anchor.y - 0.5f * height), // left
    };
    // Takes the first place that stays clear of the circle. With the anchor at (100, 100), extent
    // 80, gap 10, a 120 x 60 panel and a 400 x 200 area without inset, below and above are clamped
    // to a distance of 40 and fail, while right starts at x = 190, a distance of 90, and is taken.
    // The small tolerance absorbs rounding when the gap is 0.
    for (const auto& candidate : candidates)
        if (distanceToRect (anchor, candidate) >= e - 0.001f)
            return candidate;

    // With no clear place, the four clamped candidates and the four corners compete for the least
    // cover.
    const std::array<Rect, 8> scored{ candidates[0],
                                      candidates[1],
                                      candidates[2],
                                      candidates[3],
                                      Rect{ left, top, width, height },
                                      Rect{ maxX, top, width, height },
                                      Rect{ left, maxY, width, height },
                                      Rect{ maxX, maxY, width, height } };
    size_t best = 0;
    int bestScore = coverScore (scored[0], anchor, e);
    for (size_t k = 1; k < scored.size(); ++k)
    {
        const int score = coverScore (scored[k], anchor, e);
        // Strictly less, so on a tie the earlier place in the list wins.
        if (score < bestScore)
        {
            best = k;
            bestScore = score;
        }
    }
    return scored[best];
}

bool PopoutRing::applyLayout (const Layout& layout, const nodekit::ShapeRegistry& shapes)
{
    // Checked before anything is written, so a refused layout leaves the current one untouched. It
    // also ensures that the shape looked up below exists.
    if (!validLayout (layout, shapes))
        return false;
    applied = layout;
    for (int i = 0; i < applied.itemCount; ++i)
    {
        auto& item = applied.items[(size_t) i];
        item.angle = wrapUnit (item.angle);
        if (item.radial)
            item.radialValue = clampValue (item.radialValue, item.radialMin, item.radialMax);
    }
    const float factor = shapes.at (applied.handleShape)->outerRadius;
    handleScale = finite (factor) && factor > 0.0f ? factor : 1.0f;

    // With a node radius of 10, a UI scale of 1 and a handle scale of 1, the handle is 8, the base
    // radius 60 and the hit radius 19.2.
    const float s = applied.nodeRadius, u = applied.uiScale;
    handle = std::max (0.8f * s, 3.0f);
    base = std::max (24.0f, 6.0f * s * u);
    hit = std::max (2.4f * handle * handleScale, 12.0f);
    // Starts at the backdrop's radius, which buildDrawList draws at 1.15 times the base.
    float m = 1.15f;
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        // Counts a movable handle at its furthest position, so the panel keeps clear of it
        // throughout a drag. With the sizes above and a maximum of 1 this is 19.2 / 60 + 1 = 1.32,
        // an extent of 79.2.
        const float outer = hit / base + (item.radial ? item.radialMax : item.radialValue);
        m = std::max (m, std::max ({ item.size, item.reach, outer }));
    }
    reachExtent = base * m;
    panelRect = placePanel (applied.centre, reachExtent, applied.panelWidth, applied.panelHeight, applied.area,
                            applied.areaInset, applied.panelGap);
    return true;
}

PopoutRing::Event PopoutRing::eventOf (std::uint8_t kind) const noexcept
{
    Event event;
    event.kind = kind;
    event.owner = ownerId;
    return event;
}

PopoutRing::Point PopoutRing::handlePoint (const Item& item) const noexcept
{
    return onCircle (applied.centre, base * item.radialValue, item.angle);
}

PopoutRing::Event PopoutRing::open (std::uint16_t newOwner, const Layout& layout, const nodekit::ShapeRegistry& shapes)
{
    // The drag test comes first, so a request during a drag never reaches applyLayout and the
    // dragged item keeps its values.
    if (currentState == draggingState || !applyLayout (layout, shapes))
        return eventOf (Refused);
    const bool wasOpen = currentState == openState;
    ownerId = newOwner;
    currentState = openState;
    return eventOf (wasOpen ? Reopened : Opened);
}

PopoutRing::Event PopoutRing::relayout (const Layout& layout, const nodekit::ShapeRegistry& shapes)
{
    if (currentState == closedState)
        return eventOf (Refused);
    if (currentState == openState)
        return eventOf (applyLayout (layout, shapes) ? Relaid : Refused);

    // A drag keeps going only on a layout that leaves its item's range alone.
    if (active < 0 || active >= layout.itemCount)
        return eventOf (Refused);
    const auto& now = applied.items[(size_t) active];
    const auto& next = layout.items[(size_t) active];
    // The running drag still uses the filter and range copied at the press, so a different range
    // would no longer match them.
    if (now.radial != next.radial || !sameBits (now.radialMin, next.radialMin) ||
        !sameBits (now.radialMax, next.radialMax))
        return eventOf (Refused);
    // Copied out first because applyLayout overwrites the items. The values from the press are
    // kept as well, so cancel can still restore them.
    const float liveAngle = now.angle, liveRadial = now.radialValue;
    if (!applyLayout (layout, shapes))
        return eventOf (Refused);
    applied.items[(size_t) active].angle = liveAngle;
    applied.items[(size_t) active].radialValue = liveRadial;
    return eventOf (Relaid);
}

// Looks at the panel first, then the handles, then the rings, so a handle covered by the panel
// cannot be grabbed. 0xFF stands for no item.
PopoutRing::Hit PopoutRing::hitTest (Point p) const noexcept
{
    Hit result;
    if (currentState == closedState || !finite (p.x) || !finite (p.y))
        return result;
    if (panelRect.w > 0.0f && panelRect.h > 0.0f && rectContains (panelRect, p))
        return { panelHit, 0xFF };

    float nearest = hit * hit;
    bool found = false;
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        // Handles that are not drawn cannot be grabbed, though their rings still can.
        if (!(item.handleColour.alpha > 0.0f))
            continue;
        const auto h = handlePoint (item);
        const float d2 = (p.x - h.x) * (p.x - h.x) + (p.y - h.y) * (p.y - h.y);
        if (d2 <= hit * hit && (!found || d2 < nearest))
        {
            found = true;
            nearest = d2;
            result = { handleHit, (std::uint8_t) i };
        }
    }
    if (found)
        return result;

    const float d = distance (applied.centre, p);
    float smallest = 0.0f;
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        // Among the rings that contain the point the one with the smallest reach wins, otherwise a
        // wide ring would hide those inside it. At base 60, a point 20 from the centre is within
        // reaches of 0.5 and 1, and 0.5 is chosen.
        if (d <= item.reach * base && (result.kind != ringHit || item.reach < smallest))
        {
            smallest = item.reach;
            result = { ringHit, (std::uint8_t) i };
        }
    }
    return result;
}

PopoutRing::Event PopoutRing::press (Point p, int modifiers)
{
    if (currentState != openState || !finite (p.x) || !finite (p.y))
        return eventOf (None);
    const auto h = hitTest (p);
    const float d = distance (applied.centre, p) / base;
    const bool inDead = d < applied.deadZone;

    if (h.kind == panelHit)
        return eventOf (PanelPressed);
    // A press outside closes the ring and marks the event as pass-through, so the caller can hand
    // the click on.
    if (h.kind == outside)
    {
        currentState = closedState;
        auto event = eventOf (Closed);
        event.closes = 1;
        event.passThrough = 1;
        return event;
    }
    // Applies to rings alone: a handle resting in the dead zone, as at a radial value of 0, can
    // still be dragged out.
    if (h.kind == ringHit && inDead)
    {
        auto event = eventOf (CentrePressed);
        event.item = h.item;
        return event;
    }

    active = h.item;
    const auto& item = applied.items[(size_t) active];
    pressAngle = item.angle;
    pressRadial = item.radialValue;
    const bool onHandle = h.kind == handleHit;
    const float towards = pointerAngle (applied.centre, p);
    angleFilter = { item.angleFilter, item.angleUser, 0.0f, 1.0f, true, modifiers };
    // The anchor is where the pointer starts and the grab is the value the item starts from. On a
    // handle they differ, so it keeps its offset: an item at 0.25 grabbed at 0.27 is at 0.35 once
    // the pointer reaches 0.37. On a ring they are equal and the item jumps to the pointer. In the
    // dead zone the item's own angle serves for both.
    anchorAngle = inDead ? item.angle : towards;
    grabAngle = (onHandle || inDead) ? item.angle : towards;
    pointerAngleNow = anchorAngle;
    angleActive = true;
    radialActive = false;
    if (item.radial)
    {
        radialFilter = { item.radialFilter, item.radialUser, item.radialMin, item.radialMax, false, modifiers };
        anchorRadius = d;
        grabRadial = onHandle ? item.radialValue : d;
        pointerRadius = d;
        radialActive = true;
    }
    currentState = draggingState;
    // Runs a first step at once, so a press on a ring already moves the item and the event carries
    // the filtered values.
    return dragStep (p, modifiers, DragBegan);
}

PopoutRing::Event PopoutRing::dragStep (Point p, int modifiers, std::uint8_t kind)
{
    angleFilter.modifiers = modifiers;
    radialFilter.modifiers = modifiers;
    auto& item = applied.items[(size_t) active];
    const float d = distance (applied.centre, p) / base;
    // Near the centre a tiny movement would swing the angle widely, so inside the dead zone the
    // last direction stays.
    if (d >= applied.deadZone && angleActive)
        pointerAngleNow = pointerAngle (applied.centre, p);
    if (item.radial && radialActive)
        pointerRadius = d;
    // Worked out from the press each time rather than from the previous step, so snapping by the
    // filter does not build up, and a pointer leaving a snap position moves the item freely again.
    item.angle = applyFilter (pointerAngleNow - anchorAngle + grabAngle, angleFilter);
    if (item.radial)
        item.radialValue = applyFilter (pointerRadius - anchorRadius + grabRadial, radialFilter);

    auto event = eventOf (kind);
    event.item = (std::uint8_t) active;
    event.angle = item.angle;
    event.radial = item.radialValue;
    return event;
}

PopoutRing::Event PopoutRing::drag (Point p, int modifiers)
{
    if (currentState != draggingState || !finite (p.x) || !finite (p.y))
        return eventOf (None);
    return dragStep (p, modifiers, Dragged);
}

PopoutRing::Event PopoutRing::release()
{
    if (currentState != draggingState)
        return eventOf (None);
    const auto& item = applied.items[(size_t) active];
    auto event = eventOf (DragEnded);
    event.item = (std::uint8_t) active;
    event.angle = item.angle;
    event.radial = item.radialValue;
    // Compared with the values at the press, so a drag that returns to its exact start counts as
    // unchanged.
    event.changed = (!sameBits (item.angle, pressAngle) || !sameBits (item.radialValue, pressRadial)) ? 1 : 0;
    event.closes = applied.closeOnRelease ? 1 : 0;
    currentState = applied.closeOnRelease ? closedState : openState;
    active = -1;
    angleActive = radialActive = false;
    return event;
}

PopoutRing::Event PopoutRing::close()
{
    if (currentState == draggingState)
    {
        // Closing during a drag keeps the dragged values and reports one DragEnded event that also
        // closes, not a separate Closed event.
        auto event = release();
        event.closes = 1;
        currentState = closedState;
        return event;
    }
    if (currentState == openState)
    {
        currentState = closedState;
        auto event = eventOf (Closed);
        event.closes = 1;
        return event;
    }
    return eventOf (None);
}

// Undoes a drag by putting back the values from the press, and closes whatever closeOnRelease
// says. Without a drag it does the same as close.
PopoutRing::Event PopoutRing::cancel()
{
    if (currentState == draggingState)
    {
        auto& item = applied.items[(size_t) active];
        item.angle = pressAngle;
        item.radialValue = pressRadial;
        auto event = eventOf (DragCancelled);
        event.item = (std::uint8_t) active;
        event.angle = pressAngle;
        event.radial = pressRadial;
        event.closes = 1;
        currentState = closedState;
        active = -1;
        angleActive = radialActive = false;
        return event;
    }
    return close();
}

//==============================================================================
std::size_t PopoutRing::buildDrawList (nodekit::DrawList& list, const nodekit::ShapeRegistry& shapes) const noexcept
{
    // Cleared before the early returns, so the caller does not see nodes or flags of an earlier
    // build.
    list.count = 0;
    list.overflow = 0;
    list.invalid = 0;
    if (currentState == closedState)
        return 0;
    bool valid = shapes.at (applied.handleShape) != nullptr;
    for (int i = 0; i < applied.itemCount && valid; ++i)
        valid = finite (applied.items[(size_t) i].angle) && finite (applied.items[(size_t) i].radialValue);
    if (!valid)
    {
        list.invalid = 1;
        return 0;
    }

    std::size_t produced = 0;
    auto emit = [&] (Point at, const Colour& colour, float radius, float width, std::uint16_t shapeOrTurn,
                     std::uint8_t style, std::uint8_t role)
    {
        // Counted before the capacity check, so the return value is the size needed even when the
        // list is full or has no storage.
        ++produced;
        if (list.items == nullptr || list.count >= list.capacity)
        {
            list.overflow = 1;
            return;
        }
        auto& node = list.items[list.count++];
        node = {};
        node.x = at.x;
        node.y = at.y;
        node.colour = colour;
        node.radius = radius;
        node.width = width;
        node.node = ownerId;
        node.shapeOrTurn = shapeOrTurn;
        node.style = style;
        node.pass = role;
        node.layer = 4;
    };

    const auto centre = applied.centre;
    if (applied.backdropColour.alpha > 0.0f)
        emit (centre, applied.backdropColour, base * 1.15f, 0.0f, 0, nodekit::glowDisc, 0);
    // Rings, spokes and handles have a loop each, so all rings precede all spokes and all spokes
    // precede all handles in the list. With the backdrop, four items give at most 13 nodes.
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        if (item.ringColour.alpha > 0.0f)
            emit (centre, item.ringColour, item.size * base, applied.ringStroke, 0, nodekit::circleOutline, 1);
    }
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        if (item.handleColour.alpha > 0.0f)
            emit (centre, item.handleColour, base * item.radialValue, applied.spokeStroke,
                  nodekit::angleToTurn16 (item.angle), nodekit::directionLine, 3);
    }
    for (int i = 0; i < applied.itemCount; ++i)
    {
        const auto& item = applied.items[(size_t) i];
        if (item.handleColour.alpha > 0.0f)
            emit (handlePoint (item), item.handleColour, handle, 0.0f, applied.handleShape, nodekit::shapeFill, 4);
    }
    return produced;
}

} // namespace eqkit::view
