#pragma once

#include "curve/SegmentRecipe.h"

#include <cstdint>

namespace shaper::model
{

// One node of a curve: its position, its per-node shaping, its link to a partner node on the other
// layer, its identity, and (inherited) the recipe of the segment to its right (the last node's
// recipe is stored but never drawn). Copied and compared as a whole; owned by a CurveModel.
// The member defaults are those of a freshly inserted node.
struct CurveNode : SegmentRecipe
{
    float x = 0.0f;
    float y = 0.0f;
    float skew = 0.5f;
    float squeeze = 0.5f;
    std::int32_t link = 0;
    std::uint32_t uid = 0;
    std::uint8_t xlock = 0;
    std::uint8_t shapeStay = 0;

    /** Takes another node's position and per-node shaping (smoothing, hardness, tilt, skew, squeeze
        and bypass), keeping this node's identity, link and segment recipe. */
    void copyPositionAndShapingFrom (const CurveNode& other) noexcept
    {
        x = other.x;
        y = other.y;
        smooth = other.smooth;
        hardness = other.hardness;
        tilt = other.tilt;
        skew = other.skew;
        squeeze = other.squeeze;
        bypass = other.bypass;
    }

    const SegmentRecipe& recipe() const noexcept { return *this; }
    SegmentRecipe& recipe() noexcept { return *this; }
};

} // namespace shaper::model
