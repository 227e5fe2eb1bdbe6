/*
 * Fixes the sizes and prefixes of the slot pools and the lane tables of the node and segment
 * kinds. A lane's position in its table is its lane index, so order matters and a kind's lane
 * count has to agree with its table.
 */
#include "params/PoolKind.h"

#include "params/EnvSwitches.h"

namespace shaper::pool
{

namespace
{
    constexpr int eqSlots = 16;
    constexpr int nodeSlots = 16;
    constexpr int segmentSlots = 8;
    constexpr float nodeLaneDefault = 0.5f;

    // An interval of 0 keeps the range continuous and a skew of 1 keeps it linear.
    LaneDesc floatLane (const char* suffix, const char* name, float start, float end, float defaultValue)
    {
        LaneDesc lane;
        lane.suffix = suffix;
        lane.name = name;
        lane.range = juce::NormalisableRange<float> (start, end, 0.0f, 1.0f);
        lane.defaultValue = defaultValue;
        return lane;
    }
} // namespace

PoolKind eqKind()
{
    return { "eq", "EQ", eqSlots, maxLanes };
}
PoolKind nodeKind()
{
    return { "node", "Node", nodeSlots, nodeLaneCount };
}

PoolKind segKind()
{
    // Reads the same switch as segmentLaneDescs, so count and table shrink together from 10 to 9.
    return { "seg", "Seg", segmentSlots, env::hideNodeTaperLane() ? segmentLaneCount - 1 : segmentLaneCount };
}

std::vector<LaneDesc> nodeLaneDescs()
{
    std::vector<LaneDesc> lanes{
        floatLane ("X", "X", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("Y", "Y", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("S", "Gravity", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("H", "Hardness", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("T", "Tilt", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("B", "Bypass", 0.0f, 1.0f, 0.0f),
        floatLane ("K", "Skew", 0.0f, 1.0f, nodeLaneDefault),
        floatLane ("Q", "Squeeze", 0.0f, 1.0f, nodeLaneDefault),
    };

    // Index 5 is the B lane above and has to follow it if the order changes. Its default of 0.0
    // becomes choice index 0, "On".
    auto& bypass = lanes[5];
    bypass.kind = LaneDesc::choiceLane;
    bypass.choices = { "On", "Off", "Aura only" };
    return lanes;
}

std::vector<LaneDesc> segmentLaneDescs()
{
    std::vector<LaneDesc> lanes{
        floatLane ("BX", "Bend X", -1.0f, 1.0f, 0.0f),     floatLane ("BY", "Bend Y", -1.0f, 1.0f, 0.0f),
        floatLane ("FA", "Fold", 0.0f, 16.0f, 0.0f),       floatLane ("FS", "Fold Shape", 0.0f, 5.0f, 0.0f),
        floatLane ("FP", "Fold Span", -5.0f, 5.0f, 0.0f),  floatLane ("FH", "Fold Height", -1.0f, 1.0f, 1.0f),
        floatLane ("FT", "Fold Taper", -1.0f, 1.0f, 0.0f), floatLane ("CX", "Ctrl X", 0.0f, 1.0f, 0.0f),
        floatLane ("CY", "Ctrl Y", 0.0f, 1.0f, 0.0f),      floatLane ("FN", "Fold Node Taper", 0.0f, 1.0f, 0.5f),
    };

    // Dropping the last lane leaves the indices of the others unchanged.
    if (env::hideNodeTaperLane())
        lanes.pop_back();
    return lanes;
}

} // namespace shaper::pool
