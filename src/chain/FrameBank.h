#pragma once

#include "chain/CurveTable.h"
#include "chain/FrameSet.h"

#include <cstdint>
#include <memory>

namespace shaper
{

/*  One stage's frame grid as the audio side plays it: sixteen frame tables (cell x + 4y), the ghost's
    table and where the ghost sits, and what of the grid is saved. Owned by the stage's bank list and
    handed to the audio thread through the stage's slot exchange; filled on the message thread while
    it is the exchange's back slot, read only by the audio side once published. */
struct FrameBank
{
    FrameSet frames;
    CurveTable ghostTable;
    int hasGhost;
    float ghostX;
    float ghostY;
    int ghostCell;
    int savedCount;
    int slotCount;
    std::uint8_t anySaved;
    std::uint16_t savedMask;
    int sequence;

    /** [message thread] A bank of sixteen identity frames, an identity-flagged zero ghost table, no
        ghost (cell -1) and nothing saved. Allocates; never called on the audio thread. */
    static std::unique_ptr<FrameBank> create();
};

/*  The 24 baked tables of one morph cell: table 2s + l for stage s in StageId order and layer l
    (0 for A, 1 for B). The holder frees the block on destruction. */
constexpr int stageCurveTableCount = 24;
using StageCurveTables = std::unique_ptr<CurveTable[]>;

/** [message thread] Allocates the 24-table block into the holder, every table zeroed with its
    identity flag set, and returns the holder. */
StageCurveTables& makeStageCurveTables (StageCurveTables& holder);

} // namespace shaper
