/*
 * Renders audio on one thread while the test's own thread loads presets, edits curves and
 * parameters, commits, undoes and redoes on the same processor. The two sides meet through a few
 * atomics: the renderer counts finished blocks and flags non-finite samples, and the editing side
 * waits on that count and raises the stop flag. A test starts the renderer, runs the edit rounds,
 * waits for some more blocks, stops the renderer and then checks the results. A last test lets two
 * threads ask for the factory default at once.
 */
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    constexpr int blockSize = 256;

    // A rendering thread runs blocks while this thread, standing for the message thread, loads
    // states as whole-state steps, edits curves, commits and walks the history. Run under
    // ThreadSanitizer this shows the edit lock keeps the two apart, offline (where the renderer
    // also does model work) and in realtime (where the renderer must not allocate).
    class WholeStateThreads : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            prepare (48000.0, blockSize);

            // The preset comes from a separate processor and differs in two places, the c1r1 drive
            // and stage 8. The edit rounds write directly to others, stage 2 and the c2r1 drive,
            // so the final checks can tell that the loaded values survived.
            const std::unique_ptr<ShaperAudioProcessor> source (
                static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            source->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.7f);
            source->model().curveForEdit (8, 0).nodes[0].y = 0.3f;
            source->getStateInformation (preset);
        }

        // A failed assertion leaves a test early with the renderer still running. It has to be
        // joined here, as destroying a joinable std::thread ends the program.
        void TearDown() override { stopRendering(); }

        void startRendering (bool guardAllocations)
        {
            audio = std::thread (
                [this, guardAllocations]
                {
                    // Buffer and MIDI list are created before the guard, so their own allocations
                    // aren't counted.
                    auto buffer = makeSignal (4, blockSize);
                    juce::MidiBuffer noMidi;
                    // The first blocks settle the renderer; the guard watches every later one.
                    for (int i = 0; i < 8; ++i)
                        processor->processBlock (buffer, noMidi);
                    // Optional, so that the guard can start after the settling blocks, and on this
                    // very thread.
                    std::optional<ScopedAllocationGuard> guard;
                    if (guardAllocations)
                        guard.emplace();
                    while (!stop.load())
                    {
                        processor->processBlock (buffer, noMidi);
                        for (int i = 0; i < blockSize; ++i)
                            if (!std::isfinite (buffer.getSample (0, i)))
                                allFinite.store (false);
                        // Raised after the samples have been checked, so a counted block is one
                        // that has been rendered and examined.
                        blocks.fetch_add (1);
                    }
                    if (guard.has_value())
                        allocations.store (guard->count());
                });
        }

        // Waits for a number of blocks from now on: with 10 done and a count of 4 it returns at
        // 14. The first of them may have been under way already. It needs a running renderer,
        // since otherwise the count never moves and the loop doesn't end.
        void waitBlocks (int count)
        {
            const int target = blocks.load() + count;
            while (blocks.load() < target)
                std::this_thread::yield();
        }

        // Can be called twice, as the test and then TearDown do: the second call finds nothing to
        // join. The flag is never lowered again, so a fixture renders once.
        void stopRendering()
        {
            stop.store (true);
            if (audio.joinable())
                audio.join();
        }

        /** Loads, edits, commits, undoes and redoes, letting blocks render in between. */
        void editWhileRendering (int rounds)
        {
            for (int round = 0; round < rounds; ++round)
            {
                ASSERT_TRUE (processor->history().applyStateBlobUndoable (preset.getData(), preset.getSize(),
                                                                          "Load preset", 1, {}));
                waitBlocks (1);
                {
                    // A direct write to the curve needs the lock taken by hand, because the
                    // renderer may be reading the model. The inner block releases it before the
                    // commit.
                    const ShaperAudioProcessor::EditLock lock (*processor);
                    processor->model().curveForEdit (2, 0).nodes[0].y = 0.1f * (float) (round % 5);
                }
                processor->history().commitUndoTransaction ("curve");
                processor->history().runWholeStateStep ("step",
                                                        [&]
                                                        {
                                                            processor->parameters()
                                                                .getParameter ("c2r1_drive")
                                                                ->setValueNotifyingHost (0.05f * (float) round);
                                                            return true;
                                                        });
                // With the load, the curve and the step all recorded, this undoes the step, redoes
                // it, and then undoes the step and the curve. The round ends on the freshly loaded
                // preset, which is what the offline test checks.
                processor->history().undo();
                waitBlocks (1);
                processor->history().redo();
                processor->history().undo();
                processor->history().undo();
                processor->tick (ShaperAudioProcessor::tickSeconds);
            }
        }

        juce::MemoryBlock preset;
        std::thread audio;
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::atomic<bool> allFinite{ true };
        // Written once, when the render thread leaves its loop, so it means something after
        // stopRendering and not before.
        std::atomic<std::size_t> allocations{ 0 };
    };

    TEST_F (WholeStateThreads, OfflineRenderingAndWholeStateRestoresInterleave)
    {
        processor->setNonRealtime (true);
        startRendering (false);
        editWhileRendering (12);
        waitBlocks (4);
        stopRendering();
        EXPECT_TRUE (allFinite.load());
        EXPECT_FLOAT_EQ (processor->parameters().getParameter ("c1r1_drive")->getValue(), 0.7f);
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (8, 0)->nodes[0].y, 0.3f);
    }

    TEST_F (WholeStateThreads, RealtimeBlocksAllocateNothingDuringRestores)
    {
        startRendering (true);
        editWhileRendering (8);
        waitBlocks (4);
        // Must come before the checks: the join makes the renderer's last results visible, the
        // allocation count among them.
        stopRendering();
        EXPECT_TRUE (allFinite.load());
        EXPECT_EQ (allocations.load(), 0u);
    }

    TEST_F (WholeStateThreads, TheFactoryDefaultIsMadeOnceUnderConcurrentFirstUse)
    {
        // Each thread writes its own element and both are read after the joins, so no atomics are
        // needed.
        const juce::MemoryBlock* seen[2] = {};
        std::thread first ([&] { seen[0] = &History::factoryDefaultState(); });
        std::thread second ([&] { seen[1] = &History::factoryDefaultState(); });
        first.join();
        second.join();
        EXPECT_EQ (seen[0], seen[1]);

        juce::MemoryBlock fresh;
        processor->getStateInformation (fresh);
        EXPECT_EQ (*seen[0], fresh);
    }

} // namespace
} // namespace shaper::test
