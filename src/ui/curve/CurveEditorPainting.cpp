/*
 * Drives a paint of the editor and builds its cached image. paint enters the model scope, then
 * paintUnderScope compares a fresh LayerKey with the stored one, repaints layerImage through
 * paintLayer if they differ, adds the heat pass and finally calls the overlays. Building the layer
 * also fills curvePath and the sample arrays, which the heat pass and the overlay read, so it has
 * to come before both. Rebuilds in quick succession use a version with less detail.
 */
#include "ui/CurveEditor.h"

#include "chain/Fnv1a.h"
#include "curve/CurveModel.h"
#include "editor/DrawingRoutines.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"

#include <QuorvanelData.h>

#include <algorithm>
#include <cmath>

// The static picture of the curve editor: ground, grain, grid with its axis numbers, axes, identity
// diagonal, the other layer, the curve with its glow and the fill under it, cached in an image that
// is rebuilt only when its key changes, and the heat strokes of the input density over it. The
// model is read inside `modelScope`: offline, the rendering thread and host restores write it too.

namespace shaper::ui
{

namespace
{
    constexpr const char* axisNumberKey = "curve.axisNumber";
    constexpr juce::uint32 lowDetailWindowMs = 40;

    // Scales red, green and blue and keeps alpha. The casts cut off fractions, so 100 times 0.625
    // becomes 62. Factors above 1 could overflow a channel; the callers here stay below that.
    juce::Colour scaledRgb (juce::Colour c, float factor) noexcept
    {
        return juce::Colour ((juce::uint8) ((float) c.getRed() * factor), (juce::uint8) ((float) c.getGreen() * factor),
                             (juce::uint8) ((float) c.getBlue() * factor), c.getAlpha());
    }

    juce::PathStrokeType thinStroke (float width) noexcept
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    }

    juce::PathStrokeType roundStroke (float width) noexcept
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    // 48-bit linear congruential generator of the grain dots.
    struct GrainRandom
    {
        // A fixed start value gives the same dot pattern for every tile, whatever its colours.
        std::uint64_t state = 6221086;

        float next() noexcept
        {
            // The product may overflow 64 bits, which is harmless: unsigned arithmetic wraps and
            // the mask keeps only the low 48 bits.
            state = (state * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
            const auto bits = (std::uint32_t) (state >> 16);
            // Values close to 1 can round up to exactly 1 when converted to float; the limit keeps
            // the result below 1.
            return std::min ((float) ((double) bits / 4294967296.0), 0.9999999f);
        }
    };

    // Only the two bottom corners are rounded; the top ones stay square.
    juce::Path groundShape (float width, float height)
    {
        juce::Path p;
        p.addRoundedRectangle (0.0f, 0.0f, width, height, 10.0f, 10.0f, false, false, true, true);
        return p;
    }

    // The curve x of sample j of n across the shown range.
    float sampleX (float xLo, float span, int j, int n) noexcept
    {
        return xLo + (float) j * span / (float) n;
    }

    juce::String axisNumberText (double v, double coarse)
    {
        // Steps below 0.1, such as 0.0625, get a third decimal so that neighbouring numbers stay
        // distinguishable.
        return juce::String (v, coarse < 0.1 ? 3 : 2);
    }
} // namespace

// Decides whether the cached image can be reused. A new field has to be added here and in
// currentLayerKey, otherwise a change in it leaves an outdated picture. Floats are compared
// exactly, so even the smallest change of zoom or mix causes a rebuild.
bool CurveEditor::LayerKey::operator== (const LayerKey& o) const noexcept
{
    return width == o.width && height == o.height && scale == o.scale && symmetry == o.symmetry && mix == o.mix &&
           veiled == o.veiled && groundAlpha == o.groundAlpha && sync == o.sync && revision == o.revision &&
           curve == o.curve && otherLayer == o.otherLayer && paletteHash == o.paletteHash && zoom == o.zoom &&
           centreX == o.centreX && centreY == o.centreY && tuneGeneration == o.tuneGeneration &&
           transition == o.transition && values == o.values;
}

// Covers the slot values of both curves, so an edit of values in place is noticed although the
// curve pointers in the key stay the same. A null curve contributes nothing.
std::uint64_t CurveEditor::curveValuesHash() const noexcept
{
    // The standard 64-bit FNV-1a offset basis as the seed.
    Fnv1a hash (0xcbf29ce484222325ull);
    for (const auto* curve : { model, otherLayer })
    {
        if (curve == nullptr)
            continue;
        // The stored count is limited to the size of the array, so a count out of range cannot
        // lead the loop past its end.
        const int count = std::clamp ((int) curve->opSlotCount, 0, (int) curve->opSlots.size());
        for (int slot = 0; slot < count; ++slot)
            for (const float value : curve->opSlots[(size_t) slot].values)
                hash.mix (value);
    }
    return hash.h;
}

// Compares values only. Size, zoom, colours and the other parts of the key may still differ when
// this returns true.
bool CurveEditor::layerShowsCurrentValues() const noexcept
{
    return layerImage.isValid() && layerKey.values == curveValuesHash();
}

//==================================================================================================
// Colours and key

float CurveEditor::syncControl() const noexcept
{
    // Without a model the result is 1, which the painting code maps to no tint and no thickening.
    return model != nullptr ? model->algoValue ("warp.sync", 0, 1.0f) : 1.0f;
}

juce::Colour CurveEditor::groundColour() const noexcept
{
    // An explicit ground colour takes precedence; otherwise the background is darkened to a little
    // over half, for example a channel of 100 to 52.
    return palette.editorGround ? *palette.editorGround : scaledRgb (palette.bg, 0.5263158f);
}

juce::Colour CurveEditor::coolTint() const noexcept
{
    const auto a = palette.accent;
    // Shifts the accent towards green and blue, stopping at 255 so that bright accents do not wrap
    // around to dark values.
    return juce::Colour (a.getRed(), (juce::uint8) std::min (a.getGreen() + 69, 255),
                         (juce::uint8) std::min (a.getBlue() + 25, 255), a.getAlpha());
}

juce::Colour CurveEditor::darkColour() const noexcept
{
    return scaledRgb (palette.bg, 0.625f);
}

// Folds the listed colours and settings into one word with the 32-bit FNV constants, a word at a
// time rather than a byte. The glow is compared in thousandths, so a smaller change may not
// trigger a repaint.
juce::uint32 CurveEditor::paletteHash() const noexcept
{
    const juce::uint32 words[] = { palette.bg.getARGB(),
                                   palette.line.getARGB(),
                                   palette.accent.getARGB(),
                                   palette.accent2.getARGB(),
                                   groundColour().getARGB(),
                                   panelFromSkin ? 1u : 0u,
                                   (juce::uint32) (int) (palette.curveGlow * 1000.0f) };
    juce::uint32 h = 0x811C9DC5u;
    for (const auto word : words)
        h = (h ^ word) * 16777619u;
    return h;
}

// Gathers the state that the layer is compared by. It must run after updateTransition, because the
// transition's progress is part of the key.
CurveEditor::LayerKey CurveEditor::currentLayerKey (float scale)
{
    syncDomainView();
    LayerKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.scale = scale;
    // A symmetry of -1 stands for having no model.
    key.symmetry = model != nullptr ? model->symmetryWeight() : -1.0f;
    key.mix = displayMix;
    key.veiled = veiled;
    key.groundAlpha = groundAlpha;
    key.sync = syncControl();
    key.revision = paintKeySource ? paintKeySource() : 0u;
    key.curve = model;
    key.otherLayer = otherLayer;
    key.paletteHash = paletteHash();
    key.zoom = zoom;
    key.centreX = centreX;
    key.centreY = centreY;
    key.tuneGeneration = tuneRegistry().generation();
    // An inactive transition counts as complete, so going from progress 1 to inactive does not
    // cause another rebuild.
    key.transition = transition.active ? transition.progress : 1.0f;
    key.values = curveValuesHash();
    return key;
}

// Interpolates between five colours held as one table row per channel. Density 0.3 gives h = 1.2,
// so k = 1 and f = 0.2, and red becomes 0.85 + 0.15 * 0.2 = 0.88.
juce::Colour CurveEditor::heatColour (float density) noexcept
{
    static constexpr float table[3][5] = { { 0.45f, 0.85f, 1.0f, 1.0f, 1.0f },
                                           { 0.05f, 0.18f, 0.45f, 0.8f, 1.0f },
                                           { 0.02f, 0.03f, 0.06f, 0.3f, 0.9f } };
    const float h = juce::jlimit (0.0f, 1.0f, density) * 4.0f;
    // At full density h is 4; limiting k to 3 keeps k + 1 inside the table, and f = 1 then selects
    // the last colour.
    const int k = std::min ((int) std::floor (h), 3);
    const float f = juce::jlimit (0.0f, 1.0f, h - (float) k);
    float rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = table[c][k] + (table[c][k + 1] - table[c][k]) * f;
    return juce::Colour::fromFloatRGBA (rgb[0], rgb[1], rgb[2], 1.0f);
}

//==================================================================================================
// Images

juce::Image CurveEditor::makeGrainTile (juce::Colour accent, juce::Colour accent2)
{
    // Tagged so that the key cannot meet another user's hash of the same two colours.
    const auto hash =
        (juce::int64) ((((std::uint64_t) accent.getARGB() << 32) | accent2.getARGB()) ^ 0x6772a1f7e11e0001ULL);
    // Tiles are shared through the image cache, so the 300 dots are drawn again only when this
    // colour pair is not cached.
    auto tile = juce::ImageCache::getFromHashCode (hash);
    if (tile.isValid())
        return tile;

    tile = juce::Image (juce::Image::ARGB, 256, 256, true);
    {
        // The inner block ends the Graphics object before the tile is put into the cache and
        // returned.
        juce::Graphics g (tile);
        GrainRandom random;
        for (int i = 0; i < 300; ++i)
        {
            // Each dot takes five numbers in a fixed order: x, y, radius, alpha and colour choice.
            // Adding or moving a draw changes all the dots that follow. Radii run from 0.4 to 2.1,
            // and about three dots in ten use accent2.
            const float x = 256.0f * random.next();
            const float y = 256.0f * random.next();
            const float r = 0.4f + 1.7f * random.next();
            const float alpha = 0.12f + 0.55f * random.next();
            const auto colour = random.next() < 0.3f ? accent2 : accent;
            g.setColour (colour.withAlpha (alpha));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }
    }
    juce::ImageCache::addImageToCache (tile, hash);
    return tile;
}

juce::Image CurveEditor::curveFillTile()
{
    return juce::ImageCache::getFromMemory (QuorvanelData::CurveFill_png, QuorvanelData::CurveFill_pngSize);
}

//==================================================================================================
// Paint

void CurveEditor::paint (juce::Graphics& g)
{
    // The whole paint runs inside one scope, so the key and the picture made from it are read from
    // the same state of the model.
    inModelScope ([this, &g] { paintUnderScope (g); });
}

void CurveEditor::paintUnderScope (juce::Graphics& g)
{
    // Lives until the end of the method, so the layer and both overlays are painted within it.
    const TunePaintScope tuneScope (*this);
    if (opacity <= 0.004f)
        return;
    // Has to come before the key is taken, since the key includes the transition's progress.
    updateTransition();
    const bool layered = opacity < 0.996f;
    if (layered)
        g.beginTransparencyLayer (opacity);

    // Sizes the cached image in physical pixels so that it stays sharp on scaled displays. The
    // lower limit keeps the image from collapsing under extreme transforms.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.05f);
    const auto key = currentLayerKey (scale);
    const float w = (float) std::max (getWidth(), 1);
    const float h = (float) std::max (getHeight(), 1);

    const bool rebuild = !(layerImage.isValid() && key == layerKey);
    if (rebuild)
    {
        const auto now = nowMilliseconds();
        // A rebuild within 40 ms of the last one, as in a drag, leaves out costly detail. The
        // first image is painted in full because there is nothing before it.
        lowDetail = layerImage.isValid() && now - lastLayerTime <= lowDetailWindowMs;
        lastLayerTime = now;
        const int iw = std::max (juce::roundToInt (scale * (float) getWidth()), 1);
        const int ih = std::max (juce::roundToInt (scale * (float) getHeight()), 1);
        layerImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        {
            juce::Graphics lg (layerImage);
            // Uses the rounded size rather than the raw scale, so the drawing fills the image
            // exactly: width 301 at scale 1.25 gives 376 pixels and a factor of 376 / 301.
            lg.addTransform (juce::AffineTransform::scale ((float) iw / w, (float) ih / h));
            paintLayer (lg, lowDetail);
        }
        layerKey = key;
        // lowDetail is not part of the key, so a coarse image would count as current by the key
        // alone. The timer runs only while such an image is the cached one.
        if (lowDetail)
            lodSettleTimer.startTimer (LodSettleTimer::intervalMs);
        else
            lodSettleTimer.stopTimer();
    }

    const float sx = (float) layerImage.getWidth() / w;
    const float sy = (float) layerImage.getHeight() / h;
    // The pass needs a density source and a curve path, which exists only after a layer has been
    // painted. If the last pass found nothing to show and no new density has arrived, it is
    // skipped.
    const bool heatRan = densitySource != nullptr && !curvePath.isEmpty() && (heatStale || heatShown);
    if (heatRan)
        runHeatPass (rebuild, sx, sy);

    // The heat image already contains the layer, so exactly one of the two is drawn.
    const auto& shown = heatRan && heatShown ? heatImage : layerImage;
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (
            shown, juce::AffineTransform::scale (w / (float) shown.getWidth(), h / (float) shown.getHeight()));
    }
    paintOverlay (g);
    paintDrawOverlay (g);

    if (layered)
        g.endTransparencyLayer();
}

// Rebuilds the copy of the layer with heat strokes on it. The result in heatShown tells the caller
// whether that copy or the plain layer should be shown.
void CurveEditor::runHeatPass (bool layerRebuilt, float scaleX, float scaleY)
{
    // Nothing is redone while the layer, the density and the image size are unchanged; the
    // previous heatShown then still applies.
    if (!layerRebuilt && !heatStale && heatImage.getBounds() == layerImage.getBounds())
        return;
    heatStale = false;
    // The new image is created without clearing, because the line after this block clears new and
    // reused images alike.
    if (heatImage.getBounds() != layerImage.getBounds())
        heatImage = juce::Image (juce::Image::ARGB, layerImage.getWidth(), layerImage.getHeight(), false,
                                 juce::SoftwareImageType());
    heatImage.clear (heatImage.getBounds());
    juce::Graphics hg (heatImage);
    // The layer is copied pixel for pixel before the scale is applied. The strokes that follow use
    // component coordinates and do need it.
    hg.drawImageAt (layerImage, 0, 0);
    hg.addTransform (juce::AffineTransform::scale (scaleX, scaleY));
    heatShown = paintHeatLayer (hg);
}

// Samples the density at 33 places across the width and strokes the curve five times, from a wide
// faint band to a thin bright line. Returns false without painting when the density is negligible
// everywhere.
bool CurveEditor::paintHeatLayer (juce::Graphics& g)
{
    const float w = (float) std::max (getWidth(), 1);
    const float h = (float) std::max (getHeight(), 1);
    float e[33];
    float largest = 0.0f;
    for (int i = 0; i <= 32; ++i)
    {
        const float sx = (float) i * w / 32.0f;
        const float x = screenToCurve ({ sx, 0.0f }).x;
        // Half the distance between two samples in curve units, so that neighbouring windows meet
        // without gaps at any zoom.
        const float hw = std::abs (screenToCurve ({ sx + w / 32.0f, 0.0f }).x - x) * 0.5f;
        e[i] = juce::jlimit (0.0f, 1.0f, densitySource (x, hw));
        largest = std::max (largest, e[i]);
    }
    if (largest <= 0.02f)
        return false;

    struct HeatLayer
    {
        // Each stroke fades in as the density rises from low to high, and alphaScale is its
        // greatest opacity.
        float width, alphaScale, low, high;
    };
    static constexpr HeatLayer layers[] = {
        { 24.0f, 0.15f, 0.45f, 1.0f }, { 13.0f, 0.26f, 0.2f, 0.85f }, { 6.0f, 0.8f, 0.0f, 0.5f },
        { 3.0f, 1.0f, 0.25f, 0.9f },   { 1.4f, 1.0f, 0.7f, 1.0f },
    };
    for (const auto& layer : layers)
    {
        juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.0f, h * 0.5f, juce::Colours::transparentBlack,
                                       w, h * 0.5f, false);
        for (int j = 0; j <= 32; ++j)
        {
            const float gj = juce::jlimit (0.0f, 1.0f, (e[j] - layer.low) / std::max (layer.high - layer.low, 0.001f));
            // Smoothstep, which starts and ends the fade gently. Density 0.5 on the 13-pixel
            // stroke gives gj = 0.3 / 0.65, about 0.46, then 0.44 after smoothing, and an alpha of
            // 29.
            const float smooth = gj * gj * (3.0f - 2.0f * gj);
            const int alpha = std::min (juce::roundToInt (255.0f * layer.alphaScale * smooth), 255);
            // Positions stay just inside 0 and 1, so the transparent colours at both ends of the
            // gradient are not replaced.
            gradient.addColour (juce::jlimit (0.001, 0.999, (double) j / 32.0),
                                heatColour (e[j]).withAlpha ((juce::uint8) alpha));
        }
        g.setGradientFill (gradient);
        g.strokePath (curvePath, roundStroke (layer.width));
    }
    return true;
}

//==================================================================================================
// The layer

void CurveEditor::paintLayer (juce::Graphics& g, bool withoutDetail)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    paintGround (g, width, height);

    syncDomainView();
    const float half = 0.5f / zoom;
    LayerRange range;
    range.xLo = 2.0f * (centreX - half) - 1.0f;
    range.span = 2.0f / zoom;
    range.xHi = range.xLo + range.span;
    range.yLo = 2.0f * (centreY - half) - 1.0f;
    range.yHi = range.yLo + range.span;

    paintGrid (g, range, width, height);
    // One step per pixel of width, with at least two so that a tiny component still has a valid
    // curve.
    const int n = getWidth() < 3 ? 2 : getWidth();
    paintOtherLayer (g, range, n);
    sampleShownCurve (range, n);
    paintShownCurve (g, range, n, withoutDetail);
}

void CurveEditor::paintGround (juce::Graphics& g, float width, float height)
{
    const auto ground = groundShape (width, height);
    // With a panel from the skin neither ground nor grain is painted. A veiled editor gets the
    // ground at its own alpha and no grain.
    if (!panelFromSkin)
    {
        g.setColour (veiled ? groundColour().withAlpha (groundAlpha) : groundColour());
        g.fillPath (ground);
    }
    if (!veiled && !panelFromSkin)
    {
        // Confines the grain to the rounded shape and lifts the clip again before the grid is
        // painted.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (ground);
        g.setTiledImageFill (makeGrainTile (palette.accent, palette.accent2), 0, 0, 0.32f);
        g.fillAll();
    }
}

void CurveEditor::strokeCurveLine (juce::Graphics& g, float x0, float y0, float x1, float y1, float thickness)
{
    g.drawLine (juce::Line<float> (curveToScreen (x0, y0), curveToScreen (x1, y1)), thickness);
}

void CurveEditor::paintGrid (juce::Graphics& g, const LayerRange& range, float width, float height)
{
    // The names are bound by position, so they must follow the order in which LayerRange declares
    // its members.
    const auto [xLo, xHi, yLo, yHi, span] = range;

    // Grid: the finest power of two whose lines stand at least 40 pixels apart, and twice that.
    const float pixelsPerUnit = std::max (width - 4.0f, 0.0f) / std::max (span, 1e-6f);
    // A width of 404 and a span of 2 give 200 pixels per unit. 40 / 200 is 0.2, whose log2 of
    // about -2.3 rounds up to -2, so fine lines are 0.25 apart, or 50 pixels, and coarse ones 0.5.
    const int exponent = juce::jlimit (-12, 2, (int) std::ceil (std::log2 (40.0f / std::max (pixelsPerUnit, 1e-6f))));
    const double fine = std::ldexp (1.0, exponent);
    const double coarse = 2.0 * fine;

    // Coarse positions are also fine ones, so those lines are stroked twice and stand out more
    // than their own alpha suggests.
    for (const auto& [s, alpha] :
         { std::pair<double, float>{ fine, 0.28f }, std::pair<double, float>{ coarse, 0.45f } })
    {
        g.setColour (palette.line.withAlpha (alpha));
        // One index range covers both axes; the checks in the loop drop lines that fall outside
        // either of them.
        const auto first = (long long) std::min (std::floor (yLo / s), std::floor (xLo / s));
        const auto last = (long long) std::max (std::ceil (yHi / s), std::ceil (xHi / s));
        for (auto i = first; i <= last; ++i)
        {
            const double t = (double) i * s;
            // Zero is left to the thicker axes painted further down.
            if (std::abs (t) <= 1e-6)
                continue;
            if (xLo < t && t < xHi)
                strokeCurveLine (g, (float) t, yLo, (float) t, yHi, 1.0f);
            if (yLo < t && t < yHi)
                strokeCurveLine (g, xLo, (float) t, xHi, (float) t, 1.0f);
        }
    }

    // Axis numbers along the input axis only; numbered positions stand at least 80 pixels apart.
    {
        auto& tunes = tuneRegistry();
        g.setColour (palette.textOnDarkDim ? palette.textOnDarkDim->withAlpha (0.6f)
                                           : palette.line.brighter (0.5f).withAlpha (0.34f));
        g.setFont (tunes.font (axisNumberKey, 9.0f, 0));
        // Collects the area taken up by the numbers drawn in this pass, and stays empty if there
        // are none.
        labelBounds = {};
        const auto first = (long long) std::floor (xLo / coarse);
        const auto last = (long long) std::ceil (xHi / coarse);
        const float top = std::max (height - 4.0f, 0.0f) - 10.0f;
        for (auto i = first; i <= last; ++i)
        {
            const double v = (double) i * coarse;
            if (!(xLo < v && v < xHi) || std::abs (v) < 1e-6)
                continue;
            const auto text = tunes.text (axisNumberKey, axisNumberText (v, coarse));
            const juce::Rectangle<float> box (curveToScreen ((float) v, 0.0f).x - 22.0f, top, 44.0f, 11.0f);
            g.drawText (text, box, juce::Justification::centred, false);
            labelBounds = labelBounds.isEmpty() ? box : labelBounds.getUnion (box);
        }
    }

    // Axes and the identity diagonal
    g.setColour (palette.line.brighter (1.0f).withAlpha ((juce::uint8) 184));
    if (xLo < 0.0f && 0.0f < xHi)
        strokeCurveLine (g, 0.0f, yLo, 0.0f, yHi, 2.0f);
    if (yLo < 0.0f && 0.0f < yHi)
        strokeCurveLine (g, xLo, 0.0f, xHi, 0.0f, 2.0f);
    g.setColour (palette.line.brighter (0.5f).withAlpha ((juce::uint8) 140));
    {
        // The diagonal is cut to the part that both ranges share: x from -0.5 to 0.5 and y from 0
        // to 1 leave 0 to 0.5.
        const float m = std::max (xLo, yLo);
        const float n = std::min (xHi, yHi);
        strokeCurveLine (g, m, m, n, n, 1.0f);
    }
}

// Evaluates the other curve directly, without the transition blend, but applies displayMix so that
// it flattens towards the diagonal together with the main curve.
void CurveEditor::paintOtherLayer (juce::Graphics& g, const LayerRange& range, int n)
{
    if (otherLayer == nullptr)
        return;
    juce::Path other;
    for (int j = 0; j <= n; ++j)
    {
        const float x = sampleX (range.xLo, range.span, j, n);
        const float y = otherLayer->evaluate (x);
        const auto p = curveToScreen (x, x + (y - x) * displayMix);
        if (j == 0)
            other.startNewSubPath (p);
        else
            other.lineTo (p);
    }
    g.setColour (coolTint().withAlpha ((juce::uint8) 96));
    g.strokePath (other, thinStroke (1.5f));
}

// Fills three arrays of n + 1 entries: the model's own values, the values after the transition
// blend, and the screen points after displayMix as well. sampleStart and sampleSpan record the
// range, so that the overlay can turn a curve x into an index. Without a model the curve is the
// identity.
void CurveEditor::sampleShownCurve (const LayerRange& range, int n)
{
    shownValues.resize ((size_t) n + 1);
    sampleValues.resize ((size_t) n + 1);
    samplePoints.resize ((size_t) n + 1);
    sampleStart = range.xLo;
    sampleSpan = range.span;
    for (int j = 0; j <= n; ++j)
    {
        const float x = sampleX (range.xLo, range.span, j, n);
        const float v = model != nullptr ? model->evaluate (x) : x;
        const float s = blendTransition (x, v);
        sampleValues[(size_t) j] = v;
        shownValues[(size_t) j] = s;
        samplePoints[(size_t) j] = curveToScreen (x, x + (s - x) * displayMix);
    }
}

void CurveEditor::paintShownCurve (juce::Graphics& g, const LayerRange& range, int n, bool withoutDetail)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();

    // While the curve is partly flattened, its full shape stays visible as a faint line behind it.
    if (displayMix < 0.999f)
    {
        juce::Path full;
        for (int j = 0; j <= n; ++j)
        {
            const auto p = curveToScreen (sampleX (range.xLo, range.span, j, n), shownValues[(size_t) j]);
            if (j == 0)
                full.startNewSubPath (p);
            else
                full.lineTo (p);
        }
        g.setColour (coolTint().withAlpha ((juce::uint8) 41));
        g.strokePath (full, thinStroke (1.5f));
    }

    // Two versions of the same line: stroke keeps the true points for the glow, while curvePath is
    // held within 64 pixels of the view and kept for the heat strokes.
    juce::Path stroke;
    curvePath.clear();
    for (size_t j = 0; j < samplePoints.size(); ++j)
    {
        const auto p = samplePoints[j];
        const juce::Point<float> clamped (p.x, juce::jlimit (-64.0f, height + 64.0f, p.y));
        if (j == 0)
        {
            stroke.startNewSubPath (p);
            curvePath.startNewSubPath (clamped);
        }
        else
        {
            stroke.lineTo (p);
            curvePath.lineTo (clamped);
        }
    }

    // A faster sync saturates and brightens the curve and thickens its core.
    const float q = juce::jlimit (0.0f, 1.0f, (syncControl() - 1.0f) / 15.0f);
    auto core = palette.accent;
    if (q > 0.0f)
        core = juce::Colour (core.getHue(), std::min (core.getSaturation() * (1.0f + 0.7f * q), 1.0f),
                             core.getBrightness(), core.getAlpha())
                   .brighter (0.12f * q);

    if (!veiled && !withoutDetail)
    {
        // Closes the curve along the bottom edge of the view to form the clip for the fill. This
        // block is the part left out of quick rebuilds.
        juce::Path under;
        under.startNewSubPath (curveToScreen (range.xLo, range.yLo));
        for (const auto& p : samplePoints)
            under.lineTo (p);
        under.lineTo (curveToScreen (range.xHi, range.yLo));
        under.closeSubPath();

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (under);
        g.setTiledImageFill (curveFillTile(), 0, 0, 0.6f);
        g.fillAll();
        // Darkens the texture towards the bottom, from clear at the top to the full background
        // colour, so the fill is strongest in the upper part.
        juce::ColourGradient shade (juce::Colours::transparentBlack, width * 0.5f, 0.0f, palette.bg, width * 0.5f,
                                    height, false);
        shade.addColour (0.55, palette.bg.withAlpha ((juce::uint8) 46));
        g.setGradientFill (shade);
        g.fillAll();
    }

    // Stroked last and outside the saved state above, so the glow is not clipped to the area under
    // the curve.
    strokeGlowPath (g, stroke, palette.accent, core, palette.accent2, 1.0f, 2.6f + 0.7f * q, withoutDetail,
                    palette.curveGlow);
}

} // namespace shaper::ui
