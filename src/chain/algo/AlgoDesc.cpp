/*
 * Tells which faces an algorithm fits, which of its controls follow a warp lane and what its
 * neutral values are. finalise turns the lane keys into laneCache; isLaneControl reads that cache
 * and looks the key up itself while an entry is still unresolved. neutralSet asks each used
 * control for its neutral, and neutralValueTable gathers those answers for a view of descriptors.
 */
#include "chain/algo/AlgoDesc.h"

#include "chain/algo/WarpLanes.h"

#include <algorithm>

namespace shaper::algo
{

namespace
{
    int usedControls (const AlgoDesc& desc) noexcept
    {
        // A controlCount outside 0..8 is cut to the array size, so loops over the used controls
        // stay inside controls and laneCache.
        return std::clamp (desc.controlCount, 0, maxControls);
    }
} // namespace

bool AlgoDesc::fitsFace (int faceKind) const noexcept
{
    if (faceKind == ringFaceKind)
        return segmentRecipe != 0 && padPlacement == 0;
    return segmentRecipe != 0 ? padPlacement != 0 : placement == placementTableWide;
}

void AlgoDesc::finalise() noexcept
{
    const int used = usedControls (*this);

    for (int i = 0; i < maxControls; ++i)
        laneCache[(std::size_t) i] = (std::int8_t) (i < used ? warpLaneIndex (controls[(std::size_t) i].laneKey) : -1);
}

bool AlgoDesc::isLaneControl (int index) const noexcept
{
    if (index < 0 || index >= usedControls (*this))
        return false;

    const auto& control = controls[(std::size_t) index];

    if (control.hasNeutral == 0)
    {
        const int cached = laneCache[(std::size_t) index];
        const int lane = cached == unresolvedLane ? warpLaneIndex (control.laneKey) : cached;

        if (lane >= 0 && lane < warpLaneCount)
            return true;
    }

    // Outside the segment recipes a control without a lane key counts as well, even when it has an
    // explicit neutral.
    return segmentRecipe == 0 && control.laneKey == nullptr;
}

void AlgoDesc::neutralValues (float* out) const noexcept
{
    const int used = usedControls (*this);

    for (int i = 0; i < maxControls; ++i)
        out[i] = i < used ? controls[(std::size_t) i].neutralValue() : 0.0f;
}

void AlgoDesc::neutralSet (std::uint8_t& mask, float* out) const noexcept
{
    const int used = usedControls (*this);

    // Bits are only added, so the caller starts with a mask of 0; neutrals on controls 0 and 2
    // alone give 5.
    for (int i = 0; i < used; ++i)
        if (controls[(std::size_t) i].neutralIfAny (out[i]))
            mask = (std::uint8_t) (mask | (1u << i));
}

NeutralTable neutralValueTable (AlgoView view) noexcept
{
    NeutralTable table;
    // A negative count gives an empty table, and descriptors from index 64 on are left out.
    const int count = std::min (std::max (view.count, 0), NeutralTable::maxDescriptors);

    for (int d = 0; d < count; ++d)
        view[d].neutralSet (table.masks[(std::size_t) d], table.values[(std::size_t) d].data());

    return table;
}

const char* categoryName (std::int32_t category) noexcept
{
    switch (category)
    {
    case (std::int32_t) AlgoCategory::shape:
        return "SHAPE";
    case (std::int32_t) AlgoCategory::fold:
        return "FOLD";
    case (std::int32_t) AlgoCategory::tame:
        return "TAME";
    case (std::int32_t) AlgoCategory::texture:
        return "TEXTURE";
    case (std::int32_t) AlgoCategory::motion:
        return "MOTION";
    case (std::int32_t) AlgoCategory::window:
        return "WINDOW";
    case (std::int32_t) AlgoCategory::afterCurve:
        return "AFTER CURVE";
    default:
        return "UNSORTED";
    }
}

} // namespace shaper::algo
