#include "editor/ShaperAudioProcessorEditor.h"

#include "curve/CurveModel.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/DisplayArea.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // An offline render runs on its own thread, where the engine step works on the stage models,
    // while the editor paints its curve editor, drags a node on it and runs its frame tick on the
    // message thread. The editor's own model scope keeps the two off a curve at the same time (the
    // sanitizer build reports any overlap).
    TEST (CurveWiringThreads, TheEditorPaintsAndDragsBesideAnOfflineRender)
    {
        constexpr int drags = 16;
        ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1920, 1080); });
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        processor->prepareToPlay (44100.0, 256);
        auto editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
        auto& curveEditor = editor->curvePanel().area().getCurveEditor();
        curveEditor.setMirroredDomain (false);
        curveEditor.setSize (500, 500);
        double gestureMs = 1000.0;
        curveEditor.gestureClock = [&] { return gestureMs; };
        curveEditor.millisecondClock = [] { return 1000u; };
        auto* curve = curveEditor.curveModel();
        ASSERT_NE (curve, nullptr);
        curveEditor.inModelScope (
            [&]
            {
                curve->insertNode (0.4f, 0.2f);
                curve->ensureNodeUids();
            });

        std::atomic<bool> done{ false };
        std::atomic<int> blocks{ 0 };
        std::thread renderer (
            [&]
            {
                juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), 256);
                juce::MidiBuffer events;
                while (!done.load())
                {
                    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) i));
                    processor->setNonRealtime (true);
                    processor->processBlock (buffer, events);
                    blocks.fetch_add (1);
                }
            });

        // Each round waits for another block, so both sides keep overlapping however the threads
        // are scheduled.
        std::uint32_t dragged = 0;
        for (int drag = 0; drag < drags; ++drag)
        {
            while (blocks.load() < drag)
                std::this_thread::yield();
            juce::Point<float> at;
            int index = -1;
            curveEditor.inModelScope (
                [&]
                {
                    index = dragged == 0 ? 1 : curve->nodeIndexOfUid (dragged);
                    if (index > 0)
                    {
                        dragged = curve->nodes[(size_t) index].uid;
                        at = internals (curveEditor).nodeDisplayPoint (index);
                    }
                });
            ASSERT_GT (index, 0);
            MouseScript mouse{ curveEditor, at, leftButton };
            internals (curveEditor).mouseDown (mouse.press());
            for (int step = 1; step <= 4; ++step)
            {
                gestureMs += 10.0;
                internals (curveEditor)
                    .mouseDrag (mouse.event (at + juce::Point<float> (0.0f, -2.0f * (float) step), leftButton));
            }
            internals (curveEditor).mouseUp (mouse.event (at, leftButton));
            const auto snapshot = curveEditor.createComponentSnapshot (curveEditor.getLocalBounds());
            EXPECT_TRUE (snapshot.isValid());
            editor->renderClockTick (33.0);
        }
        done.store (true);
        renderer.join();

        EXPECT_GE (blocks.load(), drags - 1);
        editor.reset();
        processor.reset();
        ui::setDisplayAreaForTesting ({});
    }
} // namespace
} // namespace shaper::test
