/*
 * Draws the eye, runs its blink and turns mouse gestures on it into scope settings. The settings
 * live in the UI properties and the editor state, reached through the panel; the eye itself holds
 * just the blink, the cached drawing and the working values of a drag. mouseDown loads those
 * working values, mouseDrag moves them and writes them out, and mouseUp treats a press that never
 * passed the move threshold as a click. The gesture handlers then have the panel restyle its views
 * and repaint the eye, while advanceBlink leaves the repaint to its caller.
 */
#include "editor/ScopeEye.h"

#include "editor/ScopePanel.h"
#include "engine/StageId.h"
#include "processor/editorside/UiProperties.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <QuorvanelData.h>

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr double blinkSeconds = 0.16;
    constexpr float hiddenOpacity = 0.02f;
    constexpr float maxOpacity = 1.8f;
    constexpr float minDecay = 0.01f;
    constexpr float maxDecay = 10.0f;
    constexpr float eyeDesignWidth = 433.0f;
    constexpr float eyeDesignHeight = 376.0f;
    constexpr float moveThresholdSquared = 9.0f;

    float smooth (float t) noexcept
    {
        return t * t * (3.0f - 2.0f * t);
    }

    int roundEven (float v) noexcept
    {
        // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives
        // 4.
        return (int) std::nearbyint (v);
    }

    UiProperties& looks (ScopePanel& panel)
    {
        return panel.uiProperties();
    }
} // namespace

ScopeEye::ScopeEye (ScopePanel& scopes)
    : panel (scopes)
{
    setComponentID ("scopeEye");
    random.setSeedRandomly();
    secondsToBlink = nextWait (10.0);
}

ScopeEye::~ScopeEye() = default;

juce::Rectangle<float> ScopeEye::hoverBounds() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // A 60 by 40 eye is inset by min (18, 12, 12) = 12, leaving 36 by 16; a 30 by 30 one by 9,
    // leaving 12 by 12.
    const float e = std::min ({ 0.3f * w, 0.3f * h, 12.0f });
    return { e, e, std::max (0.0f, w - 2.0f * e), std::max (0.0f, h - 2.0f * e) };
}

float ScopeEye::hoverCornerRadius() const
{
    return hoverBounds().getHeight() / 2.0f;
}

bool ScopeEye::hitTest (int x, int y)
{
    const auto box = hoverBounds();
    // An empty inset area has to end here, as its half sizes are divisors below.
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return false;
    const float nx = ((float) x - box.getCentreX()) / (box.getWidth() / 2.0f);
    const float ny = ((float) y - box.getCentreY()) / (box.getHeight() / 2.0f);
    return nx * nx + ny * ny <= 1.0f;
}

void ScopeEye::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
    // A blink under way is dropped before the wait is drawn again, so a given seed leads to the
    // same waits from an open eye.
    blinking = false;
    blinkProgress = 0.0;
    blinkAmount = 0.0f;
    secondsToBlink = nextWait (10.0);
}

double ScopeEye::nextWait (double base)
{
    // nextFloat stays below 1, so the base of 10 gives 10 to 30 seconds and the base of 15 used
    // after a blink gives 15 to 35.
    return base + 20.0 * (double) random.nextFloat();
}

juce::String ScopeEye::getTooltip()
{
    return tooltipText ("scopeEye.tooltip");
}

// Drag values run from 0 to 2.1 for opacities from 0 to 1.8: 0.5 stays 0.5 and 1.2 becomes 1.5.
// Exactly 0.9 goes to 1.05, the middle of its flat stretch, so a drag from there moves 0.15 either
// way before the opacity changes.
float ScopeEye::opacityToDragValue (float opacity) noexcept
{
    if (opacity < 0.9f)
        return opacity;
    return opacity > 0.9f ? opacity + 0.3f : 1.05f;
}

float ScopeEye::dragValueToOpacity (float value) noexcept
{
    if (value <= 0.9f)
        return std::max (value, 0.0f);
    if (value <= 1.2f)
        return 0.9f;
    return std::min (value - 0.3f, maxOpacity);
}

juce::Rectangle<float> ScopeEye::iconBox() const
{
    const auto inset = hoverBounds();
    // The smaller scale keeps the drawing's proportions: in a 36 by 16 area the height decides and
    // the box is about 18.4 by 16.
    const float scale = std::min (inset.getWidth() / eyeDesignWidth, inset.getHeight() / eyeDesignHeight);
    return juce::Rectangle<float> (eyeDesignWidth * scale, eyeDesignHeight * scale).withCentre (inset.getCentre());
}

//==============================================================================
// Gestures

void ScopeEye::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        // The flag makes the drag and release events of this press leave the scope values alone.
        rightPress = true;
        panel.fullScopeMode().setFullScope (!panel.getEditorState().fullScope());
        return;
    }
    rightPress = false;
    const auto& ui = looks (panel);
    // The gesture works on its own copies. Reading the opacity back at each event would return the
    // drag value to 1.05 anywhere in the flat stretch, and a slow drag could not leave it. The
    // decay is held as a logarithm so that equal distances change it by equal factors.
    startDragValue = dragValue = opacityToDragValue (ui.scopeOpacity);
    startCrossfade = crossfade = ui.scopeCrossfade;
    startMix = mix = panel.getEditorState().typeMix();
    startLogDecay = logDecay = std::log (std::clamp (ui.vecDecay, minDecay, maxDecay));
    lastOffset = {};
    moved = false;
    axisLocked = false;
    dragSpeed.reset (zemra::dragVelocityCurve());
}

void ScopeEye::mouseDrag (const juce::MouseEvent& event)
{
    if (rightPress)
        return;

    const auto offsetF = event.position - event.mouseDownPosition;
    const juce::Point<int> offset (roundEven (offsetF.x), roundEven (offsetF.y));
    // An offset of (3, 0) gives 9 and is still a click; (3, 1) gives 10 and makes it a drag.
    if (!moved && (float) (offset.x * offset.x + offset.y * offset.y) > moveThresholdSquared)
    {
        moved = true;
        cursorLock.engage (event);
    }

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // p is the inset of both sides together and a range three times the inset area's side: a 60 by
    // 40 eye gives 108 across and 48 down. The floor of 1 keeps the divisions below valid on tiny
    // bounds.
    const float p = 2.0f * std::min (0.3f * std::min (w, h), 12.0f);
    const float rangeX = std::max (3.0f * std::max (w - p, 0.0f), 1.0f);
    const float rangeY = std::max (3.0f * std::max (h - p, 0.0f), 1.0f);

    if (moved && !axisLocked)
    {
        // The axis is settled once, when the threshold is passed, even without Shift, so Shift
        // pressed later in the drag still finds the starting direction. A tie counts as
        // horizontal.
        axisLocked = true;
        lockedHorizontal = std::abs (offset.x) >= std::abs (offset.y);
    }
    // Shift keeps the gesture on the axis it started along; otherwise both axes act.
    const bool shiftLock = axisLocked && event.mods.isShiftDown();
    const bool horizontal = !shiftLock || lockedHorizontal;
    const bool vertical = !shiftLock || !lockedHorizontal;

    // The step since the last event is what gets scaled, because the speed factor f can differ
    // from event to event.
    const auto delta = offset - lastOffset;
    lastOffset = offset;
    const float dx = (float) delta.x;
    const float dy = (float) delta.y;
    const float f = dragSpeed.scaleFor (zemra::dragVelocityCurve(), dx, dy, (double) event.eventTime.toMilliseconds());

    auto& ui = looks (panel);
    if (event.mods.isAltDown())
    {
        if (horizontal)
        {
            // At f = 1 the whole mix takes three ranges of travel and the whole decay two. In the
            // other branch opacity and crossfade take two each.
            mix = std::clamp (mix + dx * f / (3.0f * rangeX), 0.0f, 1.0f);
            panel.getEditorState().setTypeMix (mix);
        }
        if (vertical)
        {
            const float lo = std::log (minDecay);
            const float hi = std::log (maxDecay);
            logDecay = std::clamp (logDecay - dy * f * (hi - lo) / (2.0f * rangeY), lo, hi);
            ui.vecDecay = std::clamp (std::exp (logDecay), minDecay, maxDecay);
            panel.getVectorscope().setDecay (ui.vecDecay);
        }
    }
    else
    {
        if (vertical)
        {
            dragValue = std::clamp (dragValue - 1.05f * dy * f / rangeY, 0.0f, 2.1f);
            ui.scopeOpacity = dragValueToOpacity (dragValue);
        }
        if (horizontal)
        {
            crossfade = std::clamp (crossfade + dx * f / rangeX, -1.0f, 1.0f);
            ui.scopeCrossfade = crossfade;
        }
    }
    valuesChanged();
}

void ScopeEye::mouseUp (const juce::MouseEvent&)
{
    cursorLock.release();
    if (rightPress)
    {
        rightPress = false;
        return;
    }
    if (moved)
        return;
    // The click goes to the far end: a mix of 0.3 becomes 1, a mix of 0.5 or more becomes 0.
    panel.getEditorState().setTypeMix (panel.getEditorState().typeMix() < 0.5f ? 1.0f : 0.0f);
    panel.updateScopeVisuals();
    repaint();
}

void ScopeEye::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The framework sends the double click after the release that ended a right press.
    if (rightPress || event.mods.isPopupMenu())
        return;
    auto& ui = looks (panel);
    // Both releases of the double click have already flipped the mix, so it is set outright below
    // and not toggled again.
    ui.scopeOpacity = 0.5f;
    ui.scopeCrossfade = 0.0f;
    ui.vecDecay = 0.15f;
    panel.getEditorState().setTypeMix (0.0f);
    panel.getVectorscope().setDecay (ui.vecDecay);
    valuesChanged();
}

void ScopeEye::valuesChanged()
{
    panel.updateScopeVisuals();
    panel.refreshDockedClaim ("eye");
    repaint();
}

//==============================================================================
// Painting

const juce::Image& ScopeEye::glowMask (juce::Rectangle<float> box)
{
    const int width = std::max (1, (int) std::ceil (3.0f * box.getWidth()));
    const int height = std::max (1, (int) std::ceil (3.0f * box.getHeight()));
    // Redrawn when the size changes and otherwise reused by later paints. The drawing must be
    // loaded, which paint checks before it calls this.
    if (glowImage.isNull() || width != glowWidth || height != glowHeight)
    {
        glowWidth = width;
        glowHeight = height;
        glowImage = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (glowImage);
        drawing->drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::centred, 1.0f);
    }
    return glowImage;
}

void ScopeEye::paintStageDot (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto& values = panel.getScopeValues();
    // Sources 1 to 3 are the ones ScopePanel::scopeTapCode takes at the edited stage; with none of
    // them in use the stage's colour has no meaning here.
    const auto tapsStage = [] (int source) { return source >= 1 && source <= 3; };
    if (!tapsStage (values.traceASource) && !tapsStage (values.traceBSource))
        return;
    const int stage = panel.getEditorState().editedStage();
    const juce::Colour colour (isStageId (stage) ? panel.stageColour (stage) : 0xff8a9199u);
    const float size = std::max (0.28f * box.getHeight(), 4.0f);
    const juce::Rectangle<float> dot (box.getRight() - 0.6f * size, box.getY() - 0.35f * size, size, size);
    // A dark rim one pixel wider all round keeps the dot readable on any ground.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
    g.fillEllipse (dot.getX() - 1.0f, dot.getY() - 1.0f, size + 2.0f, size + 2.0f);
    g.setColour (colour);
    g.fillEllipse (dot);
}

void ScopeEye::paint (juce::Graphics& g)
{
    if (!drawingTried)
    {
        // Set before the load, so data that cannot be read is tried once and not at every paint;
        // the lids and glow are still painted then.
        drawingTried = true;
        drawing = juce::Drawable::createFromImageData (QuorvanelData::ScopeEye_svg, QuorvanelData::ScopeEye_svgSize);
    }

    const auto& ui = looks (panel);
    const auto box = iconBox();
    if (box.isEmpty())
        return;
    const float x0 = box.getX();
    const float y0 = box.getY();
    const float wd = box.getWidth();
    const float hd = box.getHeight();
    const float s = wd / eyeDesignWidth;

    const float w = std::clamp (ui.scopeOpacity, 0.0f, 1.0f);
    const float v = std::clamp (ui.scopeCrossfade, -1.0f, 1.0f);
    // The opacity is split in two: the lids are fully open from 0.72 on, and u runs from 0 at 1.08
    // to 1 at 1.8. An opacity of 0.36 gives t = 0.5 and o = 0.5, and a full blink takes o to 0.
    const float u = std::clamp ((std::clamp (ui.scopeOpacity, 0.0f, maxOpacity) - 1.08f) / 0.72f, 0.0f, 1.0f);
    const float t = std::clamp (w / 0.72f, 0.0f, 1.0f);
    const float o = std::clamp (smooth (t) * (1.0f - blinkAmount), 0.0f, 1.0f);

    // The eye takes the colour of the wave it shows: pale between the input and output colours,
    // whitening as the scope is pushed over black.
    const juce::Colour pale (0xff8ff9ffu);
    const auto c1 =
        v <= 0.0f ? colours::input.interpolatedWith (pale, v + 1.0f) : pale.interpolatedWith (colours::output, v);
    const auto c2 = pale.interpolatedWith (c1, 0.55f);
    const auto c3 = c2.interpolatedWith (juce::Colours::white, 0.45f * u);

    const float yM = y0 + hd * (183.0f / eyeDesignHeight);
    const float xL = x0 + 31.0f * s;
    const float xR = x0 + 402.0f * s;
    const float xC = x0 + 217.0f * s;
    const float topMid = yM + o * (y0 + hd * (74.0f / eyeDesignHeight) - yM);
    const float bottomMid = yM + o * (y0 + hd * (292.0f / eyeDesignHeight) - yM);

    // Each lid is a quadratic whose middle passes through the lid's height.
    juce::Path outline;
    outline.startNewSubPath (xL, yM);
    // The curve passes halfway between its control point and the line joining its ends. In the
    // drawing's units the open upper lid has its control at 2 * 74 - 183 = -35, which puts the
    // middle at 74.
    outline.quadraticTo (xC, 2.0f * topMid - yM, xR, yM);
    outline.quadraticTo (xC, 2.0f * bottomMid - yM, xL, yM);
    outline.closeSubPath();

    const float e = std::clamp (0.13f * hd, 1.2f, 5.0f);
    const float k = 0.42f * w + 0.1f + 0.3f * u;
    const auto strokeEyeLayer = [&] (float width, float alpha)
    {
        g.setColour (c3.withAlpha (std::min (alpha * k, 1.0f)));
        g.strokePath (outline,
                      juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    if (u > 0.001f)
        strokeEyeLayer (3.2f * e, 0.16f * u);
    // The strokes go from wide and faint to narrow and strong, which together read as a soft glow.
    strokeEyeLayer (2.0f * e, 0.2f);
    strokeEyeLayer (1.35f * e, 0.32f);
    strokeEyeLayer (0.85f * e, 0.46f);
    strokeEyeLayer (0.45f * e, 0.6f);

    {
        juce::Path iris;
        const float rx = wd * (196.0f / eyeDesignWidth);
        const float ry = hd * (119.0f / eyeDesignHeight);
        const float cx = x0 + wd * (217.0f / eyeDesignWidth);
        iris.addEllipse (cx - rx, yM - ry, 2.0f * rx, 2.0f * ry);
        g.setColour (juce::Colour (0xff5eeaf2u)
                         .interpolatedWith (c3, 0.35f * u + 0.4f)
                         .withAlpha (std::min (0.07f * w + 0.13f + 0.35f * u, 1.0f)));
        g.strokePath (iris, juce::PathStrokeType (std::clamp (0.028f * hd, 0.8f, 1.8f), juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }

    if (drawing != nullptr && o > 0.002f)
    {
        // The clip is restored at the end of this block; otherwise the rim strokes below would
        // lose their outer half.
        juce::Graphics::ScopedSaveState inside (g);
        g.reduceClipRegion (outline);
        drawing->drawWithin (g, box, juce::RectanglePlacement::centred, 0.45f * w + 0.55f);
        if (w > 0.02f)
        {
            const auto& mask = glowMask (box);
            juce::Path pupil;
            const float r = 92.0f * s;
            pupil.addEllipse (xC - r, yM - r, 2.0f * r, 2.0f * r);
            g.reduceClipRegion (pupil);
            // Clips intersect: the lids, the pupil circle and now the drawing's alpha, scaled back
            // from its triple size and then moved to the box. The fill therefore colours just the
            // drawn parts of the pupil.
            g.reduceClipRegion (mask, juce::AffineTransform::scale (box.getWidth() / (float) mask.getWidth(),
                                                                    box.getHeight() / (float) mask.getHeight())
                                          .translated (x0, y0));
            g.setColour (c1.withAlpha (std::min (0.6f * (0.45f * w + 0.55f), 1.0f)));
            g.fillRect (box.expanded (2.0f));
        }
    }

    const float b = std::clamp (0.03f * hd, 0.9f, 2.2f);
    g.setColour (c2.withAlpha (std::min (0.3f * w + 0.22f, 1.0f)));
    g.strokePath (outline, juce::PathStrokeType (2.6f * b, juce::PathStrokeType::curved));
    g.setColour (juce::Colour ((juce::uint8) 157, (juce::uint8) 249, (juce::uint8) 255).withAlpha (0.25f * w + 0.75f));
    g.strokePath (outline, juce::PathStrokeType (b, juce::PathStrokeType::curved));

    if (u > 0.001f)
    {
        const float radius =
            std::min (std::min ((float) getWidth(), (float) getHeight()) / 2.0f, 1.55f * hd) * (0.38f * u + 0.62f);
        if (radius > 2.0f)
        {
            const auto centre = box.getCentre();
            juce::ColourGradient halo (c3.withAlpha (0.0f), centre, c3.withAlpha (0.0f),
                                       centre.translated (radius, 0.0f), true);
            // Transparent at the centre and at the edge and strongest at 0.6 of the radius, the
            // halo is a ring around the eye, not a disc over it.
            halo.addColour (0.34, c3.withAlpha (0.154f * u));
            halo.addColour (0.60, c3.withAlpha (0.55f * u));
            halo.addColour (0.82, c3.withAlpha (0.165f * u));
            g.setGradientFill (halo);
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
        }
    }

    paintStageDot (g, box);
}

bool ScopeEye::advanceBlink (double seconds)
{
    // A closed eye does not blink; one caught mid-blink opens again at once.
    if (panel.uiProperties().scopeOpacity <= hiddenOpacity)
    {
        // An eye that was mid-blink reports one repaint, later ticks none. The wait stands still
        // for as long as the eye is hidden.
        if (!blinking && blinkAmount == 0.0f)
            return false;
        blinking = false;
        blinkProgress = 0.0;
        blinkAmount = 0.0f;
        secondsToBlink = nextWait (10.0);
        return true;
    }

    if (blinking)
    {
        // At 60 ticks a second each tick adds about 0.104, so the tenth one ends the blink.
        blinkProgress += seconds / blinkSeconds;
        if (blinkProgress >= 1.0)
        {
            blinking = false;
            blinkProgress = 0.0;
            blinkAmount = 0.0f;
            secondsToBlink = nextWait (15.0);
            return true;
        }
        // Shuts quickly, opens more slowly, eased at both ends.
        const double a =
            std::clamp (blinkProgress < 0.4 ? blinkProgress / 0.4 : 1.0 - (blinkProgress - 0.4) / 0.6, 0.0, 1.0);
        // Progress 0.2 is half shut (a = 0.5, amount 0.5), 0.4 fully shut and 0.7 half open again.
        blinkAmount = (float) (a * a * (3.0 - 2.0 * a));
        return true;
    }

    secondsToBlink -= seconds;
    if (secondsToBlink > 0.0)
        return false;
    blinking = true;
    blinkProgress = 0.0;
    return true;
}

} // namespace shaper::ui
