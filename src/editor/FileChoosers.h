#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper
{

/** The editor's own file choosers, launched asynchronously: `done` receives the chosen file, or an
    empty one when the user cancels. The chooser lives until its completion runs. Message thread. */
void launchOpenChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                        std::function<void (const juce::File&)> done);

/** As launchOpenChooser, for a file to write; an existing file is confirmed before it is chosen. */
void launchSaveChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                        std::function<void (const juce::File&)> done);

} // namespace shaper
