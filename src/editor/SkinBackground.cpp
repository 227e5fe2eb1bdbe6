/*
 * Draws the editor's background once into an image at the display's pixel scale and, while that
 * image stays valid, answers later paints by copying it. A bake paints back to front in design
 * units from the layout last given to setPanels, then keeps the result twice: plainBake without
 * the veil, and bakedBackground, which paint shows, with the veil on top. Moving or fading the
 * veil therefore only recomposites from plainBake, while a new scale, skin or tune entry needs a
 * full bake. Layout must be handed over before a bake, because baking reads the stored rectangles.
 */
#include "editor/SkinBackground.h"

#include "editor/EditorArt.h"
#include "editor/EditorTuneDefaults.h"
#include "editor/NineSlice.h"
#include "state/TuneRegistry.h"
#include "ui/EditorSize.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace shaper::ui
{
namespace
{
    constexpr float designW = (float) designWidth;
    constexpr float designH = (float) designHeight;
    // A context that reports no scale still bakes something small rather than nothing.
    constexpr float minimumBakeScale = 0.05f;
    // Smaller scale changes than this are rounding noise between paints, not a new display.
    constexpr float rebakeScaleStep = 0.001f;
    constexpr float backgroundOpacity = 0.42f;
    constexpr float vignetteOpacity = 0.85f;
    constexpr float frameCornerRadius = 12.0f;
    constexpr float bodyCornerRadius = 10.0f;
    constexpr float padCornerRadius = 2.0f;
    constexpr float veilCornerRadius = 10.0f;
    constexpr int wordmarkUndoGap = 6;
    constexpr float wordmarkAspect = 10.3f;
    const juce::Colour builtInWordmarkColour{ 0xfffda856 };

    // A negative inset grows the rectangle, which the pad outlines use. A positive one stops at
    // zero size: a width of 4 inset by 2.25 would be -0.5 and becomes 0.
    juce::Rectangle<float> insetAtLeastEmpty (juce::Rectangle<float> r, float inset)
    {
        return { r.getX() + inset, r.getY() + inset, std::max (0.0f, r.getWidth() - 2.0f * inset),
                 std::max (0.0f, r.getHeight() - 2.0f * inset) };
    }

    void fillImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, bool tiled, float opacity)
    {
        // The tiled branch carries the opacity in the fill itself and leaves that fill selected,
        // so whatever is drawn next must choose its own colour or fill.
        if (tiled)
        {
            g.setTiledImageFill (image, 0, 0, opacity);
            g.fillRect (area);
        }
        else
        {
            g.setOpacity (opacity);
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (1.0f);
        }
    }

    // The pads' outline colour: the accent shifted toward a cooler, darker tone.
    juce::Colour padOutlineColour (juce::Colour accent)
    {
        // The sums are done in int and clamped before narrowing, since a uint8 would wrap: red 20
        // gives -11 and becomes 0, green 250 gives 262 and becomes 255.
        return juce::Colour ((juce::uint8) std::clamp ((int) accent.getRed() - 31, 0, 255),
                             (juce::uint8) std::clamp ((int) accent.getGreen() + 12, 0, 255),
                             (juce::uint8) std::clamp ((int) accent.getBlue() + 6, 0, 255), (juce::uint8) 0xff);
    }

    bool hiddenByTune (const char* key)
    {
        return tuneRegistry().isHidden (key);
    }

    // The frame and body passes all ask this, so a hidden panel leaves neither part in the bake.
    bool panelSkipped (size_t i)
    {
        return hiddenByTune (panelKey ((int) i));
    }

    // This panel is treated apart: it gets no frame, and its ground goes where oscArea says rather
    // than in its placed rectangle.
    bool isOscPanel (size_t i)
    {
        return panelId ((int) i) == "panel_osc";
    }

    // The frame a panel draws: its plate's own when the plate overrides it (null for "none"), else
    // the skin's.
    juce::Image frameFor (const skin::Skin& skin, const skin::Plate* plate)
    {
        if (plate != nullptr && plate->frameOverride)
            return plate->frame;
        return skin.frame;
    }
} // namespace

// The wiring holds references, so the look and the components must outlive this object. Nothing is
// read from them here, so they need no bounds yet.
SkinBackground::SkinBackground (Wiring w)
    : wiring (std::move (w))
{
}

void SkinBackground::setPanels (Panels layout)
{
    // Component bounds are copied at this moment, so the components must already be laid out.
    // Nothing is redrawn here; the new layout shows only after the next bake.
    placed = std::move (layout);
    skinGeometry.headerLine = juce::roundToInt (placed.dividerTop);
    skinGeometry.title = wiring.title.getBounds();
    skinGeometry.subtitle = wiring.subtitle.getBounds();
    skinGeometry.undo = wiring.undo.getBounds();
    skinGeometry.spectrum = wiring.spectrum.getBounds();
    skinGeometry.curveEditor = wiring.curveEditor.getBounds();
    skinGeometry.curveMix = wiring.curveMix.getBounds();
    // The lists are refilled by appending, so without clearing them a second layout pass would
    // leave every panel and pad in them twice.
    skinGeometry.panels.clear();
    for (size_t i = 0; i < placed.panels.size(); ++i)
        skinGeometry.panels.emplace_back (panelId ((int) i), placed.panels[i]);
    skinGeometry.pads.clear();
    for (size_t i = 0; i < placed.pads.size(); ++i)
        skinGeometry.pads.emplace_back (padPanelId ((int) i), placed.pads[i]);
}

void SkinBackground::paint (juce::Graphics& g)
{
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), minimumBakeScale);
    // The scale is compared with the one last baked at: after a bake at 1.5, a paint at 1.5004
    // reuses the image and one at 2.0 bakes again.
    if (!bakedBackground.isValid() || std::abs (scale - bakeScale) > rebakeScaleStep)
    {
        bakeScale = scale;
        rebake();
    }

    if (bakedBackground.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The image is in device pixels and the context in design units, so it is shrunk by its
        // own size. At scale 2 that is a factor of one half, which the context's scale cancels.
        // Using the image's real size also absorbs the rounding of its width and height.
        g.drawImageTransformed (bakedBackground,
                                juce::AffineTransform::scale (designW / (float) bakedBackground.getWidth(),
                                                              designH / (float) bakedBackground.getHeight()));
    }
    else
        g.fillAll (chrome().bg);
}

// The order matters: the skin's images must be loaded again before bakePanels draws them and can
// be released only after it. The bake runs at the stored bakeScale, which paint alone updates.
void SkinBackground::rebake()
{
    const double started = juce::Time::getMillisecondCounterHiRes();
    bakedTuneGeneration = tuneRegistry().generation();
    skin::reloadReleasedImages();
    bakePanels();
    skin::releaseDecodedImages();
    // juce::Image shares its pixels on assignment, so both names refer to one bitmap here.
    // compositeVeil has to copy it before drawing, or the veil would end up in the plain bake.
    plainBake = bakedBackground;
    // Puts back the veil last given to syncVeil, which the fresh bake does not contain.
    compositeVeil();
    // Only the variable's presence counts; its value is not read.
    if (std::getenv ("ZEMRA_SKIN_TIMING") != nullptr)
    {
        std::printf ("rebake %.1f ms (decode + bake + release)\n", juce::Time::getMillisecondCounterHiRes() - started);
        std::fflush (stdout);
    }
}

bool SkinBackground::followTuneChanges()
{
    // Any difference counts, not just a higher number. The comparison is with the generation noted
    // at the start of the last bake.
    if (!plainBake.isValid() || tuneRegistry().generation() == bakedTuneGeneration)
        return false;
    // This renews the images but requests no repaint, so the true result is the caller's cue that
    // the picture on screen is out of date.
    rebake();
    return true;
}

void SkinBackground::clear()
{
    // Both images must go. If plainBake stayed, the next syncVeil would rebuild bakedBackground
    // from it, and paint would show the old skin as a valid bake. Layout, veil and scale are kept
    // for the next bake.
    bakedBackground = {};
    plainBake = {};
}

void SkinBackground::bakePanels()
{
    // Holding the shared pointer keeps the skin alive for the whole bake. The fallback is a local
    // for the same reason: the reference below may point to it until the last paint step.
    const auto skinHolder = skin::currentShared();
    const skin::Skin fallback = skin::builtIn();
    const auto& skin = skinHolder != nullptr ? *skinHolder : fallback;

    // Before the first paint the scale is still 0 and the bake is made at 1. bakeScale itself
    // stays 0, so that first paint bakes again at the display's scale.
    const float s = bakeScale > 0.0f ? bakeScale : 1.0f;
    const int width = std::max (1, juce::roundToInt (designW * s));
    const int height = std::max (1, juce::roundToInt (designH * s));
    bakedBackground = juce::Image (juce::Image::ARGB, width, height, true, juce::NativeImageType());
    // The scale is taken back from the rounded pixel size so that the design area fills the image
    // to its edges. For instance, 901 units at 1.25 are 1126.25, giving 1126 pixels and a factor
    // of about 1.2497.
    const float scaleX = (float) width / designW;
    const float scaleY = (float) height / designH;

    juce::Graphics g (bakedBackground);
    g.addTransform (juce::AffineTransform::scale (scaleX, scaleY));

    // Images are drawn with the opacity of the current fill, so each image draw below starts from
    // full opacity rather than from the alpha of the last stroke.
    paintGround (g, skin);
    // Runs even for skins with frames on top, because it also draws the plain outline for panels
    // that have no frame image.
    paintFramesUnder (g, skin);
    paintBodies (g, skin);
    if (skin.frameOnTop)
        paintFramesOver (g, skin, scaleX, scaleY);
    paintPads (g, skin);
    paintRegionPlates (g);
    paintFlowMarkers (g);
    paintWordmark (g, skin);
}

// The ground: the palette's background, the skin's image, the vignette and the header's plate.
void SkinBackground::paintGround (juce::Graphics& g, const skin::Skin& skin) const
{
    const juce::Rectangle<float> whole (0.0f, 0.0f, designW, designH);
    g.fillAll (chrome().bg);
    if (skin.background.isValid())
        fillImage (g, skin.background, whole, skin.tileBackground, backgroundOpacity);

    // A radial gradient: its radius is the distance between the two points, 991.2 - 283.2 = 708
    // units, so the stop at 0.55 lies about 389 units from the centre.
    juce::ColourGradient vignette (chrome().panel.brighter (0.14f), 455.5f, 283.2f, chrome().bg, 455.5f, 991.2f, true);
    vignette.addColour (0.55, chrome().bg.brighter (0.03f));
    g.setGradientFill (vignette);
    // Opacity belongs to the current fill, so it has to be set after the gradient is chosen.
    g.setOpacity (vignetteOpacity);
    g.fillRect (whole);
    g.setOpacity (1.0f);

    if (const auto* header = skin::plateFor ("@header"))
        if (const auto area = skin::regionBounds (skinGeometry, "@header"); !area.isEmpty())
        {
            g.setOpacity (1.0f);
            skin::drawPlate (g, *header, area.toFloat());
        }
}

// Frames under the bodies.
void SkinBackground::paintFramesUnder (juce::Graphics& g, const skin::Skin& skin) const
{
    for (size_t i = 0; i < placed.panels.size(); ++i)
    {
        if (panelSkipped (i) || isOscPanel (i))
            continue;
        const auto r = placed.panels[i].toFloat();
        const auto* plate = skin::plateFor (panelId ((int) i));
        const auto frame = frameFor (skin, plate);
        if (frame.isValid())
        {
            if (!skin.frameOnTop)
            {
                g.setOpacity (1.0f);
                drawNineSlice (g, frame, r, skin.frameCorner, skin.frameCornerDraw, true, 1.0f, 1.0f);
            }
        }
        else if (plate == nullptr || !plate->frameOverride)
        {
            // Reached only when neither the skin nor a plate supplies a frame; a plate that asks
            // for "none" gets no outline either.
            g.setColour (chrome().panel2);
            g.fillRoundedRectangle (r, frameCornerRadius);
            g.setColour (chrome().line);
            // Half the 1.5 stroke is taken off so that it stays inside the panel, covering 0 to
            // 1.5 units from the edge. The accent line inset by 2.25 then covers 1.75 to 2.75,
            // leaving a narrow gap.
            g.drawRoundedRectangle (insetAtLeastEmpty (r, 0.75f), frameCornerRadius, 1.5f);
            g.setColour (chrome().accent.withAlpha (0.1f));
            g.drawRoundedRectangle (insetAtLeastEmpty (r, 2.25f), 10.5f, 1.0f);
        }
    }
}

// The panels' bodies; the oscilloscope panel's plate covers the scope it holds.
void SkinBackground::paintBodies (juce::Graphics& g, const skin::Skin& skin) const
{
    for (size_t i = 0; i < placed.panels.size(); ++i)
    {
        if (panelSkipped (i))
            continue;
        const auto* plate = skin::plateFor (panelId ((int) i));
        // With the frame switched off by its plate, no border needs room, so the body takes the
        // panel's full rectangle.
        const bool noFrame = plate != nullptr && plate->frameOverride && !plate->frame.isValid();
        const int inset = noFrame ? 0 : skin.plateInset;
        const auto body = placed.panels[i].reduced (inset);
        if (body.isEmpty())
            continue;

        if (isOscPanel (i))
        {
            // Asked for at bake time, so a change of scope shows only after another bake. This
            // branch leaves the loop early, so the area gets neither the rounded clip nor the
            // polish.
            const auto area = wiring.oscArea();
            if (plate != nullptr)
            {
                g.setOpacity (1.0f);
                skin::drawPlate (g, *plate, area.toFloat());
            }
            else
            {
                g.setColour (colours::spectrumGround);
                g.fillRect (area);
            }
            continue;
        }

        // Clips add up by intersection, so each panel's clip must be undone before the next;
        // otherwise later panels would be cut away. It lasts to the end of the pass and so trims
        // the polish as well.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (body.toFloat(), bodyCornerRadius);
        g.reduceClipRegion (rounded);
        if (plate != nullptr)
        {
            g.setOpacity (1.0f);
            skin::drawPlate (g, *plate, body.toFloat());
        }
        else
        {
            // With frames on top, the frame image is not drawn yet, so the body needs a ground of
            // its own. Otherwise it lies over the frame already painted.
            if (skin.frameOnTop)
            {
                g.setColour (chrome().panel);
                g.fillRect (body);
            }
            // Darkens what lies under the panel image, not the image itself, which is drawn
            // afterwards.
            if (skin.panelDarken > 0.0f)
            {
                g.setColour (juce::Colours::black.withAlpha (skin.panelDarken));
                g.fillRect (body);
            }
            if (skin.panel.isValid())
                fillImage (g, skin.panel, body.toFloat(), skin.tilePanel, skin.panelOpacity);
        }
        if (skin.wellPolish)
        {
            const int x = body.getX(), right = body.getRight(), bottom = body.getBottom();
            g.setColour (chrome().line.brighter (0.15f).withAlpha (0.9f));
            g.drawRoundedRectangle (body.toFloat().reduced (0.5f), 9.5f, 1.0f);
            g.setColour (chrome().bg.withAlpha (0.3f));
            // The highlight stops 8 units short of each side: a body from 10 to 110 gets a bar
            // from 18 to 102. The clamps turn a body too narrow for both margins into zero width
            // rather than a negative one.
            g.fillRect (x + 8, body.getY() + 1, std::max (std::max (right - (x + 8), 0) - 8, 0), 2);
            g.setColour (chrome().accent.withAlpha (0.1f));
            g.fillRect (x + 10, bottom - 2, std::max (std::max (right - (x + 10), 0) - 10, 0), 1);
        }
    }
}

// Frames over the bodies, their centres left open, on the device pixel grid.
void SkinBackground::paintFramesOver (juce::Graphics& g, const skin::Skin& skin, float scaleX, float scaleY) const
{
    for (size_t i = 0; i < placed.panels.size(); ++i)
    {
        if (panelSkipped (i) || isOscPanel (i))
            continue;
        // A panel without a frame image needs nothing here, as paintFramesUnder has already dealt
        // with it.
        const auto frame = frameFor (skin, skin::plateFor (panelId ((int) i)));
        if (frame.isValid())
        {
            g.setOpacity (1.0f);
            drawNineSlice (g, frame, placed.panels[i].toFloat(), skin.frameCorner, skin.frameCornerDraw, false, scaleX,
                           scaleY);
        }
    }
}

void SkinBackground::paintPads (juce::Graphics& g, const skin::Skin& skin) const
{
    const auto outline = padOutlineColour (skin.main.accent);
    for (size_t i = 0; i < placed.pads.size(); ++i)
    {
        if (hiddenByTune (padPanelKey ((int) i)))
            continue;
        const auto r = placed.pads[i].toFloat();
        if (const auto* plate = skin::plateFor (padPanelId ((int) i)))
        {
            // The clip covers only the plate and ends with this block, since the outlines below
            // reach outside the pad.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path rounded;
            rounded.addRoundedRectangle (r, padCornerRadius);
            g.reduceClipRegion (rounded);
            g.setOpacity (1.0f);
            skin::drawPlate (g, *plate, r);
        }
        else
        {
            g.setColour (chrome().panel2.brighter (0.08f));
            g.fillRoundedRectangle (r, padCornerRadius);
        }
        // Three strokes build a glow that fades outwards: the faintest covers 0 to 3 units outside
        // the edge, the next reaches 1.5 outside, and the strongest is centred on the edge itself.
        g.setColour (outline.withAlpha ((juce::uint8) 0x0f));
        g.drawRoundedRectangle (insetAtLeastEmpty (r, -1.5f), 3.0f, 3.0f);
        g.setColour (outline.withAlpha ((juce::uint8) 0x21));
        g.drawRoundedRectangle (insetAtLeastEmpty (r, -0.5f), 2.5f, 2.0f);
        g.setColour (outline.withAlpha ((juce::uint8) 0x85));
        g.drawRoundedRectangle (r, padCornerRadius, 1.0f);
    }
}

void SkinBackground::paintRegionPlates (juce::Graphics& g) const
{
    // These plates go over panels and pads. The header's plate is not among them because
    // paintGround puts it beneath everything else.
    for (const char* region : { "@spectrum", "@toolbar", "@curvemix" })
        if (const auto* plate = skin::plateFor (region))
            if (const auto area = skin::regionBounds (skinGeometry, region); !area.isEmpty())
            {
                g.setOpacity (1.0f);
                skin::drawPlate (g, *plate, area.toFloat());
            }
}

// Flow markers: small right-pointing triangles under the header.
void SkinBackground::paintFlowMarkers (juce::Graphics& g) const
{
    const float top = placed.dividerTop;
    g.setColour (chrome().dim);
    for (const float x : placed.dividerXs)
    {
        juce::Path marker;
        // With x at 100 and top at 50, the left side runs from 49 to 57 at 96.5 and the tip is at
        // 104.5, 53.
        marker.addTriangle (x - 3.5f, top - 1.0f, x - 3.5f, top + 7.0f, x + 4.5f, top + 3.0f);
        g.fillPath (marker);
    }
}

// The skin's own wordmark, or the built-in one tinted to the skin, over the title and subtitle
// and short of the undo button.
void SkinBackground::paintWordmark (juce::Graphics& g, const skin::Skin& skin) const
{
    if (skin.wordmarkDrawable != nullptr || skin.wordmarkImage.isValid())
    {
        g.setOpacity (1.0f);
        skin::drawWordmark (skinGeometry, g, bakeScale);
        return;
    }
    const auto title = wiring.title.getBounds();
    if (title.isEmpty())
        return;
    // The skin's explicit tint wins. Without one, a skin with no folder gets the built-in colour,
    // and any other its label colour or, lacking that, its accent.
    juce::Colour tint = skin.wordmarkTint       ? *skin.wordmarkTint
                        : skin.folder.isEmpty() ? builtInWordmarkColour
                                                : skin.main.label.value_or (skin.main.accent);
    tint = tint.withAlpha ((juce::uint8) 0xff);
    if (const auto* drawing = tintedWordmark (tint))
    {
        const auto subtitle = wiring.subtitle.getBounds();
        const auto area = subtitle.isEmpty() ? title : title.getUnion (subtitle);
        // With undo at 300 and an area from 20 to 320, the right edge is 294 and the width 274.
        // The height is then 274 / 10.3, about 26.6, unless the area is too low for that.
        const int right = std::min (wiring.undo.getX() - wordmarkUndoGap, area.getRight());
        // Keeps the width from going negative when the undo button lies left of the title; the
        // width is then 0 and nothing is drawn.
        const int left = std::min (area.getX(), right);
        const float w = (float) (right - left);
        const float h = std::min (w / wordmarkAspect, (float) (area.getHeight() - 2));
        // Centred on the title alone, even when the subtitle has enlarged the area.
        const float top = (float) (title.getY() + title.getHeight() / 2) - h / 2.0f;
        if (w > 0.0f && h > 0.0f)
            drawing->drawWithin (g, { (float) left, top, w, h },
                                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }
}

// Starts from plainBake each time, so successive veils replace one another instead of building up.
// Before the first bake it does nothing, and rebake calls it once there is an image.
void SkinBackground::compositeVeil()
{
    if (!plainBake.isValid())
        return;
    if (veilAlpha <= 0.001f || veilBounds.getWidth() < 1 || veilBounds.getHeight() < 1)
    {
        // No veil to draw, so the two images can share their pixels without a copy.
        bakedBackground = plainBake;
        return;
    }

    bakedBackground = plainBake.createCopy();
    juce::Graphics g (bakedBackground);
    const float s = bakeScale > 0.0f ? bakeScale : 1.0f;
    g.addTransform (juce::AffineTransform::scale (s));
    g.reduceClipRegion (veilBounds);
    const auto area = veilBounds.toFloat();
    juce::Path veil;
    // Only the bottom corners are rounded. Each radius is at most half the side, so a veil 12 wide
    // gets 6 instead of 10.
    veil.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              std::min (area.getWidth() / 2.0f, veilCornerRadius),
                              std::min (area.getHeight() / 2.0f, veilCornerRadius), false, false, true, true);
    const int alpha = veilAlpha >= 1.0f ? 255 : juce::roundToInt (veilAlpha * 255.0f);
    // The veil's alpha replaces the ground colour's own: 0.4 becomes 102 of 255.
    g.setColour (colours::scopeGround.withAlpha ((juce::uint8) std::clamp (alpha, 0, 255)));
    g.fillPath (veil);
}

juce::Rectangle<int> SkinBackground::syncVeil (juce::Rectangle<int> bounds, float alpha)
{
    // A change too small to count is not stored either, so a slow fade is measured against the
    // last value drawn and still gets through once it adds up.
    if (bounds == veilBounds && std::abs (alpha - veilAlpha) <= 0.000001f)
        return {};

    // Worked out before the old bounds are overwritten, since the area the veil leaves must be
    // repainted too: moving from 0-10 to 5-15 gives 0-15.
    const auto dirty = bounds.isEmpty() ? veilBounds : (veilBounds.isEmpty() ? bounds : veilBounds.getUnion (bounds));
    // Stored even when there is no bake yet, so that the next one picks the veil up; compositeVeil
    // reads these fields and must come after them.
    veilAlpha = alpha;
    veilBounds = bounds;
    compositeVeil();
    return dirty;
}

} // namespace shaper::ui
