/*
 * Checks when the lookahead and sidechain rings come into being, how much of them a clear wipes,
 * and that a stage's lookahead turns into an equal delay and reported latency. A ready mask with
 * one bit per column links the two sides: until a column's bit is set, its stage counts no
 * lookahead samples and renders undelayed. A look value raised on the audio thread takes effect
 * only at the next tick, while one set before prepare is in force from the first block.
 */
#include "AudioServicesFixture.h"
#include "engine/ThreadIdentity.h"
#include "support/AllocationGuard.h"

#include <algorithm>

namespace shaper::test
{
namespace
{
    using LookaheadRingsTest = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    // Names count columns from 1 and the mask counts bits from 0, so column 2 is bit 1.
    constexpr std::uint32_t column2 = 1u << 1;

    std::uint32_t readyColumns (const ShaperAudioProcessor& processor)
    {
        return processor.audioEngine().frameState().lookaheadReadyMask.load();
    }

    TEST_F (LookaheadRingsTest, LookRaisedOnTheAudioThreadWaitsForTheTick)
    {
        set ("osFactor", 0.0f);
        prepare (rate, block);
        ASSERT_EQ (readyColumns (*processor), 0u) << "a realtime prepare makes rings only on demand";

        // Automation as a host applies it on its audio thread: the value, then the listeners.
        auto* look = processor->parameters().getParameter ("c2r2_look");
        const float normalised = look->convertTo0to1 (5.0f);
        // The test thread poses as the audio thread here, so the parameter's listeners must leave
        // the making of rings for later.
        processor->setAudioThreadId (currentThreadIdentity());
        {
            ScopedAllocationGuard guard;
            look->setValue (normalised);
            look->sendValueChangedMessageToListeners (normalised);
        }
        // The identity is given back before tick(), which then runs as an ordinary thread and can
        // make the rings.
        processor->setAudioThreadId (noThread);
        EXPECT_EQ (readyColumns (*processor), 0u);
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 0);

        // Until the rings exist the stage renders without lookahead.
        auto buffer = makeSine (block, rate, 1000.0, 0.5f);
        process (buffer);
        // The latency must match the real delay, so it stays at 0 while the stage has no rings.
        EXPECT_EQ (processor->telemetry().reportedLatency.load(), 0);

        tick();
        EXPECT_EQ (readyColumns (*processor), column2);
        // 5 ms at 48 samples per ms gives 240.
        EXPECT_EQ (processor->grid().stageLookaheadSamples (c2r2), 240);
        const auto& rings = processor->audioEngine().kernelState().stageRings[c2r2];
        EXPECT_EQ ((int) rings[0].size(), processor->telemetry().lookaheadCapacity.load());
        EXPECT_EQ ((int) rings[1].size(), processor->telemetry().lookaheadCapacity.load());
    }

    TEST_F (LookaheadRingsTest, ClearingZeroesTenMillisecondsAtTheFactorPlusOne)
    {
        prepare (rate, block);
        set ("c2r2_look", 5.0f);
        set ("c2r2_scSrc", 1.0f);
        auto& state = processor->audioEngine().kernelState();
        ASSERT_EQ (readyColumns (*processor), column2);
        ASSERT_TRUE (state.sidechainRingAllocated.load());
        ASSERT_EQ ((int) state.sidechainRing.size(), processor->telemetry().lookaheadCapacity.load());

        struct Case
        {
            int factor, cleared;
        };
        // Ten milliseconds are 480 samples, so the cleared length is 480 times the factor plus
        // one: 1921 at 4, 481 at 1 and 30721 at 64.
        for (const auto& c : { Case{ 4, 1921 }, Case{ 1, 481 }, Case{ 64, 30721 } })
        {
            // Readiness goes by column, so the rings of all three stages in column 2 are checked.
            // Filling them with ones means that a zero found later was written by the clear.
            for (const int s : { (int) c2r1, (int) c2r2, (int) c2r3 })
                for (auto& ring : state.stageRings[(size_t) s])
                    std::fill (ring.begin(), ring.end(), 1.0f);
            std::fill (state.sidechainRing.begin(), state.sidechainRing.end(), 1.0f);
            // Two different non-zero write positions show that the clear resets both channels.
            state.stageRingWrite[c2r2] = { 7, 9 };

            processor->audioEngine().clearLookaheadRings (c.factor, true);
            for (const int s : { (int) c2r1, (int) c2r2, (int) c2r3 })
                for (const auto& ring : state.stageRings[(size_t) s])
                {
                    EXPECT_EQ (std::count (ring.begin(), ring.end(), 0.0f), c.cleared) << c.factor;
                    // Together with the exact count above, this proves that the zeros sit at the
                    // ring's end and nowhere else. With the write position back at 0, that end
                    // holds the samples just behind it.
                    EXPECT_TRUE (std::all_of (ring.end() - c.cleared, ring.end(), [] (float v) { return v == 0.0f; }));
                }
            EXPECT_EQ (std::count (state.sidechainRing.begin(), state.sidechainRing.end(), 0.0f), c.cleared);
            EXPECT_EQ (state.stageRingWrite[c2r2][0], 0);
            EXPECT_EQ (state.stageRingWrite[c2r2][1], 0);
        }

        // Rings of columns that are not ready stay as they are (they do not exist).
        EXPECT_TRUE (state.stageRings[c1r2][0].empty());
    }

    TEST_F (LookaheadRingsTest, ALookaheadStageDelaysItsColumnAndTheLatencySaysSo)
    {
        // The processing that could colour the signal is turned off, so the output can be compared
        // with the input sample by sample.
        set ("inClipOn", 0.0f);
        set ("outClipOn", 0.0f);
        set ("osFactor", 0.0f);
        set ("dcBlockOn", 0.0f);
        set ("ceilLevel", 0.0f);
        set ("c2r2_look", 1.0f); // 48 samples
        prepare (rate, block);
        std::vector<float> output, input;
        for (int index = 0; index < 4; ++index)
        {
            // The start offset joins the four blocks into one unbroken sine of 1920 samples. The
            // input is copied before process(), which overwrites the buffer.
            auto buffer = makeSine (block, rate, 700.0, 0.5f, index * block);
            for (int i = 0; i < block; ++i)
                input.push_back (buffer.getSample (0, i));
            process (buffer);
            for (int i = 0; i < block; ++i)
                output.push_back (buffer.getSample (0, i));
        }
        EXPECT_EQ (processor->telemetry().reportedLatency.load(), 48);
        // output[48] pairs with input[0]; the first 48 output samples have no input to match and
        // are left out.
        for (size_t i = 48; i < output.size(); ++i)
            ASSERT_NEAR (output[i], input[i - 48], 1.0e-6f) << i;
    }

    TEST_F (LookaheadRingsTest, AnOversamplingSwitchClearsTheRingsWithoutAllocating)
    {
        set ("osFactor", 0.0f);
        set ("c2r2_look", 2.0f);
        prepare (rate, block);
        auto buffer = makeSine (block, rate, 700.0, 0.5f);
        process (buffer);
        set ("osFactor", 2.0f);
        for (int index = 1; index < 4; ++index)
        {
            // The new sine is built before the guard starts, so its own allocation is not counted
            // against the render.
            buffer = makeSine (block, rate, 700.0, 0.5f, index * block);
            ScopedAllocationGuard guard;
            process (buffer);
        }
    }
} // namespace
} // namespace shaper::test
