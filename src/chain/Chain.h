#pragma once

#include "chain/Op.h"

#include <memory>
#include <vector>

namespace shaper::chain
{

// The immutable list of a curve's operations. Built once through makeChain, then shared by
// pointer between curve models, frame snapshots and compiled programs on any thread; nothing
// changes it. A replaced chain is simply let go (never on the audio thread: the curve model hands
// its references back to the message thread).
class Chain
{
public:
    /** [any thread] Number of ops bound to a segment between two nodes. */
    int segmentOpCount() const noexcept;

    const std::vector<Op> ops;

private:
    explicit Chain (std::vector<Op>&& opList) noexcept;
    friend std::shared_ptr<const Chain> makeChain (std::vector<Op>&& ops);
};

using ChainPtr = std::shared_ptr<const Chain>;

/** [any thread] A new chain that takes over the vector's storage; the argument is left empty. */
ChainPtr makeChain (std::vector<Op>&& ops);

/** [any thread] Same ops by identity: uid, id, pad, lanes, instance and node uids agree position by
    position. Control values, ranges, edge width and node indexes are not compared. */
bool opsEqual (const std::vector<Op>& a, const std::vector<Op>& b) noexcept;

/** [any thread] Same arrangement of algorithms: id, pad and node uids agree position by position;
    uids, lanes and instance ids are ignored. */
bool sameBindings (const std::vector<Op>& a, const std::vector<Op>& b) noexcept;

/** [any thread] index names an op of the chain (0 <= index < op count) whose id equals id over
    its 28 characters. */
bool opHasId (const Chain& chain, int index, const char* id) noexcept;

/** [any thread] The shared chain of every curve without a chain of its own: one free op per
    built-in algorithm at its default values (built once, on first use). */
const ChainPtr& catalogueChain();

} // namespace shaper::chain
