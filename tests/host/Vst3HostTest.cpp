#include "HostRenderer.h"
#include "HostRendering.h"
#include "state/SettingsReader.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Loads the built QUORVANEL.vst3 bundle the way a host does, through JUCE's VST3 hosting, and
// checks what a host relies on: identity, buses, parameters, latency, audio and state.
namespace
{
using hostrendering::parameterNamed;

// The wrapper adds the host bypass parameter to the processor's 1852 own parameters.
constexpr int processorParameterCount = 1852;
constexpr int expectedHostParameterCount = processorParameterCount + 1;

juce::PluginDescription bundleDescription()
{
    return hostrendering::bundleDescription (QUORVANEL_VST3_BUNDLE);
}

// One JUCE initialisation of this host and one instance of the plug-in held for the whole program.
// The plug-in's JUCE, with the message thread its wrapper runs on Linux, lives while any instance
// does: held here, it starts once and stops once, so no test creates or destroys an instance while
// the plug-in's framework shuts down or starts up again behind it.
class HostProgram : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The plug-in reads its settings file as each instance is made: unless the runner chose one,
        // point it at a private file that does not exist, never the user's.
        settingsFile = std::make_unique<juce::TemporaryFile> (".xml");
        ::setenv (shaper::SettingsFileReader::fileOverrideVariable,
                  settingsFile->getFile().getFullPathName().toRawUTF8(), 0);
        // As in the unit tests' main: JUCE's message queues (this host's and the plug-in's) may be
        // written once their reading end is closed at shutdown, which must not kill the program.
        std::signal (SIGPIPE, SIG_IGN);
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        formats.addFormat (new juce::VST3PluginFormat());
        juce::String error;
        keeper = formats.createPluginInstance (bundleDescription(), 44100.0, 512, error);
        ASSERT_NE (keeper, nullptr) << error;
    }

    void TearDown() override
    {
        keeper.reset();
        juceInit.reset();
        settingsFile.reset();
    }

    static inline std::unique_ptr<juce::TemporaryFile> settingsFile;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> keeper;
};

const auto* const hostProgram = ::testing::AddGlobalTestEnvironment (new HostProgram);

class Vst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        formats.addFormat (new juce::VST3PluginFormat());
        description = bundleDescription();
        ASSERT_TRUE (description.fileOrIdentifier.isNotEmpty()) << "bundle " << QUORVANEL_VST3_BUNDLE;

        juce::String error;
        instance = formats.createPluginInstance (description, 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override { instance.reset(); }

    static juce::File settingsFile() { return HostProgram::settingsFile->getFile(); }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3HostTest, ShowsItsIdentityBusesAndParameters)
{
    EXPECT_EQ (description.name, "QUORVANEL");
    EXPECT_EQ (description.manufacturerName, "Harrow Teland");
    EXPECT_EQ (description.version, "0.9.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Fx"));

    ASSERT_GE (instance->getBusCount (true), 2);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (instance->acceptsMidi());

    EXPECT_EQ (instance->getParameters().size(), expectedHostParameterCount);
    EXPECT_NE (instance->getBypassParameter(), nullptr);
}

TEST_F (Vst3HostTest, ShowsTheParameterNamesRangesAndTexts)
{
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), expectedHostParameterCount);
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    struct Case
    {
        int index;
        juce::String name;
        int steps;
        float defaultValue;
        juce::String defaultText;
    };

    // Steps are checked where the wrapper reports them (choices); a zero skips the check.
    const Case cases[]{
        { 0, "Input Gain", 0, 0.5f, "0.00 dB" },
        { 14, "Bands", 3, 0.0f, "Off" },
        { 26, "Oversampling", 7, 0.0f, "Off" },
        { 74, "Quality", 9, 0.5f, "Great" },
        { 93, "Stage 0 Channel Angle", 0, 0.0f, "L/R" },
        { 118, "CURVE INTERP", 4, 0.0f, "Linear" },
        { 195, "C1R1 Node Count A", 0, 1.0f / 30.0f, "3" },
        { 358, "EQ 1" + dot + "free" + dot + "Gain", 0, 0.5f, "0.0" },
        { 662, "Node 1" + dot + "free" + dot + "X", 0, 0.5f, "" },
        // A bound pad lane shows the control it drives, in its own units.
        { 870, "C2R1 Pad 1 A X STRETCH X", 0, 0.0f, "-1.00" },
        { 1839, "Send In -> c1 Bus", 0, 0.0f, "" },
        { 1851, "C4R3 Above 0 dB Slope", 0, 0.0f, "" },
    };

    for (const auto& c : cases)
    {
        const auto* p = parameters[c.index];
        EXPECT_EQ (p->getName (256), c.name) << c.index;
        if (c.steps > 0)
        {
            EXPECT_EQ (p->getNumSteps(), c.steps) << c.index;
        }
        EXPECT_NEAR (p->getDefaultValue(), c.defaultValue, 1.0e-5f) << c.index;
        if (c.defaultText.isNotEmpty())
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 64), c.defaultText) << c.index;
        }
    }

    EXPECT_FALSE (parameters[26]->isAutomatable()) << "osFactor";
    EXPECT_TRUE (parameters[0]->isAutomatable()) << "inGain";
}

TEST_F (Vst3HostTest, ANewInstanceReadsTheTestsSettingsFile)
{
    const auto file = settingsFile();
    ASSERT_FALSE (file.existsAsFile());
    ASSERT_TRUE (file.replaceWithText ("<ZEMRA-SETTINGS defaultQuality=\"2\"/>"));

    juce::String error;
    auto second = formats.createPluginInstance (description, 44100.0, 512, error);
    file.deleteFile();
    ASSERT_NE (second, nullptr) << error;

    constexpr int qualityIndex = 74;
    EXPECT_EQ (second->getParameters()[qualityIndex]->getCurrentValueAsText(), "Economy");
    EXPECT_EQ (instance->getParameters()[qualityIndex]->getCurrentValueAsText(), "Great");
}

TEST_F (Vst3HostTest, ProcessesAudioAndReportsLatency)
{
    // The first tick applies the default quality preset, which oversamples and anti-aliases
    // the clip stages; "Custom" without either keeps the path free of any filter.
    auto* quality = parameterNamed (*instance, "Quality");
    auto* factor = parameterNamed (*instance, "Oversampling");
    auto* antiAliasing = parameterNamed (*instance, "ADAA");
    ASSERT_TRUE (quality != nullptr && factor != nullptr && antiAliasing != nullptr);
    quality->setValueNotifyingHost (1.0f);
    factor->setValueNotifyingHost (0.0f);
    antiAliasing->setValueNotifyingHost (0.0f);

    instance->enableAllBuses();
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);

    const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.25f * std::sin (0.02f * (float) (block * 512 + i) + (float) channel));

        const auto input = buffer;
        instance->processBlock (buffer, midi);

        // Within the 0 dB clip stages and without oversampling, audio passes unchanged.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_FLOAT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
    }

    instance->releaseResources();
}

// A 1 kHz full-scale sine through the input clip at -6 dB without knee leaves as the sine
// clamped to +-0.501187; with 4x oversampling it leaves as that reference, delayed by exactly
// the latency the plug-in reports to the host.
TEST_F (Vst3HostTest, InputClipMatchesItsClampReferenceAtTheReportedLatency)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    const float ceiling = std::pow (10.0f, -6.0f / 20.0f);

    for (const bool oversampled : { false, true })
    {
        SCOPED_TRACE (oversampled);
        juce::String error;
        instance = formats.createPluginInstance (description, rate, block, error);
        ASSERT_NE (instance, nullptr) << error;

        auto* quality = parameterNamed (*instance, "Quality");
        auto* inputCeiling = parameterNamed (*instance, "Input Ceiling");
        auto* factor = parameterNamed (*instance, "Oversampling");
        auto* antiAliasing = parameterNamed (*instance, "ADAA");
        ASSERT_TRUE (quality != nullptr && inputCeiling != nullptr && factor != nullptr && antiAliasing != nullptr);
        quality->setValueNotifyingHost (1.0f); // "Custom": the tick keeps the settings below
        antiAliasing->setValueNotifyingHost (0.0f);
        inputCeiling->setValueNotifyingHost (0.75f); // -6 dB on -24..0
        factor->setValueNotifyingHost (oversampled ? 2.0f / 6.0f : 0.0f);

        instance->enableAllBuses();
        instance->prepareToPlay (rate, block);
        // The processor's tick reports the oversampler's latency to the host.
        if (oversampled)
        {
            ASSERT_TRUE (hostrendering::letTheTickRunUntil ([&] { return instance->getLatencySamples() > 0; }));
        }
        const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        std::vector<float> output, reference;

        for (int index = 0; index < 12; ++index)
        {
            buffer.clear();
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (channel, i,
                                      (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 *
                                                        (double) (index * block + i) / rate));
            for (int i = 0; i < block; ++i)
                reference.push_back (juce::jlimit (-ceiling, ceiling, buffer.getSample (0, i)));
            instance->processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                output.push_back (buffer.getSample (0, i));
            // Without oversampling no latency may reach the host while the blocks come: a check that
            // something does not happen, so a whole tick of the plug-in runs after every block.
            if (!oversampled)
            {
                ASSERT_TRUE (hostrendering::letTheTickRun (*instance));
            }
        }

        const int latency = instance->getLatencySamples();
        EXPECT_EQ (latency > 0, oversampled);

        const size_t start = 2 * block;
        if (!oversampled)
        {
            for (size_t i = start; i < output.size(); ++i)
                ASSERT_NEAR (output[i], reference[i], 1.0e-6f) << i;
            continue;
        }

        int bestLag = -1;
        double bestScore = -1.0e30;
        for (int lag = 0; lag < 48; ++lag)
        {
            double score = 0.0;
            for (size_t i = start; i < output.size(); ++i)
                score += (double) output[i] * (double) reference[i - (size_t) lag];
            if (score > bestScore)
            {
                bestScore = score;
                bestLag = lag;
            }
        }
        EXPECT_EQ (bestLag, latency);
        instance->releaseResources();
    }
}

// A host's state blob around a plug-in state: the component's bytes, as the VST3 hosting writes them.
juce::MemoryBlock hostBlobAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

// The plug-in's own state inside a host blob, without the wrapper's private data at its end.
juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostBlob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr ||
        !component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return {};

    const juce::String trailer ("JUCEPrivateData");
    const auto trailerSize = (size_t) trailer.length();
    const auto bytes = static_cast<const char*> (component.getData());
    if (component.getSize() < trailerSize + sizeof (juce::int64) ||
        juce::String (bytes + component.getSize() - trailerSize, trailerSize) != trailer)
        return component;

    juce::int64 privateSize = 0;
    std::memcpy (&privateSize, bytes + component.getSize() - trailerSize - sizeof (privateSize), sizeof (privateSize));
    return juce::MemoryBlock (bytes, component.getSize() - trailerSize - sizeof (privateSize) - (size_t) privateSize);
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    return blob;
}

std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (const auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

TEST_F (Vst3HostTest, StateCarriesEveryKindOfParameterIntoANewInstance)
{
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    struct Change
    {
        juce::String name;
        float normalisedValue; // on a step of the parameter, so nothing rounds it
    };
    const Change changes[]{
        { "Clip Knee", 0.375f },                           // float
        { "Stage 0 Channel Angle", 0.5f },                 // float
        { "Send In -> c1r1", 0.625f },                     // float, routing send
        { "IN Detail EQ 1 Freq", 0.25f },                  // float, detail EQ
        { "Delta Listen", 1.0f },                          // bool
        { "Output Clipper", 0.0f },                        // bool, on by default
        { "C3R1 Mute", 1.0f },                             // bool
        { "Bands", 1.0f },                                 // choice
        { "Oversampling", 2.0f / 6.0f },                   // choice
        { "Quality", 1.0f },                               // choice: "Custom", so no preset overrides the details above
        { "CURVE INTERP", 1.0f / 3.0f },                   // choice
        { "C2R1 Node Count A", 10.0f / 30.0f },            // node count
        { "EQ 1" + dot + "free" + dot + "Gain", 0.8125f }, // EQ-node field
        { "EQ 1" + dot + "free" + dot + "Type", 3.0f / 63.0f },
        { "Node 1" + dot + "free" + dot + "X", 0.125f }, // curve-node field
    };

    const auto defaultBlob = saveState (*instance);
    // A host sets an instance up before it edits it, and the instance's first tick then applies its
    // quality preset from the instance's own thread. JUCE's VST3 hosting hands such an edit back to
    // the instance on a later timer, after an edit the host made meanwhile to the same parameter,
    // which the older value would then replace: the host edits once the preset has landed.
    instance->prepareToPlay (44100.0, 512);
    auto* oversampling = parameterNamed (*instance, "Oversampling");
    ASSERT_NE (oversampling, nullptr);
    ASSERT_TRUE (hostrendering::letTheTickRunUntil ([&] { return oversampling->getCurrentValueAsText() == "8x"; }));
    ASSERT_TRUE (hostrendering::letTheTickSettle (*instance));
    std::map<juce::String, int> indexByName;
    const auto& parameters = instance->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        indexByName[parameters[i]->getName (256)] = i;

    for (const auto& change : changes)
    {
        ASSERT_EQ (indexByName.count (change.name), 1u) << change.name;
        auto* parameter = parameters[indexByName[change.name]];
        ASSERT_NE (parameter->getDefaultValue(), change.normalisedValue) << change.name << " must move";
        parameter->setValueNotifyingHost (change.normalisedValue);
    }
    // A band count the host changed re-routes the column's sends at the next tick: the row send
    // into the split column moves onto its bus.
    auto* rowSend = parameterNamed (*instance, "Send c2r1 -> c3r1");
    ASSERT_NE (rowSend, nullptr);
    ASSERT_TRUE (hostrendering::letTheTickRunUntil ([&] { return rowSend->getValue() == 0.0f; }));
    // The re-route may go on over later ticks: the state is saved once a tick changes nothing.
    ASSERT_TRUE (hostrendering::letTheTickSettle (*instance));

    const auto savedA = saveState (*instance);
    ASSERT_NE (savedA, defaultBlob);

    juce::String error;
    auto second = formats.createPluginInstance (description, 44100.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_EQ (saveState (*second), defaultBlob) << "a new instance starts at the defaults";
    second->setStateInformation (savedA.getData(), (int) savedA.getSize());

    // The host keeps the value it set; the plug-in snaps a few (frequencies, gains) to its steps.
    constexpr float snapTolerance = 0.01f;
    for (const auto& change : changes)
        EXPECT_NEAR (second->getParameters()[indexByName[change.name]]->getValue(), change.normalisedValue,
                     snapTolerance)
            << change.name;
    // Pad lanes show the controls they drive once the processor's timer has written them back:
    // both instances tick until every value agrees, or the bound ends the wait and the mismatches
    // are reported. A written-back lane keeps its value, so an agreement does not come undone.
    const auto valuesAgree = [&]
    {
        const auto a = valuesOf (*instance);
        const auto b = valuesOf (*second);
        for (size_t i = 0; i < a.size(); ++i)
            if (i >= b.size() || std::abs (b[i] - a[i]) > snapTolerance)
                return false;
        return a.size() == b.size();
    };
    hostrendering::letTheTickRunUntil (valuesAgree);
    const auto valuesA = valuesOf (*instance);
    const auto valuesB = valuesOf (*second);
    ASSERT_EQ (valuesB.size(), valuesA.size());
    for (size_t i = 0; i < valuesA.size(); ++i)
        EXPECT_NEAR (valuesB[i], valuesA[i], snapTolerance) << parameters[(int) i]->getName (256);
    EXPECT_EQ (saveState (*second), savedA);
    instance->releaseResources();
}

TEST_F (Vst3HostTest, ACorruptStateLeavesTheInstanceAsItWas)
{
    instance->getParameters()[0]->setValueNotifyingHost (0.75f);
    instance->getParameters()[14]->setValueNotifyingHost (1.0f);
    // The tick re-routes the sends for the new band count: the row send into the split column moves
    // onto its bus.
    auto* rowSend = parameterNamed (*instance, "Send c2r1 -> c3r1");
    ASSERT_NE (rowSend, nullptr);
    ASSERT_TRUE (hostrendering::letTheTickRunUntil ([&] { return rowSend->getValue() == 0.0f; }));
    // The re-route may go on over later ticks: the state is saved once a tick changes nothing.
    ASSERT_TRUE (hostrendering::letTheTickSettle (*instance));
    const auto saved = saveState (*instance);
    const auto pluginState = pluginStateIn (saved);
    ASSERT_GT (pluginState.getSize(), 64u);

    auto newerVersion = juce::ValueTree::readFromData (pluginState.getData(), pluginState.getSize());
    ASSERT_TRUE (newerVersion.hasType ("ZEMRA"));
    newerVersion.setProperty ("version", 5, nullptr);
    newerVersion.getChild (0).removeAllChildren (nullptr);
    juce::MemoryOutputStream newerStream;
    newerVersion.writeToStream (newerStream);

    const char garbage[] = "not a state at all";
    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
    };
    const Case cases[]{
        { "not a host blob", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "host blob cut in half", juce::MemoryBlock (saved.getData(), saved.getSize() / 2) },
        { "component state of garbage", hostBlobAround (juce::MemoryBlock (garbage, sizeof (garbage))) },
        { "plug-in state cut in half",
          hostBlobAround (juce::MemoryBlock (pluginState.getData(), pluginState.getSize() / 2)) },
        { "plug-in state cut near its end",
          hostBlobAround (juce::MemoryBlock (pluginState.getData(), pluginState.getSize() - 3)) },
        { "newer version", hostBlobAround (newerStream.getMemoryBlock()) },
    };

    for (const auto& c : cases)
    {
        instance->setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (saveState (*instance), saved) << c.name;
        EXPECT_FLOAT_EQ (instance->getParameters()[0]->getValue(), 0.75f) << c.name;
        EXPECT_FLOAT_EQ (instance->getParameters()[14]->getValue(), 1.0f) << c.name;
    }
}

} // namespace

namespace
{
TEST_F (Vst3HostTest, OpensAndClosesItsEditorThreeTimes)
{
    ASSERT_TRUE (instance->hasEditor());
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << cycle;
        EXPECT_GT (editor->getWidth(), 0) << cycle;
        EXPECT_GT (editor->getHeight(), 0) << cycle;
        ASSERT_TRUE (hostrendering::letTheTickRun (*instance)) << cycle;
        editor.reset();
    }
    // The plug-in still renders after its editors are gone.
    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (std::max (instance->getTotalNumInputChannels(), 2), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 0)));
}
} // namespace

namespace
{
// The cells the plug-in's state names as created: bit s for stage s.
int createdCellsOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    const auto state = pluginStateIn (blob);
    const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    return (int) tree.getProperty ("cellExists", -1);
}

// A column split by host automation delivered inside process() on the rendering thread: the next
// tick of the plug-in moves the row send onto the column's bus, the band rows become cells and a
// sine on either side of the crossover still reaches the output; merging moves the bus back.
TEST_F (Vst3HostTest, ABandSplitAutomatedOnTheRenderingThreadKeepsTheSignalFlowing)
{
    auto* quality = parameterNamed (*instance, "Quality");
    auto* factor = parameterNamed (*instance, "Oversampling");
    auto* bands = parameterNamed (*instance, "Column 2 Bands");
    auto* toRow2 = parameterNamed (*instance, "Send c1r2 -> c2r2");
    auto* toRow3 = parameterNamed (*instance, "Send c1r2 -> c2r3");
    auto* toBus = parameterNamed (*instance, "Send c1r2 -> c2 Bus");
    auto* crossover = parameterNamed (*instance, "Column 2 Split 1");
    ASSERT_TRUE (quality != nullptr && factor != nullptr && bands != nullptr && toRow2 != nullptr &&
                 toRow3 != nullptr && toBus != nullptr && crossover != nullptr);
    quality->setValueNotifyingHost (1.0f); // "Custom": no preset overrides the factor
    factor->setValueNotifyingHost (0.0f);
    toRow2->setValueNotifyingHost (1.0f);
    ASSERT_EQ (toBus->getValue(), 0.0f);

    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    instance->enableAllBuses();
    instance->prepareToPlay (rate, blockSize);
    const int channels = std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    // Renders blocks of a sine on a thread of its own (the host's rendering thread), first setting
    // the band count there as automation; the output level of the last blocks relative to the input's.
    const auto render = [&] (float bandValue, double frequency, int blocks)
    {
        double level = 0.0, input = 0.0;
        std::thread rendering (
            [&]
            {
                if (bandValue >= 0.0f)
                    bands->setValue (bandValue);
                for (int block = 0; block < blocks; ++block)
                {
                    buffer.clear();
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const float x = 0.25f * (float) std::sin (phase);
                        phase += juce::MathConstants<double>::twoPi * frequency / rate;
                        buffer.setSample (0, i, x);
                        buffer.setSample (1, i, x);
                    }
                    if (block >= blocks - 4)
                        input += (double) buffer.getRMSLevel (0, 0, blockSize);
                    instance->processBlock (buffer, midi);
                    if (block >= blocks - 4)
                        level += (double) buffer.getRMSLevel (0, 0, blockSize);
                }
            });
        rendering.join();
        return input > 0.0 ? level / input : 0.0;
    };
    render (0.0f, 440.0, 4);
    ASSERT_TRUE (hostrendering::letTheTickSettle (*instance));
    render (0.5f, 440.0, 2); // "2" bands
    // The tick writes the sends one after another from the instance's own thread, and the host
    // hears each as it is made: the route has moved once every one of them has arrived.
    EXPECT_TRUE (hostrendering::letTheTickRunUntil (
        [&] { return toBus->getValue() > 0.5f && toRow2->getValue() == 0.0f && toRow3->getValue() == 0.0f; }));
    EXPECT_EQ (bands->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (toBus->getValue(), 1.0f);
    EXPECT_EQ (toRow2->getValue(), 0.0f);
    EXPECT_EQ (toRow3->getValue(), 0.0f);
    const int created = createdCellsOf (*instance);
    EXPECT_EQ (created & ((1 << 8) | (1 << 9)), (1 << 8) | (1 << 9)) << "c2r2 and c2r3 are cells";

    const double split = crossover->getText (crossover->getValue(), 32).getDoubleValue();
    ASSERT_GT (split, 60.0);
    for (const double frequency : { split / 3.0, split * 8.0 })
        EXPECT_GT (render (-1.0f, frequency, 24), 0.7) << frequency << " Hz, split at " << split;

    render (0.0f, 440.0, 2);
    EXPECT_TRUE (hostrendering::letTheTickRunUntil (
        [&] { return toBus->getValue() < 0.5f && toRow2->getValue() > 0.5f && toRow3->getValue() > 0.5f; }));
    EXPECT_EQ (toBus->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (toRow2->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (toRow3->getValue(), 1.0f);
    EXPECT_GT (render (-1.0f, 440.0, 24), 0.7);
    instance->releaseResources();
}
} // namespace

// The sound a host hears: the clip stages' delay against the reported latency, the safety ceiling
// under "Soft", and the tail the plug-in reports. Every case renders at 48 kHz in blocks of 512,
// stereo, with its settings made by host name and 40 blocks to settle.
namespace
{
using namespace hostrendering;

constexpr double soundRate = 48000.0;
constexpr int soundBlock = 512;
constexpr int settleBlocks = 40;

struct Setting
{
    const char* name;
    const char* text;
};

class Vst3SoundTest : public Vst3HostTest
{
protected:
    // A fresh instance whose first tick has run, then these settings in order, each followed by a
    // whole tick and this host's echoes of what the tick wrote (a preset or ceiling rule the tick
    // applies sees them, and no old echo overwrites a later setting), prepared to play and ticked.
    std::unique_ptr<juce::AudioPluginInstance> instanceWith (std::initializer_list<Setting> settings)
    {
        juce::String error;
        auto plugin = formats.createPluginInstance (description, soundRate, soundBlock, error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return plugin;
        EXPECT_TRUE (letTheTickSettle (*plugin));
        for (const auto& setting : settings)
        {
            EXPECT_TRUE (setByText (*plugin, setting.name, setting.text))
                << setting.name << " -> " << setting.text << " shows " << textOf (*plugin, setting.name);
            EXPECT_TRUE (letTheTickSettle (*plugin)) << setting.name;
        }
        plugin->enableAllBuses();
        plugin->prepareToPlay (soundRate, soundBlock);
        EXPECT_TRUE (letTheTickSettle (*plugin));
        return plugin;
    }

    // Renders the signal for the settling blocks, lets the tick apply what they asked for (an
    // oversampler the tick builds) and renders `blocks` more, whose output is returned (sample 0
    // is signal index settleBlocks x block). Then the tick runs again: the latency those blocks ran
    // at reaches the host from the tick, which may come after them on a loaded machine.
    static std::vector<std::vector<float>> settledOutput (juce::AudioPluginInstance& plugin, const Signal& signal,
                                                          int blocks)
    {
        render (plugin, signal, settleBlocks, soundBlock);
        EXPECT_TRUE (letTheTickRun (plugin));
        auto output = render (plugin, signal, blocks, soundBlock, settleBlocks * soundBlock);
        EXPECT_TRUE (letTheTickRun (plugin));
        return output;
    }

    static Signal from (const Signal& signal, int firstIndex)
    {
        return [=] (int channel, int index) { return signal (channel, firstIndex + index); };
    }
};

// With the clip stages anti-aliased at the host rate ("Cheap", or "Custom" at 1x with ADAA) both
// stages lag half a sample each: the host is told the one sample the output lags by.
TEST_F (Vst3SoundTest, TheReportedLatencyIsTheLagOfTheOutput)
{
    struct Case
    {
        const char* name;
        std::initializer_list<Setting> settings;
        int latency; // -1: whatever the oversampler adds, but what the output shows
    };
    const Case cases[]{
        { "Cheap", { { "Quality", "Cheap" } }, 1 },
        { "Custom 1x ADAA", { { "Quality", "Custom" }, { "Oversampling", "Off" }, { "ADAA", "On" } }, 1 },
        { "Custom 1x without ADAA", { { "Quality", "Custom" }, { "Oversampling", "Off" }, { "ADAA", "Off" } }, 0 },
        { "Great (8x)", { { "Quality", "Great" } }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = instanceWith (c.settings);
        ASSERT_NE (plugin, nullptr);
        // Tones under 2 kHz: the oversamplers' filters delay every one of them by their latency,
        // where their group delay would make a white noise's correlation peak a sample later.
        const Signal signal = [] (int channel, int index)
        {
            float sum = 0.0f;
            for (const double frequency : { 137.0, 311.0, 523.0, 787.0, 1009.0, 1291.0, 1597.0, 1871.0 })
                sum += 0.03f *
                       (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / soundRate +
                                         frequency * (double) (channel + 1));
            return sum;
        };
        const auto output = settledOutput (*plugin, signal, 8);
        const int reported = plugin->getLatencySamples();
        const int lag = lagByCrossCorrelation (from (signal, settleBlocks * soundBlock), 0, output[0], 64, 64);
        std::printf ("[ figure ] %s: reported latency %d, measured lag %d\n", c.name, reported, lag);
        if (c.latency >= 0)
        {
            EXPECT_EQ (reported, c.latency);
        }
        EXPECT_EQ (lag, reported);
    }
}

// Delta listen on an identity chain subtracts the dry signal at the latency the chain has: at the
// host rate nothing is left; from 2x up the clip stages' rest (half an internal sample per stage,
// under a host sample) is not counted and shows as a small residue.
TEST_F (Vst3SoundTest, DeltaListenOfAnIdentityChainIsSilentAtTheHostRate)
{
    struct Case
    {
        const char* factor;
        bool silent;
    };
    const Case cases[]{ { "Off", true },  { "2x", false },  { "4x", false }, { "8x", false },
                        { "16x", false }, { "32x", false }, { "64x", false } };
    // "Silent": below -60 dBFS for a -12 dBFS 440 Hz sine; what is left at 1x is the anti-aliased
    // clip's own averaging (a gentle high-frequency roll-off), not a delay.
    constexpr double silentRms = 1.0e-3;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        auto plugin = instanceWith (
            { { "Quality", "Custom" }, { "Oversampling", c.factor }, { "ADAA", "On" }, { "Delta Listen", "On" } });
        ASSERT_NE (plugin, nullptr);
        render (*plugin, silence(), 4, soundBlock); // the larger oversamplers are built by the tick
        ASSERT_TRUE (letTheTickRun (*plugin));
        const auto output = settledOutput (*plugin, sine (440.0, soundRate, 0.25f), 16);
        const double rms = rmsOf (output[0], 0, output[0].size());
        std::printf ("[ figure ] delta at %s with ADAA: rms %.6f, latency %d\n", c.factor, rms,
                     plugin->getLatencySamples());
        if (c.silent)
        {
            EXPECT_LT (rms, silentRms);
        }
    }
}

// "Soft" keeps the oversampled clip's rounded edges and no limit stage after it, and still bounds
// the output at full scale; "Hard" is unchanged (its figures are printed to compare across builds).
TEST_F (Vst3SoundTest, TheSoftCeilingBoundsNoiseAtTwelveDecibelsOverFullScale)
{
    struct Case
    {
        const char* name;
        const char* factor;
        const char* highQuality;
    };
    const Case cases[]{ { "1x", "Off", "Off" }, { "8x", "8x", "Off" }, { "8x HQ", "8x", "On" } };
    const float overFullScale = std::pow (10.0f, 12.0f / 20.0f);

    for (const auto& c : cases)
        for (const char* ceiling : { "Soft", "Hard" })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + ceiling);
            auto plugin = instanceWith ({ { "Quality", "Custom" },
                                          { "Oversampling", c.factor },
                                          { "OS HQ", c.highQuality },
                                          { "ADAA", "On" },
                                          { "CEIL (safety)", ceiling } });
            ASSERT_NE (plugin, nullptr);
            // The ceiling rule of "Custom": "Soft" leaves the limit stage out, "Hard" looks ahead.
            EXPECT_EQ (textOf (*plugin, "CLAMP MODE"), "OS4+AA");
            EXPECT_EQ (textOf (*plugin, "CLAMP LIM"), juce::String (ceiling) == "Soft" ? "Bypass" : "Lim+LA16");

            const auto output = settledOutput (*plugin, noise (overFullScale, 12), 24);
            const float peak =
                std::max (peakOf (output[0], 0, output[0].size()), peakOf (output[1], 0, output[1].size()));
            std::printf ("[ figure ] %s %s: peak %.6f, output hash %016llx\n", ceiling, c.name, peak,
                         (unsigned long long) hashOf (output));
            if (juce::String (ceiling) == "Soft")
            {
                EXPECT_LE (peak, 1.0f);
            }
        }
}

// The tail the host is told covers what the output does once the input stops: after noise, the
// output has fallen below -90 dBFS by the end of the reported tail.
TEST_F (Vst3SoundTest, TheOutputDecaysWithinTheReportedTail)
{
    struct Case
    {
        const char* name;
        std::initializer_list<Setting> settings;
    };
    const Case cases[]{
        { "default patch", {} },
        { "default patch, no idle suspend", { { "Idle Suspend", "Off" } } },
        { "8x HQ Deeper, no idle suspend",
          { { "Quality", "Custom" }, { "OS HQ", "On" }, { "HQ FILTER", "Deeper" }, { "Idle Suspend", "Off" } } },
        { "Cheap, no idle suspend", { { "Quality", "Cheap" }, { "Idle Suspend", "Off" } } },
        { "Hard ceiling with look-ahead, no idle suspend", { { "CEIL (safety)", "Hard" }, { "Idle Suspend", "Off" } } },
        { "DC blocker behind an asymmetric stage, no idle suspend",
          { { "C2R2 Attack", "10" }, { "C2R2 A-Sym", "50" }, { "Idle Suspend", "Off" } } },
        { "C2R2 release 1000 ms", { { "C2R2 Release", "1000" }, { "Idle Suspend", "Off" } } },
    };
    constexpr float belowNinetyDecibels = 3.1623e-5f;

    double defaultTail = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = instanceWith (c.settings);
        ASSERT_NE (plugin, nullptr);
        render (*plugin, silence(), 4, soundBlock);
        ASSERT_TRUE (letTheTickRun (*plugin));
        const double tail = plugin->getTailLengthSeconds();
        ASSERT_GT (tail, 0.0);
        if (defaultTail == 0.0)
            defaultTail = tail;

        settledOutput (*plugin, noise (0.5f, 3), 8);
        const int tailBlocks = (int) std::ceil (tail * soundRate / soundBlock);
        const auto output = render (*plugin, silence(), tailBlocks, soundBlock);
        const size_t end = output[0].size();
        const float last =
            std::max (peakOf (output[0], end - soundBlock, end), peakOf (output[1], end - soundBlock, end));
        const float first = std::max (peakOf (output[0], 0, soundBlock), peakOf (output[1], 0, soundBlock));
        size_t settled = end;
        while (settled > 0 &&
               std::max (std::abs (output[0][settled - 1]), std::abs (output[1][settled - 1])) < belowNinetyDecibels)
            --settled;
        std::printf ("[ figure ] %s: tail %.4f s; after the input stops the output peaks at %.3g and stays below "
                     "-90 dBFS from %.4f s on\n",
                     c.name, tail, first, (double) settled / soundRate);
        EXPECT_LT (last, belowNinetyDecibels);
        if (juce::String (c.name).startsWith ("C2R2"))
        {
            EXPECT_GT (tail, std::max (defaultTail, 10.0)) << "a 1 s release, counted until it has fallen by 90 dB";
        }
    }
}

// Where the dry signal meets the wet one it takes the wet path's own filters and delays. On a chain
// that changes nothing, at every oversampling factor, with the anti-aliased clips and without: a
// 50 % mix sounds as the wet path alone (no notch; and where that path is flat, as the input),
// delta listen leaves less than -40 dB of the input, and the output at 50 % still lags by the
// latency the host is told (its sub-sample lag rounds to it). The anti-aliased clips' average is itself a low-pass at
// the rate they run (about -17 dB at 18 kHz at the host rate, -3 dB at 2x, -0.8 dB at 4x), which a blend keeps.
TEST_F (Vst3SoundTest, TheDrySignalMeetsTheWetOneInPhase)
{
    constexpr double flatWithinDb = 0.5;
    constexpr double highestHz = 18000.0;
    constexpr double deltaRatio = 0.01; // -40 dB
    constexpr int measuredBlocks = 48;
    constexpr int glideBlocks = 16; // the mix glides over 50 ms, delta listen fades over 20 ms
    const Signal input = noise (0.25f, 89);
    const Signal tones = [] (int channel, int index)
    {
        float sum = 0.0f;
        for (const double frequency : { 137.0, 311.0, 523.0, 787.0, 1009.0, 1291.0, 1597.0, 1871.0 })
            sum +=
                0.03f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / soundRate +
                                          frequency * (double) (channel + 1));
        return sum;
    };

    for (const char* factor : { "Off", "2x", "4x", "8x", "16x", "32x", "64x" })
        for (const char* adaa : { "On", "Off" })
        {
            const juce::String name = juce::String (factor) + " ADAA " + adaa;
            SCOPED_TRACE (name);
            auto plugin = instanceWith ({ { "Quality", "Custom" }, { "Oversampling", factor }, { "ADAA", adaa } });
            ASSERT_NE (plugin, nullptr);
            render (*plugin, silence(), 4, soundBlock); // the larger oversamplers are built by the tick
            ASSERT_TRUE (letTheTickRun (*plugin));

            int index = 0;
            const auto next = [&] (const Signal& signal, int blocks)
            {
                auto output = render (*plugin, signal, blocks, soundBlock, index);
                index += blocks * soundBlock;
                return output;
            };
            next (input, settleBlocks);
            ASSERT_TRUE (letTheTickRun (*plugin));
            const int latency = plugin->getLatencySamples();
            const size_t length = (size_t) (measuredBlocks * soundBlock);

            const int wetStart = index;
            const auto wet = next (input, measuredBlocks);
            ASSERT_TRUE (setByText (*plugin, "Mix", "50"));
            next (input, glideBlocks);
            const int blendStart = index;
            const auto blend = next (input, measuredBlocks);

            const auto wetGains = bandGainsDb (samplesOf (input, 0, wetStart, length), wet[0], latency, soundRate,
                                               500.0, highestHz, 500.0);
            const auto blendGains = bandGainsDb (samplesOf (input, 0, blendStart, length), blend[0], latency, soundRate,
                                                 500.0, highestHz, 500.0);
            double worstAgainstWet = 0.0, worstAgainstInput = 0.0;
            for (size_t band = 0; band < wetGains.size(); ++band)
            {
                worstAgainstWet = std::max (worstAgainstWet, std::abs (blendGains[band] - wetGains[band]));
                worstAgainstInput = std::max (worstAgainstInput, std::abs (blendGains[band]));
            }

            next (tones, settleBlocks);
            const auto toneOutput = next (tones, 8);
            const double lag = subSampleLag (from (tones, index - 8 * soundBlock), 0, toneOutput[0], 64, 64);

            ASSERT_TRUE (setByText (*plugin, "Mix", "100"));
            ASSERT_TRUE (setByText (*plugin, "Delta Listen", "On"));
            next (input, glideBlocks);
            const int deltaStart = index;
            const auto delta = next (input, measuredBlocks);
            const double deltaLevel =
                rmsOf (delta[0], 0, length) / rmsOf (samplesOf (input, 0, deltaStart, length), 0, length);

            std::printf ("[ figure ] %s: 50 %% mix against the wet path within %.3f dB, against the input %.3f dB "
                         "(at 18 kHz %.2f dB); delta %.1f dB; latency %d, lag at 50 %% %.2f\n",
                         name.toRawUTF8(), worstAgainstWet, worstAgainstInput, blendGains.back(),
                         20.0 * std::log10 (std::max (deltaLevel, 1.0e-12)), latency, lag);
            EXPECT_LT (worstAgainstWet, flatWithinDb);
            const bool wetPathFlat = juce::String (adaa) == "Off" || juce::String (factor).getIntValue() >= 8;
            if (wetPathFlat)
            {
                EXPECT_LT (worstAgainstInput, flatWithinDb);
            }
            EXPECT_LT (deltaLevel, deltaRatio);
            // The lag taken to the nearest whole sample, a half rounding down (the anti-aliased
            // clips' two half samples at 2x make half a host sample).
            EXPECT_GT (lag, latency - 0.5);
            EXPECT_LE (lag, latency + 0.5 + 0.05);
        }
}

// The safety ceiling holds what leaves the plug-in at full scale, against noise 12 dB over full
// scale and a full-scale 20 kHz square (whose band-limited shape peaks between its samples): every
// quality preset whose ceiling can be on, at "Soft" and "Hard" (where a preset allows it), and
// "Custom" at 1x and 8x with each limit but "Bypass", behind the clamp mode the ceiling rule picks
// and at the host rate. "Bypass" chosen by hand with "Hard" lets the clip's return through as it
// comes, as chosen.
TEST_F (Vst3SoundTest, TheSafetyCeilingHoldsFullScaleUnlessBypassIsChosen)
{
    struct Case
    {
        juce::String name;
        std::vector<Setting> settings;
        bool bounded;
    };
    std::vector<Case> cases;
    for (const char* quality : { "Economy", "Good", "Great", "High", "Excellent", "Immaculate" })
        for (const char* ceiling : { "Soft", "Hard" })
            cases.push_back ({ juce::String (quality) + " " + ceiling,
                               { { "Quality", quality }, { "CEIL (safety)", ceiling } },
                               true });
    for (const char* factor : { "Off", "8x" })
        for (const char* ceiling : { "Soft", "Hard" })
            for (const char* limit : { "Hard", "Lim", "Lim+LA16", "Lim+LA32" })
                for (const char* mode : { "", "OFF" })
                {
                    std::vector<Setting> settings{ { "Quality", "Custom" },
                                                   { "Oversampling", factor },
                                                   { "ADAA", "On" },
                                                   { "CEIL (safety)", ceiling },
                                                   { "CLAMP LIM", limit } };
                    if (*mode != 0)
                        settings.push_back ({ "CLAMP MODE", mode });
                    cases.push_back ({ juce::String ("Custom ") + factor + " " + ceiling + " " + limit + " " + mode,
                                       settings, true });
                }
    cases.push_back ({ "Custom 8x Hard, Bypass by hand",
                       { { "Quality", "Custom" },
                         { "Oversampling", "8x" },
                         { "ADAA", "On" },
                         { "CEIL (safety)", "Hard" },
                         { "CLAMP LIM", "Bypass" } },
                       false });

    const float overFullScale = std::pow (10.0f, 12.0f / 20.0f);
    const Signal square = [] (int, int index) {
        return std::sin (juce::MathConstants<double>::twoPi * 20000.0 * (index + 0.25) / soundRate) >= 0.0 ? 1.0f
                                                                                                           : -1.0f;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto plugin = formats.createPluginInstance (description, soundRate, soundBlock, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (letTheTickSettle (*plugin));
        for (const auto& setting : c.settings)
        {
            ASSERT_TRUE (setByText (*plugin, setting.name, setting.text)) << setting.name << " -> " << setting.text;
            ASSERT_TRUE (letTheTickSettle (*plugin)) << setting.name;
        }
        plugin->enableAllBuses();
        plugin->prepareToPlay (soundRate, soundBlock);
        ASSERT_TRUE (letTheTickSettle (*plugin));
        EXPECT_NE (textOf (*plugin, "CEIL (safety)"), "Off");

        float peak = 0.0f;
        for (const auto& signal : { noise (overFullScale, 12), square })
        {
            const auto output = settledOutput (*plugin, signal, 16);
            peak =
                std::max ({ peak, peakOf (output[0], 0, output[0].size()), peakOf (output[1], 0, output[1].size()) });
        }
        std::printf ("[ figure ] ceiling %s (%s, %s): peak %.6f\n", c.name.toRawUTF8(),
                     textOf (*plugin, "CLAMP MODE").toRawUTF8(), textOf (*plugin, "CLAMP LIM").toRawUTF8(), peak);
        if (c.bounded)
        {
            EXPECT_LE (peak, 1.0f);
        }
        else
        {
            EXPECT_GT (peak, 1.0f);
        }
        plugin->releaseResources();
    }
}

// A host whose edit callback waits for its own state-restoring thread: the host thread restores a
// state just as the instance's tick writes the detail parameter of a new quality preset ("Bad" to
// "Cheap" turns "ADAA" on), and the edit callback (on the instance's thread) holds that write
// until the restore has gone through the instance, as a host lock held for the restore would. The
// tick calls the host only after letting its edit lock go, so the restore (which needs the edit
// lock) goes through and then resets the host's own view of the parameters, first to last, which
// a listener on the first parameter sees. The state holds the value the tick writes: JUCE keeps a
// parameter's listener lock through its callbacks, which the restore of that same parameter would
// wait for. The edit callback's bound only ends a test that would hang.
TEST_F (Vst3SoundTest, AHostWhoseEditCallbackWaitsForItsRestoringThreadDoesNotDeadlock)
{
    auto plugin = instanceWith ({ { "Quality", "Cheap" } });
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock cheap;
    plugin->getStateInformation (cheap);
    ASSERT_TRUE (setByText (*plugin, "Quality", "Bad"));
    ASSERT_TRUE (letTheTickRunUntil ([&] { return textOf (*plugin, "ADAA") == "Off"; }));

    struct RestoreProgress : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (restoring.load())
                passedTheInstance.store (true);
        }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<bool> restoring{ false }, passedTheInstance{ false };
    } progress;
    struct EditCallback : juce::AudioProcessorParameter::Listener
    {
        explicit EditCallback (RestoreProgress& restore)
            : progress (restore)
        {
        }
        void parameterValueChanged (int, float) override
        {
            entered.fetch_add (1);
            const auto giveUp = std::chrono::steady_clock::now() + shaper::test::hangGuard;
            while (progress.restoring.load() && !progress.passedTheInstance.load() &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            timedOut.fetch_add (progress.restoring.load() && !progress.passedTheInstance.load() ? 1 : 0);
            done.fetch_add (1);
        }
        void parameterGestureChanged (int, bool) override {}
        RestoreProgress& progress;
        std::atomic<int> entered{ 0 }, timedOut{ 0 }, done{ 0 };
    } edit (progress);
    auto* adaa = parameterNamed (*plugin, "ADAA");
    auto* first = plugin->getParameters()[0];
    ASSERT_NE (adaa, nullptr);
    ASSERT_LT (first->getParameterIndex(), adaa->getParameterIndex());

    first->addListener (&progress);
    adaa->addListener (&edit);
    progress.restoring.store (true);                       // the host's restoring thread is busy from here
    ASSERT_TRUE (setByText (*plugin, "Quality", "Cheap")); // the tick writes "ADAA" next
    ASSERT_TRUE (letTheTickRunUntil ([&] { return edit.entered.load() > 0; }));
    plugin->setStateInformation (cheap.getData(), (int) cheap.getSize());
    progress.restoring.store (false);
    ASSERT_TRUE (letTheTickRunUntil ([&] { return edit.done.load() == edit.entered.load(); }));
    adaa->removeListener (&edit);
    first->removeListener (&progress);
    EXPECT_TRUE (progress.passedTheInstance.load());
    EXPECT_EQ (edit.timedOut.load(), 0) << "the instance called the host while holding its edit lock";
    EXPECT_EQ (textOf (*plugin, "ADAA"), "On");
    plugin->releaseResources();
}

// The default patch at mix 100, as a host hears it: the hash of its output for a fixed noise is
// printed to compare across builds (the dry path leaves these samples as they were).
TEST_F (Vst3SoundTest, TheDefaultPatchsSamplesAtFullMix)
{
    auto plugin = instanceWith ({});
    ASSERT_NE (plugin, nullptr);
    render (*plugin, silence(), 8, soundBlock); // the host has set it up: the tick applies the preset
    ASSERT_TRUE (letTheTickRun (*plugin));
    const auto output = settledOutput (*plugin, noise (0.5f, 91), 48);
    std::printf ("[ figure ] default patch at 100 %%: %s, latency %d, output hash %016llx\n",
                 textOf (*plugin, "Oversampling").toRawUTF8(), plugin->getLatencySamples(),
                 (unsigned long long) hashOf (output));
    EXPECT_TRUE (textOf (*plugin, "Mix").startsWith ("100"));
    plugin->releaseResources();
}
} // namespace

namespace
{
// Pad lanes across save and restore, through the bundle: a bound lane reads back as the control it
// drives, which the state's curves carry; an unbound lane reads back as the value the host gave it.
using shaper::hosttest::HostRenderer;
using PadLaneStateHost = Vst3HostTest;

const juce::String stretchLaneName ("C2R2 Pad 1 A X STRETCH X");

bool isPadLaneName (const juce::String& name)
{
    const auto words = juce::StringArray::fromTokens (name, " ", "");
    return words.size() >= 4 && words[0].length() == 4 && words[0][0] == 'C' && words[0][2] == 'R' &&
           (words[1] == "Pad" || words[1] == "Tame");
}

std::vector<float> laneValuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (const auto* parameter : plugin.getParameters())
        if (isPadLaneName (parameter->getName (256)))
            values.push_back (parameter->getValue());
    return values;
}

juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostBlob)
{
    const auto state = pluginStateIn (hostBlob);
    return juce::ValueTree::readFromData (state.getData(), state.getSize());
}

int curveChildrenOf (const juce::MemoryBlock& hostBlob)
{
    const auto tree = pluginTreeOf (hostBlob);
    int curves = 0;
    for (const auto& child : tree)
        curves += child.hasType ("CURVE") ? 1 : 0;
    return curves;
}

std::unique_ptr<juce::AudioPluginInstance> newInstance (juce::AudioPluginFormatManager& formats,
                                                        const juce::PluginDescription& description)
{
    juce::String error;
    auto plugin = formats.createPluginInstance (description, HostRenderer::rate, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

void expectLanesNear (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::abs (actual[i] - expected[i]) > 1.0e-6f)
            ++differing;
    EXPECT_EQ (differing, 0) << what;
}

TEST_F (PadLaneStateHost, ALaneValueSurvivesARestoreWithAudioFlowingOrStoppedIntoAnyInstance)
{
    auto* lane = parameterNamed (*instance, stretchLaneName);
    ASSERT_NE (lane, nullptr);
    std::vector<float> lanesSaved;
    juce::MemoryBlock saved;
    double levelAtZero = 0.0, levelSaved = 0.0;
    {
        HostRenderer source (*instance);
        levelAtZero = source.renderAndTick (40);
        lane->setValueNotifyingHost (0.1f);
        levelSaved = source.renderAndTick (40);
        source.stopAndTick();
        lanesSaved = laneValuesOf (*instance);
        saved = saveState (*instance);
    }
    ASSERT_NEAR (lane->getValue(), 0.1f, 1.0e-6f);
    ASSERT_GT (std::abs (levelSaved - levelAtZero), 0.05) << "the lane's control must move the sound";
    EXPECT_EQ (curveChildrenOf (saved), 1) << "only the stage layer the lane moved";
    std::cout << "[ figures ] rms at lane 0: " << levelAtZero << ", at lane 0.1: " << levelSaved << std::endl;

    struct Case
    {
        const char* name;
        bool flowing;
        float heldLane; // the target's own value of the lane before the restore; < 0: a fresh instance
    };
    const Case cases[]{
        { "audio flowing, fresh instance", true, -1.0f },
        { "audio flowing, instance holding 0.7", true, 0.7f },
        { "audio stopped, fresh instance", false, -1.0f },
        { "audio stopped, instance holding 0.7", false, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = newInstance (formats, description);
        ASSERT_NE (target, nullptr);
        HostRenderer renderer (*target);
        renderer.renderAndTick (8);
        if (c.heldLane >= 0.0f)
        {
            parameterNamed (*target, stretchLaneName)->setValueNotifyingHost (c.heldLane);
            renderer.renderAndTick (40);
        }
        const auto restore = [&] { target->setStateInformation (saved.getData(), (int) saved.getSize()); };
        if (c.flowing)
            renderer.whileFlowing (restore);
        else
        {
            renderer.stopAndTick();
            restore();
        }

        const double level = renderer.renderAndTick (40);
        renderer.stopAndTick();
        std::cout << "[ figures ] " << c.name << ": rms " << level << ", CURVE children on re-save "
                  << curveChildrenOf (saveState (*target)) << std::endl;
        expectLanesNear (laneValuesOf (*target), lanesSaved, "every lane reads back as saved");
        EXPECT_NEAR (parameterNamed (*target, stretchLaneName)->getValue(), 0.1f, 1.0e-6f);
        EXPECT_NEAR (level, levelSaved, 1.0e-4 * levelSaved);
        EXPECT_EQ (curveChildrenOf (saveState (*target)), 1);
        EXPECT_EQ (saveState (*target), saved) << "a re-save gives the loaded bytes";
    }
}

// A host write that only one block meets before the audio stops still reaches the control the saved
// curve carries. At 128 samples most blocks run no engine step of their own, so each value below is
// likely to meet such a block.
TEST_F (PadLaneStateHost, AHostLaneWriteMetByOneBlockReachesTheSavedCurve)
{
    auto* lane = parameterNamed (*instance, stretchLaneName);
    ASSERT_NE (lane, nullptr);
    HostRenderer renderer (*instance, 128);
    renderer.renderAndTick (40);
    renderer.stopAndTick();

    for (const float value : { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.2f, 0.4f, 0.6f })
    {
        SCOPED_TRACE (value);
        lane->setValueNotifyingHost (value);
        ASSERT_TRUE (hostrendering::letTheTickRun (*instance)); // the plug-in's tick sees the write first
        renderer.renderBlocks (1);
        renderer.stopAndTick();
        const auto saved = saveState (*instance);
        EXPECT_NEAR (lane->getValue(), value, 1.0e-6f) << "the write-back kept the host's value";

        auto check = newInstance (formats, description);
        ASSERT_NE (check, nullptr);
        check->setStateInformation (saved.getData(), (int) saved.getSize());
        // The control keeps its legal steps, a few ten-thousandths of the lane's range.
        EXPECT_NEAR (parameterNamed (*check, stretchLaneName)->getValue(), value, 1.0e-3f)
            << "the saved curve carries the value";
    }
}

// What a host checks of every parameter: whatever it read before saving reads back after a restore,
// bound lanes and unbound ones alike, whether or not the plug-in ticked between the writes and the
// save. A stepped control reads back as its step, so the check allows half the widest step.
TEST_F (PadLaneStateHost, EveryLaneTheHostSetReadsBackAfterARestore)
{
    std::vector<juce::AudioProcessorParameter*> lanes;
    for (auto* parameter : instance->getParameters())
        if (isPadLaneName (parameter->getName (256)))
            lanes.push_back (parameter);
    ASSERT_EQ (lanes.size(), 960u);
    const auto isBound = [] (juce::AudioProcessorParameter* p)
    { return juce::StringArray::fromTokens (p->getName (256), " ", "").size() > 5; };
    ASSERT_TRUE (std::any_of (lanes.begin(), lanes.end(), isBound));
    ASSERT_FALSE (std::all_of (lanes.begin(), lanes.end(), isBound));

    for (const bool ticked : { false, true })
    {
        SCOPED_TRACE (ticked);
        juce::Random random (ticked ? 204 : 4);
        for (auto* parameter : lanes)
            parameter->setValue (random.nextFloat());
        if (ticked)
        {
            ASSERT_TRUE (hostrendering::letTheTickRun (*instance));
        }
        std::vector<float> expected;
        for (auto* parameter : lanes)
            expected.push_back (parameter->getValue());
        const auto saved = saveState (*instance);
        for (auto* parameter : lanes)
            parameter->setValue (random.nextFloat());
        instance->setStateInformation (saved.getData(), (int) saved.getSize());
        if (ticked)
        {
            ASSERT_TRUE (hostrendering::letTheTickRun (*instance));
        }

        int wrong = 0;
        for (size_t i = 0; i < lanes.size(); ++i)
            if (std::abs (lanes[i]->getValue() - expected[i]) > 0.02f)
            {
                if (++wrong <= 4)
                    ADD_FAILURE() << lanes[i]->getName (256) << ": expected " << expected[i] << ", read "
                                  << lanes[i]->getValue();
            }
        EXPECT_EQ (wrong, 0);
    }
}
} // namespace
