#pragma once

#include "curve/CurveModel.h"

#include <array>
#include <cstdint>

namespace shaper
{

/*  The audio side's merge target for curve take-overs and the time of the current engine step.
    One per curve bridge, made with the processor; audio thread only. */
struct SyncScratch
{
    std::array<model::CurveModel, 2> curves{ { model::CurveModel (model::CurveModel::Room::contents),
                                               model::CurveModel (model::CurveModel::Room::contents) } };
    /** Audio-clock time at which frames made in the current engine step become due. */
    double stepTime = 0.0;
    /** Morph blending was active at the last application made on the audio thread. */
    std::uint8_t morphBlendSeen = 0;
};

} // namespace shaper
