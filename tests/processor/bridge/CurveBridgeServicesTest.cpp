#include "processor/bridge/CurveBridge.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // Counts what the bridge asks of its owner; owns no processor.
    class CountingServices : public CurveBridgeServices
    {
    public:
        bool marksThread = true;
        int marks = 0;
        int forgets = 0;
        int takeOvers = 0;
        int offlineSteps = 0;
        int engineSteps = 0;
        int nodeLaneSyncs = 0;
        int segmentLaneSyncs = 0;
        int symmetryGlides = 0;
        int laneModes = 0; // bit per synchronisation mode seen
        bool editsAllowed = false;
        int modelCurveAsks = 0;
        int pinAsks = 0;

        bool markRenderingThread() noexcept override
        {
            ++marks;
            return marksThread;
        }
        void forgetRenderingThread() noexcept override { ++forgets; }
        float stageChanInd (int) const noexcept override { return 0.0f; }
        bool layerBInUse (int) const noexcept override { return false; }
        bool tickGridOn() const noexcept override { return true; }
        void runOfflineModelStep() override { ++offlineSteps; }
        void runEngineStepAudioWork() noexcept override { ++engineSteps; }
        bool takeEditLock() override { return false; }
        void releaseEditLock() override {}
        bool onRenderingThread() const noexcept override { return false; }
        void publishStageFrames (int) override {}
        void takeOverMorphCells() noexcept override { ++takeOvers; }
        bool morphBlendingActive() const noexcept override { return false; }
        bool morphBlendLive() const noexcept override { return false; }
        void flushLiveBakeOnChainChange (int, int, const model::CurveModel&) noexcept override {}
        bool gridBlend (int) noexcept override { return false; }
        void gridRebake (int, bool, float) noexcept override {}
        int laneDrivenUids (int, int, const model::CurveModel&, bool,
                            std::array<std::uint32_t, pool::maxSlots>&) const noexcept override
        {
            return 0;
        }
        void markLaneBoundControls (int, int, const model::CurveModel&,
                                    std::array<std::uint32_t, model::CurveModel::maxOpSlots>&) const noexcept override
        {
        }
        int keepMotionNodes (int, int, const model::CurveModel&, model::CurveModel&,
                             std::array<std::uint32_t, motionSlots>&) noexcept override
        {
            return 0;
        }
        CurveEditState& curveEdits() noexcept override { return edits; }
        bool layersSplit() const noexcept override { return false; }
        bool curveSplitOn (int) const noexcept override { return false; }
        bool symmetryBelowFull (int) const noexcept override { return false; }
        float syncSmoothSeconds() const noexcept override { return 0.0f; }
        float syncFadeSeconds() const noexcept override { return 0.0f; }
        bool syncStageNodeLanes (int, int mode, bool mayEdit, std::uint32_t&) override
        {
            ++nodeLaneSyncs;
            laneModes |= 1 << mode;
            editsAllowed = editsAllowed || mayEdit;
            return false;
        }
        bool syncStageSegmentLanes (int, int mode, std::uint32_t&) override
        {
            ++segmentLaneSyncs;
            laneModes |= 1 << mode;
            return false;
        }
        bool shouldApplyLanes (int, bool) const noexcept override { return false; }
        bool pollLaneValues (int, bool, bool&, int) noexcept override { return false; }
        bool applyLiveControls (int, int, model::CurveModel&, float, bool&) noexcept override { return false; }
        bool glideStageSymmetry (int, int mode, float, bool&) override
        {
            ++symmetryGlides;
            laneModes |= 1 << mode;
            return false;
        }
        model::CurveModel& curveForEdit (int, int) override
        {
            ++modelCurveAsks;
            return scratchCurve;
        }
        int heldNodePins (int, int, const model::CurveModel&,
                          std::array<model::GlideTarget, motionSlots>&) noexcept override
        {
            ++pinAsks;
            return 0;
        }
        void seedLiveControls (int, int, const model::CurveModel&) noexcept override {}
        void requestSync (ChangeFlag) noexcept override {}

    private:
        CurveEditState edits;
        model::CurveModel scratchCurve;
    };

    struct ClockCase
    {
        double rate;
        int blockSize;
        int blocks;
        bool offline;
        bool marksThread;
        int steps;   // engine steps the blocks cross
        int forgets; // marks cleared again
    };

    class CurveBridgeServicesTest : public ::testing::TestWithParam<ClockCase>
    {
    protected:
        CountingServices services;
        StageArea stages;
        CurveBridge bridge{ services, stages };
    };

    // The clock asks for the take-over once per block, for the engine step's work once per step
    // (and for the model work only offline), and clears the rendering-thread mark only when it
    // made it. 44.1 kHz has a 490-sample step, 48 kHz one of 533.33 samples.
    TEST_P (CurveBridgeServicesTest, AsksItsOwnerOncePerBlockAndStep)
    {
        const auto c = GetParam();
        services.marksThread = c.marksThread;
        bridge.createStorage();
        bridge.setClockRate (c.rate);
        for (int i = 0; i < c.blocks; ++i)
            bridge.advanceAudioClock (c.blockSize, c.offline);

        const bool runs = c.rate > 0.0;
        EXPECT_EQ (services.marks, runs ? c.blocks : 0);
        EXPECT_EQ (services.takeOvers, runs ? c.blocks : 0);
        EXPECT_EQ (services.forgets, c.forgets);
        EXPECT_EQ (services.engineSteps, c.steps);
        EXPECT_EQ (services.offlineSteps, c.offline ? c.steps : 0);
        EXPECT_EQ (bridge.getStepCount(), (std::uint64_t) c.steps);
        EXPECT_EQ (bridge.getClockTotal(), runs ? (double) (c.blockSize * c.blocks) : 0.0);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CurveBridgeServicesTest,
                              ::testing::Values (ClockCase{ 44100.0, 441, 1, false, true, 0, 1 },
                                                 ClockCase{ 44100.0, 441, 4, false, true, 3, 4 },
                                                 ClockCase{ 44100.0, 441, 4, true, true, 3, 4 },
                                                 ClockCase{ 44100.0, 441, 4, false, false, 3, 0 },
                                                 ClockCase{ 48000.0, 8192, 2, true, true, 30, 2 },
                                                 ClockCase{ 0.0, 441, 3, false, true, 0, 0 }));

    struct SyncHalfCase
    {
        const char* name;
        bool audioSide;
        int modes;          // the bits of laneModes
        int modelCurveAsks; // curveForEdit: layer A of every stage (no split) on the model side
        int pinAsks;
    };

    class CurveBridgeSyncHalfTest : public ::testing::TestWithParam<SyncHalfCase>
    {
    protected:
        CountingServices services;
        StageArea stages;
        CurveBridge bridge{ services, stages };
    };

    // Both halves run the curve steps for every stage through the services, each with its own
    // mode; only the model side's half asks for the model's curves and the held-node pins.
    TEST_P (CurveBridgeSyncHalfTest, EachHalfRunsTheSharedStepsOnItsOwnCopies)
    {
        const auto& c = GetParam();
        if (c.audioSide)
            EXPECT_FALSE (bridge.syncAudioSide (1.0f / 90.0f, -1.0f));
        else
            EXPECT_FALSE (
                bridge.syncModelCurves (CurveBridge::modelSyncMode, false, 1.0f / 90.0f, -1.0f, true, true, false)
                    .changed);
        EXPECT_EQ (services.nodeLaneSyncs, numStages);
        EXPECT_EQ (services.segmentLaneSyncs, numStages);
        EXPECT_EQ (services.symmetryGlides, numStages);
        EXPECT_EQ (services.laneModes, c.modes);
        EXPECT_EQ (services.editsAllowed, !c.audioSide);
        EXPECT_EQ (services.modelCurveAsks, c.modelCurveAsks);
        EXPECT_EQ (services.pinAsks, c.pinAsks);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, CurveBridgeSyncHalfTest,
        ::testing::Values (SyncHalfCase{ "ModelSide", false, 1 << CurveBridge::modelSyncMode, numStages, numStages },
                           SyncHalfCase{ "AudioSide", true, 1 << CurveBridge::audioSyncMode, 0, 0 }),
        [] (const auto& row) { return std::string (row.param.name); });

    TEST (CurveBridgeStorage, WithoutStorageTheClockDoesNothing)
    {
        CountingServices services;
        StageArea stages;
        CurveBridge bridge{ services, stages };
        bridge.setClockRate (44100.0);
        bridge.advanceAudioClock (4096, false);
        EXPECT_EQ (services.marks, 0);
        EXPECT_EQ (services.engineSteps, 0);
        EXPECT_EQ (bridge.getClockTotal(), 0.0);
        EXPECT_EQ (bridge.syncScratch(), nullptr);
        EXPECT_EQ (bridge.bakeScratch(), nullptr);
    }

    // The take-over alone: a published stage record reaches the stage's audio models once; a block
    // with nothing published only takes over the morph cells.
    TEST (CurveBridgeTakeOver, AppliesAPublishedRecordOnce)
    {
        CountingServices services;
        StageArea stages;
        CurveBridge bridge{ services, stages };
        bridge.createStorage();

        constexpr int stage = 3;
        auto& record = stages.stage (stage);
        auto& publication = record.curvePublication;
        auto& slot = publication.exchange.backSlot();
        for (auto* model :
             { &record.audio.audioModels[0], &record.audio.audioModels[1], &slot.models[0], &slot.models[1] })
        {
            model->reserveStorage();
            model->preallocate();
        }
        ASSERT_GE (slot.models[0].insertNode (0.4f, 0.3f), 0);
        ASSERT_FALSE (record.audio.audioModels[0].equals (slot.models[0]));
        slot.recordSequence = ++publication.publishedSequence;
        publication.exchange.publish();
        bridge.noteStageCurvesPublished();

        bridge.takeOverSnapshots();
        EXPECT_EQ (services.takeOvers, 1);
        EXPECT_EQ (publication.consumedSequence.load(), 1);
        EXPECT_TRUE (record.audio.audioModels[0].equals (publication.exchange.frontSlot().models[0]));
        EXPECT_EQ (record.audio.updateDeferred, 0);

        bridge.takeOverSnapshots();
        EXPECT_EQ (services.takeOvers, 2);
        EXPECT_EQ (publication.consumedSequence.load(), 1);
    }
} // namespace
} // namespace shaper::test
