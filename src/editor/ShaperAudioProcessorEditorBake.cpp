/*
 * Draws the skin's fixed artwork once into an image at display resolution, so that an ordinary
 * paint only copies that image. paintSkinBackground bakes again when the display scale changes,
 * and followTuneChanges does so when the tune registry's generation moves on. Two images are kept:
 * plainBake holds the artwork alone, and bakedBackground is the one painted, with the scope veil
 * laid over it. A veil change therefore needs only compositeVeil, not a full bake. Drawing uses
 * design coordinates, and a transform maps them to pixels.
 */
#include "editor/EditorArt.h"
#include "editor/EditorTuneDefaults.h"
#include "editor/NineSlice.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "state/TuneRegistry.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/SkinLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace shaper
{
namespace
{
    // Layout and drawing use these design units; only the baked image is sized in device pixels.
    constexpr float designW = (float) ui::designWidth;
    constexpr float designH = (float) ui::designHeight;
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
    // Width divided by height, so a wordmark 206 wide is 20 high.
    constexpr float wordmarkAspect = 10.3f;
    const juce::Colour builtInWordmarkColour{ 0xfffda856 };

    // A positive inset shrinks the rectangle but never below zero size; a negative one grows it.
    // An inset of 0.75 turns 100 by 50 into 98.5 by 48.5, and -1.5 turns it into 103 by 53.
    juce::Rectangle<float> insetAtLeastEmpty (juce::Rectangle<float> r, float inset)
    {
        return { r.getX() + inset, r.getY() + inset, std::max (0.0f, r.getWidth() - 2.0f * inset),
                 std::max (0.0f, r.getHeight() - 2.0f * inset) };
    }

    void fillImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, bool tiled, float opacity)
    {
        if (tiled)
        {
            // Tiles are anchored at the origin rather than at the area's corner, so the pattern
            // runs on unbroken from one panel to the next.
            g.setTiledImageFill (image, 0, 0, opacity);
            g.fillRect (area);
        }
        else
        {
            g.setOpacity (opacity);
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
            // Puts full opacity back so that the next image drawn does not inherit this one's.
            g.setOpacity (1.0f);
        }
    }

    // The pads' outline colour: the accent shifted toward a cooler, darker tone.
    juce::Colour padOutlineColour (juce::Colour accent)
    {
        // The sums are done in int and clamped before the cast, because a uint8 would wrap: a red
        // of 20 becomes 0, not 245, and a green of 250 becomes 255. The result is opaque whatever
        // the accent's alpha.
        return juce::Colour ((juce::uint8) std::clamp ((int) accent.getRed() - 31, 0, 255),
                             (juce::uint8) std::clamp ((int) accent.getGreen() + 12, 0, 255),
                             (juce::uint8) std::clamp ((int) accent.getBlue() + 6, 0, 255), (juce::uint8) 0xff);
    }

    bool hiddenByTune (const char* key)
    {
        return ui::tuneRegistry().isHidden (key);
    }

    // The frame a panel draws: its plate's own when the plate overrides it (null for "none"), else
    // the skin's.
    juce::Image frameFor (const ui::skin::Skin& skin, const ui::skin::Plate* plate)
    {
        if (plate != nullptr && plate->frameOverride)
            return plate->frame;
        return skin.frame;
    }
} // namespace

// Copies the current component bounds into skinGeometry, which the bake uses to place region
// plates and the wordmark. It has to run again after a layout change and before the next bake, or
// those are drawn at the old places.
void ShaperAudioProcessorEditor::fillSkinGeometry()
{
    skinGeometry.headerLine = juce::roundToInt (dividerTop);
    skinGeometry.title = captions[0].getBounds();
    skinGeometry.subtitle = captions[1].getBounds();
    skinGeometry.undo = undoBtn.getBounds();
    skinGeometry.spectrum = scopes.getSpectrumView().getBounds();
    // The lists are rebuilt from empty further down, so repeated calls do not pile up entries.
    skinGeometry.curveEditor = curveEditor.getBounds();
    skinGeometry.curveMix = curveMixSlider.getBounds();
    skinGeometry.panels.clear();
    for (size_t i = 0; i < panelRects.size(); ++i)
        skinGeometry.panels.emplace_back (ui::panelId ((int) i), panelRects[i]);
    skinGeometry.pads.clear();
    for (size_t i = 0; i < padPanelRects.size(); ++i)
        skinGeometry.pads.emplace_back (ui::padPanelId ((int) i), padPanelRects[i]);
}

void ShaperAudioProcessorEditor::paintSkinBackground (juce::Graphics& g)
{
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), minimumBakeScale);
    // After a bake at 1.5, a scale of 1.5005 keeps the image while 1.502 makes a new one. The
    // scale is stored before rebakeSkin because the bake reads it from the member.
    if (!bakedBackground.isValid() || std::abs (scale - bakeScale) > rebakeScaleStep)
    {
        bakeScale = scale;
        rebakeSkin();
    }

    if (bakedBackground.isValid())
    {
        // The image already has about the device's resolution, so cheap resampling loses little.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // The factors come from the real image size, which was rounded to whole pixels, so the
        // picture fills the design area exactly.
        g.drawImageTransformed (bakedBackground,
                                juce::AffineTransform::scale (designW / (float) bakedBackground.getWidth(),
                                                              designH / (float) bakedBackground.getHeight()));
    }
    else
        g.fillAll (mainLookAndFeel.palette().bg);
}

// Runs the whole bake at the current bakeScale. Decoded skin images are loaded before it and
// released after it, so they take memory only while baking. compositeVeil must come last, since it
// starts from plainBake.
void ShaperAudioProcessorEditor::rebakeSkin()
{
    const double started = juce::Time::getMillisecondCounterHiRes();
    // Noted so that followTuneChanges stays idle until the registry's generation differs from this
    // bake's.
    bakedTuneGeneration = ui::tuneRegistry().generation();
    ui::skin::reloadReleasedImages();
    bakeSkinPanels();
    ui::skin::releaseDecodedImages();
    // A juce::Image is a shared handle, so this copies no pixels. compositeVeil makes a real copy
    // before it draws.
    plainBake = bakedBackground;
    compositeVeil();
    // Timing is printed when the variable is set, whatever its value.
    if (std::getenv ("ZEMRA_SKIN_TIMING") != nullptr)
    {
        std::printf ("rebake %.1f ms (decode + bake + release)\n", juce::Time::getMillisecondCounterHiRes() - started);
        std::fflush (stdout);
    }
}

void ShaperAudioProcessorEditor::followTuneChanges()
{
    // Without a bake the next paint makes one from the current entries anyway.
    if (!plainBake.isValid() || ui::tuneRegistry().generation() == bakedTuneGeneration)
        return;
    // No new scale is needed: the tune entries changed, not the display.
    rebakeSkin();
    content.repaint();
}

// Paints from back to front: background, vignette, header, frames, bodies, frames on top, pads,
// region plates, flow markers, wordmark. Moving a step changes what covers what.
void ShaperAudioProcessorEditor::bakeSkinPanels()
{
    // The shared pointer keeps the skin alive for the whole bake even if the current skin is
    // replaced. The built-in one is a local, so the reference below stays valid in either case.
    const auto skinHolder = ui::skin::currentShared();
    const ui::skin::Skin fallback = ui::skin::builtIn();
    const auto& skin = skinHolder != nullptr ? *skinHolder : fallback;
    const auto& chrome = mainLookAndFeel.palette();

    const float s = bakeScale > 0.0f ? bakeScale : 1.0f;
    // Each side is rounded on its own and is at least one pixel, so the two factors below can
    // differ slightly. A design side of 101 at scale 1.25 gives 126 pixels and a factor of 126/101
    // rather than 1.25.
    const int width = std::max (1, juce::roundToInt (designW * s));
    const int height = std::max (1, juce::roundToInt (designH * s));
    bakedBackground = juce::Image (juce::Image::ARGB, width, height, true, juce::NativeImageType());
    const float scaleX = (float) width / designW;
    const float scaleY = (float) height / designH;

    juce::Graphics g (bakedBackground);
    g.addTransform (juce::AffineTransform::scale (scaleX, scaleY));
    const juce::Rectangle<float> whole (0.0f, 0.0f, designW, designH);

    g.fillAll (chrome.bg);
    if (skin.background.isValid())
        fillImage (g, skin.background, whole, skin.tileBackground, backgroundOpacity);

    {
        // A radial gradient whose second point lies 708 units straight below its centre, which
        // makes 708 the radius. The extra stop at 0.55 sits about 389 units out and is already
        // close to the background colour, so the glow stays near the middle.
        juce::ColourGradient vignette (chrome.panel.brighter (0.14f), 455.5f, 283.2f, chrome.bg, 455.5f, 991.2f, true);
        vignette.addColour (0.55, chrome.bg.brighter (0.03f));
        g.setGradientFill (vignette);
        // Must follow setGradientFill, because setting a new fill replaces the opacity too.
        g.setOpacity (vignetteOpacity);
        g.fillRect (whole);
        g.setOpacity (1.0f);
    }

    // Images are drawn with the opacity of the current fill, so each image draw below starts from
    // full opacity rather than from the alpha of the last stroke.
    if (const auto* header = ui::skin::plateFor ("@header"))
        if (const auto area = ui::skin::regionBounds (skinGeometry, "@header"); !area.isEmpty())
        {
            g.setOpacity (1.0f);
            ui::skin::drawPlate (g, *header, area.toFloat());
        }

    const auto panelSkipped = [this] (size_t i) { return hiddenByTune (ui::panelKey ((int) i)); };
    // The oscilloscope panel gets no frame, and its body covers the scope view's bounds instead of
    // the panel rectangle.
    const auto isOscPanel = [] (size_t i) { return ui::panelId ((int) i) == "panel_osc"; };

    // Frames under the bodies.
    for (size_t i = 0; i < panelRects.size(); ++i)
    {
        if (panelSkipped (i) || isOscPanel (i))
            continue;
        const auto r = panelRects[i].toFloat();
        const auto* plate = ui::skin::plateFor (ui::panelId ((int) i));
        const auto frame = frameFor (skin, plate);
        if (frame.isValid())
        {
            // A frame that belongs on top is left for the later pass, since the bodies drawn in
            // between would cover it.
            if (!skin.frameOnTop)
            {
                g.setOpacity (1.0f);
                ui::drawNineSlice (g, frame, r, skin.frameCorner, skin.frameCornerDraw, true, 1.0f, 1.0f);
            }
        }
        else if (plate == nullptr || !plate->frameOverride)
        {
            // The plain frame is for panels without a frame image, but not for a plate that
            // overrides the frame with none. It is drawn whether or not frameOnTop is set.
            g.setColour (chrome.panel2);
            g.fillRoundedRectangle (r, frameCornerRadius);
            g.setColour (chrome.line);
            // An inset of half the line width keeps the 1.5 unit stroke inside the panel. The
            // accent line at 2.25 covers 1.75 to 2.75 and so lies just within it.
            g.drawRoundedRectangle (insetAtLeastEmpty (r, 0.75f), frameCornerRadius, 1.5f);
            g.setColour (chrome.accent.withAlpha (0.1f));
            g.drawRoundedRectangle (insetAtLeastEmpty (r, 2.25f), 10.5f, 1.0f);
        }
    }

    // Bodies.
    for (size_t i = 0; i < panelRects.size(); ++i)
    {
        if (panelSkipped (i))
            continue;
        const auto* plate = ui::skin::plateFor (ui::panelId ((int) i));
        // Without a frame there is no border to leave room for, so the body takes the whole panel;
        // otherwise it is drawn in by plateInset.
        const bool noFrame = plate != nullptr && plate->frameOverride && !plate->frame.isValid();
        const int inset = noFrame ? 0 : skin.plateInset;
        const auto body = panelRects[i].reduced (inset);
        // A panel no wider or higher than twice the inset has no body left to draw.
        if (body.isEmpty())
            continue;

        if (isOscPanel (i))
        {
            const auto& fullScope = scopes.fullScopeMode().getFullScopeView();
            // The full scope's bounds are used once it has a size; until then the scroll scope's
            // stand in.
            const auto area =
                !fullScope.getBounds().isEmpty() ? fullScope.getBounds() : scopes.getScrollScope().getBounds();
            if (plate != nullptr)
            {
                g.setOpacity (1.0f);
                ui::skin::drawPlate (g, *plate, area.toFloat());
            }
            else
            {
                g.setColour (ui::colours::spectrumGround);
                g.fillRect (area);
            }
            // Skips the rounded clip and the polish, which are for ordinary bodies.
            continue;
        }

        // Restores the clip at the end of each turn. Clips only ever shrink, so without it the
        // second panel would be cut to the first one's shape and vanish.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (body.toFloat(), bodyCornerRadius);
        g.reduceClipRegion (rounded);
        if (plate != nullptr)
        {
            g.setOpacity (1.0f);
            ui::skin::drawPlate (g, *plate, body.toFloat());
        }
        else
        {
            // A frame drawn on top leaves its centre open, so the body needs a ground of its own
            // here. Otherwise the first pass has already painted behind it.
            if (skin.frameOnTop)
            {
                g.setColour (chrome.panel);
                g.fillRect (body);
            }
            if (skin.panelDarken > 0.0f)
            {
                g.setColour (juce::Colours::black.withAlpha (skin.panelDarken));
                g.fillRect (body);
            }
            // Laid over the darkening, so panelDarken affects what is behind the texture and not
            // the texture itself.
            if (skin.panel.isValid())
                fillImage (g, skin.panel, body.toFloat(), skin.tilePanel, skin.panelOpacity);
        }
        if (skin.wellPolish)
        {
            const int x = body.getX(), right = body.getRight(), bottom = body.getBottom();
            g.setColour (chrome.line.brighter (0.15f).withAlpha (0.9f));
            g.drawRoundedRectangle (body.toFloat().reduced (0.5f), 9.5f, 1.0f);
            g.setColour (chrome.bg.withAlpha (0.3f));
            // Leaves 8 units free at each side: a body at x 20 and 100 wide gives a bar from 28,
            // 84 wide. The nested limits stop the width at zero for a narrow body.
            g.fillRect (x + 8, body.getY() + 1, std::max (std::max (right - (x + 8), 0) - 8, 0), 2);
            g.setColour (chrome.accent.withAlpha (0.1f));
            g.fillRect (x + 10, bottom - 2, std::max (std::max (right - (x + 10), 0) - 10, 0), 1);
        }
    }

    // Frames over the bodies, their centres left open, on the device pixel grid.
    if (skin.frameOnTop)
        for (size_t i = 0; i < panelRects.size(); ++i)
        {
            if (panelSkipped (i) || isOscPanel (i))
                continue;
            const auto frame = frameFor (skin, ui::skin::plateFor (ui::panelId ((int) i)));
            // No fallback is needed here, because panels without a frame image got the plain one
            // in the first pass.
            if (frame.isValid())
            {
                g.setOpacity (1.0f);
                ui::drawNineSlice (g, frame, panelRects[i].toFloat(), skin.frameCorner, skin.frameCornerDraw, false,
                                   scaleX, scaleY);
            }
        }

    // Pads.
    const auto outline = padOutlineColour (skin.main.accent);
    for (size_t i = 0; i < padPanelRects.size(); ++i)
    {
        if (hiddenByTune (ui::padPanelKey ((int) i)))
            continue;
        const auto r = padPanelRects[i].toFloat();
        if (const auto* plate = ui::skin::plateFor (ui::padPanelId ((int) i)))
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path rounded;
            rounded.addRoundedRectangle (r, padCornerRadius);
            g.reduceClipRegion (rounded);
            g.setOpacity (1.0f);
            ui::skin::drawPlate (g, *plate, r);
        }
        else
        {
            g.setColour (chrome.panel2.brighter (0.08f));
            g.fillRoundedRectangle (r, padCornerRadius);
        }
        // Three strokes build a soft edge, from wide and faint to thin and strong, with alphas of
        // 15, 33 and 133 out of 255. The first covers 0 to 3 units outside the pad and the last
        // straddles its edge. The cast selects withAlpha's 0 to 255 form instead of the one taking
        // a fraction.
        g.setColour (outline.withAlpha ((juce::uint8) 0x0f));
        g.drawRoundedRectangle (insetAtLeastEmpty (r, -1.5f), 3.0f, 3.0f);
        g.setColour (outline.withAlpha ((juce::uint8) 0x21));
        g.drawRoundedRectangle (insetAtLeastEmpty (r, -0.5f), 2.5f, 2.0f);
        g.setColour (outline.withAlpha ((juce::uint8) 0x85));
        g.drawRoundedRectangle (r, padCornerRadius, 1.0f);
    }

    // These plates come after the panels and pads and so lie over them. A region without a plate
    // or with empty bounds is skipped.
    for (const char* region : { "@spectrum", "@toolbar", "@curvemix" })
        if (const auto* plate = ui::skin::plateFor (region))
            if (const auto area = ui::skin::regionBounds (skinGeometry, region); !area.isEmpty())
            {
                g.setOpacity (1.0f);
                ui::skin::drawPlate (g, *plate, area.toFloat());
            }

    // Flow markers: small right-pointing triangles under the header.
    g.setColour (chrome.dim);
    for (const float x : dividerXs)
    {
        juce::Path marker;
        // For x = 100 the triangle runs from 96.5 to its tip at 104.5, and its 8 units of height
        // are centred 3 below dividerTop.
        marker.addTriangle (x - 3.5f, dividerTop - 1.0f, x - 3.5f, dividerTop + 7.0f, x + 4.5f, dividerTop + 3.0f);
        g.fillPath (marker);
    }

    // A wordmark of the skin's own, drawing or image, takes the place of the tinted built-in one.
    if (skin.wordmarkDrawable != nullptr || skin.wordmarkImage.isValid())
    {
        g.setOpacity (1.0f);
        ui::skin::drawWordmark (skinGeometry, g, bakeScale);
    }
    else if (const auto title = captions[0].getBounds(); !title.isEmpty())
    {
        // The first match wins: the skin's explicit tint, the built-in colour for a skin with no
        // folder, the skin's label colour, and last its accent.
        juce::Colour tint = skin.wordmarkTint       ? *skin.wordmarkTint
                            : skin.folder.isEmpty() ? builtInWordmarkColour
                                                    : skin.main.label.value_or (skin.main.accent);
        tint = tint.withAlpha ((juce::uint8) 0xff);
        if (const auto* drawing = ui::tintedWordmark (tint))
        {
            const auto subtitle = captions[1].getBounds();
            const auto area = subtitle.isEmpty() ? title : title.getUnion (subtitle);
            // The wordmark ends at least 6 units before the undo button. Capping left at right
            // keeps the width from going negative when the button sits far to the left.
            const int right = std::min (undoBtn.getX() - wordmarkUndoGap, area.getRight());
            const int left = std::min (area.getX(), right);
            const float w = (float) (right - left);
            // The width sets the height, 103 giving 10, unless the area less 2 units is lower.
            const float h = std::min (w / wordmarkAspect, (float) (area.getHeight() - 2));
            // Centred on the title's own middle, even when the area also takes in the subtitle.
            const float top = (float) (title.getY() + title.getHeight() / 2) - h / 2.0f;
            if (w > 0.0f && h > 0.0f)
                drawing->drawWithin (g, { (float) left, top, w, h },
                                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
        }
    }
}

// Builds the painted image from plainBake each time, so successive veil levels replace one another
// instead of adding up.
void ShaperAudioProcessorEditor::compositeVeil()
{
    if (!plainBake.isValid())
        return;
    if (veilAlpha <= 0.001f || veilBounds.getWidth() < 1 || veilBounds.getHeight() < 1)
    {
        // With no visible veil both handles share one image, which saves the copy.
        bakedBackground = plainBake;
        return;
    }

    // The copy is needed because drawing on a shared image would put the veil into plainBake as
    // well.
    bakedBackground = plainBake.createCopy();
    juce::Graphics g (bakedBackground);
    const float s = bakeScale > 0.0f ? bakeScale : 1.0f;
    g.addTransform (juce::AffineTransform::scale (s));
    g.reduceClipRegion (veilBounds);
    const auto area = veilBounds.toFloat();
    juce::Path veil;
    // The four flags round only the bottom corners, and the radii are limited to half the veil's
    // size so that a small veil keeps a valid shape.
    veil.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              std::min (area.getWidth() / 2.0f, veilCornerRadius),
                              std::min (area.getHeight() / 2.0f, veilCornerRadius), false, false, true, true);
    // An alpha of 0.4 becomes 102.
    const int alpha = veilAlpha >= 1.0f ? 255 : juce::roundToInt (veilAlpha * 255.0f);
    g.setColour (ui::colours::scopeGround.withAlpha ((juce::uint8) std::clamp (alpha, 0, 255)));
    g.fillPath (veil);
}

void ShaperAudioProcessorEditor::syncBakedVeil()
{
    const auto bounds = scrollScopeVeil.getBounds();
    // A hidden veil counts as alpha 0, so hiding it takes it out of the image without a separate
    // case.
    const float alpha = scrollScopeVeil.isVisible() ? scrollScopeVeil.getAlpha() : 0.0f;
    // With nothing changed this returns before any copying, so frequent calls cost little.
    if (bounds == veilBounds && std::abs (alpha - veilAlpha) <= 0.000001f)
        return;

    // Covers both the old and the new place, so a veil that moves or shrinks leaves no trace. An
    // empty rectangle on one side is left out of the union.
    const auto dirty = bounds.isEmpty() ? veilBounds : (veilBounds.isEmpty() ? bounds : veilBounds.getUnion (bounds));
    veilAlpha = alpha;
    veilBounds = bounds;
    compositeVeil();
    content.repaint (dirty);
}

} // namespace shaper
