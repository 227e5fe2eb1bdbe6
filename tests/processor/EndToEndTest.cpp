/*
 * Runs whole blocks through the processor and compares the samples with values worked out in the
 * test. One test expects untouched output, one a hard clamp at the input clip level, and one an
 * oversampled clip delayed by the reported latency. Parameters are set before prepare, and each
 * block continues the signal where the previous one ended by passing index * block as the start
 * offset.
 */
#include "AudioServicesFixture.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using EndToEndTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    // ASSERT_EQ leaves only this helper on the first differing sample, so the calling test goes on
    // with its next block. Exact equality is intended: a gain of nearly one would already fail.
    void expectBitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "channel " << channel << " sample " << i;
    }

    TEST_F (EndToEndTest, PassThroughShortcutIsBitForBitWithBothClipsOff)
    {
        set ("inClipOn", 0.0f);
        set ("outClipOn", 0.0f);
        set ("osFactor", 0.0f);
        set ("ceilLevel", 0.0f);
        prepare (rate, block);

        for (int index = 0; index < 6; ++index)
        {
            auto buffer = makeSignal (channelsWithSidechain, block, index * block);
            // Far beyond full scale: nothing may touch it.
            buffer.applyGain (0, 0, block, 8.0f);
            // The copy is taken after the gain, because process overwrites the buffer in place.
            const auto input = buffer;
            process (buffer);
            expectBitIdentical (buffer, input);
            // The first block has to be bit-identical too, but the shortcut itself is only
            // required from the second block on.
            if (index >= 1)
            {
                EXPECT_TRUE (processor->audioEngine().didPassThrough()) << "block " << index;
            }
        }
    }

    TEST_F (EndToEndTest, InputClipAtMinusSixDecibelsWithoutKneeClampsTheSine)
    {
        set ("inClipDb", -6.0f);
        set ("inClipKnee", 0.0f);
        set ("osFactor", 0.0f);
        prepare (rate, block);
        // Decibels to linear gain: 10 to the power of -6/20 is about 0.501187, so a sine peak of
        // 1.0 must come out at that value.
        const float ceiling = std::pow (10.0f, -6.0f / 20.0f);
        ASSERT_NEAR (ceiling, 0.501187f, 1.0e-6f);

        for (int index = 0; index < 8; ++index)
        {
            auto buffer = makeSine (block, rate, 1000.0, 1.0f, index * block);
            const auto input = buffer;
            process (buffer);
            EXPECT_FALSE (processor->audioEngine().didPassThrough());
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    ASSERT_NEAR (buffer.getSample (channel, i),
                                 juce::jlimit (-ceiling, ceiling, input.getSample (channel, i)), 1.0e-6f)
                        << "block " << index << " channel " << channel << " sample " << i;
        }
    }

    TEST_F (EndToEndTest, OversampledClipLinesUpWithItsReferenceAtTheReportedLatency)
    {
        for (int osFactor : { 2, 3 }) // 4x, 8x
        {
            SCOPED_TRACE (osFactor);
            // Each factor gets a new processor, so no filter state or latency carries over from
            // the previous one. After the swap, fresh owns the old processor and deletes it at the
            // end of the iteration.
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("inClipDb", -6.0f);
            set ("osFactor", (float) osFactor);
            prepare (rate, block);
            const float ceiling = std::pow (10.0f, -6.0f / 20.0f);

            std::vector<float> output, reference;
            for (int index = 0; index < 20; ++index)
            {
                auto buffer = makeSine (block, rate, 1000.0, 1.0f, index * block);
                // The reference is clipped without oversampling or delay, and must be taken before
                // process overwrites the input.
                for (int i = 0; i < block; ++i)
                    reference.push_back (juce::jlimit (-ceiling, ceiling, buffer.getSample (0, i)));
                process (buffer);
                for (int i = 0; i < block; ++i)
                    output.push_back (buffer.getSample (0, i));
            }

            const int latency = processor->telemetry().reportedLatency.load();
            EXPECT_GT (latency, 0);

            // A 1 kHz sine repeats every 48 samples, so the search stays inside one period.
            int bestLag = -1;
            double bestScore = -1.0e30;
            // Skips the first four blocks, 1920 samples, so that start-up does not affect the
            // score. It also keeps the index in range: with the largest lag of 47 the lowest
            // reference index is 1873.
            const size_t start = 4 * block;
            for (int lag = 0; lag < 48; ++lag)
            {
                double score = 0.0;
                // Correlation of the output with the reference shifted by lag. The sum is largest
                // where the two line up, even though the oversampled clip does not match the
                // reference sample for sample.
                for (size_t i = start; i < output.size(); ++i)
                    score += (double) output[i] * (double) reference[i - (size_t) lag];
                if (score > bestScore)
                {
                    bestScore = score;
                    bestLag = lag;
                }
            }
            // Holds only for a reported latency of 1 to 47 samples, because a longer one lies
            // outside the search.
            EXPECT_EQ (bestLag, latency);
        }
    }

} // namespace
} // namespace shaper::test
