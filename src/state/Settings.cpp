/*
 * Reads and writes single keys of the user's settings file. A getter locates the file, parses it
 * whole and picks one root attribute, falling back when any of these steps yields nothing. The
 * typed setters turn their value into text and pass it to setString, which parses the current
 * file, changes one attribute and replaces the file. The folder functions at the end build on
 * getString and add their own defaults. The only state kept in the process is the list of messages
 * already logged.
 */
#include "state/Settings.h"

#include "state/CheckedReplace.h"
#include "state/ConfigFolders.h"
#include "state/RegularFile.h"
#include "state/XmlReader.h"

#include <limits>

namespace shaper::settings
{
namespace
{
    // The system writes one element with a dozen short attributes; anything much larger or deeper is
    // not a settings file of ours, and refusing it keeps the XML parser's recursion bounded.
    constexpr std::int64_t maxSettingsBytes = 64 * 1024;
    constexpr int maxSettingsDepth = 8;
    constexpr int maxSettingsElements = 256;

    // Each reason is logged once per process: every read parses the file again.
    void reportUnreadable (const juce::File& file, const juce::String& reason)
    {
        // The whole message is the key, so the same file is logged again when it fails for a
        // different reason. The lock covers both the test and the add, so two threads cannot both
        // log one message.
        static juce::CriticalSection lock;
        static juce::StringArray reported;
        const auto message = "QUORVANEL settings: " + file.getFullPathName() + " is not read, its values fall back (" +
                             reason + "); the file is left as it is";
        const juce::ScopedLock held (lock);
        if (reported.contains (message))
            return;
        reported.add (message);
        juce::Logger::writeToLog (message);
    }

    std::unique_ptr<juce::XmlElement> parseSettings (const juce::File& file)
    {
        if (file == juce::File())
            return nullptr;
        const auto bytes = RegularFile::readWhole (file, maxSettingsBytes);
        if (!bytes)
        {
            // A missing file is normal on a first run and stays silent; only a regular file that
            // could not be taken in is reported.
            if (RegularFile::isRegular (file))
                reportUnreadable (file, "larger than 64 KiB or not readable");
            return nullptr;
        }

        auto result = XmlReader::read (bytes->getData(), bytes->getSize(),
                                       XmlReader::Limits{ maxSettingsDepth, maxSettingsElements, false });
        if (result.root == nullptr)
            reportUnreadable (file, result.error);
        return std::move (result.root);
    }

    // Text without a leading number gives 0 and trailing text is ignored: "12px" reads as 12,
    // "px12" as 0.
    int leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;
        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        // Accumulated wide and clamped, so a long run of digits reads as the nearest int rather
        // than wrapping round to a number of the other sign.
        constexpr std::int64_t limit = static_cast<std::int64_t> (std::numeric_limits<int>::max()) + 1;
        std::int64_t value = 0;
        // Clamping at every digit keeps value * 10 far inside 64 bits. The limit, 2147483648, is
        // one above the largest int so that the smallest int can be read exactly; a positive value
        // that reaches it is brought down to 2147483647 below.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min (limit, value * 10 + (*p - '0'));

        const auto signedValue = negative ? -value : value;
        return static_cast<int> (
            juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), signedValue));
    }
} // namespace

juce::File settingsFolder()
{
    const auto file = settingsFile();
    return file == juce::File() ? juce::File() : file.getParentDirectory();
}

juce::File settingsFile()
{
    // A relative path in the variable is ignored just like an unset one, so the file never depends
    // on the working directory.
    const auto chosen = juce::SystemStats::getEnvironmentVariable (fileOverrideVariable, {});
    if (juce::File::isAbsolutePath (chosen))
        return juce::File (chosen);

    const auto base = userDataFolder();
    if (base == juce::File())
        return {};
    return base.getChildFile ("HarrowTeland").getChildFile ("QUORVANEL").getChildFile ("settings.xml");
}

juce::String getString (const juce::String& key, const juce::String& fallback)
{
    const auto root = parseSettings (settingsFile());
    if (root == nullptr || !root->hasAttribute (key))
        return fallback;
    return root->getStringAttribute (key);
}

int getInt (const juce::String& key, int fallback)
{
    const auto root = parseSettings (settingsFile());
    if (root == nullptr || !root->hasAttribute (key))
        return fallback;
    // The fallback covers only an absent key or unreadable file; a present value that is not a
    // number gives 0.
    return leadingInteger (root->getStringAttribute (key));
}

bool getBool (const juce::String& key, bool fallback)
{
    const auto root = parseSettings (settingsFile());
    if (root == nullptr || !root->hasAttribute (key))
        return fallback;
    // Indexing an empty text gives the null character, so a blank value is false rather than the
    // fallback.
    const auto first = root->getStringAttribute (key).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

void setString (const juce::String& key, const juce::String& text)
{
    const auto file = settingsFile();
    if (file == juce::File())
        return;

    // Parsed again right before the change, so keys stored since the last read are carried over
    // into the rewritten file.
    auto root = parseSettings (file);
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("ZEMRA-SETTINGS");

    // Removing the attribute, rather than storing an empty one, lets later reads return their
    // fallback again.
    if (text.isEmpty())
        root->removeAttribute (key);
    else
        root->setAttribute (key, text);

    if (!file.getParentDirectory().createDirectory())
        return;

    // The default text format: a UTF-8 declaration, attributes wrapped past 60 columns, CR LF.
    const auto document = root->toString();
    // The raw pointer belongs to document, which must outlive this call. The byte count leaves out
    // the terminating null.
    replaceFileChecked (file, document.toRawUTF8(), document.getNumBytesAsUTF8());
}

void setInt (const juce::String& key, int value)
{
    setString (key, juce::String (value));
}

void setBool (const juce::String& key, bool value)
{
    setString (key, value ? "1" : "0");
}

// The folder is checked at each call: a path whose folder has vanished gives empty, yet its text
// stays stored and works again once the folder is back.
juce::File folderSetting (const juce::String& key)
{
    const auto text = getString (key, {});
    if (text.isEmpty() || !juce::File::isAbsolutePath (text))
        return {};
    const juce::File folder (text);
    return folder.isDirectory() ? folder : juce::File();
}

// Follows the settings file, so an override of /tmp/t/s.xml moves the presets to /tmp/t/Presets.
// The folder may not exist yet.
juce::File defaultPresetFolder()
{
    const auto folder = settingsFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("Presets");
}

juce::File presetFolder()
{
    const auto chosen = folderSetting ("presetFolder");
    return chosen != juce::File() ? chosen : defaultPresetFolder();
}

juce::File wavetableFolder()
{
    if (const auto chosen = folderSetting ("wavetableFolder"); chosen != juce::File())
        return chosen;
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File();
}

} // namespace shaper::settings
