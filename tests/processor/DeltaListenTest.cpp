/*
 * Tests the "deltaOn" listening mode, in which the input, delayed by the processing latency, is
 * subtracted from the output. A chain that merely delays its input must therefore end in silence,
 * and any remainder shows a wrong delay or a wrong strength. The tests feed a sine block after
 * block and compare the output with the same sine computed `latency` samples earlier. They cover
 * the hold and fade after switching on, the fade after switching off, the start with the mode
 * already on, and the latency of the output manager.
 */
#include "AudioServicesFixture.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    constexpr int latency = 300;                  // c2r2's lookahead of 6.25 ms at 48 kHz
    // 960 samples, which is exactly two blocks.
    constexpr float fadeSteps = 0.02f * 48000.0f; // 20 ms

    // An identity grid whose only effect is c2r2's lookahead: the output is the input delayed by
    // exactly `latency` samples, and the processing latency says so.
    class DeltaListenTest : public AudioServicesFixture
    {
    protected:
        // When "deltaOn" is set matters: before prepare the mode starts at full strength, while a
        // change made later goes through the hold and the fade.
        void delayingChain (bool deltaOnBeforePrepare = false)
        {
            for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "osFactor", "idleSuspend" })
                set (id, 0.0f);
            if (deltaOnBeforePrepare)
                set ("deltaOn", 1.0f);
            prepare (rate, block);
            set ("c2r2_look", 1000.0f * (float) latency / (float) rate);
            // The look-ahead was set after preparing, so this makes sure that the ring it needs
            // has storage before the first block runs.
            ASSERT_EQ (processor->audioEngine().kernelState().stageRings[c2r2][0].empty(), false);
        }

        /** One block of the sine starting at sample `start`; returns (output, input). */
        std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> run (int start, bool guarded = false)
        {
            // `start` keeps the phase going from block to block. Callers advance it by `block`; a
            // gap would break the match with sineAt.
            auto buffer = makeSine (block, rate, 700.0, 0.5f, start);
            // process overwrites the buffer, so the input is copied first.
            const auto input = buffer;
            if (guarded)
            {
                // Covers process alone, because building and copying the buffers above allocates.
                ScopedAllocationGuard guard;
                process (buffer);
            }
            else
                process (buffer);
            return { buffer, input };
        }

        // The sample that run feeds at position n; frequency and level must stay the same as
        // there.
        static float sineAt (int n)
        {
            return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 700.0 * n / rate);
        }
    };

    TEST_F (DeltaListenTest, AnOutputThatIsTheDelayedInputIsSilentAtFullMix)
    {
        delayingChain();
        set ("deltaOn", 1.0f);
        int start = 0;
        // Hold and fade take 300 + 2 + 960 = 1262 samples, so these 3840 leave the mode fully on.
        for (; start < 8 * block; start += block)
            run (start);
        for (int index = 0; index < 4; ++index, start += block)
        {
            auto [out, in] = run (start, true);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    ASSERT_NEAR (out.getSample (channel, i), 0.0f, 1.0e-6f) << "sample " << start + i;
        }
    }

    TEST_F (DeltaListenTest, SwitchedOnItHoldsForTheLatencyPlusTwoThenFadesInOverTwentyMilliseconds)
    {
        delayingChain();
        int start = 0;
        for (; start < 4 * block; start += block)
            run (start);
        set ("deltaOn", 1.0f);
        // Without delta the output is the input `latency` samples late; the subtraction removes
        // the delta mix's share of it.
        std::vector<float> share, held;
        const int first = start;
        for (int index = 0; index < 4; ++index, start += block)
        {
            auto [out, in] = run (start, true);
            for (int i = 0; i < block; ++i)
            {
                const float delayed = sineAt (start + i - latency);
                // Zero as long as nothing is subtracted, even where the sine crosses zero and the
                // ratio below cannot be used.
                held.push_back (out.getSample (0, i) - delayed);
                // Near a zero crossing the division would magnify rounding errors. NaN takes the
                // place of such a sample, so that index i still means sample i after switching on.
                if (std::abs (delayed) > 0.05f)
                    share.push_back (1.0f - out.getSample (0, i) / delayed);
                else
                    share.push_back (std::nanf (""));
            }
        }
        // Samples 0 to 301 must still be the plain delayed sine.
        for (int i = 0; i < latency + 2; ++i)
            ASSERT_NEAR (held[(size_t) i], 0.0f, 1.0e-6f) << "held at sample " << first + i;
        EXPECT_GT (std::abs (held[(size_t) latency + 2]), 1.0e-6f) << "the fade starts after the hold";
        for (int i = latency + 2; i < latency + 2 + (int) fadeSteps; ++i)
            if (!std::isnan (share[(size_t) i]))
            {
                // The ramp starts at 1 / 960 on sample 302 and reaches 960 / 960 on sample 1261.
                ASSERT_NEAR (share[(size_t) i], (float) (i - latency - 1) / fadeSteps, 2.0e-3f) << "fading at " << i;
            }
        for (int i = latency + 2 + (int) fadeSteps; i < (int) share.size(); ++i)
            if (!std::isnan (share[(size_t) i]))
            {
                ASSERT_NEAR (share[(size_t) i], 1.0f, 1.0e-4f) << "full at " << i;
            }
    }

    TEST_F (DeltaListenTest, SwitchedOffItFadesOutAtOnceWithoutHold)
    {
        delayingChain();
        set ("deltaOn", 1.0f);
        int start = 0;
        for (; start < 8 * block; start += block)
            run (start);
        set ("deltaOn", 0.0f);
        // One block covers the first half of the fade: the output returns from 1 / 960 of the
        // delayed sine at sample 0 to 480 / 960 at sample 479.
        auto [out, in] = run (start, true);
        for (int i = 0; i < block; ++i)
        {
            const float delayed = sineAt (start + i - latency);
            if (std::abs (delayed) > 0.05f)
            {
                ASSERT_NEAR (out.getSample (0, i) / delayed, (float) (i + 1) / fadeSteps, 2.0e-3f) << i;
            }
        }
    }

    TEST_F (DeltaListenTest, TheFirstBlockAfterPrepareWithDeltaOnSubtractsAtFullStrength)
    {
        // With a hold or a fade at the start, the sine would be heard as soon as it leaves the
        // delay at sample 300.
        delayingChain (true);
        auto [out, in] = run (0, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
                ASSERT_NEAR (out.getSample (channel, i), 0.0f, 1.0e-6f) << "sample " << i;

        // The same block without delta is the delayed sine, not silence.
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        delayingChain (false);
        auto [plain, dry] = run (0);
        // The first 300 samples are the empty delay, so the level is measured after them. The
        // remaining 180 hold more than two periods of the 700 Hz sine, enough to come close to its
        // peak of 0.5.
        EXPECT_GT (plain.getMagnitude (0, latency, block - latency), 0.4f);
    }

    TEST_F (DeltaListenTest, DeltaOnAnIdentityChainEndsInSilence)
    {
        set ("deltaOn", 1.0f);
        set ("mix", 100.0f);
        prepare (rate, block);
        for (int index = 0; index < 6; ++index)
        {
            auto buffer = makeSine (block, rate, 440.0, 0.5f, index * block);
            process (buffer);
            // An identity chain could hand its input straight through, but then nothing would be
            // subtracted and the sine would be heard.
            EXPECT_FALSE (processor->audioEngine().didPassThrough());
            // The first three blocks are left out, so the mode has 1440 samples to settle.
            if (index >= 3)
            {
                EXPECT_LT (buffer.getMagnitude (0, 0, block), 1.0e-6f) << "block " << index;
            }
        }
    }

    // The subtraction runs after the output manager, so its latency (an oversampled linear-phase
    // clip with a look-ahead limiter) belongs to the delay, together with the oversampler's.
    TEST_F (DeltaListenTest, TheOutputManagersLatencyIsPartOfTheDelay)
    {
        for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "idleSuspend" })
            set (id, 0.0f);
        set ("osFactor", 2.0f);  // 4x
        set ("ceilLevel", 1.0f); // Soft
        set ("clampMode", 8.0f); // "OS8 LIN"
        set ("clampLim", 3.0f);  // "Lim+LA16"
        set ("deltaOn", 1.0f);
        prepare (rate, block);
        double residual = 0.0, level = 0.0;
        for (int index = 0; index < 40; ++index)
        {
            auto buffer = makeSine (block, rate, 100.0, 0.25f, index * block);
            const auto input = buffer;
            process (buffer);
            // The first 20 blocks let the filters, the limiter and the delay fill up before
            // anything is measured.
            if (index < 20)
                continue;
            for (int i = 0; i < block; ++i)
            {
                // Sums the energy over the last 20 blocks. One period of 100 Hz is 480 samples, so
                // a block holds exactly one.
                residual += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                level += (double) input.getSample (0, i) * input.getSample (0, i);
            }
        }
        // Confirms that these settings do add latency; without it the residual would not test the
        // delay.
        EXPECT_GT (processor->telemetry().reportedLatency.load(), 16);
        // -40 dB is tight enough to catch a delay that is one sample off: at 100 Hz that leaves
        // about 0.013 of the level, or -37.7 dB.
        EXPECT_LT (10.0 * std::log10 (residual / level), -40.0);
    }

} // namespace
} // namespace shaper::test
