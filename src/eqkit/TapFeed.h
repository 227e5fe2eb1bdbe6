#pragma once

#include "eqkit/TapRing.h"

#include <array>
#include <atomic>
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

// The processor's analysis-feed state: the editor's tap choice, the two rings towards the editor
// with their staging arrays and alignment lines, the probe's tap arrays, its input history and its
// per-block figures. One per processor; prepare sizes it while no block renders (the editor's
// reads are held off meanwhile), the renderer and the stage probe fill it on the audio thread, and
// the editor writes only its choice fields (relaxed atomics, read once per block).
struct TapFeed
{
    static constexpr int noStage = -1;
    static constexpr int alignLength = 16384;
    static constexpr int minimumRingCapacity = 16384;

    /** [message thread, no block rendering] Sizes the probe tap arrays, the staging arrays and
        the engine-input copy for the largest block and the history for the lookahead the rate
        allows, all cleared; empties the alignment lines; a ring capacity that changes resizes both
        rings (emptied) while the readers are held off, an unchanged one keeps their contents. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** [message thread] The editor's reads of the two rings (0 while a prepare resizes them). */
    int read2 (float* tap, float* output, int n) noexcept
    {
        return ring2.read2 (tap, output, n, readerPause, readerActive);
    }
    int read4 (float* aLeft, float* aRight, float* bLeft, float* bRight, int n) noexcept
    {
        return ring4.read4 (aLeft, aRight, bLeft, bRight, n, readerPause, readerActive);
    }

    /** [audio thread] The block as it enters the stage engine (a mono block copies its left
        channel twice); nothing when it is longer than the copy. */
    void copyEngineInput (const float* const* channels, int numChannels, int count) noexcept;

    /** The staging arrays' length: the longest block a ring is fed. */
    int stagingCapacity() const noexcept { return (int) staging2[0].size(); }

    TapRing ring2{ 2 };
    std::array<std::vector<float>, 2> staging2;
    std::int32_t appliedCapacity = 0;
    std::atomic<bool> readerPause{ false };
    std::atomic<bool> readerActive{ false };
    TapRing ring4{ 4 };
    std::array<std::vector<float>, 4> staging4;

    /** Whether a tap point reads the probe arrays (1, 2 or 3). */
    static bool isProbePoint (std::int32_t point) noexcept { return point >= stageInput && point <= stageOutput; }

    // The editor's choice.
    std::atomic<bool> feedWanted2{ false };
    std::atomic<bool> feedWanted4{ false };
    std::atomic<std::int32_t> probeStageRequest{ noStage };
    std::atomic<std::int32_t> tapA{ engineInput };
    std::atomic<std::int32_t> tapB{ engineOutput };
    std::atomic<std::int32_t> tap2{ engineInput };

    // Probe tap arrays, one value per host-rate sample: input, shaped and output pairs.
    std::vector<float> stageInputLeft, stageInputRight;
    std::vector<float> stageShapedLeft, stageShapedRight;
    std::vector<float> stageOutputLeft, stageOutputRight;

    // The engine-input copy (tap 0).
    std::vector<float> engineInputLeft, engineInputRight;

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

    // The alignment lines (the ring2 tap, then tapA left and right, tapB left and right) and their
    // shared write index.
    std::array<std::vector<float>, 5> alignDelay;
    std::int32_t alignIndex = 0;

    /** The probe tap arrays' length (0 before prepare). */
    int probeCapacity() const noexcept { return (int) stageInputLeft.size(); }
};

/** [audio thread] Once per host block, after its output is final: the taps the editor chose,
    each delayed to line up with the output (latency: the block's total in host samples), into
    ring2 (feed2) and ring4 (feed4); the alignment index moves on by count. output holds the
    block's channels (one or two). A block longer than a ring's staging arrays feeds no ring. */
void feedBlock (TapFeed& feed, const float* const* output, int numChannels, int count, float latency, bool feed2,
                bool feed4) noexcept;

} // namespace shaper::analysis
