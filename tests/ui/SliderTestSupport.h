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

/** A left-button drag up and to the right by d pixels from the middle of the control (a knob, bar
    or strip of any drag direction moves up). */
inline void dragUp (juce::Component& c, float d)
{
    const auto from = c.getLocalBounds().getCentre().toFloat();
    const MouseScript mouse{ c, from, leftButton };
    c.mouseDown (mouse.press());
    for (float step = 2.0f; step <= d; step += 2.0f)
        c.mouseDrag (mouse.event (from.translated (step, -step), leftButton));
    c.mouseUp (mouse.event (from.translated (d, -d), leftButton));
}

} // namespace shaper::test
