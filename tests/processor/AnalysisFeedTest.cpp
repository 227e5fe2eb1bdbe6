/*
 * Plays a sine through the processor block by block and checks what the analysis side receives:
 * the rings read through read2 and read4, and the points written for a probed stage. A curve that
 * halves its input makes the expected output easy to state as 0.5 times the input. Rendering
 * happens in place and under an allocation guard, so each block is copied first and read back
 * afterwards.
 */
#include "AudioServicesFixture.h"
#include "support/AllocationGuard.h"

#include <vector>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    class AnalysisFeedTest : public AudioServicesFixture
    {
    protected:
        // Zeroes these settings so that the halving curve alone accounts for the output; the
        // comparisons with 0.5 times the input depend on it.
        void frameOff()
        {
            for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "osFactor", "idleSuspend" })
                set (id, 0.0f);
        }

        // Fills both coarse and fine points through point(i), then marks the fine ones valid and
        // clears identity before publishing. The slot passed to publish is the last one claimed,
        // so no other table may be acquired in between.
        static void halve (CurvePlayer& player)
        {
            CurveTable* table = player.acquireStagingTable();
            ASSERT_NE (table, nullptr);
            for (int i = 0; i < CurveTable::totalPointCount; ++i)
                table->point (i) = 0.5f * CurveTable::pointInput (i);
            table->setFlagWord (CurveTable::flagFineValid);
            table->identity = false;
            ASSERT_TRUE (player.publish (player.getLastClaimedSlot(), false, 0.001f));
        }
    };

    // Both rings fed by the renderer: ring2 the input tap and the output mean, ring4 the input and
    // the output pairs; the editor's reads drain whole blocks, and nothing allocates.
    TEST_F (AnalysisFeedTest, TheRenderersBlocksReachBothRings)
    {
        frameOff();
        prepare (rate, block);
        halve (processor->stageArea().stage (c2r2).players[0]);
        auto& feed = processor->getTapFeed();
        feed.feedWanted2 = true;
        feed.feedWanted4 = true;
        feed.tap2 = analysis::engineInput;
        feed.tapA = analysis::engineInput;
        feed.tapB = analysis::engineOutput;

        std::vector<float> a (block), b (block), c (block), d (block);
        for (int index = 0; index < 4; ++index)
        {
            auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
            // A real copy, taken before process overwrites the buffer with the output. It stays
            // outside the guard because copying allocates.
            const auto input = buffer;
            {
                ScopedAllocationGuard guard;
                process (buffer);
            }
            // Both rings are read on every pass, even the first, so that each read starts at the
            // current block. read4 overwrites a and b, so below a is the input's left channel and
            // c the output's.
            ASSERT_EQ (feed.read2 (a.data(), b.data(), block), block);
            ASSERT_EQ (feed.read4 (a.data(), b.data(), c.data(), d.data(), block), block);
            if (index == 0)
                continue; // the curve fades in over the first block
            for (int i = 0; i < block; ++i)
            {
                ASSERT_EQ (a[(size_t) i], input.getSample (0, i)) << i;
                ASSERT_EQ (c[(size_t) i], buffer.getSample (0, i)) << i;
                ASSERT_NEAR (c[(size_t) i], 0.5f * input.getSample (0, i), 2.0e-6f) << i;
            }
        }
    }

    // A probe on a stage off the middle row runs with the general kernel: one point per sample.
    TEST_F (AnalysisFeedTest, AProbeOffTheMiddleRowWritesThroughTheGeneralPass)
    {
        frameOff();
        processor->stageArea().stage (c1r1).cellExists = true;
        // The input goes only to row 1 and returns to row 2 after the stage. With in_r2 at zero no
        // direct signal is added, so the output is the halved sine alone.
        set ("in_r1", 100.0f);
        set ("in_r2", 0.0f);
        set ("s1r1_to_r2", 100.0f);
        prepare (rate, block);
        halve (processor->stageArea().stage (c1r1).players[0]);
        processor->audioEngine().kernelState().metersWanted.store (1);
        auto& feed = processor->getTapFeed();
        feed.feedWanted2 = true;
        feed.tap2 = analysis::stageOutput;
        feed.probeStageRequest = c1r1;

        for (int index = 0; index < 3; ++index)
        {
            auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
            const auto input = buffer;
            {
                ScopedAllocationGuard guard;
                process (buffer);
            }
            ASSERT_EQ (processor->audioEngine().frameState().variant, KernelVariant::general);
            // The test only sets the request; probeStage shows that the renderer took it up.
            ASSERT_EQ (feed.probeStage, c1r1);
            ASSERT_EQ (feed.probeCount, block);
            // The first block skips only the value checks, as the curve is still fading in;
            // variant, stage and count must already be right.
            if (index == 0)
                continue;
            for (int i = 0; i < block; ++i)
            {
                ASSERT_NEAR (feed.stageOutputLeft[(size_t) i], 0.5f * input.getSample (0, i), 2.0e-6f) << i;
                ASSERT_NEAR (buffer.getSample (0, i), 0.5f * input.getSample (0, i), 2.0e-6f) << i;
            }
        }
    }
} // namespace
} // namespace shaper::test
