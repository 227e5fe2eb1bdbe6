#pragma once

#include "HostRendering.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

// Renders a hosted plug-in as a host does: blocks on a rendering thread of their own, and between
// them waits on the calling thread for the plug-in's tick (under this host, without an editor, the
// plug-in runs its timer on a message thread of its own; the waits pump this host's loop, which
// serves this host's own notices). The benches render through it too.
namespace shaper::hosttest
{

class HostRenderer
{
public:
    static constexpr double rate = 48000.0;

    /** Without an input the renderer plays a sine at 0.8 with four whole periods per block (375 Hz
        at 512), so every block gets the same samples and two instances that hold the same settings
        give the same output; an input counts its sample index on from block to block. */
    explicit HostRenderer (juce::AudioPluginInstance& pluginToRender, int samplesPerBlock = 512,
                           hostrendering::Signal signal = {})
        : plugin (pluginToRender)
        , blockSize (samplesPerBlock)
        , input (signal ? std::move (signal) : wholePeriods (samplesPerBlock))
    {
        plugin.enableAllBuses();
        plugin.prepareToPlay (rate, blockSize);
        channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        buffer.setSize (channels, blockSize);
    }

    ~HostRenderer() { plugin.releaseResources(); }

    /** Renders blocks on a thread of its own and returns the rms of the left output of the last one. */
    double renderBlocks (int blocks)
    {
        double level = 0.0;
        std::thread rendering (
            [&]
            {
                for (int block = 0; block < blocks; ++block)
                    level = renderOne();
            });
        rendering.join();
        return level;
    }

    /** Rendering and ticking in turns: `blocks` blocks in groups of four, a whole tick of the
        plug-in after each group. */
    double renderAndTick (int blocks)
    {
        double level = 0.0;
        for (int done = 0; done < blocks; done += 4)
        {
            level = renderBlocks (std::min (4, blocks - done));
            EXPECT_TRUE (hostrendering::letTheTickRun (plugin)) << "the plug-in's tick never ran";
        }
        return level;
    }

    /** Runs action on the calling (message) thread while blocks keep coming on the rendering thread,
        then lets a whole tick of the plug-in and a few more blocks run with the blocks still
        flowing. */
    void whileFlowing (const std::function<void()>& action)
    {
        std::atomic<bool> running{ true };
        std::atomic<int> rendered{ 0 };
        std::thread rendering (
            [&]
            {
                while (running.load())
                {
                    renderOne();
                    rendered.fetch_add (1);
                    std::this_thread::yield();
                }
            });
        // The action meets blocks already flowing.
        while (rendered.load() < 4)
            std::this_thread::yield();
        action();
        constexpr int blocksAfterTheAction = 8;
        const int renderedBefore = rendered.load();
        EXPECT_TRUE (hostrendering::letTheTickRun (plugin)) << "the plug-in's tick never ran";
        EXPECT_TRUE (
            hostrendering::pumpUntil ([&] { return rendered.load() - renderedBefore >= blocksAfterTheAction; }));
        running.store (false);
        rendering.join();
    }

    /** No block until the plug-in has ticked with its audio counted as stopped. */
    void stopAndTick()
    {
        EXPECT_TRUE (hostrendering::letTheAudioStop (plugin)) << "the plug-in never counted its audio as stopped";
    }

    /** Runs rendering on a thread of its own while the calling (message) thread pumps the loop, and
        returns when it is done. */
    static void renderWhilePumping (const std::function<void()>& rendering)
    {
        std::atomic<bool> done{ false };
        std::thread thread (
            [&]
            {
                rendering();
                done.store (true);
            });
        while (!done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        thread.join();
    }

    /** [the rendering thread] Renders the next block of the input and returns the rms of its left
        output. */
    double renderOne()
    {
        buffer.clear();
        for (int channel = 0; channel < std::min (2, channels); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, input (channel, renderedSamples + i));
        renderedSamples += blockSize;
        plugin.processBlock (buffer, midi);
        return (double) buffer.getRMSLevel (0, 0, blockSize);
    }

    const juce::AudioBuffer<float>& output() const noexcept { return buffer; }

private:
    static hostrendering::Signal wholePeriods (int blockSize)
    {
        return [blockSize] (int, int index)
        {
            return 0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 4.0 * (double) (index % blockSize) /
                                            (double) blockSize);
        };
    }

    juce::AudioPluginInstance& plugin;
    const int blockSize;
    const hostrendering::Signal input;
    int renderedSamples = 0;
    int channels = 2;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace shaper::hosttest
