#include "support/ProcessorFixture.h"

#include "curve/CurveModel.h"
#include "ui/CurveEditor.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <atomic>
#include <thread>

namespace shaper::test
{
namespace
{
    // A bounce renders offline on its own thread, where the engine step's model work synchronises
    // the stage models, while node drags reach the curve editor as mouse events on the message
    // thread and every edit is committed as the editor does. With the editor's model scope on the
    // edit lock the two never touch a curve at once (the sanitizer build reports any overlap).
    using CurveEditorThreads = ProcessorFixture;

    TEST_F (CurveEditorThreads, NodeDragsUnderTheEditLockBesideAnOfflineBounce)
    {
        constexpr int stage = 0;
        constexpr int drags = 24;
        prepare (44100.0, 256);
        auto& curve = processor->model().curveForEdit (stage, 0);
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_GE (curve.insertNode (0.4f, 0.2f), 0);
            curve.ensureNodeUids();
        }

        ui::CurveEditor editor (curve);
        editor.setMirroredDomain (false);
        editor.setSize (500, 500);
        double gestureMs = 1000.0;
        editor.gestureClock = [&] { return gestureMs; };
        editor.millisecondClock = [] { return 1000u; };
        editor.modelScope = [this] (const std::function<void()>& body)
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            body();
        };
        int commits = 0;
        editor.onCurveEdited = [&]
        {
            processor->model().commitCurveEdit (stage, 0, -1.0f);
            ++commits;
        };

        std::atomic<bool> done{ false };
        std::atomic<int> blocks{ 0 };
        std::thread renderer (
            [&]
            {
                auto buffer = makeSignal (processor->getTotalNumInputChannels(), 256);
                juce::MidiBuffer events;
                while (!done.load())
                {
                    processor->setNonRealtime (true);
                    processor->processBlock (buffer, events);
                    blocks.fetch_add (1);
                }
            });

        // Each drag starts after another block, so the two sides keep overlapping however the
        // threads are scheduled.
        std::uint32_t dragged = 0;
        for (int drag = 0; drag < drags; ++drag)
        {
            while (blocks.load() < drag)
                std::this_thread::yield();
            juce::Point<float> at;
            int index = -1;
            editor.inModelScope (
                [&]
                {
                    index = dragged == 0 ? 2 : curve.nodeIndexOfUid (dragged);
                    dragged = curve.nodes[(size_t) index].uid;
                    at = internals (editor).nodeDisplayPoint (index);
                });
            ASSERT_GT (index, 0);
            MouseScript mouse{ editor, at, leftButton };
            internals (editor).mouseDown (mouse.press());
            for (int step = 1; step <= 6; ++step)
            {
                gestureMs += 10.0;
                internals (editor).mouseDrag (mouse.event (
                    at + juce::Point<float> ((drag % 2 == 0 ? 3.0f : -3.0f) * (float) step, -2.0f), leftButton));
            }
            internals (editor).mouseUp (mouse.event (at, leftButton));
        }
        done.store (true);
        renderer.join();

        EXPECT_GE (blocks.load(), drags - 1);
        EXPECT_GT (commits, drags);
        const ShaperAudioProcessor::EditLock lock (*processor);
        const int index = curve.nodeIndexOfUid (dragged);
        ASSERT_GT (index, 0);
        EXPECT_GT (curve.nodes[(size_t) index].y, 0.3f) << "every drag lifted the node";
    }
} // namespace
} // namespace shaper::test
