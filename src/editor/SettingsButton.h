#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The settings button of the header; its own drawing comes with the settings menu. Owned by the
// editor; message thread.
class SettingsButton final : public juce::TextButton
{
public:
    explicit SettingsButton (const juce::String& buttonName)
        : juce::TextButton (buttonName)
    {
    }
};

} // namespace shaper::ui
