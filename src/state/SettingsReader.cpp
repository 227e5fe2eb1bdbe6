#include "state/SettingsReader.h"

namespace shaper
{

juce::File SettingsFileReader::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("HarrowTeland")
        .getChildFile ("QUORVANEL")
        .getChildFile ("settings.xml");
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
