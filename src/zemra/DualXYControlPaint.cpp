/*
 * Draws the control: a pad or a ring, its title, a highlight frame and the pop-up button.
 * paintControl picks the shown face, collects its state and value texts into a PadPaint or
 * RingPaint record and gives that to paintPadFace or paintRingFace, which draw from the record and
 * the passed colours in layers, back to front. Both work on the largest centred square or circle
 * and scale text and strokes from its size, mostly with a lower limit. The pixel and snap rules
 * repeat those of the drag code and must stay equal to them, or the handle leaves the pointer.
 */
#include "zemra/DualXYControl.h"
#include "zemra/PadFaceLabels.h"
#include "zemra/Services.h"

#include <cmath>

namespace zemra
{

namespace
{
    using juce::Justification;

    const juce::Colour handleDisc (0xff1a1109);
    const juce::Colour snapMark (0xffffbe78);
    const juce::Colour countGlow (0xffff9646);

    /** The colour of the axis captions (poles and slope ends): the scheme's line colour, lifted
        towards the light where a skin's accent leaves it too dark to read on the ground. */
    juce::Colour axisCaptionColour (const DualXYControl::Scheme& colours)
    {
        return services().liftedToRead (colours.line, colours.background);
    }

    /** Clamps without asserting when the range is empty (a square too small for its handle). */
    float within (float lo, float hi, float v) noexcept
    {
        // If hi is below lo the result is lo, so a handle too large for its square sits at the
        // left or top edge.
        return std::max (lo, std::min (hi, v));
    }

    /** The centred square of the bounds. */
    struct Square
    {
        float m, left, top;

        explicit Square (juce::Rectangle<float> b) noexcept
            : m (std::min (b.getWidth(), b.getHeight()))
            , left (b.getX() + (b.getWidth() - m) / 2.0f)
            , top (b.getY() + (b.getHeight() - m) / 2.0f)
        {
        }

        juce::Rectangle<float> area() const noexcept { return { left, top, m, m }; }
    };

    /** The radius of a pad face's handle disc on a face of side m. */
    float handleRadius (float m)
    {
        // The lower limit takes over below a side of 100 pixels, so the handle stays visible on
        // small pads.
        return std::max (0.045f * m, 4.5f);
    }

    void drawTuned (juce::Graphics& g, const char* key, juce::Rectangle<float> box, const juce::String& text,
                    float height, int style, Justification justification)
    {
        // Height and style go nowhere but into tunedText, so the lookup has to run directly before
        // the text is drawn. The colour is the caller's to set beforehand.
        const auto shown = services().tunedText (g, key, box, text, height, style, TextFit::ellipsis);
        g.drawText (shown, box, justification, true);
    }

    /** A label: the prefix, a space and the caption, the caption replaced by the key's text. */
    juce::String prefixed (juce::Graphics& g, const char* key, juce::Rectangle<float> box, const juce::String& prefix,
                           const juce::String& caption, float height, int style)
    {
        // Only the caption is looked up, so replacing its text leaves the prefix in place.
        const auto shown = services().tunedText (g, key, box, caption, height, style);
        return prefix.isEmpty() ? shown : prefix + " " + shown;
    }

    juce::String joined (const juce::String& prefix, const juce::String& caption)
    {
        return prefix.isEmpty() ? caption : prefix + " " + caption;
    }

    /** The shape a ring item's name stands for: 0 saw, 1 sine, 2 triangle, 3 square, 4 step; -1 none. */
    int shapeOf (const juce::String& name)
    {
        // Spaces around the name and its case are ignored; a name that matches none of these is
        // drawn as text by paintRingItems.
        const auto n = name.trim().toUpperCase();
        if (n == "SAW")
            return 0;
        if (n == "SINE" || n == "SIN")
            return 1;
        if (n == "TRI" || n == "TRIANGLE")
            return 2;
        if (n == "SQR" || n == "SQUARE")
            return 3;
        if (n == "STEP" || n == "STAIR")
            return 4;
        return -1;
    }

    /** The glyph of a shape on a 26 by 20 grid mapped onto the box. */
    juce::Path shapeGlyph (int shape, juce::Rectangle<float> box)
    {
        const auto at = [box] (float gx, float gy) {
            // Grid y runs downwards like the screen: 2 is the top of the wave, 10 its middle and
            // 18 its bottom.
            return juce::Point<float> (box.getX() + gx / 26.0f * box.getWidth(),
                                       box.getY() + gy / 20.0f * box.getHeight());
        };

        juce::Path path;
        // The square is built from its corners because sampled points would slant its vertical
        // edges.
        if (shape == 3)
        {
            const float corners[][2] = { { 2, 10 }, { 2, 2 }, { 13, 2 }, { 13, 18 }, { 24, 18 }, { 24, 10 } };
            path.startNewSubPath (at (corners[0][0], corners[0][1]));
            for (int i = 1; i < 6; ++i)
                path.lineTo (at (corners[i][0], corners[i][1]));
            return path;
        }

        for (int k = 0; k <= 26; ++k)
        {
            // The curve is sampled at 27 points, with h running from 0 to 1 over the glyph's
            // width.
            const float h = (float) k / 26.0f;
            float y = 10.0f;
            switch (shape)
            {
            case 0:
                // Two rising teeth. The floor is held at 1 so that the last point, h = 1, ends at
                // the top of the second tooth (y = 2) instead of dropping to the start of a third.
                y = 18.0f - 16.0f * (2.0f * h - std::min (std::floor (2.0f * h), 1.0f));
                break;
            case 1:
                y = 10.0f - 8.0f * std::sin (juce::MathConstants<float>::twoPi * h);
                break;
            case 2:
            {
                const float j = 4.0f * h;
                // Up to the top at a quarter, through the middle at a half, down to the bottom at
                // three quarters and back to the middle at the end.
                y = j <= 1.0f ? 10.0f - 8.0f * j : (j <= 3.0f ? 10.0f - 8.0f * (2.0f - j) : 10.0f - 8.0f * (j - 4.0f));
                break;
            }
            default:
                // Three levels, 18, 10 and 2, changing at a quarter and three quarters of the
                // width.
                y = 18.0f - 8.0f * std::round (2.0f * h);
                break;
            }
            const auto point = at (2.0f + 22.0f * h, y);
            if (k == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        return path;
    }

    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept
    {
        return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
    }

    juce::String itemLabel (const juce::StringArray& items, int i)
    {
        // A slot without an item shows its index, so a ring with no items gets a single slot
        // labelled 0.
        return i < items.size() ? items[i] : juce::String (i);
    }
} // namespace

//==================================================================================================

void DualXYControl::paint (juce::Graphics& g)
{
    // Overridden texts and bounds of this paint are looked up for this control.
    services().paintAs (*this, [this, &g] { paintControl (g); });
}

void DualXYControl::paintControl (juce::Graphics& g)
{
    ++paintCount;

    const auto bounds = getLocalBounds().toFloat();
    // A plated control leaves its ground unpainted, so whatever lies behind it stays visible.
    if (!opts.plated)
        g.fillAll (scheme.background);

    const auto& side = sides[(size_t) shownSide()];
    const int face = activeFace();
    const auto& shown = face == 1 ? side.alt : side.main;
    const bool shift = currentModifiers().isShiftDown();
    // A pad that hides its title still gets one when it has no name to show in its place.
    const bool titleShown = shown.isRing() || shown.showTitle || shown.name.isEmpty();

    // A backdrop that returns true stands in for the whole face, and just the title goes over it.
    if (calls.popupBackdrop && popupVisible() && calls.popupBackdrop (g, bounds))
    {
        if (titleShown)
            paintTitle (g, bounds, title, scheme);
        return;
    }

    if (shown.isRing())
        paintRingFace (g, bounds, ringPaintRecord (face, shift, true), scheme);
    else
    {
        const auto pair = face == 1 ? side.altPos : side.mainPos;
        juce::String xText, yText;
        faceReadouts (face, xText, yText);
        const auto& c = *config;
        const int code = shift ? (c.shiftX == DualXYConfig::shiftLocksAxis ? 1 : 0) +
                                     (c.shiftY == DualXYConfig::shiftLocksAxis ? 2 : 0)
                               : 0;
        // One lockable axis fixes the direction in advance and gives hint 0 or 1. With both
        // lockable the hint is -1: the lock counts as active but no guide line is drawn.
        const int hint = code == 1 ? 0 : (code == 2 ? 1 : -1);
        paintPadFace (g, bounds, padPaintRecord (face, pair.x, pair.y, hint, code != 0, shift, xText, yText), scheme);
    }

    if (titleShown)
        paintTitle (g, bounds, title, scheme);

    if (buttonPressed || opts.highlight)
    {
        const Square sq (bounds);
        // The frame lies one pixel inside the square, and the lower limit keeps its side from
        // going negative on a tiny control. The highlight outranks the pressed look in colour and
        // width.
        const float side2 = std::max (sq.m - 2.0f, 0.0f);
        g.setColour (opts.highlight ? scheme.bright : scheme.accent.withAlpha ((juce::uint8) 0xbf));
        g.drawRect (juce::Rectangle<float> (sq.left + 1.0f, sq.top + 1.0f, side2, side2), opts.highlight ? 3.0f : 2.0f);
    }

    if (popupButtonLive())
        paintPopupButton (g, popupButtonRect(), buttonHover || buttonPressed, scheme);
}

//==================================================================================================
// Records and value texts

DualXYControl::PadPaint DualXYControl::padPaintRecord (int face, float x, float y, int lockHint, bool lockActive,
                                                       bool shift, const juce::String& xReadout,
                                                       const juce::String& yReadout) const
{
    const auto& side = sides[(size_t) shownSide()];
    const auto& shown = face == 1 ? side.alt : side.main;
    const auto& c = *config;

    PadPaint pad;
    // On a single-faced side the alt flag stays down whichever face was asked for.
    pad.altFace = face == 1 && !side.singleFace;
    pad.handle = { x, y };
    pad.orientation = orientation;
    pad.lockHint = lockHint;
    pad.lockActive = lockActive;
    // The same inversion by Shift as in mapPad, so that the grid shows exactly when a drag would
    // snap.
    pad.snapX = c.snapX != (c.shiftX == DualXYConfig::shiftTogglesSnap && shift);
    pad.snapY = c.snapY != (c.shiftY == DualXYConfig::shiftTogglesSnap && shift);
    pad.stepsX = c.stepsX;
    pad.stepsY = c.stepsY;
    pad.titleHidden = !shown.showTitle;
    pad.unipolar = shown.unipolar;
    pad.xCaption = shown.xCaption;
    pad.yCaption = shown.yCaption;
    pad.xLabelKey = shown.xLabelKey;
    pad.yLabelKey = shown.yLabelKey;
    pad.xPrefix = shown.xPrefix;
    pad.yPrefix = shown.yPrefix;
    pad.dimXLabel = shown.dimXLabel;
    pad.name = shown.name;
    pad.handleBox = handleBox;
    // The record points at the control's own callback instead of copying it, so it must not
    // outlive the control or be kept while the callback is replaced. The ring record's items,
    // overlay and captions follow the same rule.
    pad.padBackdrop = calls.padBackdrop ? &calls.padBackdrop : nullptr;
    pad.xReadout = xReadout;
    pad.yReadout = yReadout;
    return pad;
}

DualXYControl::RingPaint DualXYControl::ringPaintRecord (int face, bool shift, bool withCaptions) const
{
    const auto& side = sides[(size_t) shownSide()];
    const auto& shown = face == 1 ? side.alt : side.main;
    const auto& c = *config;

    RingPaint ring;
    // Angle and count come from altPos for either face, since that is where the drag code stores a
    // ring; the face argument affects only its display options.
    ring.angle = side.altPos.x;
    ring.count = side.altPos.y;
    ring.ringMax = side.ringMax;
    ring.snapAngle = c.snapAngle != (c.shiftAngle == DualXYConfig::shiftTogglesSnap && shift);
    ring.snapCount = c.snapCount != (c.shiftCount == DualXYConfig::shiftTogglesSnap && shift);
    ring.angleSteps = c.angleSteps;
    ring.countSteps = c.countSteps;
    ring.items = &side.ringItems;
    ring.itemsAsText = shown.itemsAsText;
    ring.countLine = shown.countLine;
    ring.lineName = shown.xCaption;
    juce::String ignored;
    // Only the second text is kept: it is the count, which the line under the ring shows as its
    // value. The first one, for the angle, is dropped.
    faceReadouts (face == 1 && !side.singleFace ? 1 : 0, ignored, ring.lineValue);
    ring.ringOverlay = calls.ringOverlay ? &calls.ringOverlay : nullptr;
    ring.mutedNeedle = opts.mutedNeedle;
    ring.captions = withCaptions ? &ringCaptions : nullptr;
    return ring;
}

void DualXYControl::faceReadouts (int faceIndex, juce::String& x, juce::String& y) const
{
    const int side = shownSide();
    // An owner's texts replace the built-in ones completely; the index counts 0 and 1 for side A
    // and 2 and 3 for side B.
    if (calls.readoutText)
    {
        calls.readoutText (side * 2 + faceIndex, x, y);
        return;
    }

    const auto& record = sides[(size_t) side];
    const auto& face = faceIndex == 1 ? record.alt : record.main;
    if (face.isRing())
    {
        const float a = record.altPos.x;
        const float n = record.altPos.y;
        const int k = std::max (record.ringItems.size(), 1);
        const float whole = std::floor (a);
        // The double modulo brings negative angles back into the ring. With 4 items and an angle
        // of -0.25, whole is -1, i becomes 3 and j becomes 0, and the text reads 75 % of the way
        // from item 3 to item 0.
        const int i = ((int) std::fmod (whole, (float) k) + k) % k;
        const int j = (i + 1) % k;
        const int percent = juce::roundToInt ((a - whole) * 100.0f);
        // Up to 2 % past an item it counts as being on it, and the text names that item alone.
        x = percent > 2 ? itemLabel (record.ringItems, i) + " -> " + itemLabel (record.ringItems, j) + " " +
                              juce::String (percent) + " %"
                        : itemLabel (record.ringItems, i);
        // A whole count is written without decimals, as in x3, and others with one, as in x2.5.
        y = "x" + (n == std::floor (n) ? juce::String ((int) n) : juce::String (n, 1));
        return;
    }

    const auto pair = faceIndex == 1 ? record.altPos : record.mainPos;
    const auto percentOf = [] (float v) { return juce::String (juce::roundToInt (std::abs (v) * 100.0f)) + " %"; };
    // Within 0.02 of the centre an axis reads as a dash. An x of -0.5 gives "S- 50 %".
    x = std::abs (pair.x) < 0.02f ? juce::String ("-")
                                  : juce::String (pair.x > 0.0f ? "S+ " : "S- ") + percentOf (pair.x);
    y = std::abs (pair.y) < 0.02f
            ? juce::String ("-")
            : juce::String (pair.y * (orientation ? 1.0f : -1.0f) > 0.0f ? "LOG " : "EXP ") + percentOf (pair.y);
}

juce::String readoutWithoutName (const juce::String& readout, const juce::String& caption)
{
    const int space = readout.indexOfChar (' ');
    // A single word, a leading space or an empty caption leaves nothing to strip.
    if (space <= 0 || caption.isEmpty())
        return readout;

    const auto reduce = [] (const juce::String& text) { return text.toLowerCase().removeCharacters ("-_ "); };
    const auto word = reduce (readout.substring (0, space));
    const auto name = reduce (caption);
    // The first word goes if the caption begins with its first four letters, or with all of it
    // when shorter. "Resonance 40 %" under the caption "Reso" becomes "40 %", whereas "S+ 25 %"
    // under "Shape" stays whole because of the plus sign. A word of only dashes or underscores is
    // kept.
    if (word.isNotEmpty() && name.startsWith (word.substring (0, std::min (word.length(), 4))))
        return readout.substring (space + 1);
    return readout;
}

//==================================================================================================
// Pad face

namespace
{
    using PadPaint = DualXYControl::PadPaint;
    using Scheme = DualXYControl::Scheme;

    /** The snapping axes' grid and marks through the handle, and a bipolar pad's centre cross. */
    void paintPadGrid (juce::Graphics& g, const Square& sq, const PadPaint& pad, juce::Point<float> pixel,
                       const Scheme& colours)
    {
        const float m = sq.m, left = sq.left, top = sq.top;

        // The step count is capped so that no value can stall a paint.
        g.setColour (colours.line);
        if (pad.snapX && pad.stepsX > 0)
        {
            const int steps = std::min (pad.stepsX, maxDivisions);
            // Both edges are drawn, so 4 steps make 5 lines.
            for (int i = 0; i <= steps; ++i)
                g.drawLine (left + (float) i * m / (float) steps, top, left + (float) i * m / (float) steps, top + m,
                            1.0f);
        }
        if (pad.snapY && pad.stepsY > 0)
        {
            const int steps = std::min (pad.stepsY, maxDivisions);
            for (int i = 0; i <= steps; ++i)
                g.drawLine (left, top + (float) i * m / (float) steps, left + m, top + (float) i * m / (float) steps,
                            1.0f);
        }

        g.setColour (snapMark.withAlpha ((juce::uint8) 0xe6));
        // The mark through the handle depends on the snap flag alone and so appears even when the
        // step count is zero and there is no grid.
        if (pad.snapX)
            g.drawLine (pixel.x, top, pixel.x, top + m, 1.6f);
        if (pad.snapY)
            g.drawLine (left, pixel.y, left + m, pixel.y, 1.6f);

        if (!pad.unipolar)
        {
            g.setColour (colours.accent.withAlpha ((juce::uint8) 0x21));
            g.drawLine (left, top + m / 2.0f, left + m, top + m / 2.0f, 1.0f);
            g.drawLine (left + m / 2.0f, top, left + m / 2.0f, top + m, 1.0f);
        }
    }

    /** A pad without its title, unipolar or named: axis captions, their readouts and the name. */
    void paintAxisLabels (juce::Graphics& g, const Square& sq, const PadPaint& pad, const Scheme& colours)
    {
        // The boxes are computed from the square alone, so the text's length does not move them.
        const auto boxes = padFaceLabelBoxes (sq.area());
        const float labelHeight = boxes.labelHeight;
        const auto yBox = boxes.yLabel;
        const auto xBox = boxes.xLabel;
        if (pad.yCaption.isNotEmpty())
        {
            // A face may name its own key for the label; without one both axes share the general
            // key.
            const char* key = pad.yLabelKey != nullptr ? pad.yLabelKey : "pad.axisLabel";
            const auto text = prefixed (g, key, yBox, pad.yPrefix, pad.yCaption, labelHeight, juce::Font::bold);
            g.setColour (colours.text.withAlpha ((juce::uint8) 0xd9));
            g.drawText (text, yBox, Justification::topLeft, true);
        }
        if (pad.xCaption.isNotEmpty())
        {
            const char* key = pad.xLabelKey != nullptr ? pad.xLabelKey : "pad.axisLabel";
            const auto text = prefixed (g, key, xBox, pad.xPrefix, pad.xCaption, labelHeight, juce::Font::bold);
            g.setColour (pad.dimXLabel ? colours.line.withAlpha (0.45f) : colours.text.withAlpha ((juce::uint8) 0xd9));
            g.drawText (text, xBox, Justification::bottomRight, true);
        }

        const float readoutHeight = boxes.readoutHeight;
        g.setColour (colours.bright.withAlpha ((juce::uint8) 0xeb));
        // The caption stands beside its readout, so the axis name is taken out of the value text
        // rather than shown twice.
        const auto yText = readoutWithoutName (pad.yReadout, pad.yCaption);
        if (yText.isNotEmpty())
            drawTuned (g, "pad.axisReadout", boxes.yReadout, yText, readoutHeight, juce::Font::plain,
                       Justification::topLeft);
        const auto xText = readoutWithoutName (pad.xReadout, pad.xCaption);
        if (xText.isNotEmpty())
            drawTuned (g, "pad.axisReadout", boxes.xReadout, xText, readoutHeight, juce::Font::plain,
                       Justification::bottomRight);

        if (pad.name.isNotEmpty())
        {
            // The name sits in the middle of the pad under the handle, so it is drawn in a faded
            // line colour.
            g.setColour (pad.unipolar ? colours.line.withAlpha (0.7f) : colours.line.withAlpha ((juce::uint8) 0x8c));
            drawTuned (g, "pad.centreTitle", boxes.title, pad.name, boxes.titleHeight, juce::Font::bold,
                       Justification::centred);
        }
    }

    /** A bipolar pad without a name: the four poles of its two axes, in font height f. */
    void paintPoleLabels (juce::Graphics& g, const Square& sq, const PadPaint& pad, float f, const Scheme& colours)
    {
        const float m = sq.m, left = sq.left, top = sq.top;
        // Here the prefix becomes part of the text handed to the lookup, unlike in
        // paintAxisLabels, where it is added afterwards.
        const auto yName = joined (pad.yPrefix, pad.yCaption);
        const auto xName = joined (pad.xPrefix, pad.xCaption);
        g.setColour (axisCaptionColour (colours));
        drawTuned (g, "pad.poleLabel", { left, top + 2.0f, m, f + 2.0f }, yName + " +", f, juce::Font::plain,
                   Justification::centredTop);
        drawTuned (g, "pad.poleLabel", { left, top + m - f - 3.0f, m, f + 2.0f }, yName + " -", f, juce::Font::plain,
                   Justification::centredBottom);
        // The two X poles share the middle row with the handle, which rests at the centre: each
        // keeps to its side of the handle and is shortened there, so they never run together.
        const float handleClearance = handleRadius (m) + 3.0f;
        // On a side of 100 the clearance is 7.5 and each pole gets 39.5 pixels, from 3 to 42.5 and
        // from 57.5 to 97, while the resting handle covers 45.5 to 54.5. The limit of 0 covers
        // pads too small for any text.
        const float poleWidth = std::max (m / 2.0f - 3.0f - handleClearance, 0.0f);
        drawTuned (g, "pad.poleLabel", { left + 3.0f, top + m / 2.0f - f, poleWidth, 2.0f * f }, "- " + xName, f,
                   juce::Font::plain, Justification::centredLeft);
        drawTuned (g, "pad.poleLabel", { left + m / 2.0f + handleClearance, top + m / 2.0f - f, poleWidth, 2.0f * f },
                   xName + " +", f, juce::Font::plain, Justification::centredRight);
    }

    /** A titled slope pad: the slope ends on the four sides, in font height f. */
    void paintSlopeLabels (juce::Graphics& g, const Square& sq, const PadPaint& pad, float f, const Scheme& colours)
    {
        const float m = sq.m, left = sq.left, top = sq.top;
        g.setColour (axisCaptionColour (colours));
        // Up is the positive end of y, so the word at the top is the one faceReadouts gives for a
        // positive y in the same orientation.
        drawTuned (g, "pad.slopeLabel", { left, top + 2.0f, m, f + 2.0f }, pad.orientation ? "LOG" : "EXP", f,
                   juce::Font::plain, Justification::centredTop);
        drawTuned (g, "pad.slopeLabel", { left, top + m - f - 3.0f, m, f + 2.0f }, pad.orientation ? "EXP" : "LOG", f,
                   juce::Font::plain, Justification::centredBottom);
        drawTuned (g, "pad.slopeLabel", { left + 3.0f, top + m / 2.0f - f, 40.0f, 2.0f * f }, "S-", f,
                   juce::Font::plain, Justification::centredLeft);
        drawTuned (g, "pad.slopeLabel", { left + m - 43.0f, top + m / 2.0f - f, 40.0f, 2.0f * f }, "S+", f,
                   juce::Font::plain, Justification::centredRight);
    }

    /** The slope curve the handle stands for: y bends the input, x the output. */
    void paintSlopeCurve (juce::Graphics& g, const Square& sq, const PadPaint& pad, const Scheme& colours)
    {
        const float m = sq.m, left = sq.left, top = sq.top;
        // The sign makes the curve agree with the LOG and EXP labels in both orientations.
        const float s = pad.handle.y * (pad.orientation ? 1.0f : -1.0f);
        const int n = std::max ((int) m, 2);
        // At the centre both exponents are 1 and the curve is a straight diagonal. A positive s
        // gives an exponent below 1, which lifts the start of the curve; a positive x flattens
        // both ends and steepens the middle.
        const float inputBend = std::pow (18.0f, -s);
        const float outputBend = std::pow (15.0f, -pad.handle.x);
        juce::Path curve;
        // A path stores three values for each point, a marker and two coordinates, hence the
        // factor of 3.
        curve.preallocateSpace (3 * (n + 1));
        for (int i = 0; i <= n; ++i)
        {
            const float b = (float) i / (float) n;
            // The bent input is spread over -1..1 so that the output bend works evenly to both
            // sides of the middle. The power is taken of the absolute value and the sign put back,
            // because a negative base with a fractional exponent gives no number.
            const float p = 2.0f * std::pow (b, inputBend) - 1.0f;
            const float v =
                0.5f + (p < 0.0f ? -1.0f : (p > 0.0f ? 1.0f : 0.0f)) * std::pow (std::abs (p), outputBend) * 0.5f;
            // Without orientation the curve is turned upside down and falls from left to right.
            const float w = pad.orientation ? v : 1.0f - v;
            const juce::Point<float> point (left + b * m, top + m - w * m);
            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        const float width = m > 150.0f ? 2.6f : 1.8f;
        // A wider, faint stroke goes underneath to form a glow around the bright line.
        g.setColour (colours.accent.withAlpha ((juce::uint8) 0x59));
        g.strokePath (curve, juce::PathStrokeType (width + 3.0f));
        g.setColour (colours.bright);
        g.strokePath (curve, juce::PathStrokeType (width));
    }

    /** The handle: the box of a pad that sizes one, else a disc on a stem from the pad's origin. */
    void paintPadHandle (juce::Graphics& g, const Square& sq, const PadPaint& pad, juce::Point<float> pixel,
                         const Scheme& colours)
    {
        const float m = sq.m, left = sq.left, top = sq.top;
        // Both sizes must be positive for a box; they are shares of the pad's side, held between 2
        // % and the whole.
        if (pad.handleBox.x > 0.0f && pad.handleBox.y > 0.0f)
        {
            const float bw = juce::jlimit (0.02f, 1.0f, pad.handleBox.x) * m;
            const float bh = juce::jlimit (0.02f, 1.0f, pad.handleBox.y) * m;
            // The box stays inside the pad: with a side of 100 and a width share of 0.2, a handle
            // at 95 puts the box's left edge at 80 instead of 85.
            const juce::Rectangle<float> box (within (left, left + m - bw, pixel.x - bw / 2.0f),
                                              within (top, top + m - bh, pixel.y - bh / 2.0f), bw, bh);
            g.setColour (colours.bright.withAlpha ((juce::uint8) 0x24));
            g.fillRect (box);
            g.setColour (colours.bright);
            g.drawRect (box, 1.6f);
            return;
        }

        const float r = handleRadius (m);
        // The disc keeps one pixel away from the edges, so at an extreme value it is drawn
        // slightly inside the value's true pixel. The stem runs to the shifted centre, so the two
        // stay joined.
        const juce::Point<float> dot (within (left + r + 1.0f, left + m - r - 1.0f, pixel.x),
                                      within (top + r + 1.0f, top + m - r - 1.0f, pixel.y));
        // The stem starts where the value is zero: the bottom left corner of a unipolar pad, the
        // centre of a bipolar one. It is drawn first so that the disc covers its end.
        const auto stemFrom = pad.unipolar ? juce::Point<float> (left, top + m) : sq.area().getCentre();
        g.setColour (colours.accent.withAlpha ((juce::uint8) 0x66));
        g.drawLine ({ stemFrom, dot }, 1.0f);
        const auto disc = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (dot);
        g.setColour (handleDisc);
        g.fillEllipse (disc);
        g.setColour (colours.bright);
        g.drawEllipse (disc, 1.7f);
        g.fillEllipse (juce::Rectangle<float> (0.76f * r, 0.76f * r).withCentre (dot));
    }
} // namespace

void DualXYControl::paintPadFace (juce::Graphics& g, juce::Rectangle<float> bounds, const PadPaint& pad,
                                  const Scheme& colours)
{
    // The member records which face is being drawn before any callback runs.
    drawingAltFace = pad.altFace;

    const Square sq (bounds);
    const float m = sq.m, left = sq.left, top = sq.top;
    const float f = std::max ((float) juce::roundToInt (0.085f * m), 8.0f);
    const bool hasBox = pad.handleBox.x > 0.0f && pad.handleBox.y > 0.0f;

    // The same mapping as padPixel, but for the bounds passed in, which need not be the control's
    // own. If the two differ, the drawn handle no longer follows the pointer.
    const auto pixel = pad.unipolar ? juce::Point<float> (left + pad.handle.x * m, top + m - pad.handle.y * m)
                                    : juce::Point<float> (left + m / 2.0f + pad.handle.x * m / 2.0f,
                                                          top + m / 2.0f - pad.handle.y * m / 2.0f);

    g.setColour (colours.border);
    g.drawRect (sq.area(), 1.0f);
    paintPadGrid (g, sq, pad, pixel, colours);

    // A hidden title makes room for axis captions if the pad is unipolar or named, and for pole
    // labels otherwise. A titled pad gets slope labels unless a handle box shows that it is no
    // slope pad.
    if (pad.titleHidden && (pad.unipolar || pad.name.isNotEmpty()))
        paintAxisLabels (g, sq, pad, colours);
    else if (pad.titleHidden)
        paintPoleLabels (g, sq, pad, f, colours);
    else if (!hasBox)
        paintSlopeLabels (g, sq, pad, f, colours);

    if (pad.padBackdrop != nullptr && *pad.padBackdrop)
    {
        // The saved state undoes the clip and whatever else the backdrop sets on the graphics
        // context. The backdrop covers the grid and labels and lies beneath the curve, the lock
        // line and the handle.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (sq.area().toNearestInt());
        (*pad.padBackdrop) (g, sq.area());
    }

    if (!pad.titleHidden && !hasBox)
        paintSlopeCurve (g, sq, pad, colours);

    if (pad.lockActive && (pad.lockHint == 0 || pad.lockHint == 1))
    {
        const float dashes[] = { 5.0f, 4.0f };
        g.setColour (colours.bright.withAlpha ((juce::uint8) 0xd9));
        // The dashed line runs along the free axis: horizontal for hint 0, where x moves and y is
        // held.
        const auto line = pad.lockHint == 0 ? juce::Line<float> (left, pixel.y, left + m, pixel.y)
                                            : juce::Line<float> (pixel.x, top, pixel.x, top + m);
        g.drawDashedLine (line, dashes, 2, 1.5f);
    }

    paintPadHandle (g, sq, pad, pixel, colours);
}

//==================================================================================================
// Ring face

namespace
{
    using RingPaint = DualXYControl::RingPaint;
    using Scheme = DualXYControl::Scheme;

    /** The direction, in radians from 3 o'clock, of item position `item` on a ring of `slots`
        items whose first item sits at 12 o'clock. */
    float ringDirection (float item, float slots) noexcept
    {
        // Angles grow clockwise because screen y points down. On a ring of 4 slots item 0 is at
        // the top, item 1 at the right and item 2 at the bottom.
        return item / slots * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
    }

    /** The count as a line under the ring, with its name and value: e is the count over its maximum. */
    void paintCountLine (juce::Graphics& g, juce::Rectangle<float> bounds, const RingPaint& ring, float e,
                         const Scheme& colours)
    {
        const float width = bounds.getWidth();
        const float height = bounds.getHeight();
        const float x0 = bounds.getX();
        const float y0 = bounds.getY();
        // The band's height must equal the strip that paintRingFace takes off the ring area, or
        // line and ring overlap.
        const float t = std::max (0.2f * height, 10.0f);
        const float y = y0 + height - t / 2.0f;
        const float u = std::max (0.06f * width, 4.0f);
        const float track = std::max (0.1f * t, 2.0f);
        // The share is limited to 0..1 here, so a count beyond its maximum leaves the knob at the
        // end of the track.
        const float end = x0 + u + (width - 2.0f * u) * juce::jlimit (0.0f, 1.0f, e);
        g.setColour (colours.border);
        g.drawLine (x0 + u, y, x0 + width - u, y, track);
        g.setColour (colours.line);
        g.drawLine (x0 + u, y - 0.22f * t, x0 + u, y + 0.22f * t, 1.0f);
        g.drawLine (x0 + width - u, y - 0.22f * t, x0 + width - u, y + 0.22f * t, 1.0f);
        g.setColour (colours.accent.withAlpha (0.45f));
        g.drawLine (x0 + u, y, end, y, track);
        const float knob = std::max (0.2f * t, 3.0f);
        g.setColour (colours.bright);
        g.fillEllipse (juce::Rectangle<float> (2.0f * knob, 2.0f * knob).withCentre ({ end, y }));

        const float font = juce::jlimit (8.0f, 13.0f, 0.42f * t);
        if (ring.lineName.isNotEmpty())
        {
            g.setColour (colours.text.withAlpha (0.72f));
            drawTuned (g, "ring.lineName", { x0 + u, y0 + height - t, 0.45f * width, 0.52f * t }, ring.lineName, font,
                       juce::Font::plain, Justification::topLeft);
        }
        if (ring.lineValue.isNotEmpty())
        {
            g.setColour (colours.bright);
            drawTuned (g, "ring.lineValue",
                       { x0 + width - u - 0.45f * width, y0 + height - t, 0.45f * width, 0.52f * t }, ring.lineValue,
                       font, juce::Font::plain, Justification::topRight);
        }
    }

    /** A snapping count: a guide circle per step inside the ring of radius c, the count's own on top. */
    void paintCountCircles (juce::Graphics& g, juce::Point<float> centre, float c, const RingPaint& ring, float e,
                            const Scheme& colours)
    {
        const int steps = std::min (ring.countSteps, maxDivisions);
        g.setColour (colours.line);
        for (int i = 1; i <= steps; ++i)
        {
            // The outermost circle coincides with the ring. With 4 steps, a maximum of 8 and a
            // radius of 80, a count of 6 has the share 0.75 and its circle of radius 60 falls on
            // the third guide.
            const float radius = (float) i * c / (float) steps;
            g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.0f);
        }
        // A count of practically zero has no circle of its own; the needle's handle at the centre
        // shows it.
        if (ring.count > 0.001f)
        {
            const float radius = e * c;
            const float v = c > 90.0f ? 2.4f : 1.8f;
            const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
            g.setColour (colours.accent.withAlpha (0.4f));
            g.drawEllipse (circle, v + 3.0f);
            g.setColour (snapMark.withAlpha (0.92f));
            g.drawEllipse (circle, v);
        }
    }

    /** A free count: a glowing disc whose radius is the count's share of the ring's. */
    void paintCountGlow (juce::Graphics& g, juce::Point<float> centre, float c, float e, const Scheme& colours)
    {
        // The tiny lower limit keeps the gradient's centre and edge points apart when the count is
        // zero.
        const float radius = std::max (e * c, 0.001f);
        const auto disc = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        g.setGradientFill (juce::ColourGradient (countGlow.withAlpha (0.34f), centre, colours.accent.withAlpha (0.08f),
                                                 { centre.x + radius, centre.y }, true));
        g.fillEllipse (disc);
        if (e > 0.004f)
        {
            g.setColour (colours.bright.withAlpha (0.5f));
            g.drawEllipse (disc, 1.2f);
        }
    }

    /** The ring of radius c itself, with a spoke per angle step when the angle snaps. */
    void paintRingTrack (juce::Graphics& g, juce::Point<float> centre, float c, const RingPaint& ring,
                         const Scheme& colours)
    {
        const auto ringCircle = juce::Rectangle<float> (2.0f * c, 2.0f * c).withCentre (centre);
        g.setColour (colours.border);
        // The broad border stroke is the ring's body and the thin accent stroke runs along its
        // middle.
        g.drawEllipse (ringCircle, std::max (0.18f * c, 6.0f));
        g.setColour (colours.accent.withAlpha ((juce::uint8) 0x29));
        g.drawEllipse (ringCircle, 2.0f);

        if (ring.snapAngle && ring.angleSteps > 0)
        {
            const int steps = std::min (ring.angleSteps, maxDivisions);
            g.setColour (colours.line);
            // The loop stops before the step count, since a spoke at a full turn would lie on the
            // first one. The spokes divide the turn by angle steps, so they need not point at the
            // items.
            for (int i = 0; i < steps; ++i)
            {
                const float a =
                    (float) i / (float) steps * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::halfPi;
                g.drawLine ({ centre, onCircle (centre, c, a) }, 1.0f);
            }
        }
    }

    /** The items around the ring: a glyph for a shape's name, else the name; the one the angle is
        nearest is bright. */
    void paintRingItems (juce::Graphics& g, juce::Point<float> centre, float c, const juce::StringArray& items,
                         int itemCount, float angle, bool itemsAsText, const Scheme& colours)
    {
        const float slots = (float) itemCount;
        const float itemFont = juce::jlimit (8.0f, 16.0f, 0.185f * c);
        for (int i = 0; i < itemCount; ++i)
        {
            const float a = ringDirection ((float) i, slots);
            const float distance = std::abs (angle - (float) i);
            // The distance is also measured the other way round: with 4 slots and an angle of 3.7,
            // item 0 is 3.7 away directly but 0.3 across the top, so it is the bright one. Exactly
            // halfway between two items both are bright. This relies on the angle already lying
            // within 0..slots.
            const bool selected = std::min (distance, slots - distance) <= 0.5f;
            const auto label = itemLabel (items, i);
            // The itemsAsText option suppresses glyphs, so that a name such as "SAW" is written
            // out.
            const int shape = itemsAsText ? -1 : shapeOf (label);
            if (shape >= 0)
            {
                const auto box = juce::Rectangle<float> (0.55f * c, 0.42f * c).withCentre (onCircle (centre, c, a));
                g.setColour (selected ? colours.bright : colours.line);
                // The stroke follows the glyph's scale, one and a half units of its 26-unit grid,
                // but is never thinner than 0.8 pixels.
                g.strokePath (shapeGlyph (shape, box),
                              juce::PathStrokeType (std::max (box.getWidth() / 26.0f * 1.5f, 0.8f)));
                continue;
            }
            const auto box =
                juce::Rectangle<float> (0.94f * (juce::MathConstants<float>::twoPi * c / slots), 2.2f * itemFont)
                    .withCentre (onCircle (centre, 1.16f * c, a));
            const auto text = services().tunedText (g, "ring.itemName", box, label, itemFont,
                                                    selected ? juce::Font::bold : juce::Font::plain);
            g.setColour (selected ? colours.bright : colours.text.withAlpha ((juce::uint8) 0xb8));
            g.drawFittedText (text, box.toNearestInt(), Justification::centred, 2, 0.9f);
        }
    }

    /** The needle towards the angle and the handle disc on it at the count's share e of radius c. */
    void paintRingNeedle (juce::Graphics& g, juce::Point<float> centre, float c, float needleAngle, float e, bool muted,
                          const Scheme& colours)
    {
        // The needle ends at 0.725 of the radius, short of the ring and the glyphs on it.
        const auto tip = onCircle (centre, c - 0.275f * c, needleAngle);
        const auto needle = muted ? colours.text.withAlpha ((juce::uint8) 0xb2) : colours.accent;
        g.setColour (needle.withAlpha (muted ? 0.22f : 0.4f));
        g.drawLine ({ centre, tip }, 4.5f);
        g.setColour (needle);
        g.drawLine ({ centre, tip }, 2.0f);

        const float dotRadius = std::max (0.08f * c, 3.6f);
        // The handle's distance from the centre shows the count and its direction the angle, so at
        // a count of zero it lies on the centre.
        const auto dot = onCircle (centre, std::max (c * e, 0.001f), needleAngle);
        const auto disc = juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (dot);
        g.setColour (handleDisc);
        g.fillEllipse (disc);
        g.setColour (colours.bright);
        g.drawEllipse (disc, 1.7f);
        g.fillEllipse (juce::Rectangle<float> (0.8f * dotRadius, 0.8f * dotRadius).withCentre (dot));
    }

    /** The corner captions (bottom-left, bottom-right, top-right, below it), sized from radius c. */
    void paintRingCaptions (juce::Graphics& g, juce::Rectangle<float> bounds, float c,
                            const std::array<juce::String, 4>& captions, const Scheme& colours)
    {
        if (captions[0].isEmpty() && captions[1].isEmpty() && captions[2].isEmpty() && captions[3].isEmpty())
            return;

        const float width = bounds.getWidth();
        const float height = bounds.getHeight();
        const float x0 = bounds.getX();
        const float y0 = bounds.getY();
        const float font = juce::jlimit (9.0f, 14.0f, 0.17f * c);
        const float inset = std::max (0.06f * c, 3.0f);
        const float boxWidth = 0.42f * width;
        const float boxHeight = font + 2.0f;
        const float rightX = x0 + width - inset - boxWidth;
        const float bottomY = y0 + height - inset - boxHeight;
        // The entries follow the order of the captions array, which the loop below walks with the
        // same index, so both must be reordered together.
        const struct
        {
            juce::Rectangle<float> box;
            Justification justification;
            juce::Colour colour;
        } corners[] = {
            { { x0 + inset, bottomY, boxWidth, boxHeight },
              Justification::bottomLeft,
              colours.text.withAlpha ((juce::uint8) 0xe0) },
            { { rightX, bottomY, boxWidth, boxHeight },
              Justification::bottomRight,
              colours.text.withAlpha ((juce::uint8) 0xe0) },
            { { rightX, y0 + inset, boxWidth, boxHeight },
              Justification::topRight,
              colours.bright.withAlpha ((juce::uint8) 0xeb) },
            { { rightX, y0 + inset + boxHeight, boxWidth, boxHeight },
              Justification::topRight,
              colours.bright.withAlpha ((juce::uint8) 0xeb) },
        };
        for (size_t i = 0; i < 4; ++i)
        {
            if (captions[i].isEmpty())
                continue;
            g.setColour (corners[i].colour);
            drawTuned (g, "ring.caption", corners[i].box, captions[i], font, juce::Font::bold,
                       corners[i].justification);
        }
    }
} // namespace

void DualXYControl::paintRingFace (juce::Graphics& g, juce::Rectangle<float> bounds, const RingPaint& ring,
                                   const Scheme& colours)
{
    // The line's name and value are kept in members even if no line is drawn on this ring.
    ringLineName = ring.lineName;
    ringLineValue = ring.lineValue;

    const float width = bounds.getWidth();
    const float height = bounds.getHeight();
    // The strip for the count line comes off the height before the centre and radius are found, so
    // the ring moves up and may shrink to make room.
    const float areaHeight = ring.countLine ? height - std::max (0.2f * height, 10.0f) : height;
    const juce::Point<float> centre (bounds.getX() + width / 2.0f, bounds.getY() + areaHeight / 2.0f);
    // With 0.37 of the shorter side as radius, the names centred at 1.16 of it lie at 0.43, inside
    // the half side of 0.5. An area of 200 by 200 gives a radius of 74.
    const float c = 0.37f * std::min (width, areaHeight);

    static const juce::StringArray noItems;
    const auto& items = ring.items != nullptr ? *ring.items : noItems;
    // At least one slot is assumed, because the angle is divided by the slot count. A maximum of
    // zero or less is likewise replaced by 1 before the count is divided by it.
    const int itemCount = std::max (items.size(), 1);
    const float slots = (float) itemCount;
    const float ringMax = ring.ringMax > 0.0f ? ring.ringMax : 1.0f;
    const float e = ring.count / ringMax;
    // The stored angle is unbounded, so it is wrapped into one turn here; -0.25 on 4 slots becomes
    // 3.75. An infinite or undefined angle counts as 0, since the remainder would not be a number.
    float angle = std::isfinite (ring.angle) ? std::fmod (ring.angle, slots) : 0.0f;
    if (angle < 0.0f)
        angle += slots;

    // The count: a line under the ring, guide circles when it snaps, or a glowing disc.
    if (ring.countLine)
        paintCountLine (g, bounds, ring, e, colours);
    else if (ring.snapCount && ring.countSteps > 0)
        paintCountCircles (g, centre, c, ring, e, colours);
    else
        paintCountGlow (g, centre, c, e, colours);

    paintRingTrack (g, centre, c, ring, colours);
    paintRingItems (g, centre, c, items, itemCount, angle, ring.itemsAsText, colours);

    // The overlay goes above the track and items and below the needle, so the handle stays
    // readable over it.
    if (ring.ringOverlay != nullptr && *ring.ringOverlay)
        (*ring.ringOverlay) (g, centre, c);

    paintRingNeedle (g, centre, c, ringDirection (angle, slots), e, ring.mutedNeedle, colours);

    if (ring.captions != nullptr)
        paintRingCaptions (g, bounds, c, *ring.captions, colours);
}

//==================================================================================================
// Title and pop-up button

void DualXYControl::paintTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text,
                                const Scheme& colours)
{
    if (text.isEmpty())
        return;
    const Square sq (bounds);
    // The text height is 9 % of the square's side, held between 11 and 20 pixels, and the box is
    // 45 % of the side wide, so a long title is shortened before it reaches the pop-up button's
    // corner.
    const float d = juce::jlimit (11.0f, 20.0f, 0.09f * sq.m);
    const float inset = std::max (0.03f * sq.m, 3.0f);
    g.setColour (colours.caption);
    drawTuned (g, "pad.entityCaption", { sq.left + inset, sq.top + inset, 0.45f * sq.m, d + 2.0f }, text, d,
               juce::Font::bold, Justification::topLeft);
}

void DualXYControl::paintPopupButton (juce::Graphics& g, juce::Rectangle<float> rect, bool lit, const Scheme& colours)
{
    const float z = lit ? 0.12f : 0.05f;
    const auto lift = [z] (juce::uint8 channel)
    { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) channel) / (1.0f + z)); };
    const auto& ground = colours.background;
    g.setColour (
        juce::Colour (lift (ground.getRed()), lift (ground.getGreen()), lift (ground.getBlue()), ground.getAlpha()));
    g.fillRoundedRectangle (rect, 3.0f);

    const auto edge = lit ? colours.bright : colours.accent.withAlpha (0.85f);
    // Half a pixel of inset puts the one-pixel outline on whole pixels and inside the filled
    // ground.
    const juce::Rectangle<float> outline (rect.getX() + 0.5f, rect.getY() + 0.5f,
                                          std::max (rect.getWidth() - 1.0f, 0.0f),
                                          std::max (rect.getHeight() - 1.0f, 0.0f));
    g.setColour (edge);
    g.drawRoundedRectangle (outline, 3.0f, 1.0f);

    // A four-way arrow: two strokes and a head at each of their ends.
    const auto centre = rect.getCentre();
    const float w = rect.getWidth();
    const float arm = 0.34f * w;
    const float head = std::max (0.12f * w, 2.0f);
    g.drawLine (centre.x - arm, centre.y, centre.x + arm, centre.y, std::max (0.075f * w, 1.0f));
    g.drawLine (centre.x, centre.y - arm, centre.x, centre.y + arm, std::max (0.075f * w, 1.0f));

    juce::Path heads;
    const juce::Point<float> directions[] = { { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f } };
    for (const auto d : directions)
    {
        // The vector across is at right angles to the direction, so one formula builds all four
        // heads. Each tip reaches 0.6 of a head beyond the stroke's end and the base lies one head
        // behind it, covering the blunt end.
        const juce::Point<float> across (-d.y, d.x);
        const auto end = centre + d * arm;
        const auto tip = end + d * (0.6f * head);
        const auto base = end - d * head;
        heads.addTriangle (tip, base + across * head, base - across * head);
    }
    g.fillPath (heads);
}

} // namespace zemra
