#include "AudioServicesFixture.h"
#include "EqBell.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    using StageEqEnginesThreads = AudioServicesFixture;
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    // Blocks render, switching the oversampling now and then, while the message thread makes the
    // engines they ask for (through the tick) and some of its own: the audio thread must see each
    // engine only once it is complete, and every engine ends up prepared for the rate in use.
    TEST_F (StageEqEnginesThreads, EnginesMadeWhileAudioRunsArriveWholeAtTheRateInUse)
    {
        set ("osFactor", 0.0f);
        prepare (rate, block);
        // The nodes are switched on before the audio starts (their values are plain fields); the
        // refresh prepare asks for makes the first block ask for every engine.
        const int asked[] = { c1r1, c2r2, c4r3, c1r1 + numStages, c3r2 + numStages };
        const int madeHere[] = { c2r1, c3r3 + numStages };
        for (int side : asked)
            setBell (processor->eqNodes().eqNodeBank (side), 1, 2000.0f, 0.7f, 6.0f);
        for (int side : madeHere)
            setBell (processor->eqNodes().eqNodeBank (side), 2, 3000.0f, 0.7f, -6.0f);
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };

        std::thread audio (
            [&]
            {
                while (!stop.load())
                {
                    auto buffer = makeSine (block, rate, 300.0, 0.5f, blocks.load() * block);
                    process (buffer);
                    blocks.fetch_add (1);
                }
            });

        auto waitBlocks = [&] (int count)
        {
            const int seen = blocks.load();
            while (blocks.load() < seen + count)
                std::this_thread::yield();
        };
        waitBlocks (1);
        set ("osFactor", 1.0f);
        processor->eqNodes().ensureStageEqEngine (madeHere[0]);
        tick();
        waitBlocks (2);
        // Asking again while the blocks use them answers the published engines, never new ones.
        for (int side : asked)
        {
            auto* published = processor->audioEngine().kernelState().eq[(size_t) side].engine();
            EXPECT_NE (published, nullptr) << side;
            EXPECT_EQ (processor->eqNodes().ensureEqEngine (side, true), published) << side;
        }
        waitBlocks (2);
        set ("osFactor", 2.0f);
        processor->eqNodes().ensureStageEqEngine (madeHere[1]);
        tick();
        waitBlocks (3);
        stop.store (true);
        audio.join();

        for (int side : asked)
            EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side)) << side;
        for (int side : madeHere)
            EXPECT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side)) << side;
        EXPECT_EQ (processor->telemetry().eqEngineCount.load(), 7);

        processSilence (1, block);
        EXPECT_EQ (processor->telemetry().eqRate.load(), 4.0 * rate);
        for (int side = 0; side < StageKernelState::eqSides; ++side)
        {
            if (processor->audioEngine().stageEqEngines().hasStageEqEngine (side))
            {
                EXPECT_EQ (processor->audioEngine().kernelState().eq[(size_t) side].preparedSampleRate(), 4.0 * rate)
                    << side;
            }
        }
    }
} // namespace
} // namespace shaper::test
