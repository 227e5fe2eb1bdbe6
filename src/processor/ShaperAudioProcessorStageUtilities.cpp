// Small stage services of ShaperAudioProcessor: the no-glide marks, the symmetry and collapse
// setters, recency of rendered-block stamps, band counts, the level
// histogram of the selected stage and the two one-click level tools, and the parameter changes
// that ask for an engine model synchronisation.

#include "processor/ShaperAudioProcessor.h"

#include "chain/SignalPrimitives.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "processor/CurveLayers.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr int audioMode = 2;
    constexpr int prefixLength = 5;
    constexpr std::uint8_t noGlideBitsMask = 0x3F;
    constexpr float histogramFloor = 1.0e-4f;
    constexpr float displayDecaySeconds = 1.8f;
    constexpr float peakDecaySeconds = 4.0f;
    constexpr float levelFloor = 1.0e-6f;
    constexpr float decibelFloor = -100.0f;
    constexpr float inputGainCeiling = 24.0f;
    const char* const noGlideSuffixes[] = { "drive", "outGain", "chanAng", "chanSep", "symWarp", "qcCollapse" };
} // namespace

//==============================================================================
// Parameter changes

void ShaperAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    juce::ignoreUnused (newValue);
    // Any thread: only atomic flags change here (the user-edited mark checks its thread itself).
    if (parameterId.endsWith ("_chanInd"))
        for (auto& flag : curveEdits.curveSplitChanged)
            flag.store (true);

    // A band count changed by the user or the host (not by the system's own writes on this thread)
    // re-routes the column's input sends at the next tick: the listener itself stays free of locks
    // and allocation on every thread, the host's automation thread and the audio thread included.
    int column = 0, which = 0;
    if (parseCrossoverParamId (parameterId.toRawUTF8(), column, which) && which == 0 &&
        !ChangeOrigin::isActiveOnThisThread())
    {
        gridTopology.noteBandCountChange (column - 1);
    }
    markStageUserEdited (stageFromParamId (parameterId.toRawUTF8()));
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

//==============================================================================
// No-glide marks

bool ShaperAudioProcessor::parseNoGlideId (const juce::String& parameterId, int& stage, int& bit)
{
    const int s = stageFromParamId (parameterId.toRawUTF8());
    if (s < 0 || s >= numStages)
        return false;
    const auto rest = parameterId.substring (prefixLength);
    for (int i = 0; i < (int) std::size (noGlideSuffixes); ++i)
        if (rest == noGlideSuffixes[i])
        {
            stage = s;
            bit = i;
            return true;
        }
    return false;
}

bool ShaperAudioProcessor::canDisableGlide (const juce::String& parameterId)
{
    int stage = 0, bit = 0;
    return parseNoGlideId (parameterId, stage, bit);
}

bool ShaperAudioProcessor::isGlideDisabled (const juce::String& parameterId) const
{
    int stage = 0, bit = 0;
    return parseNoGlideId (parameterId, stage, bit) && (noGlideBits[(size_t) stage].load() & (1u << bit)) != 0;
}

bool ShaperAudioProcessor::setNoGlide (const juce::String& parameterId, bool on)
{
    int stage = 0, bit = 0;
    if (!parseNoGlideId (parameterId, stage, bit))
        return false;
    const auto mask = (std::uint8_t) (1u << bit);
    if (on)
        noGlideBits[(size_t) stage].fetch_or (mask);
    else
        noGlideBits[(size_t) stage].fetch_and ((std::uint8_t) ~mask);
    bool any = false;
    for (const auto& bits : noGlideBits)
        any = any || bits.load() != 0;
    anyNoGlide.store (any);
    return true;
}

void ShaperAudioProcessor::setNoGlideMask (int stage, std::uint8_t mask)
{
    if (stage < 0 || stage >= numStages)
        return;
    noGlideBits[(size_t) stage].store (mask & noGlideBitsMask);
    bool any = false;
    for (const auto& bits : noGlideBits)
        any = any || bits.load() != 0;
    anyNoGlide.store (any);
}

bool ShaperAudioProcessor::setNoGlideWithUndo (const juce::String& parameterId, bool on)
{
    int stage = 0, bit = 0;
    if (!parseNoGlideId (parameterId, stage, bit) ||
        ((noGlideBits[(size_t) stage].load() >> bit) & 1u) == (on ? 1u : 0u))
        return false;
    if (!history().hasBaseline())
        history().recaptureBaseline();
    setNoGlide (parameterId, on);
    history().commitUndoTransaction ("No glide");
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    return true;
}

//==============================================================================
// Symmetry and quadrant collapse

void ShaperAudioProcessor::setSymWarp (int stage, float amount, int mode)
{
    setCurveShapeAmount (stage, amount, mode, CurveShapeAmount::symmetry);
}

void ShaperAudioProcessor::setQcCollapse (int stage, float amount, int mode)
{
    setCurveShapeAmount (stage, amount, mode, CurveShapeAmount::collapse);
}

// Symmetry and quadrant collapse are set alike: on both layers of the stage (or of its audio
// models), on its ghost, then every stage's curves are marked for a new bake.
void ShaperAudioProcessor::setCurveShapeAmount (int stage, float amount, int mode, CurveShapeAmount which)
{
    if (stage < 0 || stage >= numStages || !std::isfinite (amount))
        return;
    const float a = std::clamp (amount, 0.0f, 1.0f);
    const auto field = [which] (auto& holder) -> float&
    { return which == CurveShapeAmount::symmetry ? holder.symW : holder.qcColl; };
    auto& record = stageArea.stage (stage);
    auto& state = curveEdits.stages[(size_t) stage];

    if (mode == audioMode)
    {
        field (record.audio.audioModels[layerA]) = a;
        field (record.audio.audioModels[layerB]) = a;
        (which == CurveShapeAmount::symmetry ? record.audio.audioSymW : record.audio.audioQcColl) = a;
        for (int s = 0; s < numStages; ++s)
            stageArea.stage (s).audio.rebakeRequested = { 1, 1 };
        return;
    }

    field (record.layers[layerA]) = a;
    field (record.layers[layerB]) = a;
    field (state) = a;
    if (state.ghost != nullptr && field (*state.ghost) != a)
    {
        field (*state.ghost) = a;
        ++record.frames.ghost.stamp;
    }
    for (int s = 0; s < numStages; ++s)
    {
        auto& other = stageArea.stage (s);
        if (mode == 0)
            other.curveDirty = { true, true };
        else if (other.gridMode)
            other.curveDirty[layerA] = true;
    }
}

void ShaperAudioProcessor::pushSymWarpAndCollapse()
{
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& addresses = cachedParameters.stages[(size_t) stage];
        if (addresses.symWarp == nullptr || addresses.qcCollapse == nullptr)
            continue;
        setSymWarp (stage, std::clamp (addresses.symWarp->load() * 0.01f, 0.0f, 1.0f), 0);
        setQcCollapse (stage, std::clamp (addresses.qcCollapse->load() * 0.01f, 0.0f, 1.0f), 0);
    }
}

void ShaperAudioProcessor::syncStageSymWarp (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto& prefix = stagePrefixString (stage);
    if (const auto* symWarp = parameters.getRawParameterValue (prefix + "symWarp"))
        setSymWarp (stage, std::clamp (symWarp->load() * 0.01f, 0.0f, 1.0f), 0);
    if (const auto* collapse = parameters.getRawParameterValue (prefix + "qcCollapse"))
        setQcCollapse (stage, std::clamp (collapse->load() * 0.01f, 0.0f, 1.0f), 0);
}

void ShaperAudioProcessor::invalidateStageSymmetry() noexcept
{
    for (auto& state : curveEdits.stages)
    {
        state.symW = -1.0f;
        state.qcColl = -1.0f;
    }
}

//==============================================================================
// Stamps, band counts and glide times

bool ShaperAudioProcessor::stampIsRecent (bool flag, std::uint32_t stamp) const noexcept
{
    if (!flag)
        return false;
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
    const auto window = (std::uint32_t) std::ceil (2.0 * rate / (double) std::max (getBlockSize(), 1));
    return audioBlockCounter.load (std::memory_order_relaxed) - stamp < window;
}

bool ShaperAudioProcessor::slotStampIsRecent (const pool::SlotPool& slotPool, int slot) const noexcept
{
    return stampIsRecent (slotPool.isTouched (slot), (std::uint32_t) slotPool.touchTimeOf (slot));
}

int ShaperAudioProcessor::bandCountFromParameter (const std::atomic<float>* bands) noexcept
{
    if (bands == nullptr)
        return 1;
    const float value = bands->load();
    const int n = std::isfinite (value) ? (int) value : 0;
    return n > 0 ? std::min (n + 1, 3) : 1;
}

float ShaperAudioProcessor::stageGlideSeconds (int stage) const noexcept
{
    // The stage's glide follows its time parameter; stages carry no sync choice of their own yet.
    if (stage < 0 || stage >= numStages)
        return 0.0f;
    return syncedSeconds (read (cachedParameters.stages[(size_t) stage].time, 10.0f), 0, renderEngine.hostTempo());
}

//==============================================================================
// Level histogram and level tools

void ShaperAudioProcessor::recordStageHistogram (int stage, float x) noexcept
{
    auto& levels = curveEdits.levels;
    if (stage < 0 || stage >= numStages || stage != levels.selectedStage.load (std::memory_order_relaxed) ||
        !std::isfinite (x) || std::abs (x) < histogramFloor)
        return;
    const int bin = std::clamp ((int) ((x * 0.5f + 0.5f) * (float) LevelMeters::bins), 0, LevelMeters::bins - 1);
    auto& raw = levels.raw[(size_t) bin];
    raw.store (raw.load (std::memory_order_relaxed) + 1.0f, std::memory_order_relaxed);
}

void ShaperAudioProcessor::updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept
{
    auto& levels = curveEdits.levels;
    constexpr auto relaxed = std::memory_order_relaxed;
    if (!enabled)
    {
        levels.active.store (false, relaxed);
        return;
    }
    const int selected = levels.selectedStage.load (relaxed);
    if (selected < 0 || selected >= numStages)
        return;

    if (!levels.active.load (relaxed) || levels.builtFor.load (relaxed) != selected)
    {
        for (int stage = 0; stage < numStages; ++stage)
        {
            for (auto& bin : levels.display[(size_t) stage])
                bin.store (0.0f, relaxed);
            levels.displayPeak[(size_t) stage].store (0.0f, relaxed);
        }
        for (auto& bin : levels.raw)
            bin.store (0.0f, relaxed);
        levels.active.store (true, relaxed);
        levels.builtFor.store (selected, relaxed);
    }

    if (sampleRate <= 0.0 || numSamples <= 0)
        return;
    const auto t = (float) (numSamples / sampleRate);
    const float decay = std::exp (-t / displayDecaySeconds);
    auto& display = levels.display[(size_t) selected];
    float largest = 0.0f;
    for (int i = 0; i < LevelMeters::bins; ++i)
    {
        const float value = std::max (display[(size_t) i].load (relaxed) * decay,
                                      levels.raw[(size_t) i].load (relaxed) / (2.0f * (float) numSamples));
        display[(size_t) i].store (value, relaxed);
        levels.raw[(size_t) i].store (0.0f, relaxed);
        largest = std::max (largest, value);
    }
    float peak = levels.displayPeak[(size_t) selected].load (relaxed) * std::exp (-t / peakDecaySeconds);
    if (largest > peak)
        peak = largest + (peak - largest) * std::exp (-4.0f * t);
    levels.displayPeak[(size_t) selected].store (peak, relaxed);
}

namespace
{
    void setGainInGesture (juce::RangedAudioParameter* parameter, float decibels)
    {
        if (parameter == nullptr)
            return;
        const ChangeOrigin origin (ChangeOrigin::userEdit);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (
            parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (decibels)));
        parameter->endChangeGesture();
    }
} // namespace

void ShaperAudioProcessor::compensateStageDrive (int stage)
{
    if (stage < 0 || stage >= numStages)
        return;
    // The loudest input the stage saw since the hold was last taken; taking it starts a new
    // measurement, so a second click measures what the new drive does to the next audio.
    auto& hold = renderEngine.frameState().meters.stages[(size_t) stage].stagePeakHold;
    const float level = hold.load (std::memory_order_relaxed);
    if (!(level > levelFloor))
        return;
    const float l = std::max (decibelFloor, 20.0f * std::log10 (level));
    setGainInGesture (parameters.getParameter (stagePrefixString (stage) + "drive"), -l);
    hold.store (0.0f, std::memory_order_relaxed);
}

void ShaperAudioProcessor::normalizeInput()
{
    // The renderer only raises the input's hold; its reader lowers it again.
    const float level = peakHold.load (std::memory_order_relaxed);
    if (!(level > levelFloor))
        return;
    const float l = std::max (decibelFloor, 20.0f * std::log10 (level));
    setGainInGesture (parameters.getParameter ("inGain"), std::clamp (-l, decibelFloor, inputGainCeiling));
    peakHold.store (0.0f, std::memory_order_relaxed);
}

} // namespace shaper
