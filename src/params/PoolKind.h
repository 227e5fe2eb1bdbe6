#pragma once

#include "params/LaneDesc.h"

#include <vector>

namespace shaper::pool
{

// The three kinds of slot pool: the identifier prefix of their parameters, the prefix of their
// names, and their size. Plain values; the pools copy them.
struct PoolKind
{
    juce::String id;
    juce::String displayName;
    int slots = 0;
    int lanes = 0;
};

constexpr int maxSlots = 16;
constexpr int maxLanes = 19;
constexpr int nodeLaneCount = 8;
constexpr int segmentLaneCount = 10;

/** "eq" / "EQ": 16 slots of the 19 EQ node fields. */
PoolKind eqKind();

/** "node" / "Node": 16 slots of 8 node lanes. */
PoolKind nodeKind();

/** "seg" / "Seg": 8 slots of 10 segment lanes, 9 when ZEMRA_HIDE_NODE_TAPER_LANE is on. */
PoolKind segKind();

/** The node lanes (X, Y, Gravity, Hardness, Tilt, Bypass, Skew, Squeeze). */
std::vector<LaneDesc> nodeLaneDescs();

/** The segment lanes (Bend X ... Fold Node Taper, the last left out with the switch on). */
std::vector<LaneDesc> segmentLaneDescs();

} // namespace shaper::pool
