/*
 * Checks that the pad panel keeps its controls in step with the processor: labels, repaints,
 * algorithm controls, the radial knob, the morph pad and the segment slot. Most tests change the
 * processor or the previewed stage, call a sync method and then read the control. The edited stage
 * and the shown stage can differ while another stage is previewed: writes go to the edited one,
 * reads come from the shown one. Values are chosen to differ between stages, so a mix-up shows.
 */
#include "editor/EditorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "ui/RepaintCounter.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using PadViews = EditorFixture;

    // Takes a value in the parameter's own range and scales it to 0..1, since
    // setValueNotifyingHost() expects the scaled form. A failed ASSERT leaves just this helper;
    // the calling test goes on.
    void setRaw (ShaperAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Routes a RADIAL transform onto the stage's first warp pad and sets its first control on layer A. */
    void placeRadial (ShaperAudioProcessor& processor, int stage, float value)
    {
        auto routing = defaultPadRoute (0);
        routing.main = slot::makeSingleSide ("xform.radial", 5);
        juce::Array<slot::Slot> list;
        list.add (routing);
        processor.pads().setStageRoutingTree (stage, slot::writeSlotList (list), 0);
        // The transform must be on the curve before its control can be set, so this confirms that
        // the new routing reached layer A.
        ASSERT_GE (processor.model().curveForEdit (stage, 0).opSlotOfAlgo ("xform.radial"), 0);
        ASSERT_TRUE (processor.pads().setAlgoControl (stage, 0, "xform.radial", 0, value));
    }

    TEST_F (PadViews, HostLabelsNameTheFourPadsTheBenderTheMacroAndTame)
    {
        struct Case
        {
            int host;
            const char* label;
        };
        // Hosts run from 0 to 6. The values -1 and 7 lie just outside on either side and must give
        // an empty label.
        for (const auto c :
             { Case{ -1, "" }, Case{ 0, "PAD 1" }, Case{ 1, "PAD 2" }, Case{ 2, "PAD 3" }, Case{ 3, "PAD 4" },
               Case{ 4, "BENDER" }, Case{ 5, "MACRO" }, Case{ 6, "TAME" }, Case{ 7, "" } })
            EXPECT_EQ (ui::PadPanel::padHostLabel (c.host), juce::String (c.label)) << c.host;
    }

    TEST_F (PadViews, ARepaintOfAHostReachesOnlyItsControl)
    {
        open();
        auto& pad2 = countRepaints (keyed ("pad2Widget"));
        auto& docked = countRepaints (keyed ("dockedGizmo"));
        struct Case
        {
            int host;
            bool pad2Repainted, dockedRepainted;
        };
        // Only host 1 may reach the second pad and only host 6 the docked control. Hosts 4, 5 and
        // 0 must leave both untouched.
        for (const auto c : { Case{ 4, false, false }, Case{ 5, false, false }, Case{ 1, true, false },
                              Case{ 6, false, true }, Case{ 0, false, false } })
        {
            // Cleared on every turn, or a repaint from an earlier host would count for this one.
            pad2.areas.clear();
            docked.areas.clear();
            editor->padPanel().repaintPad (c.host);
            EXPECT_EQ (!pad2.areas.empty(), c.pad2Repainted) << c.host;
            EXPECT_EQ (!docked.areas.empty(), c.dockedRepainted) << c.host;
        }
    }

    TEST_F (PadViews, AnAlgorithmControlIsSetOnTheEditedCurveAndReadFromTheShownOne)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        placeRadial (*processor, edited, 0.25f);
        placeRadial (*processor, c1r1, 0.75f);
        EXPECT_FLOAT_EQ (shown.padPanel().shownAlgoControlValue ("xform.radial", 0), 0.25f);

        // The write must change the edited stage alone, so the other stage is read back as well
        // and has to keep its 0.75.
        shown.padPanel().setCurveAlgoControl ("xform.radial", 0, 0.5f);
        EXPECT_FLOAT_EQ (processor->pads().algoControlValue (edited, 0, "xform.radial", 0), 0.5f);
        EXPECT_FLOAT_EQ (processor->pads().algoControlValue (c1r1, 0, "xform.radial", 0), 0.75f);
        EXPECT_FLOAT_EQ (shown.padPanel().shownAlgoControlValue ("xform.radial", 0), 0.5f);

        // From here the shown stage is not the edited one: reading gives 0.75, while the write of
        // 0.125 still lands on the edited stage.
        shown.peekStage (c1r1);
        EXPECT_FLOAT_EQ (shown.padPanel().shownAlgoControlValue ("xform.radial", 0), 0.75f) << "the previewed stage";
        shown.padPanel().setCurveAlgoControl ("xform.radial", 0, 0.125f);
        EXPECT_FLOAT_EQ (processor->pads().algoControlValue (edited, 0, "xform.radial", 0), 0.125f)
            << "edits still go to the edited stage";
        // An index of -1 ends the preview.
        shown.peekStage (-1);

        // A curve without the algorithm is left alone.
        shown.selectStage (c3r3);
        const auto& curve = processor->model().curveForEdit (c3r3, 0);
        const char* absent = nullptr;
        // Looks for the first algorithm that has at least one control and is not on this curve, so
        // the test does not depend on a fixed name. If there were none, the check after the loop
        // would stop the test.
        for (const auto& desc : algo::registry())
            if (desc.controlCount > 0 && curve.opSlotOfAlgo (desc.id) < 0)
            {
                absent = desc.id;
                break;
            }
        ASSERT_NE (absent, nullptr);
        const auto before = processor->pads().algoControlValue (c3r3, 0, absent, 0);
        // Asks for a value that surely differs from the current one, so a write that got through
        // would be noticed. The last check makes sure that the algorithm was not added to the
        // curve on the way.
        shown.padPanel().setCurveAlgoControl (absent, 0, before + 0.25f);
        EXPECT_EQ (processor->pads().algoControlValue (c3r3, 0, absent, 0), before) << absent;
        EXPECT_EQ (curve.opSlotOfAlgo (absent), -1) << absent;
    }

    TEST_F (PadViews, TheRadialKnobFollowsTheShownCurveExceptDuringItsOwnDrag)
    {
        auto& shown = open();
        auto& knob = dynamic_cast<juce::Slider&> (keyed ("tR"));
        const int edited = shown.getEditorState().editedStage();
        placeRadial (*processor, edited, 0.25f);
        placeRadial (*processor, c1r1, 0.75f);

        // The knob takes its value when this sync runs, so the call is repeated after each change
        // of the shown stage.
        shown.padPanel().syncWarpPadDots();
        EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
        shown.peekStage (c1r1);
        shown.padPanel().syncWarpPadDots();
        EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.75f);

        // The preview ends during the drag, so the shown curve is back at 0.25 while the knob
        // holds 0.75. The sync must leave the knob alone until the drag is over, and the next sync
        // then catches up.
        shown.curvePanel().setTransformDrag (true);
        shown.peekStage (-1);
        shown.padPanel().syncWarpPadDots();
        EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.75f) << "the dragged knob leads";
        shown.curvePanel().setTransformDrag (false);
        shown.padPanel().syncWarpPadDots();
        EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
    }

    TEST_F (PadViews, TheMorphPadShowsByItsRevealAndFollowsTheMorphPosition)
    {
        auto& shown = open();
        auto& pad = shown.padPanel().getMorphPad();
        auto& reveal = dynamic_cast<juce::Slider&> (keyed ("morphRevealSlider"));
        EXPECT_DOUBLE_EQ (reveal.getValue(), -1.0);
        shown.padPanel().syncMorphPad();
        EXPECT_FALSE (pad.isVisible()) << "hidden at the start";

        // The synchronous notification runs the listeners before setValue() returns, so the sync
        // on the next line already sees the new value.
        reveal.setValue (-0.5, juce::sendNotificationSync);
        shown.padPanel().syncMorphPad();
        EXPECT_TRUE (pad.isVisible());

        setRaw (*processor, "morphPos", 1.5f);
        setRaw (*processor, "morphY", 1.0f);
        // The row is flipped between parameter and pad: morphY counts from the bottom, so 1.0
        // becomes 3 - 1 = 2 from the top.
        EXPECT_EQ (shown.padPanel().morphPadPoint(), juce::Point<float> (1.5f, 2.0f));
        // Counting starts after the parameters have changed, so the repaint found below belongs to
        // the sync.
        auto& repaints = countRepaints (pad);
        shown.padPanel().syncMorphPad();
        EXPECT_FALSE (repaints.areas.empty()) << "moved";
        repaints.areas.clear();
        shown.padPanel().syncMorphPad();
        EXPECT_TRUE (repaints.areas.empty()) << "nothing moved";

        // This is just 0.001 above the hidden end at -1, which is under the limit of 0.004.
        reveal.setValue (-0.999, juce::sendNotificationSync);
        shown.padPanel().syncMorphPad();
        EXPECT_FALSE (pad.isVisible()) << "at or below 0.004 of opacity";
    }

    TEST_F (PadViews, ASegmentSlotCommittedToTheSelectedSegmentSetsItsHostAndTheFoldRing)
    {
        auto& shown = open();
        auto& history = processor->history().undoManager();
        const int edited = shown.getEditorState().editedStage();
        const juce::String name ("Set segment algorithms");
        // Without a selected segment the commit must leave no undo step, so the latest description
        // is not this name.
        shown.curvePanel().slotClaims().commitSegmentSlot (name);
        EXPECT_NE (history.getUndoDescription(), name) << "no segment selected";

        // The pull also picks a segment when none is selected: the one between the first two nodes
        // of layer A. An id of 0 stands for no node.
        shown.curvePanel().slotClaims().pullSegmentSlot();
        const auto [from, to] = shown.curvePanel().slotClaims().getSelectedSegment();
        ASSERT_NE (from, 0u);
        ASSERT_NE (to, 0u);
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            const auto& curve = processor->model().curveForEdit (edited, 0);
            EXPECT_EQ (curve.nodes[0].uid, from);
            EXPECT_EQ (curve.nodes[1].uid, to);
        }

        // A ring face of two fold shapes: sine and triangle.
        const std::vector<std::uint8_t> ring{ 1, 2 };
        shown.curvePanel().slotClaims().getWorkingSegmentSlot().main =
            slot::makeFoldRingSide (ring.data(), (int) ring.size());
        // One commit does two things: it stores the routing under the ids of the segment's two
        // nodes, and it writes the ring of fold shapes to both layers of the edited stage.
        shown.curvePanel().slotClaims().commitSegmentSlot (name);
        EXPECT_EQ (history.getUndoDescription(), name);
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            for (const int layer : { 0, 1 })
                EXPECT_EQ (processor->stageArea().stage (edited).layers[(size_t) layer].foldBank, ring) << layer;
        }
        const auto stored = processor->pads().segmentRouting (edited, (std::uint32_t) from, (std::uint32_t) to);
        // Stops the test before the two lookups if the ring did not become two instances. Their
        // order follows the ring: 1 gives the sine, 2 the triangle.
        ASSERT_EQ (stored.main.instances.size(), 2);
        EXPECT_EQ (stored.main.instances[0].algoId, "fold.sine");
        EXPECT_EQ (stored.main.instances[1].algoId, "fold.tri");
        EXPECT_EQ (shown.curvePanel().slotClaims().getWorkingSegmentSlot().main.instances.size(), 2)
            << "pulled back after the commit";
    }
} // namespace
} // namespace shaper::test
