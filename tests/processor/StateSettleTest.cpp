#include "PadRoutingFixture.h"
#include "processor/CurveEditFixture.h"

#include "params/ParamIds.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    // A save while the host moves a claimed node slot writes the slot's value, not the curve's
    // state between two synchronisations.
    class StateSettleTest : public CurveEditFixture
    {
    };

    /** The "CURVE" child that a state tree writes for the stage's layer A; invalid when none. */
    juce::ValueTree writtenLayerA (ShaperAudioProcessor& processor, int stage)
    {
        for (const auto& child : processor.stateCodec().buildStateTree (false, false, false))
            if (child.hasType ("CURVE") && (int) child["stage"] == stage && !(bool) child["second"])
                return child;
        return {};
    }

    TEST_F (StateSettleTest, AHostMovedNodeSlotIsWrittenWithTheSlotsValue)
    {
        threeNodes (c2r2, 0, 0.0f, 0.0f);
        const int slot = claimNode (c2r2, 0, 1);
        ASSERT_GE (slot, 0);
        EXPECT_FALSE (processor->stateCodec().isLayerLive (c2r2, 0)) << "claimed but not moved";

        constexpr int laneY = 1;
        setLane (processor->pools().nodePool(), slot, laneY, 0.4f);
        ASSERT_TRUE (processor->stateCodec().isLayerLive (c2r2, 0));

        const auto& layer = curve (c2r2, 0);
        model::CurveModel settled;
        settled.copyFrom (layer);
        processor->stateCodec().settleLaneValues (c2r2, 0, settled);
        ASSERT_NE (settled.nodes[1].y, layer.nodes[1].y) << "the slot holds another value than the curve";

        const auto written = writtenLayerA (*processor, c2r2);
        ASSERT_TRUE (written.isValid());
        EXPECT_TRUE (written.isEquivalentTo (StateCodec::writeStageCurveTree (settled, c2r2, 0)));
        EXPECT_FALSE (written.isEquivalentTo (StateCodec::writeStageCurveTree (layer, c2r2, 0)));
    }

    // A save while the host sweeps a pad lane writes the control as the op-value table holds it.
    class PadLaneSettleTest : public RenderingPadFixture
    {
    };

    TEST_F (PadLaneSettleTest, AMovingPadLaneIsWrittenWithTheTablesValueUntilItRestsOrPlaysBetweenFrames)
    {
        struct Case
        {
            const char* name;
            bool betweenFrames;
            int blocksAfterTheMove;
            bool live; // written with the table's value; otherwise the layer as it is
        };
        const int twoSeconds = (int) std::ceil (2.0 * renderRate / renderBlockSize);
        const Case cases[] = { { "moving", false, 1, true },
                               { "two seconds later", false, twoSeconds, false },
                               { "between two saved frames", true, 1, false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            SetUp();
            ASSERT_TRUE (route (c2r2, { padWith (0, slot::makeSingleSide ("warp.gamma", 5)) }));
            const auto uid = padOpUid (c2r2, "warp.gamma");
            auto& curve = layer (c2r2, 0);
            const int k = curve.opSlotIndex (uid);
            ASSERT_GE (k, 0);
            curve.setSegmentBend (0, 0.3f, 0.0f, true); // away from its reset state: always written

            // The host moves the lane; the audio side takes it into the table, the curve still
            // holds the control's earlier value.
            processor->pads().laneParameter (c2r2, 0, 0, 0)->setValueNotifyingHost (0.8f);
            renderBlocks (c.blocksAfterTheMove);
            const float tableValue = processor->pads().liveControlValue (c2r2, 0, uid, 0);
            ASSERT_TRUE (std::isfinite (tableValue));
            ASSERT_NE (tableValue, curve.opSlots[(size_t) k].values[0]);
            // Once it rests, the tick's poll has long taken the host's value into the curve.
            if (!c.live && !c.betweenFrames)
                processor->tick (ShaperAudioProcessor::tickSeconds);

            // Then the grid moves between two saved frames: what plays is their blend.
            if (c.betweenFrames)
            {
                CurveTable table;
                CurveTable::makeIdentity (table);
                const ShaperAudioProcessor::EditLock lock (*processor);
                ASSERT_TRUE (curve.storeFrame (0, table));
                ASSERT_TRUE (curve.storeFrame (1, table));
            }
            setPlain (stagePrefixString (c2r2) + "framePos", c.betweenFrames ? 0.5f : 0.0f);
            EXPECT_EQ (processor->stateCodec().isLayerLive (c2r2, 0), c.live);

            model::CurveModel expected;
            expected.copyFrom (curve);
            if (c.live)
            {
                ASSERT_TRUE (expected.setOpSlotControl (k, 0, tableValue));
            }
            const auto written = writtenLayerA (*processor, c2r2);
            ASSERT_TRUE (written.isValid());
            EXPECT_TRUE (written.isEquivalentTo (StateCodec::writeStageCurveTree (expected, c2r2, 0)));
        }
    }

} // namespace
} // namespace shaper::test
