#pragma once

#include "chain/CurvePlayer.h"
#include "curve/CurveModel.h"
#include "engine/StageAudioRate.h"
#include "engine/StageId.h"
#include "processor/AudioStageState.h"
#include "processor/StageCurveRecord.h"
#include "processor/StageFrames.h"
#include "processor/StageSmoothing.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

// The model half of a stage's record: its identity, the curve layers and frames the editor edits,
// the edit bookkeeping and the grid synchronisation's notes. Owned by the stage area (one per stage
// for the processor's whole life); written on the message thread under the edit lock. The audio
// thread reads the identity and `cellExists` only; everything else reaches it through the
// published hand-overs of the audio half.
struct StageModelRecord
{
    int stageId = -1;
    int audioId = -1;
    int columnIndex = 0;
    int rowIndex = 0;
    const char* prefix = "";
    bool secondLayerSeeding = true;
    std::array<bool, 2> curveDirty{ false, false };
    std::array<bool, 2> asymmetric{ false, false };
    std::atomic<bool> cellExists{ false }; // read by the audio thread while the message thread creates cells

    /** Curve layers A and B: the model the message thread edits. */
    std::array<model::CurveModel, 2> layers;
    /** The frame banks; only `currentBank` and the taking end of the exchange are the audio side's. */
    StageFrames frames;
    /** Bumped by a state restore; records of an older generation are dropped by the audio side. */
    std::int32_t loadGeneration = 0;
    /** The stage plays its frame bank by grid position (message side's view). */
    bool gridMode = false;
    GridHandover gridHandover;
    GridBookkeeping gridBookkeeping;
};

// The audio half of a stage's record: the curve players, the audio side's own curve state, the
// audio-rate algorithms, the per-block smoothing and the curve hand-over from the model half.
// Owned by the stage area beside its model half; used by the audio thread after prepare (prepare
// and resets on the message thread run while no block does). The message thread only publishes
// into `curvePublication` and raises the flags `AudioStageState` names as shared.
struct StageAudioRecord
{
    StageSmoothing smoothing;
    /** The audio side's two curve players (layer A, then the second curve as heard). Their frame
        sets are allocated with the stage's other frame storage, once layer A saves two frames. */
    std::array<CurvePlayer, 2> players{ { CurvePlayer (CurvePlayer::FrameSets::onDemand),
                                          CurvePlayer (CurvePlayer::FrameSets::onDemand) } };
    AudioStageState audio;
    /** The audio-rate algorithms' processors, settings and caches (audio side). */
    StageAudioRate audioRate;
    StageCurvePublication curvePublication;
};

// Everything the processor keeps per grid stage: both halves, so that a record reads as one.
struct StageRecord : StageModelRecord, StageAudioRecord
{
};

// One grid column: its three stage records (rows 1-3) and the column's band bookkeeping (the
// column's band split is the audio engine's).
struct ColumnBlock
{
    std::array<StageRecord, numRows> stages;
    int bandCount = 1;
    int lastSyncedBandCount = 1;
    int lastAppliedBandCount = 1;
    bool bandChanged = false;
    int splitOriginRow = 1;
};

// The stage area of the processor: four columns and the lookup from StageId to record, which is a
// constant table so that walking it in StageId order visits every stage once.
class StageArea
{
public:
    StageArea();

    StageRecord& stage (int stageId) noexcept;
    const StageRecord& stage (int stageId) const noexcept;

    /** Gives each record its stage id, prefix, column and row, seeding flag and cell flag. */
    void assignIdentities() noexcept;

    std::array<ColumnBlock, numColumns> columns;
    std::array<int, numColumns> columnBandCounts{ 1, 1, 1, 1 };
};

/** 20 log10 (gain), never below the floor; the floor for gains of 0 or less. */
float gainToDecibels (float gain, float floorDb) noexcept;

} // namespace shaper
