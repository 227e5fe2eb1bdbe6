/*
 * Paints the pop-up from back to front: frame, face, chips and tabs, then the columns of the large
 * forms. paint() wraps the work in the services' paintAs(), and paintPopup() fixes the order of
 * the layers. While the pop-up opens, openingZoom() scales the surface through
 * zoomedSurfaceRect(), and the face is drawn inside that rectangle. The face itself is painted by
 * the owner from a record filled in here, so a compact and a large pop-up share the same painters.
 */
#include "zemra/DualXYPopup.h"
#include "zemra/Services.h"

#include <algorithm>
#include <cmath>

namespace zemra
{

namespace
{
    // About 88 percent opaque; shared by the frame, the ring's disc and the pad's ground so that
    // they match.
    constexpr juce::uint8 bodyAlpha = 224;
} // namespace

// Shrinks each channel's distance to 255 by the factor 1 + amount, so it cannot overflow and white
// stays white. With an amount of 0.06, a channel of 20 becomes 255 - 235 / 1.06, about 33. Alpha
// is kept.
juce::Colour DualXYControl::Popup::brightened (juce::Colour colour, float amount)
{
    const auto lift = [amount] (juce::uint8 c)
    { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - c) / (1.0f + amount))); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}

// The count line takes the lower fifth of the box, at least 10 pixels, and the ring is centred in
// what is left. A 200 by 200 box with a count line leaves a height of 160, so the centre is at
// (100, 80) in the box and the radius is 80 - 20.8 = 59.2. hitTest() repeats these proportions, so
// change both together.
void DualXYControl::Popup::ringGeometry (juce::Rectangle<float> box, bool countLine, juce::Point<float>& centre,
                                         float& radius)
{
    const float ringHeight = countLine ? box.getHeight() - std::max (0.2f * box.getHeight(), 10.0f) : box.getHeight();
    const float m = std::min (box.getWidth(), ringHeight);
    centre = { box.getX() + box.getWidth() / 2.0f, box.getY() + ringHeight / 2.0f };
    radius = m * 0.5f - m * 0.13f;
}

// Eases out with a cubic curve from 0.42 to 1: progress 0.5 gives 0.42 + 0.58 * 0.875 = 0.9275.
double DualXYControl::Popup::openingZoom() const
{
    if (!animating)
        return 1.0;
    const double p = std::clamp (openProgress, 0.0, 1.0);
    const double k = 0.42 + 0.58 * (1.0 - std::pow (1.0 - p, 3.0));
    // Snaps to exactly 1 near the end, from a progress of about 0.88, which lets
    // zoomedSurfaceRect() compare with 1.0f and return the surface unscaled.
    return k < 0.999 ? k : 1.0;
}

juce::Rectangle<float> DualXYControl::Popup::Layout::zoomedSurfaceRect() const
{
    const auto u = surfaceRect();
    const auto k = static_cast<float> (popup.openingZoom());
    if (k == 1.0f)
        return u;
    return { u.getCentreX() - u.getWidth() * k / 2.0f, u.getCentreY() - u.getHeight() * k / 2.0f, u.getWidth() * k,
             u.getHeight() * k };
}

void DualXYControl::Popup::paint (juce::Graphics& g)
{
    // Overridden texts and bounds of this paint are looked up for the pop-up.
    services().paintAs (*this, [this, &g] { paintPopup (g); });
}

void DualXYControl::Popup::paintPopup (juce::Graphics& g)
{
    // Emptied at the start of each paint, so a hint from an earlier frame does not linger once the
    // drag is over.
    dropHint.clear();

    paintFrame (g);
    paintFace (g);
    paintEmptyFaceHint (g, layout().surfaceRect());
    paintChipStrip (g);
    paintAxisChips (g);
    paintFaceTabs (g);
    paintActionRow (g);

    if (large)
    {
        if (!fullSize)
            paintSchemeCaption (g);
        paintConfigColumn (g);
        // The range bars lie over the side column, which reaches under the surface's edges.
        if (fullSize)
            paintRangeBars (g);
    }
}

// The compact form gets no frame; its face paints its own ground.
void DualXYControl::Popup::paintFrame (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto ground = owner.scheme.background;
    if (fullSize)
    {
        g.setColour (ground.withAlpha (bodyAlpha));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);
        // A frame taller than wide keeps its top opaque: the host's content would show through
        // the stretch above the square layout otherwise.
        const float extra = h - w;
        // With a width of 400 and a height of 500, the top 100 pixels are opaque and the next 40
        // fade to the body's alpha. The gradient strip starts one pixel early, at 99, so no seam
        // shows between the two.
        if (extra > 0.0f)
        {
            g.setColour (ground);
            g.fillRoundedRectangle (0.0f, 0.0f, w, extra, 14.0f);
            g.setGradientFill (
                juce::ColourGradient::vertical (ground, extra, ground.withAlpha (bodyAlpha), extra + 40.0f));
            g.fillRect (0.0f, extra - 1.0f, w, 41.0f);
        }
        g.setColour (owner.scheme.border.withAlpha (static_cast<juce::uint8> (204)));
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // bounds.
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 14.0f, 1.0f);
        g.setColour (owner.scheme.border.withAlpha (static_cast<juce::uint8> (140)));
        g.fillRect (8.0f, layout().lowerAreaTop() - 5.0f, w - 16.0f, 1.0f);
    }
    else if (large)
    {
        g.setColour (ground.withAlpha (bodyAlpha));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);
        g.setColour (owner.scheme.border.withAlpha (static_cast<juce::uint8> (89)));
        g.drawLine (w / 2.0f, 8.0f, w / 2.0f, h - 8.0f, 1.0f);
        g.drawLine (8.0f, h / 2.0f, w - 8.0f, h / 2.0f, 1.0f);
    }
}

void DualXYControl::Popup::paintFace (juce::Graphics& g)
{
    const auto& scheme = owner.scheme;
    const auto zoomed = layout().zoomedSurfaceRect();
    // Scales with the zoomed surface: 3 pixels on each side at a width of 250, leaving a face 244
    // wide.
    const float inset = 0.012f * zoomed.getWidth();
    const juce::Rectangle<float> faceArea (zoomed.getX() + inset, zoomed.getY() + inset,
                                           std::max (0.0f, zoomed.getWidth() - 2.0f * inset),
                                           std::max (0.0f, zoomed.getHeight() - 2.0f * inset));
    const auto& face = shownFace();
    const int faceIndex = surfaceDrag.face;

    if (face.isRing())
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        ringGeometry (faceArea, face.countLine, centre, radius);
        g.setColour (scheme.background.withAlpha (bodyAlpha));
        // The same 1.26 factor as in hitTest(), so the disc seen and the area that takes presses
        // keep the same proportion to the ring.
        const float disc = 1.26f * radius;
        g.fillEllipse (centre.x - disc, centre.y - disc, 2.0f * disc, 2.0f * disc);
        if (face.countLine)
        {
            const float band = std::max (0.2f * faceArea.getHeight(), 10.0f);
            g.fillRoundedRectangle (faceArea.getX(), faceArea.getBottom() - band, faceArea.getWidth(), band, 8.0f);
        }
        auto ring = owner.ringPaintRecord (faceIndex, shiftAtOpen, true);
        float turn = 0.0f;
        const bool dropPreview = ringDropAt (faceArea, turn);
        // The record borrows a pointer to a member, so ringDropItems must stay unchanged until
        // paintRingFace() has returned. During a drop preview the ring shows these items in place
        // of its own.
        if (dropPreview)
            ring.items = &ringDropItems;
        owner.paintRingFace (g, faceArea, ring, scheme);
        if (dropPreview)
        {
            // Where the dragged shape would land on the ring.
            const float along = turn * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
            const float reach = 0.37f * std::min (faceArea.getWidth(), faceArea.getHeight());
            const auto dot = faceArea.getCentre() + juce::Point<float> (std::cos (along), std::sin (along)) * reach;
            g.setColour (scheme.bright.withAlpha (0.9f));
            g.drawEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f, 2.0f);
        }
        // The expanded form has a separate area for the readout; the compact and full-size forms
        // write it over the face.
        paintReadout (g, large && !fullSize ? layout().readoutsRect() : faceArea, faceIndex);
    }
    else
    {
        g.setColour (scheme.background.withAlpha (bodyAlpha));
        // The corner radius follows the zoom, from about 5.9 at the start of the opening to 14.
        g.fillRoundedRectangle (zoomed, 14.0f * static_cast<float> (openingZoom()));

        const auto* config = owner.config;
        // Bit 1 stands for X and bit 2 for Y, set when Shift locks that axis; 0 without Shift.
        const int lockBits = shiftAtOpen ? (config->shiftX == DualXYConfig::shiftLocksAxis ? 1 : 0) +
                                               (config->shiftY == DualXYConfig::shiftLocksAxis ? 2 : 0)
                                         : 0;
        // A lock already held by the drag wins. Otherwise a single locked axis is taken from the
        // bits: 1 gives axis 0 and 2 gives axis 1. With both bits set no one axis stands out, so
        // it stays -1.
        int latchedAxis = -1;
        if (surfaceDrag.axisLock == 0 || surfaceDrag.axisLock == 1)
            latchedAxis = surfaceDrag.axisLock;
        else if (lockBits == 1 || lockBits == 2)
            latchedAxis = lockBits - 1;

        const auto& side = owner.sides[static_cast<std::size_t> (owner.shownSide())];
        const auto handle = faceIndex == 1 ? side.altPos : side.mainPos;
        owner.paintPadFace (
            g, faceArea,
            owner.padPaintRecord (faceIndex, handle.x, handle.y, latchedAxis, lockBits != 0, shiftAtOpen, {}, {}),
            scheme);
        // Comes after the pad so that the drop preview lies on top, and covers the whole zoomed
        // surface, not the inset face.
        paintPadDrop (g, zoomed);
    }

    // A ring gets the title in any case; a pad gets it when it asks for it or has no name of its
    // own to show.
    if (face.isRing() || face.showTitle || face.name.isEmpty())
        DualXYControl::paintTitle (g, faceArea, owner.title, scheme);
}

void DualXYControl::Popup::paintSchemeCaption (juce::Graphics& g)
{
    if (!owner.setup.schemeCaption)
        return;
    const auto area = layout().schemeRect();
    g.setColour (brightened (owner.scheme.background, 0.06f));
    g.fillRoundedRectangle (area.getX() - 3.0f, area.getY() - 2.0f, std::max (0.0f, area.getWidth() + 6.0f),
                            std::max (0.0f, area.getHeight() + 4.0f), 6.0f);
    g.setColour (owner.scheme.bright);
    // The caption is a callback run on every paint, so the text follows the current scheme without
    // being stored.
    const auto text =
        services().tunedText (g, "padPopup.scheme", area, owner.setup.schemeCaption(), 13.0f, juce::Font::plain);
    // The last argument is the narrowest horizontal scale allowed. At full size it is 1, so the
    // text is not squeezed; while opening it may narrow along with the zoom.
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredLeft, 2,
                      static_cast<float> (openingZoom()));
}

} // namespace zemra
