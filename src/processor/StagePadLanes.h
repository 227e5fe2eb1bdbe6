#pragma once

#include "params/PadLaneParam.h"
#include "processor/LiveControlTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace shaper
{

// One pad lane of a stage: its host parameter and the bookkeeping of the polls, the write-back and
// the host-move guard. The parameter and raw value pointers are set once while binding, before any
// listener is registered; every other field crosses threads (host automation, the audio thread's
// poll, the message thread's write-back) and is a relaxed atomic.
struct PadLaneRecord
{
    padlane::LaneParam* parameter = nullptr;
    std::atomic<float>* raw = nullptr;
    std::atomic<float> seenModel{ 0.0f };
    std::atomic<float> seenAudio{ 0.0f };
    std::atomic<std::uint64_t> route{ 0 };
    std::atomic<std::uint8_t> changed{ 0 };
    std::atomic<std::uint8_t> hostMoved{ 0 };
    std::atomic<std::int32_t> hostStamp{ 0 };
    std::atomic<float> pushed{ std::numeric_limits<float>::quiet_NaN() };
};

// The pad side of one stage: its 80 lanes (index pad x 16 + side x 8 + lane), the hand-on counts of
// its two curve layers, its engine-sync flag and the live control tables of both layers.
struct StagePadLanes
{
    static constexpr int laneIndex (int pad, int side, int lane) noexcept
    {
        return pad * padlane::numSides * padlane::numLanes + side * padlane::numLanes + lane;
    }

    std::array<PadLaneRecord, padlane::lanesPerStage> lanes{};
    std::array<std::atomic<std::int32_t>, 2> handOn{};
    std::atomic<std::uint8_t> engineSync{ 0 };
    std::array<LiveControlTable, 2> live;
};

} // namespace shaper
