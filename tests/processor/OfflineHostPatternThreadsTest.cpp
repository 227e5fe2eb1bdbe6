#include "processor/frames/GridFixture.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    class OfflineHostPatternThreads : public GridFixture
    {
    protected:
        /** As the VST3 wrapper applies a host change: the value, then the listeners, on its thread. */
        void hostChange (const char* name, float normalised)
        {
            auto* changed = processor->parameters().getParameter (juce::String (stagePrefix (stage)) + name);
            ASSERT_NE (changed, nullptr) << name;
            changed->setValue (normalised);
            changed->sendValueChangedMessageToListeners (normalised);
        }
    };

    // An offline bounce as a VST3 host runs it, with saved frames in the stage's grid and two
    // filled morph cells: on one rendering thread, per block, the host's parameter changes, then
    // the non-realtime flag, then the block; meanwhile the message thread keeps ticking. The tick
    // and the engine step's model work publish frame banks and morph cells through the same
    // single-producer exchanges, so they must never publish outside the edit lock or the
    // handshake (the sanitizer build also reports any unordered access).
    TEST_F (OfflineHostPatternThreads, OfflineBlocksBesideTheTickPublishOneProducerAtATime)
    {
        constexpr int blocks = 100;
        save (0, 0.3f);
        save (1, 0.6f);
        position (0.5f, 3.0f);
        setPlain ("drive", -6.0f);
        ASSERT_TRUE (processor->morph().storeMorphCell (0));
        setPlain ("drive", 6.0f);
        ASSERT_TRUE (processor->morph().storeMorphCell (3));
        processor->tick (ShaperAudioProcessor::tickSeconds);
        const int unguardedBefore = processor->editGate().getUnguardedPublicationCount();

        std::atomic<int> blocksDone{ 0 };
        std::atomic<int> ticks{ 0 };
        std::thread renderer (
            [&]
            {
                auto buffer = makeSignal (processor->getTotalNumInputChannels(), 512);
                juce::MidiBuffer events;
                for (int block = 0; block < blocks; ++block)
                {
                    // Every few blocks wait for a tick, so the two keep overlapping however the
                    // threads are scheduled.
                    while (ticks.load() < block / 4)
                        std::this_thread::yield();
                    hostChange ("drive", (float) (block % 10) / 10.0f);
                    hostChange ("mix", 0.5f + (float) (block % 5) / 10.0f);
                    hostChange ("framePos", (float) (block % 8) / 8.0f);
                    processor->setNonRealtime (true);
                    processor->processBlock (buffer, events);
                    blocksDone.store (block + 1);
                }
            });

        // Between ticks the message thread asks for ghost captures, which the rendering thread's
        // model work makes: the stage's frame signature keeps changing, so both sides publish banks.
        int captures = 0;
        while (blocksDone.load() < blocks)
        {
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                if (processor->frames().hasGhost (stage))
                {
                    ++captures;
                    processor->frames().dropGhost (stage);
                }
                processor->model().stageEditState (stage).ghostCaptureRequest = true;
            }
            processor->tick (ShaperAudioProcessor::tickSeconds);
            ticks.fetch_add (1);
        }
        renderer.join();
        EXPECT_GT (captures, 0);

        EXPECT_TRUE (processor->isNonRealtime());
        EXPECT_GE (ticks.load(), blocks / 4 - 1);
        EXPECT_GT (processor->curveBridge().getStepCount(), 0u);
        EXPECT_EQ (processor->editGate().getUnguardedPublicationCount(), unguardedBefore);
    }

} // namespace
} // namespace shaper::test
