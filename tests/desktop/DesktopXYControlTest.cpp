/*
 * Sends mouse events through a window's peer to an XY control, then checks the control's view, its
 * gesture callbacks and the cursor-lock sink. XYWindow ties these together: the control reads its
 * time from the window's event clock, so a drag's speed follows from the events sent and not from
 * how fast the machine runs. Both tests set a face before they send the first event.
 */
#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::DesktopWindow;

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };

// An interactive XY control in a real window, fed through the window's peer, timed by the
// events' own clock and reading no real modifiers; the sink stands in for the pointer.
struct XYWindow
{
    zemra::DualXYControl control;
    // Declared after the control so that it is destroyed first and hands the control back while
    // that still exists.
    DesktopWindow desktop{ control, { 0, 0, 200, 120 } };
    shaper::ui::CursorLockSink sink;

    XYWindow()
    {
        control.setInteractive();
        control.options().timeSource = [this] { return (double) desktop.timeMs; };
        control.options().modifierReader = [] { return juce::ModifierKeys(); };
        shaper::ui::installCursorLockSink (&sink);
    }

    ~XYWindow() { shaper::ui::installCursorLockSink (nullptr); }
};

TEST (DesktopXYControl, ARingDraggedThroughThePeerTurnsAndLocksTheCursorUntilTheRelease)
{
    XYWindow xy;
    zemra::DualXYFace ring;
    ring.kind = zemra::DualXYFace::ring;
    ring.items = { "SINE", "TRI", "SQR", "STEP", "SAW" };
    xy.control.setFace (ring);
    int begins = 0, ends = 0;
    xy.control.callbacks().onGestureBegin = [&begins] { ++begins; };
    xy.control.callbacks().onGestureEnd = [&ends] { ++ends; };

    xy.desktop.press ({ 60, 60 }, leftButton);
    for (float x = 70.0f; x <= 130.0f; x += 10.0f) // 10 px per 20 ms: 500 px/s, one to one
        xy.desktop.send ({ x, 60 }, leftButton);
    EXPECT_EQ (xy.sink.engageCount, 1);
    EXPECT_TRUE (xy.sink.pointerHidden);
    xy.desktop.release ({ 130, 60 });

    EXPECT_FLOAT_EQ (xy.control.view().sides[0].altPos.x, 1.0f);
    EXPECT_EQ (xy.sink.releaseCount, 1);
    EXPECT_FALSE (xy.sink.pointerHidden);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (xy.control.view().drag.active);
}

TEST (DesktopXYControl, ADoubleClickThroughThePeerResetsThePadHandle)
{
    XYWindow xy;
    zemra::DualXYFace pad;
    pad.defaultPos = { -0.5f, 0.25f };
    xy.control.setFace (pad);
    xy.control.setPosition (0.8f, 0.8f);

    // Every send adds 20 ms, so the second press comes 40 ms after the first at the same point,
    // close enough for JUCE to count a double click.
    for (int click = 0; click < 2; ++click)
    {
        xy.desktop.press ({ 100, 60 }, leftButton);
        xy.desktop.release ({ 100, 60 });
    }
    EXPECT_EQ (xy.control.view().sides[0].mainPos, juce::Point<float> (-0.5f, 0.25f));
}

} // namespace
