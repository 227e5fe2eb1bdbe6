/*
 * Checks the clamp at the end of the signal path: hard clip, limiter, oversampled clip and the
 * adaa mode, with the latency each one reports. Most tests call prepare first, then send blocks
 * through process and compare the result with a plain clamp or a delayed copy of the input. An
 * oversampler that prepare did not set up is requested by the audio side, set up by serveRequest
 * on another thread, and used from then on. The last two tests cover the real-time side: no
 * allocation while rendering, and preparation while audio runs.
 */
#include "engine/OversamplingManager.h"

#include "support/AllocationGuard.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace shaper
{
namespace
{
    using Mode = OversamplingManager::ClampMode;
    using Limit = OversamplingManager::ClampLimit;

    // A stereo block of equal channels.
    struct Block
    {
        // Members are initialised in the order they are declared, so left copies the samples
        // before right moves them away. Swapping the declarations would leave left empty.
        explicit Block (std::vector<float> samples)
            : left (samples)
            , right (std::move (samples))
        {
        }

        // The pointers are filled at each call and not in the constructor, because a copied Block
        // would otherwise still point into the vectors of its source.
        float* const* channels() noexcept
        {
            pointers[0] = left.data();
            pointers[1] = right.data();
            return pointers;
        }
        int size() const noexcept { return (int) left.size(); }

        std::vector<float> left, right;
        float* pointers[2] = {};
    };

    // The frequency is in cycles per sample, so 0.011 is a period of about 91 samples. The offset
    // lets a later block carry on the phase of the one before.
    std::vector<float> sine (int length, float amplitude, float cycles = 0.011f, int offset = 0)
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * cycles * (i + offset));
        return samples;
    }

    std::vector<float> clamped (std::vector<float> samples)
    {
        for (auto& x : samples)
            x = std::clamp (x, -1.0f, 1.0f);
        return samples;
    }

    // Works on a copy, so callers can still compare the result with their input. Both channels get
    // the same samples and must come out the same, which lets one channel stand for the pair.
    std::vector<float> processed (OversamplingManager& manager, const std::vector<float>& input, bool enabled, int mode,
                                  int limit)
    {
        Block block (input);
        manager.process (block.channels(), 2, block.size(), enabled, mode, limit);
        EXPECT_EQ (block.left, block.right);
        return block.left;
    }

    TEST (OversamplingManager, CeilingOffPassesTheBlockAndAddsNoLatency)
    {
        OversamplingManager manager;
        // A mode with latency of its own is prepared on purpose, to show that a ready oversampler
        // adds no delay while the ceiling is off.
        manager.prepare (512, 48000.0, Mode::os16Linear);
        const auto input = sine (512, 3.0f);
        for (int mode = 0; mode < OversamplingManager::numClampModes; ++mode)
        {
            EXPECT_EQ (processed (manager, input, false, mode, Limit::lookahead32), input) << mode;
            EXPECT_EQ (manager.latencySamples (false, mode, Limit::lookahead32), 0.0f) << mode;
        }
    }

    TEST (OversamplingManager, ModeOffHardClipsWhateverTheLimitSays)
    {
        OversamplingManager manager;
        manager.prepare (512, 48000.0, Mode::off);
        const auto input = sine (512, 2.5f);
        // Each limit gets two blocks because a lookahead delay or a gain still recovering would
        // show in the second one. The mode decides first, so a lookahead limit neither delays the
        // signal nor reports latency here.
        for (int limit = 0; limit < OversamplingManager::numClampLimits; ++limit)
            for (int block = 0; block < 2; ++block)
            {
                EXPECT_EQ (processed (manager, input, true, Mode::off, limit), clamped (input)) << limit;
                EXPECT_EQ (manager.latencySamples (true, Mode::off, limit), 0.0f);
            }
    }

    TEST (OversamplingManager, ModesMapToTheirOversamplersAndReportTheirLatency)
    {
        struct Case
        {
            int mode, index, factor;
            juce::dsp::Oversampling<float>::FilterType type;
            bool antiAliased;
        };
        const auto iir = juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;
        const auto fir = juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple;
        OversamplingManager manager;
        manager.prepare (256, 44100.0, Mode::off);
        // A plain mode and its Aa partner share one oversampler and differ only in the flag, while
        // the two linear modes have their own at indexes 4 and 5. Renumbering the oversamplers
        // breaks this table and the indexes used in the tests below.
        for (const auto& c : { Case{ Mode::os2, 0, 2, iir, false }, Case{ Mode::os2Aa, 0, 2, iir, true },
                               Case{ Mode::os4, 1, 4, iir, false }, Case{ Mode::os4Aa, 1, 4, iir, true },
                               Case{ Mode::os8, 2, 8, iir, false }, Case{ Mode::os8Aa, 2, 8, iir, true },
                               Case{ Mode::os16, 3, 16, iir, false }, Case{ Mode::os16Aa, 3, 16, iir, true },
                               Case{ Mode::os8Linear, 4, 8, fir, false }, Case{ Mode::os16Linear, 5, 16, fir, false } })
        {
            EXPECT_EQ (OversamplingManager::indexForMode (c.mode), c.index) << c.mode;
            EXPECT_EQ (OversamplingManager::isAntiAliased (c.mode), c.antiAliased) << c.mode;
            const auto* oversampler = manager.oversamplerFor (c.mode);
            // An assert and not an expect, because the pointer is dereferenced next.
            ASSERT_NE (oversampler, nullptr);
            EXPECT_EQ ((int) oversampler->getOversamplingFactor(), c.factor) << c.mode;

            // The framework's own maximum-quality chain of the same factor has the same latency.
            const juce::dsp::Oversampling<float> reference (2, (size_t) std::log2 (c.factor), c.type, true, false);
            // The constructor takes the number of doubling stages, so factor 16 passes log2(16) =
            // 4. Its last argument turns off rounding to whole samples, so the latency may be
            // fractional.
            const float framework = reference.getLatencyInSamples();
            EXPECT_GT (framework, 0.0f);
            // The hard clip and the plain limiter work without delay; only a lookahead adds its
            // window, 16 or 32 samples, on top of the oversampler.
            EXPECT_EQ (manager.latencySamples (true, c.mode, Limit::hard), framework) << c.mode;
            EXPECT_EQ (manager.latencySamples (true, c.mode, Limit::limiter), framework);
            EXPECT_EQ (manager.latencySamples (true, c.mode, Limit::lookahead16), framework + 16.0f);
            EXPECT_EQ (manager.latencySamples (true, c.mode, Limit::lookahead32), framework + 32.0f) << c.mode;
        }
        // These modes have no oversampler. Their latency stays 0 even with a lookahead limit
        // chosen, so the window is added only together with an oversampler.
        for (int mode : { (int) Mode::off, (int) Mode::adaa, -1, 12 })
        {
            EXPECT_EQ (OversamplingManager::indexForMode (mode), -1);
            EXPECT_EQ (manager.latencySamples (true, mode, Limit::lookahead32), 0.0f);
        }
        EXPECT_TRUE (OversamplingManager::isAntiAliased (Mode::adaa));
    }

    TEST (OversamplingManager, LookaheadLimiterBringsALoneSpikeToFullScaleExactlyLate)
    {
        struct Case
        {
            int limit, lookahead;
        };
        for (const auto& c : { Case{ Limit::lookahead16, 16 }, Case{ Limit::lookahead32, 32 } })
        {
            OversamplingManager manager;
            // The limiter is called directly below, so no oversampler is needed and its delay
            // stands alone.
            manager.prepare (512, 48000.0, Mode::off);
            constexpr int spike = 100;
            std::vector<float> input (300);
            // The samples alternate between 0.5 and -0.5, so a delay that is off by one shows as a
            // wrong sign. Outside the spike nothing exceeds full scale, which leaves the spike as
            // the only cause of gain reduction.
            for (size_t i = 0; i < input.size(); ++i)
                input[i] = i % 2 == 0 ? 0.5f : -0.5f;
            input[spike] = 4.0f;

            // In two blocks, split inside the window, to cross a block boundary.
            Block first ({ input.begin(), input.begin() + spike + 5 });
            Block second ({ input.begin() + spike + 5, input.end() });
            // The cut at sample 105 falls after the spike has entered at 100 and before it leaves
            // at 116 or 132, so both the delay line and the reduced gain must carry over between
            // calls.
            manager.applyClampLimit (first.channels(), 2, first.size(), c.limit);
            manager.applyClampLimit (second.channels(), 2, second.size(), c.limit);
            std::vector<float> output (first.left);
            output.insert (output.end(), second.left.begin(), second.left.end());

            const int late = spike + c.lookahead;
            // The delay line starts out silent, so the first window of output is zero.
            for (int i = 0; i < c.lookahead; ++i)
                EXPECT_EQ (output[(size_t) i], 0.0f);
            // Until the spike enters, the gain is exactly 1 and the output is the bare delayed
            // input, bit for bit.
            for (int i = c.lookahead; i < spike; ++i)
                ASSERT_EQ (output[(size_t) i], input[(size_t) (i - c.lookahead)]) << i;
            // The gain drops to 1 / 4.0 = 0.25 on the sample where the spike enters, a whole
            // window before it comes out. The samples ahead of it are therefore scaled too, and
            // the spike itself leaves at 4.0 * 0.25 = 1.
            for (int i = spike; i < late; ++i)
                ASSERT_EQ (output[(size_t) i], 0.25f * input[(size_t) (i - c.lookahead)]) << c.lookahead << ", " << i;
            EXPECT_EQ (output[(size_t) late], 1.0f);

            // Then the gain rises back by the release fraction per sample.
            const float release = 1.0f - std::exp (-1.0f / 40.0f);
            float gain = 0.25f;
            for (int i = late + 1; i < late + 60; ++i)
            {
                // The first step goes from 0.25 to about 0.2685, since 1 - exp(-1/40) is about
                // 0.0247 and the gap to 1 is 0.75.
                gain += (1.0f - gain) * release;
                ASSERT_NEAR (output[(size_t) i] / input[(size_t) (i - c.lookahead)], gain, 1.0e-5f) << i;
            }
            for (float y : output)
                ASSERT_LE (std::abs (y), 1.0f);
        }
    }

    TEST (OversamplingManager, ReleaseLimiterTakesFortySamplesPerTimeConstantAtFortyEightKilohertz)
    {
        struct Case
        {
            double rate;
            float samplesPerTimeConstant;
        };
        // The time constant is fixed in time, so its length in samples follows the rate: twice
        // 48000 gives twice 40. A rate of 0 falls back to the 40 samples of 48000.
        for (const auto& c :
             { Case{ 48000.0, 40.0f }, Case{ 96000.0, 80.0f }, Case{ 24000.0, 20.0f }, Case{ 0.0, 40.0f } })
        {
            OversamplingManager manager;
            manager.prepare (1024, c.rate, Mode::off);
            // Eight loud samples pull the gain down, and the rest, at 0.5, lie under the ceiling
            // so that the gain only recovers.
            std::vector<float> input (1024, 0.5f);
            for (int i = 0; i < 8; ++i)
                input[(size_t) i] = 3.0f;
            Block block (input);
            manager.applyClampLimit (block.channels(), 2, block.size(), Limit::limiter);

            // Without lookahead the output is not delayed, so dividing it by the input of the same
            // index gives the gain.
            const auto gainAt = [&] (int i) { return block.left[(size_t) i] / input[(size_t) i]; };
            const int from = 20, span = (int) c.samplesPerTimeConstant;
            EXPECT_LT (gainAt (7), 0.5f);
            // The missing gain, 1 - gain, shrinks by the same factor per sample. Over one time
            // constant its ratio is exp(-1) however deep the reduction was at the start, so the
            // test need not know that depth.
            EXPECT_NEAR ((1.0f - gainAt (from + span)) / (1.0f - gainAt (from)), std::exp (-1.0f), 1.0e-3f) << c.rate;
        }
    }

    TEST (OversamplingManager, AnOversamplerPickedLiveHardClipsUntilTheTickPreparedIt)
    {
        struct Case
        {
            int mode, index;
        };
        const auto input = sine (256, 1.8f);
        for (const auto& c :
             { Case{ Mode::os8, 2 }, Case{ Mode::os8Aa, 2 }, Case{ Mode::os8Linear, 4 }, Case{ Mode::os16Linear, 5 } })
        {
            OversamplingManager manager;
            manager.prepare (256, 48000.0, Mode::off);
            // Preparing with the clamp off still sets up indexes 0, 1 and 3. Indexes 2, 4 and 5
            // wait until a mode asks for them, and the cases above cover those three.
            for (int index : { 0, 1, 3 })
                EXPECT_TRUE (manager.isReady (index));
            EXPECT_FALSE (manager.isReady (c.index));
            EXPECT_EQ (manager.pendingIndex(), -1);

            // The audio side cannot wait for the oversampler, so it hard clips in the meantime.
            // Asking again on each block leaves the same single request pending.
            for (int block = 0; block < 3; ++block)
                EXPECT_EQ (processed (manager, input, true, c.mode, Limit::hard), clamped (input)) << c.mode;
            EXPECT_EQ (manager.pendingIndex(), c.index);

            // Returns the index it prepared and clears the request, so a second call finds nothing
            // to do and returns -1.
            EXPECT_EQ (manager.serveRequest(), c.index);
            EXPECT_TRUE (manager.isReady (c.index));
            EXPECT_EQ (manager.pendingIndex(), -1);
            EXPECT_EQ (manager.serveRequest(), -1);

            // Now the oversampled path runs: the block comes out late by the oversampler's latency.
            const auto output = processed (manager, input, true, c.mode, Limit::hard);
            EXPECT_NE (output, clamped (input)) << c.mode;
            EXPECT_EQ (manager.pendingIndex(), -1);
        }

        // A mode whose oversampler prepare already set up needs no request.
        OversamplingManager manager;
        manager.prepare (256, 48000.0, Mode::os8Linear);
        EXPECT_TRUE (manager.isReady (4));
        // The output does not matter here, only that processing raises no request.
        processed (manager, input, true, Mode::os8Linear, Limit::hard);
        EXPECT_EQ (manager.pendingIndex(), -1);
    }

    TEST (OversamplingManager, OversampledClipStaysWithinFullScaleAndFollowsTheInputLate)
    {
        struct Case
        {
            int mode, limit;
        };
        for (const auto& c : { Case{ Mode::os4, Limit::hard }, Case{ Mode::os16Aa, Limit::hard },
                               Case{ Mode::os2, Limit::lookahead32 }, Case{ Mode::os16Linear, Limit::lookahead16 } })
        {
            OversamplingManager manager;
            // Preparing with the tested mode makes its oversampler ready from the first block.
            // Otherwise the hard clip fallback would run and the measured lag would miss the
            // oversampler's share.
            manager.prepare (128, 48000.0, c.mode);
            // A quiet sine passes the clip untouched, so the output is the input delayed by the latency.
            const float latency = manager.latencySamples (true, c.mode, c.limit);
            std::vector<float> output;
            for (int block = 0; block < 16; ++block)
            {
                // The offset of 128 * block joins the pieces into one unbroken sine; a jump in
                // phase at each block would spoil the lag search.
                const auto piece = processed (manager, sine (128, 0.5f, 0.01f, 128 * block), true, c.mode, c.limit);
                output.insert (output.end(), piece.begin(), piece.end());
            }
            int best = 0;
            double bestScore = -1.0e9;
            const auto reference = sine (2048, 0.5f, 0.01f);
            // Finds the delay as the lag at which output and reference multiply to the largest
            // sum. The sine repeats every 100 samples, so lags 0 to 99 cover one period without a
            // second match. Starting at 500 skips the start-up of the filters and keeps i - lag
            // inside the reference.
            for (int lag = 0; lag < 100; ++lag)
            {
                double score = 0.0;
                for (int i = 500; i < 1800; ++i)
                    score += (double) output[(size_t) i] * reference[(size_t) (i - lag)];
                if (score > bestScore)
                    bestScore = score, best = lag;
            }
            // The lag found is a whole number while the latency may be fractional, hence the
            // tolerance of one sample.
            EXPECT_NEAR ((float) best, latency, 1.0f) << c.mode << " " << c.limit;

            // A loud block never leaves full scale with the hard clip after it.
            if (c.limit == Limit::hard)
            {
                for (float y : processed (manager, sine (128, 4.0f), true, c.mode, c.limit))
                    ASSERT_LE (std::abs (y), 1.0f);
            }
        }
    }

    TEST (OversamplingManager, AdaaKeepsRunningOneBlockAfterTheLastOverAndThenUnprimes)
    {
        OversamplingManager manager;
        manager.prepare (64, 48000.0, Mode::adaa);
        const auto loud = sine (64, 1.5f, 0.05f);
        // Stays below full scale and continues the phase of the loud block, so no sample of it
        // needs clipping.
        const auto quiet = sine (64, 0.9f, 0.05f, 64);

        const auto first = processed (manager, loud, true, Mode::adaa, Limit::hard);
        EXPECT_NE (first, clamped (loud)); // the anti-aliased mean, half a sample late
        for (float y : first)
            ASSERT_LE (std::abs (y), 1.0f);

        const auto second = processed (manager, quiet, true, Mode::adaa, Limit::hard);
        // The block before went over, so the averaging still runs on this one although nothing in
        // it clips.
        EXPECT_NE (second, quiet);
        // Below full scale the clip's antiderivative is x * x / 2, and its difference over a step,
        // divided by the step, is the mean of the two neighbouring samples.
        EXPECT_NEAR (second[10], 0.5f * (quiet[9] + quiet[10]), 1.0e-6f);

        // No sample of the last block went over, so this one passes bit for bit, without the
        // averaging.
        EXPECT_EQ (processed (manager, quiet, true, Mode::adaa, Limit::hard), quiet);
    }

    TEST (OversamplingManager, RendersAndSwitchesModesWithoutAllocating)
    {
        OversamplingManager manager;
        manager.prepare (512, 48000.0, Mode::off);
        // The buffers are made before the guard starts, so that only allocations made by the
        // manager are counted.
        Block block (sine (512, 2.0f));
        std::vector<float> longer (2048, 0.7f);
        float* longChannels[] = { longer.data(), longer.data() };
        {
            test::ScopedAllocationGuard guard;
            for (int pass = 0; pass < 40; ++pass)
            {
                // The mode changes on every pass, the limit on every third, and every seventh pass
                // turns the ceiling off, so switches fall at varying combinations.
                const int mode = pass % OversamplingManager::numClampModes;
                const int limit = (pass / 3) % OversamplingManager::numClampLimits;
                manager.process (block.channels(), 2, block.size(), pass % 7 != 0, mode, limit);
            }
            // The block is four times the prepared 512 samples and mono, so a size larger than
            // announced must also be handled without growing a buffer.
            manager.process (longChannels, 1, 2048, true, Mode::os16, Limit::lookahead32);
            manager.reset();
            manager.resetLimiter();
            // Read while the guard is still in scope, before other code can add to the count.
            EXPECT_EQ (guard.count(), 0u);
        }
        // Index 2 is the lowest one that preparing with the clamp off leaves unready.
        EXPECT_GE (manager.pendingIndex(), 2); // some unprepared mode was asked for
    }

    TEST (OversamplingManager, TheTickPreparesOversamplersWhileAudioRuns)
    {
        OversamplingManager manager;
        manager.prepare (256, 48000.0, Mode::off);
        std::atomic<bool> stop{ false };
        std::thread audio (
            [&]
            {
                Block block (sine (256, 1.5f));
                int pass = 0;
                while (!stop.load())
                {
                    // Four blocks of one mode and then four of the other, so each unready
                    // oversampler is asked for again even if the other request took the slot.
                    const int mode = (pass++ / 4) % 2 == 0 ? Mode::os8Aa : Mode::os16Linear;
                    manager.process (block.channels(), 2, block.size(), true, mode, Limit::lookahead16);
                    // A failed assert returns from the lambda and not from the test, so the audio
                    // thread ends and can still be joined.
                    for (float y : block.left)
                        ASSERT_LE (std::abs (y), 1.0f);
                }
            });
        // The tick's side: it serves what the audio side asks for until both modes are ready.
        test::waitUntil (
            [&manager]
            {
                // A call serves one request at most, so it is repeated until the audio thread has
                // asked for both modes and both are ready.
                manager.serveRequest();
                return manager.isReady (2) && manager.isReady (5);
            });
        // Must be set before the join, or the audio loop would run on and the join would not
        // return.
        stop = true;
        audio.join();
        EXPECT_TRUE (manager.isReady (2));
        EXPECT_TRUE (manager.isReady (5));
    }
} // namespace
} // namespace shaper
