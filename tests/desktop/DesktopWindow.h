#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::test
{

// A plain window on the desktop holding the component under test, with mouse events sent through
// its peer as the windowing system would send them.
struct DesktopWindow
{
    juce::Component window;
    juce::int64 timeMs = 10000;

    explicit DesktopWindow (juce::Component& content, juce::Rectangle<int> contentBounds = { 0, 0, 200, 120 })
    {
        window.setBounds (100, 100, 300, 200);
        window.addAndMakeVisible (content);
        content.setBounds (contentBounds);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // The content is handed back before the window goes, as a parent's members go before it: an
    // OpenGL context attached to the content watches its parents and refuses to see one deleted.
    ~DesktopWindow()
    {
        window.removeFromDesktop();
        window.removeAllChildren();
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods, int stepMs = 20)
    {
        timeMs += stepMs;
        // JUCE reads the real pointer for a mouse source's screen position, so it goes there too.
        juce::Desktop::setMousePosition (window.localPointToGlobal (at).roundToInt());
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    timeMs);
    }

    void move (juce::Point<float> at) { send (at, {}); }
    void press (juce::Point<float> at, juce::ModifierKeys button) { send (at, button); }
    void release (juce::Point<float> at) { send (at, {}); }
};

} // namespace shaper::test
