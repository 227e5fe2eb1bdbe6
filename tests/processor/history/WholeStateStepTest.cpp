/*
 * Runs edits through a processor's undo history and compares the whole state before the edit,
 * after it, after undo and after redo. A whole-state step opens, lets the edits happen and, when
 * it is pushed with something changed, becomes a single undo entry; a step opened inside another
 * leaves the recording to the outer one. Refused bytes, sources held only by a step, layers
 * missing from a state and the history's size limit get tests of their own. The second fixture
 * adds an editor whose handler counts state-restored notices. Those notices are queued, so its
 * tests replace the state, deliver the messages and then read the count.
 */
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"
#include "support/ProcessorFixture.h"
#include "support/SmallSource.h"

#include "chain/Chain.h"
#include "state/StateUndoAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace shaper
{
namespace
{
    // Loads and larger operations become one undo step that restores the whole state; steps nest,
    // and curve commits inside a step record nothing of their own.
    class WholeStateStepTest : public test::ProcessorFixture
    {
    protected:
        // The base set-up has to run first, because the next statement already uses the processor.
        // The history then reads its time from the fixture's own field, so coalescing depends on
        // what a test adds to that field and not on how fast the machine runs.
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            processor->history().setUndoClock ([this] { return clock; });
        }

        /** A parameter, a curve layer and an EQ node away from where they are. */
        void changeEverything (float amount)
        {
            // The parameter takes a normalised value from 0 to 1, so one amount serves for the
            // parameter and the node alike: 0.7 gives a drive of 0.7, a node height of 0.7 and 7
            // added to the EQ value.
            processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (amount);
            // This writes the live curve and commits nothing. The change is recorded by the
            // whole-state step around the call or by a later commitUndoTransaction.
            processor->model().curveForEdit (3, 0).nodes[0].y = amount;
            // Whole decibels: the loader snaps a node's gain to its grid, which these lie on.
            auto& bank = processor->eqNodes().eqNodeBank (14);
            // The value is added to, while the drive and the node are overwritten. Calls with 0.2
            // and then 0.5 therefore raise the bank value by 2 and 5, so 7 together, but leave the
            // drive at 0.5.
            bank.values[0] = bank.values[0] + std::round (amount * 10.0f);
        }

        // The time the history sees. It stands still unless a test moves it, so commits made one
        // after the other carry the same time.
        std::uint32_t clock = 1000;
    };

    TEST_F (WholeStateStepTest, AStepWithoutChangeRecordsNothingAndReturnsTheEditsResult)
    {
        // Both results are tried because nothing changes in either run: the returned value must be
        // the edit's own answer, not a sign of whether a step was recorded.
        for (const bool result : { true, false })
        {
            int runs = 0;
            // The edit runs before the call returns, and exactly once, so the counter can be read
            // straight afterwards.
            EXPECT_EQ (processor->history().runWholeStateStep ("nothing",
                                                               [&]
                                                               {
                                                                   ++runs;
                                                                   return result;
                                                               }),
                       result);
            EXPECT_EQ (runs, 1);
            EXPECT_FALSE (processor->history().undoManager().canUndo());
            EXPECT_EQ (processor->history().wholeStateStepDepth(), 0);
        }
        // A changing edit that reports failure is still recorded; the result is the edit's.
        EXPECT_FALSE (processor->history().runWholeStateStep ("failed",
                                                              [&]
                                                              {
                                                                  // The state has moved by the time false is returned.
                                                                  // The step goes by that difference, so the change is
                                                                  // neither rolled back nor left out of the history.
                                                                  changeEverything (0.3f);
                                                                  return false;
                                                              }));
        EXPECT_EQ (steps(), 1);
    }

    TEST_F (WholeStateStepTest, UndoAndRedoRestoreParametersCurvesAndEqNodes)
    {
        const auto before = wholeState();
        EXPECT_TRUE (processor->history().runWholeStateStep ("Apply stage part",
                                                             [&]
                                                             {
                                                                 changeEverything (0.7f);
                                                                 return true;
                                                             }));
        const auto after = wholeState();
        // Stops the test if the edit had no effect; with two equal states the undo and redo
        // comparisons below would pass without proving anything.
        ASSERT_NE (before, after);
        EXPECT_EQ (steps(), 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply stage part");

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
        // The parameter object stays the same through undo and redo and just its value changes, so
        // this pointer is still good for the check after the redo.
        const auto* drive = processor->parameters().getParameter ("c1r1_drive");
        // Looks at the live parameter as well as the captured state. The default is the right
        // value here because nothing had touched the parameter before the step.
        EXPECT_FLOAT_EQ (drive->getValue(), drive->getDefaultValue());
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (3, 0)));

        ASSERT_TRUE (processor->history().redo());
        EXPECT_EQ (wholeState(), after);
        EXPECT_FLOAT_EQ (drive->getValue(), 0.7f);
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (3, 0)->nodes[0].y, 0.7f);

        // Each restore makes the restored state the curve baseline: nothing left to commit.
        processor->history().commitUndoTransaction ("nothing");
        // Still one step: the commit compares the curves with the baseline and finds them equal. A
        // baseline left at the state before the redo would make this commit add a second step.
        EXPECT_EQ (steps(), 1);
    }

    // The outer step covers both edits. While the inner one runs the depth is 2, when it ends the
    // depth falls to 1, and an undo entry appears once the outer step ends too.
    TEST_F (WholeStateStepTest, ANestedStepNeverRecordsAndTheOuterOneRecordsOnce)
    {
        const auto before = wholeState();
        processor->history().runWholeStateStep (
            "outer",
            [&]
            {
                changeEverything (0.2f);
                // True here is the inner edit's own result handed through; it doesn't mean that
                // the inner step recorded anything.
                EXPECT_TRUE (processor->history().runWholeStateStep ("inner",
                                                                     [&]
                                                                     {
                                                                         changeEverything (0.5f);
                                                                         return true;
                                                                     }));
                EXPECT_EQ (processor->history().wholeStateStepDepth(), 1);
                // Checked while the outer step is still open, which shows that the end of the
                // inner step pushed nothing, although its edit changed the state.
                EXPECT_FALSE (processor->history().undoManager().canUndo());
                return true;
            });
        EXPECT_EQ (steps(), 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "outer");
        processor->history().undo();
        // One undo goes back past both edits, the 0.2 made before the inner step and the 0.5 made
        // in it.
        EXPECT_EQ (wholeState(), before);
    }

    TEST_F (WholeStateStepTest, CurveCommitsInsideAStepAreUndoneWithIt)
    {
        processor->history().runWholeStateStep ("step",
                                                [&]
                                                {
                                                    processor->model().curveForEdit (2, 0).nodes[0].y = 0.4f;
                                                    // Both kinds of commit are called with a step open.
                                                    // If either recorded, the count below would be above
                                                    // one, and a single undo would not be enough to
                                                    // bring the curve back to its reset shape.
                                                    processor->history().commitUndoTransaction ("curve");
                                                    processor->history().commitUndoTransactionCoalesced ("wheel", 4);
                                                    return true;
                                                });
        EXPECT_EQ (steps(), 1);
        processor->history().undo();
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (2, 0)));
    }

    TEST_F (WholeStateStepTest, ACoalescedRunDoesNotReachAcrossAWholeStateStep)
    {
        processor->model().curveForEdit (2, 0).nodes[0].y = 0.1f;
        // Opens a coalesced run under the key 7. Another commit with the same name and key could
        // join it, which is what the step in between has to prevent.
        processor->history().commitUndoTransactionCoalesced ("wheel", 7);
        processor->history().runWholeStateStep ("step",
                                                [&]
                                                {
                                                    changeEverything (0.6f);
                                                    return true;
                                                });
        // Time moves on by just 10 and the second commit repeats the name and the key, so the
        // whole-state step is the one thing standing between the two commits.
        clock += 10;
        processor->model().curveForEdit (2, 0).nodes[0].y = 0.2f;
        processor->history().commitUndoTransactionCoalesced ("wheel", 7);
        // The three are the first wheel commit, the step and the second wheel commit. Had the last
        // one joined the earlier run, there would be two.
        EXPECT_EQ (steps(), 3);
    }

    TEST_F (WholeStateStepTest, AStepEndedWithoutPushRecordsNothing)
    {
        {
            // The step leaves this block without a push. Its destructor closes it and brings the
            // depth back to 0, but the edit itself stays in the processor: ending a step is not an
            // undo.
            History::WholeStateStep step (processor->history());
            EXPECT_EQ (processor->history().wholeStateStepDepth(), 1);
            changeEverything (0.4f);
        }
        EXPECT_EQ (processor->history().wholeStateStepDepth(), 0);
        EXPECT_FALSE (processor->history().undoManager().canUndo());

        // This step opens on a state that already holds the 0.4 edit, so the entry it pushes
        // covers the move from there to 0.8.
        History::WholeStateStep step (processor->history());
        changeEverything (0.8f);
        EXPECT_TRUE (step.push ("once"));
        // A successful push also closes the step, so the second one is turned down, and the depth
        // is already 0 although the object is still in scope.
        EXPECT_FALSE (step.push ("twice"));
        EXPECT_EQ (processor->history().wholeStateStepDepth(), 0);
        EXPECT_EQ (steps(), 1);
    }

    TEST_F (WholeStateStepTest, TheAfterCallbackRunsAfterEveryUndoAndRedo)
    {
        // Declared outside the step's block because the callback belongs to the recorded entry and
        // runs long after the step object has gone.
        int calls = 0;
        {
            History::WholeStateStep step (processor->history());
            // Set before the push, so that the recorded entry carries it along.
            step.afterCallback = [&] { ++calls; };
            changeEverything (0.3f);
            ASSERT_TRUE (step.push ("with callback"));
        }
        // The push by itself doesn't run the callback. The three calls counted below come from the
        // undo, the redo and the second undo.
        EXPECT_EQ (calls, 0);
        processor->history().undo();
        processor->history().redo();
        processor->history().undo();
        EXPECT_EQ (calls, 3);
    }

    TEST_F (WholeStateStepTest, TheFactoryDefaultIsAFreshProcessorsStateAndLoadsUndoably)
    {
        // createPluginFilter hands over a raw pointer of the JUCE base type that the caller owns,
        // hence the cast and the unique_ptr. A second processor is used so that its state owes
        // nothing to the one under test.
        const std::unique_ptr<ShaperAudioProcessor> fresh (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        juce::MemoryBlock freshBytes;
        fresh->getStateInformation (freshBytes);
        EXPECT_EQ (History::factoryDefaultState(), freshBytes);
        // The same address twice: the block is kept and returned by reference, so callers can hold
        // on to it, as the test of refused bytes does.
        EXPECT_EQ (&History::factoryDefaultState(), &History::factoryDefaultState());

        changeEverything (0.9f);
        // Makes the edit a step of its own. The history then holds "edit" below "Initialize", and
        // the two undos at the end take them back in reverse order.
        processor->history().commitUndoTransaction ("edit");
        const auto edited = wholeState();

        ASSERT_TRUE (processor->history().resetToFactoryDefault());
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Initialize");
        juce::MemoryBlock reset;
        processor->getStateInformation (reset);
        EXPECT_EQ (reset, freshBytes);

        processor->history().undo();
        EXPECT_EQ (wholeState(), edited);

        // The second undo goes past the "edit" step, back to the curve the processor started with.
        processor->history().undo();
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (3, 0)));
    }

    TEST_F (WholeStateStepTest, UndoingInitializeBringsBackAKeptSourceThatNothingElseHolds)
    {
        std::uint64_t fingerprint = 0;
        {
            auto source = test::makeSmallSource (0.61f);
            // Read before the move below, which leaves the local pointer empty.
            fingerprint = source->fingerprint();
            processor->frames().stageSource (c2r1).source = std::move (source);
        }
        // Drops whatever steps exist so far, so that none of them can be what keeps the source
        // alive.
        processor->history().undoManager().clearUndoHistory();

        // Open steps list a source once, however often they capture, and let go when they end.
        {
            History::WholeStateStep outer (processor->history());
            // Both steps capture while the same source is in place. The count is 1 and not 2
            // because it counts sources, not captures.
            History::WholeStateStep inner (processor->history());
            EXPECT_EQ (processor->history().keptSourceCount(), 1u);
        }
        EXPECT_EQ (processor->history().keptSourceCount(), 0u);

        // The state bytes name the source by fingerprint only: the step is all that holds it.
        ASSERT_TRUE (processor->history().resetToFactoryDefault());
        ASSERT_FALSE (processor->frames().stageSource (c2r1).hasSource());
        // The count covers open steps. The pushed Initialize step does hold the source, as the
        // undo below shows, but it is closed and so doesn't appear here.
        EXPECT_EQ (processor->history().keptSourceCount(), 0u);

        ASSERT_TRUE (processor->history().undo());
        const auto& kept = processor->frames().stageSource (c2r1);
        ASSERT_TRUE (kept.hasSource());
        // The frame was empty after the reset, so a matching fingerprint means that the source
        // itself came back and not just a reference to it.
        EXPECT_EQ (kept.source->fingerprint(), fingerprint);
    }

    TEST_F (WholeStateStepTest, RefusedBytesRecordNothingAndChangeNothing)
    {
        changeEverything (0.3f);
        // Gives the history a known top entry and a known baseline, against which each refusal is
        // checked.
        processor->history().commitUndoTransaction ("edit");
        const auto before = wholeState();
        const auto& good = History::factoryDefaultState();
        // Half of a valid state starts correctly and then breaks off, whereas the noise is wrong
        // from its first byte. Both must be turned down before anything is applied.
        const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
        const juce::MemoryBlock noise ("not a state at all", 18);
        for (const auto* bytes : { &truncated, &noise })
        {
            int afterApplyCalls = 0;
            // A refused load returns false, skips the after-apply callback and leaves no step open
            // behind it.
            EXPECT_FALSE (processor->history().applyStateBlobUndoable (bytes->getData(), bytes->getSize(), "Load", 0,
                                                                       [&] { ++afterApplyCalls; }));
            EXPECT_EQ (afterApplyCalls, 0);
            EXPECT_EQ (wholeState(), before);
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "edit");
            EXPECT_EQ (processor->history().wholeStateStepDepth(), 0);
        }
        EXPECT_EQ (steps(), 1);

        // The baseline stayed too: an edit made before a refused load is still there to commit.
        processor->model().curveForEdit (6, 0).nodes[0].y = 0.45f;
        EXPECT_FALSE (processor->history().applyStateBlobUndoable (noise.getData(), noise.getSize(), "Load", 1, {}));
        // The direct restore gets refused bytes too. If either call had taken the current curves
        // as the new baseline, the commit below would find no difference and record nothing.
        processor->history().restoreWholeState (truncated);
        processor->history().commitUndoTransaction ("late edit");
        // The first edit and the late one; the refused calls between them added none.
        EXPECT_EQ (steps(), 2);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "late edit");
    }

    TEST_F (WholeStateStepTest, UndoingALoadGivesLayersItLeavesOutTheirDefaultChainBack)
    {
        // A state leaves reset layers out, so the before-state says nothing of a chain the load
        // brought; undoing must not leave that chain behind.
        const std::unique_ptr<ShaperAudioProcessor> source (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        chain::Op op;
        op.uid = 77;
        op.setAlgoId ("warp.gamma");
        auto& edited = source->model().curveForEdit (5, 0);
        // The layer gets a chain as well as a bend, so it is no longer at reset and the saved
        // state has to include it.
        edited.setChain (chain::makeChain ({ op }));
        edited.nodes[0].bendS = 0.3f;
        juce::MemoryBlock preset;
        source->getStateInformation (preset);

        const auto before = wholeState();
        ASSERT_TRUE (
            processor->history().applyStateBlobUndoable (preset.getData(), preset.getSize(), "Load preset", 1, {}));
        // Makes sure that the load really brought the layer in; otherwise the reset check after
        // the undo would hold without the undo doing anything.
        EXPECT_FALSE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (5, 0)));
        ASSERT_TRUE (processor->history().undo());
        EXPECT_TRUE (StateCodec::isCurveAtReset (*processor->stateCodec().stageCurve (5, 0)));
        EXPECT_EQ (wholeState(), before);
    }

    // Fills the history with actions of a given size and counts how many survive. The minimum of
    // 64 steps wins over the unit limit, while small steps may go beyond 64 as long as their units
    // fit.
    TEST_F (WholeStateStepTest, TheHistoryKeepsAtLeast64StepsWithinItsUnitLimit)
    {
        struct Case
        {
            int steps;
            int units;
            int kept;
        };
        // 65 steps of 300,000 units overrun the limit, so the history falls back to its minimum of
        // 64. 100 steps of 100 units come to 10,000 in total, and all of them stay.
        for (const auto& c : { Case{ 65, 300'000, 64 }, Case{ 100, 100, 100 } })
        {
            // The previous case has undone its steps one by one, which leaves them as redo
            // entries; they are cleared so that each case starts empty.
            processor->history().undoManager().clearUndoHistory();
            for (int i = 0; i < c.steps; ++i)
            {
                // A new transaction for each action, as actions performed within one transaction
                // would be undone together and count as one. The undo manager takes ownership of
                // the action it is given.
                processor->history().undoManager().beginNewTransaction ("step " + juce::String (i));
                processor->history().undoManager().perform (new StateUndoAction ({}, {}, c.units));
            }
            int kept = 0;
            juce::String oldest;
            while (processor->history().undoManager().canUndo())
            {
                // Read before each undo, so the last value kept is the name of the oldest step
                // still held.
                oldest = processor->history().undoManager().getUndoDescription();
                processor->history().undoManager().undo();
                ++kept;
            }
            EXPECT_EQ (kept, c.kept) << c.steps << " steps of " << c.units;
            // Steps are dropped from the oldest end: with 65 made and 64 kept the oldest left is
            // "step 1", and with 100 of 100 it is "step 0".
            EXPECT_EQ (oldest, "step " + juce::String (c.steps - c.kept));
        }
    }

} // namespace
} // namespace shaper

namespace shaper
{
namespace
{
    // The state-restored notice reaches the open editor's handler on the message thread, and only
    // while that editor still exists.
    class StateRestoredNoticeTest : public ::testing::Test
    {
    protected:
        // Installs and clears the processor's handler as the real editor does.
        struct Editor : juce::AudioProcessorEditor
        {
            // The handler keeps a reference to the counter, which must therefore outlive the
            // editor; it is a member of the processor for that reason.
            Editor (ShaperAudioProcessor& owner, int& notices)
                : juce::AudioProcessorEditor (owner)
                , processor (owner)
            {
                setSize (200, 100); // a host sizes its window from the editor it is given
                processor.history().setStateRestoredCallback ([&notices] { ++notices; });
            }
            // Clears the handler while the processor still exists, so a notice that is still
            // queued finds nothing to call.
            ~Editor() override { processor.history().setStateRestoredCallback (nullptr); }
            void paint (juce::Graphics&) override {}
            // Hides the JUCE base member of the same name, whose type is the plain AudioProcessor
            // and has no history().
            ShaperAudioProcessor& processor;
        };

        // Returns the test editor from createEditor, so that JUCE creates it and registers it as
        // the active editor in the usual way.
        struct ProcessorWithEditor : ShaperAudioProcessor
        {
            juce::AudioProcessorEditor* createEditor() override { return new Editor (*this, notices); }
            bool hasEditor() const override { return true; }
            int notices = 0;
        };

        void SetUp() override { processor = std::make_unique<ProcessorWithEditor>(); }

        // The editor goes first because its destructor still calls into the processor.
        void TearDown() override
        {
            closeEditor();
            processor.reset();
        }

        // To be called with no editor open: createEditorIfNeeded returns the active editor again
        // instead of making a second one.
        void openEditor() { editor.reset (processor->createEditorIfNeeded()); }

        /** As a host closes it: the processor is told before the editor goes. */
        void closeEditor()
        {
            // The pointer may be null already, since a test can close the editor itself before
            // TearDown does so again.
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());
            editor.reset();
        }

        /** The notice is posted to the message queue: everything posted so far is delivered. */
        static void deliverMessages() { test::deliverPosted(); }

        // Feeds the processor its own current state. Nothing differs afterwards, so a notice comes
        // from the restore as such and not from a changed value.
        void restore()
        {
            juce::MemoryBlock bytes;
            processor->getStateInformation (bytes);
            processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
        }

        std::unique_ptr<ProcessorWithEditor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    TEST_F (StateRestoredNoticeTest, TheOpenEditorIsToldAfterTheRestore)
    {
        openEditor();
        ASSERT_NE (processor->getActiveEditor(), nullptr);
        restore();
        EXPECT_EQ (processor->notices, 0); // asynchronous: not from inside the restore
        deliverMessages();
        EXPECT_EQ (processor->notices, 1);

        // Every kind of replacement sends it: whole-state steps, their undo and curve-step undo.
        processor->history().runWholeStateStep ("step",
                                                [&]
                                                {
                                                    processor->model().curveForEdit (2, 0).nodes[0].y = 0.3f;
                                                    return true;
                                                });
        processor->history().undo();
        processor->model().curveForEdit (2, 0).nodes[0].y = 0.6f;
        processor->history().commitUndoTransaction ("curve");
        processor->history().undo();
        deliverMessages();
        // One from the first restore and three since: the step, its undo and the undo of the curve
        // commit. The commit itself replaces no state and sends none.
        EXPECT_EQ (processor->notices, 4);
    }

    TEST_F (StateRestoredNoticeTest, APresetLoadSendsOneNotice)
    {
        const auto folder = test::makeFreshTempFolder ("quorvanel-notice");
        const auto file = folder.getChildFile ("Notice.quorvanelpreset");
        ASSERT_TRUE (processor->stateCodec().savePresetFile (file, std::nullopt));
        // Opened after the preset has been saved, so the single notice counted below belongs to
        // the load.
        openEditor();
        ASSERT_TRUE (processor->history().loadPresetFile (file));
        deliverMessages();
        EXPECT_EQ (processor->notices, 1);
        folder.deleteRecursively();
    }

    // A host may restore from a thread of its own: the notice still reaches the handler once, on
    // the message thread.
    using StateRestoredNoticeThreads = StateRestoredNoticeTest;

    TEST_F (StateRestoredNoticeThreads, AHostRestoreOnAnotherThreadIsDeliveredOnTheMessageThread)
    {
        openEditor();
        std::thread::id handledOn;
        // Takes the place of the editor's own handler: it still counts, and also notes which
        // thread it was called on.
        processor->history().setStateRestoredCallback (
            [&]
            {
                ++processor->notices;
                handledOn = std::this_thread::get_id();
            });
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        std::thread host ([&] { processor->setStateInformation (bytes.getData(), (int) bytes.getSize()); });
        // Once the thread has been joined the restore is complete, so a count of 0 on the next
        // line shows that the handler waits for the message queue and wasn't run by the host's
        // thread.
        host.join();
        EXPECT_EQ (processor->notices, 0);
        deliverMessages();
        EXPECT_EQ (processor->notices, 1);
        EXPECT_EQ (handledOn, std::this_thread::get_id());
    }

    TEST_F (StateRestoredNoticeTest, ANoticePostedWhileTheEditorClosesCallsNothing)
    {
        openEditor();
        // The notice is queued while the handler is still installed. Closing the editor before
        // delivery must be enough to keep that handler from being called.
        restore();
        closeEditor();
        deliverMessages();
        EXPECT_EQ (processor->notices, 0);

        restore(); // no editor open at all
        deliverMessages();
        EXPECT_EQ (processor->notices, 0);
    }

    TEST_F (StateRestoredNoticeTest, RefusedBytesSendNoNotice)
    {
        openEditor();
        const juce::MemoryBlock noise ("no state", 8);
        // The same bytes go in by three ways: the host's restore, the undoable load and the direct
        // restore. None of them may post a notice when it refuses its input.
        processor->setStateInformation (noise.getData(), (int) noise.getSize());
        processor->history().applyStateBlobUndoable (noise.getData(), noise.getSize(), "Load", 1, {});
        processor->history().restoreWholeState (noise);
        deliverMessages();
        EXPECT_EQ (processor->notices, 0);
    }

} // namespace
} // namespace shaper
