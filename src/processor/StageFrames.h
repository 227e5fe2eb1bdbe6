#pragma once

#include "chain/FrameBank.h"
#include "curve/CurveModel.h"
#include "processor/SlotExchange.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace shaper
{

/*  What a stage's frame-bank publication depends on: when it equals the last published one, the
    publication is skipped. */
struct FrameSignature
{
    std::int32_t framesRevision = 0;
    int frameCount = 0;
    bool hasGhost = false;
    std::int32_t ghostRevision = 0;
    float ghostX = 0.0f;
    float ghostY = 0.0f;
    int ghostCell = -1;
    bool anySaved = false;

    bool operator== (const FrameSignature& other) const noexcept
    {
        return framesRevision == other.framesRevision && frameCount == other.frameCount && hasGhost == other.hasGhost &&
               ghostRevision == other.ghostRevision && ghostX == other.ghostX && ghostY == other.ghostY &&
               ghostCell == other.ghostCell && anySaved == other.anySaved;
    }
};

/*  A stage's ghost: a copy of its layer-A curve pinned at the frame-grid position where it was
    captured (gridX the column, gridY the row, 0 at the top), the saved cell it takes the place of
    (-1 for none), whether it does, and a stamp raised at every capture and shape-setting change.
    Message thread only. */
struct StageGhost
{
    std::unique_ptr<model::CurveModel> curve;
    std::int32_t editRevision = 0;
    float gridX = 0.0f;
    float gridY = 0.0f;
    int cell = -1;
    bool snapped = false;
    std::int32_t stamp = 0;
    std::int32_t bakedStamp = 0;
    /** The ghost's cached baked table. */
    CurveTable table;
};

/*  The frame side of one stage: the banks it owns (created on the message thread, at most three,
    freed with the stage), the exchange that hands them to the audio side, the bank the audio side
    plays, the ghost, and the storage the frame grid needs. Everything but `currentBank` and the
    consumer side of `bankExchange` belongs to the message thread. */
struct StageFrames
{
    std::vector<std::unique_ptr<FrameBank>> banks;
    SlotExchange<FrameBank*> bankExchange;
    /** [audio thread] The bank last taken over; null until the first one arrives. */
    const FrameBank* currentBank = nullptr;

    FrameSignature publishedSignature;
    bool signatureStored = false;
    bool everPublished = false;
    int bankCounter = 0;
    /** Publications on the audio thread that found no bank in the back slot. */
    std::atomic<int> bankMisses{ 0 };

    StageGhost ghost;
    /** The frame grid's sixteen tables with empty cells filled from the saved frames. */
    std::unique_ptr<FrameSet> gridFrameTables;
    /** The frame-bake scratch: a buffer of one table's values and a curve to bake frames with. */
    std::vector<float> frameBakeBuffer;
    std::unique_ptr<model::CurveModel> frameMorphScratch;
};

} // namespace shaper
