/*
 * Opens a real editor on a processor and checks what the curve panel offers for a segment: its
 * chips, the host slot menu, the segment bridge and the face on the docked control. Segment tests
 * first bring the model into a known state, then publish segment 0 as the selected one, and read
 * the panel after that. Model nodes are touched under an EditLock that ends before the panel is
 * asked. The later tests cover the table of pad slots, which is refilled from the shown stage by
 * resyncSlotTable() before its entries are read.
 */
#include "editor/EditorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotTree.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    // Holds copies of the compared fields, so a list stays usable after the PopupMenu it was read
    // from is gone.
    struct MenuItem
    {
        int id;
        juce::String text;
        bool enabled, ticked;
    };

    // Separators are left out, so an index or a size in a test counts real items. The iterator
    // stands before the first item, so next() has to run before getItem(), and it does not enter
    // sub-menus.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator)
                items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
        }
        return items;
    }

    // placeEdgeOp() ends by calling publishFirstSegment(), so a test that needs a selected segment
    // but no op can call the latter alone.
    class SegmentFace : public EditorFixture
    {
    protected:
        /** The edited stage's first segment carries a "tame.round" op with the given edge; the
            curve editor publishes that segment to the docked control. Returns the op's uid. */
        std::uint32_t placeEdgeOp (ShaperAudioProcessorEditor& e, float edge)
        {
            const int stage = e.getEditorState().editedStage();
            std::uint32_t left = 0, right = 0;
            {
                // The uids are copied out so that the lock can end with this block; the pads()
                // calls below run without it.
                ShaperAudioProcessor::EditLock lock (*processor);
                // A routing is addressed by the uids of the segment's two end nodes, not by an
                // index, so the uids must exist before they are read.
                for (int layer = 0; layer < 2; ++layer)
                    processor->model().curveForEdit (stage, layer).ensureNodeUids();
                const auto& curve = processor->model().curveForEdit (stage, 0);
                left = curve.nodes[0].uid;
                right = curve.nodes[1].uid;
            }
            auto routing = defaultPadRoute (slot::Slot::benderId);
            // The first argument, 40, identifies the instance. The bridge test builds the same
            // instance again to find this op, and with 41 it finds none.
            routing.main.instances.add (slot::makeInstance (40, "tame.round", 5));
            EXPECT_TRUE (processor->pads().setSegmentRouting (stage, left, right, routing));
            std::uint32_t placed = 0;
            {
                ShaperAudioProcessor::EditLock lock (*processor);
                // Storing the routing reports success but not the op it made, so the op is looked
                // up in layer 0's chain. If several match, the last one wins; if none does, placed
                // stays 0 and the check below fails.
                for (const auto& op : processor->model().curveForEdit (stage, 0).chain->ops)
                    if (op.isNodeBound() && op.hasAlgoId ("tame.round"))
                        placed = op.uid;
            }
            EXPECT_NE (placed, 0u);
            // Writes the edge into the op just found, so it must follow the search. Publishing
            // comes last, when routing and edge are both in place.
            processor->pads().reapplyStageLanes (stage, 0, placed, edge);
            publishFirstSegment (e);
            return placed;
        }

        // Selects segment 0 without mouse events: the index is set first, then published. The
        // selected segment is a pair whose first member is 0 while nothing is selected, so a
        // non-zero value shows that the publish reached the slot claims.
        void publishFirstSegment (ShaperAudioProcessorEditor& e)
        {
            auto& curveEditor = e.curvePanel().area().getCurveEditor();
            internals (curveEditor).currentSegment() = 0;
            curveEditor.publishSegment (0);
            EXPECT_NE (e.curvePanel().slotClaims().getSelectedSegment().first, 0u);
        }

        // The result points into the given vector, so a caller that uses it must keep that vector
        // in a local. Returns the first chip that matches, or null. A prefix is enough because a
        // label can go on with a caption, as in "EDGE " plus the algorithm's.
        static const zemra::DualXYControl::ToggleChip*
        chipNamed (const std::vector<zemra::DualXYControl::ToggleChip>& chips, const juce::String& prefix)
        {
            for (const auto& chip : chips)
                if (chip.label.startsWith (prefix))
                    return &chip;
            return nullptr;
        }
    };

    TEST_F (SegmentFace, TheEdgeChipShowsTheEdgeAndItsSliderTwiceIt)
    {
        auto& e = open();
        placeEdgeOp (e, 0.25f);
        const auto chips = e.curvePanel().segmentChips (0);
        ASSERT_GE (chips.size(), 2u);
        // The label's last character is not ASCII, and juce::String takes such text from a literal
        // only through CharPointer_UTF8.
        EXPECT_EQ (chips[0].label, "HOST SLOT " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
        EXPECT_FALSE (chips[0].isOn());
        // The caption comes from the registry, so the test does not depend on its wording.
        const auto caption = juce::String (algo::find ("tame.round")->caption);
        const auto* edge = chipNamed (chips, "EDGE ");
        ASSERT_NE (edge, nullptr);
        EXPECT_EQ (edge->label, "EDGE " + caption);
        // An edge of 0.25 sits at 0.25 * 2 = 0.5 on the slider, while the text shows the edge
        // itself, 25 %.
        EXPECT_FLOAT_EQ (edge->getValue(), 0.5f);
        EXPECT_EQ (edge->valueText(), "EDGE " + caption + " 25 %");

        // The slider's travel is twice the edge; the end of the drag is one undo step.
        edge->beginGesture();
        edge->setValue (0.6f);
        edge->endGesture();
        // The chips are fetched again instead of reading the old copy. 0.6 on the slider is an
        // edge of 0.6 / 2 = 0.3, shown as 30 %. Index 1 relies on the edge chip following the host
        // slot chip.
        EXPECT_FLOAT_EQ (e.curvePanel().segmentChips (0)[1].getValue(), 0.6f);
        EXPECT_EQ (e.curvePanel().segmentChips (0)[1].valueText(), "EDGE " + caption + " 30 %");
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Segment edge");
        edge->resetValue();
        EXPECT_EQ (e.curvePanel().segmentChips (0)[1].valueText(), "EDGE " + caption + " 10 %");
    }

    TEST_F (SegmentFace, TaperIsOnTheAltFaceOnlyAndDimUnlessFoldedAndSmoothed)
    {
        auto& e = open();
        placeEdgeOp (e, 0.1f);
        // The argument picks the face: 0 is the main one, 1 the alternative one.
        EXPECT_EQ (chipNamed (e.curvePanel().segmentChips (0), "TAPER"), nullptr);
        const auto alt = e.curvePanel().segmentChips (1);
        const auto* taper = chipNamed (alt, "TAPER");
        ASSERT_NE (taper, nullptr);
        EXPECT_EQ (juce::String (taper->rowKey), "padPopup.foldTaper");
        EXPECT_EQ (taper->valueText(), "TAPER 50 %");

        auto* curve = e.curvePanel().area().getCurveEditor().curveModel();
        struct Case
        {
            float foldCount, leftSmooth, rightSmooth;
            bool dimmed;
        };
        // The chip is lit only when the segment is folded and at least one of its ends is
        // smoothed. Smoothing without folds is dim, and so are 2 folds with both ends at 0; 2
        // folds with 0.3 on either end are lit. The fold count belongs to the left node, the
        // smoothing to both.
        for (const auto c : { Case{ 0.0f, 0.5f, 0.5f, true }, Case{ 2.0f, 0.0f, 0.0f, true },
                              Case{ 2.0f, 0.0f, 0.3f, false }, Case{ 2.0f, 0.3f, 0.0f, false } })
        {
            {
                ShaperAudioProcessor::EditLock lock (*processor);
                curve->nodes[0].foldCount = c.foldCount;
                curve->nodes[0].smooth = c.leftSmooth;
                curve->nodes[1].smooth = c.rightSmooth;
            }
            // The chip was fetched once, before the loop, so isDimmed() has to look at the nodes
            // when it is called, not when the chip was made.
            EXPECT_EQ (taper->isDimmed(), c.dimmed) << c.foldCount << " " << c.leftSmooth << " " << c.rightSmooth;
        }
    }

    TEST_F (SegmentFace, NoChipsOffTheSegmentTarget)
    {
        auto& e = open();
        placeEdgeOp (e, 0.1f);
        // Shows that there were chips before the slider moved; without it, the empty list at the
        // end would prove nothing.
        EXPECT_FALSE (e.curvePanel().segmentChips (0).empty());
        auto* slider = dynamic_cast<juce::Slider*> (ui::tuneComponentForKey ("morphRevealSlider"));
        ASSERT_NE (slider, nullptr);
        // The synchronous notification runs the slider's listeners inside setValue(), so the
        // target has changed by the next line without any messages being delivered.
        slider->setValue (1.0, juce::sendNotificationSync);
        EXPECT_TRUE (e.curvePanel().segmentChips (0).empty());
    }

    TEST_F (SegmentFace, TheHostSlotMenuListsThePoolAndFreesOnlyAHeldSlot)
    {
        auto& e = open();
        placeEdgeOp (e, 0.1f);
        auto items = itemsOf (e.curvePanel().buildSegmentSlotMenu());
        // The pool's slots come first, with ids from 1100 up, and the item that frees the slot
        // comes last with id 1199. That one is disabled while the segment holds no slot.
        ASSERT_EQ (items.size(), 9u);
        EXPECT_EQ (items[0].id, 1100);
        EXPECT_TRUE (items[0].text.endsWith ("free")) << items[0].text;
        EXPECT_EQ (items.back().id, 1199);
        EXPECT_EQ (items.back().text, "No slot (free this one's)");
        EXPECT_FALSE (items.back().enabled);

        // An id is 1100 plus the slot index: 1102 gives slot 2, which ticks row 2 of the menu. The
        // chip counts from one and shows "HOST SLOT 3".
        e.curvePanel().handleSegmentSlotMenuResult (1102);
        const int stage = e.getEditorState().editedStage();
        EXPECT_EQ (processor->pools().curveSlotOf (false, stage, 0, 0), 2);
        items = itemsOf (e.curvePanel().buildSegmentSlotMenu());
        EXPECT_TRUE (items[2].ticked);
        EXPECT_TRUE (items.back().enabled);
        EXPECT_EQ (e.curvePanel().segmentChips (0)[0].label, "HOST SLOT 3");
        EXPECT_TRUE (e.curvePanel().segmentChips (0)[0].isOn());

        e.curvePanel().handleSegmentSlotMenuResult (1199);
        // A slot of -1 means that the segment holds none.
        EXPECT_EQ (processor->pools().curveSlotOf (false, stage, 0, 0), -1);
        e.curvePanel().handleSegmentSlotMenuResult (999); // not an item of this menu
        EXPECT_EQ (processor->pools().curveSlotOf (false, stage, 0, 0), -1);
    }

    TEST_F (SegmentFace, TheHostSlotChipOpensTheMenu)
    {
        auto& e = open();
        placeEdgeOp (e, 0.1f);
        juce::StringArray shown;
        e.menus().setMenuCapture ([&shown] (const juce::StringArray& texts) { shown = texts; });
        // Switching this chip on opens a menu instead of just setting a state. The capture
        // receives the menu's texts, so the test can look for an item by name.
        e.curvePanel().segmentChips (0)[0].setOn (true);
        EXPECT_TRUE (shown.contains ("No slot (free this one's)")) << shown.joinIntoString ("|");
    }

    TEST_F (SegmentFace, TheCurveClaimsRingAndTheSegmentsAltSideFollowTheFoldRing)
    {
        auto& e = open();
        const int stage = e.getEditorState().editedStage();
        // Ring entries 2 and 3 appear as "TRI" and "SQR" on the curve claim and as fold.tri and
        // fold.sqr in the segment's alt side, in the same order. The ring is stored before the
        // segment is published.
        ASSERT_TRUE (processor->pads().setStageFoldRing (stage, { 2, 3 }));
        publishFirstSegment (e);
        auto* claim = e.dock().findDockClaim ("curve");
        ASSERT_NE (claim, nullptr);
        EXPECT_EQ (claim->altFace.items, juce::StringArray ({ "TRI", "SQR" }));
        const auto& alt = e.curvePanel().slotClaims().getWorkingSegmentSlot().alt;
        ASSERT_EQ (alt.instances.size(), 2);
        EXPECT_EQ (alt.instances[0].algoId, "fold.tri");
        EXPECT_EQ (alt.instances[1].algoId, "fold.sqr");
        EXPECT_EQ (e.dock().getDockedControl().view().title, "SEGMENT");
    }

    TEST_F (SegmentFace, TheBridgeReadsAndWritesTheSegmentsRecipeAndItsOps)
    {
        auto& e = open();
        const auto placed = placeEdgeOp (e, 0.1f);
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        curveEditor.setSegmentBend (0, 0.3f, -0.2f, false);
        const auto bridge = e.curvePanel().segmentBridge();
        const auto bendS = slot::makeInstance (1, "bend.s", 0);
        const auto bendEL = slot::makeInstance (2, "bend.el", 1);
        // "bend.s" reads the first of the two bends set above and "bend.el" the second.
        EXPECT_FLOAT_EQ (bridge.value (bendS, 0), 0.3f);
        EXPECT_FLOAT_EQ (bridge.value (bendEL, 0), -0.2f);
        bridge.setValue (bendEL, 0, 0.4f);
        EXPECT_FLOAT_EQ (bridge.value (bendEL, 0), 0.4f);
        EXPECT_FLOAT_EQ (bridge.value (bendS, 0), 0.3f) << "the other bend stays";

        // The op on the segment that carries the instance.
        const auto round = slot::makeInstance (40, "tame.round", 5);
        // The instance number counts here, not just the algorithm: 40 leads to the placed op,
        // while 41 with the same algorithm gives 0, meaning no op.
        EXPECT_EQ (e.curvePanel().segmentInstanceUid (round), (int) placed);
        const int stage = e.getEditorState().editedStage();
        bridge.setValue (round, 0, 0.7f);
        // Compared with the op's own value instead of 0.7, so the check asks that the bridge and
        // the pads agree on what was stored.
        EXPECT_FLOAT_EQ (bridge.value (round, 0), processor->pads().instanceValue (stage, 0, placed, 0));
        EXPECT_EQ (e.curvePanel().segmentInstanceUid (slot::makeInstance (41, "tame.round", 5)), 0);

        // Unknown algorithms and controls read 0; home is the descriptor's default.
        const auto unknown = slot::makeInstance (3, "no.such", 0);
        EXPECT_EQ (bridge.value (unknown, 0), 0.0f);
        EXPECT_EQ (bridge.value (bendS, 99), 0.0f);
        EXPECT_EQ (bridge.homeValue (unknown, 0), 0.0f);
        EXPECT_FLOAT_EQ (bridge.homeValue (round, 0), algo::find ("tame.round")->controls[0].def);
        EXPECT_TRUE (bridge.showSlider (bendS, 0));
        EXPECT_FALSE (bridge.showSlider (unknown, 0));
        // The bridge does not fill these four places, so code that uses a bridge must test them
        // before calling.
        EXPECT_FALSE (bridge.isOn || bridge.setOn || bridge.offered || bridge.adopt) << "places left empty";

        // A peeked stage is read-only.
        e.peekStage ((stage + 1) % numStages);
        bridge.setValue (bendS, 0, -0.5f);
        e.peekStage (-1);
        EXPECT_FLOAT_EQ (bridge.value (bendS, 0), 0.3f);
    }

    TEST_F (SegmentFace, ASegmentsHostSlotGivesTheDockedControlItsFaceMovesAndReadouts)
    {
        auto& e = open();
        auto& docked = e.dock().getDockedControl();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        auto* curveClaim = e.dock().findDockClaim ("curve");
        ASSERT_NE (curveClaim, nullptr);
        // The curve claim is put on the docked control before the segment is published. Target 2,
        // checked below, is the segment.
        e.dock().getDockBroker().install (curveClaim);
        publishFirstSegment (e);
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 2);

        // A plain segment hosts the two bends: the face is the slot window's, named SEGMENT.
        EXPECT_EQ (docked.view().sides[0].main.name, "SEGMENT");
        EXPECT_TRUE (docked.view().sides[0].main.xCaption.isNotEmpty());
        ASSERT_TRUE (docked.callbacks().onMainMoved && docked.callbacks().readoutText);
        docked.callbacks().onMainMoved (0.5f, -0.25f);
        const auto bridge = e.curvePanel().segmentBridge();
        const auto bendS = slot::makeInstance (1, "bend.s", 0);
        const auto bendEL = slot::makeInstance (2, "bend.el", 1);
        // Only a change from 0 is asked for here; the SegmentSlotClaim tests check the exact bends
        // for the same move.
        const float movedS = bridge.value (bendS, 0), movedEL = bridge.value (bendEL, 0);
        EXPECT_NE (movedS, 0.0f);
        EXPECT_NE (movedEL, 0.0f);
        juce::String x, y;
        docked.callbacks().readoutText (0, x, y);
        EXPECT_TRUE (x.isNotEmpty() && y.isNotEmpty()) << x << " / " << y;
        // The curve claim keeps its own face for its other targets.
        EXPECT_TRUE (curveClaim->mainFace.name.isEmpty());

        // Deselected: the control takes the curve claim again, without readouts.
        internals (curveEditor).currentSegment() = -1;
        e.curvePanel().slotClaims().pullSegmentSlot();
        EXPECT_EQ (e.curvePanel().slotClaims().getSelectedSegment().first, 0u);
        EXPECT_NE (docked.view().sides[0].main.name, "SEGMENT");
        EXPECT_FALSE (docked.callbacks().readoutText);
        EXPECT_FALSE (curveClaim->readoutText);

        // Nothing was held before, so a second deselect leaves the control alone.
        docked.setTitle ("KEPT");
        docked.callbacks().readoutText = [] (int, juce::String&, juce::String&) {};
        e.curvePanel().slotClaims().pullSegmentSlot();
        EXPECT_TRUE (docked.callbacks().readoutText) << "not adopted again";
        EXPECT_EQ (docked.view().title, "KEPT");
    }

    // Needs no helpers: these tests work on whole stages or plain values, not on a selected
    // segment.
    class SlotTable : public EditorFixture
    {
    };

    TEST_F (SlotTable, AResyncShowsTheStoredRoutingsAndDefaultsForTheRest)
    {
        auto& e = open();
        const int stage = e.getEditorState().editedStage();
        auto routing = defaultPadRoute (0);
        routing.main = slot::makeSingleSide ("warp.gamma", 5);
        juce::Array<slot::Slot> list;
        list.add (routing);
        // The stored list holds slot 0 alone. Slot 1, checked below, must therefore come from the
        // default route, and slot 0 must show warp.gamma.
        ASSERT_TRUE (processor->pads().setStageRoutingTree (stage, slot::writeSlotList (list), 0));

        e.curvePanel().slotClaims().resyncSlotTable();
        EXPECT_EQ (e.curvePanel().slotClaims().getSlotTableStage(), stage);
        // The table has entries for ids 0 to 6; asking for 7 gives null.
        for (const int id : { 0, 1, 2, 3, 4, 5, 6 })
            EXPECT_NE (e.curvePanel().slotClaims().slotEntry (id), nullptr) << id;
        EXPECT_EQ (e.curvePanel().slotClaims().slotEntry (7), nullptr);
        ASSERT_EQ (e.curvePanel().slotClaims().slotEntry (0)->main.instances.size(), 1);
        EXPECT_EQ (e.curvePanel().slotClaims().slotEntry (0)->main.instances[0].algoId, "warp.gamma");
        const auto pad1 = defaultPadRoute (1);
        EXPECT_EQ (e.curvePanel().slotClaims().slotEntry (1)->main.instances.size(), pad1.main.instances.size());

        // A control of the placed instance reads the op's own value.
        const auto& instance = e.curvePanel().slotClaims().slotEntry (0)->main.instances.getReference (0);
        ASSERT_TRUE (processor->pads().setAlgoControl (stage, 0, "warp.gamma", 0, 0.4f));
        const auto found = e.curvePanel().slotClaims().findPadInstance (0, instance, true);
        ASSERT_TRUE (found.found);
        EXPECT_FLOAT_EQ (e.curvePanel().slotClaims().padControlValue (0, instance, 0, false),
                         processor->pads().instanceValue (stage, 0, (std::uint32_t) found.uid, 0));
        // Not on that pad: the curve's value of the algorithm.
        EXPECT_FALSE (e.curvePanel().slotClaims().findPadInstance (2, instance, true).found);
        EXPECT_FLOAT_EQ (e.curvePanel().slotClaims().padControlValue (2, instance, 0, false),
                         processor->pads().algoControlValue (stage, 0, "warp.gamma", 0));
        // A control index the algorithm does not have reads 0.
        EXPECT_EQ (e.curvePanel().slotClaims().padControlValue (0, instance, 99, false), 0.0f);

        // An edit in the table goes back to the stage.
        e.curvePanel().slotClaims().slotEntry (1)->main = slot::makeSingleSide ("warp.gamma", 7);
        EXPECT_TRUE (e.curvePanel().slotClaims().writeSlotTable());
        e.curvePanel().slotClaims().resyncSlotTable();
        EXPECT_EQ (e.curvePanel().slotClaims().slotEntry (1)->main.instances[0].uid, 7);
    }

    TEST_F (SlotTable, APeekShowsThePeekedStage)
    {
        auto& e = open();
        const int other = (e.getEditorState().editedStage() + 1) % numStages;
        e.peekStage (other);
        // The table is resynced after each change of the peeked stage, both on entering and on
        // leaving it.
        e.curvePanel().slotClaims().resyncSlotTable();
        EXPECT_EQ (e.curvePanel().slotClaims().getSlotTableStage(), other);
        EXPECT_EQ (e.curvePanel().slotClaims().shownStageLayer(), (std::pair<int, int> (other, 0)));
        e.peekStage (-1);
        e.curvePanel().slotClaims().resyncSlotTable();
        EXPECT_EQ (e.curvePanel().slotClaims().getSlotTableStage(), e.getEditorState().editedStage());
    }

    TEST_F (SlotTable, PadIndexesAndMotionWarps)
    {
        // Ids 4 and 5 have no pad, so 6 moves up to index 4, while 0 and 3 keep their number. -1
        // means no pad index and is also what an id of -1 gives.
        const std::vector<std::pair<int, int>> indexes{
            { 0, 0 }, { 3, 3 }, { 4, -1 }, { 5, -1 }, { 6, 4 }, { -1, -1 }
        };
        for (const auto& [id, index] : indexes)
            EXPECT_EQ (ui::SlotClaims::padIndexOfSlot (id), index) << id;
        struct Case
        {
            const char* algo;
            int kind;
            bool motion;
        };
        // Both the algorithm and the kind decide: warp.sync counts as motion with kind 0 but not
        // with kind 1, and warp.gamma does not even with kind 0.
        for (const auto c : { Case{ "warp.wiggle", 0, true }, Case{ "warp.sync", 0, true },
                              Case{ "warp.gamma", 0, false }, Case{ "warp.sync", 1, false } })
        {
            auto side = slot::makeSingleSide (c.algo, 3);
            side.kind = c.kind;
            EXPECT_EQ (slot::faceHasMotionWarp (side), c.motion) << c.algo << " " << c.kind;
        }
    }
} // namespace
} // namespace shaper::test
