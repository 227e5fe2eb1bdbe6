#include "processor/ShaperAudioProcessor.h"
#include "state/SettingsReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper
{
namespace
{
    // Writes the test program's own settings file for one test and removes it afterwards. Refuses
    // to start unless the file is the one the test program chose, so a fault never reaches the
    // user's settings.
    class SettingsFileReaderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const char* chosen = std::getenv (SettingsFileReader::fileOverrideVariable);
            ASSERT_NE (chosen, nullptr);
            ASSERT_EQ (file, juce::File (chosen));
        }

        void TearDown() override
        {
            if (!HasFatalFailure())
                file.deleteFile();
        }

        void write (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text)); }

        const juce::File file = SettingsFileReader::defaultFile();
    };

    TEST_F (SettingsFileReaderTest, TheTestsReadTheirOwnFileNotTheUsers)
    {
        const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        EXPECT_FALSE (file.isAChildOf (userFolder)) << file.getFullPathName();
        EXPECT_FALSE (file.existsAsFile()) << "a test left its settings behind";
    }

    TEST_F (SettingsFileReaderTest, ReadsIntegersAndFallsBackOnAnythingElse)
    {
        struct Case
        {
            const char* name;
            const char* text; // nullptr: no file
            int expected;
        };
        const Case cases[]{
            { "no file", nullptr, -7 },
            { "stored", "<ZEMRA-SETTINGS defaultQuality=\"3\"/>", 3 },
            { "negative", "<ZEMRA-SETTINGS defaultQuality=\"-40\" other=\"1\"/>", -40 },
            { "key absent", "<ZEMRA-SETTINGS other=\"3\"/>", -7 },
            { "other root", "<SETTINGS defaultQuality=\"3\"/>", -7 },
            { "not XML", "defaultQuality=3", -7 },
            { "cut in a value", "<ZEMRA-SETTINGS defaultQuality=\"3", -7 },
            { "empty", "", -7 },
        };

        for (const auto& c : cases)
        {
            file.deleteFile();
            if (c.text != nullptr)
                write (c.text);
            EXPECT_EQ (SettingsFileReader().getInt ("defaultQuality", -7), c.expected) << c.name;
        }
    }

    TEST_F (SettingsFileReaderTest, ANewProcessorTakesItsSettingsFromTheFile)
    {
        write ("<ZEMRA-SETTINGS defaultQuality=\"2\" silenceGateDb=\"-60\"/>");
        const float gateBefore = ShaperAudioProcessor::silenceGateThreshold.load();

        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        const auto* quality = processor->parameters.getParameter ("quality");
        EXPECT_EQ ((int) quality->convertFrom0to1 (quality->getValue()), 2);
        EXPECT_NEAR (ShaperAudioProcessor::silenceGateThreshold.load(), 0.001f, 1.0e-7f);

        ShaperAudioProcessor::silenceGateThreshold.store (gateBefore);
    }

} // namespace
} // namespace shaper
