#include "AudioServicesFixture.h"

#include "support/AllocationGuard.h"

namespace shaper::test
{
namespace
{
    using ClipDetailScratchTest = AudioServicesFixture;
    constexpr int block = 256;

    const ClipDetailScratch& scratchInUse (const ShaperAudioProcessor& processor)
    {
        const auto* scratch = processor.audioEngine().oversamplers().currentWorkBuffers();
        EXPECT_NE (scratch, nullptr);
        return *scratch;
    }

    // Prepare sizes the scratch for what can run before the next build: 16x, or the chosen 32x or
    // 64x, which prepare builds itself; never 64x on the chance that it is chosen later.
    TEST_F (ClipDetailScratchTest, PrepareSizesItForTheFactorsThatCanRunBeforeTheNextBuild)
    {
        struct Case
        {
            float osFactor;
            int samples;
            int sets; // a chosen 32x or 64x adds its set to the 16x one
        };
        for (const auto& [osFactor, samples, sets] :
             { Case{ 0.0f, 16 * block, 1 }, Case{ 3.0f, 16 * block, 1 }, Case{ 4.0f, 16 * block, 1 },
               Case{ 5.0f, 32 * block, 2 }, Case{ 6.0f, 64 * block, 2 } })
        {
            SCOPED_TRACE (osFactor);
            set ("quality", 8.0f); // Custom: the tick leaves the detail settings alone
            set ("osFactor", osFactor);
            prepare (48000.0, block);
            const auto& scratch = scratchInUse (*processor);
            EXPECT_EQ (scratch.capacity(), samples);
            for (const auto* buffer : { &scratch.inputDetail, &scratch.outputDetail })
            {
                EXPECT_EQ (buffer->getNumChannels(), 2);
                EXPECT_EQ (buffer->getNumSamples(), samples);
            }
            EXPECT_EQ (scratch.outputWeights.size(), (size_t) samples);
            EXPECT_EQ (processor->audioEngine().oversamplers().workBufferSetCount(), sets);
        }
    }

    // Chosen while running, 64x waits for the tick's build; the build makes the larger scratch
    // before the oversampler is ready, and the first 64x block writes its detail to the end of it
    // without allocating.
    TEST_F (ClipDetailScratchTest, ABuiltFactorFindsAScratchThatHoldsItsBlock)
    {
        set ("quality", 8.0f);
        set ("outDpOn", 1.0f);
        set ("inDpOn", 1.0f);
        prepare (48000.0, block);
        tick();
        auto buffer = makeSine (block, 48000.0, 440.0, 0.9f);
        process (buffer);

        set ("osFactor", 6.0f);
        process (buffer);
        const auto& set = processor->audioEngine().oversamplers();
        ASSERT_EQ (set.currentIndex, 3) << "16x carries the audio until the tick has built 64x";
        EXPECT_EQ (scratchInUse (*processor).capacity(), 16 * block);

        tick();
        ASSERT_TRUE (set.isReady (5, false));
        const auto& grown = scratchInUse (*processor);
        ASSERT_GE (grown.capacity(), 64 * block);
        EXPECT_EQ (set.workBufferSetCount(), 2) << "the 16x set stays until the next prepare";

        {
            const ScopedAllocationGuard guard;
            process (buffer);
        }
        ASSERT_EQ (set.currentIndex, 5);
        for (const auto* weights : { &grown.inputWeights, &grown.outputWeights })
            EXPECT_GT ((*weights)[64 * block - 1], 0.0f) << "the last oversampled sample has its weight";
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

} // namespace
} // namespace shaper::test
