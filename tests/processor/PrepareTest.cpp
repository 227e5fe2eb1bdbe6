/*
 * Checks what prepare leaves behind before any normal audio block: buffer lengths, telemetry, the
 * oversamplers that were built, the latency reported to the host and the dry path used in bypass.
 * The tests set parameters first where needed, call the fixture's prepare with a rate and block
 * size, then read the figures back from the shared processor. The table-driven tests call prepare
 * again for each row on that one processor, so they also show that a later prepare replaces the
 * earlier results.
 */
#include "AudioServicesFixture.h"

#include "chain/CurveTable.h"
#include "support/AllocationGuard.h"

namespace shaper::test
{
namespace
{
    using PrepareTest = AudioServicesFixture;

    // One row of input and expected results. The first two fields go into prepare and the rest are
    // lengths in samples that follow from them.
    struct PreparedFigures
    {
        double rate;
        int block;
        // The block plus one second of samples, so 512 + 44100 = 44612 at 44.1 kHz.
        int dryRing;
        // A hundredth of the rate, which matches the 0.01 s fade time checked below: 441 at 44.1
        // kHz.
        int bypassFade;
        // A fifth of a second: 0.2 x 44100 = 8820.
        int silence;
        // The first power of two strictly above 64 times the fade length. At 96 kHz, 960 x 64 =
        // 61440 gives 65536.
        int lookahead;
    };

    TEST_F (PrepareTest, FiguresFollowTheRateAndBlock)
    {
        const PreparedFigures cases[] = {
            { 44100.0, 512, 512 + 44100, 441, 8820, 32768 }, // 441 x 64 = 28224
            { 25600.0, 512, 512 + 25600, 256, 5120, 32768 }, // 256 x 64 = 16384 doubles
            { 48000.0, 256, 256 + 48000, 480, 9600, 32768 }, { 96000.0, 64, 64 + 96000, 960, 19200, 65536 },
            { -1.0, 128, 128 + 48000, 480, 9600, 32768 }, // a non-positive rate prepares at 48 kHz
            { 0.0, 128, 128 + 48000, 480, 9600, 32768 },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.rate);
            prepare (expected.rate, expected.block);
            EXPECT_EQ (processor->getDryAlignmentRing().size(), expected.dryRing);
            EXPECT_EQ (processor->getBypassState().fadeLength, expected.bypassFade);
            EXPECT_EQ (processor->audioEngine().idleGate().silenceDurationSamples(), expected.silence);
            EXPECT_EQ (processor->telemetry().lookaheadCapacity.load(), expected.lookahead);
            // For the rows with rate -1 and 0 this shows that the stored rate is the one in use,
            // not the one passed in.
            EXPECT_GT (processor->telemetry().baseSampleRate.load(), 0.0);
            EXPECT_EQ (processor->telemetry().internalRate.load(), processor->telemetry().baseSampleRate.load());
            EXPECT_FLOAT_EQ (processor->telemetry().fadeTimeSeconds.load(), 0.01f);
        }
    }

    // Readiness is indexed by osFactor - 1, so osFactor 3 stands for index 2 and osFactor 0
    // chooses nothing. Indices 0 to 3 are ready in every row. A higher index is ready only while
    // chosen, and a high-quality one needs osHQ as well.
    struct OversamplerCase
    {
        int osFactor;
        bool osHQ;
        std::array<bool, 6> normalReady;
        std::array<bool, 6> highQualityReady;
    };

    TEST_F (PrepareTest, BuildsTheAlwaysPresentAndTheChosenOversamplers)
    {
        const OversamplerCase cases[] = {
            { 6, true, { true, true, true, true, false, true }, { false, false, false, false, false, true } },
            { 3, false, { true, true, true, true, false, false }, { false, false, false, false, false, false } },
            { 5, false, { true, true, true, true, true, false }, { false, false, false, false, false, false } },
            { 0, true, { true, true, true, true, false, false }, { false, false, false, false, false, false } },
            { 2, true, { true, true, true, true, false, false }, { false, true, false, false, false, false } },
        };

        // Row order matters: index 5 is built by the first row and must be gone after the second,
        // so prepare also drops what is no longer chosen.
        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.osFactor);
            set ("osFactor", (float) expected.osFactor);
            set ("osHQ", expected.osHQ ? 1.0f : 0.0f);
            prepare (44100.0, 512);

            // From here on this local hides the fixture's set function, so the parameter calls
            // have to come first.
            const auto& set = processor->audioEngine().oversamplers();
            for (int index = 0; index < OversamplerSet::numFactors; ++index)
            {
                EXPECT_EQ (set.isReady (index, false), expected.normalReady[(size_t) index]) << index;
                EXPECT_EQ (set.isReady (index, true), expected.highQualityReady[(size_t) index]) << index;
            }
            // Prepare builds the oversamplers but does not select one.
            EXPECT_EQ (set.currentIndex, OversamplerSet::noChoice);
        }
    }

    TEST_F (PrepareTest, LatencyOfTheChosenFactorReachesTheHost)
    {
        set ("osFactor", 2.0f); // 4x
        prepare (48000.0, 512);

        const float oversamplerLatency = processor->audioEngine().oversamplers().latencyOf (1, false);
        EXPECT_GT (oversamplerLatency, 0.0f);
        // The latency is fractional and is rounded up to whole samples for the host.
        EXPECT_EQ (processor->getLatencySamples(), (int) std::ceil (oversamplerLatency));
        // Index -1 means no oversampler and adds no latency, while index 1 must give the figure
        // already reported.
        EXPECT_EQ (processor->computeLatency (-1, false, false, 0, 0, nullptr), 0);
        EXPECT_EQ (processor->computeLatency (1, false, false, 0, 0, nullptr), processor->getLatencySamples());
    }

    TEST_F (PrepareTest, RepeatedPrepareKeepsTheDryBuffersAndClearsTheDryRing)
    {
        prepare (44100.0, 256);
        processor->setAdditionalLatencyForTesting (300);
        const float* dryStorage = processor->getBypassState().dryBuffer.getReadPointer (0);

        // Four blocks write 1024 samples, more than the 300 of delay, so the ring is full of
        // signal before the second prepare.
        for (int block = 0; block < 4; ++block)
        {
            auto loud = makeSignal (channelsWithSidechain, 256, block * 256);
            processor->processBlockBypassed (loud, midi);
        }

        prepare (44100.0, 256);
        // The same pointer means that a prepare with unchanged figures reused the storage.
        EXPECT_EQ (processor->getBypassState().dryBuffer.getReadPointer (0), dryStorage);

        // The ring held 300 samples of the loud signal; after prepare they are gone.
        juce::AudioBuffer<float> silence (channelsWithSidechain, 256);
        silence.clear();
        processor->processBlockBypassed (silence, midi);
        EXPECT_EQ (silence.getMagnitude (0, 0, 256), 0.0f);
        EXPECT_EQ (silence.getMagnitude (1, 0, 256), 0.0f);
    }

    TEST_F (PrepareTest, InterpolationWeightsExistBeforeTheFirstLookup)
    {
        // The guard is in place before the first call, so a table built on the heap at first use
        // would fall inside it.
        const ScopedAllocationGuard guard;
        const auto& weights = lanczos3Weights();
        EXPECT_NEAR (weights[0][2], 1.0f, 1.0e-6f);
    }

} // namespace
} // namespace shaper::test
