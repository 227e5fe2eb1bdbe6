#include "processor/audio/PhasedDryPath.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 64;

    // A recursive route with a long memory (a one-pole low-pass per channel), counting its clears:
    // what it gives depends on every sample it has seen since it was last cleared.
    struct OnePoleRoute final : PhasedDryPath::Route
    {
        void clearRoute() noexcept override
        {
            state = {};
            ++clears;
        }
        void runRoute (float* const* channels, int numChannels, int numSamples, bool) noexcept override
        {
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    state[(size_t) channel] = channels[channel][i] + 0.95f * state[(size_t) channel];
                    channels[channel][i] = 0.05f * state[(size_t) channel];
                }
        }
        std::array<float, 2> state{};
        int clears = 0;
    };

    struct IdentityRoute final : PhasedDryPath::Route
    {
        void clearRoute() noexcept override {}
        void runRoute (float* const*, int, int, bool) noexcept override {}
    };

    juce::AudioBuffer<float> noiseBlock (int index)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::Random random (index + 1);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    struct ComebackCase
    {
        const char* name;
        int delay;
        int heldBlocks;
        int clearedAt; // the block before which the wet path's filters were cleared, or -1
    };

    // One path routes every block, the other keeps only the input while no one listens and routes
    // again later: from the block it comes back on, the two give the same samples, with a delay
    // after the route, after a hold longer than the settling stretch, and when the route was
    // cleared during the hold (the replay starts there).
    TEST (PhasedDryPath, ARouteThatComesBackStandsAsIfItHadRunAllAlong)
    {
        const ComebackCase cases[] = {
            { "no delay, a short hold", 0, 8, -1 },
            { "a delay of 100, a short hold", 100, 8, -1 },
            { "a delay of 100, a hold past the settling stretch", 100, 3 * PhasedDryPath::settleSamples / block, -1 },
            { "a delay of 100, the route cleared during the hold", 100, 3 * PhasedDryPath::settleSamples / block, 80 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            PhasedDryPath steady, comeback;
            OnePoleRoute steadyRoute, comebackRoute;
            for (auto* path : { &steady, &comeback })
                path->prepare (rate, block, 1000);

            int index = 0;
            const auto step = [&] (bool comebackListens)
            {
                if (index == c.clearedAt)
                {
                    steady.noteRouteCleared();
                    comeback.noteRouteCleared();
                }
                const auto input = noiseBlock (index++);
                steady.keep (input, 2, block);
                comeback.keep (input, 2, block);
                steady.render (steadyRoute, c.delay);
                if (comebackListens)
                    comeback.render (comebackRoute, c.delay);
                else
                    comeback.sitOut();
            };
            for (int n = 0; n < c.heldBlocks; ++n)
                step (false);
            for (int n = 0; n < 8; ++n)
            {
                step (true);
                ASSERT_TRUE (comeback.hasAligned());
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block; ++i)
                        ASSERT_EQ (comeback.aligned (channel)[i], steady.aligned (channel)[i])
                            << "block " << index << " sample " << i;
            }
            EXPECT_EQ (comebackRoute.clears, 1) << "cleared once, as it came back";
            EXPECT_TRUE (comeback.isRunning());
        }
    }

    // The aligned dry is the routed input `delay` samples late, across blocks; what lies before
    // the first kept sample, or before a forget, is silence.
    TEST (PhasedDryPath, TheAlignedDryIsTheRoutedInputDelayedWithSilenceBeforeWhatWasKept)
    {
        constexpr int delay = 10;
        PhasedDryPath path;
        IdentityRoute route;
        path.prepare (rate, block, 100);
        std::vector<float> input, aligned;
        for (int n = 0; n < 6; ++n)
        {
            if (n == 3)
                path.forget();
            const auto buffer = noiseBlock (n);
            path.keep (buffer, 2, block);
            path.render (route, delay);
            ASSERT_TRUE (path.hasAligned());
            for (int i = 0; i < block; ++i)
            {
                input.push_back (buffer.getSample (1, i));
                aligned.push_back (path.aligned (1)[i]);
            }
        }
        for (int n = 0; n < (int) aligned.size(); ++n)
        {
            const int source = n - delay;
            const bool kept = source >= 0 && (n < 3 * block || source >= 3 * block);
            ASSERT_EQ (aligned[(size_t) n], kept ? input[(size_t) source] : 0.0f) << "sample " << n;
        }

        path.sitOut();
        EXPECT_FALSE (path.hasAligned());
        EXPECT_FALSE (path.isRunning());
    }

    // Rings prepared for a delay carry it whole: an impulse comes out exactly that late, however
    // short the rings are, and a longer delay is held to it.
    TEST (PhasedDryPath, RingsPreparedForADelayCarryItWhole)
    {
        struct DelayCase
        {
            int prepared, asked, heard;
        };
        const DelayCase cases[] = { { 0, 0, 0 },          { 1, 1, 1 },       { 1956, 1956, 1956 },
                                    { 1956, 1957, 1956 }, { 300, 299, 299 }, { 16384, 16384, 16384 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.prepared << " " << c.asked);
            PhasedDryPath path;
            path.prepare (rate, block, c.prepared);
            IdentityRoute route;
            int heardAt = -1;
            const int blocks = (c.heard + PhasedDryPath::settleSamples) / block + 3;
            for (int index = 0; index < blocks; ++index)
            {
                juce::AudioBuffer<float> input (2, block);
                input.clear();
                if (index == 0)
                    input.setSample (0, 0, 1.0f);
                path.keep (input, 2, block);
                path.render (route, c.asked);
                ASSERT_TRUE (path.hasAligned());
                for (int i = 0; i < block; ++i)
                    if (path.aligned (0)[i] != 0.0f)
                    {
                        EXPECT_EQ (path.aligned (0)[i], 1.0f);
                        EXPECT_EQ (heardAt, -1) << "heard twice";
                        heardAt = index * block + i;
                    }
            }
            EXPECT_EQ (heardAt, c.heard);
        }
    }

    // The mix glides its two gains over 50 ms as the framework's mixer (linear rule) does: the
    // same samples to within rounding, through a change of the proportion and back to full wet,
    // where the gains settle.
    TEST (PhasedDryPath, TheMixGlidesItsGainsAsTheFrameworksMixer)
    {
        PhasedDryPath path;
        IdentityRoute route;
        path.prepare (rate, block, 0);
        juce::dsp::DryWetMixer<float> mixer;
        mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
        mixer.prepare ({ rate, (juce::uint32) block, 2 });

        EXPECT_TRUE (path.mixSettledAtFullWet());
        for (int n = 0; n < 200; ++n)
        {
            const float wet = n < 60 ? 0.3f : 1.0f;
            path.setWetProportion (wet);
            mixer.setWetMixProportion (wet);
            const auto dry = noiseBlock (n);
            auto ours = noiseBlock (1000 + n);
            auto theirs = ours;
            path.keep (dry, 2, block);
            path.render (route, 0);
            path.mixInto (ours.getArrayOfWritePointers(), 2, block);
            mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (dry));
            auto wetBlock = juce::dsp::AudioBlock<float> (theirs);
            mixer.mixWetSamples (wetBlock);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < ours.getNumSamples(); ++i)
                    ASSERT_NEAR (ours.getSample (channel, i), theirs.getSample (channel, i), 1.0e-6f)
                        << "block " << n << " sample " << i;
            if (n == 30)
            {
                EXPECT_FALSE (path.mixSettledAtFullWet());
            }
        }
        EXPECT_TRUE (path.mixSettledAtFullWet());
    }

    TEST (PhasedDryPath, KeepingRoutingAndMixingAllocateNothing)
    {
        PhasedDryPath path;
        OnePoleRoute route;
        path.prepare (rate, block, 1000);
        std::vector<juce::AudioBuffer<float>> inputs;
        for (int n = 0; n < 80; ++n)
            inputs.push_back (noiseBlock (n));
        auto wet = noiseBlock (500);

        const ScopedAllocationGuard guard;
        path.setWetProportion (0.5f);
        for (int n = 0; n < 80; ++n)
        {
            path.keep (inputs[(size_t) n], 2, block);
            if (n % 20 < 10)
                path.sitOut();
            else
            {
                path.render (route, 300);
                path.mixInto (wet.getArrayOfWritePointers(), 2, block);
            }
            if (n == 50)
                path.forget();
        }
        path.resetMix();
    }

} // namespace
} // namespace shaper::test
