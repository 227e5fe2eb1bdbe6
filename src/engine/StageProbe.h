#pragma once

#include "engine/StageId.h"
#include "engine/StereoBoundary.h"
#include "eqkit/TapFeed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace shaper
{

// The stage probe of the metered middle-row variant (renderMeteredProbe): every middle-row stage
// goes through a probe-aware call, and the probe stage's input (delayed by its lookahead), shaped
// signal and output are written into the tap feed once per host-rate sample, turned back to left
// and right by the probe matrix. Filled per block by the kernel and run per oversampled sample on
// the audio thread; borrows the tap feed. No allocation, no lock.
struct StageProbe
{
    static constexpr int stages = 12;
    static constexpr int columns = 4;

    analysis::TapFeed* feed = nullptr;
    int period = 1;   // oversampled samples per host-rate sample
    int capacity = 0; // host-rate samples of the block
    bool stereo = true;
    std::array<int, stages> stageLookahead{};
    std::array<int, columns> columnLookahead{};
    std::array<bool, stages> passBy{};
    std::array<bool, stages> cellCreated{};
    std::uint32_t preEqMask = 0;
    std::array<float, 4> probeMatrix{ 1.0f, 0.0f, 0.0f, 1.0f };
    StereoBoundary column1To2, column2To3;
    std::array<float, 2> inputPeak{ 0.0f, 0.0f };

    /** [audio thread] The latency of the probe taps in host-rate samples: the column lookaheads
        left of the probe stage's column plus the larger of the stage's and its column's, divided by
        the factor, plus the base. */
    static float probeLatency (int probeColumn, int stageLookaheadSamples, const int* columnLookaheads, int factor,
                               float base) noexcept
    {
        int sum = 0;
        for (int column = 0; column < probeColumn; ++column)
            sum += columnLookaheads[column];
        sum += std::max (stageLookaheadSamples, columnLookaheads[probeColumn]);
        return (float) sum / (float) std::max (1, factor) + base;
    }

    /** [audio thread] Records one oversampled sample of the probe stage: the history advances on
        every call, and a point is written on the first sample of each period while the block has
        room for it. */
    void writeProbe (int column, int stage, const float* input, const float* shaped, const float* output) noexcept
    {
        auto& f = *feed;
        const int delay = std::max (stageLookahead[(size_t) stage], columnLookahead[(size_t) column]);
        const int w = f.historyIndex;
        f.historyLeft[(size_t) w] = input[0];
        f.historyRight[(size_t) w] = stereo ? input[1] : input[0];
        f.historyIndex = (w + 1) & f.historyMask;

        const int phase = f.decimationCounter;
        f.decimationCounter = phase + 1 == period ? 0 : phase + 1;
        if (phase != 0)
            return;
        const int n = f.probeCount;
        if (n >= capacity)
            return;

        // A lookahead beyond the history reads the oldest sample it holds.
        const int j = (w - std::min (f.historyMask, delay)) & f.historyMask;
        const float hl = f.historyLeft[(size_t) j];
        const float hr = f.historyRight[(size_t) j];
        const float sl = shaped[0], sr = stereo ? shaped[1] : shaped[0];
        const float ol = output[0], orr = stereo ? output[1] : output[0];
        f.probeCount = n + 1;

        const auto& m = probeMatrix;
        f.stageInputLeft[(size_t) n] = m[0] * hl + m[1] * hr;
        f.stageInputRight[(size_t) n] = m[2] * hl + m[3] * hr;
        f.stageShapedLeft[(size_t) n] = m[0] * sl + m[1] * sr;
        f.stageShapedRight[(size_t) n] = m[2] * sl + m[3] * sr;
        f.stageOutputLeft[(size_t) n] = m[0] * ol + m[1] * orr;
        f.stageOutputRight[(size_t) n] = m[2] * ol + m[3] * orr;
    }

    /** [audio thread] The probe-aware stage call of one cell. calls.preEq (stage, left, right)
        runs a stage's pre EQ; calls.runStage (stage, column, row, left, right, shaped) runs the
        stage and, when shaped is not null, stores the shaped pair right after the stage step. */
    template <typename Calls>
    void runStageProbed (int column, int row, float& left, float& right, Calls& calls) noexcept
    {
        const int stage = stageAt (column + 1, row + 1);
        if (stage < 0)
            return;
        const bool preEq = (preEqMask >> stage & 1u) != 0;
        if (stage != feed->probeStage)
        {
            if (passBy[(size_t) stage])
                return;
            if (preEq)
                calls.preEq (stage, left, right);
            calls.runStage (stage, column, row, left, right, nullptr);
            return;
        }

        const float input[2] = { left, right };
        float shaped[2] = { left, right };
        if (!passBy[(size_t) stage])
        {
            if (preEq)
                calls.preEq (stage, left, right);
            calls.runStage (stage, column, row, left, right, shaped);
        }
        const float output[2] = { left, right };
        writeProbe (column, stage, input, shaped, output);
    }

    /** [audio thread] One sample of renderMeteredProbe: the metered middle-row path with every
        cell through the probe-aware call. */
    template <typename Calls>
    void meteredProbeSamplePath (float& left, float& right, Calls& calls) noexcept
    {
        // A NaN never raises the peak.
        inputPeak[0] = std::max (inputPeak[0], std::abs (left));
        if (stereo)
            inputPeak[1] = std::max (inputPeak[1], std::abs (right));

        if (cellCreated[c1r2])
            runStageProbed (0, 1, left, right, calls);
        if (stereo)
            column1To2.apply (left, right);
        runStageProbed (1, 1, left, right, calls);
        if (stereo)
            column2To3.apply (left, right);
        if (cellCreated[c3r2])
            runStageProbed (2, 1, left, right, calls);
        if (cellCreated[c4r2])
            runStageProbed (3, 1, left, right, calls);
    }

    /** [audio thread] renderMeteredProbe's sample loop over a block in place (channel 0, and 1 in
        stereo); the probe latency is set first when a stage is probed. */
    template <typename Calls>
    void renderMeteredProbe (float* const* channels, int numSamples, int factor, Calls& calls) noexcept
    {
        if (feed->probeStage >= 0 && feed->probeStage < stages)
            feed->probeLatency =
                probeLatency (stageColumnDigit (feed->probeStage) - 1, stageLookahead[(size_t) feed->probeStage],
                              columnLookahead.data(), factor, feed->probeLatencyBase);
        for (int i = 0; i < numSamples; ++i)
        {
            float left = channels[0][i];
            float right = stereo ? channels[1][i] : 0.0f;
            meteredProbeSamplePath (left, right, calls);
            channels[0][i] = left;
            if (stereo)
                channels[1][i] = right;
        }
    }
};

} // namespace shaper
