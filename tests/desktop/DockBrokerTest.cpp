/*
 * Checks which claim the broker puts in force on the docked control as presses land on watched and
 * unwatched components of a real window. A press travels from the window's peer to the component
 * under it, and the broker answers by installing the claim registered for that component, which
 * shows in the install counters and in the docked control's face, config and callbacks. While a
 * gesture of the docked control runs, the claim in force stays. BrokerScene holds the components,
 * claims and broker; each test puts a scene in a window and starts by making the first claim
 * active.
 */
#include "DesktopWindow.h"

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::DesktopWindow;
using shaper::ui::DockClaim;

const juce::ModifierKeys leftButton{ juce::ModifierKeys::leftButtonModifier };

// Two watched components (the first with a child), an unwatched one and the docked control, with a
// claim for each watched component that counts its installs.
struct BrokerScene : juce::Component
{
    juce::Component first, firstChild, second, unwatched;
    zemra::DualXYControl docked;
    DockClaim firstClaim, secondClaim, lateClaim;
    int firstInstalls = 0, secondInstalls = 0, lateInstalls = 0;
    // Declared last so that it is destroyed first, while the control and the claims whose
    // addresses it was given still exist.
    shaper::ui::DockBroker broker{ docked };

    BrokerScene()
    {
        // The cast gives the braced list a single element type, without which its type could not
        // be deduced.
        for (auto* c : { &first, &second, &unwatched, (juce::Component*) &docked })
            addAndMakeVisible (c);
        first.addAndMakeVisible (firstChild);
        first.setBounds (10, 10, 80, 80);
        firstChild.setBounds (10, 10, 30, 30);
        second.setBounds (100, 10, 80, 80);
        unwatched.setBounds (10, 100, 80, 80);
        docked.setBounds (190, 10, 100, 100);
        docked.setInteractive();

        firstClaim.mainFace.xCaption = "FIRST";
        secondClaim.mainFace.xCaption = "SECOND";
        firstClaim.onInstall = [this] { ++firstInstalls; };
        secondClaim.onInstall = [this] { ++secondInstalls; };
        lateClaim.onInstall = [this] { ++lateInstalls; };
        broker.watch (&first, &firstClaim);
        broker.watch (&second, &secondClaim);
        // A second claim for a component that already has one: it must never be installed, which
        // lateInstalls shows by staying at 0.
        broker.watch (&second, &lateClaim);
    }
};

TEST (DesktopDockBroker, APressInsideAWatchedComponentInstallsItsClaimOnce)
{
    BrokerScene scene;
    DesktopWindow desktop (scene, { 0, 0, 300, 200 });

    desktop.press ({ 25, 25 }, leftButton); // on the child of the first component
    desktop.release ({ 25, 25 });
    EXPECT_EQ (scene.broker.activeClaim(), &scene.firstClaim);
    EXPECT_EQ (scene.firstInstalls, 1);
    EXPECT_EQ (scene.docked.view().sides[0].main.xCaption, "FIRST");

    // Still in the first component, which spans 10 to 90 both ways, but outside its child, which
    // ends at 50 in the scene's coordinates.
    desktop.press ({ 80, 80 }, leftButton);
    desktop.release ({ 80, 80 });
    EXPECT_EQ (scene.firstInstalls, 1) << "pressing the claim in force does nothing more";

    desktop.press ({ 40, 140 }, leftButton);
    desktop.release ({ 40, 140 });
    EXPECT_EQ (scene.broker.activeClaim(), &scene.firstClaim) << "an unwatched component changes nothing";

    desktop.press ({ 140, 50 }, leftButton);
    desktop.release ({ 140, 50 });
    EXPECT_EQ (scene.broker.activeClaim(), &scene.secondClaim) << "the first registration wins";
    EXPECT_EQ (scene.secondInstalls, 1);
    EXPECT_EQ (scene.lateInstalls, 0);
    EXPECT_EQ (scene.docked.view().sides[0].main.xCaption, "SECOND");
}

TEST (DesktopDockBroker, APressDuringAGestureChangesNothingAndTheNextPressSwitches)
{
    BrokerScene scene;
    DesktopWindow desktop (scene, { 0, 0, 300, 200 });
    int begun = 0, ended = 0;
    // Set after the claim was registered but before the press that installs it, so the callbacks
    // are in place when the claim comes into force.
    scene.firstClaim.onGestureBegin = [&begun] { ++begun; };
    scene.firstClaim.onGestureEnd = [&ended] { ++ended; };
    desktop.press ({ 20, 20 }, leftButton);
    desktop.release ({ 20, 20 });
    ASSERT_EQ (scene.broker.activeClaim(), &scene.firstClaim);

    // A gesture of the docked control begins (as its drag or its pop-up's surface drag begins it).
    scene.docked.callbacks().onGestureBegin();
    ASSERT_TRUE (scene.broker.isGestureActive());
    desktop.press ({ 140, 50 }, leftButton);
    desktop.release ({ 140, 50 });
    EXPECT_EQ (scene.broker.activeClaim(), &scene.firstClaim);
    EXPECT_EQ (scene.secondInstalls, 0);

    scene.docked.callbacks().onGestureEnd();
    // One of each: the docked control's callbacks reach the claim in force, and the press in
    // between added no gesture of its own.
    EXPECT_EQ (begun, 1);
    EXPECT_EQ (ended, 1);
    desktop.press ({ 140, 50 }, leftButton);
    desktop.release ({ 140, 50 });
    EXPECT_EQ (scene.broker.activeClaim(), &scene.secondClaim);
    EXPECT_EQ (scene.secondInstalls, 1);
}

TEST (DesktopDockBroker, ARealDragOfTheDockedControlHoldsTheClaimInForce)
{
    BrokerScene scene;
    DesktopWindow desktop (scene, { 0, 0, 300, 200 });
    desktop.press ({ 20, 20 }, leftButton);
    desktop.release ({ 20, 20 });
    ASSERT_EQ (scene.broker.activeClaim(), &scene.firstClaim);

    desktop.press ({ 240, 60 }, leftButton);
    desktop.send ({ 250, 50 }, leftButton);
    EXPECT_TRUE (scene.broker.isGestureActive()) << "the control's drag began its gesture";
    // Calls install directly, so the hold is shown to cover this route as well as presses.
    scene.broker.install (&scene.secondClaim); // what editor code would do mid-drag
    EXPECT_EQ (scene.broker.activeClaim(), &scene.firstClaim);
    desktop.release ({ 250, 50 });
    EXPECT_FALSE (scene.broker.isGestureActive());

    scene.broker.install (&scene.secondClaim);
    EXPECT_EQ (scene.broker.activeClaim(), &scene.secondClaim);
}

TEST (DesktopDockBroker, AClaimWithoutAConfigGivesTheControlItsOwn)
{
    BrokerScene scene;
    zemra::DualXYConfig shared;
    scene.firstClaim.config = &shared;
    DesktopWindow desktop (scene, { 0, 0, 300, 200 });
    desktop.press ({ 20, 20 }, leftButton);
    desktop.release ({ 20, 20 });
    // Compares addresses: the control has to use the claim's own object, not a copy with equal
    // values.
    EXPECT_EQ (scene.docked.view().config, &shared);
    desktop.press ({ 140, 50 }, leftButton);
    desktop.release ({ 140, 50 });
    EXPECT_EQ (scene.docked.view().config, &scene.docked.options().ownConfig);
}

} // namespace
