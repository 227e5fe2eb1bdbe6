#pragma once

#include "chain/NodeKit.h"

#include <array>
#include <cstdint>

namespace eqkit::view
{

// The gesture and geometry core of a node pop-out: a ring of up to four items around a point, a
// panel placed beside it, and a closed / open / dragging state machine that turns pointer motion
// into an item's angle (a fraction of a turn, wrapping) and radial value (clamped). Plain state
// without drawing or windowing: every operation returns an Event that the owner interprets.
// Message thread; allocates nothing.
class PopoutRing
{
public:
    using Colour = nodekit::Colour4;

    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    struct Rect
    {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
    };

    /** Filters a value given the latest modifier flags (bit value 1 is Shift) and a user word. */
    using FilterFunction = float (*) (float value, int modifiers, std::uint64_t user);

    struct Item
    {
        float size = 1.0f;
        float reach = 1.0f;
        bool radial = false;
        float radialMin = 0.25f;
        float radialMax = 1.0f;
        float angle = 0.0f;
        float radialValue = 0.84f;
        Colour ringColour;
        Colour handleColour;
        FilterFunction angleFilter = nullptr;
        std::uint64_t angleUser = 0;
        FilterFunction radialFilter = nullptr;
        std::uint64_t radialUser = 0;
    };

    struct Layout
    {
        Point centre;
        float nodeRadius = 5.0f;
        float uiScale = 1.0f;
        Rect area;
        std::uint8_t itemCount = 0;
        std::array<Item, 4> items;
        float panelWidth = 0.0f;
        float panelHeight = 0.0f;
        float panelGap = 8.0f;
        float areaInset = 4.0f;
        float deadZone = 0.12f;
        bool closeOnRelease = true;
        std::uint16_t handleShape = 0;
        Colour backdropColour;
        float ringStroke = 1.4f;
        float spokeStroke = 2.4f;

        Layout();
    };

    struct Filter
    {
        FilterFunction function = nullptr;
        std::uint64_t user = 0;
        float min = 0.0f;
        float max = 1.0f;
        bool wrap = false;
        int modifiers = 0;
    };

    enum HitKind : std::uint8_t
    {
        outside = 0,
        panelHit = 1,
        handleHit = 2,
        ringHit = 3
    };

    struct Hit
    {
        std::uint8_t kind = outside;
        std::uint8_t item = 0xFF;
    };

    enum EventKind : std::uint8_t
    {
        None = 0,
        Opened = 1,
        Reopened = 2,
        Relaid = 3,
        Closed = 4,
        DragBegan = 5,
        Dragged = 6,
        DragEnded = 7,
        DragCancelled = 8,
        PanelPressed = 9,
        CentrePressed = 10,
        Refused = 11
    };

    struct Event
    {
        std::uint8_t kind = None;
        std::uint8_t item = 0xFF;
        std::uint8_t closes = 0;
        std::uint8_t passThrough = 0;
        std::uint8_t changed = 0;
        std::uint8_t pad = 0;
        std::uint16_t owner = 0;
        float angle = 0.0f;
        float radial = 0.0f;
    };

    enum State : std::uint8_t
    {
        closedState = 0,
        openState = 1,
        draggingState = 2
    };

    /** Opens on a layout for an owner; refused while dragging or for a layout it cannot apply. */
    Event open (std::uint16_t ownerId, const Layout& layout, const nodekit::ShapeRegistry& shapes);
    /** Applies a new layout while open; during a drag only one that keeps the dragged item's range. */
    Event relayout (const Layout& layout, const nodekit::ShapeRegistry& shapes);
    Hit hitTest (Point p) const noexcept;
    Event press (Point p, int modifiers);
    Event drag (Point p, int modifiers);
    Event release();
    Event close();
    Event cancel();

    /** The ring as draw records (backdrop, rings, spokes, handles); returns how many were produced,
        stored or not. */
    std::size_t buildDrawList (nodekit::DrawList& list, const nodekit::ShapeRegistry& shapes) const noexcept;

    std::uint8_t state() const noexcept { return currentState; }
    std::uint16_t owner() const noexcept { return ownerId; }
    Rect panel() const noexcept { return panelRect; }
    float baseRadius() const noexcept { return base; }
    float handleRadius() const noexcept { return handle; }
    float hitRadius() const noexcept { return hit; }
    float extent() const noexcept { return reachExtent; }
    float shapeScale() const noexcept { return handleScale; }
    int activeItem() const noexcept { return active; }
    const Layout& layout() const noexcept { return applied; }
    const Item& item (int index) const noexcept { return applied.items[(size_t) (index & 3)]; }

    /** Where the panel goes: below, above, right or left of the anchor, else the least covering of
        those and the area's inset corners. */
    static Rect placePanel (Point anchor, float extent, float width, float height, Rect area, float inset, float gap);

private:
    bool applyLayout (const Layout& layout, const nodekit::ShapeRegistry& shapes);
    Event dragStep (Point p, int modifiers, std::uint8_t kind);
    Event eventOf (std::uint8_t kind) const noexcept;
    Point handlePoint (const Item& item) const noexcept;

    Layout applied;
    float base = 0.0f, handle = 0.0f, hit = 0.0f, reachExtent = 0.0f;
    Rect panelRect;
    float handleScale = 1.0f;
    std::uint8_t currentState = closedState;
    std::uint16_t ownerId = 0;
    int active = -1;
    float anchorAngle = 0.0f, grabAngle = 0.0f, pointerAngleNow = 0.0f;
    bool angleActive = false;
    Filter angleFilter;
    float anchorRadius = 0.0f, grabRadial = 0.0f, pointerRadius = 0.0f;
    bool radialActive = false;
    Filter radialFilter;
    float pressAngle = 0.0f, pressRadial = 0.0f;
};

/** Sets the four item slots of a layout to their defaults: size and reach 1, not radial, range 0.25
    to 1, angle 0, radial value 0.84, no colours, no filters. */
void initPopoutState (PopoutRing::Layout& layout) noexcept;

/** x minus its floor, 1 folded to 0; a non-finite x gives 0. */
float wrapUnit (float x) noexcept;
/** The direction from the centre to the point in turns, 0 up and clockwise; 0 for non-finite input. */
float pointerAngle (PopoutRing::Point centre, PopoutRing::Point point) noexcept;
/** Wraps or clamps the value, runs the filter's function and wraps or clamps again. */
float applyFilter (float value, const PopoutRing::Filter& filter) noexcept;
/** Half-open containment: x in [rx, rx + w), y in [ry, ry + h). */
bool rectContains (PopoutRing::Rect rect, PopoutRing::Point point) noexcept;

} // namespace eqkit::view
