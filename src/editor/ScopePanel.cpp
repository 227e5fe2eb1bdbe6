#include "editor/ScopePanel.h"

#include "engine/StageId.h"
#include "eqkit/TapFeed.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <tuple>

namespace shaper::ui
{
namespace
{
    constexpr int smallestFeedBlock = 32;
    constexpr float crossfadeEnd = 0.999f;
    constexpr float shownWeight = 0.001f;

    // A mono trace of one stereo tap: 0 mid, 1 side, 2 left, 3 right.
    void makeTrace (const float* left, const float* right, float* out, int count, int channel) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            switch (channel)
            {
            case 1:
                out[i] = (left[i] - right[i]) * 0.5f;
                break;
            case 2:
                out[i] = left[i];
                break;
            case 3:
                out[i] = right[i];
                break;
            default:
                out[i] = (left[i] + right[i]) * 0.5f;
                break;
            }
        }
    }

    // Picks a pair of channels by a crossfade: the second alone at its end, the first alone at the
    // other, else both (ordered as the caller's blend wants).
    template <typename T>
    std::pair<T, T> byCrossfade (float fade, T first, T second, std::pair<T, T> between) noexcept
    {
        if (fade >= crossfadeEnd)
            return { second, second };
        if (fade <= -crossfadeEnd)
            return { first, first };
        return between;
    }
} // namespace

ScopePanel::ScopePanel (ShaperAudioProcessor& owner, EditorState& state)
    : processor (owner)
    , editorState (state)
{
    setInterceptsMouseClicks (false, false);
}

ScopePanel::~ScopePanel() = default;

std::pair<float, float> ScopePanel::eyeFadeSplit (float fade) noexcept
{
    if (fade < 0.0f)
        return { 1.0f, 0.0f };
    const float v = std::min (fade, 1.0f);
    const float first = v <= 0.5f ? 1.0f : 1.0f - (v - 0.5f) * 2.0f;
    const float second = v < 0.5f ? 2.0f * v : 1.0f;
    return { first, second };
}

//==============================================================================
scope::kit::SpectrumStyle ScopePanel::setUpAnalysisViews (scope::kit::RenderClock& clock)
{
    const auto& ui = processor.editorSide().uiProperties();

    // The spectrum: 20 Hz to 20 kHz over -28.8..0 dB, frequency labels only, no tilt.
    spectrumView.setFrequencyRange (20.0f, 20000.0f);
    spectrumView.setDecibelRange (-28.8f, 0.0f);
    spectrumView.setShowDecibelLabels (false);
    spectrumView.setShowFrequencyLabels (true);
    spectrumView.setMargins (0, 16, 0, 0, 0);
    spectrumView.setTilt (0.0f);
    scope::kit::SpectrumStyle spectrumStyle;
    spectrumStyle.background = colours::spectrumGround.getARGB();
    spectrumStyle.grid = 0x24ffffff;
    spectrumStyle.trace = colours::output.getARGB();
    spectrumStyle.reference = colours::input.getARGB();
    spectrumStyle.fill = colours::output.withAlpha (48.0f / 255.0f).getARGB();
    spectrumStyle.peak = 0xa0ffffff;
    spectrumStyle.lineWidth = 1.9f;
    spectrumView.setStyle (spectrumStyle);
    spectrumView.setFftOrder (13);
    spectrumView.setOverlap (0.75f);

    // Both oscilloscopes draw in software, without gestures, centre line or guide.
    for (auto* view : { &oscilloscope, &scrollScope })
    {
        view->setRenderMode (scope::kit::ScopeView::softwareRenderMode);
        view->setGesturesEnabled (false);
        view->setCentreLineVisible (false);
        view->setGuideFlag (false);
        view->setChannelMode (3);
    }
    oscilloscope.setSpanMode (3);
    scope::kit::ScopeView::Style startStyle;
    startStyle.background = colours::scopeGround.getARGB();
    startStyle.centreLine = 0x00000000;
    startStyle.trace1 = colours::input.getARGB();
    startStyle.trace2 = colours::output.getARGB();
    startStyle.extra1 = 0xff6a6a72;
    startStyle.extra2 = colours::textDim.getARGB();
    startStyle.lineWidth = ui.oscTraceW;
    oscilloscope.setStyle (startStyle);
    scrollScope.setSpanMode (0);
    scrollScope.setWindowMs (editorState.scrollWindowMs());

    scope::kit::VectorscopeView::Style vectorStyle;
    vectorStyle.background = colours::scopeGround.getARGB();
    vectorStyle.grid = 0x33aeb2ba;
    vectorStyle.traceA = colours::input.withRotatedHue (ui.vecHuePre).getARGB();
    vectorscope.setStyle (vectorStyle);

    spectrumView.setRenderClock (&clock);
    oscilloscope.setRenderClock (&clock);
    vectorscope.setRenderClock (&clock);
    scrollScope.setRenderClock (&clock);
    return spectrumStyle;
}

//==============================================================================
void ScopePanel::prepareAnalysisViews()
{
    const double rate = processor.getSampleRate();
    const int block = std::max (smallestFeedBlock, processor.getBlockSize());
    if (!(rate > 0.0) || (analysersPrepared && rate == preparedRate && block == preparedBlock))
        return;

    spectrumView.prepare (rate, block);
    oscilloscope.prepare (rate, block);
    vectorscope.prepare (rate, block);
    scrollScope.prepare (rate, block);
    for (auto* buffers : { spectrumStreams.data(), vectorScratch.data(), traces.data() })
        for (size_t i = 0; i < 2; ++i)
            buffers[i].assign ((size_t) feedChunk, 0.0f);
    for (auto& stream : ringStreams)
        stream.assign ((size_t) feedChunk, 0.0f);

    spectrumView.setRunning (true);
    processor.getTapFeed().feedWanted2.store (true, std::memory_order_relaxed);
    analysersPrepared = true;
    preparedRate = rate;
    preparedBlock = block;

    scrollScopeActive = true;
    if (links.updateScopeVisuals)
        links.updateScopeVisuals();
    scrollScope.setVisible (true);
    scrollScope.setActive (true);
}

void ScopePanel::followAnalysisIdle()
{
    if (!analysersPrepared)
        return;
    const bool idle = processor.audioEngine().idleGate().isSuspendNoticeRaised();
    if (idle == idleSeen)
        return;
    idleSeen = idle;
    if (idle)
    {
        // The audio side writes nothing while idle; the views keep what they hold.
        spectrumView.setRunning (false);
        oscilloscope.setActive (false);
        vectorscope.setActive (false);
        scrollScope.setActive (false);
        if (links.onIdle)
            links.onIdle();
    }
    else
    {
        spectrumView.setRunning (true);
        if (links.updateScopeVisuals)
            links.updateScopeVisuals();
        syncScrollScope();
    }
}

void ScopePanel::feedAnalysisViews()
{
    if (!analysersPrepared || idleSeen)
        return;

    const auto& ui = processor.editorSide().uiProperties();
    const auto [u, v] = eyeFadeSplit (std::clamp (editorState.typeMix(), 0.0f, 1.0f));
    const bool scopeOnlyShown = editorState.fullScope() && editorState.scopeOnly();
    const bool overviewUp = links.overviewCoversScopes && links.overviewCoversScopes();
    const bool vectorWanted = v > shownWeight && (ui.scopeOpacity > 0.0f || scopeOnlyShown);
    const bool aligned = vectorStreamOptional();
    const float x = ui.scopeCrossfade;
    const int piece = preparedBlock;
    auto& feed = processor.getTapFeed();

    const auto observe = [this] (FeedTarget target, int stream, const float* first, const float* second, int count)
    {
        if (feedObserver)
            feedObserver (target, stream, first, second, count);
    };

    // The central oscilloscope and the scroll scope take the same traces, in pieces of a block.
    const bool oscilloscopeFed = (ui.scopeOpacity > 0.0f || scopeOnlyShown) && u > shownWeight && !overviewUp;
    const auto feedScopes = [&] (const float* a, const float* b, int count)
    {
        for (int offset = 0; offset < count; offset += piece)
        {
            const int n = std::min (piece, count - offset);
            if (oscilloscopeFed)
            {
                const auto [first, second] = byCrossfade (x, a + offset, b + offset, { a + offset, b + offset });
                oscilloscope.pushSamples (first, second, n);
                observe (FeedTarget::oscilloscope, 0, first, second, n);
            }
            const auto [first, second] =
                byCrossfade (editorState.scrollTraceCrossfade(), a + offset, b + offset, { b + offset, a + offset });
            scrollScope.pushSamples (first, second, n);
            observe (FeedTarget::scrollScope, 0, first, second, n);
        }
    };

    const auto pushVector = [&] (int stream, const float* left, const float* right, int count, bool single)
    {
        if (single)
            vectorscope.pushSamples (left, right, count);
        else
            vectorscope.pushSamples (stream, left, right, count);
        observe (FeedTarget::vectorscope, stream, left, right, count);
    };

    const auto feedVectorscope = [&] (const float* l1, const float* r1, const float* l2, const float* r2, int count)
    {
        if (!vectorWanted || overviewUp)
            return;
        float* scratchLeft = vectorScratch[0].data();
        float* scratchRight = vectorScratch[1].data();
        if (scopeOnlyShown && vectorscope.hasSecondStream())
        {
            // Both taps as two streams, the crossfade weighing the far one down.
            const float weightA = x < 0.0f ? 1.0f + x : 1.0f;
            const float weightB = x > 0.0f ? 1.0f - x : 1.0f;
            for (int offset = 0; offset < count; offset += piece)
            {
                const int n = std::min (piece, count - offset);
                int stream = 0;
                for (auto [left, right, weight] :
                     { std::tuple (l1 + offset, r1 + offset, weightA), std::tuple (l2 + offset, r2 + offset, weightB) })
                {
                    if (weight > 0.0f)
                    {
                        if (weight != 1.0f)
                        {
                            juce::FloatVectorOperations::multiply (scratchLeft, left, weight, n);
                            juce::FloatVectorOperations::multiply (scratchRight, right, weight, n);
                            left = scratchLeft;
                            right = scratchRight;
                        }
                        pushVector (stream, left, right, n, false);
                    }
                    ++stream;
                }
            }
            return;
        }

        // One stream: a tap alone at either end, else the blend of both.
        const bool blended = x > -crossfadeEnd && x < crossfadeEnd;
        const float m = std::clamp ((x + 1.0f) * 0.5f, 0.0f, 1.0f);
        for (int offset = 0; offset < count; offset += piece)
        {
            const int n = std::min (piece, count - offset);
            const float* left = x <= -crossfadeEnd ? l1 + offset : l2 + offset;
            const float* right = x <= -crossfadeEnd ? r1 + offset : r2 + offset;
            if (blended)
            {
                for (int i = 0; i < n; ++i)
                {
                    scratchLeft[i] = l1[offset + i] + (l2[offset + i] - l1[offset + i]) * m;
                    scratchRight[i] = r1[offset + i] + (r2[offset + i] - r1[offset + i]) * m;
                }
                left = scratchLeft;
                right = scratchRight;
            }
            pushVector (0, left, right, n, true);
        }
    };

    float* a = spectrumStreams[0].data();
    float* b = spectrumStreams[1].data();
    for (int count = feed.read2 (a, b, feedChunk); count > 0; count = feed.read2 (a, b, feedChunk))
    {
        spectrumView.pushSamples (a, b, count);
        observe (FeedTarget::spectrum, 0, a, b, count);
        if (aligned)
            feedScopes (a, b, count);
    }

    if (!vectorWanted && aligned)
        return;
    float* l1 = ringStreams[0].data();
    float* r1 = ringStreams[1].data();
    float* l2 = ringStreams[2].data();
    float* r2 = ringStreams[3].data();
    for (int count = feed.read4 (l1, r1, l2, r2, feedChunk); count > 0; count = feed.read4 (l1, r1, l2, r2, feedChunk))
    {
        if (!aligned)
        {
            makeTrace (l1, r1, traces[0].data(), count, scopeValues.traceAChannel);
            makeTrace (l2, r2, traces[1].data(), count, scopeValues.traceBChannel);
            feedScopes (traces[0].data(), traces[1].data(), count);
        }
        feedVectorscope (l1, r1, l2, r2, count);
    }
}

void ScopePanel::startShownAnalysisViews()
{
    spectrumView.setRunning (true);
    processor.getTapFeed().feedWanted2.store (true, std::memory_order_relaxed);
    if (!(processor.editorSide().uiProperties().scopeOpacity > 0.0f))
        return;
    const auto [u, v] = eyeFadeSplit (std::clamp (editorState.typeMix(), 0.0f, 1.0f));
    if (u > shownWeight && oscilloscopeRunning)
        oscilloscope.setActive (true);
    if (v > shownWeight && vectorscopeRunning)
    {
        vectorscope.setActive (true);
        processor.getTapFeed().feedWanted4.store (true, std::memory_order_relaxed);
    }
}

//==============================================================================
void ScopePanel::syncScrollScope()
{
    scrollScope.setVisible (true);
    scrollScope.setActive (scrollScopeActive && !idleSeen);
}

void ScopePanel::stopAnalysisViews()
{
    spectrumView.setRunning (false);
    oscilloscope.setActive (false);
    vectorscope.setActive (false);
    scrollScope.setActive (false);
}

void ScopePanel::runCentralScopes (bool oscilloscopeShown, bool vectorscopeShown)
{
    oscilloscopeRunning = oscilloscopeShown;
    vectorscopeRunning = vectorscopeShown;
    oscilloscope.setActive (oscilloscopeRunning && !idleSeen);
    vectorscope.setActive (vectorscopeRunning && !idleSeen);
}

//==============================================================================
int ScopePanel::scopeSideCode() const
{
    const auto [stage, pre] = links.overlayTarget ? links.overlayTarget() : std::pair<int, bool>{ -1, false };
    if (stage < 0 || stage >= numStages)
        return 0;
    return pre ? 1 : 2;
}

int ScopePanel::scopeTapCode (int source) const
{
    switch (source)
    {
    case 1:
        return scopeSideCode();
    case 2:
        return analysis::stageInput;
    case 3:
        return analysis::stageOutput;
    case 4:
        return analysis::engineOutput;
    default:
        return analysis::engineInput;
    }
}

void ScopePanel::applyScopeTaps()
{
    auto& feed = processor.getTapFeed();
    feed.probeStageRequest.store (editorState.editedStage(), std::memory_order_relaxed);
    feed.tapA.store (scopeTapCode (scopeValues.traceASource), std::memory_order_relaxed);
    feed.tapB.store (scopeTapCode (scopeValues.traceBSource), std::memory_order_relaxed);
    feed.tap2.store (scopeSideCode(), std::memory_order_relaxed);
}

bool ScopePanel::vectorStreamOptional() const
{
    // The two-stream ring carries the side tap and the engine's output; traces that are exactly
    // those, unsplit, need no second stream.
    return scopeValues.traceAChannel == 0 && scopeValues.traceBChannel == 0 &&
           scopeTapCode (scopeValues.traceASource) == scopeSideCode() && scopeValues.traceBSource == 4;
}

} // namespace shaper::ui
