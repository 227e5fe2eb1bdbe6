#include "AudioServicesFixture.h"

#include "processor/StageEq.h"
#include "support/AllocationGuard.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using ClipStageLatencyTest = AudioServicesFixture;

    struct ClipCase
    {
        int factorIndex;
        bool antiAliasing, inputOn, outputOn, outputDetail;
        int wholeSamples;
    };

    // Each anti-aliased clip stage that runs lags half a sample at its own rate; the latency counts
    // their sum in whole host samples, a half rounding down.
    TEST_F (ClipStageLatencyTest, CountsTheAntiAliasedStagesInWholeHostSamples)
    {
        const ClipCase cases[] = {
            { -1, true, true, true, false, 1 },   { -1, false, true, true, false, 0 },
            { -1, true, true, false, false, 0 },  { -1, true, false, true, false, 0 },
            { -1, true, true, false, true, 1 }, // the detail switch keeps the output stage running
            { -1, true, false, false, false, 0 }, { 0, true, true, true, false, 0 },
            { 3, true, true, true, false, 0 },    { 5, true, true, true, false, 0 },
        };
        prepare (48000.0, 512);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << c.factorIndex << " " << c.antiAliasing << c.inputOn << c.outputOn << c.outputDetail);
            set ("clipAdaa", c.antiAliasing ? 1.0f : 0.0f);
            set ("inClipOn", c.inputOn ? 1.0f : 0.0f);
            set ("outClipOn", c.outputOn ? 1.0f : 0.0f);
            set ("outDpOn", c.outputDetail ? 1.0f : 0.0f);
            const float chain =
                c.factorIndex < 0 ? 0.0f : processor->audioEngine().oversamplers().latencyOf (c.factorIndex, false);
            EXPECT_EQ (processor->computeLatency (c.factorIndex, false, false, 0, 0, nullptr),
                       (int) std::ceil (chain) + c.wholeSamples);
        }
    }

    // At the host rate both stages delay the output by one sample: the latency the renderer stores
    // says so, and delta listen at an identity chain, aligned by it, leaves only the clip's averaging.
    TEST_F (ClipStageLatencyTest, TheRendererAlignsTheDryPathsByTheClipDelay)
    {
        set ("quality", 8.0f); // "Custom"
        set ("osFactor", 0.0f);
        set ("clipAdaa", 1.0f);
        set ("deltaOn", 1.0f);
        prepare (48000.0, 512);

        double rms = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            auto buffer = makeSine (512, 48000.0, 440.0, 0.25f, block * 512);
            process (buffer);
            if (block >= 32)
                rms = std::max (rms, (double) buffer.getRMSLevel (0, 0, 512));
        }
        EXPECT_EQ (processor->telemetry().reportedLatency.load(), 1);
        EXPECT_LT (rms, 1.0e-3);
    }

    using TailLengthTest = AudioServicesFixture;

    // The tail follows the patch: a release counts until its envelope has fallen by 90 dB (10.36
    // time constants), an enabled EQ band by its ring (Q / (pi f)) and the DC blocker by its pole
    // when it runs; a stage without a cell not at all.
    TEST_F (TailLengthTest, FollowsTheReleaseAndTheEqBandsOfTheCells)
    {
        prepare (48000.0, 512);
        const double withoutDc = processor->getTailLengthSeconds();
        EXPECT_GT (withoutDc, 0.0);

        // The DC blocker runs behind asymmetric dynamics; its 3 Hz pole has a 53 ms time constant.
        set ("c2r2_atk", 10.0f);
        set ("c2r2_asym", 50.0f);
        EXPECT_NEAR (processor->getTailLengthSeconds() - withoutDc, 10.3616 / (6.0 * juce::MathConstants<double>::pi),
                     1.0e-4);
        set ("dcBlockOn", 0.0f);
        EXPECT_EQ (processor->getTailLengthSeconds(), withoutDc);
        set ("c2r2_atk", 0.0f);
        set ("c2r2_asym", 0.0f);

        ASSERT_FALSE (processor->grid().cellExists (c1r1));
        set ("c1r1_time", 1000.0f);
        EXPECT_EQ (processor->getTailLengthSeconds(), withoutDc) << "no cell, no sound";

        set ("c2r2_time", 1000.0f);
        EXPECT_NEAR (processor->getTailLengthSeconds() - withoutDc, 10.3616, 1.0e-3);
        set ("c2r2_time", 0.0f);

        set ("c2r2_look", 5.0f);
        EXPECT_NEAR (processor->getTailLengthSeconds() - withoutDc, 0.005, 1.0e-4);
        set ("c2r2_look", 0.0f);

        auto& bank = processor->eqNodes().eqNodeBank (c2r2 + numStages); // the pre EQ of the stage
        bank.store (3, StageEq::freq, 20.0f);
        bank.store (3, StageEq::q, 10.0f);
        EXPECT_EQ (processor->getTailLengthSeconds(), withoutDc) << "a band that is off does not ring";
        bank.store (3, StageEq::enabled, 1.0f);
        EXPECT_NEAR (processor->getTailLengthSeconds() - withoutDc,
                     10.3616 * 10.0 / (juce::MathConstants<double>::pi * 20.0), 1.0e-3);
    }

    TEST_F (TailLengthTest, AllocatesNothing)
    {
        prepare (48000.0, 512);
        set ("c2r2_time", 500.0f);
        const ScopedAllocationGuard guard;
        EXPECT_GT (processor->getTailLengthSeconds(), 5.0);
    }

    using TailLengthThreadsTest = AudioServicesFixture;

    // A host may ask for the tail on any thread while the audio thread renders and the message
    // thread changes the patch: release, oversampling factor and an EQ band.
    TEST_F (TailLengthThreadsTest, AskedWhileRenderingAndEditing)
    {
        prepare (48000.0, 512);
        std::atomic<bool> rendering{ true };
        std::atomic<int> asked{ 0 };
        std::thread host (
            [&]
            {
                while (rendering.load())
                {
                    const double tail = processor->getTailLengthSeconds();
                    EXPECT_GT (tail, 0.0);
                    asked.fetch_add (1);
                }
            });
        std::thread audio (
            [&]
            {
                for (int block = 0; block < 200 || asked.load() < 50; ++block)
                {
                    auto buffer = makeSine (512, 48000.0, 440.0, 0.25f, block * 512);
                    process (buffer);
                }
                rendering.store (false);
            });
        auto& bank = processor->eqNodes().eqNodeBank (c2r2);
        for (int step = 0; rendering.load(); ++step)
        {
            set ("c2r2_time", (float) (step % 7) * 100.0f);
            set ("osFactor", (float) (step % 4)); // the oversamplers up to 8x exist from prepare on
            bank.store (0, StageEq::freq, 20.0f + (float) (step % 5) * 100.0f);
            bank.store (0, StageEq::enabled, (float) (step % 2));
        }
        audio.join();
        host.join();
        EXPECT_GE (asked.load(), 50);
    }
} // namespace
} // namespace shaper::test
