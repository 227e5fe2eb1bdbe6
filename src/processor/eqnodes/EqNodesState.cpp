// The "EQNODES" part of the state tree: the read of a loaded state, an undo step or a recalled
// cell, one side's read for a stage part, and the writes of one side and of the whole state.

#include "processor/eqnodes/EqNodes.h"

#include "chain/TreeValues.h"
#include "engine/StageId.h"
#include "state/StateTreeKeys.h"

namespace shaper
{

namespace
{
    using namespace statekeys;

    bool validSide (int side) noexcept
    {
        return side >= 0 && side < eqnode::numSides;
    }
} // namespace

void EqNodes::readEqNodes (const juce::ValueTree& state, bool keepEdited)
{
    std::array<juce::ValueTree, eqnode::numSides> bySide;
    for (const auto& child : state)
    {
        if (!child.hasType (eqNodesType))
            continue;
        const int stage = chain::readClampedInt (child[eqStageKey], -1, -1, numStages);
        if (stage < 0 || stage >= numStages)
            continue;
        const bool pre = chain::readInt64 (child[eqPreKey], 0) != 0;
        bySide[(size_t) (stage + (pre ? numStages : 0))] = child;
    }
    // A cell recalled from the pad leaves the fields the user edited by hand while morphing.
    const bool keepsMarked = keepEdited && editMarks.marksSet();
    eqnode::PlainValues loaded;
    for (int side = 0; side < eqnode::numSides; ++side)
    {
        auto& values = banks[(size_t) side].values;
        if (!keepsMarked)
            eqnode::readEqNodes (values, fieldTable, bySide[(size_t) side]);
        else
        {
            eqnode::readEqNodes (loaded, fieldTable, bySide[(size_t) side]);
            for (int i = 0; i < eqnode::numNodeValues; ++i)
                if (!editMarks.isMarked (side, i / eqnode::numFields, i % eqnode::numFields))
                    values[(size_t) i].store (loaded[(size_t) i], std::memory_order_relaxed);
        }
        ensureStageEqEngine (side);
    }
    for (int stage = 0; stage < numStages; ++stage)
        publishEqNodeClaims (stage);
    services.eqChanged();
}

void EqNodes::readEqNodesForSide (int side, const juce::ValueTree& tree)
{
    if (!validSide (side))
        return;
    eqnode::readEqNodes (banks[(size_t) side].values, fieldTable, tree);
    ensureStageEqEngine (side);
    services.eqChanged();
    publishEqNodeClaims (side % numStages);
}

void EqNodes::writeStageEqNodes (juce::ValueTree& tree, int side) const
{
    if (!validSide (side))
        return;
    auto nodes = eqnode::writeEqNodes (banks[(size_t) side].values, fieldTable, side);
    if (nodes.isValid())
        tree.appendChild (nodes, nullptr);
}

void EqNodes::writeStateEqNodes (juce::ValueTree& tree) const
{
    for (int side = 0; side < eqnode::numSides; ++side)
        writeStageEqNodes (tree, side);
}

} // namespace shaper
