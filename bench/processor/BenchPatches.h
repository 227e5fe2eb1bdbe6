#pragma once

#include "processor/ShaperAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace shaper::bench
{

// Processors set up as the audio benchmarks measure them, and their timed block loop: stereo
// (plus the two side-chain channels the bus layout carries), 48 kHz, 512-sample blocks.
constexpr double patchSampleRate = 48000.0;
constexpr int patchBlockSize = 512;
constexpr int patchChannels = 4;

/** A new instance, as the host creates it. */
std::unique_ptr<ShaperAudioProcessor> makeInstance();

/** Sets a parameter to a plain (unnormalised) value, as a host would. */
void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float plainValue);

/** Makes player 0 of a stage play tanh (steepness * x). */
void playSoftCurve (ShaperAudioProcessor& processor, int stage, float steepness);

/** All twelve stages created, each playing a soft curve with drive and dynamics (release and
    attack), every row carried straight across from the input to the output, 4x oversampling, the
    frame's clip stages, ceiling and idle gate off. With `bands`, column 3 splits into three bands
    and column 2's rows also feed its bus, so the bus rows are split as well. Prepared. */
std::unique_ptr<ShaperAudioProcessor> makeFullGrid (bool bands);

/** The patch a new instance starts with after its first tick ("Great": 8x oversampling), with its
    one live stage c2r2 playing a soft curve, as a host renders it. Prepared. */
std::unique_ptr<ShaperAudioProcessor> makeDefaultPatch();

/** The empty grid at a "quality" preset 0..7, ticked once and prepared. */
std::unique_ptr<ShaperAudioProcessor> makeEmptyGrid (int quality);

/** A stereo sine block (both side-chain channels silent). */
juce::AudioBuffer<float> sineBlock (float amplitude);

/** Renders one block of a source through a processor per call, as a host does. */
class BlockRenderer
{
public:
    BlockRenderer (ShaperAudioProcessor& processor, const juce::AudioBuffer<float>& source);

    /** Renders `blocks` blocks, ticking after each when `tick` is set, so that what the tick builds
        is in place before the timing starts. */
    void warmUp (int blocks, bool tick);

    void render() noexcept;

private:
    ShaperAudioProcessor& processor;
    juce::AudioBuffer<float> source, buffer;
    juce::MidiBuffer midi;
};

/** Warms a renderer up (see BlockRenderer::warmUp), then times one block of the source per
    iteration and reports "x_realtime". */
void timeBlocks (benchmark::State& state, ShaperAudioProcessor& processor, const juce::AudioBuffer<float>& source,
                 int warmUpBlocks, bool tickWhileWarming);

/** Feeds silence until the idle gate suspends processing (at most a minute of it); false if the
    gate did not engage. */
bool suspendOnSilence (ShaperAudioProcessor& processor);

/** Suspends the processor on silence, then times one silent block per iteration and reports
    "x_realtime". */
void timeSuspendedBlocks (benchmark::State& state, ShaperAudioProcessor& processor);

} // namespace shaper::bench
