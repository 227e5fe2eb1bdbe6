/*
 * Places, colours and runs the editor's scopes: the spectrum, the scroll scope, the central
 * oscilloscope and vectorscope, and the full-scope mode. Settings from the full-scope panel enter
 * through applyFullScopeValues, which limits and stores them, then has applyScopeTraceColours and
 * updateScopeVisuals turn the stored state into styles, alphas and visibility.
 * publishFullScopeValues sends the stored result back to the panel. Stacking rests on the order of
 * the toFront and toBack calls, so the component raised last lies on top. Scope mode 2 is the
 * large layout, which setFullScope switches on and later undoes.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "eqkit/TapFeed.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneRegistry.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace shaper
{
namespace
{
    constexpr float maxScopeOpacity = 1.8f;
    // From here to 1 a crossfade counts as fully at its end, so the far trace is dropped and not
    // drawn almost transparent.
    constexpr float crossfadeEnd = 0.999f;
    constexpr float shownWeight = 0.001f;
    // Smallest change of a fade that is worth a repaint. It is measured from the last value
    // applied, so slow drifts add up and still get through.
    constexpr float veilStep = 0.004f;
    constexpr float minScrollLine = 0.35f;
    constexpr float maxScrollLine = 4.0f;
    constexpr float minWindowMs = 5.0f;
    constexpr float maxWindowMs = 4000.0f;
    constexpr float maxCentralSpanMs = 200.0f;
    constexpr std::uint32_t traceGrey = 0xff6a6a72;
    // Window lengths in beats. The stored beatsIndex counts from 1, so index 4 means 2 beats; a
    // change in the number of entries must also change the limit of 6 in applyFullScopeValues.
    constexpr double beatLengths[]{ 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    // Expects t from 0 to 1; outside that range the cubic runs away, for instance to 4 * (3 - 4) =
    // -4 at t = 2.
    float smoothstep (float t) noexcept
    {
        return t * t * (3.0f - 2.0f * t);
    }

    // Whether the current skin draws its own picture in the region of this element id.
    bool skinCoversElement (const char* elementId)
    {
        const auto skin = ui::skin::currentShared();
        if (skin == nullptr)
            return false;
        // The element ids belong to the slots while the plates are stored by slot name, so the id
        // is first turned into a name. A plate that is disabled or has no valid image counts as
        // not covering.
        for (const auto& slot : ui::skin::plateSlots)
            if (juce::String (slot.elementId) == elementId)
                if (const auto found = skin->plates.find (slot.name); found != skin->plates.end())
                    return found->second.enabled && found->second.image.isValid();
        return false;
    }

    juce::uint8 alphaByte (float weight) noexcept
    {
        return (juce::uint8) std::clamp ((int) std::lround (weight * 255.0f), 0, 255);
    }

    // The two traces' colours by a crossfade: one trace alone at either end, else both with the
    // far one faded, in the order the feed pushes them (the scroll scope gets trace 2 first).
    // Returns the channel mode the view draws them with.
    int crossfadeColours (float crossfade, juce::Colour one, juce::Colour two, bool twoFirst, std::uint32_t& first,
                          std::uint32_t& second)
    {
        const float b = std::clamp (crossfade, -1.0f, 1.0f);
        if (b >= crossfadeEnd)
        {
            first = second = two.getARGB();
            return 0;
        }
        if (b <= -crossfadeEnd)
        {
            first = second = one.getARGB();
            return 0;
        }
        // The trace on the side the crossfade leans to stays at full strength and only the other
        // one fades. At 0.35, trace 2 keeps alpha 255 and trace 1 gets 0.65 * 255, rounded to 166;
        // at 0 both are full.
        const float c = b > 0.0f ? 1.0f - b : 1.0f;
        const float d = b < 0.0f ? b + 1.0f : 1.0f;
        first = two.withAlpha (alphaByte (d)).getARGB();
        second = one.withAlpha (alphaByte (c)).getARGB();
        if (!twoFirst)
            std::swap (first, second);
        return 3;
    }

    // Decides whether a style is sent to the view again. A field added to the style must be
    // compared here too, or a change in it alone would not reach the screen.
    bool sameStyle (const scope::kit::ScopeView::Style& a, const scope::kit::ScopeView::Style& b) noexcept
    {
        return a.background == b.background && a.centreLine == b.centreLine && a.trace1 == b.trace1 &&
               a.trace2 == b.trace2 && a.extra1 == b.extra1 && a.extra2 == b.extra2 && a.lineWidth == b.lineWidth;
    }

    bool sameStyle (const scope::kit::VectorscopeView::Style& a, const scope::kit::VectorscopeView::Style& b) noexcept
    {
        return a.background == b.background && a.grid == b.grid && a.traceA == b.traceA && a.traceB == b.traceB &&
               a.lineWidth == b.lineWidth;
    }

    juce::Colour lightened (juce::Colour c) noexcept
    {
        // Shrinks the distance to 255 by a sixth, so dark channels gain most: 0 becomes 43, 100
        // becomes 126 and 255 stays. Alpha is left as it was.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) std::lround (255.0 - (255.0 - v) * 0.8333333); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    }
} // namespace

juce::Colour ShaperAudioProcessorEditor::defaultScopeTraceColour (int trace) const
{
    return trace == 0 ? ui::colours::input : ui::colours::output;
}

juce::Colour ShaperAudioProcessorEditor::shownScopeTraceColour (int trace) const
{
    const auto& ui = processor.editorSide().uiProperties();
    const std::uint32_t word = trace == 0 ? ui.scopeCol1 : ui.scopeCol2;
    // A stored 0 means that no colour has been picked, so fully transparent black cannot be a
    // choice of its own.
    return word != 0 ? juce::Colour (word) : defaultScopeTraceColour (trace);
}

//==============================================================================
// Placement

void ShaperAudioProcessorEditor::layoutSpectrumArea()
{
    const auto rect = editorState.spectrumFront() ? fullWidthScopeStrip : spectrumCopy;
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    scopes.getSpectrumView().setBounds (rect);
    spectrumOverlay.setBounds (rect);

    // The expanded spectrum lies over the IN and OUT panels; a see-through ground would let their
    // texts and meters show through it, so it is as opaque in front as in its own place.
    const float alpha = 1.0f;
    if (alpha != lastSpectrumAlpha)
    {
        // Works on a copy, so spectrumStyle keeps its own background alpha. Only the top byte of
        // the ARGB word is replaced; it becomes 0 where the skin has a picture, which would
        // otherwise be painted over.
        auto style = spectrumStyle;
        const int byte = skinCoversElement ("@spectrum") ? 0 : std::clamp ((int) std::lround (alpha * 255.0f), 0, 255);
        style.background = (style.background & 0x00ffffffu) | ((std::uint32_t) byte << 24);
        scopes.getSpectrumView().setStyle (style);
        lastSpectrumAlpha = alpha;
    }
    if (editorState.spectrumFront())
    {
        // The overlay has to be raised after the view, and the button after both, or the view
        // would cover them.
        scopes.getSpectrumView().toFront (false);
        spectrumOverlay.toFront (false);
        waterfallBtn.toFront (false);
    }
    scopes.getSpectrumView().repaint();
    spectrumOverlay.repaint();
}

bool ShaperAudioProcessorEditor::spectrumFrontAllowed() const
{
    const auto front = fullWidthScopeStrip;
    const auto normal = spectrumCopy;
    const auto& popups = popupLayer.getChildren();
    // Any visible child of the popup layer blocks the expansion, so the spectrum cannot be raised
    // over an open popup.
    const bool popupBlocks =
        std::any_of (popups.begin(), popups.end(), [] (const juce::Component* c) { return c->isVisible(); });
    // The strip must gain at least 8 pixels in one direction to be worth the switch. With a normal
    // place of 300 x 100, a strip of 300 x 108 passes and one of 307 x 107 does not.
    return !popupBlocks && !normal.isEmpty() && front.getWidth() > 0 && front.getHeight() > 39 &&
           (front.getHeight() >= normal.getHeight() + 8 || front.getWidth() >= normal.getWidth() + 8);
}

void ShaperAudioProcessorEditor::toggleSpectrumFront()
{
    // The conditions apply only to opening; closing works at any time, even with a popup in view.
    if (!editorState.spectrumFront())
    {
        if (!spectrumFrontAllowed())
            return;
        // Mode 2 has to end before the spectrum comes forward, because layoutScopeArea turns off
        // the spectrum overlay's mouse clicks in that mode. The new layout for mode 0 turns them
        // on again.
        if (editorState.scopeMode() == 2)
        {
            editorState.setScopeMode (0);
            layoutScopeArea();
        }
    }
    editorState.setSpectrumFront (!editorState.spectrumFront());
    layoutSpectrumArea();
}

void ShaperAudioProcessorEditor::layoutScopeArea()
{
    // Without a scopeExtent, mode 2 falls back to the normal place but still gets its alpha and
    // stacking below.
    const bool large = editorState.scopeMode() == 2 && !scopeExtent.isEmpty();
    const auto rect = large ? scopeExtent : oscPanel;
    if (rect.isEmpty())
        return;

    scrollScopeVeil.setBounds (rect);
    scrollScopeVeil.setAlpha (editorState.scopeMode() == 2 ? 0.78f : 1.0f);
    // An opaque component promises to fill its whole area, and what lies behind it may then be
    // left unpainted. The veil can promise that neither when it is see-through in mode 2 nor when
    // a skin picture should show.
    scrollScopeVeil.setOpaque (editorState.scopeMode() != 2 && !skinCoversElement ("panel_osc"));
    scrollScopeVeil.repaint();

    scrollScopeChrome.setBounds (rect);
    // The bounds are relative to the scope's parent. In mode 1 the view is twice as tall as the
    // area, so a place of 300 x 100 gives a view of 300 x 200.
    scopes.getScrollScope().setBounds (0, 0, rect.getWidth(),
                                       editorState.scopeMode() == 1 ? rect.getHeight() * 2 : rect.getHeight());

    if (editorState.scopeMode() == 2)
        scrollScopeVeil.toFront (false);
    spectrumOverlay.setInterceptsMouseClicks (editorState.scopeMode() != 2, editorState.scopeMode() != 2);

    // The raising order from here on is chrome, then the full-scope panel with its popups, then an
    // expanded spectrum. Each step covers the one before.
    scrollScopeChrome.toFront (false);
    scrollScopeChrome.repaint();
    if (editorState.fullScope())
        bringFullScopeToFront();
    if (editorState.spectrumFront())
    {
        scopes.getSpectrumView().toFront (false);
        spectrumOverlay.toFront (false);
        waterfallBtn.toFront (false);
    }
}

void ShaperAudioProcessorEditor::placeFullScopePanel()
{
    const auto area = curveArea;
    auto outer = area;
    if (!scopeExtent.isEmpty() && !area.isEmpty())
        outer = scopeExtent.getUnion (area);
    // A tuned entry with bounds replaces the computed outer rectangle altogether, even if it does
    // not enclose both scope areas.
    if (const auto* entry = ui::tuneRegistry().find ("fullScopeRoot"); entry != nullptr && entry->hasBounds)
        outer = entry->bounds;

    // Turns both areas into the panel's own coordinates: with the outer rectangle at (10, 20), an
    // area at (30, 50) is handed over at (20, 30).
    const auto top = scopeExtent - outer.getPosition();
    const auto central = area - outer.getPosition();
    const bool moved = top != placedTopScope || central != placedCentralScope;
    if (moved)
    {
        placedTopScope = top;
        placedCentralScope = central;
        fullScopePanel.setTopScopeArea (top);
        fullScopePanel.setCentralScopeArea (central);
    }
    // The areas are set before the bounds, so a resized call caused by setBounds already finds the
    // new ones. That call comes only when the size changes; hence the explicit one below when the
    // areas alone moved.
    fullScopePanel.setBounds (outer);
    if (moved)
        fullScopePanel.resized();
}

void ShaperAudioProcessorEditor::bringFullScopeToFront()
{
    fullScopePanel.toFront (false);
    popupLayer.toFront (false);
    // A popup in the layer's list may have content as its parent. Raising the layer does not move
    // such a popup, so it is raised by itself.
    for (auto* child : popupLayer.getChildren())
        if (child->getParentComponent() == &content)
            child->toFront (false);
}

//==============================================================================
// Looks

void ShaperAudioProcessorEditor::applyScopeTraceColours()
{
    scope::kit::ScopeView::Style style;
    // The mode and the two colours belong together and have to be sent as a pair. The true asks
    // for trace 2 in the first slot, matching the scroll scope's feed.
    const int mode = crossfadeColours (editorState.scrollTraceCrossfade(), shownScopeTraceColour (0),
                                       shownScopeTraceColour (1), true, style.trace1, style.trace2);
    style.background = ui::colours::scopeGround.getARGB();
    style.centreLine = 0x00000000;
    style.extra1 = traceGrey;
    style.extra2 = ui::colours::textDim.getARGB();
    style.lineWidth = editorState.scrollLineWidth();
    scopes.getScrollScope().setChannelMode (mode);
    scopes.getScrollScope().setStyle (style);
    scrollScopeStyle = style;
    scrollScopeChrome.repaint();
}

void ShaperAudioProcessorEditor::updateScopeVisuals()
{
    const auto& ui = processor.editorSide().uiProperties();
    const bool scopeOnlyShown = editorState.fullScope() && editorState.scopeOnly();
    // The scope-only view ignores the stored opacity. Its fixed 0.9 lies where the scopes are
    // fully faded in and the curve has not begun to fade, so the curve's weight is set to 0
    // separately.
    const float a = scopeOnlyShown ? 0.9f : std::clamp (ui.scopeOpacity, 0.0f, maxScopeOpacity);
    const float x = std::clamp (ui.scopeCrossfade, -1.0f, 1.0f);

    // Splits the opacity range into three parts. Up to 0.72 the scopes fade in, from 0.72 to 1.08
    // scopes and curve are both at full strength, and from 1.08 to 1.8 the curve fades out. An
    // opacity of 0.36 gives h = 0.5, and 1.44 gives a curve weight of 0.5.
    const float e = clamp01 (a / 0.72f);
    const float g = clamp01 ((a - 1.08f) / 0.72f);
    const float h = smoothstep (e);
    const float curveWeight = scopeOnlyShown ? 0.0f : 1.0f - smoothstep (g);
    floorWeight = scopeOnlyShown ? 1.0f : h;
    if (std::abs (floorWeight - scopeFloor.getFade()) > 0.004f)
        scopeFloor.setFade (floorWeight);

    // The curve editor's veil and the curve's own visibility under the scopes.
    const float veil = clamp01 (1.0f - h);
    if ((a > 0.0f) != veilScopeOn || std::abs (veil - curveVeil) > veilStep)
    {
        veilScopeOn = a > 0.0f;
        curveVeil = veil;
        curveEditor.setOpaque (false);
        curveEditor.repaint();
    }
    const float padOpacity = std::max (clamp01 (morphPad.getOpacity()), clamp01 (gridPad.getOpacity()));
    const float visibility = clamp01 ((1.0f - padOpacity) * curveWeight);
    // The ends 0 and 1 are applied however small the step, or the curve could stay faintly
    // visible: a move from 0.003 to 0 is below veilStep and would be dropped.
    if (std::abs (visibility - curveVisibility) > veilStep ||
        (visibility != curveVisibility && (visibility == 0.0f || visibility == 1.0f)))
    {
        curveVisibility = visibility;
        // The curve fades out under a shown pad and is gone in the scope-only full scope.
        curveEditor.setOpacity (visibility);
        curveEditor.repaint();
    }

    const auto [u, v] = ui::ScopePanel::eyeFadeSplit (clamp01 (editorState.typeMix()));
    const bool oscilloscopeShown = a > 0.0f && u > shownWeight;
    const bool vectorscopeShown = a > 0.0f && v > shownWeight;

    // A scope that is not shown keeps its old style. It is brought up to date here in the pass
    // that shows it, before it is made visible.
    if (oscilloscopeShown)
    {
        scope::kit::ScopeView::Style style;
        const int mode = crossfadeColours (x, shownScopeTraceColour (0), shownScopeTraceColour (1), false, style.trace1,
                                           style.trace2);
        style.background = ui::colours::scopeGround.getARGB();
        style.centreLine = 0x00000000;
        style.extra1 = traceGrey;
        style.extra2 = ui::colours::textDim.getARGB();
        style.lineWidth = ui.oscTraceW;
        // Sent on every pass because the mode is not part of the style, so sameStyle would not
        // notice a change in it.
        scopes.getOscilloscope().setChannelMode (mode);
        if (!centralStylesSet || !sameStyle (style, oscilloscopeStyle))
        {
            oscilloscopeStyle = style;
            scopes.getOscilloscope().setStyle (style);
        }
    }
    if (vectorscopeShown)
    {
        // Maps the crossfade from -1 to 1 onto 0 to 1, so -1 gives the first colour, 0 an even
        // blend and 1 the second.
        const float mix = clamp01 ((x + 1.0f) * 0.5f);
        // The hue rotation applies only to the default colours; a colour the user picked keeps its
        // hue and is just lightened.
        const auto one = lightened (ui.scopeCol1 != 0 ? juce::Colour (ui.scopeCol1)
                                                      : defaultScopeTraceColour (0).withRotatedHue (ui.vecHuePre));
        const auto two = lightened (ui.scopeCol2 != 0 ? juce::Colour (ui.scopeCol2)
                                                      : defaultScopeTraceColour (1).withRotatedHue (ui.vecHuePost));
        scope::kit::VectorscopeView::Style style;
        style.background = ui::colours::scopeGround.getARGB();
        style.grid = 0x33aeb2ba;
        style.lineWidth = 1.5f;
        // Only the scope-only view turns on the second stream, further down, and needs two
        // colours. Otherwise the crossfade is shown as one blended colour in both slots.
        if (scopeOnlyShown)
        {
            style.traceA = one.getARGB();
            style.traceB = two.getARGB();
        }
        else
        {
            style.traceA = style.traceB = one.interpolatedWith (two, mix).getARGB();
        }
        if (!centralStylesSet || !sameStyle (style, vectorscopeStyle))
        {
            vectorscopeStyle = style;
            scopes.getVectorscope().setStyle (style);
        }
    }
    centralStylesSet = centralStylesSet || oscilloscopeShown || vectorscopeShown;
    scopes.getVectorscope().setSecondStream (scopeOnlyShown);

    // The stage overview takes the place of the central scopes. They are hidden and stopped while
    // it is up, yet keep their styles and alphas current for their return.
    const bool hidden = stageOverview.isVisible() || stageOverview.isPinned();
    if (hidden != overviewHidingScopes)
    {
        overviewHidingScopes = hidden;
        if (!hidden)
            curveEditor.repaint();
    }
    scopes.getOscilloscope().setVisible (oscilloscopeShown && !hidden);
    scopes.getVectorscope().setVisible (vectorscopeShown && !hidden);

    // Compared as bytes, so setAlpha is called only when the result differs by at least one step
    // of 255.
    const auto oscAlpha = alphaByte (smoothstep (u) * h);
    const auto vecAlpha = alphaByte (smoothstep (v) * h);
    if (oscAlpha != oscilloscopeAlphaByte)
    {
        oscilloscopeAlphaByte = oscAlpha;
        scopes.getOscilloscope().setAlpha (oscAlpha / 255.0f);
    }
    if (vecAlpha != vectorscopeAlphaByte)
    {
        vectorscopeAlphaByte = vecAlpha;
        scopes.getVectorscope().setAlpha (vecAlpha / 255.0f);
    }

    const bool oscilloscopeRunning = oscilloscopeShown && !hidden;
    const bool vectorscopeRunning = vectorscopeShown && !hidden;
    scopes.runCentralScopes (oscilloscopeRunning, vectorscopeRunning);
    // Goes by shown and not by running, so the feed stays wanted while the overview merely hides
    // the vectorscope. A relaxed store orders no other memory, so a reader must not conclude from
    // this flag that other data is ready.
    processor.getTapFeed().feedWanted4.store (vectorscopeShown || !scopes.vectorStreamOptional(),
                                              std::memory_order_relaxed);
    scopes.applyScopeTaps();
    scopeEye.repaint();

    // The floor is sent to the back after the oscilloscope and so ends up beneath it. The eye is
    // raised at the very end to stay above the full-scope panel.
    scopes.getOscilloscope().toBack();
    scopeFloor.toBack();
    scopes.getVectorscope().toFront (false);
    if (editorState.fullScope())
        bringFullScopeToFront();
    scopeFloor.setVisible (floorWeight > shownWeight && !hidden);
    if (oscilloscopeRunning)
        scopes.getOscilloscope().repaint();
    if (vectorscopeRunning)
        scopes.getVectorscope().repaint();
    curveEditor.repaint();
    scopeEye.toFront (false);
    // The baked veil under the scroll scope follows its place and alpha.
    syncBakedVeil();
}

// Saturation falls from the top row to the bottom one. Across, brightness mode varies the
// brightness at hue a and ignores b, while the other mode varies the hue at brightness b and
// ignores a.
juce::Image ShaperAudioProcessorEditor::makeColourSwatch (bool brightnessMode, float a, float b)
{
    constexpr int size = 40;
    // The image is not cleared on creation, so the loops have to write every pixel.
    juce::Image image (juce::Image::ARGB, size, size, false);
    for (int i = 0; i < size; ++i)
    {
        // Samples at pixel centres, so the top row has a saturation of 1 - 0.5 / 40 = 0.9875 and
        // the extremes 1 and 0 are not reached.
        const float s = 1.0f - ((float) i + 0.5f) / (float) size;
        for (int j = 0; j < size; ++j)
        {
            const float p = ((float) j + 0.5f) / (float) size;
            const auto colour =
                brightnessMode ? juce::Colour::fromHSV (a, s, p, 1.0f) : juce::Colour::fromHSV (p, s, b, 1.0f);
            image.setPixelAt (j, i, colour);
        }
    }
    return image;
}

//==============================================================================
// Values and taps

void ShaperAudioProcessorEditor::applyFullScopeValues (const ui::FullScopePanel::Values& values)
{
    // std::clamp lets a NaN through, because its comparisons with one are all false. The finite
    // check therefore comes first and puts the current value in place of a bad one.
    const auto finiteOr = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
    scopes.editScopeValues().traceASource = std::clamp (values.point1, 0, 4);
    scopes.editScopeValues().traceBSource = std::clamp (values.point2, 0, 4);
    scopes.editScopeValues().traceAChannel = std::clamp (values.signal1, 0, 3);
    scopes.editScopeValues().traceBChannel = std::clamp (values.signal2, 0, 3);
    scopes.applyScopeTaps();

    auto& ui = processor.editorSide().uiProperties();
    ui.scopeOpacity = std::clamp (finiteOr (values.opacity, ui.scopeOpacity), 0.0f, maxScopeOpacity);
    ui.scopeCrossfade = std::clamp (finiteOr (values.prePost, ui.scopeCrossfade), -1.0f, 1.0f);
    editorState.setTypeMix (clamp01 (finiteOr (values.oscVec, editorState.typeMix())));
    editorState.setScrollLineWidth (
        std::clamp (finiteOr (values.line, editorState.scrollLineWidth()), minScrollLine, maxScrollLine));
    editorState.setScrollTraceCrossfade (
        std::clamp (finiteOr (values.inOut, editorState.scrollTraceCrossfade()), -1.0f, 1.0f));
    // The trace width gets only the finite check here, so it has to be stored before
    // clampScopeLook runs.
    ui.oscTraceW = finiteOr (values.trace, ui.oscTraceW);
    processor.stateCodec().clampScopeLook();

    const float span = finiteOr (values.spanMs, scopes.editScopeValues().centralSpan);
    if (std::abs (span - scopes.editScopeValues().centralSpan) > 0.0001f)
    {
        // A span below 1 ms is stored as 0, which selects span mode 3. Others use mode 1 with a
        // fixed window of at most 200 ms: 0.5 becomes 0 and 350 becomes 200.
        scopes.editScopeValues().centralSpan = span < 1.0f ? 0.0f : std::min (span, maxCentralSpanMs);
        if (scopes.editScopeValues().centralSpan == 0.0f)
        {
            scopes.getOscilloscope().setSpanMode (3);
        }
        else
        {
            scopes.getOscilloscope().setSpanMode (1);
            scopes.getOscilloscope().setWindowMs (scopes.editScopeValues().centralSpan);
        }
    }

    // A positive beats value wins over windowMs. Values above 6 are cut to the last entry of
    // beatLengths.
    if (values.beats > 0)
    {
        editorState.setFreeWindow (false);
        scopes.editScopeValues().beatsIndex = std::min (values.beats, 6);
        const double tempo = processor.audioEngine().hostTempo();
        // With a tempo of 1 or less the window keeps its length and just the choice of beats is
        // stored. This also keeps the division below from blowing up.
        if (tempo > 1.0)
        {
            tickState.tempoUsed = tempo;
            // Index 4 is 2 beats, which at a tempo of 120 is 2 * 60000 / 120 = 1000 ms. Eight
            // beats at 60 would be 8000 ms and are cut to 4000.
            const double ms = beatLengths[scopes.editScopeValues().beatsIndex - 1] * 60000.0 / tempo;
            scopes.getScrollScope().setWindowMs (std::clamp ((float) ms, minWindowMs, maxWindowMs));
        }
    }
    else
    {
        editorState.setFreeWindow (true);
        scopes.getScrollScope().setWindowMs (
            std::clamp (finiteOr (values.windowMs, editorState.scrollWindowMs()), minWindowMs, maxWindowMs));
    }
    // Read back from the view, so the stored length is the one in use whichever branch set it.
    editorState.setScrollWindowMs (scopes.getScrollScope().getWindowMs());

    applyScopeTraceColours();
    updateScopeVisuals();
    repaint();
    if (auto* claim = dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
        claim->onInstall();
    // Comes last so that the panel shows the limited values instead of those it sent. If setValues
    // reported back through onValuesChanged, it would lead straight into this method again.
    publishFullScopeValues();
}

void ShaperAudioProcessorEditor::publishFullScopeValues()
{
    const auto& ui = processor.editorSide().uiProperties();
    ui::FullScopePanel::Values values;
    values.point1 = scopes.editScopeValues().traceASource;
    values.point2 = scopes.editScopeValues().traceBSource;
    values.signal1 = scopes.editScopeValues().traceAChannel;
    values.signal2 = scopes.editScopeValues().traceBChannel;
    values.opacity = ui.scopeOpacity;
    values.prePost = ui.scopeCrossfade;
    values.oscVec = editorState.typeMix();
    values.windowMs = scopes.getScrollScope().getWindowMs();
    // A free window is published as 0 beats, while beatsIndex itself keeps the last choice.
    values.beats = editorState.freeWindow() ? 0 : scopes.editScopeValues().beatsIndex;
    values.line = editorState.scrollLineWidth();
    values.inOut = editorState.scrollTraceCrossfade();
    values.trace = ui.oscTraceW;
    values.spanMs = scopes.editScopeValues().centralSpan;
    fullScopePanel.setValues (values);
}

//==============================================================================
// Full-scope mode

void ShaperAudioProcessorEditor::setFullScope (bool on)
{
    if (on == editorState.fullScope())
        return;
    if (on)
    {
        // Transient pop-ups would close the full-size view again at the next frame.
        closeTransientPopups();
        if (stageOverview.isPinned())
            stageOverview.setPinned (false);
        // The spectrum's state and the scope mode are each saved before they are changed; in the
        // other order, leaving would restore the full-scope settings.
        editorState.setSavedSpectrumFront (editorState.spectrumFront());
        if (editorState.spectrumFront())
        {
            editorState.setSpectrumFront (false);
            layoutSpectrumArea();
        }
        editorState.setSavedScopeMode (editorState.scopeMode());
        editorState.setScopeMode (2);
        layoutScopeArea();
        editorState.setScopeOnly (false);
        fullScopePanel.setScopeOnly (false, false);
        placeFullScopePanel();
        loadScopeLookPanel();
        publishFullScopeValues();
        // Set only after the layout, so layoutScopeArea does not raise a panel that has yet to be
        // placed and filled. The raising is done explicitly below.
        editorState.setFullScope (true);
        fullScopePanel.setVisible (true);
        bringFullScopeToFront();
    }
    else
    {
        // Cleared first, so the layout calls that follow no longer bring the panel to the front.
        editorState.setFullScope (false);
        fullScopePanel.setVisible (false);
        editorState.setScopeOnly (false);
        showControlsOverScopes (true);
        // The saved mode returns only if mode 2 still holds. If toggleSpectrumFront has meanwhile
        // moved to mode 0, that newer choice stays.
        if (editorState.scopeMode() == 2)
            editorState.setScopeMode (editorState.savedScopeMode());
        layoutScopeArea();
        // The mode and the scope layout must be restored before this test, since an expanded
        // spectrum is not brought back in mode 2. It also stays down if a popup now blocks it or
        // the strip has become too small.
        if (editorState.savedSpectrumFront() && !editorState.spectrumFront() && editorState.scopeMode() != 2 &&
            spectrumFrontAllowed())
        {
            editorState.setSpectrumFront (true);
            layoutSpectrumArea();
        }
        editorState.setSavedSpectrumFront (false);
    }
    updateScopeVisuals();
    scopeEye.repaint();
    if (auto* claim = dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
        claim->onInstall();
}

void ShaperAudioProcessorEditor::showControlsOverScopes (bool shown)
{
    if (shown)
    {
        // Only components that this method hid are in the list, so those that were already
        // invisible stay so. Entries that have become null are skipped.
        for (auto& hidden : hiddenForScopeOnly)
            if (hidden != nullptr)
                hidden->setVisible (true);
        hiddenForScopeOnly.clear();
        return;
    }
    // The two scopes and what draws on them stay; the curve goes with its opacity. Everything
    // else of the editor's that sits over the panel (its centre inside it) is in the way.
    const juce::Component* keepers[]{ &fullScopePanel,    &scopes.getScrollScope(),  &scrollScopeVeil,
                                      &scrollScopeChrome, &scopes.getOscilloscope(), &scopes.getVectorscope(),
                                      &scopeFloor,        &centreClipBands,          &curveEditor,
                                      &popupLayer };
    // The test uses the panel's bounds, so placeFullScopePanel must have run before. A control
    // that overlaps the panel but has its centre outside stays visible.
    const auto area = fullScopePanel.getBounds();
    for (auto* child : content.getChildren())
    {
        const bool kept = std::find (std::begin (keepers), std::end (keepers), child) != std::end (keepers);
        if (kept || !child->isVisible() || !area.contains (child->getBounds().getCentre()))
            continue;
        child->setVisible (false);
        // A second call to hide adds no duplicates, because components hidden by the first are no
        // longer visible and are passed over above.
        hiddenForScopeOnly.emplace_back (child);
    }
}

void ShaperAudioProcessorEditor::closeFullScopeOnOutsideClick (juce::Component* clicked)
{
    // Clicks on components outside content, such as those in another window, do not close the
    // mode.
    if (!editorState.fullScope() || clicked == nullptr || (clicked != &content && !content.isParentOf (clicked)))
        return;
    const auto within = [clicked] (const juce::Component& c) { return clicked == &c || c.isParentOf (clicked); };
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (const juce::Component* keeper :
         { (const juce::Component*) &fullScopePanel, (const juce::Component*) &scrollScopeVeil,
           (const juce::Component*) &scrollScopeChrome, (const juce::Component*) &scopeEye,
           (const juce::Component*) &dockedGizmo, (const juce::Component*) &popupLayer })
        if (within (*keeper))
            return;
    // Popups are also tested one by one, since one whose parent is content is not found through
    // the popup layer.
    for (const auto* popup : popupLayer.getChildren())
        if (popup->isVisible() && within (*popup))
            return;
    setFullScope (false);
}

//==============================================================================
// Look panel

void ShaperAudioProcessorEditor::loadScopeLookPanel()
{
    const auto& ui = processor.editorSide().uiProperties();
    ui::ScopeLookPanel::Values values;
    values.decay = ui.vecDecay;
    values.bright = ui.vecBright;
    values.contrast = ui.vecContrast;
    values.beamWidth = ui.vecBeamW;
    // The same stored width also feeds the trace value of the full-scope panel, so both panels
    // show one setting.
    values.traceWidth = ui.oscTraceW;
    values.brush = ui.vecBrush;
    scopeLookPanel.setValues (values);
}

void ShaperAudioProcessorEditor::applyVectorscopeLook()
{
    // Has to run before the values are read, so that the view receives them after clamping.
    processor.stateCodec().clampScopeLook();
    const auto& ui = processor.editorSide().uiProperties();
    scopes.getVectorscope().setDecay (ui.vecDecay);
    scopes.getVectorscope().setBeamWidth (ui.vecBeamW);
    scopes.getVectorscope().setBrightness (ui.vecBright);
    scopes.getVectorscope().setContrast (ui.vecContrast);
    scopes.getVectorscope().setBrush (ui.vecBrush);
}

void ShaperAudioProcessorEditor::adoptScopeLookControls()
{
    scopeLookPanel.hideCloseButton();
    fullScopePanel.adoptLookPanel (scopeLookPanel);
    // Only the glyph's address is handed over, so the glyph must live as long as the panel uses
    // it.
    fullScopePanel.setColourGlyph (&scopeColourGlyph);
}

void ShaperAudioProcessorEditor::setUpFullScopePanel()
{
    // Double-click values of the panel's sliders, then its starting record.
    ui::FullScopePanel::Values defaults;
    defaults.opacity = 0.5f;
    defaults.prePost = 0.0f;
    defaults.oscVec = 0.0f;
    defaults.windowMs = 150.0f;
    defaults.line = 1.0f;
    defaults.inOut = 0.35f;
    defaults.trace = 1.12f;
    // Beats, span, sources and channels are not set in this record and keep the defaults of the
    // Values type.
    fullScopePanel.setSliderDefaults (defaults);

    ui::FullScopePanel::Values start;
    start.point1 = 0;
    start.point2 = 4;
    start.signal1 = 0;
    start.signal2 = 0;
    start.opacity = 0.5f;
    start.prePost = 0.0f;
    start.oscVec = 0.0f;
    start.windowMs = 150.0f;
    // Index 4 stands for 2 beats. Being above 0, it would take precedence over the 150 ms window
    // if this record were passed to applyFullScopeValues.
    start.beats = 4;
    start.line = 1.0f;
    start.inOut = 0.35f;
    start.trace = 1.12f;
    start.spanMs = 0.0f;
    fullScopePanel.setValues (start);
    // Connected after the starting record is set, so filling the panel cannot run
    // applyFullScopeValues during setup.
    fullScopePanel.onValuesChanged = [this] (const ui::FullScopePanel::Values& values)
    { applyFullScopeValues (values); };
}

} // namespace shaper
