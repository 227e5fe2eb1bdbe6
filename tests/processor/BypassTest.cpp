#include "support/ProcessorFixture.h"

#include <memory>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int channels = 4;
    constexpr int blockSize = 100;
    constexpr int fadeLength441 = 441; // 10 ms at 44.1 kHz
    constexpr float tolerance = 1.0e-4f;

    // Feeds one continuous signal through the processor block by block and records what came out,
    // so that every output sample can be compared with the input history.
    class BypassTest : public ProcessorFixture
    {
    protected:
        void run (int numBlocks, bool bypassed)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                auto buffer = makeSignal (channels, blockSize, position);
                for (int i = 0; i < blockSize; ++i)
                    input.push_back (buffer.getSample (0, i));

                if (bypassed)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);

                for (int i = 0; i < blockSize; ++i)
                    output.push_back (buffer.getSample (0, i));

                position += blockSize;
            }
        }

        float delayedInput (int n, int latency) const
        {
            return n - latency >= 0 ? input[(size_t) (n - latency)] : 0.0f;
        }

        int position = 0;
        std::vector<float> input, output;
    };

    TEST_F (BypassTest, WaitsForTheLatencyThenCrossfadesToTheAlignedInputAndBack)
    {
        constexpr int latency = 300;
        prepare (44100.0, 512);
        processor->setAdditionalLatencyForTesting (latency);

        run (5, false);  // samples 0..499 processed
        run (9, true);   // engage at 500: blocks 500, 600, 700 wait; the fade starts at 800; fully
                         // bypassed from block 1300 on
        run (12, false); // release at 1400: dry until the renderer has run 300 samples, fade from 1700

        auto expectedAt = [&] (int n) -> float
        {
            const float in = input[(size_t) n];
            const float dry = delayedInput (n, latency);
            if (n < 800)
                return in;
            if (n < 800 + fadeLength441)
            {
                const float p = (float) (n - 800 + 1) / (float) fadeLength441;
                return in + (dry - in) * p;
            }
            if (n < 1700)
                return dry;
            if (n < 1700 + fadeLength441)
            {
                const float p = 1.0f - (float) (n - 1700 + 1) / (float) fadeLength441;
                return in + (dry - in) * p;
            }
            return in;
        };

        for (int n = 0; n < (int) output.size(); ++n)
            ASSERT_NEAR (output[(size_t) n], expectedAt (n), tolerance) << "sample " << n;

        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 0.0f);
    }

    TEST_F (BypassTest, WithoutLatencyTheFadeStartsAtOnceBothWays)
    {
        prepare (44100.0, 512);
        run (1, false);
        run (1, true);
        EXPECT_NEAR (processor->getBypassState().fadePosition.load (std::memory_order_relaxed),
                     (float) blockSize / fadeLength441, 1.0e-5f);
        run (4, true);
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 1.0f);
        run (1, false);
        EXPECT_NEAR (processor->getBypassState().fadePosition.load (std::memory_order_relaxed),
                     1.0f - (float) blockSize / fadeLength441, 1.0e-5f);
        run (4, false);
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 0.0f);

        for (size_t n = 0; n < output.size(); ++n)
            ASSERT_NEAR (output[n], input[n], tolerance);
    }

    TEST_F (BypassTest, OversizeBlockSwitchesAtOnceToTheDelayedInput)
    {
        constexpr int latency = 300;
        constexpr int oversize = 4096;
        prepare (44100.0, 512);
        processor->setAdditionalLatencyForTesting (latency);

        auto first = makeSignal (channels, 512);
        processor->processBlock (first, midi);

        auto buffer = makeSignal (channels, oversize, 512);
        const auto in = buffer;
        processor->processBlockBypassed (buffer, midi);

        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 1.0f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < oversize; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), i >= latency ? in.getSample (channel, i - latency) : 0.0f)
                    << "channel " << channel << " sample " << i;

        // Releasing with an oversize block also switches at once.
        auto release = makeSignal (channels, oversize, 512 + oversize);
        const auto releaseIn = release;
        processor->processBlock (release, midi);
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 0.0f);
        EXPECT_EQ (release.getSample (0, 17), releaseIn.getSample (0, 17));
    }

    // Behind an oversampler the processed signal first meets the dry signal as the wet path
    // carries it (on a chain that changes nothing, the processed signal itself: no comb while they
    // blend), which then hands over to the input delayed by the latency, each over 10 ms.
    TEST_F (BypassTest, TheProcessedSignalMeetsTheDryInItsOwnPhaseThenHandsOverToTheDelayedInput)
    {
        std::unique_ptr<ShaperAudioProcessor> reference (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        for (auto* instance : { processor.get(), reference.get() })
        {
            auto* factor = instance->parameters().getParameter ("osFactor");
            factor->setValueNotifyingHost (factor->convertTo0to1 (3.0f)); // 8x
            instance->prepareToPlay (44100.0, 512);
        }
        std::vector<float> wet;
        const auto both = [&] (int numBlocks, bool bypassed)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                auto buffer = makeSignal (channels, blockSize, position);
                reference->processBlock (buffer, midi);
                for (int i = 0; i < blockSize; ++i)
                    wet.push_back (buffer.getSample (0, i));
                run (1, bypassed);
            }
        };
        both (20, false);
        const int latency = processor->getLatencySamples();
        ASSERT_GT (latency, 0);
        ASSERT_LT (latency, blockSize);
        both (14, true); // the first bypassed block waits for the latency, the fade starts with the next

        const int start = 21 * blockSize;
        for (int n = start; n < start + fadeLength441; ++n)
            ASSERT_NEAR (output[(size_t) n], wet[(size_t) n], tolerance) << "sample " << n;
        // Each fade may take a sample more where its steps fall short of 1 by a rounding.
        const int middle = start + fadeLength441 + fadeLength441 / 2;
        EXPECT_NEAR (output[(size_t) middle], 0.5f * (wet[(size_t) middle] + delayedInput (middle, latency)), 5.0e-3f);
        for (int n = start + 2 * fadeLength441 + 2; n < (int) output.size(); ++n)
            ASSERT_NEAR (output[(size_t) n], delayedInput (n, latency), tolerance) << "sample " << n;
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 1.0f);
        EXPECT_EQ (processor->getBypassState().dryHandOver, 1.0f);
    }

    TEST_F (BypassTest, BeforeTheFirstBlockBypassSwitchesImmediately)
    {
        prepare (44100.0, 512);
        run (1, true);
        EXPECT_EQ (processor->getBypassState().fadePosition.load (std::memory_order_relaxed), 1.0f);
    }

} // namespace
} // namespace shaper::test
