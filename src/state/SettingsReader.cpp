#include "state/SettingsReader.h"

namespace shaper
{

juce::File SettingsFileReader::defaultFile()
{
    // Read once: every reader of one process sees the same file, whatever changes the environment later.
    static const juce::File file = []
    {
        const auto chosen = juce::SystemStats::getEnvironmentVariable (fileOverrideVariable, {});
        if (juce::File::isAbsolutePath (chosen))
            return juce::File (chosen);

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("HarrowTeland")
            .getChildFile ("QUORVANEL")
            .getChildFile ("settings.xml");
    }();
    return file;
}

int SettingsFileReader::getInt (const juce::String& key, int defaultValue) const
{
    if (!file.existsAsFile())
        return defaultValue;

    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr || !xml->hasTagName ("ZEMRA-SETTINGS") || !xml->hasAttribute (key))
        return defaultValue;

    return xml->getIntAttribute (key, defaultValue);
}

} // namespace shaper
