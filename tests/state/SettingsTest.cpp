#include "state/Settings.h"
#include "state/RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shaper::settings
{
namespace
{

    // The test program points the settings at a private file (see TestMain); each test starts and ends
    // without it.
    class SettingsStore : public ::testing::Test
    {
    protected:
        SettingsStore() { settingsFile().deleteFile(); }
        ~SettingsStore() override { settingsFile().deleteFile(); }

        static void writeFile (const juce::String& text) { ASSERT_TRUE (settingsFile().replaceWithText (text)); }
    };

    TEST_F (SettingsStore, ReadsFallBackWithoutAFileAndWritesCreateIt)
    {
        EXPECT_EQ (getString ("skin", "fallback"), "fallback");
        setString ("skin", "Night");
        EXPECT_EQ (getString ("skin", {}), "Night");
        const auto root = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("ZEMRA-SETTINGS"));

        setString ("skin", {});
        EXPECT_EQ (getString ("skin", "gone"), "gone");
    }

    TEST_F (SettingsStore, OtherRootTagsAreReadAndKept)
    {
        writeFile ("<?xml version=\"1.0\"?>\n<OTHER skin=\"Moss\" presetAuthor=\"A\"/>");
        EXPECT_EQ (getString ("skin", {}), "Moss");
        setString ("skin", "Rust");
        const auto root = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("OTHER"));
        EXPECT_EQ (root->getStringAttribute ("presetAuthor"), "A");
        EXPECT_EQ (root->getStringAttribute ("skin"), "Rust");
    }

    TEST_F (SettingsStore, RefusedFilesReadAsMalformed)
    {
        const juce::String doctype = "<!DOCTYPE x [<!ENTITY e \"Moss\">]><ZEMRA-SETTINGS skin=\"&e;\"/>";
        const juce::String deep = "<ZEMRA-SETTINGS skin=\"Moss\">" + juce::String::repeatedString ("<a>", 8) +
                                  juce::String::repeatedString ("</a>", 8) + "</ZEMRA-SETTINGS>";
        const juce::String big = "<ZEMRA-SETTINGS skin=\"Moss\"/>" + juce::String::repeatedString (" ", 64 * 1024);
        for (const auto& text : { doctype, deep, big, juce::String ("<ZEMRA-SETTINGS skin=\"Moss\"") })
        {
            writeFile (text);
            EXPECT_EQ (getString ("skin", "fallback"), "fallback") << text.substring (0, 40);
        }

        // Writing over a malformed file keeps only the key written.
        setString ("tourShown", "1");
        EXPECT_EQ (getString ("tourShown", {}), "1");
        EXPECT_EQ (getString ("skin", "fallback"), "fallback");
    }

    TEST_F (SettingsStore, FifoInPlaceOfTheFileIsNeverOpened)
    {
        ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (getString ("skin", "fallback"), "fallback");
    }

    TEST_F (SettingsStore, FuzzMutatedSettingsFiles)
    {
        const juce::String seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZEMRA-SETTINGS skin=\"Night\" "
                                  "presetAuthor=\"A &amp; B\"\r\n                tourShown=\"1\"/>\r\n";
        const juce::String alphabet = "<>/=\"'&;!?[]-x ";
        juce::Random random (0x5e77);
        for (int round = 0; round < 2000; ++round)
        {
            auto text = seed;
            for (int e = 0, edits = 1 + random.nextInt (4); e < edits; ++e)
            {
                const int at = random.nextInt (text.length() + 1);
                const auto c = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
                text = random.nextBool() ? text.substring (0, at) + c + text.substring (at)
                                         : text.substring (0, at) + text.substring (at + 1 + random.nextInt (6));
            }
            writeFile (text);
            getString ("skin", "fallback");
            // Whatever the file held, a write leaves a file that reads back.
            setString ("probe", "1");
            ASSERT_EQ (getString ("probe", {}), "1") << text;
        }
    }

    TEST (RegularFile, OnlyRegularFilesUnderTheCap)
    {
        const juce::TemporaryFile temp;
        ASSERT_TRUE (temp.getFile().replaceWithText ("12345"));
        EXPECT_TRUE (RegularFile::isRegular (temp.getFile()));
        ASSERT_TRUE (RegularFile::readWhole (temp.getFile(), 5).has_value());
        EXPECT_EQ (RegularFile::readWhole (temp.getFile(), 5)->toString(), "12345");
        EXPECT_FALSE (RegularFile::readWhole (temp.getFile(), 4).has_value());

        EXPECT_FALSE (RegularFile::isRegular (juce::File ("/dev/zero")));
        EXPECT_FALSE (RegularFile::readWhole (juce::File ("/dev/zero"), 100).has_value());
        EXPECT_FALSE (RegularFile::open (temp.getFile().getParentDirectory()).has_value());
        EXPECT_FALSE (RegularFile::open (juce::File()).has_value());

        const auto fifo = temp.getFile().getSiblingFile (temp.getFile().getFileName() + ".fifo");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_FALSE (RegularFile::readWhole (fifo, 100).has_value());
        fifo.deleteFile();
    }

} // namespace
} // namespace shaper::settings
