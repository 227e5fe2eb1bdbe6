/*
 * Forwards both calls to the settings store, so a getInt parses the file afresh.
 */
#include "state/SettingsReader.h"

namespace shaper
{

juce::File SettingsFileReader::defaultFile()
{
    return settings::settingsFile();
}

int SettingsFileReader::getInt (const juce::String& key, int defaultValue) const
{
    return settings::getInt (key, defaultValue);
}

} // namespace shaper
