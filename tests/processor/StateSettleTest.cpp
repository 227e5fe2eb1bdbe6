#include "processor/CurveEditFixture.h"

namespace shaper::test
{
namespace
{
    // A save while the host moves a claimed node slot writes the slot's value, not the curve's
    // state between two synchronisations.
    class StateSettleTest : public CurveEditFixture
    {
    };

    TEST_F (StateSettleTest, AHostMovedNodeSlotIsWrittenWithTheSlotsValue)
    {
        threeNodes (c2r2, 0, 0.0f, 0.0f);
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);
        EXPECT_FALSE (processor->isLayerLive (c2r2, 0)) << "claimed but not moved";

        constexpr int laneY = 1;
        setLane (processor->getNodePool(), slot, laneY, 0.4f);
        ASSERT_TRUE (processor->isLayerLive (c2r2, 0));

        const auto& layer = curve (c2r2, 0);
        model::CurveModel settled;
        settled.copyFrom (layer);
        processor->settleLaneValues (c2r2, 0, settled);
        ASSERT_NE (settled.nodes[1].y, layer.nodes[1].y) << "the slot holds another value than the curve";

        juce::ValueTree written;
        for (const auto& child : processor->buildStateTree (false, false, false))
            if (child.hasType ("CURVE") && (int) child["stage"] == c2r2 && !(bool) child["second"])
                written = child;
        ASSERT_TRUE (written.isValid());
        EXPECT_TRUE (written.isEquivalentTo (ShaperAudioProcessor::writeStageCurveTree (settled, c2r2, 0)));
        EXPECT_FALSE (written.isEquivalentTo (ShaperAudioProcessor::writeStageCurveTree (layer, c2r2, 0)));
    }

} // namespace
} // namespace shaper::test
