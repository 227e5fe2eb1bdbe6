#pragma once

#include <juce_core/juce_core.h>

namespace shaper::settings
{

// The user's settings file: "settings.xml", one attribute per key on its root element, in the
// user's application-data folder ($XDG_CONFIG_HOME when absolute, else ~/.config) under
// "HarrowTeland/QUORVANEL". An absolute path in QUORVANEL_SETTINGS_FILE replaces the file for the
// process, as the tests do; with no home folder known the settings are off (reads give their
// fallbacks, writes are dropped). Nothing is cached: every read parses the file and every write
// rewrites it whole. Message thread and the processor's constructor.

/** The environment variable that points the process at another settings file. */
inline constexpr const char* fileOverrideVariable = "QUORVANEL_SETTINGS_FILE";

/** The folder that holds the settings file (nothing is created); empty when settings are off. */
juce::File settingsFolder();

/** The settings file's path; empty when settings are off. */
juce::File settingsFile();

/** The key's text; the fallback when the file is absent, not a plain file, malformed or lacks the
    key. The file is read through XmlReader: a file over 64 KiB or that the reader refuses (not
    UTF-8, a DOCTYPE, nested deeper than 8, more than 256 elements, anything outside its subset)
    counts as malformed, is logged once and is left on disk as it is. Any root tag is read. A
    present empty value gives the empty text; a key written twice keeps its first value. */
juce::String getString (const juce::String& key, const juce::String& fallback);

/** The key read as a decimal integer (leading white space, one sign, digits up to the first other
    character; 0 without a leading digit; clamped to the int range), or the fallback as for
    getString. */
int getInt (const juce::String& key, int fallback);

/** True when the value's first character that is not white space is 1, t, T, y or Y; false for any
    other present value, the empty one included; the fallback as for getString. */
bool getBool (const juce::String& key, bool fallback);

/** Stores the text under the key (an empty text removes the key) and rewrites the file at once,
    keeping the root tag and the other keys of a readable file; over a malformed file only this key
    remains. A failure to create the folder or to write drops the change and keeps the old file. */
void setString (const juce::String& key, const juce::String& text);

/** Stores the integer in decimal. */
void setInt (const juce::String& key, int value);

/** Stores "1" or "0". */
void setBool (const juce::String& key, bool value);

/** The folder the key names when its text is not empty and names an existing folder; else empty. */
juce::File folderSetting (const juce::String& key);

/** "Presets" in the settings folder; empty when settings are off. */
juce::File defaultPresetFolder();

/** The folder setting "presetFolder", or the default preset folder. */
juce::File presetFolder();

/** The folder setting "wavetableFolder", or the user's music folder when it exists, or empty. */
juce::File wavetableFolder();

} // namespace shaper::settings
