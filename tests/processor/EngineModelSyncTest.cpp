/*
 * Checks how stage curves follow the parameters on the model side and how a layer split made on
 * the audio side comes back to it. Most tests shape layer A, set parameters, run syncModel once or
 * repeatedly, and read the curves. The split tests instead run syncAudioSide as the audio thread,
 * which leaves a ready result for the model side to adopt. Bit 0 of the change flags is how a run
 * asks for another one, so tests clear the flags before the run they judge. The last groups cover
 * the glide marks, the direct setters and the ghost curve.
 */
#include "processor/CurveEditFixture.h"
#include "support/AllocationGuard.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    class EngineModelSyncTest : public CurveEditFixture
    {
    protected:
        bool syncModel (float step = dt) { return processor->model().syncModelSide (step, -1.0f); }

        /** Layer A of c2r2 with an off-centre node, so that a copy is visible. */
        void shapeLayerA (int id)
        {
            // The middle node at (0.4, 0.7) lies off the identity line, and its link of 3 lets a
            // test see whether a split clears links.
            threeNodes (id, 0, 0.4f, 0.7f);
            curve (id, 0).setNodeLink (1, 3);
        }

        /** c2r2 split by "chanInd" with two frames on its shaped layer A: the audio side's split
            is ready for the model side to adopt. */
        void splitLayerAWithFrames()
        {
            // ASSERT macros leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
            // to stop as well.
            shapeLayerA (c2r2);
            // The audio copy is taken before the frames are stored, so the split is made from a
            // curve without them. They have to reach layer B by a separate copy from the model's
            // layer A.
            stage (c2r2).audio.audioModels[0].copyFrom (curve (c2r2, 0));
            CurveTable table;
            CurveTable::makeBlank (table);
            CurveTable::makeIdentity (table);
            {
                // Frames are stored under the edit lock, which is released again before the audio
                // side runs its part.
                const ShaperAudioProcessor::EditLock lock (*processor);
                ASSERT_TRUE (curve (c2r2, 0).storeFrame (0, table));
                ASSERT_TRUE (curve (c2r2, 0).storeFrame (1, table));
            }
            setPlain (stageId (c2r2, "chanInd"), 0.5f);
            asAudioThread ([this] { processor->curveBridge().syncAudioSide (dt, -1.0f); });
            ASSERT_TRUE (processor->model().stageEditState (c2r2).result.ready.load());
        }
    };

    TEST_F (EngineModelSyncTest, CurveSplitSeedsAnIdentityLayerBOnceAndClearsLinks)
    {
        shapeLayerA (c2r2);
        // Seeding depends on layer B still being the identity line, so the test would prove
        // nothing if B were already shaped.
        ASSERT_TRUE (curve (c2r2, 1).isIdentityLine());

        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        syncModel();
        ASSERT_EQ (curve (c2r2, 1).nodes.size(), 3u);
        EXPECT_EQ (curve (c2r2, 1).nodes[1].x, 0.4f);
        // The link set by shapeLayerA must be gone from layer A as well, not just missing from the
        // new copy.
        EXPECT_EQ (curve (c2r2, 0).nodes[1].link, 0);
        EXPECT_EQ (curve (c2r2, 1).nodes[1].link, 0);

        // Off and on again: B is no longer the identity line, nothing is copied.
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Gives the layers different heights, -0.5 in B and 0.2 in A. A second seeding would
            // show up as 0.2 in the final check.
            curve (c2r2, 1).moveNode (1, 0.2f, -0.5f);
            curve (c2r2, 0).moveNode (1, -0.6f, 0.2f);
        }
        setPlain (stageId (c2r2, "chanInd"), 0.0f);
        syncModel();
        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        syncModel();
        EXPECT_EQ (curve (c2r2, 1).nodes[1].y, -0.5f);
    }

    TEST_F (EngineModelSyncTest, TheStageWithoutSecondLayerSeedingIsNeverSeeded)
    {
        // Confirms the precondition: on a stage that does seed, the identity checks below would
        // fail.
        ASSERT_FALSE (stage (c4r1).secondLayerSeeding);
        shapeLayerA (c4r1);
        setPlain (stageId (c4r1, "chanInd"), 0.5f);
        syncModel();
        EXPECT_TRUE (curve (c4r1, 1).isIdentityLine());

        // Nor on the audio side.
        asAudioThread (
            [this]
            {
                // The audio side splits from its own copy of layer A. Without this line that copy
                // might still be plain, and an unseeded layer B would prove nothing.
                stage (c4r1).audio.audioModels[0].copyFrom (curve (c4r1, 0));
                processor->curveBridge().prepareAudioSplit();
            });
        EXPECT_TRUE (stage (c4r1).audio.audioModels[1].isIdentityLine());
    }

    struct SymmetryCase
    {
        const char* name;
        float symWarp;
        bool mirrors;
    };

    class SymmetryMirrorTest : public EngineModelSyncTest, public ::testing::WithParamInterface<SymmetryCase>
    {
    };

    // A mirrored node at (0.5, 0.2) gives one at (-0.5, -0.2). The second run places new nodes and
    // clears symSeed again, so it shows that mirroring is not a one-time step. The two cases sit
    // on either side of the limit: 100 must not mirror, 99.9 must.
    TEST_P (SymmetryMirrorTest, BelowFullSymmetryTheRightHalfIsMirroredOnEveryRun)
    {
        const auto& c = GetParam();
        setPlain (stageId (c2r2, "symWarp"), c.symWarp);
        for (int run = 0; run < 2; ++run)
        {
            threeNodes (c2r2, 0, 0.5f, 0.2f); // a fresh right half, not yet mirrored
            curve (c2r2, 0).symSeed = false;
            syncModel();
            // Read after the sync, because mirroring can change the number of nodes.
            const auto& nodes = curve (c2r2, 0).nodes;
            const bool mirrored =
                std::any_of (nodes.begin(), nodes.end(), [] (const auto& n) { return n.x == -0.5f && n.y == -0.2f; });
            EXPECT_EQ (mirrored, c.mirrors) << "run " << run;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, SymmetryMirrorTest,
                              ::testing::Values (SymmetryCase{ "Full", 100.0f, false },
                                                 SymmetryCase{ "JustBelow", 99.9f, true }),
                              [] (const auto& row) { return std::string (row.param.name); });

    TEST_F (EngineModelSyncTest, ANewlyLiveBandRowInheritsOnlyWhereUntouched)
    {
        constexpr int column = 2; // "bands"
        // The row that is live with a single band is where the inherited curve comes from. It is
        // looked up rather than assumed.
        const int source = processor->grid().activeRowOfColumn (column);
        ASSERT_GE (source, 0);
        // The grid counts rows and columns from 0 while stageAt counts from 1, hence the added
        // ones.
        const int sourceStage = stageAt (column + 1, source + 1);
        shapeLayerA (sourceStage);
        // With two bands rows 1 and 2 are live; the one that is not the source takes the curve,
        // unless it was edited. Run once untouched, once touched.
        const int row = source == 1 ? 2 : 1;
        const int target = stageAt (column + 1, row + 1);
        ASSERT_TRUE (curve (target, 0).isIdentityLine());

        setPlain ("bands", 1.0f);
        syncModel();
        ASSERT_EQ (curve (target, 0).nodes.size(), 3u) << "the untouched row inherits";
        EXPECT_EQ (curve (target, 0).nodes[1].x, 0.4f);

        // Back to one band, touch the row, split again: it keeps its own curve.
        setPlain ("bands", 0.0f);
        syncModel();
        // Puts the middle node at -0.5, away from the source's 0.4, so the last check can tell a
        // kept curve from an inherited one.
        threeNodes (target, 0, -0.5f, 0.5f);
        setPlain ("bands", 1.0f);
        syncModel();
        EXPECT_EQ (curve (target, 0).nodes[1].x, -0.5f);
    }

    TEST_F (EngineModelSyncTest, SymmetryGlidesAtTheSmoothingRateUntilWithinTolerance)
    {
        // 200 ms is the time constant of the glide, which appears as 0.2 seconds in the expected
        // step.
        setPlain ("smoothMs", 200.0f);
        setPlain (stageId (c2r2, "symWarp"), 50.0f);
        processor->clearChangeFlags();

        syncModel();
        const float first = curve (c2r2, 0).symW;
        const float expectedStep = 1.0f - std::exp (-dt / 0.2f); // about 5.4 %
        // Symmetry starts at 1.0 and heads for 0.5, so dividing the distance moved by 0.5 gives
        // the share covered in one run. At 5.4 % the first value is about 0.973.
        EXPECT_NEAR ((1.0f - first) / 0.5f, expectedStep, 1.0e-4f);
        EXPECT_EQ (processor->getChangeFlags() & 1, 1) << "asks to be run again";

        int runs = 1;
        // Runs for as long as bit 0 is raised, clearing it each time so that only the latest run
        // can set it. At this rate the gap falls below 1e-6 after roughly 240 runs; the limit of
        // 2000 only stops a glide that never settles.
        while ((processor->getChangeFlags() & 1) != 0 && runs < 2000)
        {
            processor->clearChangeFlags();
            syncModel();
            ++runs;
        }
        EXPECT_LT (runs, 2000);
        EXPECT_NEAR (curve (c2r2, 0).symW, 0.5f, 1.0e-6f);
        // Both layers must end on the same value, although only the parameter of the stage was
        // set.
        EXPECT_EQ (curve (c2r2, 1).symW, curve (c2r2, 0).symW);
    }

    TEST_F (EngineModelSyncTest, ANoGlideMarkMakesSymmetryJumpInOneRun)
    {
        setPlain ("smoothMs", 200.0f);
        // Marks just this parameter of this stage. Smoothing stays at 200 ms, so qcCollapse,
        // changed in the same run, serves as the control.
        ASSERT_TRUE (processor->model().setNoGlide (stageId (c2r2, "symWarp"), true));
        setPlain (stageId (c2r2, "symWarp"), 25.0f);
        setPlain (stageId (c2r2, "qcCollapse"), 40.0f);
        processor->clearChangeFlags();

        syncModel();
        // Exact comparison works because 25 percent is 0.25, which a float holds without rounding.
        EXPECT_EQ (curve (c2r2, 0).symW, 0.25f);
        EXPECT_LT (curve (c2r2, 0).qcColl, 0.4f) << "qcCollapse is not marked and glides";
    }

    TEST_F (EngineModelSyncTest, InvalidatedSymmetryTakesTheParameterAtOnce)
    {
        setPlain ("smoothMs", 200.0f);
        setPlain (stageId (c2r2, "symWarp"), 30.0f);
        // Without this call one run would cover only about 5.4 % of the way from 1.0 to 0.3 and
        // stop near 0.96.
        processor->model().invalidateStageSymmetry();
        syncModel();
        EXPECT_FLOAT_EQ (curve (c2r2, 0).symW, 0.3f);
    }

    TEST_F (EngineModelSyncTest, TheAudioSideSplitIsHandedBackAndAdopted)
    {
        shapeLayerA (c2r2);
        // The audio copy of layer A is what the audio side splits from.
        stage (c2r2).audio.audioModels[0].copyFrom (curve (c2r2, 0));
        setPlain (stageId (c2r2, "chanInd"), 0.5f);
        processor->clearChangeFlags();

        // Only the audio side has run at this point. The split exists in its own models and as a
        // ready result, and bit 0 asks the model side to collect it.
        asAudioThread ([this] { processor->curveBridge().syncAudioSide (dt, -1.0f); });
        EXPECT_EQ (stage (c2r2).audio.audioModels[1].nodes.size(), 3u);
        EXPECT_TRUE (processor->model().stageEditState (c2r2).result.ready.load());
        EXPECT_EQ (processor->getChangeFlags() & 1, 1);

        // Adoption moves the result into the model: layer B gets the three nodes, layer A loses
        // its link, splitActive is set and ready is cleared so that the result is not taken twice.
        ASSERT_TRUE (processor->curveBridge().adoptAudioResults());
        EXPECT_EQ (curve (c2r2, 1).nodes.size(), 3u);
        EXPECT_EQ (curve (c2r2, 1).nodes[1].x, 0.4f);
        EXPECT_EQ (curve (c2r2, 0).nodes[1].link, 0);
        EXPECT_TRUE (processor->model().stageEditState (c2r2).splitActive);
        EXPECT_FALSE (processor->model().stageEditState (c2r2).result.ready.load());
        processor->curveBridge().drainReleaseRing();
    }

    struct AdoptionCase
    {
        const char* name;
        bool offline;
    };

    class SplitAdoptionTest : public EngineModelSyncTest, public ::testing::WithParamInterface<AdoptionCase>
    {
    };

    // The model side copies layer A's frames into an adopted layer B at once; adopting on the
    // rendering thread offline only asks for the copy, which copyFramesToLayerB makes.
    TEST_P (SplitAdoptionTest, AnAdoptedLayerBGetsLayerAsFrames)
    {
        ASSERT_NO_FATAL_FAILURE (splitLayerAWithFrames());
        // Layer B must start without frames, or the checks after adoption could not show where
        // they came from.
        ASSERT_FALSE (curve (c2r2, 1).hasFrames());

        bool adopted = false;
        // The offline variant has to run as the audio thread, the other one runs on the test's own
        // thread. Both must deliver the same nodes and differ only in when the frames arrive.
        if (GetParam().offline)
            asAudioThread ([&] { adopted = processor->curveBridge().adoptAudioResultsOffline(); });
        else
            adopted = processor->curveBridge().adoptAudioResults();
        ASSERT_TRUE (adopted);
        EXPECT_EQ (curve (c2r2, 1).nodes.size(), 3u);
        EXPECT_TRUE (processor->model().stageEditState (c2r2).splitActive);
        EXPECT_EQ (curve (c2r2, 1).hasFrames(), !GetParam().offline);
        // The request is the counterpart of the frames: exactly one of the two is present after
        // adoption.
        EXPECT_EQ (processor->model().stageEditState (c2r2).frameRequest.load(), GetParam().offline);

        // The copy is made once: the tick's copy only where the adoption asked for it.
        const auto revision = curve (c2r2, 1).framesRevision;
        processor->model().copyFramesToLayerB();
        EXPECT_TRUE (curve (c2r2, 1).hasFrames());
        EXPECT_EQ (curve (c2r2, 1).framesRevision > revision, GetParam().offline);
        EXPECT_FALSE (processor->model().stageEditState (c2r2).frameRequest.load());
        processor->curveBridge().drainReleaseRing();
    }

    INSTANTIATE_TEST_SUITE_P (Cases, SplitAdoptionTest,
                              ::testing::Values (AdoptionCase{ "MessageThread", false },
                                                 AdoptionCase{ "OfflineRendering", true }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // Offline the engine step runs the model's synchronisation on the rendering thread: it adopts
    // the split layer B but leaves the copy of layer A's frames, which allocates, to the tick.
    TEST_F (EngineModelSyncTest, OfflineTheEngineStepsSyncAllocatesNothingAndTheTickCopiesTheFrames)
    {
        ASSERT_NO_FATAL_FAILURE (splitLayerAWithFrames());
        processor->setNonRealtime (true);

        // Starts at 1 so that the check fails if the lambda never gets to store a count.
        std::size_t allocations = 1;
        asAudioThread (
            [&]
            {
                const ScopedAllocationGuard guard;
                processor->model().syncEngineModel (dt, ModelSyncPass::offline);
                // The count is read while the guard is still in scope, and nothing but the sync
                // runs between the two.
                allocations = guard.count();
            });
        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (processor->model().stageEditState (c2r2).splitActive);
        EXPECT_FALSE (curve (c2r2, 1).hasFrames());
        EXPECT_TRUE (processor->model().stageEditState (c2r2).frameRequest.load());

        // An offline block, then the tick of that mode.
        auto buffer = makeSignal (processor->getTotalNumInputChannels(), block);
        processor->processBlock (buffer, midi);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_TRUE (curve (c2r2, 1).hasFrames());
        EXPECT_FALSE (processor->model().stageEditState (c2r2).frameRequest.load());
        processor->curveBridge().drainReleaseRing();
    }

    // Nothing has been edited here, so bit 0 of the flags and the answer for lanes are those of an
    // untouched stage.
    TEST_F (EngineModelSyncTest, StageFlagsSayWhetherLayerAPlaysItsOwnCurve)
    {
        processor->model().updateStageFlags();
        EXPECT_EQ (processor->model().stageEditState (c2r2).stageFlags.load() & 1, 1);
        EXPECT_TRUE (processor->model().shouldApplyLanes (c2r2, true));
    }

    //==============================================================================
    struct NoGlideCase
    {
        const char* id;
        bool accepted;
        int stage;
        int bit;
    };

    class NoGlideTest : public CurveEditFixture, public ::testing::WithParamInterface<NoGlideCase>
    {
    };

    // An accepted id sets a single bit in its stage's mask: c1r1_qcCollapse has bit 5, so the mask
    // is 32, and c4r3_chanSep has bit 3, so it is 8. Comparing the whole mask also catches extra
    // bits. The mark is then removed, which must leave no stage marked.
    TEST_P (NoGlideTest, OnlyTheSixSuffixesOfAStageCanBeMarked)
    {
        const auto& c = GetParam();
        EXPECT_EQ (processor->model().setNoGlide (c.id, true), c.accepted);
        EXPECT_EQ (StageModel::canDisableGlide (c.id), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (processor->model().noGlideMask (c.stage), 1u << c.bit);
            EXPECT_TRUE (processor->model().isGlideDisabled (c.id));
            EXPECT_TRUE (processor->model().isAnyNoGlide());
            EXPECT_TRUE (processor->model().setNoGlide (c.id, false));
            EXPECT_FALSE (processor->model().isAnyNoGlide());
        }
        else
            EXPECT_FALSE (processor->model().isAnyNoGlide());
    }

    // The rejected ids cover three ways to fail: a suffix that cannot be marked, a suffix without
    // a stage, and a stage prefix, c9r1, that is not accepted.
    INSTANTIATE_TEST_SUITE_P (
        Cases, NoGlideTest,
        ::testing::Values (NoGlideCase{ "c1r1_mix", false, 0, 0 }, NoGlideCase{ "c1r1_qcCollapse", true, c1r1, 5 },
                           NoGlideCase{ "c2r1_drive", true, c2r1, 0 }, NoGlideCase{ "c4r3_chanSep", true, c4r3, 3 },
                           NoGlideCase{ "drive", false, 0, 0 }, NoGlideCase{ "c9r1_drive", false, 0, 0 }),
        [] (const auto& row)
        { return std::string (row.param.id) == "drive" ? std::string ("bare_drive") : std::string (row.param.id); });

    struct AmountCase
    {
        const char* name;
        float amount;
        float stored;
    };

    class SymWarpSetterTest : public CurveEditFixture, public ::testing::WithParamInterface<AmountCase>
    {
    };

    // The last argument picks the side: with 0 the model's layers and edit state take the value,
    // with 2 the audio-side ones do. An amount of 1.5 is stored as 1.0 and -0.2 as 0.0, while 0.25
    // passes unchanged.
    TEST_P (SymWarpSetterTest, AmountsAreClampedIntoTheUnitRange)
    {
        const auto& c = GetParam();
        processor->model().setSymWarp (c2r2, c.amount, 0);
        processor->model().setQcCollapse (c2r2, c.amount, 0);
        for (int layer : { 0, 1 })
        {
            EXPECT_EQ (curve (c2r2, layer).symW, c.stored);
            EXPECT_EQ (curve (c2r2, layer).qcColl, c.stored);
        }
        EXPECT_EQ (processor->model().stageEditState (c2r2).symW, c.stored);

        processor->model().setSymWarp (c2r2, c.amount, 2);
        EXPECT_EQ (stage (c2r2).audio.audioSymW, c.stored);
        EXPECT_EQ (stage (c2r2).audio.audioModels[1].symW, c.stored);
        // The setter was called for c2r2, so a rebake request on c1r1 shows that it reaches beyond
        // the stage being changed.
        EXPECT_EQ (stage (c1r1).audio.rebakeRequested[1], 1) << "every stage is rebaked";
    }

    INSTANTIATE_TEST_SUITE_P (Cases, SymWarpSetterTest,
                              ::testing::Values (AmountCase{ "Above", 1.5f, 1.0f }, AmountCase{ "Below", -0.2f, 0.0f },
                                                 AmountCase{ "Inside", 0.25f, 0.25f }),
                              [] (const auto& row) { return std::string (row.param.name); });

    // Percentages become fractions, so 40 is stored as 0.4. Neither call glides: the value is
    // there at once, without a sync run. The first call is checked on layer B and the second,
    // which takes a single stage, on layer A.
    TEST_F (EngineModelSyncTest, PushingSymWarpAndCollapseTakesThePercentParameters)
    {
        setPlain (stageId (c3r1, "symWarp"), 40.0f);
        setPlain (stageId (c3r1, "qcCollapse"), 10.0f);
        processor->model().pushSymWarpAndCollapse();
        EXPECT_FLOAT_EQ (curve (c3r1, 1).symW, 0.4f);
        EXPECT_FLOAT_EQ (curve (c3r1, 1).qcColl, 0.1f);

        setPlain (stageId (c3r1, "symWarp"), 70.0f);
        processor->model().syncStageSymWarp (c3r1);
        EXPECT_FLOAT_EQ (curve (c3r1, 0).symW, 0.7f);
    }

    // On the model side layer A and its ghost glide together, whichever of the two the grid
    // position makes the edit target.
    TEST_F (EngineModelSyncTest, LayerAAndItsGhostGlideTogetherWhereverEditsGo)
    {
        threeNodes (c2r2, 0, 0.4f, 0.7f);
        // The frame is saved before the ghost is captured from it, and the capture itself runs
        // under the edit lock.
        ASSERT_TRUE (processor->frames().saveFrame (c2r2));
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->frames().captureGhost (c2r2, 0);
        }
        auto* ghost = processor->model().edits().stages[(size_t) c2r2].ghost;
        ASSERT_NE (ghost, nullptr);
        for (const bool onGhost : { true, false })
        {
            SCOPED_TRACE (onGhost ? "grid on the ghost" : "grid off the ghost");
            setPlain (stageId (c2r2, "framePos"), onGhost ? 0.0f : 1.5f);
            auto& target = processor->model().curveForEdit (c2r2, 0);
            // Confirms that grid position 0 makes the ghost the edit target and 1.5 makes it layer
            // A. Otherwise the loop could test the same curve twice.
            ASSERT_EQ (&target == ghost, onGhost);
            // The curve that edits do not reach has a node on its way to a new height.
            auto& other = onGhost ? curve (c2r2, 0) : *ghost;
            // Puts both curves at rest by setting the glide position of node 1 to the node itself.
            // The only gap left is the one opened next.
            for (auto* each : { &curve (c2r2, 0), ghost })
                each->glidePos[1] = { each->nodes[1].x, each->nodes[1].y };
            const float from = other.nodes[1].y;
            // Writes the height directly, leaving the glide position behind: the node stands 0.2
            // higher while the glide still starts at the old value.
            other.nodes[1].y = from + 0.2f;
            const int revision = processor->model().edits().stages[(size_t) c2r2].ghostRevision;
            processor->clearChangeFlags();
            syncModel();
            EXPECT_GT (other.glidePos[1].y, from) << "it glides";
            EXPECT_LT (other.glidePos[1].y, from + 0.2f) << "not in one jump";
            if (&other == ghost)
            {
                // When the ghost is the one that glides, its revision must rise as well, which
                // marks the changed ghost as new.
                EXPECT_GT (processor->model().edits().stages[(size_t) c2r2].ghostRevision, revision);
            }
            EXPECT_EQ (processor->getChangeFlags() & 1, 1) << "and asks to be run again";
            // Restores the height and lets the glide run back, so that the second pass starts from
            // settled curves.
            other.nodes[1].y = from;
            for (int run = 0; run < 400; ++run)
                syncModel();
        }
    }

} // namespace
} // namespace shaper::test
