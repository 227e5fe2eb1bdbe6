/*
 * Drives a stage's ghost, the separate curve that takes over layer A's edits once the stage has
 * saved frames, through capture, replacement, restamping and removal. A test normally stores a
 * frame, selects its cell so the grid stands on it, edits layer A and captures; the ghost is then
 * read back through the frames object, and the curve being edited through the model. Order
 * matters, because a capture takes the current grid position and empties layer A. Setting the
 * recorded audio thread to the test's own thread makes the same calls follow the real-time rules,
 * where a curve is taken from a spare or parked in a slot instead of being allocated or freed. The
 * last two tests cover the baseline comparison that decides on a capture and the host gestures.
 */
#include "support/AllocationGuard.h"
#include "support/ConstantCurveTable.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    class GhostCurveTest : public ProcessorFixture
    {
    protected:
        static constexpr int stage = c3r1;

        // Looked up through processor at each call, as in ghost(), so a test that runs SetUp again
        // midway holds no reference from before it.
        model::CurveModel& layer (int n = 0) { return processor->stageArea().stage (stage).layers[(size_t) n]; }
        const FrameGrid::Ghost& ghost() { return processor->frames().ghostOf (stage); }
        // ASSERT macros return from the function they stand in, so this helper has to be void, and
        // a failure ends the helper rather than the test body.
        void store (int cell) { ASSERT_TRUE (layer().storeFrame (cell, constantTable (0.5f))); }
        // The edit goes straight into layer A and the capture then moves it to the ghost. Without
        // a saved frame the capture leaves it where it is, so the same helper serves the tests
        // that expect no ghost.
        void editAndCapture()
        {
            ASSERT_GE (layer().insertNode (0.3f, 0.6f), 0);
            processor->frames().captureGhost (stage, 0);
        }
        std::size_t stepCount()
        {
            return (std::size_t) processor->history().undoManager().getUndoDescriptions().size();
        }
    };

    TEST_F (GhostCurveTest, AStageWithoutSavedFramesNeverGetsAGhost)
    {
        editAndCapture();
        EXPECT_EQ (ghost().curve, nullptr);
        EXPECT_EQ (&processor->model().curveForEdit (stage, 0), &layer());
    }

    TEST_F (GhostCurveTest, CaptureOnASavedCellTrumpsItAndHalfwayTrumpsNothing)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        const int revision = processor->frames().ghostRevision.load();
        // Both values have to be read before the capture: it raises the revision and resets layer
        // A, after which the original node count can no longer be read from the layer.
        const auto nodesBefore = layer().nodes.size();
        editAndCapture();
        ASSERT_NE (ghost().curve, nullptr);
        EXPECT_EQ (ghost().cell, 5);
        EXPECT_TRUE (ghost().snapped);
        EXPECT_EQ (ghost().stamp, 1);
        EXPECT_GT (processor->frames().ghostRevision.load(), revision);
        EXPECT_EQ (ghost().curve->nodes.size(), nodesBefore + 1) << "the edit went to the ghost";
        EXPECT_TRUE (layer().isIdentityLine()) << "layer A's shape was reset";
        // With the grid on the ghost, edits to layer A are redirected to the ghost's curve, while
        // layer B still answers with its own.
        EXPECT_EQ (&processor->model().curveForEdit (stage, 0), ghost().curve.get());
        EXPECT_EQ (&processor->model().curveForEdit (stage, 1), &layer (1));

        SetUp();
        store (5);
        // Column 1.5 on row 1 lies midway between cells 5 and 6. Neither is the position's own
        // cell, so the ghost keeps the raw coordinates and -1 as its cell.
        processor->frames().setFramePosition (stage, 1.5f, 1.0f);
        editAndCapture();
        ASSERT_NE (ghost().curve, nullptr);
        EXPECT_EQ (ghost().cell, -1);
        EXPECT_FALSE (ghost().snapped);
        EXPECT_EQ (ghost().gridX, 1.5f);
        EXPECT_EQ (ghost().gridY, 1.0f);
    }

    TEST_F (GhostCurveTest, MovingOffTheGhostReplacesItAtTheNextCapture)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        editAndCapture();
        // Kept for its address alone: it is compared after the curve has been replaced and never
        // dereferenced.
        const auto* first = ghost().curve.get();
        std::vector<const model::CurveModel*> retired;
        processor->frames().curveRetired = [&] (model::CurveModel* curve, int s)
        {
            EXPECT_EQ (s, stage);
            retired.push_back (curve);
        };

        // The ghost sits at column 1, row 1 (cell 5 = 1 * 4 + 1). Half a row away its weight is 1
        // - 0.5 = 0.5, which is no longer on the ghost, so the next capture retires the old curve
        // and starts a new one with stamp 1.
        processor->frames().setFramePosition (stage, 1.0f, 1.5f); // weight 0.5
        EXPECT_EQ (processor->frames().gridCellWeight (stage), 0.5f);
        editAndCapture();
        ASSERT_EQ (retired.size(), 1u);
        EXPECT_EQ (retired[0], first);
        ASSERT_NE (ghost().curve, nullptr);
        EXPECT_EQ (ghost().gridY, 1.5f);
        EXPECT_EQ (ghost().stamp, 1);

        // On the ghost (weight 1) a capture keeps its curve and only restamps it.
        const auto* second = ghost().curve.get();
        processor->frames().captureGhost (stage, 0);
        EXPECT_EQ (ghost().curve.get(), second);
        EXPECT_EQ (ghost().stamp, 2);
    }

    TEST_F (GhostCurveTest, TheEditorIsToldOfEveryFreedGhostWhileItCanStillMoveOffIt)
    {
        // Whatever drops the ghost on the message thread: a delete, a reset of layer A, a restore.
        struct Case
        {
            const char* name;
            std::function<void (ShaperAudioProcessor&)> drop;
        };
        const Case cases[] = {
            { "delete", [] (ShaperAudioProcessor& p) { p.frames().deleteGhost (stage); } },
            { "reset", [] (ShaperAudioProcessor& p) { p.frames().clearStageFrames (stage, 0); } },
            { "restore", [] (ShaperAudioProcessor& p) { p.frames().readGhosts (juce::ValueTree ("ZEMRA")); } },
        };
        for (const auto& c : cases)
        {
            SetUp();
            store (0);
            processor->frames().selectFrameCell (stage, 0);
            editAndCapture();
            const auto* captured = ghost().curve.get();
            ASSERT_NE (captured, nullptr) << c.name;
            ASSERT_EQ (&processor->model().curveForEdit (stage, 0), captured) << c.name;
            std::vector<const model::CurveModel*> told;
            // The callback runs while the retired curve is still a valid object, but the model
            // must already hand out another one. An editor that looks up its curve again inside
            // the callback would otherwise get the retired one back.
            processor->editorSide().setModelReplacedCallback (
                [&] (model::CurveModel& retired, int s)
                {
                    EXPECT_EQ (s, stage);
                    EXPECT_NE (&processor->model().curveForEdit (stage, 0), &retired) << "a replacement stands for it";
                    told.push_back (&retired);
                });
            c.drop (*processor);
            EXPECT_EQ (ghost().curve, nullptr) << c.name;
            // Comparing the whole list also proves that the callback ran once per drop, not just
            // that it ran.
            EXPECT_EQ (told, std::vector<const model::CurveModel*> ({ captured })) << c.name;
        }
    }

    TEST_F (GhostCurveTest, ClearingLayerBKeepsLayerAsGhostAndPosition)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        editAndCapture();
        ASSERT_GE (layer (1).insertNode (0.2f, 0.1f), 0);
        // The ghost belongs to layer A, so clearing layer B resets that layer's shape and leaves
        // the ghost and its weight of 1 alone. Clearing layer A below removes the ghost and sets
        // the position key to 0, 0, yet the frame in cell 5 survives.
        processor->frames().clearStageFrames (stage, 1);
        EXPECT_NE (ghost().curve, nullptr);
        EXPECT_TRUE (layer (1).isIdentityLine());
        EXPECT_EQ (processor->frames().gridCellWeight (stage), 1.0f);

        processor->frames().clearStageFrames (stage, 0);
        EXPECT_EQ (ghost().curve, nullptr);
        EXPECT_TRUE (layer().hasFrame (5)) << "saved frames stay";
        const auto& key = processor->frames().frameMorphKeys[(size_t) stage];
        EXPECT_EQ (key.x, 0.0f);
        EXPECT_EQ (key.y, 0.0f);
    }

    TEST_F (GhostCurveTest, DeleteGhostCommitsOnlyWithAGhost)
    {
        const auto before = stepCount();
        // With no ghost there is nothing to undo, so the call must not add an empty step to the
        // history.
        processor->frames().deleteGhost (stage);
        EXPECT_EQ (stepCount(), before);

        store (5);
        processor->frames().selectFrameCell (stage, 5);
        editAndCapture();
        processor->frames().deleteGhost (stage);
        EXPECT_EQ (ghost().curve, nullptr);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Delete ghost");
        // Columns run from 0 to 3, so an x of -1 matches no real position and the key cannot pass
        // as current after the deletion.
        EXPECT_EQ (processor->frames().frameMorphKeys[(size_t) stage].x, -1.0f);
    }

    TEST_F (GhostCurveTest, ASymmetryAmountTheGhostAlreadyHasKeepsItsStamp)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        editAndCapture();
        const float amount = ghost().curve->symW;
        processor->model().setSymWarp (stage, amount, 0);
        EXPECT_EQ (ghost().stamp, 1);
        // Half the amount counts as a change only because symW is not zero here. The stamp moves
        // from 1 to 2, and the call below, which passes the value the ghost already has, leaves it
        // at 2.
        processor->model().setSymWarp (stage, amount * 0.5f, 0);
        EXPECT_EQ (ghost().stamp, 2);
        processor->model().setQcCollapse (stage, ghost().curve->qcColl, 1);
        EXPECT_EQ (ghost().stamp, 2);
    }

    TEST_F (GhostCurveTest, ThePendingCaptureWaitsForTheFrameMorphKey)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        // The request is only a flag that the tick polls. It stays set until the frame morph key
        // describes the current position, here column 1, row 1 with the layer's present
        // framesRevision, and is cleared by the tick that captures.
        processor->model().stageEditState (stage).ghostCaptureRequest = true;
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (ghost().curve, nullptr) << "no key for this position";

        processor->frames().frameMorphKeys[(size_t) stage] = { 1.0f, 1.0f, layer().framesRevision, 0, 0.0f, 0.0f };
        processor->tick (ShaperAudioProcessor::tickSeconds);
        ASSERT_NE (ghost().curve, nullptr);
        EXPECT_FALSE (processor->model().stageEditState (stage).ghostCaptureRequest);

        // The tick drops the ghost of a stage whose saved frames are gone.
        layer().clearFrame (5);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (ghost().curve, nullptr);
    }

    TEST_F (GhostCurveTest, OnTheAudioThreadACaptureNeitherAllocatesNorFrees)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        ASSERT_GE (layer().insertNode (0.3f, 0.6f), 0);
        // Removing the scratch curve leaves the audio side nothing to take. The capture then has
        // to give up and count one refused allocation and one miss.
        processor->stageArea().stage (stage).frames.frameMorphScratch.reset();
        processor->setAudioThreadId (currentThreadIdentity());
        {
            const ScopedAllocationGuard guard;
            processor->frames().captureGhostOffline (stage, 0);
        }
        EXPECT_EQ (ghost().curve, nullptr) << "no spare curve to take";
        EXPECT_EQ (processor->frames().refusedAllocations.load(), 1);
        EXPECT_EQ (processor->frames().ghostMisses.load(), 1);

        // The spare can only be created off the audio thread, so the identity is switched back for
        // ensureFrameBanks and set again for the second capture.
        processor->setAudioThreadId (noThread);
        processor->frames().ensureFrameBanks();
        ASSERT_NE (processor->stageArea().stage (stage).frames.frameMorphScratch, nullptr);
        processor->setAudioThreadId (currentThreadIdentity());
        {
            const ScopedAllocationGuard guard;
            processor->frames().captureGhostOffline (stage, 0);
        }
        ASSERT_NE (ghost().curve, nullptr);
        EXPECT_EQ (ghost().cell, 5);

        // Dropped there, the curve is parked for the message thread.
        const auto* captured = ghost().curve.get();
        {
            const ScopedAllocationGuard guard;
            processor->frames().dropGhostOffline (stage);
        }
        processor->setAudioThreadId (noThread);
        EXPECT_EQ (ghost().curve, nullptr);
        EXPECT_EQ (processor->frames().retiredCurves[(size_t) stage][0].get(), captured);

        std::vector<const model::CurveModel*> told;
        processor->frames().curveRetired = [&] (model::CurveModel* curve, int)
        {
            // By the time the callback runs, the tick has already emptied the slot, so the curve
            // is no longer reachable through retiredCurves.
            EXPECT_EQ (processor->frames().retiredCurves[(size_t) stage][0], nullptr) << "told after leaving the slot";
            told.push_back (curve);
        };
        processor->tick (ShaperAudioProcessor::tickSeconds);
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0], captured);
    }

    TEST_F (GhostCurveTest, WithEverySlotFullTheAudioThreadKeepsTheGhost)
    {
        store (5);
        processor->frames().selectFrameCell (stage, 5);
        editAndCapture();
        ASSERT_NE (ghost().curve, nullptr);
        processor->frames().ensureFrameBanks();
        // With no free slot the audio side could only get rid of the curve by freeing it. It keeps
        // the ghost instead and counts a dispose miss.
        for (auto& slot : processor->frames().retiredCurves[(size_t) stage])
            slot = std::make_unique<model::CurveModel>();
        processor->setAudioThreadId (currentThreadIdentity());
        processor->frames().dropGhostOffline (stage);
        processor->setAudioThreadId (noThread);
        EXPECT_NE (ghost().curve, nullptr);
        EXPECT_EQ (processor->frames().disposeMisses.load(), 1);
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    class GhostCaptureTest : public ProcessorFixture
    {
    protected:
        static constexpr int stage = c1r2;
        model::CurveModel& layer() { return processor->stageArea().stage (stage).layers[0]; }
    };

    TEST_F (GhostCaptureTest, AnEditCapturesOnlyWhenTheStateMovedFromTheBaseline)
    {
        CurveTable table;
        CurveTable::makeBlank (table);
        CurveTable::makeIdentity (table);
        ASSERT_TRUE (layer().storeFrame (0, table));
        processor->frames().selectFrameCell (stage, 0);
        // Taken after the frame is stored and selected, so that those two steps are part of the
        // baseline and the node inserted below is the only difference.
        processor->history().recaptureBaseline();

        processor->frames().captureGhostIfChanged (stage, 0);
        EXPECT_EQ (processor->frames().ghostOf (stage).curve, nullptr) << "nothing changed";
        ASSERT_GE (layer().insertNode (0.5f, 0.2f), 0);
        processor->frames().captureGhostIfChanged (stage, 1);
        EXPECT_EQ (processor->frames().ghostOf (stage).curve, nullptr) << "layer B never captures";
        processor->frames().captureGhostIfChanged (stage, 0);
        EXPECT_NE (processor->frames().ghostOf (stage).curve, nullptr);
    }

    TEST_F (GhostCaptureTest, FrameGesturesReachBothPositionParameters)
    {
        struct Probe : juce::AudioProcessorParameter::Listener
        {
            int begins = 0, ends = 0;
            void parameterValueChanged (int, float) override {}
            void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        } probe;
        const auto prefix = juce::String (stagePrefix (stage));
        auto* x = processor->parameters().getParameter (prefix + "framePos");
        auto* y = processor->parameters().getParameter (prefix + "framePosY");
        x->addListener (&probe);
        y->addListener (&probe);
        processor->frames().frameGesture (stage, true);
        processor->frames().frameGesture (stage, false);
        // Index 12 must add nothing to the probe: the begins stay at 2, one for each position
        // parameter of the real stage.
        processor->frames().frameGesture (12, true);
        // The probe is a local object, so it has to be unregistered before it goes out of scope
        // while the parameters live on.
        x->removeListener (&probe);
        y->removeListener (&probe);
        EXPECT_EQ (probe.begins, 2);
        EXPECT_EQ (probe.ends, 2);
    }
} // namespace
} // namespace shaper::test
