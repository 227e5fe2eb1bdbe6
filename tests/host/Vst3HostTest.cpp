#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built QUORVANEL.vst3 bundle the way a host does, through JUCE's VST3 hosting, and
// checks what a host relies on: identity, buses, parameters, latency, audio and state.
namespace
{
    // The wrapper adds the host bypass parameter to the processor's own parameters.
    constexpr int expectedHostParameterCount = 1;

    class Vst3HostTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        static void TearDownTestSuite() { juceInit.reset(); }

        void SetUp() override
        {
            formats.addFormat (new juce::VST3PluginFormat());
            juce::OwnedArray<juce::PluginDescription> found;
            juce::VST3PluginFormat format;
            format.findAllTypesForFile (found, QUORVANEL_VST3_BUNDLE);
            ASSERT_EQ (found.size(), 1) << "bundle " << QUORVANEL_VST3_BUNDLE;
            description = *found[0];

            juce::String error;
            instance = formats.createPluginInstance (description, 44100.0, 512, error);
            ASSERT_NE (instance, nullptr) << error;
        }

        void TearDown() override { instance.reset(); }

        static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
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

    TEST_F (Vst3HostTest, ProcessesAudioAndReportsLatency)
    {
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

            // With its default settings the processor passes audio through unchanged.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    ASSERT_FLOAT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
        }

        instance->releaseResources();
    }

    TEST_F (Vst3HostTest, StateSurvivesSaveAndRestore)
    {
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);

        juce::String error;
        auto second = formats.createPluginInstance (description, 44100.0, 512, error);
        ASSERT_NE (second, nullptr) << error;
        second->setStateInformation (saved.getData(), (int) saved.getSize());

        juce::MemoryBlock restored;
        second->getStateInformation (restored);
        EXPECT_EQ (restored, saved);

        // A corrupt blob is refused without harm.
        const char garbage[] = "not a state at all";
        second->setStateInformation (garbage, (int) sizeof (garbage));
        juce::MemoryBlock after;
        second->getStateInformation (after);
        EXPECT_EQ (after, saved);
    }

} // namespace
