#include "processor/OversamplerSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace shaper::test
{
namespace
{
    constexpr int maxBlock = 128;

    // A loud tone with noise, a tail that decays below the state-snapping threshold, and blocks of
    // silence, in blocks of several sizes, so that the state carries across uneven block edges.
    float signalAt (int channel, int index)
    {
        const float tone = std::sin (0.0731f * (float) index * (float) (channel + 1));
        const float noise = (float) ((index * 7919 + channel * 104729) % 2003) / 2003.0f - 0.5f;
        const float envelope = index < 600 ? 0.9f : std::pow (0.95f, (float) (index - 600));
        return index > 1400 && index < 1500 ? 0.0f : envelope * (0.8f * tone + 0.2f * noise);
    }

    constexpr int blockSizes[] = { 128, 1, 37, 64, 3, 128, 100, 17, 128, 128, 5, 90, 128, 128, 128, 77 };

    // Runs the framework's chain and the engine's side by side, bending the upsampled block alike
    // (as the stage grid would), and asks for identical bits at the high rate and at the output.
    void expectSameSamples (int stages, int numChannels)
    {
        ASSERT_TRUE (numChannels == 1 || numChannels == 2) << numChannels;
        auto framework = makeOversampling (stages, maxBlock, numChannels);
        auto engine = makeIirOversampler (stages, maxBlock);
        ASSERT_EQ (engine->getLatencyInSamples(), framework->getLatencyInSamples());

        juce::AudioBuffer<float> frameworkBuffer (numChannels, maxBlock), engineBuffer (numChannels, maxBlock);
        int position = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << "stages " << stages << ", channels " << numChannels << ", pass "
                                                 << pass << ", sample " << position);
                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        frameworkBuffer.setSample (channel, i, signalAt (channel, position + i));
                        engineBuffer.setSample (channel, i, signalAt (channel, position + i));
                    }
                position += blockSize;

                auto frameworkBlock =
                    juce::dsp::AudioBlock<float> (frameworkBuffer).getSubBlock (0, (size_t) blockSize);
                auto engineBlock = juce::dsp::AudioBlock<float> (engineBuffer).getSubBlock (0, (size_t) blockSize);
                auto frameworkUp = framework->processSamplesUp (frameworkBlock);
                auto engineUp = engine->processSamplesUp (engineBlock);
                ASSERT_EQ (engineUp.getNumSamples(), frameworkUp.getNumSamples());
                // The engine's later stages always run two channels; the caller's come first.
                ASSERT_EQ (frameworkUp.getNumChannels(), (size_t) numChannels);
                ASSERT_GE (engineUp.getNumChannels(), frameworkUp.getNumChannels());

                for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
                {
                    for (size_t i = 0; i < engineUp.getNumSamples(); ++i)
                    {
                        ASSERT_EQ (engineUp.getSample ((int) channel, (int) i),
                                   frameworkUp.getSample ((int) channel, (int) i))
                            << "up, channel " << channel << ", sample " << i;
                        const float bent = std::tanh (2.0f * frameworkUp.getSample ((int) channel, (int) i));
                        frameworkUp.setSample ((int) channel, (int) i, bent);
                        engineUp.setSample ((int) channel, (int) i, bent);
                    }
                }

                framework->processSamplesDown (frameworkBlock);
                engine->processSamplesDown (engineBlock);
                for (int channel = 0; channel < numChannels; ++channel)
                    ASSERT_EQ (std::memcmp (engineBuffer.getReadPointer (channel),
                                            frameworkBuffer.getReadPointer (channel),
                                            sizeof (float) * (size_t) blockSize),
                               0)
                        << "down, channel " << channel;
            }

            // The second pass starts from cleared states on both sides.
            framework->reset();
            engine->reset();
            position = 0;
        }
    }

    TEST (IirOversamplerTest, GivesTheFrameworkChainsSamplesBitForBitInStereo)
    {
        for (int stages = 1; stages <= OversamplerSet::numFactors; ++stages)
            expectSameSamples (stages, 2);
    }

    TEST (IirOversamplerTest, GivesTheFrameworkChainsSamplesBitForBitInMono)
    {
        for (int stages = 1; stages <= OversamplerSet::numFactors; ++stages)
            expectSameSamples (stages, 1);
    }

    // A twin working in its oversampler's stage buffers, each running its whole round trip in
    // turn on its own signal as the wet block and the dry route do, gives the samples of a chain
    // with buffers of its own: what a block leaves in a stage buffer is never read again.
    void expectSharedBuffersChangeNothing (int stages, int numChannels)
    {
        auto wet = makeIirOversampler (stages, maxBlock);
        auto dry = makeIirOversampler (stages, maxBlock, wet.get());
        ASSERT_TRUE (dry->sharesBuffersWith (*wet));
        auto wetAlone = makeIirOversampler (stages, maxBlock);
        auto dryAlone = makeIirOversampler (stages, maxBlock);
        ASSERT_FALSE (dryAlone->sharesBuffersWith (*wetAlone));

        juce::AudioBuffer<float> buffers[4];
        for (auto& buffer : buffers)
            buffer.setSize (numChannels, maxBlock);
        IirOversampler* chains[4] = { wet.get(), dry.get(), wetAlone.get(), dryAlone.get() };

        int position = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << "stages " << stages << ", channels " << numChannels << ", pass "
                                                 << pass << ", sample " << position);
                for (int chain = 0; chain < 4; ++chain)
                {
                    // The two pairs carry different signals (the dry one reversed in time and
                    // quieter), bent differently at the high rate.
                    const bool isDry = chain % 2 == 1;
                    for (int channel = 0; channel < numChannels; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            buffers[chain].setSample (channel, i,
                                                      isDry ? 0.5f * signalAt (channel, 3000 - position - i)
                                                            : signalAt (channel, position + i));
                    auto block = juce::dsp::AudioBlock<float> (buffers[chain]).getSubBlock (0, (size_t) blockSize);
                    auto up = chains[chain]->processSamplesUp (block);
                    for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
                        for (size_t i = 0; i < up.getNumSamples(); ++i)
                            up.setSample ((int) channel, (int) i,
                                          std::tanh ((isDry ? 3.0f : 2.0f) * up.getSample ((int) channel, (int) i)));
                    chains[chain]->processSamplesDown (block);
                }
                position += blockSize;

                for (int chain = 0; chain < 2; ++chain)
                    for (int channel = 0; channel < numChannels; ++channel)
                        ASSERT_EQ (std::memcmp (buffers[chain].getReadPointer (channel),
                                                buffers[chain + 2].getReadPointer (channel),
                                                sizeof (float) * (size_t) blockSize),
                                   0)
                            << (chain == 0 ? "wet" : "dry") << ", channel " << channel;
            }

            // A reset of one of the sharing pair clears the buffers under the other as well.
            dry->reset();
            dryAlone->reset();
            position = 0;
        }
    }

    TEST (IirOversamplerTest, ATwinInItsOversamplersBuffersGivesTheSamplesOfOneWithItsOwn)
    {
        for (const int numChannels : { 2, 1 })
            for (int stages = 1; stages <= OversamplerSet::numFactors; ++stages)
                expectSharedBuffersChangeNothing (stages, numChannels);
    }

    TEST (IirOversamplerTest, ADonorOfAnotherShapeLendsNoBuffers)
    {
        auto donor = makeIirOversampler (3, maxBlock);
        EXPECT_FALSE (makeIirOversampler (2, maxBlock, donor.get())->sharesBuffersWith (*donor));
        EXPECT_FALSE (makeIirOversampler (3, maxBlock / 2, donor.get())->sharesBuffersWith (*donor));
        EXPECT_TRUE (makeIirOversampler (3, maxBlock, donor.get())->sharesBuffersWith (*donor));
    }

    // The dry path's twin of every normal oversampler lives in its oversampler's stage buffers.
    TEST (OversamplerSetTest, EveryNormalTwinWorksInItsOversamplersBuffers)
    {
        OversamplerSet set;
        for (int index = 0; index < OversamplerSet::numFactors; ++index)
        {
            set.buildNormal (index, maxBlock);
            const auto* wet = dynamic_cast<const IirOversampler*> (set.get (index, false));
            const auto* dry = dynamic_cast<const IirOversampler*> (set.twin (index, false));
            ASSERT_NE (wet, nullptr) << index;
            ASSERT_NE (dry, nullptr) << index;
            EXPECT_NE (wet, dry) << index;
            EXPECT_TRUE (dry->sharesBuffersWith (*wet)) << index;
        }
    }

    // The high-quality chains take a mono bus's block through their two-channel scratch: its one
    // channel comes out as the first channel of a stereo block that carries it on both sides.
    TEST (FrameworkOversamplerTest, AMonoBlockComesOutAsTheFirstChannelOfAStereoOne)
    {
        constexpr double rate = 48000.0;
        for (const int filterType : { 0, 1, 2 })
            for (int stages = 1; stages <= 3; ++stages)
            {
                FrameworkOversampler mono (makeHqOversampling (stages, maxBlock, filterType, rate), maxBlock);
                FrameworkOversampler stereo (makeHqOversampling (stages, maxBlock, filterType, rate), maxBlock);
                juce::AudioBuffer<float> monoBuffer (1, maxBlock), stereoBuffer (2, maxBlock);
                int position = 0;
                for (const int blockSize : blockSizes)
                {
                    SCOPED_TRACE (testing::Message()
                                  << "filter " << filterType << ", stages " << stages << ", sample " << position);
                    for (int i = 0; i < blockSize; ++i)
                    {
                        monoBuffer.setSample (0, i, signalAt (0, position + i));
                        for (int channel = 0; channel < 2; ++channel)
                            stereoBuffer.setSample (channel, i, signalAt (0, position + i));
                    }
                    position += blockSize;

                    auto monoBlock = juce::dsp::AudioBlock<float> (monoBuffer).getSubBlock (0, (size_t) blockSize);
                    auto stereoBlock = juce::dsp::AudioBlock<float> (stereoBuffer).getSubBlock (0, (size_t) blockSize);
                    auto monoUp = mono.processSamplesUp (monoBlock);
                    auto stereoUp = stereo.processSamplesUp (stereoBlock);
                    ASSERT_EQ (monoUp.getNumSamples(), stereoUp.getNumSamples());
                    for (size_t i = 0; i < monoUp.getNumSamples(); ++i)
                        ASSERT_EQ (monoUp.getSample (0, (int) i), stereoUp.getSample (0, (int) i)) << "up " << i;

                    mono.processSamplesDown (monoBlock);
                    stereo.processSamplesDown (stereoBlock);
                    ASSERT_EQ (std::memcmp (monoBuffer.getReadPointer (0), stereoBuffer.getReadPointer (0),
                                            sizeof (float) * (size_t) blockSize),
                               0);
                }
            }
    }

} // namespace
} // namespace shaper::test
