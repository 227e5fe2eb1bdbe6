#pragma once

#include <cstdint>
#include <vector>

namespace shaper::analysis
{

// The five points the analysis taps can show: the engine's input, the probed stage's input,
// shaped signal and output, and the engine's output.
enum TapPoint : std::int32_t
{
    engineInput = 0,
    stageInput = 1,
    stageShaped = 2,
    stageOutput = 3,
    engineOutput = 4
};

// The processor's analysis-feed state, as far as the stage probe uses it: the editor's tap choice,
// the probe's tap arrays, its input history and its per-block figures. One per processor; prepare
// sizes it while no block renders, the renderer and the stage probe fill it on the audio thread,
// and the editor writes only its choice fields.
struct TapFeed
{
    static constexpr int noStage = -1;

    /** [message thread, no block rendering] Sizes the probe tap arrays for the largest block and
        the history for the lookahead the rate allows, all cleared. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Whether a tap point reads the probe arrays (1, 2 or 3). */
    static bool isProbePoint (std::int32_t point) noexcept { return point >= stageInput && point <= stageOutput; }

    // The editor's choice.
    bool feedWanted2 = false;
    bool feedWanted4 = false;
    std::int32_t probeStageRequest = noStage;
    std::int32_t tapA = engineInput;
    std::int32_t tapB = engineOutput;
    std::int32_t tap2 = engineInput;

    // Probe tap arrays, one value per host-rate sample: input, shaped and output pairs.
    std::vector<float> stageInputLeft, stageInputRight;
    std::vector<float> stageShapedLeft, stageShapedRight;
    std::vector<float> stageOutputLeft, stageOutputRight;

    // The probed stage's input history, long enough for its lookahead.
    std::vector<float> historyLeft, historyRight;
    std::int32_t historyMask = 0;
    std::int32_t historyIndex = 0;

    // Per block.
    std::int32_t probeStage = noStage;
    bool probeWanted = false;
    std::int32_t probeCount = 0;
    std::int32_t decimationCounter = 0;
    float probeLatency = 0.0f;
    float probeLatencyBase = 0.0f;

    /** The probe tap arrays' length (0 before prepare). */
    int probeCapacity() const noexcept { return (int) stageInputLeft.size(); }
};

} // namespace shaper::analysis
