/*
 * Edits one band's placement (a direction and an amount) and its type in a pop-out over the
 * owner's view. Pointer, key and close calls go to a PopoutRing, and Impl::applyEvent turns the
 * event it returns into changes to a local band copy and into owner callbacks. Placement changes
 * are bracketed by onEditBegin and onEditEnd, with the begin held back until a value really
 * differs. A private engine computes one response curve per type from that band copy, and paint
 * draws ring, letters and panel from the same state. Presses have no effect until open() has
 * succeeded.
 */
#include "ui/NodePopoutOverlay.h"

#include "chain/SignalPrimitives.h"
#include "editor/NodePainter.h"
#include "eqkit/Engine.h"
#include "ui/FontShim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eqkit::view
{

// The order must match the index returned by placementQuadrant, which snapping and the lit letter
// use to look up a row. The last two values are the letter's offset from the ring centre with y
// growing downwards, so Mid at 90 degrees sits at the top.
const std::array<PlacementDirection, 4> placementDirections{ {
    { 0.0f, 'L', "Left", -1.0f, 0.0f },
    { 90.0f, 'M', "Mid", 0.0f, -1.0f },
    { 180.0f, 'R', "Right", 1.0f, 0.0f },
    { 270.0f, 'S', "Side", 0.0f, 1.0f },
} };

// The position in this table is the cell number in the panel, counted left to right in two
// columns. It differs from the type number after the gap (cell 9 is type 12), so code must go
// through the type field and not use the cell as a type.
const std::array<PopoutType, 13> popoutTypes{ {
    { 0, "Bell" },
    { 1, "Low Shelf" },
    { 2, "High Shelf" },
    { 3, "Low Pass" },
    { 4, "High Pass" },
    { 5, "Notch" },
    { 6, "Band Pass" },
    { 7, "All Pass" },
    { 8, "Tilt Shelf" },
    { 12, "Diode" },
    { 13, "Sallen-Key" },
    { 14, "Transistor" },
    { 15, "Vowel Bell" },
} };

namespace
{
    // Must stay equal to the Vowel Bell number in popoutTypes, or the centring below would act on
    // another type.
    constexpr int vowelBell = 15;
    constexpr int shiftBit = 1;
    constexpr int thumbnailPoints = 72;
    constexpr int typeCount = (int) popoutTypes.size();
    constexpr float panelWidth = 312.0f;
    // Room for the grid of typeCellAt: 28 above it, seven rows of 48 and 6 below make 370, as 6 +
    // 2 x 150 + 6 makes the width 312. A 15th type would need another row.
    constexpr float panelHeight = 370.0f;

    // NaN counts as full weight, as it would otherwise pass through clamp unchanged; infinities
    // end at 0 or 1.
    float unitWeight (float w) noexcept
    {
        return std::isnan (w) ? 1.0f : std::clamp (w, 0.0f, 1.0f);
    }

    // Compares the stored bits, so a NaN matches an identical NaN, while 0.0 and -0.0 count as
    // different.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // A Vowel Bell with its three formant controls all at zero would be silent: it starts centred.
    void centreSilentVowel (eqkit::BandParams& band) noexcept
    {
        if (band.type == vowelBell && band.aux1 == 0.0f && band.aux2 == 0.0f && band.aux3 == 0.0f)
            band.aux1 = band.aux2 = band.aux3 = 0.5f;
    }

    float angleFilter (float value, int modifiers, std::uint64_t)
    {
        return snapPlacementAngle (value, modifiers);
    }
    float amountFilter (float value, int modifiers, std::uint64_t)
    {
        return snapPlacementAmount (value, modifiers);
    }

    struct Rgb
    {
        float r, g, b;
    };

    // The handle's hue by direction, in the order Mid, Right, Side, Left (clockwise from the top).
    constexpr std::array<Rgb, 4> directionColours{ {
        { 0.62f, 0.45f, 1.0f },
        { 1.0f, 0.44f, 0.68f },
        { 0.3f, 0.82f, 0.95f },
        { 1.0f, 0.72f, 0.28f },
    } };
    constexpr Rgb neutralColour{ 0.78f, 0.80f, 0.86f };
    constexpr nodekit::Colour4 offColour{ 0.55f, 0.57f, 0.62f, 0.35f };
} // namespace

// Reduces a phase and two weights to the heavier side and how far it leads. Phase 90 with weights
// 0.25 and 1 gives direction 270, because the second weight is heavier, and amount 0.75.
PlacementSummary placementSummary (float ringPhase, float weightA, float weightB) noexcept
{
    const float a = unitWeight (weightA), b = unitWeight (weightB);
    PlacementSummary s;
    s.direction = shaper::wrapDegrees (ringPhase);
    if (a < b)
        s.direction = shaper::wrapDegrees (s.direction + 180.0f);
    s.amount = std::abs (a - b);
    // Also true when both weights are zero, so a caller that tells Off from Stereo has to test off
    // first.
    s.equal = a == b;
    s.off = a == 0.0f && b == 0.0f;
    return s;
}

// Each direction owns the 90 degrees around it, and a boundary belongs to the next one: 45 gives 1
// (Mid). Index 0 (Left) spans the wrap, so 350 and 10 both give 0.
int placementQuadrant (float degrees) noexcept
{
    const float d = shaper::wrapDegrees (degrees);
    if (d < 45.0f)
        return 0;
    if (d < 135.0f)
        return 1;
    if (d < 225.0f)
        return 2;
    if (d < 315.0f)
        return 3;
    return 0;
}

// Turns degrees into the ring's share of a turn, which starts at Mid: 90 gives 0, 180 gives 0.25,
// and 0 gives -0.25, which becomes 0.75.
float ringFraction (float degrees) noexcept
{
    float f = (shaper::wrapDegrees (degrees) - 90.0f) / 360.0f;
    if (f < 0.0f)
        f += 1.0f;
    // Adding 1 to a tiny negative value can round to exactly 1, so that case is folded to 0 and
    // the result stays below 1.
    return f < 1.0f ? f : 0.0f;
}

// Without Shift, a fraction moves to the nearest of the four directions: 0.3 is 198 degrees, which
// falls to Right (180) and comes back as 0.25. With Shift, or for a value that is not finite, the
// input is returned as it is.
float snapPlacementAngle (float fraction, int modifiers) noexcept
{
    if (!std::isfinite (fraction) || (modifiers & shiftBit) != 0)
        return fraction;
    return ringFraction (placementDirections[(size_t) placementQuadrant (fraction * 360.0f + 90.0f)].degrees);
}

// Without Shift the amount is all or nothing, with 0.5 already counting as 1; Shift lets values in
// between through.
float snapPlacementAmount (float value, int modifiers) noexcept
{
    if (!std::isfinite (value) || (modifiers & shiftBit) != 0)
        return value;
    return std::clamp (value, 0.0f, 1.0f) < 0.5f ? 0.0f : 1.0f;
}

// Names the two neighbouring directions and the share of the way from the first to the second.
// Phase 120 with weights 1 and 0.5 is a third of the way from Mid to Right at half amount:
// "Mid-Right 33% @ 50%".
juce::String placementText (float ringPhase, float weightA, float weightB)
{
    const auto s = placementSummary (ringPhase, weightA, weightB);
    if (s.off)
        return "Off";
    if (s.equal)
        return "Stereo";
    static const char* const names[]{ "Mid", "Right", "Side", "Left" };
    // Counted in quarter turns from Mid, to match the order of names; the modulo below lets Left
    // lead back to Mid, so 3.5 reads as Left-Mid.
    const float f = shaper::wrapDegrees (s.direction - 90.0f) / 90.0f;
    const int g = (int) std::floor (f);
    const juce::String first = names[g % 4], second = names[(g + 1) % 4];
    juce::String text;
    if (f - (float) g < 0.0001f)
        text = first;
    else
    {
        // A share that rounds to 0 or 100 is written as <1% or >99%, so a placement slightly off a
        // direction is not shown as exactly on it.
        const int h = (int) std::lround ((f - (float) g) * 100.0f);
        if (h >= 100)
            text = first + "-" + second + " >99%";
        else if (h <= 0)
            text = first + "-" + second + " <1%";
        else
            text = first + "-" + second + " " + juce::String (h) + "%";
    }
    if (s.amount < 1.0f)
        text << " @ " << (int) std::lround (s.amount * 100.0f) << "%";
    return text;
}

// Takes a point relative to the panel's top left corner. (170, 80) lies 164 and 52 into the grid,
// so column 1 and row 1 give cell 3. The 14th place in the grid has no type and gives -1, like a
// point outside.
int typeCellAt (float x, float y) noexcept
{
    if (!std::isfinite (x) || !std::isfinite (y))
        return -1;
    const float u = x - 6.0f, v = y - 28.0f;
    if (u < 0.0f || v < 0.0f || u >= 300.0f || v >= 336.0f)
        return -1;
    const int cell = (int) std::floor (u / 150.0f) + 2 * (int) std::floor (v / 48.0f);
    return cell < typeCount ? cell : -1;
}

//==============================================================================
struct NodePopoutOverlay::Impl
{
    explicit Impl (NodePopoutOverlay& o)
        : owner (o)
    {
        const auto builtIn = nodekit::registerBuiltinShapes (shapes);
        // A negative id would wrap to a large number in the unsigned cast, so it is raised to 0
        // first.
        disc = (std::uint16_t) std::max<int> (builtIn.disc, 0);
        roundedSquare = (std::uint16_t) std::max<int> (builtIn.roundedSquare, 0);
        triangle = (std::uint16_t) std::max<int> (builtIn.triangle, 0);
        engine.prepare (rate, 0, 2);
        // Spaces the points evenly on a logarithmic scale, from 20 at the first to 20000 at the
        // last.
        for (int i = 0; i < thumbnailPoints; ++i)
            frequencies[(size_t) i] = 20.0f * std::pow (1000.0f, (float) i / (float) (thumbnailPoints - 1));
    }

    // Builds the whole ring layout from the current band, anchor, radius and component size. It
    // holds no state of its own, so whoever changes one of these has to pass a new layout to the
    // ring. The single item's angle is the direction and its radial value is the amount.
    PopoutRing::Layout ringLayout() const
    {
        PopoutRing::Layout layout; // its item slots start from their defaults
        layout.centre = { anchor.x, anchor.y };
        layout.nodeRadius = nodeRadius;
        layout.uiScale = 1.0f;
        layout.area = { 0.0f, 0.0f, (float) owner.getWidth(), (float) owner.getHeight() };
        layout.itemCount = 1;
        auto& item = layout.items[0];
        item.size = 1.0f;
        item.reach = 1.12f;
        item.radial = true;
        item.radialMin = 0.0f;
        item.radialMax = 1.0f;
        item.ringColour = { 0.85f, 0.87f, 0.95f, 0.34f };
        item.angleFilter = angleFilter;
        item.radialFilter = amountFilter;

        const auto s = placementSummary (band.ringphi, band.linka, band.linkb);
        // If one of the three values is not finite, the item keeps its default angle and amount.
        if (std::isfinite (band.ringphi) && std::isfinite (band.linka) && std::isfinite (band.linkb))
        {
            item.angle = ringFraction (s.direction);
            item.radialValue = std::clamp (s.amount, 0.0f, 1.0f);
        }
        if (s.off)
            item.handleColour = offColour;
        else
        {
            // Picks the two hues around the direction and the mix between them: 135 degrees gives
            // 0.5, halfway from Mid to Right. The amount then fades that hue towards neutral, so
            // equal weights give the plain neutral colour.
            const float f = shaper::wrapDegrees (s.direction - 90.0f) / 90.0f;
            const int q = (int) std::floor (f);
            const float t = f - (float) q;
            const auto& from = directionColours[(size_t) (q % 4)];
            const auto& to = directionColours[(size_t) ((q + 1) % 4)];
            const float amount = std::clamp (s.amount, 0.0f, 1.0f);
            auto channel = [t, amount] (float lo, float hi, float neutral)
            {
                const float mixed = lo + (hi - lo) * t;
                return neutral + (mixed - neutral) * amount;
            };
            item.handleColour = { channel (from.r, to.r, neutralColour.r), channel (from.g, to.g, neutralColour.g),
                                  channel (from.b, to.b, neutralColour.b), 1.0f };
        }
        layout.panelWidth = panelWidth;
        layout.panelHeight = panelHeight;
        layout.panelGap = 8.0f;
        layout.areaInset = 4.0f;
        layout.deadZone = 0.12f;
        layout.closeOnRelease = true;
        layout.handleShape = disc;
        layout.backdropColour = { 0.03f, 0.03f, 0.05f, 0.72f };
        layout.ringStroke = 1.4f;
        layout.spokeStroke = 2.4f;
        return layout;
    }

    // Gives each type its own engine band, loaded with the current settings and only the type
    // swapped. All bands are set first, then committed once, then read, so the curves belong to
    // the same settings. Call it after a change to the band or the rate while the pop-out is open.
    void refreshThumbnails()
    {
        for (int i = 0; i < typeCount; ++i)
        {
            auto copy = band;
            copy.type = popoutTypes[(size_t) i].type;
            // A switched-off band still has to show what each type would do.
            copy.on = true;
            centreSilentVowel (copy);
            engine.setBandParams (i, copy);
        }
        engine.commitBands();
        for (int i = 0; i < typeCount; ++i)
            engine.bandResponse (i, frequencies.data(), responseA[(size_t) i].data(), responseB[(size_t) i].data(),
                                 thumbnailPoints);
        thumbnailsValid = true;
    }

    void notifyClosed()
    {
        hoverCell = -1;
        owner.repaint();
        if (owner.onClosed)
            owner.onClosed();
    }

    // Applies one pair of ring values to the band and reports it. A pair with the same bits as the
    // last one, or one that is not finite, is dropped, which keeps a press that leaves the handle
    // in place from starting an edit.
    void applyPlacement (const PopoutRing::Event& event)
    {
        if ((sameBits (event.angle, lastApplied[0]) && sameBits (event.radial, lastApplied[1])) ||
            !std::isfinite (event.angle) || !std::isfinite (event.radial))
            return;
        // The reverse of ringFraction: 0.25 gives 180, which is Right.
        const float theta = shaper::wrapDegrees (event.angle * 360.0f + 90.0f);
        const float amount = std::clamp (event.radial, 0.0f, 1.0f);
        lastApplied = { event.angle, event.radial };
        // The begin is sent once per drag, before the first change is reported, and DragEnded or
        // DragCancelled sends the matching end.
        if (!placementEditOpen)
        {
            placementEditOpen = true;
            if (owner.onEditBegin)
                owner.onEditBegin (PopoutEdit::Placement);
        }
        // Stores the placement in one fixed form, with the first weight at 1 and the second below
        // or equal to it. placementSummary then needs no half turn and reads the same direction
        // back: amount 0.75 is stored as 1 and 0.25.
        band.ringphi = theta;
        band.linka = 1.0f;
        band.linkb = 1.0f - amount;
        refreshThumbnails();
        if (owner.onPlacementChanged)
            owner.onPlacementChanged (theta, 1.0f, 1.0f - amount);
    }

    // The one place where ring events take effect. The point is the pointer position that belongs
    // to the event; type cells and onPassThrough use it.
    void applyEvent (const PopoutRing::Event& event, juce::Point<float> point)
    {
        switch (event.kind)
        {
        case PopoutRing::Closed:
            notifyClosed();
            // Sent after notifyClosed, so the owner has already heard of the closing when it
            // handles the press itself.
            if (event.passThrough != 0 && owner.onPassThrough)
                owner.onPassThrough (point);
            break;
        case PopoutRing::DragBegan:
            // The old placement must be saved before applyPlacement overwrites the band, as a
            // cancelled drag returns to it. Starting lastApplied from the values before the press
            // makes the first comparison tell whether the press moved the handle.
            savedPlacement = { band.ringphi, band.linka, band.linkb };
            lastApplied = pressValues;
            placementEditOpen = false;
            applyPlacement (event);
            break;
        case PopoutRing::Dragged:
            applyPlacement (event);
            break;
        case PopoutRing::DragEnded:
            if (placementEditOpen)
            {
                placementEditOpen = false;
                if (owner.onEditEnd)
                    owner.onEditEnd (PopoutEdit::Placement);
            }
            if (event.closes != 0)
                notifyClosed();
            break;
        case PopoutRing::DragCancelled:
            // The old values are reported before the end is sent, so the restoring belongs to the
            // same edit. A drag that changed nothing has no open edit and skips this.
            if (placementEditOpen)
            {
                band.ringphi = savedPlacement[0];
                band.linka = savedPlacement[1];
                band.linkb = savedPlacement[2];
                refreshThumbnails();
                if (owner.onPlacementChanged)
                    owner.onPlacementChanged (savedPlacement[0], savedPlacement[1], savedPlacement[2]);
                placementEditOpen = false;
                if (owner.onEditEnd)
                    owner.onEditEnd (PopoutEdit::Placement);
            }
            notifyClosed();
            break;
        case PopoutRing::PanelPressed:
        {
            // typeCellAt works from the panel's corner, so the point is made relative to it. A
            // press between the grid and the panel's edge gives -1 and changes nothing.
            const auto panel = ring.panel();
            const int cell = typeCellAt (point.x - panel.x, point.y - panel.y);
            if (cell >= 0)
            {
                band.type = popoutTypes[(size_t) cell].type;
                centreSilentVowel (band);
                if (owner.onEditBegin)
                    owner.onEditBegin (PopoutEdit::Type);
                // Passes the whole band and not just the type, because centring a silent vowel may
                // have changed its aux values too.
                if (owner.onTypeChosen)
                    owner.onTypeChosen (band);
                if (owner.onEditEnd)
                    owner.onEditEnd (PopoutEdit::Type);
            }
            break;
        }
        default:
            break;
        }
        owner.repaint();
    }

    NodePopoutOverlay& owner;
    nodekit::ShapeRegistry shapes;
    std::uint16_t disc = 0, roundedSquare = 0, triangle = 0;
    PopoutRing ring;
    eqkit::Engine engine{ eqkit::EngineConfig{ typeCount, 2, 0 } };
    double rate = 48000.0;
    // Set by the first refresh and not cleared later; until then the panel draws names without
    // curves.
    bool thumbnailsValid = false;
    std::array<float, thumbnailPoints> frequencies{};
    std::array<std::array<float, thumbnailPoints>, typeCount> responseA{}, responseB{};
    eqkit::BandParams band;
    int ownerId = -1;
    juce::Point<float> anchor;
    float nodeRadius = 6.0f;
    // The last position seen, for calls that bring none: close, dismiss and a change of modifier
    // keys.
    juce::Point<float> pointer;
    int hoverCell = -1;
    bool placementEditOpen = false;
    // Ring angle and amount: pressValues as they stood just before a press, lastApplied as they
    // last went into the band.
    std::array<float, 2> pressValues{}, lastApplied{};
    // ringphi, linka and linkb as they were when the drag began, in that order.
    std::array<float, 3> savedPlacement{ 90.0f, 1.0f, 1.0f };
};

//==============================================================================
NodePopoutOverlay::NodePopoutOverlay()
    : impl (std::make_unique<Impl> (*this))
{
    setWantsKeyboardFocus (true);
}

// Ends a placement edit still open, so that the owner is not left with a begin without an end. The
// values reached so far are kept.
NodePopoutOverlay::~NodePopoutOverlay()
{
    if (impl->placementEditOpen)
    {
        impl->placementEditOpen = false;
        if (onEditEnd)
            onEditEnd (PopoutEdit::Placement);
    }
}

// Returns false and leaves the band, owner, anchor and radius as they were if the input is
// unusable, a drag is running or the ring refuses. The id is limited because the ring takes it as
// 16 bits.
bool NodePopoutOverlay::open (int ownerId, juce::Point<float> anchor, float nodeRadius, const eqkit::BandParams& band)
{
    auto& d = *impl;
    if (!std::isfinite (anchor.x) || !std::isfinite (anchor.y) || !std::isfinite (nodeRadius) || !(nodeRadius > 0.0f) ||
        ownerId > 65534 || d.ring.state() == PopoutRing::draggingState)
        return false;
    // ringLayout reads these members, so they must hold the new values before the ring is asked;
    // the copies bring the old ones back on refusal.
    const auto keptBand = d.band;
    const int keptOwner = d.ownerId;
    const auto keptAnchor = d.anchor;
    const float keptRadius = d.nodeRadius;
    d.band = band;
    d.ownerId = ownerId;
    d.anchor = anchor;
    d.nodeRadius = nodeRadius;
    const auto event = d.ring.open ((std::uint16_t) std::max (ownerId, 0), d.ringLayout(), d.shapes);
    if (event.kind == PopoutRing::Refused)
    {
        d.band = keptBand;
        d.ownerId = keptOwner;
        d.anchor = keptAnchor;
        d.nodeRadius = keptRadius;
        return false;
    }
    d.refreshThumbnails();
    d.hoverCell = -1;
    // JUCE expects a component to be showing when it takes the focus, which is what brings Escape
    // to keyPressed.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
    return true;
}

// While closed, the band is just stored; the curves wait for open(), which takes a band of its own
// and computes them.
void NodePopoutOverlay::setBand (const eqkit::BandParams& band)
{
    auto& d = *impl;
    d.band = band;
    if (!isOpen())
        return;
    d.refreshThumbnails();
    // A running drag keeps its layout, so a band sent back by the owner in answer to
    // onPlacementChanged does not reset the ring under the pointer.
    if (!isDragging())
        d.ring.relayout (d.ringLayout(), d.shapes);
    repaint();
}

// Ignores a rate that is not finite, not positive or unchanged. While closed, only the engine is
// told, as open() computes the curves anyway.
void NodePopoutOverlay::setSampleRate (double rate)
{
    auto& d = *impl;
    if (!std::isfinite (rate) || !(rate > 0.0) || rate == d.rate)
        return;
    d.rate = rate;
    d.engine.setSampleRate (rate);
    if (isOpen())
        d.refreshThumbnails();
}

void NodePopoutOverlay::close()
{
    impl->applyEvent (impl->ring.close(), impl->pointer);
}

// Cancels instead of closing, so a drag in progress goes back to its old placement. The result
// tells whether there was anything to cancel.
bool NodePopoutOverlay::dismiss()
{
    const auto event = impl->ring.cancel();
    if (event.kind == PopoutRing::None)
        return false;
    impl->applyEvent (event, impl->pointer);
    return true;
}

bool NodePopoutOverlay::isOpen() const noexcept
{
    return impl->ring.state() != PopoutRing::closedState;
}
bool NodePopoutOverlay::isDragging() const noexcept
{
    return impl->ring.state() == PopoutRing::draggingState;
}

juce::Rectangle<float> NodePopoutOverlay::panelBounds() const noexcept
{
    const auto p = impl->ring.panel();
    return { p.x, p.y, p.w, p.h };
}

const PopoutRing& NodePopoutOverlay::ring() const noexcept
{
    return impl->ring;
}
const eqkit::BandParams& NodePopoutOverlay::band() const noexcept
{
    return impl->band;
}
int NodePopoutOverlay::hoveredCell() const noexcept
{
    return impl->hoverCell;
}
bool NodePopoutOverlay::thumbnailsValid() const noexcept
{
    return impl->thumbnailsValid;
}
double NodePopoutOverlay::sampleRate() const noexcept
{
    return impl->rate;
}

// Points at thumbnailPoints values held by the overlay; the next refresh overwrites them in place.
// A cell out of range gives nullptr.
const float* NodePopoutOverlay::thumbnail (int cell, bool channelB) const noexcept
{
    if (cell < 0 || cell >= typeCount)
        return nullptr;
    return channelB ? impl->responseB[(size_t) cell].data() : impl->responseA[(size_t) cell].data();
}

//==============================================================================
void NodePopoutOverlay::pointerMoved (juce::Point<float> p, bool shift)
{
    auto& d = *impl;
    d.pointer = p;
    // The drag goes first because its event can change the ring's state, and the hover test below
    // must see the result.
    if (isDragging())
        d.applyEvent (d.ring.drag ({ p.x, p.y }, shift ? shiftBit : 0), p);
    int cell = -1;
    if (isOpen() && d.ring.hitTest ({ p.x, p.y }).kind == PopoutRing::panelHit)
    {
        const auto panel = d.ring.panel();
        cell = typeCellAt (p.x - panel.x, p.y - panel.y);
    }
    if (cell != d.hoverCell)
    {
        d.hoverCell = cell;
        repaint();
    }
}

// A right press closes the pop-out before onRightClick runs, so the owner can open something else
// at that point. Other presses go to the ring, which decides what was hit.
void NodePopoutOverlay::pressAt (juce::Point<float> p, bool shift, bool right)
{
    auto& d = *impl;
    if (!isOpen())
        return;
    if (right)
    {
        close();
        if (onRightClick)
            onRightClick (p);
        return;
    }
    // Read before ring.press, which may already move the handle; DragBegan compares the new values
    // with these.
    const auto& ringNow = d.ring;
    d.pressValues = ringNow.layout().itemCount > 0
                        ? std::array<float, 2>{ ringNow.item (0).angle, ringNow.item (0).radialValue }
                        : std::array<float, 2>{ 0.0f, 0.0f };
    d.pointer = p;
    d.applyEvent (d.ring.press ({ p.x, p.y }, shift ? shiftBit : 0), p);
}

void NodePopoutOverlay::releaseAt (juce::Point<float> p)
{
    impl->pointer = p;
    impl->applyEvent (impl->ring.release(), p);
}

void NodePopoutOverlay::mouseMove (const juce::MouseEvent& e)
{
    pointerMoved (e.position, e.mods.isShiftDown());
}
void NodePopoutOverlay::mouseDrag (const juce::MouseEvent& e)
{
    pointerMoved (e.position, e.mods.isShiftDown());
}

void NodePopoutOverlay::mouseDown (const juce::MouseEvent& e)
{
    pressAt (e.position, e.mods.isShiftDown(), e.mods.isRightButtonDown());
}

void NodePopoutOverlay::mouseUp (const juce::MouseEvent& e)
{
    releaseAt (e.position);
}

// While closed, clicks fall through to the components below. While open, the whole area is taken,
// so presses outside the panel also reach the ring.
bool NodePopoutOverlay::hitTest (int, int)
{
    return isOpen();
}

// Returns false for other keys, for Escape with a modifier and when nothing was open, so that JUCE
// can offer the key elsewhere.
bool NodePopoutOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        return dismiss();
    return false;
}

// Runs the last position through the drag again, so pressing or letting go of Shift switches the
// snapping without a mouse move.
void NodePopoutOverlay::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (isDragging())
        pointerMoved (impl->pointer, mods.isShiftDown());
}

// The component's size is part of the layout as the area the ring may use. A running drag keeps
// the layout it started with.
void NodePopoutOverlay::resized()
{
    if (isOpen() && !isDragging())
        impl->ring.relayout (impl->ringLayout(), impl->shapes);
}

//==============================================================================
// Painting: the ring as node-kit records, the four direction letters, then the panel.

namespace
{
    const juce::Colour popoutPanelFill{ 0xF713141A };
    const juce::Colour popoutPanelEdge{ 0x24FFFFFF };
    const juce::Colour popoutTextBright{ 0xFFE6E8F2 };
    const juce::Colour popoutTextDim{ 0xFF9EA3B8 };
    const juce::Colour popoutAccent{ 0xFF4CD1F2 };
    const juce::Colour popoutHighlight{ 0xFF9E73FF };
    constexpr int paintRecords = 64;
} // namespace

void NodePopoutOverlay::paint (juce::Graphics& g)
{
    auto& d = *impl;
    if (!isOpen())
        return;
    std::array<nodekit::Node, paintRecords> records;
    nodekit::DrawList list{ records.data(), paintRecords, 0, 0, 0 };
    d.ring.buildDrawList (list, d.shapes);
    nodekit::paintDrawList (g, records.data(), (std::size_t) list.count, d.shapes);

    const float base = d.ring.baseRadius();
    if (base > 0.0f)
    {
        const auto s = placementSummary (d.band.ringphi, d.band.linka, d.band.linkb);
        // No letter is lit at amount 0, since the direction means nothing when both weights are
        // equal.
        const int lit = s.amount > 0.0f && !s.off ? placementQuadrant (s.direction) : -1;
        const auto centre = d.ring.layout().centre;
        g.setFont (shaper::ui::makeFont (13.0f, juce::Font::plain));
        for (int row = 0; row < (int) placementDirections.size(); ++row)
        {
            const auto& direction = placementDirections[(size_t) row];
            g.setColour (row == lit ? popoutTextBright : popoutTextDim);
            // An 18 by 18 box centred at 0.78 of the base radius: with a radius of 50, L is
            // centred 39 to the left of the ring's centre.
            const juce::Rectangle<float> box (centre.x + direction.labelX * base * 0.78f - 9.0f,
                                              centre.y + direction.labelY * base * 0.78f - 9.0f, 18.0f, 18.0f);
            g.drawText (juce::String::charToString ((juce::juce_wchar) direction.letter), box,
                        juce::Justification::centred, false);
        }
    }
    paintPanel (g, panelBounds());
}

void NodePopoutOverlay::paintPanel (juce::Graphics& g, juce::Rectangle<float> panel)
{
    auto& d = *impl;
    g.setColour (popoutPanelFill);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (popoutPanelEdge);
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    const float x = panel.getX(), y = panel.getY();
    g.setFont (shaper::ui::makeFont (13.0f, juce::Font::plain));
    g.setColour (popoutTextBright);
    g.drawText (placementText (d.band.ringphi, d.band.linka, d.band.linkb),
                juce::Rectangle<float> (x + 10.0f, y + 6.0f, panel.getWidth() - 20.0f, 22.0f),
                juce::Justification::centredLeft, true);

    // Stays -1 when the band's type is not in the table, and then no cell is framed.
    int current = -1;
    for (int i = 0; i < typeCount; ++i)
        if (popoutTypes[(size_t) i].type == d.band.type)
            current = i;

    g.setFont (shaper::ui::makeFont (11.0f, juce::Font::plain));
    for (int i = 0; i < typeCount; ++i)
    {
        // Each box is drawn 2 inside its click cell: 6 + 2 across, 28 + 2 down and 4 smaller both
        // ways. These numbers must change together with typeCellAt, or clicks and hover would miss
        // the drawn cells.
        const int column = i % 2, row = i / 2;
        const juce::Rectangle<float> box (x + 8.0f + 150.0f * (float) column, y + 30.0f + 48.0f * (float) row, 146.0f,
                                          44.0f);
        if (i == d.hoverCell)
        {
            g.setColour (popoutHighlight.withAlpha ((juce::uint8) 46));
            g.fillRoundedRectangle (box, 3.0f);
        }
        if (i == current)
        {
            g.setColour (popoutHighlight.withAlpha ((juce::uint8) 166));
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
        }
        g.setColour (i == current ? popoutAccent : popoutTextBright);
        g.drawText (popoutTypes[(size_t) i].name,
                    juce::Rectangle<float> (box.getX() + 5.0f, box.getY() + 2.0f, 136.0f, 13.0f),
                    juce::Justification::centredLeft, false);
        if (!d.thumbnailsValid)
            continue;
        const juce::Rectangle<float> thumb (box.getX() + 5.0f, box.getY() + 16.0f, 136.0f, 25.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (thumb, 2.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 31));
        g.fillRect (juce::Rectangle<float> (thumb.getX(), std::floor (thumb.getCentreY()), thumb.getWidth(), 1.0f));
        const auto& a = d.responseA[(size_t) i];
        const auto& b = d.responseB[(size_t) i];
        // The second channel gets a curve only when it differs, and goes first so that the accent
        // curve lies on top.
        if (!std::equal (a.begin(), a.end(), b.begin()))
            paintThumbnailCurve (g, b.data(), thumb, popoutHighlight.withAlpha ((juce::uint8) 217), 1.0f);
        paintThumbnailCurve (g, a.data(), thumb, popoutAccent, 1.3f);
    }
}

void NodePopoutOverlay::paintThumbnailCurve (juce::Graphics& g, const float* values, juce::Rectangle<float> rect,
                                             juce::Colour colour, float width)
{
    if (values == nullptr)
        return;
    juce::Path path;
    for (int i = 0; i < thumbnailPoints; ++i)
    {
        const float px = rect.getX() + (float) i * rect.getWidth() / (float) (thumbnailPoints - 1);
        // 24 reaches the edge of the box and larger values are held there. In a box 25 high, a
        // value of 12 gives 0.5 and lands 6.25 below the top.
        const float v = std::clamp (values[i] / 24.0f, -1.0f, 1.0f);
        const float py = rect.getY() + 0.5f * rect.getHeight() - v * 0.5f * rect.getHeight();
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace eqkit::view
