/*
 * Builds processors in known patches and times their blocks for the benchmarks. The make functions
 * set parameters, prepare the instance and, except for the empty grid, publish curves; the timing
 * functions then feed it one repeated block through a BlockRenderer and report a realtime factor.
 * Warm-up or suspension comes before the benchmark loop, so those blocks are not among the timed
 * iterations.
 */
#include "processor/BenchPatches.h"

#include "RealtimeFactor.h"

#include <cmath>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::bench
{

// The cast is unchecked and relies on createPluginFilter() returning a ShaperAudioProcessor; the
// caller owns the instance.
std::unique_ptr<ShaperAudioProcessor> makeInstance()
{
    return std::unique_ptr<ShaperAudioProcessor> (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
}

// Takes the value in the parameter's own units and normalises it. An unknown id is ignored without
// a message, so a misspelt one leaves the patch unchanged.
void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float plainValue)
{
    if (auto* parameter = processor.parameters().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Fills a staging table with tanh (steepness * input) and publishes it to the stage's first
// player; at steepness 2, an input of 1 gives about 0.96. Without a free staging table the curve
// stays as it was. publish() names the slot claimed last, so no other claim may come in between.
void playSoftCurve (ShaperAudioProcessor& processor, int stage, float steepness)
{
    auto& player = processor.stageArea().stage (stage).players[0];
    if (auto* table = player.acquireStagingTable())
    {
        for (int i = 0; i < CurveTable::totalPointCount; ++i)
            table->point (i) = std::tanh (steepness * CurveTable::pointInput (i));
        table->setFlagWord (CurveTable::flagFineValid);
        table->identity = false;
        player.publish (player.getLastClaimedSlot(), false, 0.001f);
    }
}

std::unique_ptr<ShaperAudioProcessor> makeFullGrid (bool bands)
{
    auto p = makeInstance();
    for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "idleSuspend" })
        setPlain (*p, id, 0.0f);
    // The oversampling and band settings are made before prepareToPlay, the stage settings and
    // curves after it.
    setPlain (*p, "osFactor", 2.0f);
    for (int row = 1; row <= 3; ++row)
        setPlain (*p, "in_r" + juce::String (row), 100.0f);
    if (bands)
    {
        setPlain (*p, "bands", 2.0f);
        for (int row = 1; row <= 3; ++row)
            setPlain (*p, "s2r" + juce::String (row) + "_to_bus", 50.0f);
    }
    p->prepareToPlay (patchSampleRate, patchBlockSize);

    for (int s = 0; s < numStages; ++s)
    {
        // Set directly on the stage, as this maker runs no tick. Steepness grows by 0.1 per stage,
        // so stage 3 gets 1.3 and no two stages share a curve.
        p->stageArea().stage (s).cellExists = true;
        const juce::String prefix = juce::String (stagePrefix (s));
        setPlain (*p, prefix + "drive", 3.0f);
        setPlain (*p, prefix + "time", 50.0f);
        setPlain (*p, prefix + "atk", 2.0f);
        playSoftCurve (*p, s, 1.0f + 0.1f * (float) s);
    }
    return p;
}

// Leaves the parameters at their initial values and publishes a curve on one stage only, after the
// tick and the preparation.
std::unique_ptr<ShaperAudioProcessor> makeDefaultPatch()
{
    auto processor = makeInstance();
    processor->tick (ShaperAudioProcessor::tickSeconds);
    processor->prepareToPlay (patchSampleRate, patchBlockSize);
    playSoftCurve (*processor, c2r2, 2.0f);
    return processor;
}

std::unique_ptr<ShaperAudioProcessor> makeEmptyGrid (int quality)
{
    auto processor = makeInstance();
    setPlain (*processor, "quality", (float) quality);
    processor->tick (ShaperAudioProcessor::tickSeconds);
    processor->prepareToPlay (patchSampleRate, patchBlockSize);
    return processor;
}

juce::AudioBuffer<float> sineBlock (float amplitude)
{
    juce::AudioBuffer<float> source (patchChannels, patchBlockSize);
    source.clear();
    // Channel 1 runs at twice channel 0's frequency, with cycles of about 242 and 483 samples.
    // Phase starts at 0 in the block, so repeating the block restarts the sine each time.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < patchBlockSize; ++i)
            source.setSample (channel, i, amplitude * std::sin (0.013f * (float) i * (float) (channel + 1)));
    return source;
}

BlockRenderer::BlockRenderer (ShaperAudioProcessor& p, const juce::AudioBuffer<float>& sourceBlock)
    : processor (p)
    , source (sourceBlock)
    , buffer (sourceBlock.getNumChannels(), sourceBlock.getNumSamples())
{
}

void BlockRenderer::warmUp (int blocks, bool tick)
{
    for (int block = 0; block < blocks; ++block)
    {
        render();
        if (tick)
            processor.tick (ShaperAudioProcessor::tickSeconds);
    }
}

void BlockRenderer::render() noexcept
{
    // Processing overwrites the buffer, so the input is copied back each time. The constructor
    // gave both the same size, so this copy allocates nothing; its cost is part of the timed work.
    buffer.makeCopyOf (source, true);
    processor.processBlock (buffer, midi);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
}

void timeBlocks (benchmark::State& state, ShaperAudioProcessor& processor, const juce::AudioBuffer<float>& source,
                 int warmUpBlocks, bool tickWhileWarming)
{
    BlockRenderer renderer (processor, source);
    renderer.warmUp (warmUpBlocks, tickWhileWarming);
    const RealtimeFactor realtime (patchBlockSize, patchSampleRate);
    for (auto _ : state)
        renderer.render();
    realtime.report (state);
}

bool suspendOnSilence (ShaperAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (patchChannels, patchBlockSize);
    juce::MidiBuffer midi;
    // A minute of silence is far more than any hold time the gate waits for.
    const int blocksPerMinute = (int) (60.0 * patchSampleRate) / patchBlockSize;
    // Stops at the first suspended block, and processes none if the gate is already engaged. The
    // minute only bounds the loop, so the state is read again for the result.
    for (int block = 0; block < blocksPerMinute && !processor.audioEngine().idleGate().isSuspended(); ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    return processor.audioEngine().idleGate().isSuspended();
}

void timeSuspendedBlocks (benchmark::State& state, ShaperAudioProcessor& processor)
{
    // No further warm-up is needed, since the gate is already engaged here; if it is not, the
    // benchmark is skipped with an error instead of timing active blocks.
    if (!suspendOnSilence (processor))
    {
        state.SkipWithError ("the idle gate did not engage");
        return;
    }

    juce::AudioBuffer<float> silence (patchChannels, patchBlockSize);
    silence.clear();
    BlockRenderer renderer (processor, silence);
    const RealtimeFactor realtime (patchBlockSize, patchSampleRate);
    for (auto _ : state)
        renderer.render();
    realtime.report (state);
}

} // namespace shaper::bench
