#pragma once

#include <cstdint>
#include <memory>

namespace shaper::model
{

class CurveModel;

/** The base layer of one curve at single inputs, as the edge analysis of a bake asks for it: a
    direct-mapped memo keyed like the scratch's table points (the curve's shape hash and identity),
    so that a later bake of a curve whose nodes have not moved reads the values its bisections met
    before instead of evaluating the nodes again. Owned by a BakeScratch; used by the thread that
    holds the scratch in a bake scope. Allocated with the scratch; nothing here allocates after. */
struct BaseLayerMemo
{
    static constexpr int slotBits = 11;
    static constexpr int slotCount = 1 << slotBits;

    struct Slot
    {
        std::uint32_t inputBits = 0;
        std::uint32_t generation = 0; // the memo's generation when filled; 0 is never current
        float value = 0.0f;
    };

    BaseLayerMemo();

    /** Keeps the memo's values when it already belongs to this curve under this key, else empties it. */
    void claim (const CurveModel* curve, std::uint64_t key) noexcept;

    /** The value kept for input x, computed with `compute` (and kept) when there is none. */
    template <typename Compute>
    float valueAt (float x, Compute&& compute)
    {
        const std::uint32_t bits = bitsOf (x);
        Slot& slot = slots[slotOf (bits)];
        if (slot.generation == generation && slot.inputBits == bits)
            return slot.value;
        const float value = compute();
        slot.inputBits = bits;
        slot.generation = generation;
        slot.value = value;
        return value;
    }

    /** [tests] How many values are kept for the current key. */
    int keptCount() const noexcept;

private:
    static std::uint32_t bitsOf (float x) noexcept;
    static int slotOf (std::uint32_t bits) noexcept { return int ((bits * 0x9e3779b1u) >> (32 - slotBits)); }

    const CurveModel* owner = nullptr;
    std::uint64_t ownerKey = 0;
    std::uint32_t generation = 1;
    std::unique_ptr<Slot[]> slots;
};

} // namespace shaper::model
