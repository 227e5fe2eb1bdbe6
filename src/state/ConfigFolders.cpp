/*
 * Picks the configuration folders from environment variables, with fixed fallbacks.
 */
#include "state/ConfigFolders.h"

namespace shaper::settings
{

juce::File userDataFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset or relative value fails this test, so HOME is tried next.
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    if (!juce::File::isAbsolutePath (home))
        return {};
    return juce::File (home).getChildFile (".config");
}

juce::File commonDataFolder()
{
    const auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", {});
    // "/a:/b" gives "/a"; if the first entry is relative, later entries are not tried.
    const auto first = dirs.upToFirstOccurrenceOf (":", false, false);
    if (juce::File::isAbsolutePath (first))
        return juce::File (first);
    return juce::File ("/etc/xdg");
}

} // namespace shaper::settings
