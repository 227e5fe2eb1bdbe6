/*
 * Opens the control's pop-up with a right press in a real window, then checks which later presses
 * close it. Gesture callbacks are counted to show that a press on the pop-up is handled there as a
 * drag.
 */
#include "DesktopWindow.h"

#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopup.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::DesktopWindow;

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton{ juce::ModifierKeys::rightButtonModifier };

// The outside-press listener hears presses anywhere on the host layer through the window's own
// event dispatch: presses on the pop-up keep it, a press on another component closes it.
TEST (DesktopPopup, RightPressOpensWithTheOutsideListenerAndAnOutsidePressCloses)
{
    juce::Component host, sibling;
    zemra::DualXYControl control;
    host.addAndMakeVisible (control);
    host.addAndMakeVisible (sibling);
    control.setBounds (10, 10, 60, 60);
    sibling.setBounds (270, 150, 25, 40);
    control.popupSetup().host = &host;
    control.setInteractive();
    int begins = 0, ends = 0;
    control.callbacks().onGestureBegin = [&] { ++begins; };
    control.callbacks().onGestureEnd = [&] { ++ends; };
    DesktopWindow desktop (host, { 0, 0, 300, 200 });

    desktop.press ({ 40, 40 }, rightButton);
    desktop.release ({ 40, 40 });
    ASSERT_TRUE (control.isPopupOpen());
    // The points below rely on this position: (100, 150) must fall on the pop-up, while the
    // sibling, from x = 270 to 295, must stay clear of it.
    ASSERT_EQ (control.view().popup->getX(), 0);
    EXPECT_TRUE (control.view().popup->state().dismissInstalled);

    desktop.press ({ 100, 150 }, leftButton);
    desktop.release ({ 100, 150 });
    EXPECT_TRUE (control.isPopupOpen()) << "a press on the pop-up itself";
    EXPECT_EQ (begins, 1) << "it dragged the pop-up's handle";
    EXPECT_EQ (ends, 1);

    desktop.press ({ 280, 170 }, leftButton);
    desktop.release ({ 280, 170 });
    EXPECT_FALSE (control.isPopupOpen());
    // Closing leaves the pop-up object in place, so its state can still be read to see that the
    // listener was removed.
    EXPECT_FALSE (control.view().popup->state().dismissInstalled);
}

} // namespace
