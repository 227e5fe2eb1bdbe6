/*
 * Feeds the spectrum, the central oscilloscope, the vectorscope and the scroll scope from the
 * processor's tap feed and decides how they look. prepareAnalysisViews must have found a valid
 * sample rate first; then feedAnalysisViews drains the rings into the views, and
 * followAnalysisIdle stops and restarts them with the audio side. Pad claims and the colour picker
 * write the UI properties or the editor state, and updateScopeVisuals and applyScopeTraceColours
 * derive styles, opacity, visibility and depth from them. Samples and colours of the two traces
 * are ordered separately, so byCrossfade's callers and crossfadeColours have to agree.
 */
#include "editor/ScopePanel.h"

#include "editor/DockBroker.h"
#include "editor/FrameTickState.h"
#include "editor/KeyState.h"
#include "editor/PadBase.h"
#include "editor/ScopeFloor.h"
#include "engine/StageId.h"
#include "eqkit/TapFeed.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/audio/AudioEngine.h"
#include "state/StateTreeKeys.h"
#include "state/TuneKeys.h"
#include "state/TuneRegistry.h"
#include "ui/CallOutLaunch.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/StageColourPopupContent.h"
#include "ui/StageOverview.h"
#include "ui/skin/GlobalColours.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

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
        // Halving the sum and the difference keeps full scale at 1: left = right = 1 gives mid 1
        // and side 0, left = 1 with right = -1 gives mid 0 and side 1. A channel number outside 1
        // to 3 is read as mid.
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
        // The ends begin at 0.999, the limit crossfadeColours also uses, so samples and colours
        // switch to a single trace at the same fade. At 0.9995 both places carry the second trace;
        // at 0.5 the caller's own pair is returned.
        if (fade >= crossfadeEnd)
            return { second, second };
        if (fade <= -crossfadeEnd)
            return { first, first };
        return between;
    }

    constexpr float maxOpacity = 1.8f;
    constexpr float minDecaySeconds = 0.01f;
    constexpr float maxDecaySeconds = 10.0f;
    constexpr float minWindowMs = 5.0f;
    constexpr float maxWindowMs = 4000.0f;
    // The host tempo the scroll window follows: none below this, and no change smaller than the step.
    constexpr double minimumTempo = 1.0;
    constexpr double tempoStep = 0.01;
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
        // Both bounds must be above zero. Halfway is the geometric mean: 0.01 to 10 seconds gives
        // about 0.316, 5 to 4000 ms about 141.
        return std::exp (std::log (lo) + t * (std::log (hi) - std::log (lo)));
    }

    float logPosition (float lo, float hi, float value) noexcept
    {
        // The inverse of logLerp, used to put a handle where its value lies: a decay of 0.15 in
        // 0.01 to 10 gives about 0.39. Values out of range are read as the nearer bound.
        return (std::log (std::clamp (value, lo, hi)) - std::log (lo)) / (std::log (hi) - std::log (lo));
    }

    constexpr int fieldSize = 40;
    constexpr float fieldOpacity = 0.85f;
    // A picked colour this close to the default, per channel, means "the default".
    constexpr int defaultTolerance = 3;

    using statekeys::recentColoursKey;
    using statekeys::uiPreferencesType;

    int traceOf (int codeOrTrace) noexcept
    {
        // A face code holds the trace in bit 0 and the brightness mode in bit 1: 0 and 1 are hue
        // faces of traces 0 and 1, 2 and 3 their brightness faces. A plain trace number passes
        // through unchanged, so callers may hand in either.
        return codeOrTrace & 1;
    }

    bool brightnessCode (int code) noexcept
    {
        return (code & 2) != 0;
    }

    zemra::DualXYFace colourFace (const char* xCaption, const char* title)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::pad;
        face.xCaption = xCaption;
        face.yCaption = "SAT";
        face.name = title;
        face.unipolar = true;
        return face;
    }

    std::array<float, 3> hsbOf (std::uint32_t word)
    {
        float h = 0.0f, s = 0.0f, b = 0.0f;
        juce::Colour (word).getHSB (h, s, b);
        return { h, s, b };
    }

    juce::Point<float> positionFor (int code, std::uint32_t word)
    {
        const auto [h, s, b] = hsbOf (word);
        // Saturation is the vertical value on every face; the code picks what lies across.
        return { brightnessCode (code) ? b : h, s };
    }

    juce::String percentText (float unit)
    {
        return juce::String ((long long) std::nearbyint (unit * 100.0)) + " %";
    }

    bool nearDefault (std::uint32_t a, std::uint32_t b) noexcept
    {
        // Alpha is left out of the comparison. Against a default channel of 0x40, 0x43 still
        // counts as the default and 0x44 does not, and one channel out of tolerance is enough to
        // keep the pick.
        for (int shift : { 16, 8, 0 })
            if (std::abs ((int) ((a >> shift) & 0xffu) - (int) ((b >> shift) & 0xffu)) > defaultTolerance)
                return false;
        return true;
    }
} // namespace

ScopePanel::ScopePanel (ShaperAudioProcessor& owner, EditorState& state, Views editorViews,
                        ScopeChrome::Wiring chromeWiring)
    : processor (owner)
    , editorState (state)
    , views (editorViews)
    , chromeParts (*this, owner, state, oscilloscope, std::move (chromeWiring))
{
    setInterceptsMouseClicks (false, false);
}

void ScopePanel::setWiring (Wiring wiring)
{
    // The wiring arrives after construction, because the panel is built while parts of the editor
    // may not exist yet. Most callbacks are tested where they are used, but repaintColourGlyph and
    // syncBakedVeil are called directly, so both must be set before a colour change or
    // updateScopeVisuals runs.
    links = std::move (wiring);
    // Uses the stored wiring, as the parameter has been moved from.
    fullScope.setUp (links.fullScope);
}

ScopePanel::~ScopePanel() = default;

UiProperties& ScopePanel::uiProperties() noexcept
{
    // A reference to the live values: writing through it changes nothing on screen until
    // updateScopeVisuals or the view's own setter is called.
    return processor.editorSide().uiProperties();
}

void ScopePanel::refreshDockedClaim (const juce::String& title)
{
    if (links.refreshDockedClaim)
        links.refreshDockedClaim (title);
}

std::uint32_t ScopePanel::stageColour (int stage) const
{
    return links.stageColour ? links.stageColour (stage) : 0u;
}

void ScopePanel::resetScrollScope()
{
    if (links.resetScrollScope)
        links.resetScrollScope();
}

void ScopePanel::drawClipBands (juce::Graphics& g, const scope::kit::ScopeView& view, float bottom, bool mirror,
                                float inputWeight, float outputWeight)
{
    if (links.drawClipBands)
        links.drawClipBands (g, view, bottom, mirror, inputWeight, outputWeight);
}

std::pair<float, float> ScopePanel::eyeFadeSplit (float fade) noexcept
{
    if (fade < 0.0f)
        return { 1.0f, 0.0f };
    // Both weights are full at the middle, and each fades only in the half beyond it: 0.25 gives
    // (1, 0.5), 0.5 gives (1, 1), 0.75 gives (0.5, 1) and 1 gives (0, 1). The first is the
    // oscilloscope's, the second the vectorscope's.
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
    scope::kit::SpectrumStyle spectrumStart;
    spectrumStart.background = colours::spectrumGround.getARGB();
    spectrumStart.grid = 0x24ffffff;
    spectrumStart.trace = colours::output.getARGB();
    spectrumStart.reference = colours::input.getARGB();
    spectrumStart.fill = colours::output.withAlpha (48.0f / 255.0f).getARGB();
    spectrumStart.peak = 0xa0ffffff;
    spectrumStart.lineWidth = 1.9f;
    spectrumView.setStyle (spectrumStart);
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

    // All four views share one clock, which must therefore outlive their use of it.
    spectrumView.setRenderClock (&clock);
    oscilloscope.setRenderClock (&clock);
    vectorscope.setRenderClock (&clock);
    scrollScope.setRenderClock (&clock);
    // The spectrum's placement starts from this style at full opacity.
    spectrumStyle = spectrumStart;
    readings.spectrumAlpha = 1.0f;
    return spectrumStart;
}

//==============================================================================
void ScopePanel::prepareAnalysisViews()
{
    const double rate = processor.getSampleRate();
    // A host that reports a block of 0 or 16 gets pieces of 32 samples. The result is also the
    // largest piece feedAnalysisViews pushes into the scopes.
    const int block = std::max (smallestFeedBlock, processor.getBlockSize());
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones. With unchanged rate and block the call does nothing, so it can be repeated freely.
    if (!(rate > 0.0) || (analysersPrepared && rate == preparedRate && block == preparedBlock))
        return;

    spectrumView.prepare (rate, block);
    oscilloscope.prepare (rate, block);
    vectorscope.prepare (rate, block);
    scrollScope.prepare (rate, block);
    // The rings are read in runs of up to feedChunk samples straight into these buffers, and the
    // mono traces and the blended vectorscope signal are as long as the run they come from. All of
    // them need that full length.
    for (auto* buffers : { spectrumStreams.data(), vectorScratch.data(), traces.data() })
        for (size_t i = 0; i < 2; ++i)
            buffers[i].assign ((size_t) feedChunk, 0.0f);
    for (auto& stream : ringStreams)
        stream.assign ((size_t) feedChunk, 0.0f);

    spectrumView.setRunning (true);
    processor.getTapFeed().feedWanted2.store (true, std::memory_order_relaxed);
    // From here on feedAnalysisViews and followAnalysisIdle act; before this point both return at
    // once.
    analysersPrepared = true;
    preparedRate = rate;
    preparedBlock = block;

    scrollScopeActive = true;
    updateScopeVisuals();
    scrollScope.setVisible (true);
    scrollScope.setActive (true);
}

void ScopePanel::followAnalysisIdle()
{
    if (!analysersPrepared)
        return;
    const bool idle = processor.audioEngine().idleGate().isSuspendNoticeRaised();
    // The rest runs on a change of the idle state, not on every call while it lasts.
    if (idle == idleSeen)
        return;
    // Has to be stored before the views are restarted, since runCentralScopes and syncScrollScope
    // read it and would otherwise keep them stopped.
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
        // Decides anew which central scopes run, because opacity, mix or overview may have changed
        // during the idle time.
        updateScopeVisuals();
        syncScrollScope();
    }
}

void ScopePanel::feedAnalysisViews()
{
    if (!analysersPrepared || idleSeen)
        return;

    const auto& ui = processor.editorSide().uiProperties();
    // A mix of 0 is the oscilloscope alone and 1 the vectorscope alone; weights up to 0.001 count
    // as not shown.
    const auto [u, v] = eyeFadeSplit (std::clamp (editorState.typeMix(), 0.0f, 1.0f));
    const bool scopeOnlyShown = editorState.fullScope() && editorState.scopeOnly();
    const bool overviewUp = links.overviewCoversScopes && links.overviewCoversScopes();
    const bool vectorWanted = v > shownWeight && (ui.scopeOpacity > 0.0f || scopeOnlyShown);
    // Chooses the ring that supplies the two scope traces: the two-stream ring when it already
    // holds exactly those traces, else the four-channel ring, from which they are built. One ring
    // or the other feeds them, so no sample reaches the scopes twice.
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
    // The scroll scope gets each piece without condition, so its picture runs on while the central
    // oscilloscope is hidden or covered. Pieces never exceed the block size the views were
    // prepared for: 1000 samples at a block of 480 go in as 480, 480 and 40.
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
            // Between the ends the second trace goes first here, the reverse of the oscilloscope's
            // order. applyScopeTraceColours asks crossfadeColours for its colours in this same
            // order; changing one alone would swap the traces' colours.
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
        // The caller's loop still reads the ring while the overview covers the scopes; the samples
        // of that time are just not shown.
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
                        // A stream at full weight is pushed straight from the ring buffer, one at
                        // zero not at all. Scaling goes through the scratch buffers so that the
                        // samples read from the ring stay as they are.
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
        // Maps -1..1 to the share of the second tap: a crossfade of 0.5 gives m = 0.75, so l1 = 0
        // and l2 = 1 mix to 0.75. updateScopeVisuals blends the trace colour by the same share.
        const float m = std::clamp ((x + 1.0f) * 0.5f, 0.0f, 1.0f);
        for (int offset = 0; offset < count; offset += piece)
        {
            const int n = std::min (piece, count - offset);
            // The first tap is taken at its own end and the second everywhere else; between the
            // ends the blend below replaces that choice.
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
    // Reads until the ring is empty, so a late call catches up in one go. The spectrum takes each
    // run whole, the scopes in block-sized pieces.
    for (int count = feed.read2 (a, b, feedChunk); count > 0; count = feed.read2 (a, b, feedChunk))
    {
        spectrumView.pushSamples (a, b, count);
        observe (FeedTarget::spectrum, 0, a, b, count);
        if (aligned)
            feedScopes (a, b, count);
    }

    // With the vectorscope off and the traces already served from the first ring, nothing needs
    // the four-channel ring and it stays unread.
    if (!vectorWanted && aligned)
        return;
    float* l1 = ringStreams[0].data();
    float* r1 = ringStreams[1].data();
    float* l2 = ringStreams[2].data();
    float* r2 = ringStreams[3].data();
    for (int count = feed.read4 (l1, r1, l2, r2, feedChunk); count > 0; count = feed.read4 (l1, r1, l2, r2, feedChunk))
    {
        // Channels 1 and 2 of the ring are tap A in stereo, 3 and 4 tap B. Each is folded to one
        // trace by its own channel choice, while the vectorscope below gets the stereo pairs
        // themselves.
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
    // The counterpart of stopAnalysisViews for the spectrum and the central scopes. The scroll
    // scope is not restarted here; syncScrollScope does that.
    spectrumView.setRunning (true);
    processor.getTapFeed().feedWanted2.store (true, std::memory_order_relaxed);
    if (!(processor.editorSide().uiProperties().scopeOpacity > 0.0f))
        return;
    const auto [u, v] = eyeFadeSplit (std::clamp (editorState.typeMix(), 0.0f, 1.0f));
    // The running flags hold what runCentralScopes last asked for, and stopAnalysisViews leaves
    // them alone. A scope hidden by the overview therefore stays stopped even though its weight is
    // above the threshold.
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
    // A wish to run is kept apart from the idle state, so the end of an idle time restores it
    // without anyone asking again.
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
    // The wish is stored without the idle state; startShownAnalysisViews reads it later. Just the
    // activation below takes idle into account.
    oscilloscopeRunning = oscilloscopeShown;
    vectorscopeRunning = vectorscopeShown;
    oscilloscope.setActive (oscilloscopeRunning && !idleSeen);
    vectorscope.setActive (vectorscopeRunning && !idleSeen);
}

//==============================================================================
int ScopePanel::scopeSideCode() const
{
    // 0 stands for no stage, 1 for the signal before the target stage and 2 for the one after it.
    // An empty callback counts as no stage, as does an index outside 0 to numStages - 1.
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
        // Source 0 and numbers that are not listed all read the engine's input.
        return analysis::engineInput;
    }
}

void ScopePanel::followScopeTaps()
{
    const auto& feed = processor.getTapFeed();
    // Comparing these two requests is enough to notice a change of edited stage or overlay side:
    // tapA and tapB depend on them through source 1 alone. When nothing differs the call costs two
    // loads; otherwise taps, looks and an open full scope are brought up to date in that order.
    if (feed.probeStageRequest.load (std::memory_order_relaxed) == editorState.editedStage() &&
        feed.tap2.load (std::memory_order_relaxed) == scopeSideCode())
        return;
    applyScopeTaps();
    updateScopeVisuals();
    if (editorState.fullScope())
        fullScopeMode().publishFullScopeValues();
}

void ScopePanel::syncScopeWindowToTempo()
{
    if (editorState.freeWindow())
        return;
    const double tempo = processor.audioEngine().hostTempo();
    auto& tickState = views.tickState;
    // Tempos of 1 or less count as no tempo and leave the window alone. The comparison is with the
    // tempo last used, not the last one seen, so slow drift adds up until it passes the step. A
    // new beatsIndex at an unchanged tempo also stops here until tempoUsed differs again.
    if (tempo <= minimumTempo || std::abs (tempo - tickState.tempoUsed) <= tempoStep)
        return;
    tickState.tempoUsed = tempo;
    static constexpr double beatsByIndex[]{ 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
    // At 120 beats a minute index 3, one beat, gives 60000 / 120 = 500 ms. Eight beats at 60 would
    // be 8000 ms and are held at the 4000 ms maximum.
    const int index = std::clamp (scopeValues.beatsIndex, 1, 6);
    const double windowMs = beatsByIndex[index - 1] * 60000.0 / tempo;
    editorState.setScrollWindowMs (std::clamp ((float) windowMs, minWindowMs, maxWindowMs));
}

void ScopePanel::applyScopeTaps()
{
    auto& feed = processor.getTapFeed();
    // These are four separate relaxed stores with no order between them, so the reading side may
    // briefly see a new value next to an old one.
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

//==============================================================================
// Scope dock claims

void ScopePanel::configureScopeClaims (DockClaim& eye, DockClaim& scroll, zemra::DualXYControl& dockedControl)
{
    // The handlers below and the colour claim's handle and field code use this pointer; until it
    // is set, the latter two do nothing. The handlers also capture this panel, so the claims must
    // not fire after it is gone.
    docked = &dockedControl;
    // "eye": MAIN fades the central scope over the curve, CMD picks the scope type and the
    // vectorscope's decay.
    eye.onMainMoved = [this] (float x, float y)
    {
        auto& ui = processor.editorSide().uiProperties();
        ui.scopeCrossfade = clampUnit (x);
        // The pad's -1..1 becomes 0..1.8: the middle is 0.9 and the top the full 1.8, where the
        // curve has faded out.
        ui.scopeOpacity = std::clamp ((y + 1.0f) * 0.9f, 0.0f, maxOpacity);
        updateScopeVisuals();
    };
    eye.onAltMoved = [this] (float x, float y)
    {
        auto& ui = processor.editorSide().uiProperties();
        editorState.setTypeMix (std::clamp ((x + 1.0f) * 0.5f, 0.0f, 1.0f));
        // The middle of the pad is about 0.32 s. The second clamp removes what rounding in the
        // logarithm and exponential may add at the ends.
        ui.vecDecay = std::clamp (logLerp (minDecaySeconds, maxDecaySeconds, (y + 1.0f) * 0.5f), minDecaySeconds,
                                  maxDecaySeconds);
        vectorscope.setDecay (ui.vecDecay);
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
        // Each position is the inverse of the matching handler above, so installing the claim puts
        // the handles where the values are: an opacity of 0.9 gives 0, the middle. A change to one
        // formula needs the other changed too.
        docked->setPosition (ui.scopeCrossfade, clampUnit (ui.scopeOpacity / 0.9f - 1.0f));
        docked->setAltFacePosition (
            clampUnit (editorState.typeMix() * 2.0f - 1.0f),
            clampUnit (logPosition (minDecaySeconds, maxDecaySeconds, ui.vecDecay) * 2.0f - 1.0f));
        docked->setTitle ({});
    };
    eye.onContextClick = [this] (juce::Point<int>, bool)
    {
        fullScope.setFullScope (!editorState.fullScope());
        return true;
    };

    // "scroll": MAIN sets the trace crossfade and the time window (the top of the pad is the
    // shortest window), CMD the crossfade and the line width. Right presses stay the control's.
    scroll.onMainMoved = [this] (float x, float y)
    {
        editorState.setScrollTraceCrossfade (clampUnit (x));
        // The window is set on the view first and read back, so the editor state stores what the
        // view really uses. The top of the pad, y = 1, gives 5 ms and the bottom 4000 ms.
        scrollScope.setWindowMs (logLerp (minWindowMs, maxWindowMs, 1.0f - (y + 1.0f) * 0.5f));
        editorState.setScrollWindowMs (scrollScope.getWindowMs());
        applyScopeTraceColours();
    };
    scroll.onAltMoved = [this] (float x, float y)
    {
        editorState.setScrollTraceCrossfade (clampUnit (x));
        // The width runs from 0.35 to 4 pixels; the middle of the pad gives 0.5 * 3.65 + 0.35 =
        // 2.175.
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
            second = "WIN " + wholeText (scrollScope.getWindowMs()) + " ms";
    };
    scroll.onInstall = [this]
    {
        docked->setPosition (
            editorState.scrollTraceCrossfade(),
            clampUnit (1.0f - logPosition (minWindowMs, maxWindowMs, scrollScope.getWindowMs()) * 2.0f));
        docked->setAltFacePosition (
            editorState.scrollTraceCrossfade(),
            clampUnit ((editorState.scrollLineWidth() - minLineWidth) / lineWidthSpan * 2.0f - 1.0f));
        docked->setTitle ("OSCILLOSCOPE");
    };
}

//==============================================================================
// The scope colour claim, its picker and the remembered colours

void ScopePanel::initScopeColourClaim (DockClaim& claim, zemra::DualXYConfig& config, DockBroker& dockBroker)
{
    broker = &dockBroker;
    claim.title = "scopeColour";
    claim.mainFace = colourFace ("HUE", "LAYER 1");
    claim.altFace = colourFace ("HUE", "LAYER 2");
    claim.ctrlFace = colourFace ("BRIGHT", "LAYER 1 BRIGHT");
    claim.ctrlAltFace = colourFace ("BRIGHT", "LAYER 2 BRIGHT");
    claim.hasCtrlMain = true;
    claim.hasCtrlAlt = true;
    claim.config = &config;

    claim.onMainMoved = [this] (float x, float y) { applyScopeColourHueSat (0, x, y); };
    claim.onAltMoved = [this] (float x, float y) { applyScopeColourHueSat (1, x, y); };
    claim.onCtrlMainMoved = [this] (float x, float y) { applyScopeColourBrightSat (0, x, y); };
    claim.onCtrlAltMoved = [this] (float x, float y) { applyScopeColourBrightSat (1, x, y); };
    // The codes follow the faces: 0 main, 1 alt, 2 ctrl, 3 ctrl with alt. traceOf and
    // brightnessCode take them apart by their bits, so the numbering cannot be rearranged freely.
    claim.facePosition = [this] (int code) { return scopeColourPosition (code); };
    claim.defaultPosition = [this] (int code, float& x, float& y)
    {
        const auto home = scopeColourHome (code);
        x = home.x;
        y = home.y;
    };
    claim.readoutText = [this] (int code, juce::String& first, juce::String& second)
    { scopeColourReadouts (code, first, second); };
    claim.onInstall = [this] { syncScopeColourHandles(); };
    claim.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintScopeColourField (g, area); };
}

std::uint32_t ScopePanel::scopeTraceDefault (int trace) const
{
    return (traceOf (trace) == 0 ? colours::input : colours::output).getARGB();
}

std::uint32_t ScopePanel::scopeTraceColour (int trace) const
{
    const auto& ui = processor.editorSide().uiProperties();
    // A stored 0 means no colour of its own, and the trace then shows the current skin's default.
    const std::uint32_t custom = traceOf (trace) == 0 ? ui.scopeCol1 : ui.scopeCol2;
    return custom != 0 ? custom : scopeTraceDefault (trace);
}

std::array<float, 3> ScopePanel::scopeColourHsb (int trace) const
{
    return hsbOf (scopeTraceColour (trace));
}

void ScopePanel::setScopeColourHsb (int trace, float hue, float saturation, float brightness)
{
    // std::clamp would let a NaN through, so values that are not finite become 0 before the
    // conversion to a colour.
    const auto unit = [] (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; };
    const auto colour = juce::Colour::fromHSV (unit (hue), unit (saturation), unit (brightness), 1.0f);
    setScopeTraceColour (trace, colour.getARGB());
}

void ScopePanel::applyScopeColourHueSat (int trace, float x, float y)
{
    // The hue face moves hue and saturation; the brightness is read from the current colour and
    // handed back unchanged. The brightness face does the same with the hue.
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (h, s);
    setScopeColourHsb (trace, x, y, b);
}

void ScopePanel::applyScopeColourBrightSat (int trace, float x, float y)
{
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (s, b);
    setScopeColourHsb (trace, h, y, x);
}

void ScopePanel::setScopeTraceColour (int trace, std::uint32_t colour)
{
    // A near-default pick is stored as "the default", so the trace follows later skin changes.
    const std::uint32_t word = nearDefault (colour, scopeTraceDefault (trace)) ? 0u : colour;
    auto& ui = processor.editorSide().uiProperties();
    auto& stored = traceOf (trace) == 0 ? ui.scopeCol1 : ui.scopeCol2;
    // An unchanged word ends here, which spares the restyling below when a drag repeats a colour
    // or stays close to the default. Otherwise the central scopes, the scroll scope and the glyph
    // follow, as each of them shows the trace colours.
    if (stored == word)
        return;
    stored = word;
    updateScopeVisuals();
    applyScopeTraceColours();
    links.repaintColourGlyph();
}

juce::Point<float> ScopePanel::scopeColourPosition (int code) const
{
    return positionFor (code, scopeTraceColour (code));
}

juce::Point<float> ScopePanel::scopeColourHome (int code) const
{
    return positionFor (code, scopeTraceDefault (code));
}

void ScopePanel::scopeColourReadouts (int code, juce::String& first, juce::String& second) const
{
    const auto [h, s, b] = scopeColourHsb (code);
    if (brightnessCode (code))
        first = "BRIGHT " + percentText (b);
    else
        first = "HUE " + juce::String ((long long) std::nearbyint (h * 360.0)) + " deg";
    second = "SAT " + percentText (s);
}

void ScopePanel::syncScopeColourHandles()
{
    // The handles the user is dragging are the truth until the drag ends.
    if (docked == nullptr || broker == nullptr || broker->isGestureActive())
        return;
    // Positions are worked out from the stored 8-bit colour and may differ from where a handle was
    // dropped: at zero saturation the hue can no longer be read and comes back as 0. Overwriting a
    // handle during its own drag would make it jump.
    const auto p0 = scopeColourPosition (0);
    const auto p1 = scopeColourPosition (1);
    const auto p2 = scopeColourPosition (2);
    const auto p3 = scopeColourPosition (3);
    docked->setPosition (p0.x, p0.y);
    docked->setAltFacePosition (p1.x, p1.y);
    docked->setCtrlPosition (p2.x, p2.y);
    docked->setCtrlAltPosition (p3.x, p3.y);
    docked->setTitle ({});
}

void ScopePanel::paintScopeColourField (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (docked == nullptr)
        return;
    const auto mods = docked->currentModifiers();
    const int trace = mods.isAltDown() ? 1 : 0;
    const bool brightnessMode = mods.isCtrlDown();
    const auto [h, s, b] = scopeColourHsb (trace);
    juce::ignoreUnused (s);

    // The field only changes with the fixed axis value, in fortieths, and the mode.
    const int key = (int) std::round (fieldSize * (brightnessMode ? h : b)) * 2 + (brightnessMode ? 1 : 0);
    // A brightness of 0.95 gives round (38) * 2 = 76, a hue of 0.5 in brightness mode 20 * 2 + 1 =
    // 41. The lowest bit keeps the two modes apart, so equal fixed values cannot share an image.
    if (!scopeColourField.isValid() || key != scopeColourFieldKey)
    {
        juce::Image field (juce::Image::ARGB, fieldSize, fieldSize, false);
        for (int i = 0; i < fieldSize; ++i)
        {
            // Samples lie at pixel centres: the top row has saturation 0.9875 and the bottom row
            // 0.0125, matching the pad, where up is more.
            const float v = 1.0f - ((float) i + 0.5f) / (float) fieldSize;
            for (int j = 0; j < fieldSize; ++j)
            {
                const float u = ((float) j + 0.5f) / (float) fieldSize;
                field.setPixelAt (j, i,
                                  brightnessMode ? juce::Colour::fromHSV (h, v, u, 1.0f)
                                                 : juce::Colour::fromHSV (u, v, b, 1.0f));
            }
        }
        scopeColourField = field;
        scopeColourFieldKey = key;
    }

    // Keeps the lowered opacity from reaching what the pad paints after the backdrop.
    const juce::Graphics::ScopedSaveState keep (g);
    g.setOpacity (fieldOpacity);
    g.drawImage (scopeColourField, area);
}

void ScopePanel::openScopeColourPicker (int trace)
{
    auto* host = links.popupHost;
    if (host == nullptr)
        return;
    // The index is fixed now and captured, so the open box keeps editing the trace it was opened
    // for.
    const int index = traceOf (trace);
    const auto& ui = processor.editorSide().uiProperties();
    const std::uint32_t custom = index == 0 ? ui.scopeCol1 : ui.scopeCol2;
    auto popup = std::make_unique<StageColourPopupContent> (custom, scopeTraceDefault (index), stagePaletteRow());

    // The box outlives the editor when the editor goes while it is open (the box's content is
    // deleted later, from the message loop), so the callbacks only act while the editor, and
    // with it this panel, exists.
    juce::Component::SafePointer<ScopePanel> safe (this);
    popup->onColourChanged = [safe, index] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->setScopeTraceColour (index, colour);
    };
    popup->onFinished = [safe] (std::uint32_t colour)
    {
        if (safe != nullptr)
            safe->rememberRecentColour (colour);
    };

    // The mouse position is in screen coordinates and has to be turned into the host's; the box
    // then points at a single pixel there.
    const auto mouse = host->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
    launchCallOutBox (std::move (popup), { mouse.x, mouse.y, 1, 1 }, *host);
}

std::array<std::uint32_t, 8> ScopePanel::stagePaletteRow() const
{
    // Stage colours come first, then the recent ones; zeros and repeats are left out and unused
    // places stay 0. Stage colours A, 0, A, B with recent colours B, C give A, B, C and five
    // zeros.
    std::array<std::uint32_t, 8> row{};
    size_t filled = 0;
    const auto add = [&row, &filled] (std::uint32_t word)
    {
        // The full-row test comes first and also guards the write below, as filled can reach the
        // array's size.
        if (filled == row.size() || word == 0 ||
            std::find (row.begin(), row.begin() + (long) filled, word) != row.begin() + (long) filled)
            return;
        row[filled++] = word;
    };
    for (const auto word : processor.editorSide().uiProperties().stageColours)
        add (word);
    for (const auto word : loadRecentColours())
        add (word);
    return row;
}

std::array<std::uint32_t, 8> ScopePanel::loadRecentColours() const
{
    // Starts as eight zeros, which stand for empty places: a missing preferences tree or a short
    // list leaves the remainder at that value, and fields after the eighth are ignored.
    std::array<std::uint32_t, 8> list{};
    const auto& prefs = processor.editorSide().uiPreferencesTree();
    if (!prefs.isValid())
        return list;

    const auto fields = juce::StringArray::fromTokens (prefs[recentColoursKey].toString(), ",", {});
    for (int i = 0; i < std::min (fields.size(), (int) list.size()); ++i)
    {
        // Characters that are not hexadecimal digits are skipped; a field without any reads 0.
        std::uint32_t word = 0;
        for (const auto c : fields[i])
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit >= 0)
                word = (word << 4) | (std::uint32_t) digit;
        }
        list[(size_t) i] = word;
    }
    return list;
}

void ScopePanel::rememberRecentColour (std::uint32_t colour)
{
    auto list = loadRecentColours();
    if (colour != 0)
    {
        // An existing colour moves to the front; a new one enters there and the oldest drops out.
        const auto found = std::find (list.begin(), list.end(), colour);
        const auto last = found != list.end() ? found : list.end() - 1;
        // Shifts the entries before the freed place back by one. With A, B, C and a repeated C
        // this gives A, A, B, and writing the front then makes it C, A, B. For a new colour the
        // freed place is the last one.
        std::move_backward (list.begin(), last, last + 1);
        list[0] = colour;
    }

    juce::StringArray fields;
    for (const auto word : list)
        fields.add (juce::String::toHexString ((juce::int64) word));

    auto& prefs = processor.editorSide().uiPreferencesTree();
    // prefs is a reference, so the new tree is put in place at the editor side and not just used
    // here. The list is written even for a colour of 0, which leaves its order as it was.
    if (!prefs.isValid())
        prefs = juce::ValueTree (uiPreferencesType);
    prefs.setProperty (recentColoursKey, fields.joinIntoString (","), nullptr);
}

//==============================================================================
// Scope area, full-scope mode and the scope looks

namespace
{
    constexpr float veilStep = 0.004f;
    constexpr std::uint32_t traceGrey = 0xff6a6a72;

    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    float smoothstep (float t) noexcept
    {
        return t * t * (3.0f - 2.0f * t);
    }

    // Whether the current skin draws its own picture in the region of this element id.
    bool skinCoversElement (const char* elementId)
    {
        const auto skin = skin::currentShared();
        if (skin == nullptr)
            return false;
        // Several slots may carry the same element id. The first one the skin has a plate for
        // decides, and it counts only when enabled and with a valid image.
        for (const auto& slot : skin::plateSlots)
            if (juce::String (slot.elementId) == elementId)
                if (const auto found = skin->plates.find (slot.name); found != skin->plates.end())
                    return found->second.enabled && found->second.image.isValid();
        return false;
    }

    juce::uint8 alphaByte (float weight) noexcept
    {
        // Rounds to the nearest step, so 0.5 becomes 128; the clamp keeps weights outside 0..1
        // from wrapping in the byte.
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
        // The trace on the side the fade moves away from is dimmed and the other stays full: at
        // 0.5, c = 0.5 gives trace one an alpha of 128 and trace two keeps 255. The words are set
        // with trace two first and swapped when the view gets trace one first.
        const float c = b > 0.0f ? 1.0f - b : 1.0f;
        const float d = b < 0.0f ? b + 1.0f : 1.0f;
        first = two.withAlpha (alphaByte (d)).getARGB();
        second = one.withAlpha (alphaByte (c)).getARGB();
        if (!twoFirst)
            std::swap (first, second);
        return 3;
    }

    bool sameStyle (const scope::kit::ScopeView::Style& a, const scope::kit::ScopeView::Style& b) noexcept
    {
        // A style field missing from this comparison could change without the view being told, so
        // new fields that the panel sets belong here too.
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
        // Moves a channel one sixth of the way to white: 0 becomes 43, 135 becomes 155 and 255
        // stays. Alpha is kept.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) std::lround (255.0 - (255.0 - v) * 0.8333333); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    }
} // namespace

juce::Colour ScopePanel::defaultScopeTraceColour (int trace) const
{
    return trace == 0 ? colours::input : colours::output;
}

juce::Colour ScopePanel::shownScopeTraceColour (int trace) const
{
    const auto& ui = processor.editorSide().uiProperties();
    const std::uint32_t word = trace == 0 ? ui.scopeCol1 : ui.scopeCol2;
    return word != 0 ? juce::Colour (word) : defaultScopeTraceColour (trace);
}

//==============================================================================
// Placement

void ScopePanel::layoutSpectrumArea()
{
    // An empty target rectangle leaves the spectrum where it is, for instance before the first
    // layout.
    const auto rect = editorState.spectrumFront() ? views.fullWidthScopeStrip : views.spectrumCopy;
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    spectrumView.setBounds (rect);
    views.spectrumOverlay.setBounds (rect);

    // The expanded spectrum lies over the IN and OUT panels; a see-through ground would let their
    // texts and meters show through it, so it is as opaque in front as in its own place.
    const float alpha = 1.0f;
    if (alpha != readings.spectrumAlpha)
    {
        auto style = spectrumStyle;
        const int byte = skinCoversElement ("@spectrum") ? 0 : std::clamp ((int) std::lround (alpha * 255.0f), 0, 255);
        style.background = (style.background & 0x00ffffffu) | ((std::uint32_t) byte << 24);
        spectrumView.setStyle (style);
        readings.spectrumAlpha = alpha;
    }
    if (editorState.spectrumFront())
    {
        // Each call puts its component above the previous one, so the overlay ends over the
        // spectrum and the FIRE button over both, where it can still be clicked.
        spectrumView.toFront (false);
        views.spectrumOverlay.toFront (false);
        chromeParts.getWaterfallButton().toFront (false);
    }
    spectrumView.repaint();
    views.spectrumOverlay.repaint();
}

bool ScopePanel::spectrumFrontAllowed() const
{
    const auto front = views.fullWidthScopeStrip;
    const auto normal = views.spectrumCopy;
    const auto& popups = views.popupLayer.getChildren();
    const bool popupBlocks =
        std::any_of (popups.begin(), popups.end(), [] (const juce::Component* c) { return c->isVisible(); });
    // The front strip must be at least 40 pixels high and gain at least 8 pixels in one direction.
    // From a 300 by 100 place, 900 by 100 is allowed and 300 by 104 is not. One visible pop-up
    // blocks it.
    return !popupBlocks && !normal.isEmpty() && front.getWidth() > 0 && front.getHeight() > 39 &&
           (front.getHeight() >= normal.getHeight() + 8 || front.getWidth() >= normal.getWidth() + 8);
}

void ScopePanel::toggleSpectrumFront()
{
    // The conditions apply to coming to the front only; going back is always possible. The
    // enlarged scroll scope is put back to its small mode first, so the two large views do not
    // compete for the space.
    if (!editorState.spectrumFront())
    {
        if (!spectrumFrontAllowed())
            return;
        if (editorState.scopeMode() == 2)
        {
            editorState.setScopeMode (0);
            layoutScopeArea();
        }
    }
    editorState.setSpectrumFront (!editorState.spectrumFront());
    layoutSpectrumArea();
}

void ScopePanel::layoutScopeArea()
{
    // Mode 2 without an extent to fill falls back to the normal panel rectangle. The mode itself
    // stays 2, so the tests below still treat it as the large one.
    const bool large = editorState.scopeMode() == 2 && !views.scopeExtent.isEmpty();
    const auto rect = large ? views.scopeExtent : views.oscPanel;
    if (rect.isEmpty())
        return;

    // The component's own opacity, not the share of the ground the veil paints.
    juce::Component& veil = chromeParts.getScrollScopeVeil();
    veil.setBounds (rect);
    veil.setAlpha (editorState.scopeMode() == 2 ? 0.78f : 1.0f);
    // An opaque component promises to cover all of its bounds, and what lies behind is then not
    // painted. That cannot hold at an alpha of 0.78, nor where a skin picture has to show through.
    veil.setOpaque (editorState.scopeMode() != 2 && !skinCoversElement ("panel_osc"));
    veil.repaint();

    chromeParts.getScrollScopeChrome().setBounds (rect);
    // Mode 1 gives the scope twice the height of the rectangle while veil and chrome keep the
    // normal one.
    scrollScope.setBounds (0, 0, rect.getWidth(),
                           editorState.scopeMode() == 1 ? rect.getHeight() * 2 : rect.getHeight());

    if (editorState.scopeMode() == 2)
        veil.toFront (false);
    // In the large mode the overlay and its children let the mouse through, so they do not catch
    // presses meant for the scope.
    views.spectrumOverlay.setInterceptsMouseClicks (editorState.scopeMode() != 2, editorState.scopeMode() != 2);

    chromeParts.getScrollScopeChrome().toFront (false);
    chromeParts.getScrollScopeChrome().repaint();
    if (editorState.fullScope())
        fullScope.bringFullScopeToFront();
    // Comes last on purpose: a spectrum in front stays over the veil, the chrome and the full
    // scope raised before it.
    if (editorState.spectrumFront())
    {
        spectrumView.toFront (false);
        views.spectrumOverlay.toFront (false);
        chromeParts.getWaterfallButton().toFront (false);
    }
}

//==============================================================================
// Looks

void ScopePanel::applyScopeTraceColours()
{
    scope::kit::ScopeView::Style style;
    // Trace two goes first, as feedScopes pushes it to this view.
    const int mode = crossfadeColours (editorState.scrollTraceCrossfade(), shownScopeTraceColour (0),
                                       shownScopeTraceColour (1), true, style.trace1, style.trace2);
    style.background = colours::scopeGround.getARGB();
    style.centreLine = 0x00000000;
    style.extra1 = traceGrey;
    style.extra2 = colours::textDim.getARGB();
    style.lineWidth = editorState.scrollLineWidth();
    scrollScope.setChannelMode (mode);
    scrollScope.setStyle (style);
    readings.scrollScopeStyle = style;
    chromeParts.getScrollScopeChrome().repaint();
}

void ScopePanel::updateScopeVisuals()
{
    const auto& ui = processor.editorSide().uiProperties();
    const bool scopeOnlyShown = editorState.fullScope() && editorState.scopeOnly();
    // The scope-only full scope ignores the user's opacity: 0.9 gives a full underlay with none of
    // the whitening that starts at 1.08, and it shows the scopes even when the underlay is off.
    const float a = scopeOnlyShown ? 0.9f : std::clamp (ui.scopeOpacity, 0.0f, maxOpacity);
    const float x = std::clamp (ui.scopeCrossfade, -1.0f, 1.0f);

    // The underlay fades in up to 0.72 and the curve fades out from 1.08 to 1.8. At 0.36, h is
    // 0.5; at 1.44, g is 0.5 and half of the curve's weight is left.
    const float e = clamp01 (a / 0.72f);
    const float g = clamp01 ((a - 1.08f) / 0.72f);
    const float h = smoothstep (e);
    const float curveWeight = scopeOnlyShown ? 0.0f : 1.0f - smoothstep (g);
    readings.floorWeight = scopeOnlyShown ? 1.0f : h;
    if (std::abs (readings.floorWeight - chromeParts.getScopeFloor().getFade()) > 0.004f)
        chromeParts.getScopeFloor().setFade (readings.floorWeight);

    // The curve editor's veil and the curve's own visibility under the scopes.
    const float veil = clamp01 (1.0f - h);
    // Changes up to 0.004, about one 8-bit step, would not be visible and cost no repaint.
    // Crossing between no scope and some scope is taken at any size.
    if ((a > 0.0f) != veilScopeOn || std::abs (veil - readings.curveVeil) > veilStep)
    {
        veilScopeOn = a > 0.0f;
        readings.curveVeil = veil;
        views.curveEditor.setOpaque (false);
        views.curveEditor.repaint();
    }
    const float padOpacity = std::max (clamp01 (views.morphPad.getOpacity()), clamp01 (views.gridPad.getOpacity()));
    const float visibility = clamp01 ((1.0f - padOpacity) * curveWeight);
    // The second test lets the exact ends through: a last step smaller than 0.004 still brings the
    // curve fully in or fully out.
    if (std::abs (visibility - readings.curveVisibility) > veilStep ||
        (visibility != readings.curveVisibility && (visibility == 0.0f || visibility == 1.0f)))
    {
        readings.curveVisibility = visibility;
        // The curve fades out under a shown pad and is gone in the scope-only full scope.
        views.curveEditor.setOpacity (visibility);
        views.curveEditor.repaint();
    }

    const auto [u, v] = eyeFadeSplit (clamp01 (editorState.typeMix()));
    const bool oscilloscopeShown = a > 0.0f && u > shownWeight;
    const bool vectorscopeShown = a > 0.0f && v > shownWeight;

    if (oscilloscopeShown)
    {
        scope::kit::ScopeView::Style style;
        const int mode = crossfadeColours (x, shownScopeTraceColour (0), shownScopeTraceColour (1), false, style.trace1,
                                           style.trace2);
        style.background = colours::scopeGround.getARGB();
        style.centreLine = 0x00000000;
        style.extra1 = traceGrey;
        style.extra2 = colours::textDim.getARGB();
        style.lineWidth = ui.oscTraceW;
        oscilloscope.setChannelMode (mode);
        // Setting a style is skipped when no compared field changed, as this method runs at every
        // step of a drag.
        if (!centralStylesSet || !sameStyle (style, oscilloscopeStyle))
        {
            oscilloscopeStyle = style;
            oscilloscope.setStyle (style);
        }
    }
    if (vectorscopeShown)
    {
        // Outside the scope-only view there is one stream made of both taps, so one colour is
        // mixed by the same share as its samples. In the scope-only view each stream keeps its own
        // colour.
        const float mix = clamp01 ((x + 1.0f) * 0.5f);
        const auto one = lightened (ui.scopeCol1 != 0 ? juce::Colour (ui.scopeCol1)
                                                      : defaultScopeTraceColour (0).withRotatedHue (ui.vecHuePre));
        const auto two = lightened (ui.scopeCol2 != 0 ? juce::Colour (ui.scopeCol2)
                                                      : defaultScopeTraceColour (1).withRotatedHue (ui.vecHuePost));
        scope::kit::VectorscopeView::Style style;
        style.background = colours::scopeGround.getARGB();
        style.grid = 0x33aeb2ba;
        style.lineWidth = 1.5f;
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
            vectorscope.setStyle (style);
        }
    }
    centralStylesSet = centralStylesSet || oscilloscopeShown || vectorscopeShown;
    // feedVectorscope asks the view for this setting before it pushes two streams.
    vectorscope.setSecondStream (scopeOnlyShown);

    const bool hidden = views.stageOverview.isVisible() || views.stageOverview.isPinned();
    // A visible or pinned overview takes the place of the scopes. The curve is repainted when it
    // goes.
    if (hidden != overviewHidingScopes)
    {
        overviewHidingScopes = hidden;
        if (!hidden)
            views.curveEditor.repaint();
    }
    oscilloscope.setVisible (oscilloscopeShown && !hidden);
    vectorscope.setVisible (vectorscopeShown && !hidden);

    // The product of the scope's share in the mix and the underlay's fade: u = 0.5 with h = 1
    // gives 128. Comparing bytes skips changes that would not alter a pixel.
    const auto oscAlpha = alphaByte (smoothstep (u) * h);
    const auto vecAlpha = alphaByte (smoothstep (v) * h);
    if (oscAlpha != oscilloscopeAlphaByte)
    {
        oscilloscopeAlphaByte = oscAlpha;
        oscilloscope.setAlpha (oscAlpha / 255.0f);
    }
    if (vecAlpha != vectorscopeAlphaByte)
    {
        vectorscopeAlphaByte = vecAlpha;
        vectorscope.setAlpha (vecAlpha / 255.0f);
    }

    const bool oscilloscopeLive = oscilloscopeShown && !hidden;
    const bool vectorscopeLive = vectorscopeShown && !hidden;
    // Stops a scope that is not seen, by weight or because of the overview; while idle the wish is
    // only noted.
    runCentralScopes (oscilloscopeLive, vectorscopeLive);
    // The four-channel ring is needed for the vectorscope and also when the traces cannot come
    // from the two-stream ring, even with the vectorscope hidden.
    processor.getTapFeed().feedWanted4.store (vectorscopeShown || !vectorStreamOptional(), std::memory_order_relaxed);
    applyScopeTaps();
    chromeParts.getScopeEye().repaint();

    // The order makes the depth: the floor is sent back last and lies under the oscilloscope, the
    // vectorscope goes to the front, an open full scope over it, and the eye, raised at the end,
    // stays reachable.
    oscilloscope.toBack();
    chromeParts.getScopeFloor().toBack();
    vectorscope.toFront (false);
    if (editorState.fullScope())
        fullScope.bringFullScopeToFront();
    chromeParts.getScopeFloor().setVisible (readings.floorWeight > shownWeight && !hidden);
    if (oscilloscopeLive)
        oscilloscope.repaint();
    if (vectorscopeLive)
        vectorscope.repaint();
    views.curveEditor.repaint();
    chromeParts.getScopeEye().toFront (false);
    // The baked veil under the scroll scope follows its place and alpha.
    links.syncBakedVeil();
}

juce::Image ScopePanel::makeColourSwatch (bool brightnessMode, float a, float b)
{
    constexpr int size = 40;
    juce::Image image (juce::Image::ARGB, size, size, false);
    for (int i = 0; i < size; ++i)
    {
        // Saturation falls from the top row down. Across lies brightness at the fixed hue a, or
        // hue at the fixed brightness b; the other argument is not used.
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

//==============================================================================
// Full-scope mode

//==============================================================================
// Look panel

void ScopePanel::applyVectorscopeLook()
{
    // The stored look is brought into range first; ui refers to those same values, so the setters
    // below receive the limited ones.
    processor.stateCodec().clampScopeLook();
    const auto& ui = processor.editorSide().uiProperties();
    vectorscope.setDecay (ui.vecDecay);
    vectorscope.setBeamWidth (ui.vecBeamW);
    vectorscope.setBrightness (ui.vecBright);
    vectorscope.setContrast (ui.vecContrast);
    vectorscope.setBrush (ui.vecBrush);
}

//==============================================================================
// Full-scope and look panel wiring, and the layer over the curve area

//==============================================================================
// Scroll-scope height and the transient pop-ups

void ScopePanel::cycleScrollScopeHeight()
{
    // Steps through 0, 1, 2 and back to 0; the layout reads the new mode, so it has to follow.
    editorState.setScopeMode ((editorState.scopeMode() + 1) % 3);
    layoutScopeArea();
}

} // namespace shaper::ui
