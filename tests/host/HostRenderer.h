#pragma once

#include "HostRendering.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

// Renders a hosted plug-in as a host does: blocks on a rendering thread of their own, the message
// loop pumped on the calling thread between them while the plug-in's timer ticks (under this host,
// without an editor, the plug-in runs its timer on a message thread of its own: the pumps give it
// time and serve this host's own notices). The benches render through it too.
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

    /** Rendering and ticking in turns: `blocks` blocks in groups of four, the loop pumped between. */
    double renderAndTick (int blocks)
    {
        double level = 0.0;
        for (int done = 0; done < blocks; done += 4)
        {
            level = renderBlocks (std::min (4, blocks - done));
            pump (20);
        }
        return level;
    }

    /** Runs action on the calling (message) thread while blocks keep coming on the rendering thread,
        pumping the loop for pumpMs afterwards with the blocks still flowing. */
    void whileFlowing (const std::function<void()>& action, int pumpMs)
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
        pump (pumpMs);
        running.store (false);
        rendering.join();
    }

    /** Long enough without a block that the plug-in counts its audio as stopped. */
    static void stopAndTick() { pump (400); }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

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
            pump (10);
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
