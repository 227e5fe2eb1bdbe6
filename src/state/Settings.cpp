#include "state/Settings.h"

#include "state/ConfigFolders.h"
#include "state/RegularFile.h"
#include "state/SettingsReader.h"
#include "state/XmlNesting.h"

namespace shaper::settings
{
namespace
{
    // The system writes one element with a dozen short attributes; anything much larger or deeper is
    // not a settings file of ours, and refusing it keeps the XML parser's recursion bounded.
    constexpr std::int64_t maxSettingsBytes = 64 * 1024;
    constexpr int maxSettingsDepth = 8;
    constexpr int maxSettingsElements = 256;

    std::unique_ptr<juce::XmlElement> parseSettings()
    {
        const auto bytes = RegularFile::readWhole (settingsFile(), maxSettingsBytes);
        if (!bytes || !juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes->getData()),
                                                              static_cast<int> (bytes->getSize())))
            return nullptr;

        const auto text = bytes->toString();
        if (text.containsIgnoreCase ("<!DOCTYPE") || !xmlNestsWithin (text, maxSettingsDepth, maxSettingsElements))
            return nullptr;
        return juce::XmlDocument::parse (text);
    }
} // namespace

juce::File settingsFolder()
{
    return settingsFile().getParentDirectory();
}

juce::File settingsFile()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable (SettingsFileReader::fileOverrideVariable, {});
    if (juce::File::isAbsolutePath (chosen))
        return juce::File (chosen);

    const auto base = userDataFolder();
    if (base == juce::File())
        return {};
    return base.getChildFile ("HarrowTeland").getChildFile ("QUORVANEL").getChildFile ("settings.xml");
}

juce::String getString (const juce::String& key, const juce::String& fallback)
{
    const auto root = parseSettings();
    if (root == nullptr || !root->hasAttribute (key))
        return fallback;
    return root->getStringAttribute (key);
}

void setString (const juce::String& key, const juce::String& text)
{
    const auto file = settingsFile();
    if (file == juce::File())
        return;

    auto root = parseSettings();
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("ZEMRA-SETTINGS");

    if (text.isEmpty())
        root->removeAttribute (key);
    else
        root->setAttribute (key, text);

    if (!file.getParentDirectory().createDirectory())
        return;
    root->writeTo (file);
}

} // namespace shaper::settings
