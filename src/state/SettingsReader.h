#pragma once

#include <juce_core/juce_core.h>

namespace shaper
{

// Reads integer settings by key. The processor reads two at the end of its construction; the
// settings file itself (its location, its other keys, writing) belongs to the settings store. A
// reader is used on the message thread.
class SettingsReader
{
public:
    virtual ~SettingsReader() = default;

    /** The integer stored under the key, or the default when the store or the key is absent. */
    virtual int getInt (const juce::String& key, int defaultValue) const = 0;
};

// The reader of the user's settings file: "settings.xml" with root "ZEMRA-SETTINGS" and one
// attribute per key, in the application-data folder under "HarrowTeland/QUORVANEL". An absolute path
// in the environment variable QUORVANEL_SETTINGS_FILE replaces that file for the whole process, so
// tests and test hosts never touch the user's own settings. Every call opens and parses the file; a
// missing or unreadable file gives the default.
class SettingsFileReader : public SettingsReader
{
public:
    SettingsFileReader() = default;
    explicit SettingsFileReader (juce::File settingsFile)
        : file (std::move (settingsFile))
    {
    }

    int getInt (const juce::String& key, int defaultValue) const override;

    /** The user's settings file, or the one the environment names; decided on the first call. */
    static juce::File defaultFile();

    /** The environment variable that points the process at another settings file. */
    static constexpr const char* fileOverrideVariable = "QUORVANEL_SETTINGS_FILE";

private:
    juce::File file = defaultFile();
};

} // namespace shaper
