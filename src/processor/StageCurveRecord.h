#pragma once

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "processor/SlotExchange.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

/*  One publication of a stage's two curves: copies of both layers, the baked tables (layer A, and
    the second curve as heard: A and B mixed by "chanInd"), their glides and what the audio side
    needs to apply them. Held inline in the stage's record exchange; filled on the message thread
    while it is the back slot, read by the audio side's take-over once taken. */
struct StageCurveRecord
{
    /** Only ever copied into; the publisher reserves their storage as it first fills them. */
    std::array<model::CurveModel, 2> models{ { model::CurveModel (model::CurveModel::Room::contents),
                                               model::CurveModel (model::CurveModel::Room::contents) } };
    CurveTable tableA;
    CurveTable tableB;
    std::uint8_t hasTableA = 0;
    std::uint8_t hasTableB = 0;
    float glideA = -1.0f;
    float glideB = -1.0f;
    std::uint8_t asymmetricA = 0;
    std::uint8_t asymmetricB = 0;
    float chanInd = 0.0f;
    std::uint8_t gridMode = 0;
    float symW = 1.0f;
    float qcColl = 0.0f;
    std::int32_t loadGeneration = 0;
    std::int32_t bankRevision = 0;
    std::int32_t recordSequence = 0;
    /** The audio side copies the models outright and rebuilds both tables (an engine reseed). */
    std::uint8_t resetMark = 0;
};

/*  A stage's curve publication channel: the exchange, the sequence numbers of what was published
    and taken, and what the last publication carried (for carrying untaken tables forward). */
struct StageCurvePublication
{
    SlotExchange<StageCurveRecord> exchange;
    std::int32_t publishedSequence = 0;
    /** [written by the audio side] The recordSequence of the record last applied. */
    std::atomic<std::int32_t> consumedSequence{ 0 };
    bool lastHasTableA = false;
    bool lastHasTableB = false;
    float lastGlideA = -1.0f;
    float lastGlideB = -1.0f;
    bool lastResetMark = false;
};

} // namespace shaper
