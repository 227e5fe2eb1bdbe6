#include "AudioServicesFixture.h"

#include "support/AllocationGuard.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using GlobalMixTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    struct MixCase
    {
        const char* name;
        float mix;
        int osFactor;
        int ceiling;
        bool skippedFromTheSecondBlock;
    };

    TEST_F (GlobalMixTest, PureWetBlocksSkipTheMixerFromTheSecondOn)
    {
        const MixCase cases[] = {
            { "100 %, no oversampling, no ceiling", 100.0f, 0, 0, true },
            { "50 %", 50.0f, 0, 0, false },
            { "100 % at 4x", 100.0f, 2, 0, false },
            { "100 % with a look-ahead ceiling", 100.0f, 0, 2, false },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.name);
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("mix", expected.mix);
            set ("osFactor", (float) expected.osFactor);
            set ("ceilLevel", (float) expected.ceiling);
            set ("clampMode", 6.0f); // OS16
            set ("clampLim", 4.0f);  // Lim+LA32
            prepare (rate, block);

            auto buffer = makeSignal (channelsWithSidechain, block);
            process (buffer);
            EXPECT_FALSE (processor->audioEngine().wasGlobalMixSkipped());
            for (int index = 1; index < 4; ++index)
            {
                auto next = makeSignal (channelsWithSidechain, block, index * block);
                process (next);
                EXPECT_EQ (processor->audioEngine().wasGlobalMixSkipped(), expected.skippedFromTheSecondBlock) << index;
            }
        }
    }

    TEST_F (GlobalMixTest, HalfMixBlendsTheDryInput)
    {
        set ("mix", 50.0f);
        set ("inClipDb", -6.0f);
        prepare (rate, block);
        // The mixer glides its proportion over 50 ms (10 blocks) from the prepared pure wet.
        for (int index = 0; index < 14; ++index)
        {
            auto buffer = makeSine (block, rate, 1000.0, 1.0f, index * block);
            const auto input = buffer;
            process (buffer);
            if (index < 10)
                continue;
            const float ceiling = std::pow (10.0f, -6.0f / 20.0f);
            for (int i = 0; i < block; ++i)
            {
                const float x = input.getSample (0, i);
                ASSERT_NEAR (buffer.getSample (0, i), 0.5f * x + 0.5f * juce::jlimit (-ceiling, ceiling, x), 1.0e-5f)
                    << index << " " << i;
            }
        }
    }

    TEST_F (GlobalMixTest, NonFiniteOutputResetsEveryRecursiveStateAndLaterBlocksRecover)
    {
        // Finite input that the input gain pushes past the float range: the oversampler's filters
        // and the mixer's delay see infinities, the block is silenced, and the reset must clear them.
        set ("inClipOn", 0.0f);
        set ("outClipOn", 0.0f);
        set ("osFactor", 2.0f);
        set ("mix", 50.0f);
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        auto normal = makeSignal (channelsWithSidechain, block);
        process (normal);

        set ("inGain", 24.0f);
        auto huge = makeSignal (channelsWithSidechain, block);
        huge.applyGain (3.0e38f);
        process (huge);
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1);
        EXPECT_EQ (huge.getMagnitude (0, 0, block), 0.0f);

        set ("inGain", 0.0f);
        for (int index = 0; index < 20; ++index)
        {
            auto later = makeSignal (channelsWithSidechain, block, index * block);
            process (later);
        }
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1) << "the recovery holds";
    }

    TEST_F (GlobalMixTest, AllocationGuardStaysSilentOverSwitchesSuspensionWakeAndReset)
    {
        set ("quality", 8.0f);
        prepare (rate, block);
        processor->tick (ShaperAudioProcessor::tickSeconds);
        auto loud = makeSignal (channelsWithSidechain, block);
        process (loud);

        // Every buffer is made before a guard opens: only the processor's own work is watched.
        std::vector<juce::AudioBuffer<float>> signals;
        for (int index = 0; index < 3; ++index)
            signals.push_back (makeSignal (channelsWithSidechain, block, index * block));
        juce::AudioBuffer<float> buffer (channelsWithSidechain, block);
        for (float factor : { 0.0f, 1.0f, 3.0f, 4.0f, 0.0f })
        {
            set ("osFactor", factor);
            const ScopedAllocationGuard guard;
            for (const auto& signal : signals)
            {
                buffer.makeCopyOf (signal, true);
                process (buffer);
            }
        }

        juce::AudioBuffer<float> silence (channelsWithSidechain, block);
        {
            const ScopedAllocationGuard guard;
            for (int index = 0; index < 60; ++index)
            {
                silence.clear();
                process (silence);
            }
        }
        ASSERT_TRUE (processor->audioEngine().idleGate().isSuspended());

        auto wake = makeSignal (channelsWithSidechain, block);
        const ScopedAllocationGuard guard;
        process (wake);
        EXPECT_FALSE (processor->audioEngine().idleGate().isSuspended());
        processor->audioEngine().resetAudioState();
        wake.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        process (wake);
        processor->processBlockBypassed (wake, midi);
    }

} // namespace
} // namespace shaper::test
