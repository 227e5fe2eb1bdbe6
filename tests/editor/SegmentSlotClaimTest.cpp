/*
 * Checks how the slot stored for a selected segment supplies the docked control's main face, with
 * its name, captions, readout and handle, and how the control gets the curve claim's own face
 * back. Each test stores a routing for the first segment, then selects that segment, and then
 * compares the docked control with the claim. Bends moved by the handle are read back from the
 * model.
 */
#include "editor/EditorFixture.h"

#include "curve/CurveModel.h"
#include "state/DefaultPadRoutes.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    // The selected segment's slot played on the docked control's MAIN face.
    class SegmentSlotClaim : public EditorFixture
    {
    protected:
        // Stores the routing under the uids of the first segment's two end nodes. They are created
        // if missing and copied out under the lock, which ends before the routing is stored.
        void storeRouting (ShaperAudioProcessorEditor& e, const slot::Slot& routing)
        {
            const int stage = e.getEditorState().editedStage();
            std::uint32_t left = 0, right = 0;
            {
                ShaperAudioProcessor::EditLock lock (*processor);
                for (int layer = 0; layer < 2; ++layer)
                    processor->model().curveForEdit (stage, layer).ensureNodeUids();
                const auto& curve = processor->model().curveForEdit (stage, 0);
                left = curve.nodes[0].uid;
                right = curve.nodes[1].uid;
            }
            processor->pads().setSegmentRouting (stage, left, right, routing);
        }

        // The index must be set before it is published. A test leaves the segment again by setting
        // -1 and calling pullSegmentSlot().
        void selectSegment (ShaperAudioProcessorEditor& e, int segment)
        {
            auto& curveEditor = e.curvePanel().area().getCurveEditor();
            internals (curveEditor).currentSegment() = segment;
            curveEditor.publishSegment (segment);
        }

        // Returns the values by copy, so no reference to the node is used after the lock ends. A
        // segment's bends are kept in its left node, here node 0.
        std::pair<float, float> bends (ShaperAudioProcessorEditor& e)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            const auto& node = processor->model().curveForEdit (e.getEditorState().editedStage(), 0).nodes[0];
            return { node.bendS, node.bendEL };
        }
    };

    TEST_F (SegmentSlotClaim, TheSegmentsSlotNamesReadsAndMovesTheDockedFace)
    {
        auto& e = open();
        storeRouting (e, defaultPadRoute (slot::Slot::benderId));
        selectSegment (e, 0);
        ASSERT_NE (e.curvePanel().slotClaims().getSelectedSegment().first, 0u);

        auto& docked = e.dock().getDockedControl();
        const auto& face = docked.view().sides[0].main;
        EXPECT_EQ (face.name, "SEGMENT");
        EXPECT_EQ (face.xCaption, "S");
        EXPECT_EQ (face.yCaption, "EL");
        EXPECT_EQ (juce::String (face.xLabelKey), "pad.axisLabel.segment.x");
        ASSERT_TRUE (docked.callbacks().readoutText);
        juce::String x, y;
        docked.callbacks().readoutText (0, x, y);
        // Values are written with a sign and two decimals: 0 gives "+0.00", and after the move
        // below 0.5 gives "+0.50" and -0.25 gives "-0.25".
        EXPECT_EQ (x, "S +0.00");
        EXPECT_EQ (y, "EL +0.00");

        // The handle drives the two bends through the segment's bridge.
        ASSERT_TRUE (docked.callbacks().onMainMoved);
        // The handle's x goes to bendS and its y to bendEL, unscaled.
        docked.callbacks().onMainMoved (0.5f, -0.25f);
        const auto [bendS, bendEL] = bends (e);
        EXPECT_FLOAT_EQ (bendS, 0.5f);
        EXPECT_FLOAT_EQ (bendEL, -0.25f);
        docked.callbacks().readoutText (0, x, y);
        EXPECT_EQ (x, "S +0.50");
        EXPECT_EQ (y, "EL -0.25");
    }

    TEST_F (SegmentSlotClaim, LeavingTheSegmentDropsItsReadout)
    {
        auto& e = open();
        storeRouting (e, defaultPadRoute (slot::Slot::benderId));
        selectSegment (e, 0);
        auto& docked = e.dock().getDockedControl();
        ASSERT_TRUE (docked.callbacks().readoutText);

        internals (e.curvePanel().area().getCurveEditor()).currentSegment() = -1;
        e.curvePanel().slotClaims().pullSegmentSlot();
        EXPECT_EQ (e.curvePanel().slotClaims().getSelectedSegment().first, 0u);
        EXPECT_FALSE (docked.callbacks().readoutText);
    }

    TEST_F (SegmentSlotClaim, AnEmptySlotLeavesTheCurveClaimsFaceAsItWas)
    {
        auto& e = open();
        auto empty = defaultPadRoute (slot::Slot::benderId);
        // With instances and assigns both cleared, the segment can still be selected, as the
        // non-zero uid below shows, but its slot has nothing to put on the face.
        empty.main.instances.clear();
        empty.main.assigns.clear();
        storeRouting (e, empty);
        auto* curve = e.dock().findDockClaim ("curve");
        ASSERT_NE (curve, nullptr);
        // A copy, since the pointer would show any change made by the selection and the comparison
        // would then always hold.
        const auto before = curve->mainFace;
        selectSegment (e, 0);
        ASSERT_NE (e.curvePanel().slotClaims().getSelectedSegment().first, 0u);
        EXPECT_EQ (curve->mainFace.name, before.name);
        EXPECT_EQ (curve->mainFace.xCaption, before.xCaption);
        // The docked control shows the claim's own face, not a slot's, and reads nothing out.
        const auto& face = e.dock().getDockedControl().view().sides[0].main;
        EXPECT_EQ (face.xCaption, before.xCaption);
        // "S" is the caption the default segment slot would have brought.
        EXPECT_NE (face.xCaption, "S");
        EXPECT_FALSE (e.dock().getDockedControl().callbacks().readoutText);
    }

    TEST_F (SegmentSlotClaim, OtherTargetsKeepTheCurveClaimsOwnFaceAndReadout)
    {
        auto& e = open();
        storeRouting (e, defaultPadRoute (slot::Slot::benderId));
        selectSegment (e, 0);
        auto* curve = e.dock().findDockClaim ("curve");
        ASSERT_NE (curve, nullptr);
        EXPECT_NE (curve->mainFace.name, "SEGMENT");
        EXPECT_EQ (curve->mainFace.xCaption, "");
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 2);
        // The claim serves several targets: its face stays its own, while its readout follows the
        // current target and gives the bends for target 2.
        ASSERT_TRUE (curve->readoutText);
        juce::String x, y;
        curve->readoutText (0, x, y);
        EXPECT_EQ (x, "S +0.00");

        // Away from the segment target (the curve view here) the claim reads nothing out.
        internals (e.curvePanel().area().getCurveEditor()).backgroundTouched() = true;
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 3);
        // The marker tells a readout that leaves its arguments alone from one that clears them.
        x = y = "unchanged";
        curve->readoutText (0, x, y);
        EXPECT_EQ (x, "unchanged");
        EXPECT_EQ (y, "unchanged");
    }
} // namespace
} // namespace shaper::test
