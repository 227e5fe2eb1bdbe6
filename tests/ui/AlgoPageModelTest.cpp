/*
 * Drives a page object by calling its editing methods directly, without painting or mouse events,
 * and checks what a call leaves behind in the slot, in the page's state and in the list of
 * committed step names. The fixture owns the slot that the page edits, and a callback appends each
 * committed name to that list. A test therefore does its setup, clears the list, makes its own
 * call and reads what that call recorded. Algorithms are picked from the registry by their number
 * of controls. The later tests rebuild the tile palette and check which entries it offers and
 * where they lie.
 */
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"

#include "chain/algo/AlgoRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace shaper::test
{
namespace
{
    using Desc = algo::AlgoDesc;
    using Steps = std::vector<juce::String>;

    // The first registered algorithm that a pad takes and that passes the test; the tests name what
    // they need of an algorithm rather than an id, so they follow the registry.
    const Desc* padAlgorithm (const std::function<bool (const Desc&)>& wanted, const Desc* unlike = nullptr,
                              const Desc* unlikeEither = nullptr)
    {
        // Exclusion goes by address, so unlike and unlikeEither have to be pointers into the
        // registry itself; a copy of a descriptor would exclude nothing, and neither does null.
        for (const auto& desc : algo::registry())
            if (&desc != unlike && &desc != unlikeEither && desc.segmentRecipe == 0 && wanted (desc))
                return &desc;
        return nullptr;
    }

    // An exact count is for tests whose numbers depend on it, such as how many set cards there
    // are.
    const Desc* withControls (int count, const Desc* unlike = nullptr, const Desc* unlikeEither = nullptr)
    {
        return padAlgorithm ([count] (const Desc& d) { return d.controlCount == count; }, unlike, unlikeEither);
    }

    // Passing the earlier picks as unlike gives distinct algorithms: a, then b unlike a, then c
    // unlike both. Different ids are what let a test tell a replaced instance from one that
    // stayed.
    const Desc* withAtLeast (int count, const Desc* unlike = nullptr, const Desc* unlikeEither = nullptr)
    {
        return padAlgorithm ([count] (const Desc& d) { return d.controlCount >= count; }, unlike, unlikeEither);
    }

    // The member order matters: page is destroyed first, so the slot it edits and the list its
    // callback writes to outlive it.
    struct AlgoPageModel : ::testing::Test
    {
        slot::Slot slot;
        Steps steps;
        std::unique_ptr<ui::AlgoPage> page;

        AlgoPageModel()
        {
            // The id is set before the page is built, because the constructor already fills the
            // palette and what the palette offers depends on the slot's id.
            slot.id = 1;
            // The callback captures the fixture and appends to its own list, so a steps.clear() in
            // a test takes effect for the commits that follow.
            page = std::make_unique<ui::AlgoPage> ("PAD 2", slot,
                                                   [this] (const juce::String& name) { steps.push_back (name); });
        }

        slot::Slot::Side& side() { return slot.main; }

        // A uid stays with its instance while indices shift on a move or removal, so tests store
        // uids before such a call. The index has to exist: getReference gives no default for a bad
        // one.
        int uidAt (int index) { return side().instances.getReference (index).uid; }

        // The bound assigns of the side as (axis, instance uid, control) triples, in order.
        std::vector<std::array<int, 3>> bindings()
        {
            // The result is a copy, so it can serve as a snapshot to compare with later. Unbound
            // assigns are skipped, and the order is that of the side's array, not sorted by axis.
            // Axis and control count from 0: { 0, uid, 4 } means X drives the fifth control.
            std::vector<std::array<int, 3>> out;
            for (const auto& assign : side().assigns)
                if (assign.bound)
                    out.push_back ({ assign.axis, assign.inst, assign.rank });
            return out;
        }

        void placeTwo (const Desc& first, const Desc& second)
        {
            // Two instances fill a pad face. By default X then drives the first of them, and
            // clearing the steps makes the test's own call the first one recorded.
            page->insertAlgorithm (0, first);
            page->insertAlgorithm (1, second);
            steps.clear();
        }
    };

    TEST_F (AlgoPageModel, AThirdAlgorithmOnXOfAFullPadFaceReplacesWhatXDrives)
    {
        const auto* a = withAtLeast (1);
        const auto* b = withAtLeast (1, a);
        const auto* c = withAtLeast (1, a, b);
        ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);
        placeTwo (*a, *b);
        const int xUid = uidAt (0);
        // The replacement goes by what X drives, so the test first makes sure that this is the
        // instance at index 0 and not the other one.
        ASSERT_EQ (bindings()[0][0], 0);
        ASSERT_EQ (bindings()[0][1], xUid);

        // The arguments are axis, algorithm and control. The pad already holds its two, so c can't
        // be added and takes the place of X's instance at the same index, while b stays untouched.
        // That makes two steps, the replacement and then the binding.
        page->assignAlgorithm (0, *c, 0);
        EXPECT_EQ (steps, (Steps{ "Replace algorithm", "Assign control" }));
        ASSERT_EQ (side().instances.size(), 2);
        EXPECT_EQ (side().instances[0].algoId, juce::String (c->id));
        EXPECT_EQ (side().instances[1].algoId, juce::String (b->id));
        // The uid is read after the call, so the check holds whether the replacement takes over
        // the old uid or gets a new one.
        EXPECT_EQ (page->state().selectedUid, uidAt (0));
        EXPECT_EQ (page->state().pendingAlgo, nullptr);
    }

    TEST_F (AlgoPageModel, AThirdAlgorithmOnAnXThatDrivesNothingPlacesNothing)
    {
        const auto* a = withAtLeast (1);
        const auto* b = withAtLeast (1, a);
        const auto* c = withAtLeast (1, a, b);
        placeTwo (*a, *b);
        // Only Y is bound, by the user.
        side().custom = true;
        // This drops the assigns that the two insertions made, which leaves X without any.
        side().assigns.clearQuick();
        side().assigns.add (slot::Assign (1, uidAt (1), 0));
        const auto before = bindings();

        // The face is full and X names no instance that could give way, so the call has to leave
        // both instances and the bindings as they are instead of pushing out one of the two.
        page->assignAlgorithm (0, *c, 0);
        EXPECT_TRUE (steps.empty());
        EXPECT_EQ (side().instances[0].algoId, juce::String (a->id));
        EXPECT_EQ (side().instances[1].algoId, juce::String (b->id));
        EXPECT_EQ (bindings(), before);
    }

    TEST_F (AlgoPageModel, ACmdAxisOnAFaceWithRoomGetsAnInstanceOfItsOwn)
    {
        const auto* a = withAtLeast (2);
        const auto* b = withAtLeast (1, a);
        page->insertAlgorithm (0, *a);
        steps.clear();
        const int first = uidAt (0);

        // Axis 2 is CMD X. One of the two places is free, so b is added next to a and replaces
        // nothing. The addition has no step of its own here: "Assign control" covers both, where a
        // replacement on a full face records two steps.
        page->assignAlgorithm (2, *b, 0);
        ASSERT_EQ (side().instances.size(), 2);
        const int added = uidAt (1);
        EXPECT_NE (added, first);
        EXPECT_EQ (side().instances[1].algoId, juce::String (b->id));
        EXPECT_EQ (steps, (Steps{ "Assign control" }));
        const auto bound = bindings();
        ASSERT_FALSE (bound.empty());
        // The new binding comes last in the side's order, after those that a already had.
        EXPECT_EQ (bound.back(), (std::array<int, 3>{ 2, added, 0 }));
        EXPECT_EQ (bound.front()[1], first) << "X keeps its instance";
    }

    TEST_F (AlgoPageModel, MovingTheFirstOfTwoToTheEndReordersAndNoOpMovesRecordNothing)
    {
        const auto* a = withAtLeast (1);
        const auto* b = withAtLeast (1, a);
        placeTwo (*a, *b);

        // The second argument is an insertion point, counted before the entry is taken out. For
        // entry 1 both point 1, before itself, and point 2, just after itself, leave the order as
        // it is. Entry 5 does not exist.
        page->moveAlgorithm (1, 1);
        page->moveAlgorithm (1, 2);
        page->moveAlgorithm (5, 0);
        EXPECT_TRUE (steps.empty());
        EXPECT_EQ (side().instances[0].algoId, juce::String (a->id));

        // Point 2 lies after the last entry. Taking out entry 0 first shifts b down to index 0,
        // and a lands at index 1, not 2.
        page->moveAlgorithm (0, 2);
        EXPECT_EQ (steps, (Steps{ "Reorder algorithms" }));
        EXPECT_EQ (side().instances[0].algoId, juce::String (b->id));
        EXPECT_EQ (side().instances[1].algoId, juce::String (a->id));
        // An instance stores its own place in pos, which has to be renumbered together with the
        // array.
        EXPECT_EQ (side().instances[1].pos, 1);
    }

    TEST_F (AlgoPageModel, ClearingTheOnlyAxisOfAnInstanceRemovesIt)
    {
        const auto* a = withAtLeast (1);
        const auto* b = withAtLeast (1, a);
        placeTwo (*a, *b);
        const int yUid = uidAt (1);

        // X is the one axis that drives the first instance, so clearing it would leave an instance
        // that nothing drives. It is removed instead, and the step is named after the removal. The
        // other instance moves from index 1 to 0 but keeps its uid.
        page->clearAxis (0);
        EXPECT_EQ (steps, (Steps{ "Remove algorithm" }));
        ASSERT_EQ (side().instances.size(), 1);
        EXPECT_EQ (uidAt (0), yUid);

        steps.clear();
        page->clearAxis (3);
        EXPECT_EQ (steps, (Steps{ "Clear axis" })) << "an axis that bound nothing still records its step";
    }

    TEST_F (AlgoPageModel, AnAxisSharedWithAnotherKeepsItsInstance)
    {
        const auto* a = withAtLeast (2);
        page->insertAlgorithm (0, *a);
        side().custom = true;
        side().assigns.clearQuick();
        // X and Y drive controls 0 and 1 of the same instance.
        side().assigns.add (slot::Assign (0, uidAt (0), 0));
        side().assigns.add (slot::Assign (1, uidAt (0), 1));
        steps.clear();

        // Y still drives the instance after X is cleared, so the instance stays, Y's binding is
        // unchanged and the step is named after the axis.
        page->clearAxis (0);
        EXPECT_EQ (steps, (Steps{ "Clear axis" }));
        EXPECT_EQ (side().instances.size(), 1);
        EXPECT_EQ (bindings(), (std::vector<std::array<int, 3>>{ { 1, uidAt (0), 1 } }));
    }

    TEST_F (AlgoPageModel, AQuadSetBindsTheFourAxesAndDropsEveryOtherBinding)
    {
        // No registered algorithm has six controls; five give one quad set as well.
        const auto* five = withControls (5);
        const auto* other = withAtLeast (1, five);
        ASSERT_TRUE (five != nullptr && other != nullptr);
        page->insertAlgorithm (0, *other);
        steps.clear();
        // A pending algorithm is shown on the page but has no instance on the side yet, so loading
        // a set has to place it first.
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = five;
        // Whole groups count: five controls give 5 / 2 = 2 pairs and 5 / 4 = 1 quad, three cards
        // together. The fifth control is in none of them.
        EXPECT_EQ (page->setCardCount(), 3);

        // The flag asks for a quad and 0 for the first one, so controls 0 to 3 go to axes 0 to 3
        // in order. The pending algorithm becomes the instance at index 1, is selected and stops
        // being pending. The other instance keeps its place but loses its bindings.
        page->loadSet (true, 0);
        EXPECT_EQ (steps, (Steps{ "Add algorithm", "Load quad set" }));
        const int uid = uidAt (1);
        EXPECT_EQ (page->state().selectedUid, uid);
        EXPECT_EQ (page->state().pendingAlgo, nullptr);
        EXPECT_EQ (bindings(),
                   (std::vector<std::array<int, 3>>{ { 0, uid, 0 }, { 1, uid, 1 }, { 2, uid, 2 }, { 3, uid, 3 } }));
    }

    TEST_F (AlgoPageModel, APairSetPastTheLastControlBindsWhatExists)
    {
        const auto* five = withControls (5);
        ASSERT_NE (five, nullptr);
        page->insertAlgorithm (0, *five);
        // With the inserted instance selected, loading a set binds that instance and records no
        // "Add algorithm" step.
        shaper::ui::AlgoPageTestAccess::state (*page).selectedUid = uidAt (0);
        steps.clear();

        struct Card
        {
            int index;
            bool quad;
            int k;
        };
        // Pairs come before quads, and k starts again at 0 for the quads: cards 0 and 1 are pairs
        // 0 and 1, and card 2 is quad 0. Card 3 is the first index past the end and gives no kind.
        for (const auto& card : { Card{ 0, false, 0 }, Card{ 1, false, 1 }, Card{ 2, true, 0 } })
        {
            const auto kind = page->setCardKind (card.index);
            ASSERT_TRUE (kind.has_value()) << card.index;
            EXPECT_EQ (kind->quad, card.quad) << card.index;
            EXPECT_EQ (kind->k, card.k) << card.index;
        }
        EXPECT_FALSE (page->setCardKind (3).has_value());

        // Pair k covers controls 2k and 2k + 1, so pair 2 asks for controls 4 and 5. Five controls
        // end at index 4, so X gets that one and Y is left unbound. No card stands for this pair,
        // but the call still accepts it.
        page->loadSet (false, 2);
        EXPECT_EQ (steps, (Steps{ "Load pair set" }));
        EXPECT_EQ (bindings(), (std::vector<std::array<int, 3>>{ { 0, uidAt (0), 4 } }));
    }

    TEST_F (AlgoPageModel, TheCaptionCountsTheSideAgainstItsFace)
    {
        EXPECT_EQ (page->caption(), "PAD 2 0/2");
        page->insertAlgorithm (0, *withAtLeast (1));
        EXPECT_EQ (page->caption(), "PAD 2 1/2");

        page->setAltTitle ("PAD 2 ALT");
        // Holding alt switches the caption to the other side, which has its own title and its own
        // count. The instance inserted before is on the main side, hence 0/2.
        page->altHeldChanged (true);
        EXPECT_EQ (page->caption(), "PAD 2 ALT 0/2");

        page->setSegmentMode ([] { return 3; });
        // Releasing alt brings back the main side's title and count, and the segment part follows
        // after them.
        page->altHeldChanged (false);
        EXPECT_EQ (page->caption(), "PAD 2 1/2   W 3/4");
    }

    TEST_F (AlgoPageModel, AFullFaceBadIndicesAndUnknownUidsCommitNothing)
    {
        const auto* a = withAtLeast (1);
        const auto* b = withAtLeast (1, a);
        const auto* c = withAtLeast (1, a, b);
        placeTwo (*a, *b);

        // Index 0 would be fine, but the face already holds two.
        page->insertAlgorithm (0, *c);
        // The valid indices are 0 and 1, so 2 and -1 are the nearest bad ones at either end.
        page->replaceAlgorithm (2, *c);
        page->replaceAlgorithm (-1, *c);
        page->removeAlgorithm (2);
        // The middle argument is a uid. No instance has 999, and 0 stands for no instance, as it
        // does in selectedUid.
        page->assignControl (0, 999, 0);
        page->assignControl (0, 0, 0);
        // The side is a pad already, so choosing that face again is no change. In the next call
        // axis 3 drives nothing and has no range to reset.
        page->setFaceKind (slot::padFace);
        page->resetRange (3);
        EXPECT_TRUE (steps.empty());
        EXPECT_EQ (side().instances.size(), 2);
    }

    TEST_F (AlgoPageModel, ARingTurnedIntoAPadKeepsItsFirstTwo)
    {
        // Writing the kind straight into the slot gives room for more than two instances without
        // recording a "Face type" step.
        side().kind = slot::ringFace;
        const auto* a = withAtLeast (1);
        for (int i = 0; i < 5; ++i)
            page->insertAlgorithm (i, *a);
        ASSERT_EQ (side().instances.size(), 5);
        const int first = uidAt (0), second = uidAt (1);
        // The selection is put on the last instance, one of the three that the pad has no room
        // for.
        shaper::ui::AlgoPageTestAccess::state (*page).selectedUid = uidAt (4);
        steps.clear();

        // The first two of the five stay and keep their uids. The selected instance is among those
        // cut, so the selection has to fall back to 0, or it would name a uid that the side no
        // longer holds.
        page->setFaceKind (slot::padFace);
        EXPECT_EQ (steps, (Steps{ "Face type" }));
        ASSERT_EQ (side().instances.size(), 2);
        EXPECT_EQ (uidAt (0), first);
        EXPECT_EQ (uidAt (1), second);
        EXPECT_EQ (page->state().selectedUid, 0);
        EXPECT_FALSE (side().custom);
    }

    TEST_F (AlgoPageModel, RangesFollowTheBoundControlAndCommitOnlyWhenAsked)
    {
        page->insertAlgorithm (0, *withAtLeast (2));
        steps.clear();
        // Both start outside the range of 0 to 1, so a getRange that returned true without writing
        // them would be noticed.
        float lo = -1.0f, hi = -1.0f;
        ASSERT_TRUE (page->getRange (0, lo, hi));
        EXPECT_EQ (lo, 0.0f);
        EXPECT_EQ (hi, 1.0f);
        EXPECT_FALSE (page->getRange (2, lo, hi)) << "nothing binds CMD X";

        // The last argument decides whether a step is recorded; the range itself is stored either
        // way. The high end of 1.5 is limited to 1.
        page->setRange (0, 0.8f, 1.5f, false);
        EXPECT_TRUE (steps.empty());
        ASSERT_TRUE (page->getRange (0, lo, hi));
        EXPECT_FLOAT_EQ (lo, 0.8f);
        EXPECT_FLOAT_EQ (hi, 1.0f);
        page->setRange (0, 0.7f, 0.2f, true);
        EXPECT_EQ (steps, (Steps{ "Adjust control range" }));
        ASSERT_TRUE (page->getRange (0, lo, hi));
        EXPECT_FLOAT_EQ (lo, 0.7f) << "the low end may lie above the high end";

        // A changed range lives as an override in the instance, one per control. Resetting
        // switches the override of control 0 off.
        page->resetRange (0);
        EXPECT_EQ (steps.back(), "Reset control range");
        EXPECT_FALSE (side().instances[0].overrides[0].on);

        // The assign made on the pad is not touched here, so the face kind alone makes the same
        // axis answer false.
        side().kind = slot::ringFace;
        EXPECT_FALSE (page->getRange (0, lo, hi));
    }

    TEST_F (AlgoPageModel, AnUnregisteredInstanceStaysShowsNoControlsAndNamesNothing)
    {
        // The instance is put in by hand, because insertAlgorithm takes a descriptor and this id
        // has none.
        slot::AlgoInstance unknown;
        unknown.uid = 7;
        unknown.algoId = "no.such";
        unknown.resetToDefaults();
        side().instances.add (unknown);
        // Normalising must not drop an instance because its id is unknown; the size check at the
        // end depends on that.
        side().normalise();
        shaper::ui::AlgoPageTestAccess::state (*page).selectedUid = 7;

        EXPECT_EQ (page->shownAlgo(), nullptr);
        EXPECT_EQ (page->setCardCount(), 0);
        EXPECT_EQ (page->controlNameFor (0), "");
        // Without a descriptor there are no controls to bind, so the call changes nothing and
        // records nothing.
        page->loadSet (false, 0);
        EXPECT_TRUE (steps.empty());
        EXPECT_EQ (side().instances.size(), 1);
    }

    TEST_F (AlgoPageModel, TheShownAlgorithmIsToldOncePerChange)
    {
        std::vector<const Desc*> told;
        page->onShownAlgo = [&told] (const Desc* d) { told.push_back (d); };
        const auto* a = withAtLeast (1);
        // The page remembers what it told last and calls back when the shown algorithm differs
        // from it. At first nothing is shown and nothing was told, so it stays silent. Of the two
        // calls made after a becomes pending, the first tells a and the second finds no change.
        page->notifyShownAlgo();
        EXPECT_TRUE (told.empty()) << "nothing shown, as at construction";
        shaper::ui::AlgoPageTestAccess::state (*page).pendingAlgo = a;
        page->notifyShownAlgo();
        page->notifyShownAlgo();
        EXPECT_EQ (told, (std::vector<const Desc*>{ a }));
    }

    TEST_F (AlgoPageModel, ControlNamesAndValuesReadTheDescriptor)
    {
        const auto* a = withAtLeast (2);
        page->insertAlgorithm (0, *a);
        EXPECT_EQ (page->controlNameFor (0), juce::String (a->controls[0].name));
        EXPECT_EQ (page->controlNameFor (1), juce::String (a->controls[1].name));

        juce::StringArray primary;
        // The summary stops at the number of axes the algorithm uses: with two axes and five
        // controls it holds min (2, 5) = 2 names.
        for (int i = 0; i < std::min (a->axisCount, a->controlCount); ++i)
            primary.add (a->controls[(size_t) i].name);
        EXPECT_EQ (ui::AlgoPage::controlNames (*a), primary.joinIntoString ("/"));

        // Parameters made by hand keep the text checks independent of the registry. A toggle turns
        // from off to on somewhere between 0.3 and 0.7. The other value is scaled before its unit
        // is added: 0.5 * 100 gives "50%".
        algo::AlgoParam toggle;
        toggle.kind = algo::ControlKind::toggle;
        EXPECT_EQ (ui::AlgoPage::controlValueText (toggle, 0.7f), "on");
        EXPECT_EQ (ui::AlgoPage::controlValueText (toggle, 0.3f), "off");
        algo::AlgoParam percent;
        percent.unit = "%";
        percent.displayScale = 100.0f;
        EXPECT_EQ (ui::AlgoPage::controlValueText (percent, 0.5f), "50%");
    }

    TEST_F (AlgoPageModel, APreviewIsBuiltOnceAndKept)
    {
        const auto* a = withAtLeast (1);
        const auto& first = page->previewFor (*a);
        const auto& second = page->previewFor (*a);
        // Comparing addresses shows that the second call returns the stored preview itself and not
        // an equal copy.
        EXPECT_EQ (&first, &second);
        EXPECT_EQ (shaper::ui::AlgoPageTestAccess::previewCount (*page), 1u);
    }

    TEST_F (AlgoPageModel, ThePaletteGivesTheNoneTileARowAndEachCategoryAHeader)
    {
        ASSERT_FALSE (page->state().paletteEntries.empty());
        // Category 0 stands for all categories and leads the list.
        EXPECT_EQ (page->state().categories.front(), 0);
        const auto metrics = ui::pickerMetrics();
        const auto& header = page->state().paletteEntries.front();
        EXPECT_TRUE (header.header);
        EXPECT_EQ (header.y, metrics.tileH + metrics.cellGap) << "the None tile has the first row to itself";
        for (const auto& entry : page->state().paletteEntries)
            if (!entry.header)
            {
                ASSERT_NE (entry.desc, nullptr);
                EXPECT_EQ (entry.desc->segmentRecipe, 0) << "a warp pad offers no segment shapes";
            }

        page->showTameOnly();
        EXPECT_EQ (page->state().categories, (std::vector<int>{ 0, 3 }));
        // This covers headers as well as tiles, since both carry a category.
        for (const auto& entry : page->state().paletteEntries)
            EXPECT_EQ (entry.category, 3);
    }

    TEST_F (AlgoPageModel, EachCategoryTakesAHeaderAndWholeRowsOfTiles)
    {
        const auto metrics = ui::pickerMetrics();
        const float row = metrics.tileH + metrics.cellGap;
        const auto& entries = page->state().paletteEntries;
        // The walk works out the layout a second time from the tile metrics, starting below the
        // row of the None tile.
        float expectedHeaderY = row;
        for (size_t i = 0; i < entries.size();)
        {
            ASSERT_TRUE (entries[i].header) << i;
            EXPECT_EQ (entries[i].y, expectedHeaderY) << "category " << entries[i].category;
            // A header is 16 high, and a gap separates it from its first row of tiles.
            const float tilesY = entries[i].y + 16.0f + metrics.cellGap;
            int count = 0;
            // The loop stops at the next header without stepping over it, and the outer loop has
            // no increment of its own, so i is left at the start of the next category.
            for (++i; i < entries.size() && !entries[i].header; ++i, ++count)
            {
                // Tiles fill a row from left to right. With four columns, tile 5, counted from 0,
                // would be in column 5 % 4 = 1 of row 5 / 4 = 1.
                EXPECT_EQ (entries[i].column, count % metrics.tileCols);
                EXPECT_EQ (entries[i].y, tilesY + (float) (count / metrics.tileCols) * row);
            }
            // A part-filled row takes its full height, so the division rounds up: with four
            // columns, five tiles need (5 + 3) / 4 = 2 rows and four need (4 + 3) / 4 = 1.
            const int rows = (count + metrics.tileCols - 1) / metrics.tileCols;
            expectedHeaderY = tilesY + (float) rows * row;
        }
        // The running position includes a gap after the last row, which the palette's height
        // leaves out.
        EXPECT_EQ (page->state().paletteHeight, expectedHeaderY - metrics.cellGap);
    }

    TEST_F (AlgoPageModel, OneCategoryStartsBesideTheNoneTileWithoutHeaders)
    {
        ASSERT_GE (page->state().categories.size(), 2u);
        // Index 0 holds the entry for all categories, so index 1 is the first single one.
        shaper::ui::AlgoPageTestAccess::state (*page).selectedCategory = page->state().categories[1];
        page->rebuildPalette();
        ASSERT_FALSE (page->state().paletteEntries.empty());
        // A single category has no headers, so its tiles begin in the first row, where the None
        // tile takes column 0.
        EXPECT_EQ (page->state().paletteEntries[0].column, 1);
        EXPECT_EQ (page->state().paletteEntries[0].y, 0.0f);
        for (const auto& entry : page->state().paletteEntries)
        {
            EXPECT_FALSE (entry.header);
            EXPECT_EQ (entry.category, page->state().categories[1]);
        }

        // A category the side no longer offers falls back to all of them.
        shaper::ui::AlgoPageTestAccess::state (*page).selectedCategory = 99;
        page->rebuildPalette();
        EXPECT_EQ (page->state().selectedCategory, 0);
    }

    std::vector<juce::String> offeredIds (const ui::AlgoPage& page)
    {
        std::vector<juce::String> ids;
        // The ids keep the order of the palette, which the ring check below relies on. Entries
        // without a descriptor are skipped.
        for (const auto& entry : page.state().paletteEntries)
            if (entry.desc != nullptr)
                ids.push_back (entry.desc->id);
        return ids;
    }

    bool offers (const ui::AlgoPage& page, const char* id)
    {
        const auto ids = offeredIds (page);
        // Converting to juce::String compares the text; comparing the char pointers would not.
        return std::find (ids.begin(), ids.end(), juce::String (id)) != ids.end();
    }

    TEST_F (AlgoPageModel, TheSegmentPageOffersWhatFitsTheSidesFace)
    {
        slot.id = slot::Slot::benderId;
        side().kind = slot::ringFace;
        // Setting the mode refreshes the palette by itself, so the slot's id and face kind have to
        // be in place before it. The later change to a pad writes the kind directly and needs its
        // own rebuildPalette.
        page->setSegmentMode ([] { return 4; });
        const auto ringIds = offeredIds (*page);
        EXPECT_EQ (ringIds,
                   (std::vector<juce::String>{ "fold.saw", "fold.sine", "fold.tri", "fold.sqr", "fold.step" }));

        side().kind = slot::padFace;
        page->rebuildPalette();
        for (const char* id : { "bend.s", "warp.coil", "curve.lp" })
            EXPECT_TRUE (offers (*page, id)) << id;
        // The first is offered on the ring but not on the pad, the second on neither.
        for (const char* id : { "fold.saw", "warp.sync" })
            EXPECT_FALSE (offers (*page, id)) << id;
    }

    TEST_F (AlgoPageModel, TheSegmentSlotOutsideASegmentPageOffersOnlySegmentShapes)
    {
        slot.id = slot::Slot::benderId;
        page->rebuildPalette();
        // An empty palette would let the loop below pass without checking anything.
        ASSERT_FALSE (offeredIds (*page).empty());
        for (const auto& entry : page->state().paletteEntries)
        {
            if (entry.desc != nullptr)
            {
                // No segment mode is set here, so the slot's id alone turns the filter round: an
                // ordinary pad offers just the algorithms whose segmentRecipe is 0.
                EXPECT_NE (entry.desc->segmentRecipe, 0) << entry.desc->id;
            }
        }
    }
} // namespace
} // namespace shaper::test
