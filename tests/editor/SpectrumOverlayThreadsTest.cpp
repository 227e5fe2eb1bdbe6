#include "editor/SpectrumOverlay.h"
#include "editor/SpectrumOverlayTestAccess.h"

#include "PixelProbe.h"
#include "processor/ShaperAudioProcessor.h"
#include "processor/StageEq.h"
#include "scope/SpectrumView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // The overlay repaints its responses while the rendering thread runs the stage's EQ and a node
    // moves: the overlay draws from display engines of its own, so the two threads never share an
    // engine (the sanitizer build reports any overlap), and once audio stops the drawn response is
    // the one the stage's engine plays.
    TEST (SpectrumOverlayThreads, RepaintsBesideARenderingThreadMatchTheEngineOnceItStops)
    {
        constexpr int blockSize = 512;
        constexpr int moves = 24;
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        processor->prepareToPlay (48000.0, blockSize);
        scope::kit::SpectrumView view;
        view.setBounds (0, 0, 562, 110);
        ui::SpectrumOverlay overlay;
        overlay.setBounds (0, 0, 562, 110);
        overlay.setProcessor (processor.get());
        overlay.setView (&view);
        overlay.primeValueCache();
        const ui::SpectrumOverlay::Target target{ 0, false };
        overlay.setTarget (target);

        const int side = ui::eqtarget::sideOf (target);
        auto& nodes = processor->eqNodes();
        nodes.setEqNodeField (side, 1, StageEq::q, 1.5f, 0);
        nodes.setEqNodeField (side, 1, StageEq::gain, 9.0f, 0);
        nodes.setEqNodeField (side, 1, StageEq::enabled, 1.0f, 0);
        nodes.setEqNodeField (side, 0, StageEq::gain, -4.0f, 0);
        nodes.setEqNodeField (side, 0, StageEq::enabled, 1.0f, 0);
        ASSERT_TRUE (processor->audioEngine().stageEqEngines().hasStageEqEngine (side));

        const auto renderOne = [&]
        {
            juce::AudioBuffer<float> buffer (std::max (2, processor->getTotalNumInputChannels()), blockSize);
            juce::MidiBuffer events;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.25f * std::sin (0.03f * (float) i));
            processor->processBlock (buffer, events);
        };

        std::atomic<bool> done{ false };
        std::atomic<int> blocks{ 0 };
        std::thread renderer (
            [&]
            {
                while (!done.load())
                {
                    renderOne();
                    blocks.fetch_add (1);
                }
            });

        auto image = blankImage (562, 110);
        for (int move = 0; move < moves; ++move)
        {
            // Each round waits for another block, so both sides overlap however they are scheduled.
            while (blocks.load() < move)
                std::this_thread::yield();
            nodes.setEqNodeField (side, 1, StageEq::freq, 300.0f + 150.0f * (float) move, 0);
            juce::Graphics g (image);
            static_cast<juce::Component&> (overlay).paint (g);
        }
        done.store (true);
        renderer.join();
        EXPECT_EQ (overlay.responses().rebuildCount(), moves);

        // One more block takes the last move into the stage's engine.
        renderOne();
        const auto* stageEngine = processor->audioEngine().stageEqEngines().side (side).engine();
        ASSERT_NE (stageEngine, nullptr);
        std::vector<float> frequencies;
        ui::SpectrumOverlayTestAccess::responseFrequencies (overlay, target, overlay.plotArea(), 200, frequencies);
        ASSERT_GT (frequencies.size(), 201u);
        std::vector<float> played (frequencies.size()), drawn (frequencies.size());
        stageEngine->magnitudeResponseDb (frequencies.data(), played.data(), (int) played.size());
        ui::SpectrumOverlayTestAccess::summedResponseDb (overlay, target, frequencies.data(), drawn.data(),
                                                         (int) drawn.size());
        float largest = 0.0f;
        for (size_t i = 0; i < played.size(); ++i)
        {
            EXPECT_NEAR (drawn[i], played[i], 1.0e-4f) << frequencies[i];
            largest = std::max (largest, std::abs (played[i]));
        }
        EXPECT_GT (largest, 6.0f);
    }

} // namespace
} // namespace shaper::test
