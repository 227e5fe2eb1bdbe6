#include "../AudioServicesFixture.h"

#include "engine/GridQueries.h"
#include "engine/OversamplingManager.h"
#include "processor/RoutingSendSnapshot.h"
#include "processor/audio/BlockLatency.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    struct LatencyCase
    {
        BlockLatency parts;
        int additional;
        float processing;
        int reported;
    };

    // The processing figure keeps every fraction; the reported one takes only the sum of the
    // fractional parts up to a whole sample, then adds the clip delay and a non-negative extra.
    TEST (BlockLatencyTest, KeepsTheFractionsForTheDryPathsAndReportsWholeSamples)
    {
        const LatencyCase cases[] = {
            { { 0.0f, 0.0f, 0, 0 }, 0, 0.0f, 0 },         { { 0.0f, 0.0f, 0, 1 }, 0, 1.0f, 1 },
            { { 16.0f, 0.0f, 0, 0 }, 0, 16.0f, 16 },      { { 0.25f, 3.5f, 0, 0 }, 0, 3.75f, 4 },
            { { 0.25f, 3.5f, 240, 1 }, 0, 244.75f, 245 }, { { 0.0f, 2.0f, 0, 0 }, 7, 2.0f, 9 },
            { { 0.0f, 2.0f, 0, 0 }, -3, 2.0f, 2 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << c.parts.manager << " " << c.parts.oversampler << " " << c.parts.gridLookahead << " "
                          << c.parts.clipDelay << " " << c.additional);
            EXPECT_FLOAT_EQ (c.parts.processing(), c.processing);
            EXPECT_EQ (c.parts.reported (c.additional), c.reported);
        }
    }

    using AudioEngineTest = AudioServicesFixture;

    struct SettingCase
    {
        float osFactor;
        float look;
        float clipAdaa;
    };

    // A block decides its latency once, from the cells its routing resolution reached; the figure
    // it stores is the one the chain's settings give on any thread.
    TEST_F (AudioEngineTest, ABlockReportsTheLatencyItsSettingsGive)
    {
        const SettingCase cases[] = {
            { 0.0f, 0.0f, 0.0f }, { 0.0f, 5.0f, 0.0f }, { 0.0f, 5.0f, 1.0f }, { 1.0f, 0.0f, 0.0f },
            { 1.0f, 5.0f, 1.0f }, { 2.0f, 2.5f, 0.0f }, { 2.0f, 0.0f, 1.0f },
        };
        constexpr double rate = 48000.0;
        constexpr int block = 512;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.osFactor << " " << c.look << " " << c.clipAdaa);
            set ("quality", 8.0f); // "Custom"
            set ("osFactor", c.osFactor);
            set ("c2r2_look", c.look);
            set ("clipAdaa", c.clipAdaa);
            prepare (rate, block);
            tick();
            processSilence (2, block);

            const auto& oversamplers = processor->audioEngine().oversamplers();
            const int expected = processor->computeLatency (oversamplers.currentIndex, oversamplers.currentHighQuality,
                                                            get ("ceilLevel") >= 0.5f, (int) get ("clampMode"),
                                                            (int) get ("clampLim"), nullptr);
            EXPECT_EQ (processor->telemetry().reportedLatency.load(), expected);
            if (c.look > 0.0f)
            {
                EXPECT_GE (expected, (int) std::floor (c.look * 0.001f * (float) rate));
            }
        }
    }

    // The dry path's rings are sized for the rate: with the longest look on every stage and the
    // ceiling's longest look-ahead, a block asks the dry path for exactly the longest delay its
    // rings hold, at every rate.
    TEST_F (AudioEngineTest, TheLongestLookaheadsAskTheDryPathForTheDelayItsRingsHold)
    {
        constexpr int block = 256;
        for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            SCOPED_TRACE (rate);
            auto fresh =
                std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            processor.swap (fresh);
            set ("quality", 8.0f); // "Custom"
            set ("mix", 50.0f);
            set ("ceilLevel", 2.0f);
            set ("clampMode", 6.0f); // OS16
            set ("clampLim", 4.0f);  // Lim+LA32
            for (int stage = 0; stage < numStages; ++stage)
                set (juce::String (stagePrefix (stage)) + "look", GridQueries::longestLookMs);
            prepare (rate, block);
            tick();
            processSilence (2, block);

            const int longest = AudioEngine::longestDryDelay (rate);
            EXPECT_EQ (longest, 4 * (int) std::lround (0.01 * rate) + OversamplingManager::maxLookahead);
            EXPECT_EQ (processor->audioEngine().dryDelaySamples(), longest);
            EXPECT_TRUE (processor->audioEngine().hasAlignedDry());
        }
    }

    // The gain and send ramps take 20 ms (960 samples at 48 kHz) toward their parameters.
    constexpr double gainRate = 48000.0;
    constexpr int gainBlock = 128;

    TEST_F (AudioEngineTest, ASendWithItsMaskBitJumpsTheOthersRamp)
    {
        prepare (gainRate, gainBlock);
        processSilence (1, gainBlock);

        // Send index 4: column 1, row 2 to row 2 (default 100 %); index 3: row 2 to row 1 (0 %).
        set ("s1r2_to_r2", 50.0f);
        set ("s1r2_to_r1", 50.0f);
        processor->grid().sendChangeMask.fetch_or (1u << 4);
        processSilence (1, gainBlock);

        EXPECT_EQ (processor->audioEngine().sendRamp (4).current, 0.5f);
        EXPECT_FALSE (processor->audioEngine().sendRamp (4).isRamping());
        EXPECT_TRUE (processor->audioEngine().sendRamp (3).isRamping());
        EXPECT_EQ (processor->audioEngine().sendRamp (3).target, 0.5f);
        EXPECT_EQ (processor->audioEngine().sendRamp (3).length, 960);
        EXPECT_EQ (processor->grid().sendChangeMask.load(), 0u);
    }

    TEST_F (AudioEngineTest, SendsThatAStepMovedJumpInTheNextBlock)
    {
        prepare (gainRate, gainBlock);
        processSilence (1, gainBlock);

        // A whole-state step (a stage operation, its undo or redo) marks the sends it moved.
        RoutingSendSnapshot recorded;
        recorded.capture (processor->parameters());
        set ("s1r2_to_r2", 50.0f);
        set ("s1r2_to_r1", 50.0f);
        processor->history().markChangedRoutingSends (recorded);
        processSilence (1, gainBlock);

        for (const int index : { 3, 4 })
        {
            EXPECT_EQ (processor->audioEngine().sendRamp (index).current, 0.5f) << index;
            EXPECT_FALSE (processor->audioEngine().sendRamp (index).isRamping()) << index;
        }
    }

    TEST_F (AudioEngineTest, InputGainRampsAndAutoGainMirrorsIt)
    {
        prepare (gainRate, gainBlock);
        processSilence (1, gainBlock);
        set ("inGain", 6.0f);
        set ("autoGain", 1.0f);
        processSilence (1, gainBlock);
        EXPECT_NEAR (processor->audioEngine().inputGainRamp().target, std::pow (10.0f, 6.0f / 20.0f), 1.0e-6f);
        EXPECT_NEAR (processor->audioEngine().outputGainRamp().target, std::pow (10.0f, -6.0f / 20.0f), 1.0e-6f);
        EXPECT_EQ (processor->audioEngine().inputGainRamp().length, 960);
    }
} // namespace
} // namespace shaper::test
