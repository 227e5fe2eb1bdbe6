#pragma once

#include "state/Settings.h"

#include <juce_core/juce_core.h>

namespace shaper
{

// Reads integer settings by key. The processor reads two at the end of its construction through
// this interface, so tests can hand it other values; the settings file itself belongs to
// shaper::settings. A reader is used on the message thread.
class SettingsReader
{
public:
    virtual ~SettingsReader() = default;

    /** The integer stored under the key, or the default when the store or the key is absent. */
    virtual int getInt (const juce::String& key, int defaultValue) const = 0;
};

// The reader of the user's settings file: shaper::settings::getInt, whatever the root tag, with the
// file found by the settings store (QUORVANEL_SETTINGS_FILE, else the XDG application-data folder).
class SettingsFileReader : public SettingsReader
{
public:
    int getInt (const juce::String& key, int defaultValue) const override;

    /** The settings file this reader reads now. */
    static juce::File defaultFile();

    /** The environment variable that points the process at another settings file. */
    static constexpr const char* fileOverrideVariable = settings::fileOverrideVariable;
};

} // namespace shaper
