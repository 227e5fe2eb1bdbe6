#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::test
{

// Mouse events made by hand for a component, from the main mouse source, with a clock of our own.
struct MouseScript
{
    juce::Component& component;
    juce::Point<float> pressAt;
    juce::ModifierKeys pressMods;

    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, bool dragged = true) const
    {
        const auto time = juce::Time (1000);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, time, pressAt, time, 1, dragged);
    }

    juce::MouseEvent press() const { return event (pressAt, pressMods, false); }
};

inline const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

} // namespace shaper::test
