#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The settings button of the header: the look-and-feel's button face with three bars on it.
// Owned by the overlay layer (`OverlayLayer`); message thread.
class SettingsButton final : public juce::TextButton
{
public:
    explicit SettingsButton (const juce::String& buttonName)
        : juce::TextButton (buttonName)
    {
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace shaper::ui
