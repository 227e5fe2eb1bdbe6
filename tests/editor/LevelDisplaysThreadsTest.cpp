/*
 * Runs the level displays' step methods on the test thread while a second thread renders 400
 * blocks. The two threads share the processor and the done flag; the audio buffer and the MIDI
 * buffer belong to the rendering thread alone. The display loop goes on until rendering has ended
 * and checks after each frame that the levels lie between 0 and 1.
 */
#include "editor/EditorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace shaper::test
{
namespace
{
    using LevelDisplaysThreads = EditorFixture;

    // The level displays read what the render path publishes without a lock: blocks rendered on
    // another thread while every level step runs here must neither race nor show a level outside
    // its range.
    TEST_F (LevelDisplaysThreads, LevelStepsRunWhileBlocksRender)
    {
        constexpr int block = 512;
        constexpr int blocks = 400;
        auto& shown = open();
        processor->prepareToPlay (48000.0, block);
        processor->parameterSet().rawParameterValue ("inClipDb")->store (-12.0f);

        std::atomic<bool> done{ false };
        std::thread audio (
            [this, &done]
            {
                juce::AudioBuffer<float> buffer (2, block);
                juce::MidiBuffer midi;
                for (int index = 0; index < blocks; ++index)
                {
                    // The buffer is processed in place, so it is filled anew for each block. Even
                    // blocks peak at 1.0 and odd ones at 0.1, 20 dB lower, so the published levels
                    // keep changing while they are read.
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < block; ++i)
                            buffer.setSample (channel, i,
                                              (float) std::sin (0.05 * (double) (index * block + i)) *
                                                  (index % 2 == 0 ? 1.0f : 0.1f));
                    processor->processBlock (buffer, midi);
                }
                done.store (true);
            });

        double nowMs = 1.0e10;
        int frames = 0;
        // At least ten frames run even when rendering finishes first.
        while (!done.load() || frames < 10)
        {
            // The clock moves by the same length as the frames, so peak holds can run out during
            // the test.
            nowMs += 33.333;
            shown.globalStrip().updateLevelMeters (33.333);
            shown.globalStrip().updateGainReductionReadout (33.333);
            shown.globalStrip().updateClipGlow (33.333);
            shown.globalStrip().updateClipOvers (33.333, nowMs);
            shown.globalStrip().updateCeilingFlashes (33.333);
            shown.scopePanel().chrome().getCentreClipBands().updateFade (33.333);
            shown.globalStrip().updateOutputPeakReadout (nowMs);
            shown.globalStrip().updateInputPeakReadout (nowMs);
            ++frames;
            for (float level :
                 { shown.globalStrip().getGainMeter().levels().main, shown.globalStrip().getGainMeter().levels().clip,
                   shown.globalStrip().getOutMeter().levels().core, shown.globalStrip().getChromeIntensity (false) })
            {
                ASSERT_GE (level, 0.0f);
                ASSERT_LE (level, 1.0f);
            }
        }
        // The flag is the thread's last statement, so this hardly waits.
        audio.join();
        // A meter stuck at 0 would pass the range checks above; this shows that rendered peaks
        // reached it.
        EXPECT_GT (shown.globalStrip().getGainMeter().levels().main, 0.0f);
    }

} // namespace
} // namespace shaper::test
