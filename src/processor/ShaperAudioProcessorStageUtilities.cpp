// Small stage services of ShaperAudioProcessor (the no-glide marks, the symmetry and collapse
// setters and the recency of rendered-block stamps are the stage model's): band counts, the level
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
    constexpr float histogramFloor = 1.0e-4f;
    constexpr float displayDecaySeconds = 1.8f;
    constexpr float peakDecaySeconds = 4.0f;
    constexpr float levelFloor = 1.0e-6f;
    constexpr float decibelFloor = -100.0f;
    constexpr float inputGainCeiling = 24.0f;
} // namespace

//==============================================================================
// Parameter changes

void ShaperAudioProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    juce::ignoreUnused (newValue);
    // Any thread: only atomic flags change here (the user-edited mark checks its thread itself).
    if (parameterId.endsWith ("_chanInd"))
        for (auto& flag : stageModel.edits().curveSplitChanged)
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
    stageModel.markStageUserEdited (stageFromParamId (parameterId.toRawUTF8()));
    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

//==============================================================================
// Band counts and glide times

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
    auto& levels = stageModel.edits().levels;
    if (stage < 0 || stage >= numStages || stage != levels.selectedStage.load (std::memory_order_relaxed) ||
        !std::isfinite (x) || std::abs (x) < histogramFloor)
        return;
    const int bin = std::clamp ((int) ((x * 0.5f + 0.5f) * (float) LevelMeters::bins), 0, LevelMeters::bins - 1);
    auto& raw = levels.raw[(size_t) bin];
    raw.store (raw.load (std::memory_order_relaxed) + 1.0f, std::memory_order_relaxed);
}

void ShaperAudioProcessor::updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept
{
    auto& levels = stageModel.edits().levels;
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
    setGainInGesture (parameterTree.getParameter (stagePrefixString (stage) + "drive"), -l);
    hold.store (0.0f, std::memory_order_relaxed);
}

void ShaperAudioProcessor::normalizeInput()
{
    // The renderer only raises the input's hold; its reader lowers it again.
    auto& peakHold = renderEngine.inputPeakHold();
    const float level = peakHold.load (std::memory_order_relaxed);
    if (!(level > levelFloor))
        return;
    const float l = std::max (decibelFloor, 20.0f * std::log10 (level));
    setGainInGesture (parameterTree.getParameter ("inGain"), std::clamp (-l, decibelFloor, inputGainCeiling));
    peakHold.store (0.0f, std::memory_order_relaxed);
}

} // namespace shaper
