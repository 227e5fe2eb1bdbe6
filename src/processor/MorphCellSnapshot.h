#pragma once

#include "chain/FrameBank.h"
#include "processor/SlotExchange.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace shaper
{

constexpr int morphCellCount = 16;

/*  One morphable parameter as the morph blend reads it: its index, class, an extra word and its
    value in each of the sixteen cells. */
struct MorphParamItem
{
    std::int32_t parameterIndex = 0;
    std::uint8_t morphClass = 0;
    std::int32_t extra = 0;
    std::array<float, morphCellCount> cellValues{};
};

/*  What the audio side reads of the sixteen morph cells. Owned by the processor's snapshot list,
    filled on the message thread while it is the exchange's back slot, read by the audio side. */
struct MorphCellSnapshot
{
    std::array<std::uint8_t, morphCellCount> hasState{};
    std::int32_t filledCount = 0;
    std::uint8_t morphHeld = 0;
    std::array<const CurveTable*, morphCellCount> cellTables{};
    std::vector<MorphParamItem> paramItems;
    std::array<std::vector<float>, morphCellCount> cellFloats;
    std::array<std::vector<std::uint8_t>, morphCellCount> cellBytes;
    std::uint32_t paramMask = 0;
    std::uint64_t cellsRevision = 0;
    std::int32_t snapshotSequence = 0;
    /** Per cell its present stages (bit i for stage i) and its columns' band counts 1-3. */
    std::array<std::uint32_t, morphCellCount> presence{};
    std::array<std::array<int, 4>, morphCellCount> bandCounts{};
    /** The OR of the filled cells' presence masks. */
    std::uint32_t presenceUnion = 0;
};

/*  The processor's morph cells as far as their publication needs them, the snapshots and their
    exchange, and the table sets retired until the audio side has moved past them. Everything but
    `morphSeenSequence` and the consumer side of the exchange belongs to the message thread. */
struct MorphCells
{
    struct Retired
    {
        std::uint32_t retiredAt = 0;
        StageCurveTables tables;
    };

    std::array<std::uint8_t, morphCellCount> hasState{};
    std::array<StageCurveTables, morphCellCount> cellTables;
    std::uint8_t morphHeld = 0;
    std::vector<MorphParamItem> preparedItems;
    std::array<std::vector<float>, morphCellCount> preparedFloats;
    std::array<std::vector<std::uint8_t>, morphCellCount> preparedBytes;
    std::uint32_t paramMask = 0;
    std::uint64_t cellsRevision = 0;
    std::array<std::uint32_t, morphCellCount> presence{};
    std::array<std::array<int, 4>, morphCellCount> bandCounts{};
    std::uint32_t presenceUnion = 0;

    std::vector<std::unique_ptr<MorphCellSnapshot>> snapshots;
    SlotExchange<MorphCellSnapshot*> exchange;
    std::int32_t morphSequence = 0;
    /** [written by the audio side] The snapshotSequence of the snapshot it holds, 0 for none. */
    std::atomic<std::int32_t> morphSeenSequence{ 0 };
    /** [audio thread] The snapshot the audio side holds. */
    const MorphCellSnapshot* current = nullptr;
    std::uint64_t morphHash = 0;
    bool published = false;
    std::vector<Retired> retiredCellTables;
};

} // namespace shaper
