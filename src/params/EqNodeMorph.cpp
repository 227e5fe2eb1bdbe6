/*
 * Blends the EQ node values of several stored states into one live set. readCellTables flattens a
 * state into a table of values plus one byte per side telling whether nodes were stored; after new
 * tables, invalidate must be called so that the next blend visits each side. blend then compares
 * its cells and weights with the last call, skips sides that have nothing to do, and sends results
 * to the writer. Fields marked by markEdited are left alone until clearMarks.
 */
#include "params/EqNodeMorph.h"

#include "chain/TreeValues.h"
#include "params/NodeBank.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <cmath>

namespace shaper::eqnode
{

namespace
{
    using namespace statekeys;
    constexpr int stagesPerSet = numSides / 2;

    bool isDiscrete (int field) noexcept
    {
        return field == 3 || field == 5 || field == 10 || field == 12;
    }

    // Values are grouped by side, then node: side 1, node 2, field 3 is 1 * 228 + 2 * 19 + 3 =
    // 269. readCellTables writes in this order and the marks use the same index.
    int valueIndex (int side, int node, int field) noexcept
    {
        return side * numNodeValues + node * numFields + field;
    }

    float toUnit (const EqFieldTable::Entry& entry, float plain) noexcept
    {
        return std::clamp (entry.range.convertTo0to1 (std::clamp (plain, entry.range.start, entry.range.end)), 0.0f,
                           1.0f);
    }
} // namespace

EqNodeMorph::EqNodeMorph()
    : marks (std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) numCellEqValues))
{
    clearMarks();
    // The member initialiser leaves sideBlended at 0; this raises it to 1 so the first blend
    // visits each side.
    invalidate();
}

void EqNodeMorph::readCellTables (const juce::ValueTree& state, const EqFieldTable& table, std::vector<float>& eqValues,
                                  std::vector<std::uint8_t>& hasEqNodes)
{
    eqValues.clear();
    hasEqNodes.clear();
    if (!state.isValid())
        return;
    eqValues.assign ((size_t) numCellEqValues, 0.0f);
    hasEqNodes.assign ((size_t) numSides, 0);
    std::array<float, numNodeValues> bank{};
    for (int side = 0; side < numSides; ++side)
    {
        // Sides 0-11 stand for the stages with the pre flag off, sides 12-23 for the same stages
        // with it on, so side 14 is stage 2, pre.
        const bool pre = side >= stagesPerSet;
        const int stage = pre ? side - stagesPerSet : side;
        juce::ValueTree found;
        for (const auto& child : state)
        {
            // A child without a stage reads as -1 and matches no side; one without the pre key
            // counts as not pre. The first match wins if there are duplicates.
            if (!child.hasType (eqNodesType) || chain::readInt64 (child[eqStageKey], -1) != stage ||
                (chain::readInt64 (child[eqPreKey], 0) != 0) != pre)
                continue;
            found = child;
            break;
        }
        // The bank is reused from side to side, so readEqNodes has to fill it whole, also for an
        // invalid tree.
        readEqNodes (bank, table, found);
        hasEqNodes[(size_t) side] = found.isValid() ? 1 : 0;
        std::copy (bank.begin(), bank.end(), eqValues.begin() + side * numNodeValues);
    }
}

void EqNodeMorph::clearMarks() noexcept
{
    for (int index = 0; index < numCellEqValues; ++index)
        marks[(size_t) index].store (0, std::memory_order_relaxed);
    marksSetByte.store (0);
}

void EqNodeMorph::markEdited (int side, int node, int field) noexcept
{
    if (side < 0 || side >= numSides || node < 0 || node >= numNodes || field < 0 || field >= numFields)
        return;
    marks[(size_t) valueIndex (side, node, field)].store (1, std::memory_order_relaxed);
    // Stored after the mark, so a blend that reads this 1 also sees the mark.
    marksSetByte.store (1);
}

bool EqNodeMorph::isMarked (int side, int node, int field) const noexcept
{
    return marks[(size_t) valueIndex (side, node, field)].load (std::memory_order_relaxed) != 0;
}

void EqNodeMorph::invalidate() noexcept
{
    count = -1;
    sideBlended.fill (1);
}

bool EqNodeMorph::blend (const EqFieldTable& table, const std::vector<float>* cellValues,
                         const std::vector<std::uint8_t>* cellHasNodes, const int* cells, const float* weights,
                         int cellCount, bool force, Writer& writer) noexcept
{
    if (cellCount <= 0)
        return false;
    // The weights are compared exactly, and a NaN weight never equals itself, so it can't cause an
    // early exit.
    if (!force && cellCount == count && cellCount <= maxCachedCells)
    {
        bool same = true;
        for (int k = 0; k < cellCount && same; ++k)
            same = cells[k] == cachedCells[(size_t) k] && weights[k] == cachedWeights[(size_t) k];
        if (same)
            return false;
    }
    // -1 matches no cell count, so more than eight cells are blended anew on each call.
    count = cellCount > maxCachedCells ? -1 : cellCount;
    for (int k = 0; k < std::min (cellCount, maxCachedCells); ++k)
    {
        cachedCells[(size_t) k] = cells[k];
        cachedWeights[(size_t) k] = weights[k];
    }
    const bool anyMarks = marksSetByte.load() != 0;

    // A cell without tables (no state) reads as all defaults.
    auto valueOf = [&] (int k, int index, int node, int field)
    {
        const auto& values = cellValues[cells[k]];
        return values.size() == (size_t) numCellEqValues ? values[(size_t) index]
                                                         : table.entry (node, field).defaultValue;
    };
    // The strict comparison gives ties to the first cell: 0.5 / 0.5 picks cell 0.
    int heaviest = 0;
    for (int k = 1; k < cellCount; ++k)
        if (weights[k] > weights[heaviest])
            heaviest = k;

    for (int side = 0; side < numSides; ++side)
    {
        bool any = false;
        for (int k = 0; k < cellCount && !any; ++k)
        {
            const auto& has = cellHasNodes[cells[k]];
            any = has.size() == (size_t) numSides && has[(size_t) side] != 0;
        }
        // A side that was blended last time gets one more pass after its nodes are gone from the
        // cells, which brings its unmarked fields back to the defaults; after that it is skipped.
        if (!any && sideBlended[(size_t) side] == 0)
            continue;

        for (int node = 0; node < numNodes; ++node)
        {
            const int base = valueIndex (side, node, 0);
            bool mixed = false;
            int heaviestOn = -1;
            std::array<bool, 16> on{};
            if (cellCount >= 2)
            {
                int onCount = 0;
                for (int k = 0; k < cellCount && k < 16; ++k)
                {
                    on[(size_t) k] = valueOf (k, base + enabledField, node, enabledField) > 0.5f;
                    if (on[(size_t) k])
                    {
                        ++onCount;
                        if (heaviestOn < 0 || weights[k] > weights[heaviestOn])
                            heaviestOn = k;
                    }
                }
                mixed = onCount > 0 && onCount < std::min (cellCount, 16);
            }
            // In a mixed node an off cell contributes the default gain and takes its other fields
            // from the heaviest on cell, so its own stored frequency or Q has no effect. With one
            // cell on at +6 dB and 200 Hz and the other off, at equal weights, the frequency stays
            // 200 Hz and the gain is about +2 dB on gainRange's curve.
            auto contribution = [&] (int k, int field)
            {
                if (mixed && !on[(size_t) k])
                {
                    if (field == enabledField)
                        return 1.0f;
                    if (field == gainField)
                        return table.entry (node, gainField).defaultValue;
                    return valueOf (heaviestOn, base + field, node, field);
                }
                return valueOf (k, base + field, node, field);
            };

            for (int field = 0; field < numFields; ++field)
            {
                if (anyMarks && isMarked (side, node, field))
                    continue;
                float result = 0.0f;
                if (mixed && field == enabledField)
                    result = 1.0f;
                else if (isDiscrete (field))
                    result = contribution (heaviest, field);
                else
                {
                    const float first = contribution (0, field);
                    bool allSame = true;
                    for (int k = 1; k < cellCount && allSame; ++k)
                        allSame = contribution (k, field) == first;
                    // Equal inputs skip the trip through the normalised range, which could add
                    // rounding errors, and are written only if the snapped value differs from the
                    // live one.
                    if (cellCount == 1 || allSame)
                    {
                        if (table.snap (node, field, first) == writer.currentValue (side, node, field))
                            continue;
                        result = first;
                    }
                    else
                    {
                        const auto& entry = table.entry (node, field);
                        float t = 0.0f;
                        if (cellCount == 2)
                        {
                            const float t0 = toUnit (entry, contribution (0, field));
                            // Uses only the second weight, so the two must add up to 1: units 0.2
                            // and 0.6 with weight 0.25 give 0.3.
                            t = t0 + (toUnit (entry, contribution (1, field)) - t0) * weights[1];
                        }
                        else
                            for (int k = 0; k < cellCount; ++k)
                                t += toUnit (entry, contribution (k, field)) * weights[k];
                        if (!std::isfinite (t)) // a NaN weight blends to nothing: the value stays
                            continue;
                        result = entry.range.convertFrom0to1 (std::clamp (t, 0.0f, 1.0f));
                    }
                }
                writer.writeValue (side, node, field, result);
            }
        }
        sideBlended[(size_t) side] = any ? 1 : 0;
    }
    return true;
}

} // namespace shaper::eqnode
