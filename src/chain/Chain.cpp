/*
 * Builds immutable op lists, compares op lists and supplies one shared default chain. makeChain
 * moves a vector into a new Chain, and catalogueChain uses it once to build the default list. The
 * comparisons go position by position, so the same ops in another order count as different.
 */
#include "chain/Chain.h"

#include "chain/algo/AlgoCatalogue.h"
#include "chain/algo/AlgoRegistry.h"

#include <cstring>

namespace shaper::chain
{

Chain::Chain (std::vector<Op>&& opList) noexcept
    : ops (std::move (opList))
{
}

bool opHasId (const Chain& chain, int index, const char* id) noexcept
{
    return index >= 0 && index < (int) chain.ops.size() && chain.ops[(size_t) index].hasAlgoId (id);
}

int Chain::segmentOpCount() const noexcept
{
    int count = 0;
    for (const auto& op : ops)
        if (op.isNodeBound())
            ++count;
    return count;
}

ChainPtr makeChain (std::vector<Op>&& ops)
{
    // The constructor is private and open to this friend, so std::make_shared could not call it.
    ChainPtr chain (new Chain (std::move (ops)));
    // A moved-from vector is only promised to be valid, so clearing it ensures that the caller
    // gets it back empty.
    ops.clear();
    return chain;
}

bool opsEqual (const std::vector<Op>& a, const std::vector<Op>& b) noexcept
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        // Ids are compared over their full stored length, including the bytes behind the
        // terminator.
        if (x.uid != y.uid || std::memcmp (x.algoId, y.algoId, Op::idLength) != 0 || x.padSlot != y.padSlot ||
            x.laneMask != y.laneMask || std::memcmp (x.laneRank, y.laneRank, sizeof (x.laneRank)) != 0 ||
            x.instanceId != y.instanceId || x.leftNodeUid != y.leftNodeUid || x.rightNodeUid != y.rightNodeUid)
            return false;
    }

    return true;
}

bool sameBindings (const std::vector<Op>& a, const std::vector<Op>& b) noexcept
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        if (std::memcmp (x.algoId, y.algoId, Op::idLength) != 0 || x.padSlot != y.padSlot ||
            x.leftNodeUid != y.leftNodeUid || x.rightNodeUid != y.rightNodeUid)
            return false;
    }

    return true;
}

const ChainPtr& catalogueChain()
{
    // A local static is initialised once even when several threads arrive together, and the
    // returned reference refers to that one pointer.
    static const ChainPtr chain = []
    {
        std::vector<Op> ops;

        auto addFree = [&ops] (const char* id)
        {
            // The uid is not set here, so these ops keep the one a new Op starts with.
            Op op;
            op.setAlgoId (id);
            op.padSlot = Op::noPad;
            algo::defaultControlValues (id, op.values);
            ops.push_back (op);
        };

        // The order of these three loops fixes each op's index in the shared chain.
        for (const auto& warp : algo::builtinWarps)
            addFree (warp.id);
        for (const auto& desc : algo::constantDescriptorsView())
            addFree (desc.id);
        for (const auto& desc : algo::groupDescriptors())
            addFree (desc.id);

        return makeChain (std::move (ops));
    }();

    return chain;
}

} // namespace shaper::chain
