#include "RealtimeFactor.h"
#include "eqkit/TapFeed.h"
#include "processor/ShaperAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace shaper;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int channelsWithSidechain = 4;

void set (ShaperAudioProcessor& p, const juce::String& id, float plainValue)
{
    if (auto* parameter = p.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// All twelve stages created, each playing a soft curve with drive and dynamics (release and
// attack), every row carried straight across from the input to the output, 4x oversampling, the
// frame's clip stages and ceiling off. With `bands`, column 3 splits into three bands and column
// 2's rows also feed its bus, so the bus rows are split as well.
std::unique_ptr<ShaperAudioProcessor> makeFullGrid (bool bands)
{
    std::unique_ptr<ShaperAudioProcessor> p (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
    for (const char* id : { "inClipOn", "outClipOn", "dcBlockOn", "ceilLevel", "idleSuspend" })
        set (*p, id, 0.0f);
    set (*p, "osFactor", 2.0f);
    for (int row = 1; row <= 3; ++row)
        set (*p, "in_r" + juce::String (row), 100.0f);
    if (bands)
    {
        set (*p, "bands", 2.0f);
        for (int row = 1; row <= 3; ++row)
            set (*p, "s2r" + juce::String (row) + "_to_bus", 50.0f);
    }
    p->prepareToPlay (sampleRate, blockSize);

    for (int s = 0; s < numStages; ++s)
    {
        p->stageArea.stage (s).cellExists = true;
        const juce::String prefix = juce::String (stagePrefix (s));
        set (*p, prefix + "drive", 3.0f);
        set (*p, prefix + "time", 50.0f);
        set (*p, prefix + "atk", 2.0f);
        auto& player = p->stageArea.stage (s).players[0];
        if (auto* table = player.acquireStagingTable())
        {
            for (int i = 0; i < CurveTable::totalPointCount; ++i)
                table->point (i) = std::tanh ((1.0f + 0.1f * (float) s) * CurveTable::pointInput (i));
            table->setFlagWord (CurveTable::flagFineValid);
            table->identity = false;
            player.publish (player.getLastClaimedSlot(), false, 0.001f);
        }
    }
    return p;
}

juce::AudioBuffer<float> sourceBlock()
{
    juce::AudioBuffer<float> source (channelsWithSidechain, blockSize);
    source.clear();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, 0.5f * std::sin (0.013f * (float) i * (float) (channel + 1)));
    return source;
}

// renderGeneral through the processor: 12 stages, dynamics on, 4x, stereo, 48 kHz, 512 (range 0:
// with three bands and bus rows in column 3).
void generalGridBlock (benchmark::State& state)
{
    auto processor = makeFullGrid (state.range (0) != 0);
    const auto source = sourceBlock();
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;
    for (int warmUp = 0; warmUp < 8; ++warmUp)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
    }

    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtime.report (state);
    state.SetLabel (processor->getFrameState().variant == KernelVariant::general ? "general" : "other variant");
}

// renderBandTransition through the processor: the full grid with column 3 going between one and
// three bands every block (a fade of 480 samples fits one block), so that every block is a
// transition block.
void bandTransitionBlock (benchmark::State& state)
{
    auto processor = makeFullGrid (false);
    const auto source = sourceBlock();
    juce::AudioBuffer<float> buffer (channelsWithSidechain, blockSize);
    juce::MidiBuffer midi;
    for (int warmUp = 0; warmUp < 8; ++warmUp)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
    }

    int transitions = 0;
    bool three = false;
    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        three = !three;
        set (*processor, "bands", three ? 2.0f : 0.0f);
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        transitions += processor->getFrameState().variant == KernelVariant::bandTransition ? 1 : 0;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtime.report (state);
    state.counters["transition_share"] =
        (double) transitions / (double) std::max<benchmark::IterationCount> (1, state.iterations());
}

// The reference: the same 4x oversampler around twelve bare stages, each a 2049-point
// Catmull-Rom table lookup, a peak envelope and a dry/wet mix. Written only for this comparison.
struct BareStage
{
    static constexpr int points = 2049;
    std::array<float, points + 3> table{};
    float envelope = 0.0f;
    float release = 0.9995f;
    float mix = 0.8f;

    explicit BareStage (float steepness)
    {
        for (int i = 0; i < points + 3; ++i)
        {
            const float x = -1.0f + 2.0f * (float) (std::clamp (i - 1, 0, points - 1)) / (float) (points - 1);
            table[(size_t) i] = std::tanh (steepness * x);
        }
    }

    float process (float x) noexcept
    {
        envelope = std::max (std::abs (x), envelope * release);
        const float position = (std::clamp (x, -1.0f, 1.0f) + 1.0f) * 0.5f * (float) (points - 1);
        const int i = std::min ((int) position, points - 2);
        const float t = position - (float) i;
        const float* p = table.data() + i; // p[1] is the point at i
        const float y =
            p[1] +
            0.5f * t *
                (p[2] - p[0] +
                 t * (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3] + t * (3.0f * (p[1] - p[2]) + p[3] - p[0])));
        return x + (y * (0.5f + 0.5f * envelope) - x) * mix;
    }
};

void referenceChainBlock (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                true);
    oversampler.initProcessing ((size_t) blockSize);
    std::vector<BareStage> stages;
    for (int s = 0; s < numStages; ++s)
        stages.emplace_back (1.0f + 0.1f * (float) s);
    std::array<std::vector<BareStage>, 2> perChannel{ stages, stages };

    const auto source = sourceBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, source, channel, 0, blockSize);
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);
        for (size_t channel = 0; channel < 2; ++channel)
        {
            float* samples = up.getChannelPointer (channel);
            auto& chain = perChannel[channel];
            for (size_t i = 0; i < up.getNumSamples(); ++i)
            {
                float x = samples[i];
                for (auto& stage : chain)
                    x = stage.process (x);
                samples[i] = x;
            }
        }
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    realtime.report (state);
}

// feedBlock into both rings (a probe tap and the output, the input and the output) and the
// editor's reads that drain them, per 512-sample block.
void feedAndReadBlock (benchmark::State& state)
{
    auto feed = std::make_unique<analysis::TapFeed>();
    feed->prepare (sampleRate, blockSize);
    feed->tap2 = analysis::engineInput;
    feed->tapA = analysis::engineInput;
    feed->tapB = analysis::engineOutput;
    std::vector<float> left (blockSize), right (blockSize), sink (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        left[(size_t) i] = std::sin (0.01f * (float) i);
        right[(size_t) i] = std::cos (0.01f * (float) i);
    }
    const float* output[2] = { left.data(), right.data() };
    feed->copyEngineInput (output, 2, blockSize);
    std::array<std::vector<float>, 4> read{ sink, sink, sink, sink };

    const bench::RealtimeFactor realtime (blockSize, sampleRate);
    for (auto _ : state)
    {
        analysis::feedBlock (*feed, output, 2, blockSize, 37.5f, true, true);
        benchmark::DoNotOptimize (feed->read2 (read[0].data(), read[1].data(), blockSize));
        benchmark::DoNotOptimize (
            feed->read4 (read[0].data(), read[1].data(), read[2].data(), read[3].data(), blockSize));
    }
    realtime.report (state);
}
} // namespace

BENCHMARK (generalGridBlock)->Arg (0)->Arg (1)->ArgName ("bands");
BENCHMARK (bandTransitionBlock);
BENCHMARK (referenceChainBlock);
BENCHMARK (feedAndReadBlock);
