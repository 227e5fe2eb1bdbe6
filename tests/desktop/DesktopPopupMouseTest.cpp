/*
 * Drives the XY control's pop-up with mouse events sent through a real window, so hit testing and
 * dispatch between overlapping components take part. PopupWindow builds the scene and redirects
 * time, modifiers, pointer position and cursor locking to values the tests hold. Each test opens
 * the pop-up, skips its opening animation, sends presses and drags, then reads the pop-up's state
 * and the recorded calls.
 */
#include "DesktopWindow.h"

#include "editor/CursorLock.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopup.h"
#include "zemra/PopupTestAccess.h"
#include "zemra/ScriptedPanel.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::DesktopWindow;

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };

// Counts the presses that reach it: the component under the pop-up.
struct Underlay : juce::Component
{
    int presses = 0;
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
};

// An XY control on a host layer in a real window; the pop-up reads the fixture's modifiers and
// pointer, the control the events' own clock, and the sink stands in for the pointer.
struct PopupWindow
{
    juce::Component host;
    Underlay underlay;
    zemra::DualXYControl control;
    juce::ModifierKeys modifiers;
    shaper::ui::CursorLockSink sink;
    // Declared last and so destroyed first: the window goes while the host and the components on
    // it still exist.
    std::unique_ptr<DesktopWindow> desktop;

    PopupWindow()
    {
        // Added before the control, so it lies behind it, and it fills the whole host: a press
        // that nothing in front accepts is counted here.
        host.addAndMakeVisible (underlay);
        host.addAndMakeVisible (control);
        underlay.setBounds (0, 0, 300, 200);
        control.setBounds (250, 150, 40, 40);
        control.popupSetup().host = &host;
        desktop = std::make_unique<DesktopWindow> (host, juce::Rectangle<int> (0, 0, 300, 200));
        // The lambda reads through the desktop pointer on each call, so the window is created
        // before it is installed.
        control.options().timeSource = [this] { return (double) desktop->timeMs; };
        control.options().modifierReader = [this] { return modifiers; };
        zemra::setPopupModifierReader ([this] { return modifiers; });
        // The reported pointer stays at (100, 100) on the host whatever positions the events
        // carry.
        zemra::setPopupPointerReader ([this] { return host.localPointToGlobal (juce::Point<int> (100, 100)); });
        shaper::ui::installCursorLockSink (&sink);
    }

    ~PopupWindow()
    {
        // These were installed through free functions and refer to this object, so they are taken
        // back here, before the members they use are destroyed.
        shaper::ui::installCursorLockSink (nullptr);
        zemra::setPopupModifierReader ({});
        zemra::setPopupPointerReader ({});
    }

    /** A compact ring pop-up at the host's top left, 200 wide over a 200 x 200 surface. */
    zemra::DualXYControl::Popup& openCompactRing()
    {
        zemra::DualXYFace ring;
        ring.kind = zemra::DualXYFace::ring;
        ring.items = { "SINE", "TRI", "SQR", "STEP", "SAW" };
        control.setFace (ring);
        control.openPopupAt (host.localPointToGlobal (juce::Point<int> (100, 100)), false);
        auto& popup = *control.view().popup;
        // Ends the opening animation by hand and makes the pop-up opaque, so that the bounds set
        // below hold and no test has to wait.
        zemra::PopupTestAccess::state (popup).animating = false;
        popup.setAlpha (1.0f);
        // The 200 x 200 surface leaves a strip 52 high beneath it, from y = 200 to 252.
        popup.setBounds (0, 0, 200, 252);
        return popup;
    }
};

TEST (DesktopPopupMouse, ACompactRingLetsPressesOutsideItsDiscThrough)
{
    PopupWindow w;
    auto& popup = w.openCompactRing();
    ASSERT_EQ (popup.layout().surfaceRect(), juce::Rectangle<float> (0, 0, 200, 200));
    EXPECT_FALSE (popup.hitTest (5, 5)) << "about 134 from the centre, beyond 1.26 x 74 = 93.24";
    // 90 above the centre at (100, 100), just within the 93.24 limit.
    EXPECT_TRUE (popup.hitTest (100, 10));
    EXPECT_TRUE (popup.hitTest (5, 230)) << "the strip under the surface";

    // JUCE looks for a component further back when hitTest returns false, so this press goes
    // through the pop-up to the underlay.
    w.desktop->press ({ 5, 5 }, leftButton);
    w.desktop->release ({ 5, 5 });
    EXPECT_EQ (w.underlay.presses, 1) << "the press went to what lies under the pop-up";
    EXPECT_FALSE (popup.state().surfaceDrag.active);
}

TEST (DesktopPopupMouse, ARingDragInThePopupHidesThePointerPastTwoPixelsUntilTheRelease)
{
    PopupWindow w;
    auto& popup = w.openCompactRing();
    int begins = 0, ends = 0;
    w.control.callbacks().onGestureBegin = [&begins] { ++begins; };
    w.control.callbacks().onGestureEnd = [&ends] { ++ends; };

    w.desktop->press ({ 100, 40 }, leftButton);
    ASSERT_TRUE (popup.state().surfaceDrag.active);
    ASSERT_TRUE (popup.state().surfaceDrag.ring);
    // The distance counts from the press at x = 100: 102 is exactly 2 px away and does not engage,
    // 110 is 10 px away and does. The gesture as a whole still begins and ends once.
    w.desktop->send ({ 102, 40 }, leftButton);
    EXPECT_EQ (w.sink.engageCount, 0) << "2 px is not past the threshold";
    w.desktop->send ({ 110, 40 }, leftButton);
    EXPECT_EQ (w.sink.engageCount, 1);
    EXPECT_TRUE (w.sink.pointerHidden);
    w.desktop->release ({ 110, 40 });
    EXPECT_EQ (w.sink.releaseCount, 1);
    EXPECT_FALSE (w.sink.pointerHidden);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST (DesktopPopupMouse, AControlDraggedFromThePanelLandsOnTheAxisThatLit)
{
    PopupWindow w;
    shaper::test::PanelScript script;
    script.kind = 1;
    script.name = "DRIVE";
    shaper::test::giveScriptedPanel (w.control, script);
    // Window and host are both enlarged before opening, so the pop-up has room for its full size
    // with the panel beside the surface; the assertions below depend on that layout.
    w.desktop->window.setSize (700, 600);
    w.host.setBounds (0, 0, 700, 600);
    w.control.popupSetup().popupMode = true;
    w.control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 700, 600); };
    w.control.openPopupAt ({}, false);
    auto& popup = *w.control.view().popup;
    zemra::PopupTestAccess::state (popup).animating = false;
    popup.setAlpha (1.0f);
    ASSERT_TRUE (popup.state().fullSize);
    const auto surface = popup.layout().surfaceRect();
    const auto panel = popup.layout().panelRect();
    ASSERT_FALSE (panel.isEmpty());

    struct Case
    {
        juce::Point<float> relative;
        bool ctrl;
        bool upperLeft;
    };
    // The two points lie on opposite sides of the line where relative x and y add up to 1: 0.2 +
    // 0.3 = 0.5 is the upper left, 0.6 + 0.5 = 1.1 the other half. One is dropped with the command
    // modifier and one without.
    const Case cases[] = { { { 0.2f, 0.3f }, false, true }, { { 0.6f, 0.5f }, true, false } };
    for (const auto& c : cases)
    {
        const auto at = surface.getPosition() +
                        juce::Point<float> (c.relative.x * surface.getWidth(), c.relative.y * surface.getHeight());
        // The events carry the left button alone, so the modifier reaches the drop only through
        // the fixture's reader and must be set before the drag starts.
        w.modifiers = c.ctrl ? juce::ModifierKeys (juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
        w.desktop->press (panel.getCentre(), leftButton);
        w.desktop->send (at, leftButton);
        ASSERT_TRUE (popup.state().controlDragOver);
        EXPECT_LT (popup.state().dragPoint.getDistanceFrom (at), 0.01f);
        w.desktop->release (at);
        // Guards the back() below, which is undefined on an empty list.
        ASSERT_FALSE (script.padDrops.empty());
        EXPECT_EQ (script.padDrops.back(), std::make_pair (c.upperLeft, c.ctrl));
    }
    // The script collects over both cases, so two drops and two ups mean that each drag gave
    // exactly one of each.
    EXPECT_EQ (script.padDrops.size(), 2u);
    EXPECT_EQ (script.ups, 2);
}

} // namespace
