/*
 * Tests the stage that mixes the dry input with the processed signal, and the shortcuts it takes
 * at full wet. One shortcut skips the mixer, another holds the dry path, and the latter is
 * compared with a processor that is not allowed to use it. Further tests check the half-mix
 * formula, recovery after non-finite output, and that switching, suspending and resetting run
 * under the allocation guard. The fixture's helpers act on its processor member, so tests with
 * several processors swap the wanted one in before calling them.
 */
#include "AudioServicesFixture.h"

#include "support/AllocationGuard.h"

#include <array>
#include <memory>
#include <vector>

namespace shaper::test
{
namespace
{
    using GlobalMixTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    // A setting and whether the mixer should be skipped once the first block is through.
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
        // The first case is the sole one that allows the skip; each of the others changes one
        // condition, so a failure points at that condition.
        const MixCase cases[] = {
            { "100 %, no oversampling, no ceiling", 100.0f, 0, 0, true },
            { "50 %", 50.0f, 0, 0, false },
            { "100 % at 4x", 100.0f, 2, 0, false },
            { "100 % with a look-ahead ceiling", 100.0f, 0, 2, false },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.name);
            // A new processor for each case, so no mixer state carries over. After the swap, fresh
            // holds the previous one and destroys it at the end of the pass.
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("mix", expected.mix);
            set ("osFactor", (float) expected.osFactor);
            set ("ceilLevel", (float) expected.ceiling);
            set ("clampMode", 6.0f); // OS16
            set ("clampLim", 4.0f);  // Lim+LA32
            prepare (rate, block);

            // Even at 100 % the first block after prepare goes through the mixer.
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

    // A run of blocks at one "mix" and "osFactor".
    struct MixStretch
    {
        int blocks;
        float mix;
        float osFactor;
    };

    // The stretches run in order on the same pair of processors, so each starts from the state the
    // one before left behind.
    struct HeldMixCase
    {
        const char* name;
        float ceiling;
        std::vector<MixStretch> stretches;
        float clipAdaa = 0.0f;
        float clampMode = 6.0f; // OS16
    };

    TEST_F (GlobalMixTest, HoldingTheMixerAtFullWetLeavesEveryLaterSampleAsWithout)
    {
        // Two processors get the same parameters and input; one may hold its dry path at a settled
        // full wet (only its input kept), the other routes and mixes the dry in every block. Their
        // outputs must agree sample for sample, also after the mix leaves full wet, a latency
        // change and a reset of the mixer, and where the dry takes the anti-aliased clips' averages
        // and the ceiling's oversampler.
        const HeldMixCase cases[] = {
            { "4x, full wet, then 70 %", 0.0f, { { 40, 100.0f, 2.0f }, { 30, 70.0f, 2.0f } } },
            { "8x, full wet, then dry", 0.0f, { { 30, 100.0f, 3.0f }, { 20, 0.0f, 3.0f } } },
            { "full wet through a latency change, then 40 %",
              0.0f,
              { { 30, 100.0f, 2.0f }, { 20, 100.0f, 4.0f }, { 25, 40.0f, 4.0f } } },
            { "a look-ahead ceiling, full wet again after a dip",
              2.0f,
              { { 30, 100.0f, 1.0f }, { 12, 90.0f, 1.0f }, { 30, 100.0f, 1.0f }, { 20, 55.0f, 1.0f } } },
            { "full wet without latency between held stretches",
              0.0f,
              { { 30, 100.0f, 2.0f }, { 10, 100.0f, 0.0f }, { 30, 100.0f, 2.0f }, { 20, 80.0f, 2.0f } } },
            { "8x with the anti-aliased clips and an anti-aliased ceiling, full wet then 60 %",
              2.0f,
              { { 30, 100.0f, 3.0f }, { 25, 60.0f, 3.0f } },
              1.0f,
              3.0f }, // OS4+AA
        };

        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (testCase.name);
            std::array<std::unique_ptr<ShaperAudioProcessor>, 2> pair;
            for (auto& instance : pair)
            {
                // The instance is swapped into the fixture while it is set up and swapped back
                // afterwards; leaving out the second swap would leave the pair without its
                // configured processor.
                instance.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
                processor.swap (instance);
                set ("ceilLevel", testCase.ceiling);
                set ("clampMode", testCase.clampMode);
                set ("clampLim", 4.0f); // Lim+LA32
                set ("clipAdaa", testCase.clipAdaa);
                set ("osFactor", testCase.stretches.front().osFactor);
                set ("mix", testCase.stretches.front().mix);
                prepare (rate, block);
                processor.swap (instance);
            }
            // The second processor is the reference: it has to do the full dry routing throughout.
            pair[1]->audioEngine().allowDryPathHolding (false);

            // Counts samples over the whole case, not per stretch, so the input runs on where the
            // settings change.
            int offset = 0;
            bool everHeld = false;
            for (const auto& stretch : testCase.stretches)
                for (int index = 0; index < stretch.blocks; ++index, offset += block)
                {
                    std::array<juce::AudioBuffer<float>, 2> outputs;
                    for (int which = 0; which < 2; ++which)
                    {
                        processor.swap (pair[(size_t) which]);
                        // Both processors get their settings before the same block, so a latency
                        // change happens at the same sample in each.
                        set ("mix", stretch.mix);
                        set ("osFactor", stretch.osFactor);
                        outputs[(size_t) which] = makeSignal (channelsWithSidechain, block, offset);
                        process (outputs[(size_t) which]);
                        processor.swap (pair[(size_t) which]);
                    }
                    // Notes whether the shortcut was taken at least once; without it the two
                    // processors would agree trivially and the test would prove nothing.
                    everHeld = everHeld || pair[0]->audioEngine().wasDryPathHeld();
                    // The reference must not hold, or both sides would share the behaviour under
                    // test.
                    ASSERT_FALSE (pair[1]->audioEngine().wasDryPathHeld());
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block; ++i)
                            ASSERT_EQ (outputs[0].getSample (channel, i), outputs[1].getSample (channel, i))
                                << "sample " << offset + i << " channel " << channel;
                }
            EXPECT_TRUE (everHeld) << "the mixer was held in some stretch";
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
            // Full-scale amplitude makes the peaks pass the clip level, while samples near the
            // zero crossings stay below it, so both branches of the expected clip are reached.
            auto buffer = makeSine (block, rate, 1000.0, 1.0f, index * block);
            const auto input = buffer;
            process (buffer);
            // 50 ms are 2400 samples, or 9.4 blocks of 256, so from block 10 on the proportion is
            // steady.
            if (index < 10)
                continue;
            // -6 dB is about 0.501. An input sample of 1 should give 0.5 + 0.25 = 0.75, while a
            // sample of 0.3 is not clipped and comes back as 0.3.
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
        // With the clips on, the huge values would be limited before they could leave the float
        // range.
        set ("outClipOn", 0.0f);
        set ("osFactor", 2.0f);
        // At 50 % the dry path takes part in the output, so its state is exercised along with the
        // wet one.
        set ("mix", 50.0f);
        set ("idleSuspend", 0.0f);
        prepare (rate, block);
        auto normal = makeSignal (channelsWithSidechain, block);
        process (normal);

        // 24 dB is a factor of about 15.8. After the scaling by 3.0e38 below, signal samples
        // larger than roughly 0.07 exceed the float maximum of about 3.4e38 once the gain is
        // applied.
        set ("inGain", 24.0f);
        auto huge = makeSignal (channelsWithSidechain, block);
        huge.applyGain (3.0e38f);
        process (huge);
        // The bad block counts as one event, however many samples in it were not finite.
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1);
        EXPECT_EQ (huge.getMagnitude (0, 0, block), 0.0f);

        set ("inGain", 0.0f);
        // Any infinity or NaN left in a filter or delay would come out in one of these blocks and
        // raise the count again.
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
        // One block is processed without a guard before the watched ones.
        process (loud);

        // Every buffer is made before a guard opens: only the processor's own work is watched.
        std::vector<juce::AudioBuffer<float>> signals;
        for (int index = 0; index < 3; ++index)
            signals.push_back (makeSignal (channelsWithSidechain, block, index * block));
        juce::AudioBuffer<float> buffer (channelsWithSidechain, block);
        // Steps up through the factors and back to 0, so leaving oversampling is watched as well
        // as entering it. The parameter is set before the guard opens.
        for (float factor : { 0.0f, 1.0f, 3.0f, 4.0f, 0.0f })
        {
            set ("osFactor", factor);
            const ScopedAllocationGuard guard;
            for (const auto& signal : signals)
            {
                // The second argument tells JUCE to keep the existing memory when it is large
                // enough, so the copy itself does not allocate under the guard.
                buffer.makeCopyOf (signal, true);
                process (buffer);
            }
        }

        juce::AudioBuffer<float> silence (channelsWithSidechain, block);
        {
            const ScopedAllocationGuard guard;
            // 60 blocks are 320 ms of silence, by which time the idle gate has to be suspended.
            // The buffer is cleared each time because processing writes its output into it.
            for (int index = 0; index < 60; ++index)
            {
                silence.clear();
                process (silence);
            }
        }
        // Asserted, not just expected: without a suspended processor the wake-up below would test
        // nothing.
        ASSERT_TRUE (processor->audioEngine().idleGate().isSuspended());

        auto wake = makeSignal (channelsWithSidechain, block);
        // Stays open to the end of the test, so it covers the wake-up, the reset, a block with a
        // NaN in it and the bypassed block.
        const ScopedAllocationGuard guard;
        process (wake);
        EXPECT_FALSE (processor->audioEngine().idleGate().isSuspended());
        processor->audioEngine().resetAudioState();
        // A single NaN takes the next block through the handling of non-finite samples while the
        // guard is still open.
        wake.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        process (wake);
        processor->processBlockBypassed (wake, midi);
    }

} // namespace
} // namespace shaper::test
