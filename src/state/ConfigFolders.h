#pragma once

#include <juce_core/juce_core.h>

namespace shaper::settings
{

// The application-data folders of the desktop, by the XDG rules that JUCE 7 does not follow (it
// takes the user's folder from ~/.config/user-dirs.dirs and never from $XDG_CONFIG_HOME).
// Message thread or any thread; reads the environment on each call.

/** $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when no home is known. */
juce::File userDataFolder();

/** The first entry of $XDG_CONFIG_DIRS when it is an absolute path, else /etc/xdg. */
juce::File commonDataFolder();

} // namespace shaper::settings
