#include "support/ProcessorFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace shaper::test
{
namespace
{
    using CurvePublicationThreads = ProcessorFixture;

    bool sameTable (const CurveTable& a, const CurveTable& b)
    {
        return std::memcmp (a.coarse, b.coarse, sizeof (a.coarse)) == 0 &&
               std::memcmp (a.fine, b.fine, sizeof (a.fine)) == 0;
    }

    // A rendering thread runs 512-sample blocks while this thread edits curves under the lock
    // and publishes them. With no glide running, once the edits stop and the last crossfade ends,
    // each player plays exactly the bake of the last published model, bit for bit.
    TEST_F (CurvePublicationThreads, EditsDuringRenderingEndOnTheLastPublishedBake)
    {
        constexpr int blockSize = 512;
        constexpr int editCount = 300;
        prepare (48000.0, blockSize);

        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (4, blockSize);
                juce::MidiBuffer noMidi;
                while (!stop.load())
                {
                    buffer.clear();
                    processor->processBlock (buffer, noMidi);
                    blocks.fetch_add (1);
                }
            });

        for (int edit = 0; edit < editCount; ++edit)
        {
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                auto& curve = processor->stageArea().stage (edit % numStages).layers[0];
                const float y = 0.9f * std::sin (0.37f * (float) edit);
                if (curve.nodes.size() < 3)
                    curve.insertNode (0.4f, y);
                else
                    curve.setNodePosition (1, curve.nodes[1].x, y);
                processor->stageArea().stage (edit % numStages).curveDirty[0] = true;
                if (edit % 50 == 0)
                    processor->curveBridge().markAllStagesDirty();
            }
            processor->curveBridge().publishCurves (-1.0f);
            if (edit % 16 == 0)
                std::this_thread::yield();
        }

        // Enough blocks for the last take-over and any crossfade to finish.
        const int target = blocks.load() + 64;
        while (blocks.load() < target)
            std::this_thread::yield();
        stop.store (true);
        audio.join();

        for (int id = 0; id < numStages; ++id)
        {
            auto& record = processor->stageArea().stage (id);
            CurveTable expected;
            CurveTable::makeBlank (expected);
            record.layers[0].bake (expected, nullptr);
            for (auto& player : record.players)
            {
                ASSERT_NE (player.getCurrentTable(), nullptr);
                EXPECT_FALSE (player.hasPendingHandOver()) << "stage " << id;
                EXPECT_TRUE (sameTable (*player.getCurrentTable(), expected)) << "stage " << id;
                EXPECT_EQ (player.evaluate (0.3f), CurveTable::read (expected, 0.3f, player.getInterpolationMode()))
                    << "stage " << id;
            }
        }
    }

    // Offline, the engine step's model work runs on the rendering thread inside the handshake: an
    // edit made meanwhile on this thread waits for it and never interleaves with it.
    TEST_F (CurvePublicationThreads, OfflineAnEditWaitsForTheEngineStep)
    {
        prepare (48000.0, 512);
        processor->setNonRealtime (true);

        std::atomic<bool> stop{ false };
        std::atomic<int> overlaps{ 0 };
        std::atomic<bool> editing{ false };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (4, 2048);
                juce::MidiBuffer noMidi;
                while (!stop.load())
                {
                    buffer.clear();
                    processor->processBlock (buffer, noMidi);
                    // The handshake lets an engine step through only while no edit holds the lock.
                    processor->editGate().enterRender();
                    if (editing.load())
                        overlaps.fetch_add (1);
                    processor->editGate().leaveRender();
                }
            });

        for (int edit = 0; edit < 200; ++edit)
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            editing.store (true);
            processor->stageArea().stage (c2r2).layers[0].setNodePosition (0, -1.0f, -0.5f + 0.001f * (float) edit);
            processor->stageArea().stage (c2r2).curveDirty[0] = true;
            std::this_thread::yield();
            editing.store (false);
        }
        stop.store (true);
        audio.join();
        EXPECT_EQ (overlaps.load(), 0);
    }
} // namespace
} // namespace shaper::test
