/*
 * Plays a sine through a new processor instance for each patch, with the audio work handed to a
 * RenderingThread and the ticks kept on the main thread. renderPatch waits for each job before it
 * ticks, so the two threads take turns with the processor and the order of calls repeats from run
 * to run. main joins the patches' samples in table order and stores them, or compares them with a
 * stored render. The exit code is 0 for success or equality, 1 for a difference, an unknown
 * parameter name or a file of the wrong size, and 2 for bad arguments.
 */
#include "processor/ShaperAudioProcessor.h"
#include "state/SettingsReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Renders the hosted bench's patches through the processor in this process, in a fixed order of
// blocks and ticks (each block on a rendering thread of its own, one tick on this thread after
// it), and writes every output sample to a file, so that two builds can be held against each other
// sample for sample: `shaper_render_check write FILE`, then `shaper_render_check compare FILE`.
// `shaper_render_check states DIR` writes instead the saved state of a fresh instance and of each
// patch after its render, one file each, for two builds' states to be compared byte for byte.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 600 blocks of 512 samples at 48 kHz make 6.4 seconds per patch. A stored render only compares
// with a build that uses the same block count and block size.
constexpr int blocksPerPatch = 600;

// A row's place in the table is its identity: it numbers the state files and fixes where its
// samples lie in the render file, so reordering rows breaks comparison with older output.
struct Patch
{
    // The first two flags set a value once before the render; the move flags rewrite that
    // parameter in every block, replacing the initial value from block 0 on.
    bool drive, stepLane, moveDrive, moveLane;
};

// The hosted bench's rows: untouched, drive, lane, both, and both with drive, lane or both moved.
const Patch patches[]{ { false, false, false, false }, { true, false, false, false }, { false, true, false, false },
                       { true, true, false, false },   { true, true, true, false },   { true, true, false, true },
                       { true, true, true, true } };

// Triangle wave from 0 to 1 and back over 94 blocks, about one second: block 0 gives 0, block 47
// gives 1, and block 70 gives 2 * 24 / 94, about 0.51. It depends on the block number alone, so
// the movement is the same in each run.
float sweep (int block) noexcept
{
    constexpr int period = 94;
    const int phase = block % period;
    return 2.0f * (float) std::min (phase, period - phase) / (float) period;
}

// Ends the process when no parameter has this displayed name, so callers may use the result
// without a null check.
juce::AudioProcessorParameter* named (juce::AudioProcessor& processor, const char* name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    std::fprintf (stderr, "no parameter \"%s\"\n", name);
    std::exit (1);
}

// A rendering thread that runs one job at a time for the calling thread and waits for the next.
class RenderingThread
{
public:
    RenderingThread()
        : thread ([this] { serve(); })
    {
    }

    ~RenderingThread()
    {
        // The empty job makes serve() return; joining without it would wait forever.
        run ({});
        thread.join();
    }

    /** Runs job on the rendering thread and returns when it is done; an empty job ends the thread. */
    void run (std::function<void()> job)
    {
        // One condition variable serves both directions, and pending tells them apart: true means
        // a job is waiting or running, false means it is finished. Since run() returns only after
        // that, a job may capture the caller's locals by reference.
        std::unique_lock<std::mutex> lock (mutex);
        next = std::move (job);
        pending = true;
        changed.notify_all();
        changed.wait (lock, [this] { return !pending; });
    }

private:
    void serve()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return pending; });
            auto job = std::move (next);
            // The job runs without the mutex held. pending stays true meanwhile, so a spurious
            // wake-up in run() goes back to waiting.
            lock.unlock();
            if (job)
                job();
            lock.lock();
            // Cleared for the empty job too, before the loop exits, because the destructor's run()
            // waits for it before joining.
            pending = false;
            changed.notify_all();
            if (!job)
                return;
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> next;
    bool pending = false;
    // Declared last because members are initialised in this order: serve() starts at once and
    // needs the mutex, the condition variable and pending to be ready.
    std::thread thread;
};

std::vector<float> renderPatch (const Patch& patch, RenderingThread& rendering, juce::MemoryBlock* state = nullptr)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* drive = named (*processor, "C2R2 Drive");
    auto* lane = named (*processor, "C2R2 Pad 2 A Y STEP");
    // The texts are turned into normalised values once, so the sweep below interpolates in the 0
    // to 1 range that setValueNotifyingHost takes.
    const float driveLow = drive->getValueForText ("3"), driveHigh = drive->getValueForText ("9");
    if (patch.drive)
        drive->setValueNotifyingHost (drive->getValueForText ("6"));
    if (patch.stepLane)
        lane->setValueNotifyingHost (0.5f);

    // Buses are enabled before preparation and before the channels are counted, so the buffer has
    // room for the wider of the input and output sides.
    processor->enableAllBuses();
    processor->prepareToPlay (sampleRate, blockSize);
    const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    const float amplitude = juce::Decibels::decibelsToGain (-6.0f);

    for (int block = 0; block < blocksPerPatch; ++block)
    {
        rendering.run (
            [&]
            {
                // Parameter moves happen on the rendering thread, just before the block they
                // affect. The lane's sweep runs 31 blocks ahead of the drive's, so the two peak at
                // different times: the lane at block 16, the drive at block 47.
                if (patch.moveDrive)
                    drive->setValueNotifyingHost (driveLow + (driveHigh - driveLow) * sweep (block));
                if (patch.moveLane)
                    lane->setValueNotifyingHost (0.3f + 0.4f * sweep (block + 31));
                // processBlock works in place, so the previous output is wiped first; channels
                // beyond the first two stay silent on input. The sine's phase comes from the
                // absolute sample index and runs on across block borders.
                buffer.clear();
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i,
                                          amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 *
                                                                        (double) (block * blockSize + i) / sampleRate));
                processor->processBlock (buffer, midi);
            });
        // Samples are stored by block and then by channel, not interleaved: 512 of channel 0, then
        // 512 of channel 1.
        for (int channel = 0; channel < 2; ++channel)
            output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
        static_cast<shaper::ShaperAudioProcessor&> (*processor).tick (shaper::ShaperAudioProcessor::tickSeconds);
    }
    // The state is read after the last tick and before the resources are released.
    if (state != nullptr)
        processor->getStateInformation (*state);
    processor->releaseResources();
    return output;
}

} // namespace

int main (int argc, char** argv)
{
    const juce::String mode (argc == 3 ? argv[1] : "");
    if (mode != "write" && mode != "compare" && mode != "states")
    {
        std::fprintf (stderr, "usage: %s write|compare FILE, or %s states DIR\n", argv[0], argv[0]);
        return 2;
    }
    // The final 0 tells setenv to keep a value already in the environment. This runs before any
    // processor is created.
    const juce::TemporaryFile noSettings (".xml");
    ::setenv (shaper::SettingsFileReader::fileOverrideVariable, noSettings.getFile().getFullPathName().toRawUTF8(), 0);
    const juce::ScopedJuceInitialiser_GUI juce;
    // Declared after the JUCE initialiser, so it is destroyed first and its thread has ended when
    // JUCE shuts down.
    RenderingThread rendering;

    if (mode == "states")
    {
        const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        directory.createDirectory();
        juce::MemoryBlock state;
        {
            std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
            fresh->getStateInformation (state);
        }
        directory.getChildFile ("fresh.state").replaceWithData (state.getData(), state.getSize());
        for (size_t p = 0; p < std::size (patches); ++p)
        {
            state.reset();
            juce::ignoreUnused (renderPatch (patches[p], rendering, &state));
            directory.getChildFile ("patch-" + juce::String ((int) p) + ".state")
                .replaceWithData (state.getData(), state.getSize());
        }
        std::printf ("wrote %d states to %s\n", (int) std::size (patches) + 1, directory.getFullPathName().toRawUTF8());
        return 0;
    }

    std::vector<float> all;
    for (const auto& patch : patches)
    {
        const auto output = renderPatch (patch, rendering);
        all.insert (all.end(), output.begin(), output.end());
    }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (mode == "write")
    {
        file.replaceWithData (all.data(), all.size() * sizeof (float));
        std::printf ("wrote %zu samples to %s\n", all.size(), file.getFullPathName().toRawUTF8());
        return 0;
    }

    juce::MemoryBlock expected;
    // The size check also keeps the loop below inside the loaded data.
    if (!file.loadFileAsData (expected) || expected.getSize() != all.size() * sizeof (float))
    {
        std::fprintf (stderr, "%s does not hold a render of this size\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    const auto* reference = static_cast<const float*> (expected.getData());
    const size_t perPatch = (size_t) blocksPerPatch * blockSize * 2;
    int differing = 0;
    for (size_t p = 0; p < std::size (patches); ++p)
    {
        size_t first = perPatch, count = 0;
        for (size_t i = 0; i < perPatch; ++i)
        {
            const size_t k = p * perPatch + i;
            // Compares bits, not values: 0.0 and -0.0 differ, while identical NaNs match.
            if (std::memcmp (&reference[k], &all[k], sizeof (float)) != 0)
            {
                // The index counts within the patch: 1500 is block 1, channel 0, sample 476, as
                // each block holds 1024 samples.
                first = std::min (first, i);
                ++count;
            }
        }
        std::printf ("patch %zu: %s", p, count == 0 ? "the same samples\n" : "");
        if (count > 0)
        {
            std::printf ("%zu samples differ, the first at %zu\n", count, first);
            ++differing;
        }
    }
    return differing == 0 ? 0 : 1;
}
