/*
 * Drives the settings store through a real file on disk: a test calls a setter or puts chosen
 * bytes in the file, then checks what the getters return or what is left in the file. The content
 * is written by the store itself, made by hand, or mutated at random from a seed. The folder tests
 * move the file by changing environment variables and put them back before they end. Because the
 * tests share one settings path and the process environment, they rely on running one after
 * another within a process. The closing test covers the size-capped reader for regular files.
 */
#include "state/Settings.h"
#include "state/ConfigFolders.h"
#include "state/RegularFile.h"
#include "state/XmlReader.h"
#include "support/ChildProcess.h"

#include "support/Mutations.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Declared here so that the child test can build the whole processor as a host does. The caller
// owns the object returned.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::settings
{
namespace
{

    // The test program points the settings at a private file (see TestMain); each test starts and ends
    // without it.
    class SettingsStore : public ::testing::Test
    {
    protected:
        // Deleting on entry as well covers a file left by a run that crashed before its destructor
        // ran.
        SettingsStore() { settingsFile().deleteFile(); }
        ~SettingsStore() override { settingsFile().deleteFile(); }

        // Goes through JUCE's text writer, so tests that depend on exact bytes use replaceWithData
        // instead. A failed ASSERT returns from this helper alone: the test is marked as failed
        // but carries on.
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

        // An empty value removes the key, so the next read gives its fallback and not an empty
        // text.
        setString ("skin", {});
        EXPECT_EQ (getString ("skin", "gone"), "gone");
    }

    // The root's tag name is not a condition for reading. A write changes the one attribute and
    // leaves the tag and the other attributes as found.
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

    // The texts hold a DOCTYPE with an entity, eight levels of nesting below the root, too many
    // bytes, and a tag that is never closed. Each one would give Moss if it were accepted, so the
    // fallback proves the refusal.
    TEST_F (SettingsStore, RefusedFilesReadAsMalformed)
    {
        const juce::String doctype = "<!DOCTYPE x [<!ENTITY e \"Moss\">]><ZEMRA-SETTINGS skin=\"&e;\"/>";
        const juce::String deep = "<ZEMRA-SETTINGS skin=\"Moss\">" + juce::String::repeatedString ("<a>", 8) +
                                  juce::String::repeatedString ("</a>", 8) + "</ZEMRA-SETTINGS>";
        // The root is complete before the 64 KiB of spaces, so the size is the one thing that can
        // get this text refused.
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

    // An empty stored value is not an absent key: it reads as 0, false and an empty text, while an
    // absent key gives the fallback of each getter.
    TEST_F (SettingsStore, TypedReadsOfStoredTexts)
    {
        struct Case
        {
            const char* value; // nullptr: key absent
            // Leading blanks and a sign are taken, and reading stops at the first character that
            // is not a digit: "  -40dB" gives -40, but "- 3" gives 0 because a blank follows the
            // sign. Numbers too large for an int stop at its limits, so 99999999999 gives
            // 2147483647.
            int asInt;
            // Decided by the first character after any blanks, not by the number: "12abc" is true
            // because it starts with 1, while "+7" and "99999999999" are false although their
            // numbers are not 0.
            bool asBool;
        };
        // Fallbacks 77 and true show where a read fell back.
        const Case cases[]{
            { nullptr, 77, true },
            { "", 0, false },
            { "12", 12, true },
            { "  -40dB", -40, false },
            { "+7", 7, false },
            { "12abc", 12, true },
            { "abc", 0, false },
            { "- 3", 0, false },
            { "y", 0, true },
            { "Yes", 0, true },
            { " t", 0, true },
            { "True", 0, true },
            { "n", 0, false },
            { "no", 0, false },
            { "0", 0, false },
            { "1", 1, true },
            { "99999999999", 2147483647, false },
            { "-99999999999", -2147483647 - 1, false },
        };
        for (const auto& c : cases)
        {
            // The absent case still writes a root with another key, so it tests a missing
            // attribute and not a missing file.
            writeFile (c.value != nullptr ? juce::String ("<ZEMRA-SETTINGS k=\"") + c.value + "\"/>"
                                          : juce::String ("<ZEMRA-SETTINGS other=\"1\"/>"));
            EXPECT_EQ (getInt ("k", 77), c.asInt) << (c.value ? c.value : "absent");
            EXPECT_EQ (getBool ("k", true), c.asBool) << (c.value ? c.value : "absent");
            // The text comes back as stored, with its leading blanks and its trailing letters,
            // whatever the typed getters make of it.
            EXPECT_EQ (getString ("k", "fb"), c.value != nullptr ? juce::String (c.value) : juce::String ("fb"));
        }
    }

    TEST_F (SettingsStore, EdgeCasesOfTheStore)
    {
        EXPECT_EQ (getInt ("silenceGateDb", -100), -100);
        EXPECT_TRUE (getBool ("tooltipsOn", true));

        setString ("presetAuthor", "Ann");
        // Writing "" over a value drops the key. An attribute kept with an empty value would read
        // as "" on the next line, not as the fallback.
        setString ("presetAuthor", "");
        EXPECT_EQ (getString ("presetAuthor", "fallback"), "fallback");
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("presetAuthor"));

        setInt ("uiScalePct", -125);
        setBool ("tourShown", true);
        setBool ("tooltipsOn", false);
        EXPECT_EQ (getInt ("uiScalePct", 0), -125);
        EXPECT_TRUE (getBool ("tourShown", false));
        EXPECT_FALSE (getBool ("tooltipsOn", true));
        // Booleans are stored as the texts 1 and 0, which the first-character rule of getBool
        // turns back into true and false.
        EXPECT_EQ (getString ("tourShown", {}), "1");
        EXPECT_EQ (getString ("tooltipsOn", {}), "0");
    }

    TEST_F (SettingsStore, AFirstWriteCreatesTheFolderAndTheRoot)
    {
        // TemporaryFile only picks an unused name and creates nothing, so the two folders below it
        // and the one it names are all missing when setString runs.
        const juce::TemporaryFile folder;
        const auto file = folder.getFile().getChildFile ("deep/er/settings.xml");
        const char* before = std::getenv (fileOverrideVariable);
        // Copied at once, because the pointer from getenv may no longer be valid after the setenv
        // that follows.
        const juce::String saved (before != nullptr ? before : "");
        ::setenv (fileOverrideVariable, file.getFullPathName().toRawUTF8(), 1);

        setString ("skin", "Night");
        const auto root = juce::XmlDocument::parse (file);
        ::setenv (fileOverrideVariable, saved.toRawUTF8(), 1);
        // TemporaryFile's own clean-up cannot remove a folder that still has content, so the tree
        // is deleted here.
        folder.getFile().deleteRecursively();

        // The checks wait until the variable is restored and the folder is gone, since a failed
        // ASSERT returns at once and would leave both behind for later tests.
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("ZEMRA-SETTINGS"));
        EXPECT_EQ (root->getNumAttributes(), 1);
        EXPECT_EQ (root->getStringAttribute ("skin"), "Night");
    }

    TEST_F (SettingsStore, WrittenAsUtf8WithCrLfAndWrappedAttributes)
    {
        // Holds a two-byte and a three-byte character. The explicit CharPointer_UTF8 is needed
        // because JUCE's plain const char* constructor expects ASCII.
        const juce::String author (juce::CharPointer_UTF8 ("Zo\xc3\xab \xe2\x99\xab"));
        setString ("presetAuthor", author);
        // This 41-character path takes the first line past column 60, which pushes skin, the next
        // key, onto a line of its own.
        setString ("wavetableFolder", "/a/rather/long/folder/name/for/wavetables");
        setString ("skin", "Night");
        setString ("presetAuthor", "B" + author); // an existing key keeps its place

        const auto bytes = settingsFile().loadFileAsString();
        EXPECT_TRUE (bytes.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << bytes;
        // With the CR LF pairs taken out, a line feed that remains was written without its
        // carriage return.
        EXPECT_FALSE (bytes.replace ("\r\n", "").containsChar ('\n'));
        const auto lines = juce::StringArray::fromLines (bytes.trimEnd());
        ASSERT_GE (lines.size(), 4) << bytes; // the declaration, a blank line and the wrapped element
        // presetAuthor was written first and changed last, so finding it at the front shows that a
        // change does not move the key to the end.
        EXPECT_TRUE (lines[2].startsWith ("<ZEMRA-SETTINGS presetAuthor=")) << bytes;
        // Past column 60 the next attribute goes on an indented line of its own.
        EXPECT_TRUE (lines[3].startsWith (" ") && lines[3].trimStart().startsWith ("skin=")) << bytes;
        EXPECT_EQ (getString ("presetAuthor", {}), "B" + author);
        EXPECT_EQ (getString ("skin", {}), "Night");
    }

    TEST_F (SettingsStore, FolderSettingsFallBackWhenTheFolderIsGone)
    {
        const juce::TemporaryFile chosen;
        ASSERT_TRUE (chosen.getFile().createDirectory());
        setString ("presetFolder", chosen.getFile().getFullPathName());
        setString ("wavetableFolder", chosen.getFile().getFullPathName());
        EXPECT_EQ (presetFolder(), chosen.getFile());
        EXPECT_EQ (wavetableFolder(), chosen.getFile());

        ASSERT_TRUE (chosen.getFile().deleteRecursively());
        // folderSetting answers an empty File for a folder that does not exist and leaves the
        // choice of a default to presetFolder and wavetableFolder.
        EXPECT_EQ (folderSetting ("presetFolder"), juce::File());
        EXPECT_EQ (presetFolder(), settingsFolder().getChildFile ("Presets"));
        EXPECT_EQ (defaultPresetFolder(), settingsFolder().getChildFile ("Presets"));
        EXPECT_EQ (getString ("presetFolder", {}), chosen.getFile().getFullPathName()); // the stale value stays

        // A relative path counts as no folder, just like one that was deleted.
        setString ("presetFolder", "relative/folder");
        EXPECT_EQ (folderSetting ("presetFolder"), juce::File());
        // The wavetableFolder key still names the deleted folder, so the music folder is the
        // answer, or an empty File on a machine without one. The expected value is therefore
        // worked out at run time.
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        EXPECT_EQ (wavetableFolder(), music.isDirectory() ? music : juce::File());
    }

    // Runs a body with environment variables set and puts them back afterwards.
    template <typename Body>
    void withEnvironment (std::initializer_list<std::pair<const char*, const char*>> values, Body&& body)
    {
        // nullopt marks a variable that was not set, so that it is unset again afterwards and not
        // left behind as an empty one.
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        for (const auto& [name, value] : values)
        {
            const char* before = std::getenv (name);
            saved.emplace_back (name, before != nullptr ? std::optional<std::string> (before) : std::nullopt);
            if (value != nullptr)
                ::setenv (name, value, 1);
            else
                ::unsetenv (name);
        }
        // A failed ASSERT inside a lambda body returns from that lambda only, so the variables are
        // still restored below.
        body();
        // A name may appear once per call. With a repeat, the second saved value would be the
        // first override, and it would be put back last.
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
    }

    TEST (SettingsFolders, XdgRulesAndNoHomeTurnsSettingsOff)
    {
        struct Case
        {
            // In both inputs nullptr means unset, which is a different case from set but empty.
            const char* configHome;
            const char* home;
            const char* expectedFile; // empty: settings off
        };
        // An absolute XDG_CONFIG_HOME wins. A relative, empty or unset one gives way to .config
        // under HOME, and when HOME is not absolute either there is no settings file at all.
        const Case cases[]{
            { "/xdg/config", "/home/u", "/xdg/config/HarrowTeland/QUORVANEL/settings.xml" },
            { "relative/config", "/home/u", "/home/u/.config/HarrowTeland/QUORVANEL/settings.xml" },
            { "", "/home/u", "/home/u/.config/HarrowTeland/QUORVANEL/settings.xml" },
            { nullptr, "/home/u", "/home/u/.config/HarrowTeland/QUORVANEL/settings.xml" },
            { nullptr, nullptr, "" },
            { "relative", "also/relative", "" },
        };
        // The file override is emptied too, as otherwise the private file of the test program
        // would win over the folder rules under test.
        for (const auto& c : cases)
            withEnvironment ({ { "XDG_CONFIG_HOME", c.configHome }, { "HOME", c.home }, { fileOverrideVariable, "" } },
                             [&c]
                             {
                                 EXPECT_EQ (settingsFile().getFullPathName(), c.expectedFile)
                                     << (c.configHome ? c.configHome : "unset");
                                 if (juce::String (c.expectedFile).isEmpty())
                                 {
                                     EXPECT_EQ (settingsFolder(), juce::File());
                                     EXPECT_EQ (defaultPresetFolder(), juce::File());
                                     // With no file to look in, a read still works and gives its
                                     // fallback.
                                     EXPECT_EQ (getInt ("silenceGateDb", -100), -100);
                                 }
                             });

        // The first entry of the colon-separated list is used.
        withEnvironment ({ { "XDG_CONFIG_DIRS", "/etc/one:/etc/two" } },
                         [] { EXPECT_EQ (commonDataFolder(), juce::File ("/etc/one")); });
        // A relative first entry leads to the default /etc/xdg; the absolute second entry is not
        // tried in its place.
        withEnvironment ({ { "XDG_CONFIG_DIRS", "rel:/etc/two" } },
                         [] { EXPECT_EQ (commonDataFolder(), juce::File ("/etc/xdg")); });
        withEnvironment ({ { "XDG_CONFIG_DIRS", nullptr } },
                         [] { EXPECT_EQ (commonDataFolder(), juce::File ("/etc/xdg")); });
    }

    // Opening a FIFO for reading blocks until something opens it for writing, so a store that
    // opened this one would hang here. The fixture has already removed the settings file, which
    // mkfifo needs because it fails on a path that exists.
    TEST_F (SettingsStore, FifoInPlaceOfTheFileIsNeverOpened)
    {
        ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (getString ("skin", "fallback"), "fallback");
    }

    TEST_F (SettingsStore, FuzzMutatedSettingsFiles)
    {
        const juce::String seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZEMRA-SETTINGS skin=\"Night\" "
                                  "presetAuthor=\"A &amp; B\"\r\n                tourShown=\"1\"/>\r\n";
        // Mostly characters with a meaning in XML, so that a single edit is likely to break or
        // reshape the markup.
        const juce::String alphabet = "<>/=\"'&;!?[]-x ";
        // The fixed seed makes a failing round come back on the next run.
        juce::Random random (0x5e77);
        for (int round = 0; round < 2000; ++round)
        {
            auto text = seed;
            // One to four edits are made in a round.
            for (int e = 0, edits = 1 + random.nextInt (4); e < edits; ++e)
            {
                // The position may equal the length, which lets an insertion land after the last
                // character.
                const int at = random.nextInt (text.length() + 1);
                const auto c = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
                // Either inserts c or removes one to six characters: at position 3 with a draw of
                // 0, only character 3 goes. Near the end fewer are left to remove.
                text = random.nextBool() ? text.substring (0, at) + c + text.substring (at)
                                         : text.substring (0, at) + text.substring (at + 1 + random.nextInt (6));
            }
            writeFile (text);
            // The result is not checked, since a mutated file may still hold some skin; the call
            // just has to return.
            getString ("skin", "fallback");
            // Whatever the file held, a write leaves a file that reads back.
            setString ("probe", "1");
            ASSERT_EQ (getString ("probe", {}), "1") << text;
        }
    }

    // The child: a processor made over the settings file the parent chose, then a read of it.
    TEST (SettingsChild, MakesAProcessorAndReadsTheFile)
    {
        // The parent sets this variable for its child. In an ordinary run it is unset and the test
        // is skipped before a processor is built.
        if (std::getenv ("QUORVANEL_SETTINGS_HANG_CHILD") == nullptr)
            GTEST_SKIP() << "runs as a child of AnInstructionBeforeTextNeitherHangsNorIsTouched";
        const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        // Reached only once the constructor has returned. The parent picks out the line by its
        // READ prefix and compares the rest, so this format and the text expected there must
        // change together.
        std::printf ("READ skin=%s\n", getString ("skin", "fallback").toRawUTF8());
    }

    // Thirteen bytes once made JUCE's parser loop for ever inside the processor's constructor, so
    // that no window opened and a host scanning the plug-in hung.
    TEST_F (SettingsStore, AnInstructionBeforeTextNeitherHangsNorIsTouched)
    {
        const char hang[] = "<a><?x?>b</a>";
        // The array takes 14 bytes with its terminator. The file must hold just the 13 of the
        // text, the count passed on the next line.
        ASSERT_EQ (std::strlen (hang), 13u);
        ASSERT_TRUE (settingsFile().replaceWithData (hang, 13));

        juce::StringPairArray environment;
        // Names the file for the child, so that both processes read the same one.
        environment.set (fileOverrideVariable, settingsFile().getFullPathName());
        // Only a child that ended may let this process read the file too.
        ASSERT_EQ (test::runBoundedChildReport ("SettingsChild.MakesAProcessorAndReadsTheFile",
                                                "QUORVANEL_SETTINGS_HANG_CHILD", environment, "READ "),
                   "skin=fallback");

        // Refused, it reads as absent and stays as it was.
        EXPECT_EQ (getString ("skin", "fallback"), "fallback");
        EXPECT_EQ (getInt ("uiScalePct", 7), 7);
        // Compared after the child and this process have both read, so a rewrite by either would
        // show.
        EXPECT_EQ (settingsFile().loadFileAsString(), hang);
    }

    TEST_F (SettingsStore, AKeyWrittenTwiceReadsAndGoesAsOne)
    {
        writeFile ("<S k=\"\" k=\"v\" other=\"1\"/>");
        // The first occurrence counts: its empty value is returned, and neither v nor the
        // fallback.
        EXPECT_EQ (getString ("k", "fallback"), "");
        // Removal has to take both copies. If just the first went, k would read as v from here on.
        setString ("k", {});
        EXPECT_EQ (getString ("k", ""), "");
        // The read above gives "" for a missing key and for an empty one alike; this fallback
        // tells the two apart.
        EXPECT_EQ (getString ("k", "fallback"), "fallback");
        EXPECT_EQ (getString ("other", {}), "1");

        writeFile ("<S k=\"first\" k=\"second\"/>");
        setString ("k", "third");
        EXPECT_EQ (getString ("k", {}), "third");
        const auto root = XmlReader::read (settingsFile().loadFileAsString(), XmlReader::Limits{});
        ASSERT_NE (root.root, nullptr);
        // The write leaves a single k, so no stale second value can come to light later.
        EXPECT_EQ (root.root->getNumAttributes(), 1);
    }

    TEST_F (SettingsStore, RefusedFilesAreNeverChangedByReading)
    {
        // In order: an instruction before text, a reference to a surrogate, an overlong UTF-8
        // sequence, a reference cut off by the end of the file, and an end tag that does not
        // match.
        const char* refused[] = { "<ZEMRA-SETTINGS skin=\"a\"><?x?>b</ZEMRA-SETTINGS>",
                                  "<ZEMRA-SETTINGS skin=\"&#xD800;\"/>", "<ZEMRA-SETTINGS skin=\"\xc0\xaf\"/>",
                                  "<ZEMRA-SETTINGS skin=\"&#x", "<ZEMRA-SETTINGS skin=\"a\"></OTHER>" };
        for (const auto* text : refused)
        {
            // Written as raw bytes, because the invalid UTF-8 among these texts might not survive
            // a trip through a String.
            ASSERT_TRUE (settingsFile().replaceWithData (text, std::strlen (text)));
            EXPECT_EQ (getString ("skin", "fallback"), "fallback") << text;
            EXPECT_FALSE (getBool ("skin", false)) << text;
            juce::MemoryBlock after;
            ASSERT_TRUE (settingsFile().loadFileAsData (after));
            EXPECT_EQ (after, juce::MemoryBlock (text, std::strlen (text))) << text;
        }
    }

    // The writer promises a faithful read: any text that is valid UTF-8 (control characters,
    // markup, quotes, characters of every length) reads back as stored, next to the other keys.
    TEST_F (SettingsStore, EveryTextWrittenReadsBack)
    {
        // Besides markup and blanks, this takes code points at the edges of the UTF-8 lengths:
        // 0x7ff is the last of two bytes, 0x800 the first of three and 0x10000 the first of four.
        // 1, 31 and 0xfffe are not characters XML 1.0 allows. Zero is absent because it would end
        // a String.
        const juce::juce_wchar pool[] = { 'a',  'Z',  '0',   ' ',   '\t',   '\n',   '\r',    1,       31,      127,
                                          '<',  '>',  '&',   '"',   '\'',   ';',    '#',     '?',     '!',     '-',
                                          0xa0, 0xe9, 0x7ff, 0x800, 0xfffd, 0xfffe, 0x10000, 0x1f600, 0x10ffff };
        juce::Random random (0x5e78);
        setString ("kept", "yes");
        for (int round = 0; round < 300; ++round)
        {
            juce::String text;
            // Lengths run from 1 to 24. An empty text would remove the key, and the check below
            // would pass without anything being stored.
            for (int i = 0, length = 1 + random.nextInt (24); i < length; ++i)
                text += juce::String::charToString (pool[random.nextInt ((int) std::size (pool))]);
            // Five keys take turns, so round 5 overwrites what round 0 put in key0. From then on a
            // write replaces an old value while the other four keys still hold odd texts.
            const auto key = "key" + juce::String (round % 5);
            setString (key, text);
            ASSERT_EQ (getString (key, {}), text) << round;
        }
        EXPECT_EQ (getString ("kept", {}), "yes");
    }

    // Mutations with the fragments JUCE's parser trips on: reads end, a refused file is never
    // changed by reading, and one accepted gives the values XmlReader reads from it.
    TEST_F (SettingsStore, FuzzFilesWithTheFragmentsThatTripTheParser)
    {
        // As the system writes the file, and as a hand might: with content inside the root.
        const juce::String seeds[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZEMRA-SETTINGS skin=\"Night\" "
            "presetAuthor=\"A &amp; B &#233;\"\r\n                tourShown=\"1\"/>\r\n",
            "<ZEMRA-SETTINGS skin=\"Night\">\n  <!-- mine -->\n  <x k=\"1\"/>text\n</ZEMRA-SETTINGS>\n",
        };
        // Some of these are valid in the right place, such as the comment. Others are wrong
        // anywhere, such as the lone \xc3, which starts a character it does not finish.
        const char* fragments[] = { "<?x?>b",      "<?x?>", "<!--c-->", "&#x",          "&#xDFFF;", "&#1114112;",
                                    "b",           "<a>",   "</a>",     "<!DOCTYPE a>", "\xc3",     "\xed\xa0\x80",
                                    "skin=\"x\" ", "\"",    "&" };
        juce::Random random (0x5e79);
        for (int round = 0; round < 600; ++round)
        {
            const auto bytes = test::withFragments (seeds[round % 2].toStdString(), fragments, random, 3, false);
            ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));

            // XmlReader's own verdict on the same bytes is the yardstick, so the store has to
            // refuse and accept the same files as the reader does with its default limits.
            const auto expected = XmlReader::read (bytes.data(), bytes.size(), XmlReader::Limits{});
            const auto skin = getString ("skin", "fallback");
            if (expected.root == nullptr)
            {
                EXPECT_EQ (skin, "fallback") << bytes;
                juce::MemoryBlock after;
                ASSERT_TRUE (settingsFile().loadFileAsData (after));
                EXPECT_EQ (after, juce::MemoryBlock (bytes.data(), bytes.size()));
            }
            else
            {
                // The reader's attribute needs the same fallback, since a mutation can leave an
                // accepted file without a skin.
                EXPECT_EQ (skin, expected.root->getStringAttribute ("skin", "fallback")) << bytes;
            }
        }
    }

    TEST (RegularFile, OnlyRegularFilesUnderTheCap)
    {
        const juce::TemporaryFile temp;
        ASSERT_TRUE (temp.getFile().replaceWithText ("12345"));
        EXPECT_TRUE (RegularFile::isRegular (temp.getFile()));
        // The cap is inclusive: five bytes pass with a cap of 5. With a cap of 4 the result is
        // empty and not the first four bytes.
        ASSERT_TRUE (RegularFile::readWhole (temp.getFile(), 5).has_value());
        EXPECT_EQ (RegularFile::readWhole (temp.getFile(), 5)->toString(), "12345");
        EXPECT_FALSE (RegularFile::readWhole (temp.getFile(), 4).has_value());

        // Reading this device never reaches an end, so it has to be turned away for its type
        // before its content is read.
        EXPECT_FALSE (RegularFile::isRegular (juce::File ("/dev/zero")));
        EXPECT_FALSE (RegularFile::readWhole (juce::File ("/dev/zero"), 100).has_value());
        EXPECT_FALSE (RegularFile::open (temp.getFile().getParentDirectory()).has_value());
        EXPECT_FALSE (RegularFile::open (juce::File()).has_value());

        // The name is built from the temporary file's unique one, so it does not collide with
        // another run.
        const auto fifo = temp.getFile().getSiblingFile (temp.getFile().getFileName() + ".fifo");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_FALSE (RegularFile::readWhole (fifo, 100).has_value());
        // TemporaryFile removes its own file only, so the FIFO beside it is deleted by hand.
        fifo.deleteFile();
    }

} // namespace
} // namespace shaper::settings
