#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    // Where the scope claims sit among the editor's claims (their construction order).
    constexpr size_t eyeClaimIndex = 1;
    constexpr size_t scrollClaimIndex = 2;

    constexpr float maxOpacity = 1.8f;
    constexpr float minDecaySeconds = 0.01f;
    constexpr float maxDecaySeconds = 10.0f;
    constexpr float minWindowMs = 5.0f;
    constexpr float maxWindowMs = 4000.0f;
    constexpr float minLineWidth = 0.35f;
    constexpr float lineWidthSpan = 3.65f;

    float clampUnit (float v) noexcept
    {
        return std::clamp (v, -1.0f, 1.0f);
    }

    // Readout numbers: whole numbers round half to even, the others keep exactly two decimals.
    juce::String wholeText (double v)
    {
        return juce::String ((long long) std::nearbyint (v));
    }

    juce::String twoDecimals (double v)
    {
        return juce::String (v, 2);
    }

    // The decay and the window span decades, so the pad moves them on a log scale.
    float logLerp (float lo, float hi, float t) noexcept
    {
        return std::exp (std::log (lo) + t * (std::log (hi) - std::log (lo)));
    }

    float logPosition (float lo, float hi, float value) noexcept
    {
        return (std::log (std::clamp (value, lo, hi)) - std::log (lo)) / (std::log (hi) - std::log (lo));
    }
} // namespace

void ShaperAudioProcessorEditor::configureScopeClaims()
{
    // "eye": MAIN fades the central scope over the curve, CMD picks the scope type and the
    // vectorscope's decay.
    auto& eye = dockClaims[eyeClaimIndex];
    eye.onMainMoved = [this] (float x, float y)
    {
        auto& ui = processor.editorSide().uiProperties();
        ui.scopeCrossfade = clampUnit (x);
        ui.scopeOpacity = std::clamp ((y + 1.0f) * 0.9f, 0.0f, maxOpacity);
        updateScopeVisuals();
    };
    eye.onAltMoved = [this] (float x, float y)
    {
        auto& ui = processor.editorSide().uiProperties();
        editorState.setTypeMix (std::clamp ((x + 1.0f) * 0.5f, 0.0f, 1.0f));
        ui.vecDecay = std::clamp (logLerp (minDecaySeconds, maxDecaySeconds, (y + 1.0f) * 0.5f), minDecaySeconds,
                                  maxDecaySeconds);
        scopes.getVectorscope().setDecay (ui.vecDecay);
        updateScopeVisuals();
    };
    eye.readoutText = [this] (int surface, juce::String& first, juce::String& second)
    {
        const auto& ui = processor.editorSide().uiProperties();
        if (surface == 1)
        {
            first = "MIX " + wholeText (editorState.typeMix() * 100.0) + " %";
            second = "DECAY " + twoDecimals (ui.vecDecay) + " s";
            return;
        }
        first = "XF " + twoDecimals (ui.scopeCrossfade);
        second = "OP " + wholeText (ui.scopeOpacity / maxOpacity * 100.0) + " %";
    };
    eye.onInstall = [this]
    {
        const auto& ui = processor.editorSide().uiProperties();
        dockedGizmo.setPosition (ui.scopeCrossfade, clampUnit (ui.scopeOpacity / 0.9f - 1.0f));
        dockedGizmo.setAltFacePosition (
            clampUnit (editorState.typeMix() * 2.0f - 1.0f),
            clampUnit (logPosition (minDecaySeconds, maxDecaySeconds, ui.vecDecay) * 2.0f - 1.0f));
        dockedGizmo.setTitle ({});
    };
    eye.onContextClick = [this] (juce::Point<int>, bool)
    {
        setFullScope (!editorState.fullScope());
        return true;
    };

    // "scroll": MAIN sets the trace crossfade and the time window (the top of the pad is the
    // shortest window), CMD the crossfade and the line width. Right presses stay the control's.
    auto& scroll = dockClaims[scrollClaimIndex];
    scroll.onMainMoved = [this] (float x, float y)
    {
        editorState.setScrollTraceCrossfade (clampUnit (x));
        scopes.getScrollScope().setWindowMs (logLerp (minWindowMs, maxWindowMs, 1.0f - (y + 1.0f) * 0.5f));
        editorState.setScrollWindowMs (scopes.getScrollScope().getWindowMs());
        applyScopeTraceColours();
    };
    scroll.onAltMoved = [this] (float x, float y)
    {
        editorState.setScrollTraceCrossfade (clampUnit (x));
        editorState.setScrollLineWidth (
            std::clamp ((y + 1.0f) * 0.5f * lineWidthSpan + minLineWidth, minLineWidth, minLineWidth + lineWidthSpan));
        applyScopeTraceColours();
    };
    scroll.readoutText = [this] (int surface, juce::String& first, juce::String& second)
    {
        first = "XF " + twoDecimals (editorState.scrollTraceCrossfade());
        if (surface == 1)
            second = "LINE " + twoDecimals (editorState.scrollLineWidth()) + " px";
        else
            second = "WIN " + wholeText (scopes.getScrollScope().getWindowMs()) + " ms";
    };
    scroll.onInstall = [this]
    {
        dockedGizmo.setPosition (
            editorState.scrollTraceCrossfade(),
            clampUnit (1.0f - logPosition (minWindowMs, maxWindowMs, scopes.getScrollScope().getWindowMs()) * 2.0f));
        dockedGizmo.setAltFacePosition (
            editorState.scrollTraceCrossfade(),
            clampUnit ((editorState.scrollLineWidth() - minLineWidth) / lineWidthSpan * 2.0f - 1.0f));
        dockedGizmo.setTitle ("OSCILLOSCOPE");
    };
}

} // namespace shaper
