#pragma once

#include <juce_core/juce_core.h>

namespace shaper::settings
{

// The user's settings file: "settings.xml", one attribute per key on its root element, in the
// user's application-data folder under "HarrowTeland/QUORVANEL" (the environment variable that
// SettingsFileReader names replaces the file for the whole process). Nothing is cached: every read
// parses the file and every write rewrites it. Message thread.

/** The folder that holds the settings file (nothing is created). */
juce::File settingsFolder();

/** The settings file's path. */
juce::File settingsFile();

/** The key's text; the fallback when the file is absent, not a plain file, malformed or lacks the
    key. A file over 64 KiB, with a DOCTYPE or nested deeper than 8 counts as malformed. */
juce::String getString (const juce::String& key, const juce::String& fallback);

/** Stores the text under the key (an empty text removes the key) and saves the file at once. A
    failure to create the folder or to write drops the change silently. */
void setString (const juce::String& key, const juce::String& text);

} // namespace shaper::settings
