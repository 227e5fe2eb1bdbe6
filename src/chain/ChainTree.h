#pragma once

#include "chain/Op.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace shaper::chain
{

// The "CHAIN" tree: how a curve's op list is stored in states, presets, parts, morph cells and
// undo snapshots. Free ops at their algorithm's defaults cost one header token; pad ops, segment
// ops and changed free ops get a child each. Reading never fails: what it cannot use it skips,
// and every value it hands on is finite and in range. Message thread.

constexpr int maxSegmentOps = 32;

/** Builds the "CHAIN" tree of the op list, which is stored exactly as given. */
juce::ValueTree writeTree (const std::vector<Op>& ops);

/** Sets the "v" block, and the "o" block when a range is enabled, on a child. */
void writeOpBlobs (juce::ValueTree& child, const Op& op);

/** The op list of a "CHAIN" tree: pad ops, then free ops, then segment ops. */
std::vector<Op> readTree (const juce::ValueTree& tree);

/** Applies a child's "v" (exactly 32 bytes) and "o" (exactly 128 bytes) blocks to an op. */
void readOpBlobs (const juce::ValueTree& child, Op& op);

} // namespace shaper::chain
