/*
 * Runs a probe's metering render over a known ramp and compares the input, shaped and output pairs
 * it records for one stage with values worked out by hand. OffsetCalls stands in for the stage
 * processing and counts its calls, while ProbeUnderTest owns the feed, wires the probe to it and
 * supplies the ramp. A test builds the fixture, adjusts the probe's settings, renders, then reads
 * the points back from the feed.
 */
#include "engine/StageProbe.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shaper
{
namespace
{
    // Stage calls of a test grid: every stage adds its own offset after recording the shaped pair,
    // so input, shaped and output of the probe stage differ.
    struct OffsetCalls
    {
        int preEqCalls = 0;
        // One counter per stage index, 0 to 11, so a test can tell a stage that was skipped from
        // one that ran without being recorded.
        std::array<int, 12> runs{};

        void preEq (int, float& left, float& right)
        {
            // Halving is exact in binary floating point, which lets the tests compare results with
            // ==.
            ++preEqCalls;
            left *= 0.5f;
            right *= 0.5f;
        }

        // A left input of 4 is recorded as 5 and leaves as 15; a right input of 4 is recorded as 6
        // and leaves as 26. The unequal left and right offsets also expose swapped channels.
        void runStage (int stage, int, int, float& left, float& right, float* shaped)
        {
            ++runs[(size_t) stage];
            left += 1.0f;
            right += 2.0f;
            // A null pointer means that the caller wants no shaped pair from this call; the audio
            // must change in the same way with or without it.
            if (shaped != nullptr)
            {
                shaped[0] = left;
                shaped[1] = right;
            }
            left += 10.0f;
            right += 20.0f;
        }
    };

    struct ProbeUnderTest
    {
        // The probe holds only a raw pointer to this object. Declared before the probe, the feed
        // is destroyed after it.
        std::unique_ptr<analysis::TapFeed> feed = std::make_unique<analysis::TapFeed>();
        StageProbe probe;

        // The feed and the probe's capacity are both sized in host samples, not oversampled ones;
        // factor becomes the number of oversampled samples per recorded point.
        ProbeUnderTest (int probeStage, int factor, int hostBlock, bool stereo = true)
        {
            feed->prepare (48000.0, hostBlock);
            feed->probeStage = probeStage;
            probe.feed = feed.get();
            probe.period = factor;
            probe.capacity = hostBlock;
            probe.stereo = stereo;
            // Start with every stage present; tests clear single entries to make a stage absent.
            probe.cellCreated.fill (true);
        }

        // Here samples counts oversampled samples, so a full block is factor times hostBlock, and
        // factor should match the one given to the constructor. Left is the ramp 0, 1, 2 and right
        // its negative, so a recorded value tells which sample it came from.
        std::vector<std::vector<float>> render (int samples, OffsetCalls& calls, int factor)
        {
            std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) samples));
            for (int i = 0; i < samples; ++i)
            {
                audio[0][(size_t) i] = (float) i;
                audio[1][(size_t) i] = probe.stereo ? -(float) i : 0.0f;
            }
            float* channels[2] = { audio[0].data(), audio[1].data() };
            probe.renderMeteredProbe (channels, samples, factor, calls);
            return audio;
        }
    };

    // The cases render 64, 256 and 256 samples and expect 64, 64 and 32 points. At factor 4, point
    // 3 comes from sample 12: input 12, shaped 13, output 23 on the left and -12 + 22 = 10 on the
    // right.
    TEST (StageProbe, At4xA64SampleBlockWritesAPointEveryFourthOversampledSample)
    {
        struct Case
        {
            int factor, hostBlock;
        };
        for (const auto& c : { Case{ 1, 64 }, Case{ 4, 64 }, Case{ 8, 32 } })
        {
            ProbeUnderTest t (c1r2, c.factor, c.hostBlock);
            OffsetCalls calls;
            t.render (c.factor * c.hostBlock, calls, c.factor);
            // Stop here on a wrong count, since the loop below reads that many entries.
            ASSERT_EQ (t.feed->probeCount, c.hostBlock) << c.factor;
            for (int n = 0; n < c.hostBlock; ++n)
            {
                // c1r2 is the first stage: its input is the block's own sample, taken at n x factor.
                ASSERT_EQ (t.feed->stageInputLeft[(size_t) n], (float) (n * c.factor)) << c.factor << " " << n;
                ASSERT_EQ (t.feed->stageShapedLeft[(size_t) n], (float) (n * c.factor) + 1.0f);
                ASSERT_EQ (t.feed->stageOutputLeft[(size_t) n], (float) (n * c.factor) + 11.0f);
                ASSERT_EQ (t.feed->stageOutputRight[(size_t) n], -(float) (n * c.factor) + 22.0f);
            }
        }
    }

    TEST (StageProbe, ProbeLatencySumsTheColumnsBeforeItAndTheLargerOfItsOwn)
    {
        const int columns[4] = { 8, 0, 12, 30 };
        // Column 2 has 8 + 0 before it and the larger of 12 and 12 for itself: 20 oversampled
        // samples, or 5 host samples at factor 4, plus the base of 1.5. The 30 of the later column
        // must not count.
        EXPECT_FLOAT_EQ (StageProbe::probeLatency (2, 12, columns, 4, 1.5f), 5.0f + 1.5f);
        // The stage's own 4 is below its column's 12, so the column decides and the sum stays 20.
        EXPECT_FLOAT_EQ (StageProbe::probeLatency (2, 4, columns, 4, 0.0f), 5.0f);
        EXPECT_FLOAT_EQ (StageProbe::probeLatency (0, 0, columns, 1, 0.0f), 8.0f);
        EXPECT_FLOAT_EQ (StageProbe::probeLatency (1, 16, columns, 0, 0.0f), 24.0f); // factor at least 1

        // The same sum reached through a render: (8 + 0 + 12) / 4 plus the base of 2 gives 7.
        ProbeUnderTest t (c3r2, 4, 16);
        t.probe.columnLookahead = { 8, 0, 12, 0 };
        t.probe.stageLookahead[c3r2] = 12;
        t.feed->probeLatencyBase = 2.0f;
        OffsetCalls calls;
        t.render (64, calls, 4);
        EXPECT_FLOAT_EQ (t.feed->probeLatency, 7.0f);
    }

    // The recorded input must lag by the lookahead, limited to the history mask. With a lookahead
    // of 3, point 0 holds -3, a sample from the block before.
    TEST (StageProbe, TheLookaheadDelaysTheRecordedInput)
    {
        struct Case
        {
            const char* name;
            int lookahead;
            int expectedDelay;
        };
        // This fixture serves only to learn the mask, which the third case and the length of the
        // fill depend on.
        ProbeUnderTest sizing (c1r2, 1, 64);
        const int mask = sizing.feed->historyMask;
        for (const auto& c : { Case{ "none: the current input", 0, 0 }, Case{ "three samples", 3, 3 },
                               Case{ "beyond the history", mask + 100, mask } })
        {
            ProbeUnderTest t (c1r2, 1, 64);
            t.probe.stageLookahead[c1r2] = c.lookahead;
            OffsetCalls calls;
            // Fill the history first with blocks that count on from 0.
            const int before = mask + 1;
            // The ramp runs from -before to -1, so the test block starting at 0 continues it
            // without a gap. The loop below takes steps of 64, so the length must be a multiple of
            // 64.
            std::vector<float> left ((size_t) before), right ((size_t) before);
            for (int i = 0; i < before; ++i)
                left[(size_t) i] = right[(size_t) i] = (float) (i - before);
            float* history[2] = { left.data(), right.data() };
            for (int start = 0; start < before; start += 64)
            {
                float* block[2] = { history[0] + start, history[1] + start };
                t.feed->probeCount = 0;
                t.probe.renderMeteredProbe (block, 64, 1, calls);
            }
            // Reset once more so that the checked points start at index 0 and not behind those of
            // the fill.
            t.feed->probeCount = 0;
            t.render (64, calls, 1);
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ (t.feed->stageInputLeft[(size_t) n], (float) (n - c.expectedDelay)) << c.name << " " << n;
        }
    }

    // The right input is zero and the stages add different offsets to each side, so the pairs can
    // match only if the probe takes the right values from the left.
    TEST (StageProbe, InMonoTheRightArraysEqualTheLeft)
    {
        ProbeUnderTest t (c2r2, 2, 32, false);
        OffsetCalls calls;
        t.render (64, calls, 2);
        ASSERT_EQ (t.feed->probeCount, 32);
        for (int n = 0; n < 32; ++n)
        {
            EXPECT_EQ (t.feed->stageInputRight[(size_t) n], t.feed->stageInputLeft[(size_t) n]);
            EXPECT_EQ (t.feed->stageShapedRight[(size_t) n], t.feed->stageShapedLeft[(size_t) n]);
            EXPECT_EQ (t.feed->stageOutputRight[(size_t) n], t.feed->stageOutputLeft[(size_t) n]);
        }
    }

    // Only the recording may stop. Stages that exist still run once for each of the 32 samples,
    // even when the probe stage is -1 or 12, which lie outside the 12 entries.
    TEST (StageProbe, AnAbsentOrInvalidProbeStageWritesNothing)
    {
        struct Case
        {
            const char* name;
            int stage;
            bool c3r2Created;
        };
        for (const auto& c : { Case{ "absent c3r2", c3r2, false }, Case{ "off the middle row", c3r1, true },
                               Case{ "no stage", -1, true }, Case{ "out of range", 12, true } })
        {
            ProbeUnderTest t (c.stage, 1, 32);
            t.probe.cellCreated[c3r2] = c.c3r2Created;
            OffsetCalls calls;
            t.render (32, calls, 1);
            EXPECT_EQ (t.feed->probeCount, 0) << c.name;
            EXPECT_EQ (calls.runs[c3r2], c.c3r2Created ? 32 : 0) << c.name;
            EXPECT_EQ (calls.runs[c2r2], 32) << c.name;
        }
    }

    TEST (StageProbe, APassedByProbeStageGivesThreeEqualPairsAndThePreEqRunsBeforeTheShapedPair)
    {
        ProbeUnderTest t (c2r2, 1, 16);
        // A stage passed by is never called, so nothing separates its three pairs.
        t.probe.passBy[c2r2] = true;
        // Without the stage ahead of it, the probed stage receives the bare ramp.
        t.probe.cellCreated[c1r2] = false;
        OffsetCalls calls;
        t.render (16, calls, 1);
        for (int n = 0; n < 16; ++n)
        {
            EXPECT_EQ (t.feed->stageShapedLeft[(size_t) n], t.feed->stageInputLeft[(size_t) n]);
            EXPECT_EQ (t.feed->stageOutputLeft[(size_t) n], t.feed->stageInputLeft[(size_t) n]);
        }
        EXPECT_EQ (calls.runs[c2r2], 0);

        ProbeUnderTest eq (c2r2, 1, 16);
        eq.probe.cellCreated[c1r2] = false;
        // The mask holds one bit per stage index.
        eq.probe.preEqMask = 1u << c2r2;
        OffsetCalls eqCalls;
        eq.render (16, eqCalls, 1);
        EXPECT_EQ (eqCalls.preEqCalls, 16);
        // The input is taken before the pre EQ, the shaped pair after it.
        EXPECT_EQ (eq.feed->stageInputLeft[6], 6.0f);
        // Sample 6 is halved to 3 by the pre EQ, then raised by 1 before the shaped pair is taken.
        EXPECT_EQ (eq.feed->stageShapedLeft[6], 3.0f + 1.0f);
    }

    TEST (StageProbe, TheProbeMatrixTurnsEveryPairBack)
    {
        ProbeUnderTest t (c1r2, 1, 8);
        // Left becomes l - r and right l + r. For sample 3 the output pair (14, 19) turns into
        // (-5, 33).
        t.probe.probeMatrix = { 1.0f, -1.0f, 1.0f, 1.0f };
        OffsetCalls calls;
        t.render (8, calls, 1);
        // Input (i, -i): (2i, 0); output (i + 11, -i + 22): (2i - 11, 33).
        for (int n = 0; n < 8; ++n)
        {
            EXPECT_EQ (t.feed->stageInputLeft[(size_t) n], 2.0f * (float) n);
            EXPECT_EQ (t.feed->stageInputRight[(size_t) n], 0.0f);
            EXPECT_EQ (t.feed->stageOutputLeft[(size_t) n], 2.0f * (float) n - 11.0f);
            EXPECT_EQ (t.feed->stageOutputRight[(size_t) n], 33.0f);
        }
    }

    TEST (StageProbe, RenderingAllocatesNothing)
    {
        ProbeUnderTest t (c2r2, 4, 128);
        OffsetCalls calls;
        std::vector<float> left (512, 0.25f), right (512, -0.25f);
        float* channels[2] = { left.data(), right.data() };
        // Fixture and buffers are built before the guard, as they allocate. Being declared last,
        // the guard also ends first, so they are freed outside it.
        const test::ScopedAllocationGuard guard;
        t.probe.renderMeteredProbe (channels, 512, 4, calls);
        EXPECT_EQ (t.feed->probeCount, 128);
    }
} // namespace
} // namespace shaper
