/*
 * Checks how the stage overview gets its data and what its gestures do to the processor.
 * collectStageViews fills a Snapshot: with false it writes the cells' glyph data, meaning flags,
 * names, colours and links, and with true it adds levels, curves, sends and band counts. In the
 * other direction, drops, clicks, link toggles and send drags are made by calling the handlers
 * directly, and the result is read from the grid, the links, the parameters and the name of the
 * newest undo step. Pinning and hovering decide together whether the overview is visible, and the
 * last test follows the peek that depends on it.
 */
#include "editor/EditorFixture.h"
#include "ui/SliderTestSupport.h"

#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "params/ParamIds.h"
#include "ui/DefaultStageColour.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using StageOverviewEditor = EditorFixture;
    using Snapshot = ui::StageOverview::Snapshot;

    juce::String undoName (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    // Creates the given cells in one call, with the list copied into the vector that the grid
    // takes.
    void create (ShaperAudioProcessor& processor, std::initializer_list<int> stages)
    {
        processor.grid().createCells (std::vector<int> (stages), 0, -1);
    }

    // The plates are addressed by column and row digits, not by the stage number: c3r2 becomes 3
    // and 2. The component needs a size before this gives points that differ from plate to plate.
    juce::Point<float> centreOf (const ui::StageOverview& overview, int stage)
    {
        return overview.plateBounds (stageColumnDigit (stage), stageRowDigit (stage)).getCentre();
    }

    TEST_F (StageOverviewEditor, FillsCellFlagsColoursAndNames)
    {
        auto& shown = open();
        shown.selectStage (c3r2);
        // A single stage with its own colour shows in one pass that this colour wins and that the
        // others fall back to their places' colours.
        processor->editorSide().uiProperties().stageColours[c1r3] = 0xff123456u;
        Snapshot snapshot;
        shown.stagePanel().overview().collectStageViews (snapshot, true);
        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto& cell = snapshot.cells[(size_t) stage];
            // Holds for cells that do not exist as well: usable and exists are separate flags, and
            // an empty place can still be used.
            EXPECT_TRUE (cell.usable);
            EXPECT_EQ (cell.exists, processor->grid().cellExists (stage)) << stage;
            EXPECT_EQ (cell.selected, stage == c3r2);
            EXPECT_STREQ (cell.colourKey, "");
            EXPECT_EQ (cell.name, stageDisplayName (stage));
            EXPECT_EQ (cell.colour, stage == c1r3 ? 0xff123456u : ui::defaultStageColour (stage));
            // 0 stands for no link, 1 for linked and 2 for a link whose stages have drifted apart.
            // A link colour of 0 likewise means none.
            EXPECT_EQ (cell.linkState, 0);
            EXPECT_EQ (cell.linkColour, 0u);
        }
        EXPECT_EQ (snapshot.cells[c2r1].name, "C2R1");
    }

    TEST_F (StageOverviewEditor, LinkFamiliesGetColoursInTheOrderOfTheirSmallestStage)
    {
        auto& shown = open();
        create (*processor, { c1r1, c1r2, c2r1, c3r1 });
        processor->links().linkStages (gainGroup, c1r1, c1r2, true); // smallest StageId 5
        processor->links().linkStages (eqGroup, c2r1, c3r1, true);   // smallest StageId 0
        Snapshot snapshot;
        shown.stagePanel().overview().collectStageViews (snapshot, false);
        // The equalizer family was linked second but holds the smallest StageId, 0 against 5, so
        // it gets the first colour. The order in which links are made therefore does not affect
        // the colours.
        EXPECT_EQ (snapshot.cells[c2r1].linkColour, 0xFFFFC857u);
        EXPECT_EQ (snapshot.cells[c3r1].linkColour, 0xFFFFC857u);
        EXPECT_EQ (snapshot.cells[c1r1].linkColour, 0xFF57D6FFu);
        EXPECT_EQ (snapshot.cells[c1r2].linkColour, 0xFF57D6FFu);
        EXPECT_EQ (snapshot.cells[c1r1].linkState, 1);
        EXPECT_EQ (snapshot.cells[c4r3].linkColour, 0u);
        // A number that is no stage gets the same 0 as a stage without links.
        EXPECT_EQ (shown.stagePanel().overview().stageLinkColour (12), 0u);
    }

    TEST_F (StageOverviewEditor, ACurveLinkedStageHoldingASavedFrameShowsItsLinkDrifted)
    {
        auto& shown = open();
        create (*processor, { c1r1, c2r1 });
        processor->links().linkStages (curveGroup, c1r1, c2r1, true);
        Snapshot linked;
        shown.stagePanel().overview().collectStageViews (linked, false);
        // Checked before the frame is stored, so that the 2 below can only come from the frame.
        EXPECT_EQ (linked.cells[c2r1].linkState, 1);

        CurveTable table;
        // Stores a frame in one of the two linked stages only. The link itself remains, which is
        // why the state turns to 2 and not to 0.
        ASSERT_TRUE (processor->stageArea().stage (c2r1).layers[0].storeFrame (0, table));
        Snapshot drifted;
        shown.stagePanel().overview().collectStageViews (drifted, false);
        EXPECT_EQ (drifted.cells[c2r1].linkState, 2);
    }

    TEST_F (StageOverviewEditor, TheGlyphFillLeavesLevelsCurvesAndTrailer)
    {
        auto& shown = open();
        Snapshot snapshot;
        // Puts recognisable values where the glyph fill must not write. Had it reset or refilled
        // these fields, the numbers would not come back unchanged.
        snapshot.cells[c1r2].level = 0.75f;
        snapshot.cells[c1r2].curve[3] = 9.0f;
        snapshot.flows[1][1][1] = 0.5f;
        snapshot.sends[0][0][0] = 0.25f;
        snapshot.bandCounts[2] = 3;
        shown.stagePanel().overview().collectStageViews (snapshot, false);
        EXPECT_FLOAT_EQ (snapshot.cells[c1r2].level, 0.75f);
        EXPECT_FLOAT_EQ (snapshot.cells[c1r2].curve[3], 9.0f);
        EXPECT_FLOAT_EQ (snapshot.flows[1][1][1], 0.5f);
        EXPECT_FLOAT_EQ (snapshot.sends[0][0][0], 0.25f);
        EXPECT_EQ (snapshot.bandCounts[2], 3);
    }

    TEST_F (StageOverviewEditor, LevelsDecayByAFifthPerFullFillInSixtyFourSteps)
    {
        auto& shown = open();
        create (*processor, { c2r2 });
        auto& peak = processor->audioEngine().frameState().meters.stages[c2r2].stageDrivenPeak;
        peak.store (0.5f);
        Snapshot first;
        shown.stagePanel().overview().collectStageViews (first, true);
        // 0.5 is exactly 32 of 64 steps, so the first reading shows no rounding.
        EXPECT_FLOAT_EQ (first.cells[c2r2].level, 0.5f);
        peak.store (0.0f);
        // Mirrors the level that is held between fills. It is kept unrounded, and only the value
        // compared below is brought to 64 steps.
        float held = 0.5f;
        for (int fill = 0; fill < 4; ++fill)
        {
            // The first fill gives 0.4, or 25.6 steps, shown as 26/64. The second gives 0.32, or
            // 20.48 steps, shown as 20/64. Decaying the rounded value instead would give 0.325 and
            // show 21/64.
            held *= 0.8f;
            // A new snapshot for each fill shows that the decaying level is remembered by the
            // overview's side and not read back from the snapshot.
            Snapshot next;
            shown.stagePanel().overview().collectStageViews (next, true);
            EXPECT_FLOAT_EQ (next.cells[c2r2].level, std::round (held * 64.0f) / 64.0f) << fill;
        }
        // A peak above full scale is capped at 1.0, and a rise is taken at once without any
        // smoothing.
        peak.store (3.0f);
        Snapshot loud;
        shown.stagePanel().overview().collectStageViews (loud, true);
        EXPECT_FLOAT_EQ (loud.cells[c2r2].level, 1.0f);
    }

    TEST_F (StageOverviewEditor, FullFillCarriesCurvesSendsAndBandCounts)
    {
        auto& shown = open();
        create (*processor, { c1r2 });
        Snapshot snapshot;
        shown.stagePanel().overview().collectStageViews (snapshot, true);
        // Compares against the model's own curve at the position that curveSampleX gives for an
        // index, so the test does not repeat how the samples are spaced.
        auto& curve = processor->model().curveForEdit (c1r2, 0);
        for (int k : { 0, 24, 48 })
            EXPECT_FLOAT_EQ (snapshot.cells[c1r2].curve[(size_t) k],
                             curve.evaluate (ui::StageOverview::curveSampleX (k)));
        auto* send = processor->parameters().getParameter ("in_r2");
        ASSERT_NE (send, nullptr);
        // Rows are counted from 0 in the snapshot but from 1 in the parameter names, so in_r2 is
        // found at index 1.
        EXPECT_FLOAT_EQ (snapshot.inputSends[1], send->getValue());
        for (const int bands : snapshot.bandCounts)
            EXPECT_EQ (bands, 1);
    }

    TEST_F (StageOverviewEditor, DropsMoveSwapCopyOrDoNothing)
    {
        auto& shown = open();
        auto& overview = shown.stagePanel().overview().getStageOverview();
        // Fixes the size, because the drop points are worked out from the plates' bounds.
        overview.setBounds (0, 0, 400, 300);
        create (*processor, { c3r2 });
        create (*processor, { c2r2 });
        ASSERT_TRUE (processor->grid().cellExists (c2r2));
        ASSERT_FALSE (processor->grid().cellExists (c1r1));
        // A stage that takes no part in the first drop, so that it can be seen to stay edited.
        shown.selectStage (c1r2);

        // The last argument asks for a copy. Without it the target decides: an empty place such as
        // c1r1 makes the drop a move, a taken one makes it a swap.
        shown.stagePanel().overview().onOverviewDrop (c3r2, centreOf (overview, c1r1), false);
        EXPECT_EQ (undoName (*processor), "Move stage");
        EXPECT_EQ (shown.getEditorState().editedStage(), c1r2) << "the edited stage stays when another moves";

        // Makes the stage that is about to be dragged the edited one, which is the case where the
        // selection has to follow the drop.
        shown.selectStage (c1r1);
        ASSERT_TRUE (processor->grid().cellExists (c1r1));
        // Two stages that differ, so that exchanging them changes the state.
        processor->parameters().getParameter (stagePrefixString (c2r2) + "drive")->setValueNotifyingHost (0.9f);
        // Commits the drive change first, so that the name read after the drop belongs to the
        // swap.
        processor->history().commitUndoTransaction ("Drive");
        shown.stagePanel().overview().onOverviewDrop (c1r1, centreOf (overview, c2r2), false);
        EXPECT_EQ (undoName (*processor), "Swap stages");
        EXPECT_EQ (shown.getEditorState().editedStage(), c2r2) << "the dragged edited stage is followed";

        shown.stagePanel().overview().onOverviewDrop (c2r2, centreOf (overview, c4r3), true);
        EXPECT_EQ (shown.getEditorState().editedStage(), c4r3) << "a copy's target is edited";

        const auto before = undoName (*processor);
        const int edited = shown.getEditorState().editedStage();
        shown.stagePanel().overview().onOverviewDrop (c4r3, centreOf (overview, c4r3), false);
        // This point lies within the 400 by 300 component, in its bottom right corner, but on no
        // plate, so the drop has no target.
        shown.stagePanel().overview().onOverviewDrop (c4r3, { 399.0f, 299.0f }, false);
        EXPECT_EQ (undoName (*processor), before) << "own cell or outside: nothing";
        EXPECT_EQ (shown.getEditorState().editedStage(), edited);
    }

    TEST_F (StageOverviewEditor, TheWiredCallbacksCreateSelectAndUnpin)
    {
        auto& shown = open();
        auto& overview = shown.stagePanel().overview().getStageOverview();
        ASSERT_FALSE (processor->grid().cellExists (c4r1));
        const int edited = shown.getEditorState().editedStage();
        // Calls the callback that the overview itself would fire, which tests that the editor has
        // connected it and what it does, without any mouse events.
        overview.onCreateStage (c4r1);
        EXPECT_TRUE (processor->grid().cellExists (c4r1));
        EXPECT_EQ (undoName (*processor), "Create cell");
        EXPECT_EQ (shown.getEditorState().editedStage(), edited) << "creating selects nothing";

        overview.onStageClicked (c4r1);
        EXPECT_EQ (shown.getEditorState().editedStage(), c4r1);

        shown.stagePanel().overview().setOverviewPinned (true);
        // Hovering stands for a glyph drag in progress. The double click still selects its stage,
        // but the pin holds until the drag has ended.
        shown.stagePanel().overview().setOverviewHovered (true);
        overview.onStageDoubleClicked (c1r2);
        EXPECT_EQ (shown.getEditorState().editedStage(), c1r2);
        EXPECT_TRUE (overview.isPinned()) << "a glyph drag in progress keeps it open";
        shown.stagePanel().overview().setOverviewHovered (false);
        // The same double click without the hover takes the pin away, and with neither pin nor
        // hover left the overview hides.
        overview.onStageDoubleClicked (c1r1);
        EXPECT_FALSE (overview.isPinned());
        EXPECT_FALSE (overview.isVisible());
    }

    TEST_F (StageOverviewEditor, LinkToggleByGroupMembership)
    {
        auto& shown = open();
        create (*processor, { c1r1, c1r2, c1r3, c2r1, c2r2 });
        shown.selectStage (c1r1);
        const auto& links = processor->links().state();
        // True only if the two stages share a link in each group. An id of 0 means unlinked, and
        // two unlinked stages both have it, so comparing ids alone would call them linked.
        auto linkedAll = [&links] (int a, int b)
        {
            for (int group = 0; group < numLinkGroups; ++group)
                if (links.linkIdOf (group, a) == 0 || links.linkIdOf (group, a) != links.linkIdOf (group, b))
                    return false;
            return true;
        };

        shown.stagePanel().overview().linkStageWithEdited (c1r1);
        EXPECT_FALSE (links.anyActive()) << "the edited cell itself: nothing";

        // Only in different groups: they count as unlinked and get linked everywhere.
        processor->links().linkStages (gainGroup, c1r1, c1r3, true);
        // With this, c1r1 and c2r1 each have a link, but to other stages and in different groups,
        // so they share none with each other.
        processor->links().linkStages (eqGroup, c2r1, c2r2, true);
        shown.stagePanel().overview().linkStageWithEdited (c2r1);
        EXPECT_TRUE (linkedAll (c1r1, c2r1));

        // Both linked to others in one group: unlinked in all five.
        shown.stagePanel().overview().linkStageWithEdited (c2r1);
        // Passes if c1r1 has left the group or if the two ids differ, so a link that either stage
        // keeps with a third one would be allowed.
        for (int group = 0; group < numLinkGroups; ++group)
            EXPECT_TRUE (links.linkIdOf (group, c1r1) == 0 ||
                         links.linkIdOf (group, c1r1) != links.linkIdOf (group, c2r1))
                << group;
    }

    TEST_F (StageOverviewEditor, SendWritesClampAndEveryReleaseCommits)
    {
        auto& shown = open();
        // The handlers count column and rows from 0, so 0, 1, 2 is the send of column 1 from row 2
        // to row 3.
        auto* send = processor->parameters().getParameter ("s1r2_to_r3");
        ASSERT_NE (send, nullptr);
        // The gesture is opened before the write and closed after it. The release is what commits
        // the step.
        shown.stagePanel().overview().sendGestureFromOverview (0, 1, 2, true);
        shown.stagePanel().overview().setSendFromOverview (0, 1, 2, 1.7f);
        EXPECT_FLOAT_EQ (send->getValue(), 1.0f) << "1.7 writes the maximum";
        shown.stagePanel().overview().sendGestureFromOverview (0, 1, 2, false);
        EXPECT_EQ (undoName (*processor), "Adjust send");

        // Without this the name left by the first half would satisfy the last check even if
        // nothing had been committed.
        processor->history().undoManager().clearUndoHistory();
        // A change made outside any step: the release of a send without a parameter commits it.
        processor->parameters().getParameter ("in_r1")->setValueNotifyingHost (0.5f);
        // There is no send for column 7, so the write has nowhere to go and must pass without
        // effect.
        shown.stagePanel().overview().setSendFromOverview (7, 0, 0, 0.5f);
        shown.stagePanel().overview().sendGestureFromOverview (7, 0, 0, true);
        shown.stagePanel().overview().sendGestureFromOverview (7, 0, 0, false);
        EXPECT_EQ (undoName (*processor), "Adjust send") << "no parameter: still committed";
    }

    TEST_F (StageOverviewEditor, PinningAndGlyphDragsShowTheOverviewAtTheirOpacities)
    {
        auto& shown = open();
        auto& overview = shown.stagePanel().overview().getStageOverview();
        // Either hover or pin shows the overview. Hover alone gives the fainter opacity, and a pin
        // overrides it while both are set.
        shown.stagePanel().overview().setOverviewHovered (true);
        EXPECT_TRUE (overview.isVisible());
        EXPECT_FLOAT_EQ (overview.getOpacity(), 0.68f);
        shown.stagePanel().overview().setOverviewPinned (true);
        EXPECT_FLOAT_EQ (overview.getOpacity(), 0.82f);
        // Ending the hover must not hide a pinned overview. It goes only when the pin is removed
        // too.
        shown.stagePanel().overview().setOverviewHovered (false);
        EXPECT_TRUE (overview.isVisible());
        shown.stagePanel().overview().setOverviewPinned (false);
        EXPECT_FALSE (overview.isVisible());
        EXPECT_FALSE (shown.stagePanel().overview().isOverviewShown());
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    // Uses the fixture alias and helpers of the unnamed namespace above, which are visible here
    // because both blocks belong to the same translation unit.
    TEST_F (StageOverviewEditor, ThePeekFollowsThePointerOverTheShownOverviewAndLeavesOtherPeeksAlone)
    {
        auto& shown = open();
        create (*processor, { c1r1, c2r1, c3r1 });
        shown.selectStage (c1r1);
        double now = 1000.0;
        // Moves the clock on by the same 16 ms that the frame is said to have lasted, so the first
        // tick runs at 1016 and the next at 1032.
        auto tick = [&] { shown.tickFrame (16.0, now += 16.0); };

        // Hidden: a peek from elsewhere survives the frames.
        shown.peekStage (c3r1);
        tick();
        tick();
        EXPECT_EQ (shown.getEditorState().peekedStage(), c3r1);
        // Clears the peek by hand, so that the one found further down can only come from the
        // pointer.
        shown.peekStage (-1);

        auto& overview = shown.stagePanel().overview().getStageOverview();
        shown.stagePanel().overview().setOverviewPinned (true);
        ASSERT_TRUE (overview.isVisible());
        // The pointer is matched against the cells of the last snapshot, so one has to be pulled
        // before the mouse moves.
        overview.pullSnapshot(); // off the desktop it is never showing, so nothing pulls by itself
        tick();
        const MouseScript over{ overview, centreOf (overview, c2r1), {} };
        overview.mouseMove (over.event (centreOf (overview, c2r1), {}, false));
        tick();
        EXPECT_EQ (shown.getEditorState().peekedStage(), c2r1);

        // The pointer has not moved, so what ends the peek on the next frame is the hiding alone.
        // The peek set from elsewhere at the start survived its frames because the overview had
        // not begun it.
        shown.stagePanel().overview().setOverviewPinned (false);
        tick();
        EXPECT_EQ (shown.getEditorState().peekedStage(), -1) << "hiding the overview ends its peek";
    }
} // namespace
} // namespace shaper::test
