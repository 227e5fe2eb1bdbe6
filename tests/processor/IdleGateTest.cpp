/*
 * Drives the gate on its own with hand-made blocks first, then through the whole processor. A
 * block passes the gate twice: enterBlock looks at the input before processing, and account looks
 * at the output afterwards, shaping it in place when a fade runs. When account returns true the
 * caller has to call suspend itself. The gate's count, fade and suspended state carry over from
 * block to block, so the tests start from a freshly prepared gate or processor. Most timings
 * follow from 480-sample blocks at 48 kHz, where 20 blocks make the 9600 silent samples the gate
 * waits for.
 */
#include "AudioServicesFixture.h"

#include "processor/IdleGate.h"

#include <limits>

namespace shaper::test
{
namespace
{
    constexpr int block = 480;

    // Both channels hold one unchanging value, which the gate counts as silence at the levels used
    // here; a non-zero value only adds the need to fade out.
    juce::AudioBuffer<float> constantBlock (float value, int numSamples = block)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
        return buffer;
    }

    // Feeds silent input with the given output level until the gate starts to fade or suspends;
    // returns the silent samples counted by then (-1 when it never does).
    std::int64_t samplesUntilTheGateActs (IdleGate& gate, float outputLevel, int latency)
    {
        // 100 blocks are 48000 samples, well past the longest expected wait of 10080, so -1 means
        // the gate did not react to the silence.
        for (int index = 0; index < 100; ++index)
        {
            auto output = constantBlock (outputLevel);
            // The count is read before account, so whatever the call does to it when the gate acts
            // cannot disturb the result. With a latency of 480, the 21st block finds 9600 samples
            // counted and gives 9600 + 480 = 10080.
            const auto countBefore = gate.silentSampleCount();
            const bool suspendNow = gate.account (output, 2, block, true, true, latency);
            if (suspendNow || gate.fadeState() == IdleGate::Fade::out)
                return countBefore + block;
        }
        return -1;
    }

    struct SilenceCase
    {
        int latency;
        float outputLevel;
        std::int64_t expectedSamples;
        bool fades;
    };

    TEST (IdleGateTest, SuspendsAfterTheSilenceDurationPlusTheLatency)
    {
        // 9600 samples are 0.2 s at 48 kHz. A latency of 480 samples adds exactly one block, which
        // gives what is still inside the processing time to come out.
        const SilenceCase cases[] = {
            { 0, 0.0f, 9600, false },
            { 480, 0.0f, 10080, false },
            { 0, 0.25f, 9600, true }, // a constant offset is silent, but still needs a fade-out
            { 480, 3.0f, 10080, true },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.latency);
            // The count and fade state live in the gate, so a shared one would start the next case
            // partway through.
            IdleGate gate;
            gate.prepare (48000.0);
            EXPECT_EQ (samplesUntilTheGateActs (gate, expected.outputLevel, expected.latency),
                       expected.expectedSamples);
            EXPECT_EQ (gate.fadeState() == IdleGate::Fade::out, expected.fades);
        }
    }

    TEST (IdleGateTest, MovingOutputOrLoudInputKeepsItRunning)
    {
        IdleGate gate;
        gate.prepare (48000.0);
        // 80 calls of 480 samples are four times the wait of 9600, yet the two kinds of block
        // alternate and neither may let the count build up.
        for (int index = 0; index < 40; ++index)
        {
            auto output = constantBlock (0.0f);
            // One sample of 0.001 among zeros is movement enough, even with the input reported as
            // silent.
            output.setSample (0, index % block, 1.0e-3f);
            EXPECT_FALSE (gate.account (output, 2, block, true, true, 0));
            auto quiet = constantBlock (0.0f);
            // The output is still here, but the fifth argument reports an input that is not
            // silent.
            EXPECT_FALSE (gate.account (quiet, 2, block, true, false, 0));
        }
        EXPECT_EQ (gate.silentSampleCount(), 0);
        EXPECT_FALSE (gate.isSuspended());
    }

    TEST (IdleGateTest, FadeOutReachesSilenceAndSuspends)
    {
        IdleGate gate;
        gate.prepare (48000.0);
        bool suspended = false;
        float lastSample = 1.0f;
        // Of the 40 blocks, 20 go by as counted silence and the rest leave room for the fade-out.
        // The loop ends at the suspending block, so lastSample comes from the end of the fade.
        for (int index = 0; index < 40 && !suspended; ++index)
        {
            auto output = constantBlock (0.5f);
            suspended = gate.account (output, 2, block, true, true, 0);
            lastSample = output.getSample (1, block - 1);
            if (suspended)
                gate.suspend();
        }
        EXPECT_TRUE (suspended);
        EXPECT_EQ (lastSample, 0.0f);
        EXPECT_TRUE (gate.isSuspendNoticeRaised());
    }

    TEST (IdleGateTest, TurningTheOptionOffDuringTheFadeOutFadesBackIn)
    {
        IdleGate gate;
        gate.prepare (48000.0);
        // Stops at the block where the fade-out begins, before account asks for a suspend; the
        // gate is still running at that point.
        while (gate.fadeState() != IdleGate::Fade::out)
        {
            auto output = constantBlock (0.5f);
            ASSERT_FALSE (gate.account (output, 2, block, true, true, 0));
        }
        auto input = constantBlock (0.0f);
        // The input is silent and the fourth argument switches the option off, so the change of
        // option alone has to turn the fade around.
        gate.enterBlock (input, 2, block, false, true, false);
        EXPECT_EQ (gate.fadeState(), IdleGate::Fade::in);
    }

    TEST (IdleGateTest, FadeInEndsWhereTheInputReturns)
    {
        // At 16 kHz the fade-in takes 80 samples; the input comes back at sample 100.
        constexpr int onset = 100;
        IdleGate gate;
        gate.prepare (16000.0);
        ASSERT_EQ (gate.fadeInLengthSamples(), 80);

        while (gate.fadeState() != IdleGate::Fade::out || !gate.isSuspended())
        {
            auto output = constantBlock (0.5f, 512);
            if (gate.account (output, 2, 512, true, true, 0))
                gate.suspend();
            if (gate.isSuspended())
                break;
        }
        ASSERT_TRUE (gate.isSuspended());

        auto input = constantBlock (0.0f, 512);
        // Only the second channel gets the signal, while the ramp is checked on the first: an
        // onset on one channel opens both.
        for (int i = onset; i < 512; ++i)
            input.setSample (1, i, 0.5f);
        // Waking happens before processing and the ramp is applied afterwards by account, so both
        // calls must describe the same 512-sample block.
        gate.enterBlock (input, 2, 512, true, false, false);
        EXPECT_FALSE (gate.isSuspended());
        EXPECT_FALSE (gate.isSuspendNoticeRaised());

        auto output = constantBlock (0.25f, 512); // the processed signal had a tail before the onset
        EXPECT_FALSE (gate.account (output, 2, 512, true, false, 0));
        // The ramp covers samples 20 to 99: zero up to 19, already above zero at 20, still below
        // 0.25 at 98, full within rounding at 99 and untouched from 100 on. The input's first
        // sample is therefore not attenuated.
        for (int i = 0; i < onset - 80; ++i)
            ASSERT_EQ (output.getSample (0, i), 0.0f) << i;
        EXPECT_GT (output.getSample (0, onset - 80), 0.0f);
        EXPECT_LT (output.getSample (0, onset - 2), 0.25f);
        EXPECT_NEAR (output.getSample (0, onset - 1), 0.25f, 1.0e-6f);
        EXPECT_EQ (output.getSample (0, onset), 0.25f);
        EXPECT_EQ (gate.fadeState(), IdleGate::Fade::none);
    }

    //==============================================================================
    using ProcessorIdleTest = AudioServicesFixture;

    TEST_F (ProcessorIdleTest, SilenceSuspendsTheProcessorAndInputWakesIt)
    {
        prepare (48000.0, block);
        processSilence (19, block); // 9120 samples
        EXPECT_FALSE (processor->audioEngine().idleGate().isSuspended());
        processSilence (1, block); // 9600
        EXPECT_TRUE (processor->audioEngine().idleGate().isSuspended());

        // The block that wakes the gate must itself come out audible, not just the one after it.
        auto loud = makeSignal (channelsWithSidechain, block);
        process (loud);
        EXPECT_FALSE (processor->audioEngine().idleGate().isSuspended());
        EXPECT_GT (loud.getMagnitude (0, 0, block), 0.0f);
    }

    // Describes one buffer sent to a suspended processor: a sample in silence, perhaps joined by a
    // second one, and whether the gate should be open afterwards.
    struct WakeCase
    {
        const char* name;
        int channel; // 0, 1 the main input; 2, 3 the sidechain
        int position;
        float value;
        bool wakes;
        int blocks = 1;        // a buffer of two prepared blocks is gated chunk by chunk
        int loudPosition = -1; // a second sample on the same channel, when not negative
        float loudValue = 0.0f;
    };

    TEST_F (ProcessorIdleTest, OnlyAFiniteSampleAtTheThresholdOnEitherInputWakesIt)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        // The value 0.9e-5 must stay below the threshold, and NaN or infinity must not count as
        // signal. A NaN must not hide a loud sample either, whether that sits in the same chunk or
        // the next: position block + 3 is sample 3 of the second chunk.
        const WakeCase cases[] = {
            { "main, last sample", 1, block - 1, 0.5f, true },
            { "sidechain, first sample", 2, 0, -0.5f, true },
            { "sidechain, last sample", 3, block - 1, 0.5f, true },
            { "sidechain just below the threshold", 2, 17, 0.9e-5f, false },
            { "sidechain NaN", 2, 5, nan, false },
            { "sidechain infinity", 3, block - 1, -infinity, false },
            { "main NaN beside a loud sample", 0, 5, nan, true, 1, 9, 0.5f },
            { "main NaN alone", 1, 5, nan, false },
            { "main, second chunk of a long buffer", 0, block + 7, 0.5f, true, 2 },
            { "main NaN in the first chunk, loud in the second", 0, 3, nan, true, 2, block + 3, 0.5f },
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.name);
            // Preparing again and sending 20 silent blocks puts the processor back into
            // suspension, whatever the previous case left behind.
            prepare (48000.0, block);
            processSilence (20, block);
            ASSERT_TRUE (processor->audioEngine().idleGate().isSuspended());

            juce::AudioBuffer<float> buffer (channelsWithSidechain, expected.blocks * block);
            buffer.clear();
            buffer.setSample (expected.channel, expected.position, expected.value);
            if (expected.loudPosition >= 0)
                buffer.setSample (expected.channel, expected.loudPosition, expected.loudValue);
            process (buffer);
            EXPECT_EQ (!processor->audioEngine().idleGate().isSuspended(), expected.wakes);
        }
    }

    TEST_F (ProcessorIdleTest, TheOptionOffNeverSuspends)
    {
        set ("idleSuspend", 0.0f);
        prepare (48000.0, block);
        // 40 blocks are 19200 samples, twice the wait that suspends the processor when the option
        // is on.
        processSilence (40, block);
        EXPECT_FALSE (processor->audioEngine().idleGate().isSuspended());
    }

} // namespace
} // namespace shaper::test
