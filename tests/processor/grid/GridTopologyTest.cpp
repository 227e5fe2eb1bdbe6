/*
 * Exercises the processor's stage grid end to end: which cells exist, how send levels move, how
 * columns split into bands and merge, how stages swap, and when cells appear by themselves. Most
 * cases write parameters through the fixture's processor as a host would, let the grid catch up,
 * then read sends, flags, undo steps or the whole state back. A band change has two halves,
 * serveRerouteRequests for the sends and syncColumnBands for the cells, and the helpers differ in
 * which halves they run. Send addresses count rows from zero, while cell names such as c2r1 and
 * parameter ids such as col2_xover1 count columns from one. Case tables that must not inherit the
 * previous row's edits call SetUp again inside their loop.
 */
#include "support/ProcessorFixture.h"

#include "chain/algo/AlgoParam.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "processor/ValueFunctions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>

namespace shaper
{
namespace
{
    // A send is addressed by kind, source row and target row. Kinds 0 and 1 lead from column 1 to
    // 2 and from column 2 to 3; the input has no source row and passes -1 for it, as the output
    // does for its target.
    constexpr int inputKind = 4;
    constexpr int outputKind = 3;
    // Used in place of a target row (0 to 2), this addresses the level a source sends to all band
    // rows of a split column at once. It adds to the direct send: 10 direct and 60 on the bus
    // reach the row as 70.
    constexpr int bus = 3;

    // The name becomes the suffix of the generated test, so it has to be unique and made of
    // letters, digits or underscores only.
    struct BandCase
    {
        const char* name;
        float value;
        int bands;
    };

    class BandCountTest : public ::testing::TestWithParam<BandCase>
    {
    };

    // The fraction is dropped, one is added and the result stays within 1 to 3: 0.9 becomes 0 and
    // gives 1 band, 1.0 gives 2, while 5.0 is held at 3 and -2.0 at 1.
    TEST_P (BandCountTest, TheBandsValueTruncatesAndCountsOneMore)
    {
        const std::atomic<float> value{ GetParam().value };
        EXPECT_EQ (GridTopology::bandCountFromParameter (&value), GetParam().bands);
    }

    // Not-a-number has its own row because converting it to an integer is undefined in C++, so it
    // has to be caught before the truncation; it counts as one band.
    INSTANTIATE_TEST_SUITE_P (Cases, BandCountTest,
                              ::testing::Values (BandCase{ "PointNine", 0.9f, 1 }, BandCase{ "One", 1.0f, 2 },
                                                 BandCase{ "Five", 5.0f, 3 }, BandCase{ "Negative", -2.0f, 1 },
                                                 BandCase{ "NotANumber", std::numeric_limits<float>::quiet_NaN(), 1 }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST (BandCountFromParameter, WithoutTheParameterOneBand)
    {
        // A missing parameter arrives as a null pointer and reads as an unsplit column.
        EXPECT_EQ (GridTopology::bandCountFromParameter (nullptr), 1);
    }

    // Cells, send levels, the re-routing of a column's inputs when it starts or stops splitting,
    // and the stage swap, through the processor's own parameters.
    class GridOpsTest : public test::ProcessorFixture
    {
    protected:
        // Levels are percentages from 0 to 100, and the target may also be the bus index.
        float send (int kind, int from, int to) { return processor->grid().sendPercent (kind, from, to); }

        // Returns void because a fatal gtest assertion can only be used in such a function. A
        // failed assertion leaves just this helper; the calling test carries on.
        void setSend (int kind, int from, int to, float value)
        {
            auto* parameter = processor->grid().routingSendParam (kind, from, to);
            ASSERT_NE (parameter, nullptr);
            // setValueNotifyingHost takes a normalised value, so the percentage is converted
            // first.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // JUCE runs the parameter's listeners on the calling thread. The cases that change bands
        // from a second thread depend on that.
        void setParam (const juce::String& id, float plain)
        {
            auto* parameter = processor->parameters().getParameter (id);
            ASSERT_NE (parameter, nullptr);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        // The plain value is rebuilt from the normalised one, so it has gone through the range
        // conversion both ways; that is why crossover frequencies are compared with a tolerance.
        // The id must name an existing parameter.
        float param (const juce::String& id)
        {
            auto* parameter = processor->parameters().getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // Index 0 selects the column's band count, not one of its crossovers. The argument is
        // zero-based, so 1 yields the id for column 2.
        static juce::String bandsId (int column0)
        {
            char id[16]{};
            crossoverParamId (column0 + 1, 0, id);
            // The conversion to juce::String copies the characters, so the local buffer may go out
            // of scope.
            return id;
        }

        /** The band count as the user or host sets it (choice 0-2). */
        void setBands (int column0, int choice)
        {
            setParam (bandsId (column0), (float) choice);
            // Serving the request at once moves the sends without waiting for a tick. The created
            // flags of the cells are left alone until syncColumnBands runs.
            processor->grid().serveRerouteRequests();
        }

        /** The band count as the system sets it: no re-routing, then reconciled. */
        void setBandsQuietly (int column0, int choice)
        {
            {
                // While this scope is open on the current thread, a band change does not move any
                // sends. The inner block closes it before the columns are synced.
                const ChangeOrigin origin (ChangeOrigin::userEdit);
                setBands (column0, choice);
            }
            processor->grid().syncColumnBands();
        }

        // Counts the steps that can still be undone, so a test can compare the number before and
        // after an action.
        int undoSteps() { return processor->history().undoManager().getUndoDescriptions().size(); }
    };

    // The fixture starts with c2r2 as the only cell. Two bands occupy the lower two rows and three
    // bands all rows, so choice 1 adds c2r3 and choice 2 adds c2r1 as well.
    TEST_F (GridOpsTest, PresenceFollowsCreatedFlagsAndBandRows)
    {
        struct Case
        {
            int choice;
            bool r1, r2, r3;
        };
        for (const auto& c :
             { Case{ 0, false, true, false }, Case{ 1, false, true, true }, Case{ 2, true, true, true } })
        {
            setBandsQuietly (1, c.choice);
            EXPECT_EQ (processor->grid().cellExists (c2r1), c.r1) << c.choice;
            EXPECT_EQ (processor->grid().cellExists (c2r2), c.r2) << c.choice;
            EXPECT_EQ (processor->grid().cellExists (c2r3), c.r3) << c.choice;
        }
        // Splitting column 2 must not bring up cells in the other columns.
        for (int stage = 0; stage < numStages; ++stage)
            if (stageColumnDigit (stage) != 2)
            {
                EXPECT_FALSE (processor->grid().cellExists (stage)) << stage;
            }
        // One index below and one above the valid range both read as no cell.
        EXPECT_FALSE (processor->grid().cellExists (-1));
        EXPECT_FALSE (processor->grid().cellExists (numStages));
    }

    // columnIsLive and bandColumnOf take one-based columns, so 0 and 5 lie just outside the four
    // real ones. bandColumnOf returns the column number for a band row and 0 for anything else:
    // row 2 of column 3 gives 3, while its row 0 is no band and gives 0.
    TEST_F (GridOpsTest, ColumnPresenceAndBandColumnsByOneBasedColumn)
    {
        setBandsQuietly (2, 1); // column 3 in two bands: rows 1 and 2 (0-based) are band rows
        struct Case
        {
            int column;
            bool live;
            int bandColumnOfRow0, bandColumnOfRow2;
        };
        for (const auto& c : { Case{ 0, false, 0, 0 }, Case{ 1, false, 0, 0 }, Case{ 2, true, 0, 0 },
                               Case{ 3, true, 0, 3 }, Case{ 4, false, 0, 0 }, Case{ 5, false, 0, 0 } })
        {
            EXPECT_EQ (processor->grid().columnIsLive (c.column), c.live) << c.column;
            EXPECT_EQ (processor->grid().bandColumnOf (c.column, 0), c.bandColumnOfRow0) << c.column;
            EXPECT_EQ (processor->grid().bandColumnOf (c.column, 2), c.bandColumnOfRow2) << c.column;
        }
        EXPECT_EQ (processor->grid().bandColumnOf (3, 3), 0);
        // Out-of-range indices answer true here, the opposite of cellExists, so callers cannot
        // swap one check for the other.
        EXPECT_TRUE (processor->grid().isCreatedOrOutOfRange (c2r2));
        EXPECT_TRUE (processor->grid().isCreatedOrOutOfRange (-1));
        EXPECT_TRUE (processor->grid().isCreatedOrOutOfRange (numStages));
        EXPECT_FALSE (processor->grid().isCreatedOrOutOfRange (c1r1));
    }

    // The full level is divided among the cells created together, and the first takes the rounding
    // remainder so that the total stays 100: 33.34 + 33.33 + 33.33.
    TEST_F (GridOpsTest, CellsOfAnEmptyColumnShareTheInputAndOneStepIsRecorded)
    {
        const int before = undoSteps();
        processor->grid().createCells ({ c1r1, c1r2, c1r3 }, 0, -1);
        EXPECT_NEAR (send (inputKind, -1, 0), 33.34f, 1.0e-3f);
        EXPECT_NEAR (send (inputKind, -1, 1), 33.33f, 1.0e-3f);
        EXPECT_NEAR (send (inputKind, -1, 2), 33.33f, 1.0e-3f);
        // Three cells made in one call are undone together.
        EXPECT_EQ (undoSteps(), before + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Create cell");
        // Already created: nothing, no step.
        EXPECT_FALSE (processor->grid().createCell (c1r2));
        EXPECT_EQ (undoSteps(), before + 1);
    }

    // Column 2 already carries c2r2, so a second cell must not change the sound by being fed at
    // once; it gets an incoming level of 0 and an outgoing level of 100.
    TEST_F (GridOpsTest, ANewCellInALiveColumnStartsSilentAndFeedsTheNextColumn)
    {
        processor->grid().createCell (c3r2);
        // Both sends are first set to something other than what creation should write, so
        // leftovers cannot satisfy the checks below.
        setSend (1, 0, 1, 0.0f);
        setSend (0, 1, 0, 55.0f);
        processor->grid().createCell (c2r1);
        EXPECT_EQ (send (0, 1, 0), 0.0f); // from column 1's pass-through (middle row)
        EXPECT_EQ (send (1, 0, 1), 100.0f);
    }

    // Once column 4 is empty the signal passes through its middle row. That row takes over the
    // deleted cell's output level of 70, which replaces its own 20 and is not added to it.
    TEST_F (GridOpsTest, DeletingTheOnlyCellOfTheLastColumnHandsItsLevelToThePassThrough)
    {
        processor->grid().createCell (c4r1);
        setSend (outputKind, 0, -1, 70.0f);
        setSend (outputKind, 1, -1, 20.0f);
        const auto undoBefore = undoSteps();
        processor->grid().deleteCell (c4r1);
        EXPECT_FALSE (processor->grid().cellExists (c4r1));
        EXPECT_FLOAT_EQ (send (outputKind, 1, -1), 70.0f);
        // The number of undo steps stays as it was after the delete.
        EXPECT_EQ (undoSteps(), undoBefore);
    }

    // A band row hears its direct send plus the bus, and both bands start at 60 from the bus
    // alone. Asking for 20 lowers the bus to 20 and gives the other band 40 direct, so it still
    // hears 60. Asking for 80 leaves the bus alone and adds 20 direct.
    TEST_F (GridOpsTest, IncomingLevelIntoABandRowKeepsTheOtherBandsLevels)
    {
        struct Case
        {
            float value, otherDirect, bus, direct;
        };
        for (const auto& c : { Case{ 20.0f, 40.0f, 20.0f, 0.0f }, Case{ 80.0f, 0.0f, 60.0f, 20.0f } })
        {
            setBandsQuietly (1, 1); // rows 1 and 2 are bands
            // The first case leaves a lowered bus and a direct send behind, so the starting levels
            // are written again for each case.
            for (int row = 0; row < 3; ++row)
                setSend (0, 1, row, 0.0f);
            setSend (0, 1, bus, 60.0f);
            processor->grid().setIncomingLevel (2, 1, 1, c.value);
            EXPECT_FLOAT_EQ (send (0, 1, 2), c.otherDirect) << c.value;
            EXPECT_FLOAT_EQ (send (0, 1, bus), c.bus) << c.value;
            EXPECT_FLOAT_EQ (send (0, 1, 1), c.direct) << c.value;
            EXPECT_FLOAT_EQ (processor->grid().incomingLevel (2, 1, 1), c.value) << c.value;
            // The neighbouring band is the real subject: its effective level has to be 60
            // whichever way the edited band moved.
            EXPECT_FLOAT_EQ (processor->grid().incomingLevel (2, 2, 1), 60.0f) << c.value;
        }
    }

    // The bus takes the smaller of the two band levels and the rest goes direct: 70 and 50 become
    // 50 on the bus, 20 direct to row 1 and nothing direct to row 2. Row 0 is no band here and
    // does not count, or its 0 would pull the bus down to 0.
    TEST_F (GridOpsTest, OutgoingLevelsIntoTwoBandsSendTheSharedPartThroughTheBus)
    {
        setBandsQuietly (1, 1);
        processor->grid().setOutgoingLevels (1, 1, { 0.0f, 70.0f, 50.0f });
        EXPECT_FLOAT_EQ (send (0, 1, bus), 50.0f);
        EXPECT_FLOAT_EQ (send (0, 1, 0), 0.0f);
        EXPECT_FLOAT_EQ (send (0, 1, 1), 20.0f);
        EXPECT_FLOAT_EQ (send (0, 1, 2), 0.0f);
    }

    // Each source keeps the level it sent to its own row, now shared by all bands through the bus.
    // With two bands row 0 is not a band, so source row 0 uses its level into row 1, the first
    // band row.
    TEST_F (GridOpsTest, SplittingAColumnMovesEachSourcesRowLevelOntoItsBus)
    {
        struct Case
        {
            int choice;
            int firstRow;
        };
        for (const auto& c : { Case{ 2, 0 }, Case{ 1, 1 } })
        {
            SetUp();
            processor->grid().createCells ({ c2r1, c2r3 }, 0, -1);
            // Gives every send its own value, 10 to 12 from row 0, 20 to 22 from row 1 and 30 to
            // 32 from row 2, so a level taken from the wrong place shows up. Three bands then
            // expect 10, 21 and 32; two bands expect 11, 21 and 32.
            for (int r = 0; r < 3; ++r)
                for (int t = 0; t < 3; ++t)
                    setSend (0, r, t, 10.0f * (float) (r + 1) + (float) t);
            // The expected levels are read before the split, because the split clears the sends
            // they come from.
            float expected[3]{};
            for (int r = 0; r < 3; ++r)
                expected[r] = send (0, r, r < c.firstRow ? c.firstRow : r);
            const int revision = processor->grid().routingRevision.load();
            setBands (1, c.choice);
            for (int r = 0; r < 3; ++r)
            {
                EXPECT_FLOAT_EQ (send (0, r, bus), expected[r]) << c.choice << " row " << r;
                // Direct sends into band rows have to drop to 0, otherwise the bus level would
                // come on top of them.
                for (int t = c.firstRow; t < 3; ++t)
                {
                    EXPECT_EQ (send (0, r, t), 0.0f) << c.choice << " row " << r << " to " << t;
                }
            }
            // The revision rises by one for the whole re-routing, however many sends were written.
            EXPECT_EQ (processor->grid().routingRevision.load(), revision + 1);
            EXPECT_NE (processor->grid().sendChangeMask.load(), 0u);
        }
    }

    // Merging folds the bus into each direct send so every row keeps the level it was hearing: 0 +
    // 40 gives 40 twice, and 70 + 40 is capped at 100. The bus ends at 0 so nothing is counted
    // twice.
    TEST_F (GridOpsTest, MergingAColumnAddsTheBusBackCappedAtFullLevel)
    {
        setBandsQuietly (0, 2);
        setSend (inputKind, -1, bus, 40.0f);
        setSend (inputKind, -1, 0, 0.0f);
        setSend (inputKind, -1, 1, 0.0f);
        setSend (inputKind, -1, 2, 70.0f);
        setBands (0, 0);
        EXPECT_FLOAT_EQ (send (inputKind, -1, 0), 40.0f);
        EXPECT_FLOAT_EQ (send (inputKind, -1, 1), 40.0f);
        EXPECT_FLOAT_EQ (send (inputKind, -1, 2), 100.0f);
        EXPECT_EQ (send (inputKind, -1, bus), 0.0f);
    }

    // The first half shows that a quiet change leaves the bus at 0. The second half holds the same
    // kind of scope open on another thread and expects re-routing on this one, so the scope has to
    // be tracked per thread.
    TEST_F (GridOpsTest, ASystemBandChangeReroutesNothingButAScopeOnAnotherThreadDoesNotCount)
    {
        setSend (0, 1, 1, 100.0f);
        setBandsQuietly (1, 1);
        EXPECT_EQ (send (0, 1, bus), 0.0f);
        // Back to one band, so that the later call is a real change of the band count.
        setBandsQuietly (1, 0);

        std::atomic<bool> open{ false }, done{ false };
        std::thread other (
            [&]
            {
                const ChangeOrigin origin (ChangeOrigin::userEdit);
                open = true;
                // Keeps the scope alive until the band change on the main test thread has been
                // made.
                while (!done)
                    std::this_thread::yield();
            });
        // Without this wait the band change could run before the other scope exists, and the test
        // would prove nothing.
        while (!open)
            std::this_thread::yield();
        setBands (1, 1);
        // Has to be set before the join, since the other thread leaves its loop only when it sees
        // this flag.
        done = true;
        other.join();
        EXPECT_FLOAT_EQ (send (0, 1, bus), 100.0f);
        EXPECT_EQ (send (0, 1, 1), 0.0f);
    }

    // A change from another thread must not move sends there and then. It only leaves a request
    // behind, which is picked up when the requests are served.
    TEST_F (GridOpsTest, ABandChangeOffTheMessageThreadIsReroutedByTheNextTick)
    {
        setSend (0, 1, 1, 100.0f);
        std::thread host ([&] { setParam (bandsId (1), 1.0f); });
        host.join();
        // Still untouched at this point, although the band count parameter has already changed.
        EXPECT_EQ (send (0, 1, bus), 0.0f);
        EXPECT_NE (processor->grid().rerouteRequests.load(), 0u);
        // Served and synced in the order of a tick: first the sends move, then the columns take
        // over their new band rows.
        processor->grid().serveRerouteRequests();
        processor->grid().syncColumnBands();
        EXPECT_FLOAT_EQ (send (0, 1, bus), 100.0f);
        EXPECT_EQ (send (0, 1, 1), 0.0f);
        EXPECT_EQ (send (0, 1, 2), 0.0f);
        // Reads the stored created flag directly; cellExists can also answer true for a row just
        // because the band count makes it a band.
        EXPECT_TRUE (processor->stageArea().stage (c2r3).cellExists);
    }

    // A host automating the band count on its rendering thread may land its change after the
    // tick served the re-route requests and before the same tick syncs the columns' bands: the
    // next tick still moves the sends, both ways.
    TEST_F (GridOpsTest, ABandChangeLandingInsideATickIsReroutedByTheNextTick)
    {
        setSend (0, 1, 1, 100.0f);
        const auto changeBandsWithinATick = [&] (float value)
        {
            // Nothing is pending yet, so this stands for a tick that has already passed its
            // serving step when the host's write arrives.
            processor->grid().serveRerouteRequests();
            std::thread host ([&] { setParam (bandsId (1), value); });
            host.join();
            // The columns learn of the new band count here while the sends are still laid out for
            // the old one. The request must survive this call, or the next tick would have nothing
            // to serve.
            processor->grid().syncColumnBands();
            processor->grid().serveRerouteRequests(); // the next tick
            processor->grid().syncColumnBands();
        };
        changeBandsWithinATick (1.0f);
        EXPECT_FLOAT_EQ (send (0, 1, bus), 100.0f);
        EXPECT_EQ (send (0, 1, 1), 0.0f);
        EXPECT_TRUE (processor->stageArea().stage (c2r3).cellExists);

        // The way back: the 100 on the bus returns to the direct send into row 1.
        changeBandsWithinATick (0.0f);
        EXPECT_EQ (send (0, 1, bus), 0.0f);
        EXPECT_FLOAT_EQ (send (0, 1, 1), 100.0f);
    }

    // One write to the channel parameter has to mark both curve indices and both low change bits.
    // The flags are known to be clear beforehand, so what is read afterwards comes from this
    // write.
    TEST_F (GridOpsTest, CurveSplitChangesRaiseBothFlags)
    {
        ASSERT_FALSE (processor->model().isCurveSplitChanged (0));
        ASSERT_FALSE (processor->model().isCurveSplitChanged (1));
        processor->clearChangeFlags();
        setParam ("c2r1_chanInd", 1.0f);
        EXPECT_TRUE (processor->model().isCurveSplitChanged (0));
        EXPECT_TRUE (processor->model().isCurveSplitChanged (1));
        EXPECT_EQ (processor->getChangeFlags() & 0x3, 0x3);
    }

    // The return value says whether anything changed, and an undo step is added only when it did.
    // The first two calls change nothing; the third is a real change, and repeating it is not.
    TEST_F (GridOpsTest, NoGlideWithUndoRecordsOnlyARealChange)
    {
        const int before = undoSteps();
        EXPECT_FALSE (processor->model().setNoGlideWithUndo ("c1r1_mix", true));
        EXPECT_FALSE (processor->model().setNoGlideWithUndo ("c1r1_drive", false));
        EXPECT_EQ (undoSteps(), before);
        EXPECT_TRUE (processor->model().setNoGlideWithUndo ("c1r1_qcCollapse", true));
        EXPECT_TRUE (processor->model().isGlideDisabled ("c1r1_qcCollapse"));
        EXPECT_FALSE (processor->model().setNoGlideWithUndo ("c1r1_qcCollapse", true));
        EXPECT_EQ (undoSteps(), before + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "No glide");
    }

    // The result counts fields whose snapped value differs from the snapped default. The 6.0 on
    // one side and the -4.0 on the other make 2; the value that is off by 0.00001 snaps to the
    // default and is not counted.
    TEST_F (GridOpsTest, ResetEqNodesCountsOnlyFieldsThatDifferAfterSnapping)
    {
        const auto& table = processor->eqNodes().getEqFieldTable();
        const float gainDefault = table.entry (4, 0).defaultValue;
        const float hairOff = gainDefault + 1.0e-5f;
        // Guards the premise of the test: if the step size ever became finer, the tiny offset
        // would turn into a real difference and the count of 2 would no longer hold.
        ASSERT_EQ (table.snap (4, 0, hairOff), table.snap (4, 0, gainDefault));
        processor->eqNodes().eqNodeBank (c1r1).store (2, 0, 6.0f);
        // Adding numStages to a stage index reaches the bank of the stage's second side, and a
        // reset covers both.
        processor->eqNodes().eqNodeBank (c1r1 + numStages).store (3, 0, -4.0f);
        processor->eqNodes().eqNodeBank (c1r1).store (4, 0, hairOff);
        processor->eqNodes().eqNodeBank (c2r1).store (2, 0, 6.0f); // another stage stays

        EXPECT_EQ (processor->eqNodes().resetEqNodes (c1r1), 2);
        // The comparison is exact, so the uncounted field must have been written back to its plain
        // default too.
        for (int side : { (int) c1r1, c1r1 + (int) numStages })
            for (int node = 0; node < eqnode::numNodes; ++node)
                for (int field = 0; field < eqnode::numFields; ++field)
                {
                    EXPECT_EQ (processor->eqNodes().eqNodeBank (side).load (node, field),
                               table.entry (node, field).defaultValue)
                        << side << " " << node << " " << field;
                }
        EXPECT_EQ (processor->eqNodes().eqNodeBank (c2r1).load (2, 0), 6.0f);
        EXPECT_EQ (processor->eqNodes().resetEqNodes (c1r1), 0);
        // An index past the last stage resets nothing and reports 0.
        EXPECT_EQ (processor->eqNodes().resetEqNodes (numStages), 0);
    }

    // Four steps lie 0.25 apart. 0.125 is half a step and goes to the even 0, and 0.375 is one and
    // a half steps and goes to the even 2, which is 0.5. A toggle goes up from exactly 0.5.
    TEST (GridValueFunctions, SnapRoundsStepsHalfToEvenAndTogglesToTheNearerEnd)
    {
        algo::AlgoParam stepped;
        stepped.kind = algo::ControlKind::stepped;
        stepped.steps = 4;
        algo::AlgoParam toggle;
        toggle.kind = algo::ControlKind::toggle;
        struct Case
        {
            const algo::AlgoParam* control;
            float value, snapped;
        };
        for (const auto& c :
             { Case{ &toggle, 0.5f, 1.0f }, Case{ &toggle, 0.49f, 0.0f }, Case{ &stepped, 0.25f, 0.25f },
               Case{ &stepped, 0.125f, 0.0f }, Case{ &stepped, 0.375f, 0.5f } })
        {
            EXPECT_FLOAT_EQ (c.control->snap (c.value), c.snapped) << c.value;
        }
    }

    //==============================================================================
    // Stage swap

    TEST_F (GridOpsTest, MovingALiveStageOntoAnEmptyCellTakesItsContentAndKeepsTheSignalFlowing)
    {
        // A drive away from its default of 0 makes the content recognisable after the move.
        setParam ("c2r2_drive", 6.0f);
        const float outgoing = send (1, 1, 1);
        processor->grid().swapStages (c2r2, c1r2, "Move stage");
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Move stage");
        EXPECT_FLOAT_EQ (param ("c1r2_drive"), 6.0f);
        EXPECT_FLOAT_EQ (param ("c2r2_drive"), 0.0f);
        EXPECT_TRUE (processor->grid().cellExists (c1r2));
        EXPECT_FALSE (processor->grid().cellExists (c2r2));
        // The moved stage needs a feed from the input in its new column, or the signal would stop
        // there.
        EXPECT_GT (send (inputKind, -1, 1), 0.0f);
        // This send starts at the middle row of column 2, which is now empty and passes the signal
        // on, so its level must not change.
        EXPECT_FLOAT_EQ (send (1, 1, 1), outgoing);
    }

    // Two cells of one column swap everything wired to them: levels coming in, levels going out
    // and their outgoing bus. The listener hears the same routing with the rows exchanged. Each
    // send has its own value so a mix-up can be told apart.
    TEST_F (GridOpsTest, TwoLiveCellsOfOneColumnExchangeTheirSends)
    {
        processor->grid().createCells ({ c1r2 }, 0, -1);
        processor->grid().createCells ({ c3r2 }, 0, -1);
        processor->grid().createCells ({ c2r1, c2r3 }, 0, -1);
        setSend (0, 1, 0, 11.0f); // into c2r1
        setSend (0, 1, 2, 33.0f); // into c2r3
        setSend (1, 0, 1, 44.0f); // c2r1 out
        setSend (1, 2, 1, 66.0f); // c2r3 out
        setSend (1, 0, bus, 5.0f);
        setSend (1, 2, bus, 7.0f);
        processor->grid().swapStages (c2r1, c2r3, "Swap stages");
        EXPECT_FLOAT_EQ (send (0, 1, 0), 33.0f);
        EXPECT_FLOAT_EQ (send (0, 1, 2), 11.0f);
        EXPECT_FLOAT_EQ (send (1, 0, 1), 66.0f);
        EXPECT_FLOAT_EQ (send (1, 2, 1), 44.0f);
        EXPECT_FLOAT_EQ (send (1, 0, bus), 7.0f);
        EXPECT_FLOAT_EQ (send (1, 2, bus), 5.0f);
    }

    // This send joins the two swapped cells, so it belongs to neither alone. It stays at 42 and
    // still leads from column 1 to column 2 after the swap.
    TEST_F (GridOpsTest, AdjacentCellsNeverExchangeTheSendBetweenThem)
    {
        processor->grid().createCell (c1r2);
        setSend (0, 1, 1, 42.0f);
        processor->grid().swapStages (c1r2, c2r2, "Swap stages");
        EXPECT_FLOAT_EQ (send (0, 1, 1), 42.0f);
    }

    // Link ids and randomiser holds sit outside the parameters, so the swap has to carry them and
    // undo and redo have to take them along. The empty target's id of 0 comes back to c2r2 in
    // exchange.
    TEST_F (GridOpsTest, LinksAndRandomiserHoldsMoveWithTheContentThroughUndoAndRedo)
    {
        processor->links().state().linkIds[gainGroup][c2r2] = 1;
        processor->links().state().linkIds[gainGroup][c3r1] = 1;
        processor->editorSide().randomizer().setCurveHeld (c2r2, 1, true);
        processor->editorSide().randomizer().setPadHeld (c2r2, 6, true);
        processor->grid().swapStages (c2r2, c1r1, "Move stage");
        EXPECT_EQ (processor->links().state().linkIds[gainGroup][c1r1], 1);
        EXPECT_EQ (processor->links().state().linkIds[gainGroup][c2r2], 0);
        EXPECT_TRUE (processor->editorSide().randomizer().isCurveHeld (c1r1, 1));
        EXPECT_TRUE (processor->editorSide().randomizer().isPadHeld (c1r1, 6));
        EXPECT_FALSE (processor->editorSide().randomizer().isCurveHeld (c2r2, 1));
        processor->history().undo();
        EXPECT_TRUE (processor->editorSide().randomizer().isCurveHeld (c2r2, 1));
        EXPECT_FALSE (processor->editorSide().randomizer().isCurveHeld (c1r1, 1));
        EXPECT_EQ (processor->links().state().linkIds[gainGroup][c2r2], 1);
        processor->history().redo();
        EXPECT_TRUE (processor->editorSide().randomizer().isCurveHeld (c1r1, 1));
        EXPECT_FALSE (processor->editorSide().randomizer().isPadHeld (c2r2, 6));
    }

    // Compares the whole saved state, so a forgotten or rewritten part shows up even if no single
    // check names it. The edits before it touch parameters, a curve, an equaliser node and a glide
    // flag, to give each kind of content something to move.
    TEST_F (GridOpsTest, SwapIsExactOnTheStateBytesAndUndoRestoresThem)
    {
        processor->grid().createCells ({ c1r2, c3r2 }, 0, -1);
        setParam ("c1r2_drive", 7.5f);
        setParam ("c3r2_outGain", -3.0f);
        setParam ("c3r2_mix", 40.0f);
        processor->model().curveForEdit (c1r2, 0).nodes[0].y = 0.25f;
        processor->model().commitCurveEdit (c1r2, 0, -1.0f);
        // Raised relative to its present value, so it differs from what it was without knowing the
        // default.
        processor->eqNodes().eqNodeBank (c3r2).values[0].store (
            processor->eqNodes().eqNodeBank (c3r2).values[0].load() + 3.0f);
        processor->model().setNoGlide ("c3r2_drive", true);
        const auto start = wholeState();
        const int steps = undoSteps();

        processor->grid().swapStages (c1r2, c3r2, "Swap stages");
        const auto swapped = wholeState();
        EXPECT_NE (swapped, start);
        EXPECT_FLOAT_EQ (param ("c3r2_drive"), 7.5f);
        EXPECT_FLOAT_EQ (param ("c1r2_mix"), 40.0f);
        // The flag was set for c3r2_drive and has followed the stage, so it is now found under the
        // other stage's parameter id.
        EXPECT_TRUE (processor->model().isGlideDisabled ("c1r2_drive"));
        EXPECT_EQ (undoSteps(), steps + 1);

        processor->history().undo();
        EXPECT_EQ (wholeState(), start);
        processor->history().redo();
        EXPECT_EQ (wholeState(), swapped);

        // A second swap is its own inverse and must give back exactly the starting bytes.
        processor->grid().swapStages (c1r2, c3r2, "Swap stages");
        EXPECT_EQ (wholeState(), start);
    }

    // Three calls without effect: a stage with itself, two empty stages with equal content, and an
    // index past the last stage. An undo step for any of them would do nothing when undone.
    TEST_F (GridOpsTest, SwappingAStageWithItselfOrTwoEqualEmptyStagesRecordsNothing)
    {
        const int steps = undoSteps();
        processor->grid().swapStages (c2r2, c2r2, "Swap stages");
        processor->grid().swapStages (c1r1, c4r3, "Swap stages");
        processor->grid().swapStages (c1r1, numStages, "Swap stages");
        EXPECT_EQ (undoSteps(), steps);
    }

    TEST_F (GridOpsTest, CreateAndDeleteAreRestoredByUndo)
    {
        const auto start = wholeState();
        processor->grid().createCell (c3r1);
        EXPECT_TRUE (processor->grid().cellExists (c3r1));
        processor->history().undo();
        EXPECT_FALSE (processor->grid().cellExists (c3r1));
        // Undoing the creation has to restore the sends it wrote as well, not just remove the
        // cell.
        EXPECT_EQ (wholeState(), start);
        processor->history().redo();
        EXPECT_TRUE (processor->grid().cellExists (c3r1));
    }

    // A new crossover is held between 30 and 18000 Hz and at least 50 Hz from an existing one.
    // With 1000 Hz in place, 1020 moves up to 1050 and 980 down to 950. A split at 400 becomes the
    // first crossover and pushes 1000 to second place.
    TEST_F (GridOpsTest, AddBandPlacesTheCrossoversAndRecordsOneChangeBandsStep)
    {
        struct Case
        {
            int bandsBefore;
            float frequency, x1, x2;
        };
        for (const auto& c : { Case{ 1, 10.0f, 30.0f, -1.0f }, Case{ 1, 20000.0f, 18000.0f, -1.0f },
                               Case{ 2, 5000.0f, 1000.0f, 5000.0f }, Case{ 2, 1020.0f, 1000.0f, 1050.0f },
                               Case{ 2, 400.0f, 400.0f, 1000.0f }, Case{ 2, 980.0f, 950.0f, 1000.0f } })
        {
            SetUp();
            if (c.bandsBefore == 2)
            {
                setParam ("col2_xover1", 1000.0f);
                setBandsQuietly (1, 1);
            }
            const int steps = undoSteps();
            processor->grid().addBand (1, c.frequency);
            EXPECT_EQ (processor->grid().columnBandCount (1), c.bandsBefore + 1) << c.frequency;
            EXPECT_NEAR (param ("col2_xover1"), c.x1, 0.5f) << c.frequency;
            // A negative x2 marks a case that ends with two bands, where the second crossover is
            // not looked at.
            if (c.x2 > 0.0f)
            {
                EXPECT_NEAR (param ("col2_xover2"), c.x2, 0.5f) << c.frequency;
            }
            // Crossovers, band count and cells change together, yet one undo has to take them all
            // back.
            EXPECT_EQ (undoSteps(), steps + 1) << c.frequency;
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Change bands") << c.frequency;
        }
    }

    // Going back to one band keeps the row the column was split from. The flag asks for the top
    // band to go, which is c2r2, but with two bands the origin decides and c2r3 is the one
    // deleted.
    TEST_F (GridOpsTest, RemovingTheSecondBandDeletesOnlyTheRowThatWasNotTheOrigin)
    {
        processor->grid().addBand (1, 1000.0f); // split from c2r2: origin row 1
        EXPECT_TRUE (processor->stageArea().stage (c2r3).cellExists);
        processor->grid().removeBand (1, true);
        EXPECT_EQ (processor->grid().columnBandCount (1), 1);
        EXPECT_TRUE (processor->grid().cellExists (c2r2));
        EXPECT_FALSE (processor->grid().cellExists (c2r3));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Change bands");
    }

    TEST_F (GridOpsTest, RemovingABandOfThreeKeepsTheRightSplitAndSettings)
    {
        struct Case
        {
            bool dropTop;
            float crossover, middleDrive;
        };
        // Rows hold drives 3 (top band), 6 (middle) and 9 (bottom): dropping the middle band moves
        // the top band's settings down to the middle row and splits at the old upper crossover.
        for (const auto& c : { Case{ false, 2000.0f, 3.0f }, Case{ true, 200.0f, 6.0f } })
        {
            SetUp();
            setParam ("col2_xover1", 200.0f);
            setParam ("col2_xover2", 2000.0f);
            // Three bands are set up quietly, so the crossovers and cells are in place without any
            // sends being moved.
            setBandsQuietly (1, 2);
            setParam ("c2r1_drive", 3.0f);
            setParam ("c2r2_drive", 6.0f);
            setParam ("c2r3_drive", 9.0f);
            const int steps = undoSteps();
            processor->grid().removeBand (1, c.dropTop);
            EXPECT_EQ (processor->grid().columnBandCount (1), 2) << c.dropTop;
            EXPECT_NEAR (param ("col2_xover1"), c.crossover, 0.5f) << c.dropTop;
            EXPECT_FLOAT_EQ (param ("c2r2_drive"), c.middleDrive) << c.dropTop;
            // The bottom band keeps its row and its settings in both cases.
            EXPECT_FLOAT_EQ (param ("c2r3_drive"), 9.0f) << c.dropTop;
            // Two bands use the lower rows only, so the top row is emptied and its drive returns
            // to 0.
            EXPECT_FLOAT_EQ (param ("c2r1_drive"), 0.0f) << c.dropTop;
            EXPECT_FALSE (processor->grid().cellExists (c2r1)) << c.dropTop;
            EXPECT_TRUE (processor->grid().cellExists (c2r2) && processor->grid().cellExists (c2r3)) << c.dropTop;
            EXPECT_EQ (undoSteps(), steps + 1) << c.dropTop;
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Change bands") << c.dropTop;
        }
    }

    // Runs removeBand with the other flag value and with both possible origins: the origin row
    // survives each time, be it c2r2 or c2r3.
    TEST_F (GridOpsTest, RemovingTheSecondBandDeletesOnlyTheNonOriginRowAndClearsEveryRowsListen)
    {
        struct Case
        {
            int origin, kept, deleted;
        };
        for (const auto& c : { Case{ 1, c2r2, c2r3 }, Case{ 2, c2r3, c2r2 } })
        {
            SetUp();
            setBandsQuietly (1, 1);
            // Written directly because the quiet band change does not stand for a split started
            // from a chosen row.
            processor->stageArea().columns[1].splitOriginRow = c.origin;
            // Includes row 0, which is not a band here, since the listen switches of all three
            // rows have to be cleared.
            for (int row = 0; row < 3; ++row)
            {
                setParam ("col2_solo" + juce::String (row), 1.0f);
                setParam ("col2_mute" + juce::String (row), 1.0f);
            }
            setParam ("col1_solo1", 1.0f); // another column's listen state stays
            processor->grid().removeBand (1, false);
            EXPECT_TRUE (processor->grid().cellExists (c.kept)) << c.origin;
            EXPECT_FALSE (processor->grid().cellExists (c.deleted)) << c.origin;
            EXPECT_FALSE (processor->grid().cellExists (c2r1)) << c.origin;
            for (int row = 0; row < 3; ++row)
            {
                EXPECT_EQ (param ("col2_solo" + juce::String (row)), 0.0f) << c.origin << " row " << row;
                EXPECT_EQ (param ("col2_mute" + juce::String (row)), 0.0f) << c.origin << " row " << row;
            }
            EXPECT_EQ (param ("col1_solo1"), 1.0f) << c.origin;
        }
    }

    // When the band count falls without removeBand, a leftover band row is deleted only if its
    // settings are untouched. With a drive of 6 the cell stays but receives nothing, so the user's
    // settings survive without being heard; with a drive of 0 it goes.
    TEST_F (GridOpsTest, AutomationBackToOneBandKeepsABandRowWithSettingsUnfedAndRemovesAnUntouchedOne)
    {
        struct Case
        {
            float drive;
            bool kept;
        };
        for (const auto& c : { Case{ 6.0f, true }, Case{ 0.0f, false } })
        {
            SetUp();
            setSend (0, 1, 1, 100.0f);
            setBands (1, 1); // c2r2 (the origin) and c2r3 carry the bands
            ASSERT_TRUE (processor->grid().cellExists (c2r3));
            setParam ("c2r3_drive", c.drive);
            setBands (1, 0);
            // Serving the request in setBands moved the sends; this call settles whether the
            // leftover cell stays.
            processor->grid().syncColumnBands();
            EXPECT_EQ (processor->grid().cellExists (c2r3), c.kept) << c.drive;
            EXPECT_TRUE (processor->grid().cellExists (c2r2)) << c.drive;
            EXPECT_FLOAT_EQ (send (0, 1, 1), 100.0f) << c.drive; // the bus level is back on the origin
            if (c.kept)
                for (int source = 0; source < 3; ++source)
                {
                    EXPECT_EQ (send (0, source, 2), 0.0f) << "source row " << source;
                }
        }
    }

    // A slot keeps its number and only the stage in its key changes, so slot 0 still controls the
    // same node after the swap. The second side keeps its numStages offset.
    TEST_F (GridOpsTest, SlotPoolClaimKeysMoveWithTheSwappedStages)
    {
        processor->grid().createCell (c3r2);
        processor->pools().assignEqSlot (c1r1, 2, 0);
        processor->pools().assignEqSlot (c1r1 + numStages, 3, 1);
        processor->pools().assignEqSlot (c3r2, 4, 2);
        // The first argument selects one of two separate curve pools, which is why both claims can
        // use slot 0.
        processor->pools().assignCurveSlot (true, c1r1, 0, 0, 0);
        processor->pools().assignCurveSlot (false, c3r2, 0, 1, 0);
        processor->grid().swapStages (c1r1, c3r2, "Swap stages");

        auto& eq = processor->pools().eqPool();
        EXPECT_EQ (eq.keyOf (0), SlotPools::eqKey (c3r2, 2));
        EXPECT_EQ (eq.keyOf (1), SlotPools::eqKey (c3r2 + numStages, 3));
        EXPECT_EQ (eq.keyOf (2), SlotPools::eqKey (c1r1, 4));
        // The curves moved with their node uids, so the claims name the nodes at their new stages.
        EXPECT_EQ (processor->pools().curveSlotOf (true, c3r2, 0, 0), 0);
        // -1 means that no slot is claimed; the old address must not keep a claim beside the new
        // one.
        EXPECT_EQ (processor->pools().curveSlotOf (true, c1r1, 0, 0), -1);
        EXPECT_EQ (processor->pools().curveSlotOf (false, c1r1, 0, 1), 0);
        EXPECT_EQ (processor->pools().curveSlotOf (false, c3r2, 0, 1), -1);
    }

    // The pair of revisions belongs to the stage's frames and has to travel with them.
    TEST_F (GridOpsTest, SwapExchangesTheSeenFrameRevisions)
    {
        processor->grid().seenFrameRevisions[c1r1] = { 5, 6 };
        processor->grid().seenFrameRevisions[c3r2] = { 7, 8 };
        processor->grid().swapStages (c1r1, c3r2, "Move stage");
        EXPECT_EQ (processor->grid().seenFrameRevisions[c3r2], (std::array<std::int32_t, 2>{ 5, 6 }));
        EXPECT_EQ (processor->grid().seenFrameRevisions[c1r1], (std::array<std::int32_t, 2>{ 7, 8 }));
    }

    //==============================================================================
    // Routing matrix, off-route cells and automatic creation

    TEST_F (GridOpsTest, RoutingMatrixShowsSendsPassThroughsAndTheOutput)
    {
        // Four blocks of nine gains, indexed by block * 9 + source row * 3 + target row. Row 1 to
        // row 1 in the second block is therefore 9 + 3 + 1 = 13.
        std::array<float, 36> gains{};
        processor->grid().routingMatrix (gains);
        // Input -> (empty column 1, middle row) -> c2r2 at s1r2_to_r2, then wires along row 2.
        std::array<float, 36> expected{};
        expected[1 * 3 + 1] = send (0, 1, 1) * 0.01f;
        expected[9 + 1 * 3 + 1] = 1.0f;
        expected[18 + 1 * 3 + 1] = 1.0f;
        // The output has a single target, so only the first place of each source row is used in
        // the last block.
        expected[27 + 1 * 3] = send (outputKind, 1, -1) * 0.01f;
        // Comparing the whole array also proves that the remaining entries are 0.
        EXPECT_EQ (gains, expected);

        struct Case
        {
            int bandsChoice;
            float direct2, direct3, busLevel;
            float to2, to3;
        };
        // Into a split column the map shows effective levels: direct plus bus.
        for (const auto& c : { Case{ 0, 40.0f, 0.0f, 0.0f, 0.4f, 0.0f }, Case{ 1, 0.0f, 10.0f, 60.0f, 0.6f, 0.7f } })
        {
            setBandsQuietly (1, c.bandsChoice);
            setSend (0, 1, 1, c.direct2);
            setSend (0, 1, 2, c.direct3);
            setSend (0, 1, bus, c.busLevel);
            processor->grid().routingMatrix (gains);
            EXPECT_NEAR (gains[1 * 3 + 1], c.to2, 1.0e-6f) << c.bandsChoice;
            EXPECT_NEAR (gains[1 * 3 + 2], c.to3, 1.0e-6f) << c.bandsChoice;
            // Row 0 is not a band in either case, so the bus level must not show up there.
            EXPECT_EQ (gains[1 * 3 + 0], 0.0f) << c.bandsChoice;
        }
    }

    // A cell counts as on route only if it is both fed and heard: with a feed of 0 or an output of
    // 0 it is off route, with 50 in and 100 out it is not. A cell that is not live, or an index
    // past the end, answers false.
    TEST_F (GridOpsTest, ACellIsOffRouteWhenNoPathFromTheInputToTheOutputPassesIt)
    {
        processor->grid().createCell (c3r2);
        processor->grid().createCell (c2r1); // starts silent, sends 100 to c3r2
        struct Case
        {
            float feed, out;
            bool off;
        };
        for (const auto& c : { Case{ 0.0f, 100.0f, true }, Case{ 50.0f, 100.0f, false }, Case{ 50.0f, 0.0f, true } })
        {
            setSend (0, 1, 0, c.feed);
            setSend (1, 0, 1, c.out);
            EXPECT_EQ (processor->grid().isCellOffRoute (c2r1), c.off) << c.feed << " " << c.out;
        }
        EXPECT_FALSE (processor->grid().isCellOffRoute (c2r2));
        EXPECT_FALSE (processor->grid().isCellOffRoute (c4r3)); // not live
        EXPECT_FALSE (processor->grid().isCellOffRoute (numStages));
    }

    // An edit only marks the stage; syncColumnBands decides. A stage that is still neutral loses
    // its mark and gets no cell, while one with a drive of 4 gets a cell, wired in, without the
    // number of undo steps growing.
    TEST_F (GridOpsTest, AnEditedHiddenStageGetsItsCellWithoutAStepOfItsOwn)
    {
        processor->history().commitUndoTransaction ("curve"); // a curve step the creation refreshes
        const int steps = undoSteps();
        setParam ("c1r1_chanAng", 0.4f); // edited, but neutral: no cell, the mark is dropped
        EXPECT_TRUE (processor->grid().hasPendingAutoCreate());
        processor->grid().syncColumnBands();
        EXPECT_FALSE (processor->grid().cellExists (c1r1));
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate());

        setParam ("c1r1_drive", 4.0f);
        EXPECT_TRUE (processor->grid().hasPendingAutoCreate());
        processor->grid().syncColumnBands();
        EXPECT_TRUE (processor->grid().cellExists (c1r1));
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate());
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_GT (send (inputKind, -1, 0), 0.0f); // wired into the grid
    }

    TEST_F (GridOpsTest, ADeletedCellDoesNotComeBackUntilItsFramesChangeAgain)
    {
        setParam ("c1r1_drive", 4.0f);
        processor->grid().syncColumnBands();
        ASSERT_TRUE (processor->grid().cellExists (c1r1));
        // Deleting also has to drop the edited mark, otherwise the next sync would bring the cell
        // straight back.
        processor->grid().deleteCell (c1r1);
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate()); // the edited mark is gone
        processor->grid().syncColumnBands();
        EXPECT_FALSE (processor->grid().cellExists (c1r1));

        // Neutral again, with a frame it has been seen with: no candidate even when edited.
        setParam ("c1r1_drive", 0.0f);
        // The frame is stored before the stage is marked as seen, so that it counts as known. In
        // the other order it would look like new content and call for a cell.
        ASSERT_TRUE (processor->stageArea().stage (c1r1).layers[0].storeFrame (0, CurveTable::identityTable()));
        processor->grid().markStageSeen (c1r1);
        processor->model().markStageUserEdited (c1r1);
        processor->grid().syncColumnBands();
        EXPECT_FALSE (processor->grid().cellExists (c1r1));
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate()); // the edited mark is gone

        // A new frame is an edit the cell must show.
        ASSERT_TRUE (processor->stageArea().stage (c1r1).layers[0].storeFrame (1, CurveTable::identityTable()));
        // This time the stage is not marked as seen after storing, so the same edited mark now
        // leads to a cell.
        processor->model().markStageUserEdited (c1r1);
        processor->grid().syncColumnBands();
        EXPECT_TRUE (processor->grid().cellExists (c1r1));
    }

    // With offline rendering switched on and a block processed, one tick has to be enough; the
    // test makes no sync call of its own.
    TEST_F (GridOpsTest, OfflineTheTickItselfCreatesTheEditedCell)
    {
        processor->setNonRealtime (true);
        prepare (48000.0, 256);
        auto buffer = makeSignal (4, 256);
        processor->processBlock (buffer, midi);
        setParam ("c1r1_drive", 4.0f);
        ASSERT_TRUE (processor->grid().hasPendingAutoCreate());
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_TRUE (processor->grid().cellExists (c1r1));
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate());
    }

    // With two morph cells stored, an edit does not even leave a mark, so the sync that follows
    // has nothing to create.
    TEST_F (GridOpsTest, NoAutomaticCellsWhileTwoMorphCellsAreFilled)
    {
        ASSERT_TRUE (processor->morph().storeMorphCell (0));
        ASSERT_TRUE (processor->morph().storeMorphCell (1));
        setParam ("c1r1_drive", 4.0f);
        EXPECT_FALSE (processor->grid().hasPendingAutoCreate());
        processor->grid().syncColumnBands();
        EXPECT_FALSE (processor->grid().cellExists (c1r1));
    }

    // The mask collects one bit for each send that really changed. Writing the present value
    // leaves it at 0, and the unknown kind 7 is ignored. Bit 34 does not fit in 32 bits, so both
    // the mask and the shifted 1 have to be 64 bits wide.
    TEST_F (GridOpsTest, SendsByAddressMarkOnlyWhatChanged)
    {
        std::uint64_t mask = 0;
        processor->grid().writeSend ({ 0, 1, 1 }, send (0, 1, 1), mask);
        EXPECT_EQ (mask, 0u);
        processor->grid().writeSend ({ 0, 1, 3 }, 25.0f, mask);
        processor->grid().writeSend ({ inputKind, -1, 2 }, 30.0f, mask);
        processor->grid().writeSend ({ 7, 0, 0 }, 30.0f, mask);
        EXPECT_EQ (mask, (std::uint64_t{ 1 } << 34) | (std::uint64_t{ 1 } << 32)); // bus of c1r2, "in_r3"
        EXPECT_FLOAT_EQ (send (0, 1, bus), 25.0f);
        processor->grid().setSendValue ({ outputKind, 2, -1 }, 45.0f);
        EXPECT_FLOAT_EQ (send (outputKind, 2, -1), 45.0f);
        // No scope may be left open after the writes; a later band change on this thread would
        // then skip its re-routing.
        EXPECT_FALSE (ChangeOrigin::isActiveOnThisThread());
    }

    // The window rises from 0 at the low edge to 1 over the given width and falls the same way at
    // the high edge. At 0.1 with a width of 0.2 it is halfway up, so 0.5. A width of 0 means no
    // ramp and gives 1 inside the range.
    TEST (GridValueFunctions, UnipolarSmootherStepAndEdgeWindow)
    {
        EXPECT_FLOAT_EQ (toUnipolar (-1.0f), 0.0f);
        EXPECT_FLOAT_EQ (toUnipolar (0.5f), 0.75f);
        EXPECT_FLOAT_EQ (toBipolar (0.75f), 0.5f);
        struct Case
        {
            float x, lo, hi, width, expected;
        };
        for (const auto& c : { Case{ 0.0f, 0.0f, 1.0f, 0.2f, 0.0f }, Case{ 1.0f, 0.0f, 1.0f, 0.2f, 0.0f },
                               Case{ 0.5f, 0.0f, 1.0f, 0.0f, 1.0f }, Case{ 0.1f, 0.0f, 1.0f, 0.2f, 0.5f },
                               Case{ 0.9f, 0.0f, 1.0f, 0.2f, 0.5f }, Case{ 0.5f, 0.0f, 1.0f, 0.2f, 1.0f },
                               Case{ 0.05f, 0.0f, 1.0f, 0.1f, 0.5f } })
        {
            EXPECT_NEAR (edgeWindow (c.x, c.lo, c.hi, c.width), c.expected, 1.0e-6f) << c.x << " " << c.width;
        }
        // Input outside 0 to 1 is clamped first; the polynomial itself would run far past the
        // ends.
        EXPECT_FLOAT_EQ (smootherStep (-1.0f), 0.0f);
        EXPECT_FLOAT_EQ (smootherStep (2.0f), 1.0f);
        // Follows from 6t^5 - 15t^4 + 10t^3 at t = 0.25: 0.015625 * (0.375 - 3.75 + 10) =
        // 0.103515625.
        EXPECT_NEAR (smootherStep (0.25f), 0.103515625f, 1.0e-7f);
        // A missing parameter reads as 0, so callers need no null check of their own.
        EXPECT_EQ (plainValueOf (nullptr), 0.0f);
    }

} // namespace
} // namespace shaper
