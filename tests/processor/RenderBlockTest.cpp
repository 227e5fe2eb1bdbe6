/*
 * Runs whole blocks through the processor and compares the result with a copy of the input. With
 * an empty grid the output must equal the input, so the expected buffer is that copy with its
 * non-finite samples set to zero, and the telemetry counter tells how many blocks needed such a
 * repair. Other tests watch what surrounds the rendering: heap use, object alignment, fixed
 * properties, and the path of the latency from the audio callback through the tick to the host.
 */
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

namespace shaper::test
{
namespace
{
    using RenderBlockTest = ProcessorFixture;

    constexpr int defaultChannels = 4; // stereo main bus plus the stereo sidechain

    // ASSERT_EQ leaves this helper at the first mismatch, which keeps one shifted block from
    // printing hundreds of failures; the calling test goes on. A NaN left in the output fails as
    // well, since NaN equals nothing.
    void expectBitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                             int numChannels)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "channel " << channel << " sample " << i;
    }

    TEST_F (RenderBlockTest, ReportsTheFixedProcessorProperties)
    {
        EXPECT_EQ (processor->getName(), "SHAPER");
        EXPECT_EQ (processor->getNumPrograms(), 1);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        EXPECT_TRUE (processor->getProgramName (0).isEmpty());
        EXPECT_GT (processor->getTailLengthSeconds(), 0.0); // the DC blocker and the fades at least
        EXPECT_FALSE (processor->acceptsMidi());
        EXPECT_FALSE (processor->producesMidi());
        EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (processor->getBus (true, 1)->getName(), "Sidechain");
        EXPECT_TRUE (processor->getBus (true, 1)->isEnabled());
        // Building the processor must not leave anything the user could undo.
        EXPECT_EQ (processor->history().undoManager().getNumActionsInCurrentTransaction(), 0);
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

    TEST_F (RenderBlockTest, EmptyGridPassesAudioBitForBit)
    {
        prepare (48000.0, 256);
        for (int block = 0; block < 4; ++block)
        {
            auto buffer = makeSignal (defaultChannels, 256, block * 256);
            // processBlock writes into the buffer it is given, so the input has to be copied
            // beforehand.
            const auto input = buffer;
            processor->processBlock (buffer, midi);
            expectBitIdentical (buffer, input, defaultChannels);
        }
    }

    // Three bad samples on two channels still make one event, because the count goes by block. The
    // clean block afterwards must leave it at 1.
    TEST_F (RenderBlockTest, NonFiniteInputIsZeroedAndCountedOncePerBlock)
    {
        prepare();
        auto buffer = makeSignal (defaultChannels, 512);
        buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (0, 11, std::numeric_limits<float>::infinity());
        buffer.setSample (1, 300, -std::numeric_limits<float>::infinity());
        auto expected = buffer;
        expected.setSample (0, 10, 0.0f);
        expected.setSample (0, 11, 0.0f);
        expected.setSample (1, 300, 0.0f);

        processor->processBlock (buffer, midi);

        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1);
        // Only the two main channels are compared; the sidechain channels are left out.
        expectBitIdentical (buffer, expected, 2);

        auto clean = makeSignal (defaultChannels, 512);
        processor->processBlock (clean, midi);
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1);
    }

    TEST_F (RenderBlockTest, OversizeBlockIsProcessedWhole)
    {
        // The block of 4103 samples is eight times the prepared 512 plus 7, so it also covers an
        // uneven remainder. The bad sample at 4000 lies far beyond the first 512, and the whole
        // block must still count as one event.
        prepare (44100.0, 512);
        auto buffer = makeSignal (defaultChannels, 4096 + 7);
        buffer.setSample (1, 4000, std::numeric_limits<float>::quiet_NaN());
        auto expected = buffer;
        expected.setSample (1, 4000, 0.0f);

        processor->processBlock (buffer, midi);

        expectBitIdentical (buffer, expected, 2);
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 1);
    }

    // One buffer has channels but no samples, the other samples but no channels; neither may be
    // counted as a non-finite event.
    TEST_F (RenderBlockTest, EmptyBlocksAreHarmless)
    {
        prepare();
        juce::AudioBuffer<float> noSamples (defaultChannels, 0);
        processor->processBlock (noSamples, midi);
        juce::AudioBuffer<float> noChannels (0, 64);
        processor->processBlock (noChannels, midi);
        EXPECT_EQ (processor->telemetry().nonFiniteEvents.load(), 0);
    }

    TEST_F (RenderBlockTest, RendererAllocatesNothing)
    {
        prepare (44100.0, 512);
        auto buffer = makeSignal (defaultChannels, 512);
        processor->processBlock (buffer, midi); // first block after prepare
        // The NaN makes the repair of bad input run under the guard too.
        buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        // The test's own buffers are made before the guard: they belong to the host, not the renderer.
        auto oversize = makeSignal (defaultChannels, 512);

        // From here to the end of the test the calls cover entering bypass, staying in it and
        // leaving it again, since a change of mode could allocate where steady running does not.
        const ScopedAllocationGuard guard;
        processor->processBlock (buffer, midi);
        processor->processBlockBypassed (buffer, midi);
        processor->processBlockBypassed (buffer, midi);
        processor->processBlock (buffer, midi);
        processor->processBlock (oversize, midi);
    }

    TEST_F (RenderBlockTest, UnpreparedProcessorIsDestroyedCleanly)
    {
        if (!countsHeapBalance())
            GTEST_SKIP() << "this build cannot count the heap's live blocks";
        // The fixture's processor, never prepared, leaves behind only what the framework keeps
        // for the whole process once made; a second one, also never prepared, gives back every
        // byte it took.
        processor.reset();
        const auto before = heapBalanceOnThisThread();
        processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        // Shows that the counter sees the processor's memory at all. Without it, a counter stuck
        // at one value would pass the equality below.
        ASSERT_GT (heapBalanceOnThisThread(), before);
        processor.reset();
        EXPECT_EQ (heapBalanceOnThisThread(), before);
    }

    TEST_F (RenderBlockTest, ProcessorObjectIsCacheLineAligned)
    {
        // 64 bytes is more than plain new commonly guarantees, so the alignment has to come from
        // the type.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (processor.get()) % 64, 0u);
    }

    TEST_F (RenderBlockTest, LatencyReachesTheHostFromPrepareAndTickOnly)
    {
        prepare();
        EXPECT_EQ (processor->getLatencySamples(), 0);

        processor->setAdditionalLatencyForTesting (300);
        auto buffer = makeSignal (defaultChannels, 512);
        processor->processBlock (buffer, midi);
        // The callback only stores the new figure in the telemetry; the tick below passes it on to
        // the host.
        EXPECT_EQ (processor->telemetry().reportedLatency.load(), 300);
        EXPECT_EQ (processor->getLatencySamples(), 0) << "the audio callback never tells the host";

        processor->tick (ShaperAudioProcessor::tickSeconds);
        EXPECT_EQ (processor->getLatencySamples(), 300);

        // The tick also applied the default quality preset; prepare reports whatever its factor costs.
        processor->setAdditionalLatencyForTesting (0);
        // No tick follows, so prepare has to report the latency itself. The exact figure is left
        // open: it must differ from the old 300 and agree with the telemetry.
        prepare();
        EXPECT_NE (processor->getLatencySamples(), 300);
        EXPECT_EQ (processor->getLatencySamples(), processor->telemetry().reportedLatency.load());
    }

} // namespace
} // namespace shaper::test
