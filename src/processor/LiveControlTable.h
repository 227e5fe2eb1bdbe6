#pragma once

#include "chain/algo/AlgoDesc.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

// The live control table of one stage layer: per op slot the instance uid, its descriptor, whether
// it is the first op of its algorithm, and the plain values of its eight controls as the user, the
// pad lanes and the motion replay last set them. Controls that run live change here without a
// re-bake; the engine synchronisation glides them into the curves.
//
// The message thread rebuilds the table after every routing change while the audio thread's
// mode-2 poll writes single values and its synchronisation reads it. Every field is a relaxed
// atomic; a rebuild is bracketed by a sequence counter (odd while a rebuild runs) so that the audio
// side can leave a table alone mid-rebuild and keep the values of its last step.
struct LiveControlTable
{
    static constexpr int slotCount = 112;
    static constexpr int controlCount = 8;

    std::atomic<std::uint32_t> sequence{ 0 };
    std::array<std::atomic<std::uint32_t>, slotCount> uids{};
    std::array<std::atomic<const algo::AlgoDesc*>, slotCount> descriptors{};
    std::array<std::atomic<std::uint8_t>, slotCount> firstOfAlgorithm{};
    std::array<std::array<std::atomic<float>, controlCount>, slotCount> values{};
    // Every slot from here on holds uid 0, no descriptor and no first-of-algorithm mark, so that
    // readers walking the slots each engine step stop where the chain's slots end.
    std::atomic<int> slotsInUse{ slotCount };
    // Bumped after every value written, so that a reader can tell that no value has changed since
    // it last looked without reading them all again.
    std::atomic<std::uint32_t> valueWrites{ 0 };

    /** [message thread] Opens and closes a rebuild. */
    void beginRebuild() noexcept
    {
        // The fields are stored with release and read with acquire (no fences, which the thread
        // sanitizer cannot follow): a reader that sees a field written after this increment also
        // sees the increment when it checks the sequence again.
        sequence.fetch_add (1, std::memory_order_relaxed);
    }
    void endRebuild() noexcept { sequence.fetch_add (1, std::memory_order_release); }

    /** [any thread] The sequence value to hand to isUnchangedSince, or an odd value while a
        rebuild runs (the reader then leaves the table alone). */
    std::uint32_t readBegin() const noexcept { return sequence.load (std::memory_order_acquire); }
    static bool isRebuilding (std::uint32_t sequenceValue) noexcept { return (sequenceValue & 1u) != 0; }
    /** [any thread] No rebuild opened since readBegin returned the value: what was read is whole. */
    bool isUnchangedSince (std::uint32_t sequenceValue) const noexcept
    {
        return sequence.load (std::memory_order_relaxed) == sequenceValue;
    }

    std::uint32_t uid (int n) const noexcept { return uids[(size_t) n].load (std::memory_order_acquire); }
    const algo::AlgoDesc* descriptor (int n) const noexcept
    {
        return descriptors[(size_t) n].load (std::memory_order_acquire);
    }
    /** [any thread] The slots a rebuild can have filled: past them every slot is empty. */
    int usedSlots() const noexcept { return slotsInUse.load (std::memory_order_acquire); }
    bool isFirst (int n) const noexcept { return firstOfAlgorithm[(size_t) n].load (std::memory_order_acquire) != 0; }
    float value (int n, int control) const noexcept
    {
        return values[(size_t) n][(size_t) control].load (std::memory_order_acquire);
    }
    void setValue (int n, int control, float v) noexcept
    {
        values[(size_t) n][(size_t) control].store (v, std::memory_order_release);
        valueWrites.fetch_add (1, std::memory_order_release);
    }
    /** [any thread] The count of values written so far. Read before the values: a count that is
        the same later means that none of them has been written since (a write the reader saw
        half of, its value but not its count, shows as a changed count the next time). */
    std::uint32_t valueWriteCount() const noexcept { return valueWrites.load (std::memory_order_acquire); }

    /** [any thread] The slot holding the uid, -1 for none or uid 0. */
    int find (std::uint32_t uid) const noexcept
    {
        if (uid == 0)
            return -1;
        for (int n = 0; n < slotCount; ++n)
            if (this->uid (n) == uid)
                return n;
        return -1;
    }
};

} // namespace shaper
