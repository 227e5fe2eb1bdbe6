#pragma once

#include "params/EqFieldTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace shaper::eqnode
{

constexpr int numCellEqValues = numSides * numNodeValues; // 5472

// The EQ-node half of the morph: the per-field edit marks that protect hand edits from the blend,
// the cache of the last blend, and the blend of all 24 sides' node fields from the cells' flat
// tables. Discrete fields come from the heaviest cell, continuous ones blend in their normalised
// range, and a node that is on in only some cells stays on and fades its gain from the default.
// The marks are allocated once at construction; everything else is fixed-size, so the blend is
// real-time safe when its writer is.
class EqNodeMorph
{
public:
    /** Where the blend reads the live values and writes its results. */
    struct Writer
    {
        virtual ~Writer() = default;
        virtual float currentValue (int side, int node, int field) const noexcept = 0;
        virtual void writeValue (int side, int node, int field, float value) noexcept = 0;
    };

    static constexpr int maxCachedCells = 8;
    static constexpr int enabledField = 10;
    static constexpr int gainField = 0;

    EqNodeMorph();

    /** [message thread] Reads one cell's stored state into its flat tables: 5472 values (all
        defaults for a side the state has no "EQNODES" tree for) and 24 has-nodes bytes. An
        invalid state leaves both empty. */
    static void readCellTables (const juce::ValueTree& state, const EqFieldTable& table, std::vector<float>& eqValues,
                                std::vector<std::uint8_t>& hasEqNodes);

    /** [any thread] Zeroes every edit mark and the marks-set byte. */
    void clearMarks() noexcept;
    /** [any thread] Marks a field as edited by hand. */
    void markEdited (int side, int node, int field) noexcept;
    bool isMarked (int side, int node, int field) const noexcept;
    bool marksSet() const noexcept { return marksSetByte.load() != 0; }

    /** [any thread] After new cell tables: the next blend runs whole and visits every side once. */
    void invalidate() noexcept;
    /** [the claim holder] Forgets the last blend's cells (blending ended); the sides stay known. */
    void forgetLastBlend() noexcept { count = -1; }

    /** [the morph blend's claim holder] Blends the count cells (indices, weights) into the writer.
        Returns false when it exited early because nothing changed since the last blend. */
    bool blend (const EqFieldTable& table, const std::vector<float>* cellValues,
                const std::vector<std::uint8_t>* cellHasNodes, const int* cells, const float* weights, int count,
                bool force, Writer& writer) noexcept;

    int cachedCount() const noexcept { return count; }
    bool sideWasBlended (int side) const noexcept { return sideBlended[(size_t) side] != 0; }

private:
    std::unique_ptr<std::atomic<std::uint8_t>[]> marks;
    std::atomic<std::uint8_t> marksSetByte{ 0 };

    int count = -1;
    std::array<int, maxCachedCells> cachedCells{};
    std::array<float, maxCachedCells> cachedWeights{};
    std::array<std::uint8_t, numSides> sideBlended{};

    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};

} // namespace shaper::eqnode
