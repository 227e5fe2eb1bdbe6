/*
 * Checks what a drop does to the algorithms of a pad, both on the ring face and on the axes of the
 * plain pad. No mouse events are sent: a test writes what is being dragged into the page's state,
 * sets the dragging flag and then calls the drop. ringDropTarget tells in advance what dropOnRing
 * will do, and previewRingLabels shows the labels that would result. The outcome is read from the
 * instances on the page's side and from the step names the page reports through its callback.
 */
#include "chain/algo/AlgoRegistry.h"
#include "state/DefaultPadRoutes.h"
#include "state/FaceKinds.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"

#include <gtest/gtest.h>

namespace shaper::ui
{
namespace
{
    // Drops as the pad pop-up reports them: a press on the page picked a tile, a control or a
    // chain entry and moved past the drag threshold, then the pointer came to rest over the pad.
    class AlgoPageDrops : public ::testing::Test
    {
    protected:
        AlgoPageDrops()
        {
            // Empties the default route, so that a test begins with no algorithms and sees only
            // those its drops put there.
            slot.main = {};
            slot.alt = {};
            slot.hasAlt = false;
        }

        // Builds the page at the first call and not in the constructor, so a test can still change
        // the slot. After built.reset() the next call makes a new page from the slot as it is
        // then.
        AlgoPage& page()
        {
            if (built == nullptr)
                built =
                    std::make_unique<AlgoPage> ("PAD 1", slot, [this] (const juce::String& name) { steps.add (name); });
            return *built;
        }

        /** A fresh page whose main side is a ring holding these algorithms, in order. */
        void ring (std::initializer_list<const char*> ids)
        {
            // Dropping the old page first makes the page() call below build a new one from the
            // emptied slot, with no drag left over from an earlier case.
            built.reset();
            slot.main = {};
            page().setFaceKind (slot::ringFace);
            for (const auto* id : ids)
                page().insertAlgorithm (page().side().instances.size(), desc (id));
            // Forgets the steps reported while the ring was set up, so that the test sees only
            // those of its drop.
            steps.clear();
        }

        static const algo::AlgoDesc& desc (const char* id)
        {
            const auto* found = algo::find (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        /** The palette tile of an algorithm (entry index + 1); -1 when the palette lacks it. */
        int tileOf (const char* id)
        {
            // Tile 0 is the NONE tile, so entry 0 is tile 1. Headers are skipped in the search but
            // still take up a number.
            const auto& entries = page().state().paletteEntries;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!entries[i].header && entries[i].desc != nullptr && juce::String (entries[i].desc->id) == id)
                    return (int) i + 1;
            ADD_FAILURE() << id << " has no tile";
            return -1;
        }

        // Leaves the page as if this tile had been pressed and moved past the threshold. It has to
        // be called for each drop, since a completed drop clears both fields.
        void dragTile (int tile)
        {
            shaper::ui::AlgoPageTestAccess::state (page()).dragTile = tile;
            shaper::ui::AlgoPageTestAccess::state (page()).dragging = true;
        }

        juce::StringArray ids()
        {
            juce::StringArray out;
            for (const auto& instance : page().side().instances)
                out.add (instance.algoId);
            return out;
        }

        // Declared before built, so that the page is destroyed before the slot it was made from.
        slot::Slot slot = defaultPadRoute (0);
        std::unique_ptr<AlgoPage> built;
        juce::StringArray steps;
    };

    TEST_F (AlgoPageDrops, ATileOnARingOfThreeInsertsBetweenSlotsAndReplacesNearOne)
    {
        const struct
        {
            // A fraction of a full turn. Multiplied by the number of slots it gives the place on
            // the ring: 0.34 of three slots is 1.02, only 0.02 past slot 1, so the tile replaces
            // that slot.
            float angle;
            // Kind 1 replaces the algorithm at the index; kind 2 inserts there and moves the later
            // ones up by one.
            int kind, index;
            const char* result;
        } rows[] = {
            { 0.5f, 2, 2, "warp.gamma|warp.ripple|warp.comb|warp.bounce" }, // c x = 1.5: halfway, insert at 2
            { 0.34f, 1, 1, "warp.gamma|warp.comb|warp.bounce" },            // c x = 1.02: replace 1
            { 0.2f, 2, 1, "warp.gamma|warp.comb|warp.ripple|warp.bounce" }, // c x = 0.6, g 0.4: insert at 1
            { 0.0f, 1, 0, "warp.comb|warp.ripple|warp.bounce" },            // on slot 0
        };
        for (const auto& row : rows)
        {
            // Set up again for each row, because the drop before has changed the ring.
            ring ({ "warp.gamma", "warp.ripple", "warp.bounce" });
            dragTile (tileOf ("warp.comb"));
            // Asked before the drop, which ends the drag and with it the target.
            const auto target = page().ringDropTarget (row.angle);
            EXPECT_EQ (target.kind, row.kind) << row.angle;
            EXPECT_EQ (target.index, row.index) << row.angle;
            EXPECT_TRUE (page().dropOnRing (row.angle));
            EXPECT_EQ (ids().joinIntoString ("|"), row.result) << row.angle;
            EXPECT_EQ (steps, juce::StringArray (row.kind == 1 ? "Replace algorithm" : "Add algorithm")) << row.angle;
            EXPECT_FALSE (page().state().dragging);
            EXPECT_EQ (page().state().dragTile, -1);
        }
    }

    TEST_F (AlgoPageDrops, TheNoneTileRemovesOnlyASlotItLandsCloseTo)
    {
        ring ({ "warp.gamma", "warp.ripple", "warp.bounce" });
        dragTile (0);
        // Halfway between two slots a tile with an algorithm would be inserted, but NONE has
        // nothing to insert and so does nothing.
        EXPECT_EQ (page().ringDropTarget (0.5f).kind, 0) << "0.5 of a spacing from both neighbours";
        EXPECT_FALSE (page().dropOnRing (0.5f));
        EXPECT_EQ (ids().size(), 3);

        // Starts the drag again, so this case does not depend on what the refused drop left of it.
        dragTile (0);
        const auto near = page().ringDropTarget (0.43f); // c x = 1.29: 0.29 from slot 1
        EXPECT_EQ (near.kind, 3);
        EXPECT_EQ (near.index, 1);
        juce::StringArray labels;
        // The preview already lacks slot 1, though the ring itself changes only with the drop
        // below.
        EXPECT_TRUE (page().previewRingLabels (0.43f, labels));
        EXPECT_EQ (labels, juce::StringArray ({ desc ("warp.gamma").caption, desc ("warp.bounce").caption }));
        EXPECT_TRUE (page().dropOnRing (0.43f));
        EXPECT_EQ (ids().joinIntoString ("|"), "warp.gamma|warp.bounce");
        EXPECT_EQ (steps, juce::StringArray ("Remove algorithm"));

        // The last slot's neighbour across the wrap is slot 0.
        dragTile (0);
        // 0.9 of three slots is 2.7, which is nearest to 3, and 3 wraps round to slot 0.
        EXPECT_EQ (page().ringDropTarget (0.9f).index, 0);
    }

    TEST_F (AlgoPageDrops, AFullRingReplacesWhereverTheTileLandsAndAnEmptyOneTakesItFirst)
    {
        ring ({});
        dragTile (tileOf ("warp.comb"));
        // With no slots to measure against, the angle has no say: the tile goes in at index 0.
        const auto first = page().ringDropTarget (0.7f);
        EXPECT_EQ (first.kind, 2);
        EXPECT_EQ (first.index, 0);

        // Eight algorithms fill the ring. The same one may be in it more than once.
        ring ({ "warp.gamma", "warp.ripple", "warp.bounce", "warp.comb", "warp.gamma", "warp.ripple", "warp.bounce",
                "warp.comb" });
        dragTile (tileOf ("warp.harmonic"));
        const auto full = page().ringDropTarget (0.5f / 8.0f); // halfway between slots 0 and 1
        // In a ring with room, a place halfway between slots means an insertion, as with three
        // slots above. Here nothing can be added, so the nearer slot is replaced: 0.5 rounds to 1.
        EXPECT_EQ (full.kind, 1);
        EXPECT_EQ (full.index, 1) << "halves round away from zero";
    }

    TEST_F (AlgoPageDrops, AMovedChainEntryLandsAtTheDropIndexAndTheLabelsPreviewIt)
    {
        ring ({ "warp.gamma", "warp.ripple", "warp.bounce" });
        shaper::ui::AlgoPageTestAccess::state (page()).dragChainEntry = 0;
        shaper::ui::AlgoPageTestAccess::state (page()).dragging = true;
        juce::StringArray labels;
        // The angle 1.0 is a full turn, 3 of three slots. For a moved entry it is not wrapped to 0
        // but means the place after the last one.
        EXPECT_TRUE (page().previewRingLabels (1.0f, labels));
        EXPECT_EQ (labels, juce::StringArray ({ desc ("warp.ripple").caption, desc ("warp.bounce").caption,
                                                desc ("warp.gamma").caption }));
        const auto target = page().ringDropTarget (1.0f);
        EXPECT_EQ (target.kind, 4);
        // The index counts places in the list with the moved entry still in it: 3 is behind all
        // three. Once entry 0 is taken out of the front, it ends up last, at index 2.
        EXPECT_EQ (target.index, 3);
        EXPECT_TRUE (page().dropOnRing (1.0f));
        EXPECT_EQ (ids().joinIntoString ("|"), "warp.ripple|warp.bounce|warp.gamma");
        EXPECT_EQ (steps, juce::StringArray ("Reorder algorithms"));
    }

    TEST_F (AlgoPageDrops, AControlDroppedOnTheRingBindsTheRadiusOfItsInstance)
    {
        ring ({ "warp.gamma", "warp.ripple" });
        // Selects the second instance, warp.ripple, as the one whose controls are shown and
        // dragged.
        shaper::ui::AlgoPageTestAccess::state (page()).selectedUid = page().side().instances.getReference (1).uid;
        shaper::ui::AlgoPageTestAccess::state (page()).dragControl = 1;
        shaper::ui::AlgoPageTestAccess::state (page()).dragging = true;
        // 0.1 of two slots is 0.2, nearest to slot 0 with warp.gamma. Still the control of
        // warp.ripple is bound below, so the selection decides and not the place of the drop.
        const auto target = page().ringDropTarget (0.1f);
        EXPECT_EQ (target.kind, 5);
        EXPECT_EQ (target.index, 1);
        EXPECT_TRUE (page().dropOnRing (0.1f));
        EXPECT_EQ (page().controlNameFor (1), desc ("warp.ripple").controls[1].name);
        EXPECT_EQ (steps, juce::StringArray ("Assign control"));

        // A control index the shown algorithm lacks drops nothing.
        shaper::ui::AlgoPageTestAccess::state (page()).dragControl = desc ("warp.ripple").controlCount;
        shaper::ui::AlgoPageTestAccess::state (page()).dragging = true;
        // Controls count from 0, so controlCount is the first index past the end.
        EXPECT_EQ (page().ringDropTarget (0.1f).kind, 0);
    }

    TEST_F (AlgoPageDrops, PadDropsPlaceOrClearByTheAxisAndTheCmdFlag)
    {
        const int gamma = tileOf ("warp.gamma");
        dragTile (gamma);
        EXPECT_EQ (page().dragKind(), 1);
        EXPECT_EQ (page().dragLabel(), desc ("warp.gamma").caption);
        // The first argument is the axis, 0 for X and 1 for Y, and the second chooses the CMD
        // face, which adds 2: CMD Y is target 3 in controlNameFor, while plain Y, target 1, stays
        // empty.
        EXPECT_TRUE (page().dropOnPad (1, true)); // CMD Y
        EXPECT_EQ (ids(), juce::StringArray ("warp.gamma"));
        EXPECT_EQ (page().controlNameFor (3), desc ("warp.gamma").controls[0].name);
        EXPECT_EQ (page().controlNameFor (1), "");
        EXPECT_EQ (steps, juce::StringArray ("Assign control")) << "a CMD axis gets its own instance in the bind step";

        steps.clear();
        dragTile (0);
        EXPECT_EQ (page().dragLabel(), "NONE");
        EXPECT_TRUE (page().dropOnPad (1, true));
        // An instance that no longer drives any axis is taken out with its last binding.
        EXPECT_TRUE (ids().isEmpty()) << "its only axis cleared";
        EXPECT_EQ (steps, juce::StringArray ("Remove algorithm"));

        // Nothing pressed: nothing to drop. A ring face takes no pad drops.
        page().cancelDrag();
        EXPECT_EQ (page().dragKind(), 0);
        EXPECT_FALSE (page().dropOnPad (0, false));
        page().setFaceKind (slot::ringFace);
        dragTile (gamma);
        // A tile is being dragged, but on a ring face the pad sees no drag, so the drop below is
        // refused.
        EXPECT_EQ (page().dragKind(), 0);
        EXPECT_FALSE (page().dropOnPad (0, false));
    }

    TEST_F (AlgoPageDrops, OnTheBuiltInPadATileTakesOnlyItsAxisAndTheCmdFaceHasRoomOfItsOwn)
    {
        slot = defaultPadRoute (0); // one algorithm on X and Y
        // Makes the next page() call build from the default route just assigned, instead of the
        // emptied slot.
        built.reset();
        // Gives the id of the algorithm bound to a target, numbered as in controlNameFor, or an
        // empty string when nothing drives it.
        const auto driving = [this] (int target)
        {
            for (const auto& assign : page().side().assigns)
                if (assign.bound && assign.axis == target)
                    if (const auto* instance = page().side().findInstance (assign.inst))
                        return instance->algoId;
            return juce::String();
        };
        // What the test starts from: both axes run on the same algorithm. If the default route
        // changes, the test stops here instead of failing in a confusing way further down.
        ASSERT_EQ (driving (0), "xform.stretch");
        ASSERT_EQ (driving (1), "xform.stretch");

        dragTile (tileOf ("warp.bounce"));
        EXPECT_TRUE (page().dropOnPad (0, false));
        EXPECT_EQ (driving (0), "warp.bounce");
        EXPECT_EQ (driving (1), "xform.stretch") << "Y keeps what both axes shared";
        // The algorithm on X cannot simply be replaced, as Y still uses it. So a second one is
        // added and X is then bound to it, which makes two steps.
        EXPECT_EQ (steps, juce::StringArray ({ "Add algorithm", "Assign control" }));

        // The face now holds two; the CMD face, empty, still takes one of its own.
        steps.clear();
        dragTile (tileOf ("warp.gamma"));
        EXPECT_TRUE (page().dropOnPad (0, true));
        // Target 2 is X on the CMD face. The checks after it show that the plain face keeps both
        // of its algorithms.
        EXPECT_EQ (driving (2), "warp.gamma");
        EXPECT_EQ (driving (0), "warp.bounce");
        EXPECT_EQ (driving (1), "xform.stretch");
        EXPECT_EQ (steps, juce::StringArray ("Assign control"));
    }

    TEST_F (AlgoPageDrops, ADraggedSetCardLoadsTheWholeSetOnThePad)
    {
        // A set belongs to an algorithm, so the pending one has to be given along with the number
        // of the set.
        shaper::ui::AlgoPageTestAccess::state (page()).pendingAlgo = &desc ("warp.harmonic");
        shaper::ui::AlgoPageTestAccess::state (page()).dragSet = 0;
        shaper::ui::AlgoPageTestAccess::state (page()).dragSetQuad = false;
        shaper::ui::AlgoPageTestAccess::state (page()).dragging = true;
        EXPECT_EQ (page().dragKind(), 2);
        EXPECT_EQ (page().dragLabel(), "PAIR");
        // The drop names only X, yet the pair fills both axes: the first control goes to X and the
        // second to Y.
        EXPECT_TRUE (page().dropOnPad (0, false));
        EXPECT_EQ (ids(), juce::StringArray ("warp.harmonic"));
        EXPECT_EQ (page().controlNameFor (0), desc ("warp.harmonic").controls[0].name);
        EXPECT_EQ (page().controlNameFor (1), desc ("warp.harmonic").controls[1].name);
        EXPECT_EQ (steps, juce::StringArray ({ "Add algorithm", "Load pair set" }));
    }
} // namespace
} // namespace shaper::ui
