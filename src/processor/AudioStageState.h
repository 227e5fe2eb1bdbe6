#pragma once

#include "chain/FrameSet.h"
#include "curve/CurveModel.h"
#include "processor/StageGridState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace shaper
{

/*  The audio side's own state of one stage: the curves it bakes from, the symmetry values the
    renderer uses, and the take-over and rebake flags. Written on the audio thread after
    construction; `runRecordCount` and `forceTables` are also read or raised by the message thread. */
struct AudioStageState
{
    std::array<model::CurveModel, 2> audioModels;
    /** Run records preallocated in each audio model; read by the publication. */
    std::array<std::atomic<int>, 2> runRecordCount{};
    std::uint8_t updateDeferred = 0;
    std::atomic<std::uint8_t> forceTables{ 0 };
    std::uint8_t gridActive = 0;
    /** A frame-grid rebuild was asked for in the current engine step. */
    std::uint8_t gridRebuild = 0;
    float audioSymW = 0.0f;
    float audioQcColl = 0.0f;
    std::int32_t audioGeneration = 0;
    std::int32_t lastBankRevision = 0;
    std::array<std::uint8_t, 2> rebakeRequested{};
    std::array<std::uint8_t, 2> rebakePending{};
    std::array<float, 2> rebakeGlide{ -1.0f, -1.0f };
    float rebakeChanInd = 0.0f;
    std::array<std::uint8_t, 2> audioAsymmetric{};

    // Frame-grid playback. The set is created on the message thread (owned by the storage member,
    // announced through the atomic) and then only written here; the hand-over mirror tells the
    // message side how far the set has been baked (the applied mask, or -1 when complete).
    std::unique_ptr<FrameSet> gridFrameSetStorage;
    std::atomic<FrameSet*> gridFrameSet{ nullptr };
    std::atomic<std::int32_t> gridHandedOver{ 0 };
    std::uint16_t gridApplied = 0;
    std::uint8_t gridComplete = 0;
    std::int32_t gridSteps = 0;
    std::int32_t gridBankRevision = 0;
    GridPosition gridPosition;

    bool hasPendingRebake() const noexcept { return rebakePending[0] != 0 || rebakePending[1] != 0; }
};

} // namespace shaper
