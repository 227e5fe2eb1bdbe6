#pragma once

#include "chain/Op.h"

#include <cstring>
#include <memory>
#include <vector>

namespace shaper::chain
{

// The immutable list of a curve's operations. Built once through makeChain, then shared by
// pointer between curve models, snapshots and compiled programs on any thread; nothing changes it.
// Minimal form for the curve model; the chain subsystem adds the tree form and compilation.
class Chain
{
public:
    explicit Chain (std::vector<Op>&& opList) noexcept
        : ops (std::move (opList))
    {
    }

    /** [any thread] Number of ops bound to a segment between two nodes. */
    int segmentOpCount() const noexcept
    {
        int count = 0;
        for (const auto& op : ops)
            if (op.isNodeBound())
                ++count;
        return count;
    }

    const std::vector<Op> ops;
};

using ChainPtr = std::shared_ptr<const Chain>;

/** Takes over the vector's storage; the argument is left empty. */
inline ChainPtr makeChain (std::vector<Op>&& ops)
{
    auto chain = std::make_shared<const Chain> (std::move (ops));
    ops.clear();
    return chain;
}

/** Identity comparison of two op lists: control values, ranges, edge and node indexes are ignored. */
inline bool opsEqual (const std::vector<Op>& a, const std::vector<Op>& b) noexcept
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        if (x.uid != y.uid || std::memcmp (x.algoId, y.algoId, Op::idLength) != 0 || x.padSlot != y.padSlot ||
            x.laneMask != y.laneMask || std::memcmp (x.laneRank, y.laneRank, sizeof (x.laneRank)) != 0 ||
            x.instanceId != y.instanceId || x.leftNodeUid != y.leftNodeUid || x.rightNodeUid != y.rightNodeUid)
            return false;
    }
    return true;
}

/** [any thread] The process-wide chain a curve without a chain of its own uses. Until the algorithm
    catalogue is registered it holds no ops. */
inline const ChainPtr& catalogueChain()
{
    static const ChainPtr chain = makeChain (std::vector<Op>{});
    return chain;
}

} // namespace shaper::chain
