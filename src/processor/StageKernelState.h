#pragma once

#include "engine/StageId.h"
#include "processor/StageEq.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace shaper
{

// What the processor keeps for the stage kernel between blocks beyond the stage records: the 24
// stage EQ sides with their request flags, the lookahead rings of the stages and the sidechain
// ring, the stereo glides' primed flag and the selected stage's level histogram. Rings and engines
// are made on the message thread and published through atomics; everything else is audio side.
struct StageKernelState
{
    static constexpr int eqSides = 2 * numStages;
    static constexpr int histogramBins = 256;

    // EQ sides: 0-11 the main EQs, 12-23 the pre EQs, by StageId. The pre-EQ stage mask they keep
    // is the frame state's.
    std::array<StageEq, eqSides> eq;
    std::array<bool, numStages> stageEqActive{};
    std::atomic<std::uint8_t> eqCommitRequested{ 0 };
    std::atomic<std::uint8_t> eqRefreshPending{ 1 };
    /** [any thread] Bit per side whose engine the message thread is asked to make: raised by a
        side's sync and by the audio half's `requestStageEqEngine`, served by the tick. */
    std::atomic<std::uint32_t> eqEngineRequestMask{ 0 };

    // Lookahead rings, one per stage and channel, all of the prepared capacity; a column's rings
    // are read only once its bit is set in the frame state's lookahead mask.
    std::mutex lookaheadMutex;
    int ringCapacity = 0;
    std::array<std::array<std::vector<float>, 2>, numStages> stageRings;
    std::array<std::array<int, 2>, numStages> stageRingWrite{};

    // The sidechain ring, complete before `sidechainRingAllocated` is stored (release).
    std::vector<float> sidechainRing;
    int sidechainWrite = 0;
    std::atomic<bool> sidechainRingAllocated{ false };
    /** The chunk's base-rate sidechain samples (non-finite ones as 0), or null without one. */
    const float* sidechainBlock = nullptr;

    /** The editor wants the stage meters; read once per block. */
    std::atomic<std::uint8_t> metersWanted{ 0 };

    bool glidesPrimed = false;
    /** "ZEMRA_OVER_LEGACY_SIGN", read once at construction. */
    bool legacySign = false;

    // Level histogram of the selected stage (-1: none).
    int histogramStage = -1;
    bool histogramOn = false;
    std::array<std::uint32_t, histogramBins> histogram{};

    /** Adds a finite value of at least 1e-4 in magnitude of the selected stage to its bin. */
    void recordStageHistogram (int stage, float value) noexcept;
};

} // namespace shaper
