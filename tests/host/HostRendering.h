#pragma once

#include "../support/WaitUntil.h"
#include "processor/TickWitness.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// What the host tests (and the hosted bench) need to drive a loaded plug-in as a host does: the
// bundle's description, parameters found and set by their host names and texts, waits for the
// plug-in's tick (its witness) and this host's echoes of what the tick wrote, audio rendered block
// by block, and the measures taken on what came out.
namespace hostrendering
{

/** The one plug-in the bundle at bundlePath holds, as JUCE's VST3 hosting describes it; an empty
    description when the bundle holds none or more than one. */
inline juce::PluginDescription bundleDescription (const juce::String& bundlePath)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (found, bundlePath);
    return found.size() == 1 ? *found[0] : juce::PluginDescription();
}

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

/** Sets the parameter of that host name to the value its text names; whether it now shows that
    text (or a longer one that begins with it). */
inline bool setByText (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
{
    auto* parameter = parameterNamed (plugin, name);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    // A number may come back with its decimals ("1000" shows "1000.00").
    return parameter->getCurrentValueAsText().startsWith (text);
}

/** The text the parameter of that host name shows, empty when there is none. */
inline juce::String textOf (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    auto* parameter = parameterNamed (plugin, name);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

/** Pumps this host's message loop until the condition holds; false when it still does not after
    the hang guard. The plug-in's tick runs on a thread of its own under this host, but what it
    sends the host may wait for this host's message thread, so every wait for the tick pumps. */
template <typename Condition>
bool pumpUntil (Condition&& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + shaper::test::hangGuard;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

/** Lets the plug-in's timer run until what its tick does has happened. The tick's timing is the
    host's, so this waits for the result rather than for a time. */
template <typename Condition>
bool letTheTickRunUntil (Condition&& happened)
{
    return pumpUntil (happened);
}

// The first entries of every VST3 interface's table, all the witness query below needs.
class ComponentUnknown
{
public:
    virtual std::int32_t queryInterface (const char* interfaceId, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~ComponentUnknown() = default;
};

/** The tick witness of the plug-in, asked of its VST3 audio processor component; null when the
    plug-in has none. It lives as long as the instance. */
inline const shaper::TickWitness* tickWitnessOf (juce::AudioPluginInstance& plugin)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = reinterpret_cast<ComponentUnknown*> (client.getIComponentPtr());
        }
        ComponentUnknown* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    void* witness = nullptr;
    if (visitor.component == nullptr ||
        visitor.component->queryInterface (shaper::TickWitness::interfaceId, &witness) != 0)
        return nullptr;
    return static_cast<const shaper::TickWitness*> (witness);
}

/** Waits until the plug-in has finished two more ticks: the second one began after this call,
    so it saw everything the caller did before and has sent the host what it had to send. */
inline bool letTheTickRun (juce::AudioPluginInstance& plugin)
{
    const auto* witness = tickWitnessOf (plugin);
    if (witness == nullptr)
        return false;
    const auto before = witness->ticksFinished();
    return pumpUntil ([&] { return witness->ticksFinished() - before >= 2; });
}

/** Waits until the plug-in has finished two ticks with its audio counted as stopped: the second
    one began with no block flowing, after the tracker's window since the last block had passed. */
inline bool letTheAudioStop (juce::AudioPluginInstance& plugin)
{
    const auto* witness = tickWitnessOf (plugin);
    if (witness == nullptr)
        return false;
    const auto before = witness->ticksFinishedWithAudioStopped();
    return pumpUntil ([&] { return witness->ticksFinishedWithAudioStopped() - before >= 2; });
}

/** The period of this host's hand-over of parameter values to the plug-in's controller (JUCE's
    VST3 hosting sends the values a plug-in wrote from another thread on at 60 Hz), with a
    millisecond to spare. */
inline constexpr int parameterDispatchMs = 1000 / 60 + 1;

/** Lets every value the plug-in's ticks wrote go back to the plug-in through this host before the
    caller sets one: this host echoes a value the plug-in wrote from its own thread back to the
    plug-in's controller on its next dispatch, so an echo still waiting would overwrite a value set
    after it. Ticks and dispatches run in turns until a turn changes no value the host sees. Timers
    fire in the order they fall due, so a timer of ours due after one dispatch period has fired
    after the dispatch that was due within it. */
inline bool letTheTickSettle (juce::AudioPluginInstance& plugin)
{
    const auto values = [&plugin]
    {
        std::vector<float> all;
        for (const auto* parameter : plugin.getParameters())
            all.push_back (parameter->getValue());
        return all;
    };
    const auto giveUp = std::chrono::steady_clock::now() + shaper::test::hangGuard;
    for (;;)
    {
        const auto before = values();
        if (!letTheTickRun (plugin))
            return false;
        auto dispatched = std::make_shared<std::atomic<bool>> (false);
        juce::Timer::callAfterDelay (parameterDispatchMs, [dispatched] { dispatched->store (true); });
        if (!pumpUntil ([&] { return dispatched->load(); }))
            return false;
        if (values() == before)
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
    }
}

/** For the benches only, which time what they render rather than wait for a result: gives the
    plug-in's timer a fixed time. Tests wait for the tick witness instead. */
inline void letTheTickRunFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** One sample of a test signal: channel, sample index from the start of the render. */
using Signal = std::function<float (int channel, int index)>;

inline Signal silence()
{
    return [] (int, int) { return 0.0f; };
}

inline Signal sine (double frequency, double rate, float amplitude)
{
    return [=] (int, int index)
    { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / rate); };
}

/** Uniform noise within +-amplitude: a hash of (seed, channel, index), so any sample can be asked
    for again in any order and every run gives the same stream. */
inline Signal noise (float amplitude, std::uint64_t seed)
{
    return [=] (int channel, int index)
    {
        std::uint64_t z =
            seed * 0x9E3779B97F4A7C15ull + (std::uint64_t) index * 2u + (std::uint64_t) std::min (channel, 1);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const double unit = (double) (z >> 11) * (1.0 / 9007199254740992.0);
        return amplitude * (float) (2.0 * unit - 1.0);
    };
}

/** Renders blocks of the signal through the plug-in on the calling thread and returns the output of
    both main channels, one vector per channel; the input is what the signal gave. The sample index
    of the signal counts on from `firstIndex`. */
inline std::vector<std::vector<float>> render (juce::AudioPluginInstance& plugin, const Signal& signal, int blocks,
                                               int blockSize, int firstIndex = 0)
{
    const int channels = std::max ({ plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 2 });
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> output (2);
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, signal (channel, firstIndex + block * blockSize + i));
        plugin.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            output[(size_t) channel].insert (output[(size_t) channel].end(), buffer.getReadPointer (channel),
                                             buffer.getReadPointer (channel) + blockSize);
    }
    return output;
}

/** An FNV-1a hash of every channel's samples' bits, to compare one render across builds. */
inline std::uint64_t hashOf (const std::vector<std::vector<float>>& output)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& channel : output)
        for (const float sample : channel)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &sample, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    return hash;
}

inline double rmsOf (const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) samples[i] * (double) samples[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline float peakOf (const std::vector<float>& samples, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

/** The lag (0..maxLag) at which the output best matches the input by cross-correlation, over the
    output samples from `from` on. */
inline int lagByCrossCorrelation (const Signal& input, int channel, const std::vector<float>& output, size_t from,
                                  int maxLag)
{
    int bestLag = -1;
    double bestScore = -1.0e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = std::max (from, (size_t) lag); i < output.size(); ++i)
            score += (double) output[i] * (double) input (channel, (int) i - lag);
        if (score > bestScore)
        {
            bestScore = score;
            bestLag = lag;
        }
    }
    return bestLag;
}

/** The signal's samples from `firstIndex` on, `length` of them, on one channel. */
inline std::vector<float> samplesOf (const Signal& signal, int channel, int firstIndex, size_t length)
{
    std::vector<float> samples (length);
    for (size_t i = 0; i < length; ++i)
        samples[i] = signal (channel, firstIndex + (int) i);
    return samples;
}

/** The output's level against the input's, in dB, in bands of `bandHz` from `lowestHz` up to
    `highestHz`: Welch averages of Hann-windowed 4096-sample segments, the output read `lag` samples
    after the input. */
inline std::vector<double> bandGainsDb (const std::vector<float>& input, const std::vector<float>& output, int lag,
                                        double rate, double lowestHz, double highestHz, double bandHz)
{
    constexpr int order = 12;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size), work (2 * (size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * i / size);

    std::vector<double> inputPower ((size_t) size / 2), outputPower ((size_t) size / 2);
    const auto accumulate = [&] (const std::vector<float>& samples, size_t start, std::vector<double>& power)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            work[(size_t) i] = samples[start + (size_t) i] * window[(size_t) i];
        fft.performFrequencyOnlyForwardTransform (work.data());
        for (int bin = 0; bin < size / 2; ++bin)
            power[(size_t) bin] += (double) work[(size_t) bin] * (double) work[(size_t) bin];
    };
    const size_t usable = std::min (input.size(), output.size() - (size_t) lag);
    for (size_t start = 0; start + size <= usable; start += size / 2)
    {
        accumulate (input, start, inputPower);
        accumulate (output, start + (size_t) lag, outputPower);
    }

    std::vector<double> gains;
    for (double low = lowestHz; low + bandHz <= highestHz + 1.0e-9; low += bandHz)
    {
        double in = 0.0, out = 0.0;
        for (int bin = (int) std::ceil (low * size / rate); bin < (int) std::floor ((low + bandHz) * size / rate);
             ++bin)
        {
            in += inputPower[(size_t) bin];
            out += outputPower[(size_t) bin];
        }
        gains.push_back (10.0 * std::log10 (std::max (out, 1.0e-30) / std::max (in, 1.0e-30)));
    }
    return gains;
}

/** The lag of the output behind the input with its fraction: the cross-correlation's best whole
    lag, moved by the peak of the parabola through it and its two neighbours. */
inline double subSampleLag (const Signal& input, int channel, const std::vector<float>& output, size_t from, int maxLag)
{
    const auto score = [&] (int lag)
    {
        double sum = 0.0;
        for (size_t i = std::max (from, (size_t) std::max (lag, 0)); i < output.size(); ++i)
            sum += (double) output[i] * (double) input (channel, (int) i - lag);
        return sum;
    };
    const int best = lagByCrossCorrelation (input, channel, output, from, maxLag);
    const double before = score (best - 1), at = score (best), after = score (best + 1);
    const double curvature = before - 2.0 * at + after;
    return best + (curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0);
}

} // namespace hostrendering
