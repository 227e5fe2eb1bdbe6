/*
 * Follows an edited curve from a stage's layers to the two players that play it. An edit under the
 * EditLock changes a layer and marks it dirty, publishCurves bakes dirty stages into a record in
 * the stage's exchange, and a later block takes that record and hands its tables to the players.
 * Most tests edit c2r2 and look either at the waiting record or, after a block, at the audio copy
 * and the players. Publishing from the rendering thread goes another way: the audio copy changes
 * directly and a rebake is scheduled.
 */
#include "processor/bridge/AudioClockFixture.h"

#include "support/AllocationGuard.h"
#include "support/CurveTableCompare.h"

namespace shaper::test
{
namespace
{
    // Starts each test with no dirty flag, no waiting record and no pending hand-over, so whatever
    // a test finds afterwards comes from its own edit.
    class CurvePublicationTest : public AudioClockFixture
    {
    protected:
        void SetUp() override
        {
            AudioClockFixture::SetUp();
            // Construction leaves every stage dirty: publish and take that first round.
            processor->curveBridge().publishCurves (-1.0f);
            // Takes the record just published. Left in the exchange, it would be returned by the
            // first peekRecord, and its tables would be carried into the next record.
            runBlocks (1);
            // The block above leaves its tables pending in the players, and several tests expect
            // hasPendingHandOver to be false when nothing was applied.
            settlePlayers();
        }

        StageCurvePublication& publication() { return stage (c2r2).curvePublication; }

        /** The record a take would get now, without applying it. */
        const StageCurveRecord* peekRecord()
        {
            // take() claims the fresh record in the audio side's place, so a test that peeks
            // should not expect a later block to apply that record. Null means that nothing fresh
            // was waiting.
            auto& exchange = publication().exchange;
            return exchange.take() ? &exchange.frontSlot() : nullptr;
        }

        // Moves node 1 of the layer to height y at its present x, or inserts a node at x = 0.3
        // when the move is refused. It takes the lock itself and releases it on return, before the
        // caller publishes.
        void editLayer (int layer, float y)
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            auto& curve = stage (c2r2).layers[(size_t) layer];
            // nodes[1] is read before the move is tried, so the curve needs at least two nodes. A
            // failed ASSERT leaves this helper but not the calling test, and the layer then stays
            // unmarked.
            ASSERT_TRUE (curve.setNodePosition (1, curve.nodes[1].x, y) || curve.insertNode (0.3f, y) >= 0);
            // publishCurves goes by this flag; without it the changed nodes would stay
            // unpublished.
            stage (c2r2).curveDirty[(size_t) layer] = true;
        }

        // Makes pending tables current at once in all stages, without rendering a fade.
        void settlePlayers()
        {
            for (int id = 0; id < numStages; ++id)
                for (auto& player : stage (id).players)
                    player.takeOverReset();
        }
    };

    struct EditCase
    {
        // Becomes the suffix of the generated test name, so it has to be unique among the cases
        // and made of letters, digits or underscores.
        const char* name;
        bool editA;
        bool editB;
        bool expectTableA;
        bool expectTableB;
    };

    class PublishedTables : public CurvePublicationTest, public ::testing::WithParamInterface<EditCase>
    {
    };

    // Table B is a mix of both layers weighted by chanInd, so a change of layer A alters it too,
    // while table A depends on layer A alone. That is why expectTableB is true in all three rows
    // and expectTableA is false for "layerB".
    TEST_P (PublishedTables, AnAEditRepublishesTableBTooABEditOnlyB)
    {
        const auto& row = GetParam();
        if (row.editA)
            editLayer (0, 0.7f);
        if (row.editB)
            editLayer (1, -0.6f);
        processor->curveBridge().publishCurves (0.02f);

        const auto* record = peekRecord();
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->hasTableA != 0, row.expectTableA);
        EXPECT_EQ (record->hasTableB != 0, row.expectTableB);
        // Holds for the "layerB" row too, where the record brings no table A.
        EXPECT_EQ (record->glideA, 0.02f);
        // Publishing clears both flags, whichever layer was edited; a flag left set would publish
        // the same curve again.
        EXPECT_FALSE (stage (c2r2).curveDirty[0] || stage (c2r2).curveDirty[1]);
    }

    INSTANTIATE_TEST_SUITE_P (CurvePublicationTest, PublishedTables,
                              ::testing::Values (EditCase{ "layerA", true, false, true, true },
                                                 EditCase{ "layerB", false, true, false, true },
                                                 EditCase{ "both", true, true, true, true }),
                              [] (const ::testing::TestParamInfo<EditCase>& caseInfo)
                              { return std::string (caseInfo.param.name); });

    TEST_F (CurvePublicationTest, NothingDirtyPublishesNothing)
    {
        // The sequence is compared with its value before the call because SetUp has already
        // published once.
        const int before = publication().publishedSequence;
        processor->curveBridge().publishCurves (-1.0f);
        EXPECT_EQ (publication().publishedSequence, before);
        EXPECT_EQ (peekRecord(), nullptr);
    }

    TEST_F (CurvePublicationTest, AnUntakenRecordsTablesCarryForward)
    {
        editLayer (0, 0.7f);
        processor->curveBridge().publishCurves (0.05f);
        editLayer (1, -0.6f);
        // No block has run since the first publication, so this one replaces a record nobody took.
        // Layer A is no longer dirty here; if its table were not carried over, the audio side
        // would miss the first edit.
        processor->curveBridge().publishCurves (0.01f);

        const auto* record = peekRecord();
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->hasTableA, 1) << "table A of the superseded record is carried";
        // The second call passed 0.01, so 0.05 shows that the glide travels with the table it was
        // published for.
        EXPECT_EQ (record->glideA, 0.05f) << "with its own glide";
        EXPECT_EQ (record->hasTableB, 1);
        EXPECT_TRUE (sameTable (record->tableA, bakeOf (stage (c2r2).layers[0])));
    }

    TEST_F (CurvePublicationTest, HalfChanIndMixesTheLayersOverEveryPoint)
    {
        // At 0.5 both layers weigh the same, so a table B built from just one of them, or with the
        // weights left out, fails.
        setChanInd (c2r2, 0.5f);
        editLayer (0, 0.7f);
        editLayer (1, -0.6f);
        processor->curveBridge().publishCurves (-1.0f);

        const auto* record = peekRecord();
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->chanInd, 0.5f);
        const auto a = bakeOf (stage (c2r2).layers[0]);
        const auto b = bakeOf (stage (c2r2).layers[1]);
        // Mismatches are counted so that a broken mix gives one failure instead of one per point.
        // The comparison is exact: the sums below must use the same arithmetic as the mix itself.
        int wrong = 0;
        for (int i = 0; i < CurveTable::coarsePointCount; ++i)
            wrong += record->tableB.coarse[i] != 0.5f * a.coarse[i] + 0.5f * b.coarse[i] ? 1 : 0;
        for (int i = 0; i < CurveTable::finePointCount; ++i)
            wrong += record->tableB.fine[i] != 0.5f * a.fine[i] + 0.5f * b.fine[i] ? 1 : 0;
        EXPECT_EQ (wrong, 0);
        EXPECT_FALSE (record->tableB.identity);
    }

    TEST_F (CurvePublicationTest, RingPressureDefersTheStageUntilADrainThenAppliesItOnce)
    {
        // Fills the release ring exactly to the count at which the audio side puts off taking a
        // record.
        for (int i = 0; i < ReleaseRing::deferThreshold; ++i)
        {
            model::CurveModel::HandBack entry;
            entry.chain = chain::makeChain (std::vector<chain::Op>{});
            ASSERT_TRUE (processor->curveBridge().handBack (entry));
        }
        editLayer (0, 0.7f);
        processor->stageArea().stage (c2r2).curveDirty[0] = true;
        {
            // Publish without the drain that publishCurves starts with.
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Called directly, so the lock is taken here for it. publishCurves would empty the
            // ring first and there would be no pressure left to test.
            processor->curveBridge().publishStageCurves (c2r2, -1.0f);
        }
        const int published = publication().publishedSequence;

        runBlocks (1);
        // The stage is marked as deferred, its record stays unconsumed and the players are
        // untouched: nothing is applied halfway.
        EXPECT_EQ (stage (c2r2).audio.updateDeferred, 1);
        EXPECT_NE (publication().consumedSequence.load(), published);
        EXPECT_FALSE (stage (c2r2).players[0].hasPendingHandOver());

        // Making room is enough. The waiting record is applied by the next block without being
        // published again, which the unchanged sequence number below confirms.
        processor->curveBridge().drainReleaseRing();
        runBlocks (1);
        EXPECT_EQ (stage (c2r2).audio.updateDeferred, 0);
        EXPECT_EQ (publication().consumedSequence.load(), published);
        auto& player = stage (c2r2).players[0];
        ASSERT_TRUE (player.hasPendingHandOver());
        // Makes the pending table current for the comparison, and clears the pending state so that
        // a second application would show up after the next blocks.
        player.takeOverReset();
        EXPECT_TRUE (sameTable (*player.getCurrentTable(), bakeOf (stage (c2r2).layers[0])));

        runBlocks (2);
        EXPECT_FALSE (player.hasPendingHandOver()) << "applied exactly once";
    }

    TEST_F (CurvePublicationTest, AnOlderGenerationsRecordIsDropped)
    {
        // Puts the audio side ahead of the generation the record is published with, so the record
        // counts as outdated when the block reaches it.
        stage (c2r2).audio.audioGeneration = 3;
        editLayer (0, 0.7f);
        processor->curveBridge().publishCurves (-1.0f);
        runBlocks (1);
        // Dropped differs from deferred: no retry is marked, yet the record does not count as
        // consumed either.
        EXPECT_EQ (stage (c2r2).audio.updateDeferred, 0);
        EXPECT_NE (publication().consumedSequence.load(), publication().publishedSequence);
        EXPECT_FALSE (stage (c2r2).players[0].hasPendingHandOver());
    }

    TEST_F (CurvePublicationTest, TheTakeOverHandsBothPlayersTheNewTableAtChanIndZero)
    {
        editLayer (0, 0.7f);
        processor->curveBridge().publishCurves (-1.0f);
        runBlocks (1);
        // chanInd is 0, so the mix for table B is layer A alone and one expected bake serves both
        // players.
        const auto expected = bakeOf (stage (c2r2).layers[0]);
        for (auto& player : stage (c2r2).players)
        {
            ASSERT_TRUE (player.hasPendingHandOver());
            player.takeOverReset();
            EXPECT_TRUE (sameTable (*player.getCurrentTable(), expected));
        }
        // The block updates the audio side's own copy of the curve along with the tables, so later
        // rebakes start from the new nodes.
        EXPECT_TRUE (stage (c2r2).audio.audioModels[0].equals (stage (c2r2).layers[0]));
    }

    TEST_F (CurvePublicationTest, AResetMarkRebuildsBothTablesOfEveryStageFromItsOwnCurves)
    {
        // An ordinary take-over first, so that the shared merge scratch holds another curve.
        editLayer (0, 0.7f);
        processor->curveBridge().publishCurves (-1.0f);
        runBlocks (1);

        // No layer is dirty now. The reset reaches the stages without flags, and the block below
        // rebuilds from their curves.
        processor->curveBridge().publishAudioReset();
        runBlocks (1);
        for (int id = 0; id < numStages; ++id)
        {
            // Stages other than c2r2 were settled in SetUp and not edited since, so a pending
            // hand-over there can come only from the reset.
            for (auto& player : stage (id).players)
                EXPECT_TRUE (player.hasPendingHandOver()) << "stage " << id;
            for (int layer = 0; layer < 2; ++layer)
                EXPECT_TRUE (stage (id).audio.audioModels[(size_t) layer].equals (stage (id).layers[(size_t) layer]))
                    << "stage " << id << ", layer " << layer;
        }
    }

    TEST_F (CurvePublicationTest, TheTakeOverAllocatesAndFreesNothing)
    {
        editLayer (0, 0.7f);
        editLayer (1, 0.2f);
        // A chanInd between 0 and 1 makes both layers count in table B, so the guarded blocks
        // follow a publication with a real mix.
        setChanInd (c2r2, 0.25f);
        processor->curveBridge().publishCurves (0.01f);

        model::BakeScratch::setThreadRealtime (true);
        {
            // Publishing stays outside the guard, since the test concerns the take-over alone. The
            // count is read before the guard goes out of scope.
            const ScopedAllocationGuard guard;
            runBlocks (3);
            EXPECT_EQ (guard.count(), 0u);
        }
        // Taken back before the test goes on, so that later work on this thread does not run under
        // the realtime mark.
        model::BakeScratch::setThreadRealtime (false);
        // Proves that the guarded blocks really took the record; otherwise a count of zero would
        // say nothing.
        EXPECT_EQ (publication().consumedSequence.load(), publication().publishedSequence);
    }

    TEST_F (CurvePublicationTest, OnlyTheOutermostReleaseRefreshesAndStorageComesBeforeTheBanks)
    {
        // Two saved frames: the refresh first allocates the frame-grid tables, then publishes a
        // bank whose empty cells come from them rather than from the shared identity table.
        auto outer = std::make_unique<ShaperAudioProcessor::EditLock> (*processor);
        {
            // The lock may be taken again by the thread that holds it. Leaving this scope ends the
            // inner hold while `outer` keeps the edit open.
            const ShaperAudioProcessor::EditLock nested (*processor);
            model::CurveModel snapshot;
            CurveTable table = CurveTable::identityTable();
            ASSERT_TRUE (stage (c2r2).layers[0].setFrame (0, snapshot, table));
            ASSERT_TRUE (stage (c2r2).layers[0].setFrame (1, snapshot, table));
        }
        EXPECT_FALSE (stage (c2r2).frames.bankExchange.isFresh()) << "a nested release refreshes nothing";
        EXPECT_EQ (processor->frames().frameGridTables (c2r2), nullptr);

        // Ends the outermost hold in the middle of the test, which is why that lock lives in a
        // unique_ptr.
        outer.reset();
        EXPECT_NE (processor->frames().frameGridTables (c2r2), nullptr);
        ASSERT_TRUE (stage (c2r2).frames.bankExchange.take());
        const auto* bank = stage (c2r2).frames.bankExchange.frontSlot();
        EXPECT_EQ (bank->savedCount, 2);
        // Cells 0 and 1 were saved, so cell 7 is one of the empty ones.
        EXPECT_FALSE (bank->frames[7].identity) << "filled from the frame grid allocated first";
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    using OfflinePublicationTest = CurvePublicationTest;

    // Offline, inside the engine step, a publication goes straight to the audio side and is baked
    // by the next rebake instead of crossing through a record.
    TEST_F (OfflinePublicationTest, OnTheRenderingThreadThePublicationAppliesStraightAndSchedulesARebake)
    {
        editLayer (0, 0.7f);
        const int published = publication().publishedSequence;
        // editLayer has released its lock by now, so the publication does not run inside an edit.
        asAudioThread ([this] { processor->curveBridge().publishCurves (0.02f); });

        auto& audio = stage (c2r2).audio;
        // No block has run since the edit: the copy is already up to date when publishCurves
        // returns, and the bake alone is still to come.
        EXPECT_TRUE (audio.audioModels[0].equals (stage (c2r2).layers[0]));
        EXPECT_EQ (audio.rebakePending[0], 1);
        EXPECT_EQ (audio.rebakePending[1], 1) << "layer B follows layer A";
        EXPECT_EQ (audio.rebakeGlide[0], 0.02f);
        EXPECT_FALSE (stage (c2r2).curveDirty[0]);
        EXPECT_EQ (publication().publishedSequence, published) << "no record crosses";
        EXPECT_FALSE (processor->curveBridge().isPublishRetryPending());
    }

    TEST_F (OfflinePublicationTest, RingPressureOnTheRenderingThreadLeavesARetryForTheTick)
    {
        for (int i = 0; i < ReleaseRing::deferThreshold; ++i)
        {
            model::CurveModel::HandBack entry;
            entry.chain = chain::makeChain (std::vector<chain::Op>{});
            ASSERT_TRUE (processor->curveBridge().handBack (entry));
        }
        editLayer (0, 0.7f);
        // With the ring at its threshold the publication is refused here, and the dirty flag
        // together with the retry mark keeps the edit from being lost.
        asAudioThread ([this] { processor->curveBridge().publishCurves (-1.0f); });
        EXPECT_TRUE (processor->curveBridge().isPublishRetryPending());
        EXPECT_TRUE (stage (c2r2).curveDirty[0]) << "the refused stage stays dirty";

        // One tick empties the ring, publishes the stage that stayed dirty and clears the retry
        // mark.
        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_FALSE (processor->curveBridge().isPublishRetryPending());
        EXPECT_EQ (processor->curveBridge().releaseRingWaiting(), 0);
        EXPECT_FALSE (stage (c2r2).curveDirty[0]) << "the tick published it as a record";
        EXPECT_TRUE (publication().exchange.isFresh());
    }
} // namespace
} // namespace shaper::test

namespace shaper::test
{
namespace
{
    using RendererTakeOverTest = CurvePublicationTest;

    // Each block the renderer hands both players their new tables: layer A with its fade, layer B
    // (not in use while "chanInd" is 0) settled at once.
    TEST_F (RendererTakeOverTest, ABlockInstallsBothTablesAndSettlesAnUnusedLayerB)
    {
        editLayer (0, 0.7f);
        processor->curveBridge().publishCurves (0.05f);
        juce::AudioBuffer<float> buffer (4, block);
        buffer.clear();
        // Goes through the whole renderer. After runBlocks the tables are still pending in the
        // players; here they are installed by the time the block ends.
        processor->processBlock (buffer, midi);

        const auto expected = bakeOf (stage (c2r2).layers[0]);
        auto& playerA = stage (c2r2).players[0];
        auto& playerB = stage (c2r2).players[1];
        EXPECT_FALSE (playerA.hasPendingHandOver());
        EXPECT_FALSE (playerB.hasPendingHandOver());
        EXPECT_TRUE (sameTable (*playerA.getCurrentTable(), expected));
        EXPECT_TRUE (sameTable (*playerB.getCurrentTable(), expected));
        // A previous table exists as long as a player is still fading away from it, so null means
        // that the change is complete.
        EXPECT_NE (playerA.getPreviousTable(), nullptr) << "layer A crossfades";
        EXPECT_EQ (playerB.getPreviousTable(), nullptr) << "layer B settled at once";
    }
} // namespace
} // namespace shaper::test
