#include "processor/ShaperAudioProcessor.h"
#include "state/SettingsReader.h"
#include "support/ChildProcess.h"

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
            // The root tag is not checked: a file of another tag is still the user's settings.
            { "other root", "<SETTINGS defaultQuality=\"3\"/>", 3 },
            { "digits then letters", "<ZEMRA-SETTINGS defaultQuality=\" 4x\"/>", 4 },
            { "no digit", "<ZEMRA-SETTINGS defaultQuality=\"x4\"/>", 0 },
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
        const float gateBefore = ShaperAudioProcessor::silenceGateThreshold();

        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        const auto* quality = processor->parameters().getParameter ("quality");
        EXPECT_EQ ((int) quality->convertFrom0to1 (quality->getValue()), 2);
        EXPECT_NEAR (ShaperAudioProcessor::silenceGateThreshold(), 0.001f, 1.0e-7f);

        ShaperAudioProcessor::setSilenceGateThreshold (gateBefore);
    }

    // The child: a processor made with no override file and the application-data folder named by
    // XDG_CONFIG_HOME reports the silence gate it took from that folder's settings file.
    TEST (SettingsFileReaderChild, ReportsTheSilenceGate)
    {
        if (std::getenv ("QUORVANEL_SETTINGS_CHILD") == nullptr)
            GTEST_SKIP() << "runs as a child of ReadsTheXdgConfigFolder";
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        std::printf ("GATE file=%s threshold=%.6f\n", SettingsFileReader::defaultFile().getFullPathName().toRawUTF8(),
                     (double) ShaperAudioProcessor::silenceGateThreshold());
    }

    TEST (SettingsFileReaderProcess, ReadsTheXdgConfigFolderNotJucesGuess)
    {
        const juce::TemporaryFile home;
        const auto config = home.getFile().getChildFile ("config");
        const auto file = config.getChildFile ("HarrowTeland/QUORVANEL/settings.xml");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<ZEMRA-SETTINGS silenceGateDb=\"-60\"/>"));

        // An empty override is not an absolute path, so the child uses the XDG folder; HOME points
        // elsewhere, where JUCE's own lookup would search.
        juce::String command;
        command << "env QUORVANEL_SETTINGS_CHILD=1 QUORVANEL_SETTINGS_FILE= HOME='" << home.getFile().getFullPathName()
                << "/home' XDG_CONFIG_HOME='" << config.getFullPathName() << "' '" << test::thisExecutable()
                << "' --gtest_filter=SettingsFileReaderChild.ReportsTheSilenceGate 2>&1";
        EXPECT_EQ (test::runChildReport (command, "GATE "), "file=" + file.getFullPathName() + " threshold=0.001000");
        home.getFile().deleteRecursively();
    }

} // namespace
} // namespace shaper
