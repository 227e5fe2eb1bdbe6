/*
 * Holds values for one curve and key at a time; claim empties the memo by raising the generation,
 * which leaves the slots untouched because older entries then no longer match.
 */
#include "curve/BaseLayerMemo.h"

#include <cstring>

namespace shaper::model
{

BaseLayerMemo::BaseLayerMemo()
    : slots (new Slot[(std::size_t) slotCount]())
{
}

void BaseLayerMemo::claim (const CurveModel* curve, std::uint64_t key) noexcept
{
    if (owner == curve && ownerKey == key)
        return;
    owner = curve;
    ownerKey = key;
    if (++generation == 0)
    {
        // After 2^32 claims the oldest generations come round again: forget every slot once.
        for (int i = 0; i < slotCount; ++i)
            slots[(std::size_t) i].generation = 0;
        // Restarting at 1 keeps 0 free as the mark of an unfilled slot.
        generation = 1;
    }
}

int BaseLayerMemo::keptCount() const noexcept
{
    int count = 0;
    for (int i = 0; i < slotCount; ++i)
        count += slots[(std::size_t) i].generation == generation ? 1 : 0;
    return count;
}

std::uint32_t BaseLayerMemo::bitsOf (float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

} // namespace shaper::model
