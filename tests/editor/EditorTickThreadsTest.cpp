#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // The audio side renders 48 kHz blocks of 512 on its own thread while the editor runs its frame
    // tick on the message thread, reading what each block publishes (meters, curve usage, counters)
    // with modifiers and Escape changing between frames. The tick takes no lock, so the
    // ThreadSanitizer build reports any read that is not of an atomic.
    TEST (EditorTickThreads, TheFrameTickRunsBesideTheRender)
    {
        constexpr int frames = 120;
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1920, 1080); });
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        processor->prepareToPlay (48000.0, 512);
        auto editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);

        int frame = 0;
        ui::setKeyStateSource ({ {},
                                 [&frame] (int code) { return code == juce::KeyPress::escapeKey && frame % 7 == 3; },
                                 [&frame]
                                 {
                                     return juce::ModifierKeys (
                                         (frame % 3 == 0 ? juce::ModifierKeys::altModifier : 0) |
                                         (frame % 5 == 0 ? juce::ModifierKeys::ctrlModifier : 0));
                                 },
                                 [] { return nullptr; } });

        std::atomic<bool> done{ false };
        std::atomic<int> blocks{ 0 };
        std::thread renderer (
            [&]
            {
                juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 512);
                juce::MidiBuffer events;
                float phase = 0.0f;
                while (!done.load())
                {
                    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            buffer.setSample (channel, i, 0.9f * std::sin (phase + 0.03f * (float) i));
                    phase += 0.03f * 512.0f;
                    processor->processBlock (buffer, events);
                    blocks.fetch_add (1);
                }
            });

        double now = juce::Time::getMillisecondCounterHiRes();
        for (frame = 0; frame < frames; ++frame)
        {
            // Each frame waits for another block, so the two sides keep overlapping however the
            // threads are scheduled.
            while (blocks.load() < frame / 4)
                std::this_thread::yield();
            now += 1000.0 / 30.0;
            editor->tickFrame (1000.0 / 30.0, now);
        }
        done.store (true);
        renderer.join();
        ui::setKeyStateSource ({});
        ui::clearEscapeLatch();

        EXPECT_GE (blocks.load(), frames / 4);
        EXPECT_TRUE (processor->areMetersWanted());
        editor.reset();
        processor.reset();
        ui::setDisplayAreaForTesting ({});
    }
} // namespace
} // namespace shaper::test
