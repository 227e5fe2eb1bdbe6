#pragma once

#include "editor/CursorLock.h"
#include "ui/SliderTestSupport.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::test
{

// An XY control driven by hand-made mouse events, with its own clock and modifier state, and a
// cursor-lock sink in place of the real pointer. Nothing waits: each drag step moves the clock.
struct XYControlRig
{
    zemra::DualXYControl control;
    double now = 1000.0;
    juce::ModifierKeys held; // the real-time modifiers the control reads
    ui::CursorLockSink sink;
    juce::Point<float> pressPoint;
    juce::ModifierKeys pressMods;

    XYControlRig (int width, int height, bool interactive = true)
    {
        control.setSize (width, height);
        control.options().timeSource = [this] { return now; };
        control.options().modifierReader = [this] { return held; };
        if (interactive)
            control.setInteractive();
        ui::installCursorLockSink (&sink);
    }

    ~XYControlRig() { ui::installCursorLockSink (nullptr); }

    MouseScript script() { return MouseScript{ control, pressPoint, pressMods }; }

    /** A left press (with extra modifiers) at the point. */
    void press (juce::Point<float> at, juce::ModifierKeys extra = {})
    {
        pressPoint = at;
        pressMods = juce::ModifierKeys (extra.getRawFlags() | juce::ModifierKeys::leftButtonModifier);
        held = extra;
        control.mouseDown (script().press());
    }

    /** A drag event at the point, msLater after the previous one. */
    void drag (juce::Point<float> at, double msLater = 1.0)
    {
        now += msLater;
        control.mouseDrag (script().event (at, pressMods));
    }

    void release (juce::Point<float> at) { control.mouseUp (script().event (at, pressMods)); }

    /** Drags from the press point by (dx, dy) in steps of the given pixels at the given speed. */
    void dragBy (juce::Point<float> from, juce::Point<float> by, float stepPixels, float pixelsPerSecond)
    {
        const int steps = juce::roundToInt (by.getDistanceFromOrigin() / stepPixels);
        const double msPerStep = 1000.0 * stepPixels / pixelsPerSecond;
        for (int i = 1; i <= steps; ++i)
            drag (from + by * ((float) i / (float) steps), msPerStep);
    }
};

/** A single-face ring on side A of a control. */
inline zemra::DualXYFace ringFace()
{
    zemra::DualXYFace face;
    face.kind = zemra::DualXYFace::ring;
    face.items = { "SINE", "TRI", "SQR", "STEP", "SAW" };
    return face;
}

} // namespace shaper::test
