#include "HostRenderer.h"
#include "HostRendering.h"
#include "RealtimeFactor.h"
#include "reference/BareChains.h"
#include "reference/MemoryUse.h"
#include "state/SettingsReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The plug-in's speed and memory where users meet them: the built VST3 bundle loaded through
// JUCE's VST3 hosting, its patches rendered block by block on a rendering thread of their own
// beside the bare single stage at 8x (one run, so that a busy machine slows them alike), instance
// creation as the host times it, and the heap per hosted instance. Prints Markdown tables; one
// program run on the main thread, which is this host's message thread.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using shaper::bench::RealtimeFactor;
using shaper::hosttest::HostRenderer;

constexpr double sampleRate = HostRenderer::rate;
constexpr int blockSize = 512;
constexpr int greatOversamplingStages = 3; // "Great": 8x
constexpr double blockBudgetMs = 1000.0 * blockSize / sampleRate;
constexpr const char* renderThreadName = "hosted render";

// The input of every case: a 1 kHz sine at -6 dBFS on both channels, read from a second of it
// worked out beforehand (a whole number of periods), so that making it costs the cases next to
// nothing.
hostrendering::Signal benchInput()
{
    constexpr int length = (int) sampleRate;
    static const auto second = []
    {
        const auto sine = hostrendering::sine (1000.0, sampleRate, juce::Decibels::decibelsToGain (-6.0f));
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = sine (0, i);
        return samples;
    }();
    return [] (int, int index) { return second[(size_t) (index % length)]; };
}

struct Options
{
    int blocks = 3000; // per repetition: 32 s of audio
    int repetitions = 3;
    int attempts = 5; // instance creations, the best of which counts
    bool speed = true, creation = true, memory = true;
    std::vector<int> rows; // of the speed table; empty: every row

    bool renders (size_t row) const
    {
        return rows.empty() || std::find (rows.begin(), rows.end(), (int) row) != rows.end();
    }
};

Options parseOptions (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument.startsWith ("--blocks="))
            options.blocks = std::max (1, argument.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        else if (argument.startsWith ("--repetitions="))
            options.repetitions = std::max (1, argument.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        else if (argument.startsWith ("--attempts="))
            options.attempts = std::max (1, argument.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        else if (argument.startsWith ("--only="))
        {
            const auto only = argument.fromFirstOccurrenceOf ("=", false, false);
            options.speed = only.contains ("speed");
            options.creation = only.contains ("creation");
            options.memory = only.contains ("memory");
        }
        else if (argument.startsWith ("--rows="))
        {
            juce::StringArray rows;
            rows.addTokens (argument.fromFirstOccurrenceOf ("=", false, false), ",", "");
            for (const auto& row : rows)
                options.rows.push_back (row.getIntValue());
        }
        else
        {
            std::fprintf (stderr,
                          "usage: %s [--blocks=N] [--repetitions=N] [--attempts=N] [--only=speed,creation,memory] "
                          "[--rows=0,3,...]\n",
                          argv[0]);
            std::exit (2);
        }
    }
    return options;
}

double wallSeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

//==============================================================================
// The host side: JUCE's VST3 hosting over the built bundle, or over the one QUORVANEL_BENCH_BUNDLE
// names, so that two builds' bundles can be measured side by side without moving either.
juce::String benchBundlePath()
{
    const char* chosen = std::getenv ("QUORVANEL_BENCH_BUNDLE");
    return chosen != nullptr && *chosen != 0 ? juce::String (chosen) : juce::String (QUORVANEL_VST3_BUNDLE);
}

class BundleHost
{
public:
    BundleHost()
        : description (hostrendering::bundleDescription (benchBundlePath()))
    {
        formats.addFormat (new juce::VST3PluginFormat());
    }

    bool found() const { return description.fileOrIdentifier.isNotEmpty(); }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot create the plug-in from %s: %s\n", QUORVANEL_VST3_BUNDLE, error.toRawUTF8());
            std::exit (1);
        }
        return instance;
    }

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

// A host's transport while it plays: the wrapper then takes parameter changes only from the
// blocks' own change lists, as it does in a playing session.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        return info;
    }

    void advance (int samples) noexcept { position += samples; }

private:
    juce::int64 position = 0;
};

//==============================================================================
// The patches: what the host sets by name, and what it moves between blocks.
constexpr const char* driveName = "C2R2 Drive";
constexpr const char* stepLaneName = "C2R2 Pad 2 A Y STEP";

struct Patch
{
    const char* name;
    bool drive;     // C2R2 Drive at 6 dB
    bool stepLane;  // C2R2 Pad 2 A Y STEP at 0.5
    bool moveDrive; // drive swept 3..9 dB, a new value before every block
    bool moveLane;  // the lane swept 0.3..0.7, a new value before every block
    int restIndex;  // the row of the same patch at rest (-1: none)
};

const Patch patches[]{
    { "the default patch untouched", false, false, false, false, -1 },
    { "C2R2 Drive 6 dB", true, false, false, false, -1 },
    { "C2R2 Pad 2 A Y STEP at 0.5", false, true, false, false, -1 },
    { "both (the shaping default patch)", true, true, false, false, -1 },
    { "both, drive moved before every block", true, true, true, false, 3 },
    { "both, pad lane moved before every block", true, true, false, true, 3 },
    { "both, drive and pad lane moved before every block", true, true, true, true, 3 },
};

// A triangle 0..1..0 over about a second of blocks, a new value for every block.
float sweep (int block) noexcept
{
    constexpr int period = 94;
    const int phase = block % period;
    return 2.0f * (float) std::min (phase, period - phase) / (float) period;
}

class HostedPatch
{
public:
    HostedPatch (BundleHost& host, const Patch& patchToPlay)
        : patch (patchToPlay)
        , instance (host.create())
    {
        instance->setPlayHead (&transport);
        drive = hostrendering::parameterNamed (*instance, driveName);
        lane = hostrendering::parameterNamed (*instance, stepLaneName);
        if (drive == nullptr || lane == nullptr)
        {
            std::fprintf (stderr, "the plug-in has no parameter \"%s\" or \"%s\"\n", driveName, stepLaneName);
            std::exit (1);
        }
        // The ends of the sweeps, worked out here: texts go through the message thread.
        driveLow = drive->getValueForText ("3");
        driveHigh = drive->getValueForText ("9");
        if (patch.drive)
            drive->setValueNotifyingHost (drive->getValueForText ("6"));
        if (patch.stepLane)
            lane->setValueNotifyingHost (0.5f);
        renderer = std::make_unique<HostRenderer> (*instance, blockSize, benchInput());
    }

    juce::String shows (juce::AudioProcessorParameter& parameter) const { return parameter.getCurrentValueAsText(); }
    juce::AudioProcessorParameter& driveParameter() const { return *drive; }
    juce::AudioProcessorParameter& laneParameter() const { return *lane; }

    /** [the rendering thread] The host's automation of the block, then the block. */
    void render (int block)
    {
        if (patch.moveDrive)
            drive->setValue (driveLow + (driveHigh - driveLow) * sweep (block));
        if (patch.moveLane)
            lane->setValue (0.3f + 0.4f * sweep (block + 31));
        renderer->renderOne();
        transport.advance (blockSize);
    }

    const Patch& patch;

private:
    PlayingTransport transport;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* drive = nullptr;
    juce::AudioProcessorParameter* lane = nullptr;
    float driveLow = 0.0f, driveHigh = 1.0f;
    std::unique_ptr<HostRenderer> renderer;
};

// The bare single stage at 8x, fed the same input block by block.
class BareRenderer
{
public:
    BareRenderer()
        : chain (1, greatOversamplingStages, blockSize, sampleRate)
        , input (benchInput())
        , buffer (2, blockSize)
    {
    }

    void render (int block) noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, input (channel, block * blockSize + i));
        chain.process (buffer);
    }

private:
    shaper::bench::reference::BareChain chain;
    hostrendering::Signal input;
    juce::AudioBuffer<float> buffer;
};

// One row's figures of one repetition.
struct BlockTimes
{
    std::vector<double> cpuMs, wallMs;

    void clear (int blocks)
    {
        cpuMs.assign ((size_t) blocks, 0.0);
        wallMs.assign ((size_t) blocks, 0.0);
    }
    double totalCpuSeconds() const
    {
        double sum = 0.0;
        for (double ms : cpuMs)
            sum += ms;
        return sum / 1000.0;
    }
};

template <typename Render>
void timeBlock (BlockTimes& times, int block, Render&& render)
{
    const double cpuStart = RealtimeFactor::threadCpuSeconds();
    const double wallStart = wallSeconds();
    render();
    times.wallMs[(size_t) block] = 1000.0 * (wallSeconds() - wallStart);
    times.cpuMs[(size_t) block] = 1000.0 * (RealtimeFactor::threadCpuSeconds() - cpuStart);
}

struct RowFigures
{
    std::vector<double> realtime, versusBare, versusRest, medianMs, maxCpuMs, maxWallMs;
};

juce::String spread (const std::vector<double>& values, int decimals)
{
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    juce::String text (median (values), decimals);
    if (values.size() > 1)
        text << " (" << juce::String (*low, decimals) << "-" << juce::String (*high, decimals) << ")";
    return text;
}

void runSpeed (BundleHost& host, const Options& options)
{
    std::vector<std::unique_ptr<HostedPatch>> hosted;
    for (const auto& patch : patches)
        hosted.push_back (std::make_unique<HostedPatch> (host, patch));
    // Let the ticks apply the first quality preset, build the oversamplers and settle the lanes.
    hostrendering::letTheTickRunFor (300);

    const auto& both = *hosted[3];
    std::printf ("Patch: %s shows \"%s\", %s shows \"%s\".\n\n", driveName,
                 both.shows (both.driveParameter()).toRawUTF8(), stepLaneName,
                 both.shows (both.laneParameter()).toRawUTF8());

    BareRenderer bare;
    const size_t rows = hosted.size();
    std::vector<BlockTimes> times (rows);
    BlockTimes bareTimes;
    std::vector<RowFigures> figures (rows);
    std::vector<double> bareRealtime;

    // Warming up: every patch through its first blocks, with the ticks between them.
    int block = 0;
    HostRenderer::renderWhilePumping (
        [&]
        {
            for (; block < 64; ++block)
            {
                for (auto& patch : hosted)
                    patch->render (block);
                bare.render (block);
            }
        });

    // Each row renders block by block in turn with the bare stage, and a moved patch with the same
    // patch at rest too: few instances share the caches at a time, as in a session where one track
    // plays this plug-in.
    const double audioSeconds = options.blocks * blockSize / sampleRate;
    for (int repetition = 0; repetition < options.repetitions; ++repetition)
        for (size_t row = 0; row < rows; ++row)
        {
            if (!options.renders (row))
                continue;
            const int rest = hosted[row]->patch.restIndex;
            times[row].clear (options.blocks);
            if (rest >= 0)
                times[(size_t) rest].clear (options.blocks);
            bareTimes.clear (options.blocks);
            const int firstBlock = block;
            HostRenderer::renderWhilePumping (
                [&]
                {
                    // Named, so that a profile can be read for this thread alone (perf --comm).
                    pthread_setname_np (pthread_self(), renderThreadName);
                    for (int n = 0; n < options.blocks; ++n, ++block)
                    {
                        timeBlock (times[row], n, [&] { hosted[row]->render (block); });
                        if (rest >= 0)
                            timeBlock (times[(size_t) rest], n, [&] { hosted[(size_t) rest]->render (block); });
                        timeBlock (bareTimes, n, [&] { bare.render (block); });
                    }
                });
            jassert (block == firstBlock + options.blocks);
            juce::ignoreUnused (firstBlock);

            const double bareSeconds = bareTimes.totalCpuSeconds();
            const double seconds = times[row].totalCpuSeconds();
            bareRealtime.push_back (audioSeconds / bareSeconds);
            auto& figure = figures[row];
            figure.realtime.push_back (audioSeconds / seconds);
            figure.versusBare.push_back (bareSeconds / seconds);
            if (rest >= 0)
                figure.versusRest.push_back (seconds / times[(size_t) rest].totalCpuSeconds());
            figure.medianMs.push_back (median (times[row].cpuMs));
            figure.maxCpuMs.push_back (*std::max_element (times[row].cpuMs.begin(), times[row].cpuMs.end()));
            figure.maxWallMs.push_back (*std::max_element (times[row].wallMs.begin(), times[row].wallMs.end()));
        }

    std::printf ("Rendering through the host: %d x %d blocks of %d samples at %.0f Hz, a 1 kHz sine at -6 dBFS; "
                 "medians of the repetitions, their spread in brackets. The bare single stage at 8x ran at %sx real "
                 "time. Block budget %.2f ms.\n\n",
                 options.repetitions, options.blocks, blockSize, sampleRate, spread (bareRealtime, 1).toRawUTF8(),
                 blockBudgetMs);
    std::printf ("| patch through the host | real time | speed vs bare stage at 8x | cost vs the patch at rest | "
                 "median block ms | longest block ms (cpu) | longest block ms (wall) |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    for (size_t row = 0; row < rows; ++row)
    {
        if (!options.renders (row))
            continue;
        const auto& figure = figures[row];
        std::printf ("| %s | %sx | %s | %s | %s | %s | %s |\n", patches[row].name,
                     spread (figure.realtime, 1).toRawUTF8(), spread (figure.versusBare, 2).toRawUTF8(),
                     figure.versusRest.empty() ? "" : spread (figure.versusRest, 2).toRawUTF8(),
                     spread (figure.medianMs, 3).toRawUTF8(), spread (figure.maxCpuMs, 2).toRawUTF8(),
                     spread (figure.maxWallMs, 2).toRawUTF8());
    }
    std::printf ("\n");
}

//==============================================================================
// Creation as the host times it (the best of a few), beside the processor's own constructor in
// this process: the rest is the VST3 wrapper's and this host's.
void runCreation (BundleHost& host, int attempts)
{
    double hostedBest = 1.0e9, processorBest = 1.0e9;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const double start = wallSeconds();
        auto instance = host.create();
        hostedBest = std::min (hostedBest, wallSeconds() - start);
        instance.reset();
        hostrendering::letTheTickRunFor (20);
    }
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const double start = wallSeconds();
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        processorBest = std::min (processorBest, wallSeconds() - start);
    }
    std::printf ("| instance creation (best of %d) | ms |\n|---|---|\n", attempts);
    std::printf ("| through VST3 hosting, as the host measures it | %.1f |\n", 1000.0 * hostedBest);
    std::printf ("| the processor's constructor alone | %.1f |\n", 1000.0 * processorBest);
    std::printf ("| the wrapper's and the host's share | %.1f |\n\n", 1000.0 * (hostedBest - processorBest));
}

//==============================================================================
using shaper::bench::memoryUse;

// The growth of malloc's heap (the plug-in's allocations included: it shares this process's
// allocator) and of the resident set over a few hosted instances, constructed and then playing
// (prepared, rendered and ticked), per instance.
void runMemory (BundleHost& host)
{
    constexpr int instances = 8;
    constexpr double megabyte = 1024.0 * 1024.0;
    {
        // One-off costs (the framework's singletons, shared tables) stay out of the figures.
        auto first = host.create();
        HostRenderer (*first, blockSize, benchInput()).renderAndTick (8);
    }
    malloc_trim (0);
    const auto before = memoryUse();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> live;
    for (int i = 0; i < instances; ++i)
        live.push_back (host.create());
    const auto constructed = memoryUse();
    std::vector<std::unique_ptr<HostRenderer>> renderers;
    for (auto& instance : live)
    {
        renderers.push_back (std::make_unique<HostRenderer> (*instance, blockSize, benchInput()));
        renderers.back()->renderAndTick (8);
    }
    const auto playing = memoryUse();

    renderers.clear();
    live.clear();

    // The same processors without the wrapper and this host's view of their parameters: made
    // directly and prepared as a host prepares them, so the two tables together tell the plug-in's
    // own heap from what VST3 hosting adds around it. This program's own copy of the plug-in's
    // code has one-off costs of its own (the message thread's curve workspace, say): a first
    // processor pays them outside the figures.
    {
        std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
        first->enableAllBuses();
        first->prepareToPlay (sampleRate, blockSize);
    }
    malloc_trim (0);
    const auto bareBefore = memoryUse();
    std::vector<std::unique_ptr<juce::AudioProcessor>> bare;
    for (int i = 0; i < instances; ++i)
        bare.emplace_back (createPluginFilter());
    const auto bareConstructed = memoryUse();
    for (auto& processor : bare)
    {
        processor->enableAllBuses();
        processor->prepareToPlay (sampleRate, blockSize);
    }
    const auto barePrepared = memoryUse();

    const auto perInstance = [] (double grown) { return grown / instances / megabyte; };
    std::printf ("| memory per hosted instance (%d instances) | MB |\n|---|---|\n", instances);
    std::printf ("| heap, constructed | %.1f |\n", perInstance (constructed.heapBytes - before.heapBytes));
    std::printf ("| heap, playing | %.1f |\n", perInstance (playing.heapBytes - before.heapBytes));
    std::printf ("| resident, constructed | %.1f |\n", perInstance (constructed.residentBytes - before.residentBytes));
    std::printf ("| resident, playing | %.1f |\n", perInstance (playing.residentBytes - before.residentBytes));
    std::printf ("| heap, the processor alone, constructed | %.1f |\n",
                 perInstance (bareConstructed.heapBytes - bareBefore.heapBytes));
    std::printf ("| heap, the processor alone, prepared | %.1f |\n",
                 perInstance (barePrepared.heapBytes - bareBefore.heapBytes));
    std::printf (
        "| heap, the wrapper's and the host's share, constructed | %.1f |\n\n",
        perInstance ((constructed.heapBytes - before.heapBytes) - (bareConstructed.heapBytes - bareBefore.heapBytes)));
}

} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    // The user's settings (a default quality, say) must not change what is measured: unless the
    // runner chose a settings file, the plug-in reads one that does not exist.
    const juce::TemporaryFile noSettings (".xml");
    ::setenv (shaper::SettingsFileReader::fileOverrideVariable, noSettings.getFile().getFullPathName().toRawUTF8(), 0);
    const juce::ScopedJuceInitialiser_GUI juce;

    BundleHost host;
    if (!host.found())
    {
        std::fprintf (stderr, "no plug-in in %s\n", benchBundlePath().toRawUTF8());
        return 1;
    }
    // One instance lives for the whole run, so that the plug-in's framework starts and stops once.
    auto keeper = host.create();

    std::printf ("QUORVANEL through JUCE's VST3 hosting, %u cores.\n\n", std::thread::hardware_concurrency());
    if (options.speed)
        runSpeed (host, options);
    if (options.creation)
        runCreation (host, options.attempts);
    if (options.memory)
        runMemory (host);
    return 0;
}
