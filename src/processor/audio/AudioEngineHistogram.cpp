// The level histogram of the selected stage as the audio engine keeps it: the stage kernel's
// samples of the selected stage counted into the raw bins, and once per block the display
// histogram and its peak decayed and raised from them. Audio thread only; relaxed atomics, which
// the editor reads; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

#include "processor/CurveEditState.h"
#include "processor/model/StageModel.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float histogramFloor = 1.0e-4f;
    constexpr float displayDecaySeconds = 1.8f;
    constexpr float peakDecaySeconds = 4.0f;
} // namespace

void AudioEngine::recordStageHistogram (int stage, float x) noexcept
{
    auto& levels = stageModel.edits().levels;
    if (stage < 0 || stage >= numStages || stage != levels.selectedStage.load (std::memory_order_relaxed) ||
        !std::isfinite (x) || std::abs (x) < histogramFloor)
        return;
    const int bin = std::clamp ((int) ((x * 0.5f + 0.5f) * (float) LevelMeters::bins), 0, LevelMeters::bins - 1);
    auto& raw = levels.raw[(size_t) bin];
    raw.store (raw.load (std::memory_order_relaxed) + 1.0f, std::memory_order_relaxed);
}

void AudioEngine::updateHistogramDisplay (bool enabled, int numSamples, double sampleRate) noexcept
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

} // namespace shaper
