/*
 * Checks the claim record that a dock control is driven from, in three steps: the record alone,
 * its transfer onto a control, and its installation through a broker. CountingClaim fills a claim
 * with callbacks that add to a map by name; the tests then fire the control's own callbacks and
 * read the map, so crossed wiring shows as a wrong count. The broker tests also depend on order: a
 * claim is installed first, then a gesture begins, and another claim can take over only once that
 * gesture has ended.
 */
#include "editor/DockClaim.h"
#include "editor/DockBroker.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopupPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace shaper::test
{
namespace
{
    using ui::DockClaim;

    // Sets only the two captions. Kind, items and ring maximum keep the defaults that the first
    // test pins down, so a caption is enough to tell which face ended up where.
    zemra::DualXYFace namedPad (const juce::String& x, const juce::String& y)
    {
        zemra::DualXYFace face;
        face.xCaption = x;
        face.yCaption = y;
        return face;
    }

    // A claim with every callback set, each counting its calls under its own name.
    struct CountingClaim
    {
        // Reading a name that was never counted creates an entry of 0, so a test can expect 0
        // without looking the name up first. Being declared before the claim, the map is destroyed
        // after the callbacks that write to it.
        std::map<std::string, int> calls;
        // Its callbacks capture the address of this object. They go on counting here after they
        // are moved or handed to a control, so this object has to outlive whoever calls them and
        // must stay where it was built.
        DockClaim claim;

        CountingClaim()
        {
            // Makes a callback without arguments or result. The inner lambda takes its own copy of
            // the name pointer, which stays valid because the callers pass string literals.
            auto count = [this] (const char* name) { return [this, name] { ++calls[name]; }; };
            claim.onCtrlMainMoved = [this] (float, float) { ++calls["onCtrlMainMoved"]; };
            claim.onCtrlAltMoved = [this] (float, float) { ++calls["onCtrlAltMoved"]; };
            claim.onMainMoved = [this] (float, float) { ++calls["onMainMoved"]; };
            claim.onAltMoved = [this] (float, float) { ++calls["onAltMoved"]; };
            claim.onFineValue = [this] (float) { ++calls["onFineValue"]; };
            claim.fineValue = [this]
            {
                ++calls["fineValue"];
                // A value other than zero, so that the adoption test can tell a result passed
                // through the control from a default one.
                return 0.25f;
            };
            claim.onGestureBegin = count ("onGestureBegin");
            claim.onGestureEnd = count ("onGestureEnd");
            claim.readoutText = [this] (int, juce::String&, juce::String&) { ++calls["readoutText"]; };
            claim.chipsProvider = [this] (int)
            {
                ++calls["chipsProvider"];
                return std::vector<zemra::DualXYControl::ToggleChip>();
            };
            claim.onContextClick = [this] (juce::Point<int>, bool)
            {
                ++calls["onContextClick"];
                return true;
            };
            claim.onInstall = count ("onInstall");
            claim.facePosition = [this] (int)
            {
                ++calls["facePosition"];
                return juce::Point<float>();
            };
            claim.defaultPosition = [this] (int, float&, float&) { ++calls["defaultPosition"]; };
            claim.ringOverlay = [this] (juce::Graphics&, juce::Point<float>, float) { ++calls["ringOverlay"]; };
            claim.padBackdrop = [this] (juce::Graphics&, juce::Rectangle<float>) { ++calls["padBackdrop"]; };
            claim.panelFactory = [this]
            {
                ++calls["panelFactory"];
                // A null panel is enough to show that the factory was reached, and the adoption
                // test compares the result with null.
                return std::unique_ptr<zemra::DualXYControl::PopupPanel>();
            };
            claim.onClick = count ("onClick");
            claim.onWheel = [this] (const juce::MouseWheelDetails&)
            {
                ++calls["onWheel"];
                return true;
            };
            claim.onDoubleClick = [this]
            {
                ++calls["onDoubleClick"];
                return true;
            };
        }
    };

    TEST (DockClaimRecord, StartsEmptyWithEmptyFacesAndNoConfig)
    {
        const DockClaim claim;
        EXPECT_TRUE (claim.title.isEmpty());
        // The faces are visited by pointer, so the loop checks the claim's own four faces and not
        // copies of them.
        for (const auto* face : { &claim.mainFace, &claim.altFace, &claim.ctrlFace, &claim.ctrlAltFace })
        {
            EXPECT_EQ (face->kind, zemra::DualXYFace::pad);
            EXPECT_TRUE (face->xCaption.isEmpty() && face->yCaption.isEmpty());
            EXPECT_TRUE (face->items.isEmpty());
            EXPECT_EQ (face->ringMax, 16.0f);
        }
        EXPECT_FALSE (claim.hasCtrlMain || claim.hasCtrlAlt || claim.popupMode || claim.mutedNeedle ||
                      claim.singleFace);
        EXPECT_EQ (claim.config, nullptr);
        EXPECT_FALSE (claim.onGestureBegin || claim.onInstall || claim.panelFactory || claim.onDoubleClick);
    }

    TEST (DockClaimRecord, MoveSwapsTheTitlesCarriesFacesFlagsAndCallbacks)
    {
        // The claim holds just the address of this object, and the test compares addresses after
        // the move. It is declared first and so outlives the claims that point to it.
        zemra::DualXYConfig shared;
        CountingClaim source;
        source.claim.title = "eye";
        source.claim.mainFace = namedPad ("XFADE", "OPACITY");
        source.claim.ctrlAltFace = namedPad ("A", "B");
        source.claim.hasCtrlAlt = true;
        source.claim.config = &shared;
        source.claim.popupMode = true;
        source.claim.mutedNeedle = true;
        source.claim.singleFace = true;

        DockClaim target;
        // A title that is not empty tells a swap from a plain hand-over: the source must end up
        // with "old", not with an empty string.
        target.title = "old";
        target = std::move (source.claim);
        EXPECT_EQ (target.title, "eye");
        EXPECT_EQ (source.claim.title, "old") << "the titles are swapped";
        EXPECT_EQ (target.mainFace.yCaption, "OPACITY");
        EXPECT_EQ (target.ctrlAltFace.xCaption, "A");
        EXPECT_TRUE (target.hasCtrlAlt && target.popupMode && target.mutedNeedle && target.singleFace);
        // The one flag the source left unset. A move that switched every flag on would pass the
        // line above but fail here.
        EXPECT_FALSE (target.hasCtrlMain);
        EXPECT_EQ (target.config, &shared);
        // Stops the test if either callback is missing, because the next lines call them.
        ASSERT_TRUE (target.onInstall && target.onWheel);
        target.onInstall();
        target.onWheel ({});
        // The calls were made through the target, yet they are counted in the source's map, since
        // the moved lambdas still hold the source's address.
        EXPECT_EQ (source.calls["onInstall"], 1);
        EXPECT_EQ (source.calls["onWheel"], 1);

        // Move construction is checked on a claim that was itself filled by a move, so the
        // callbacks have now changed hands twice and must still work.
        DockClaim built (std::move (target));
        EXPECT_EQ (built.title, "eye");
        ASSERT_TRUE (built.onGestureEnd);
        built.onGestureEnd();
        EXPECT_EQ (source.calls["onGestureEnd"], 1);
    }

    TEST (DockClaimRecord, MovingAClaimOntoItselfKeepsItsCallbacks)
    {
        CountingClaim counting;
        counting.claim.title = "self";
        // Both names mean one object. A move assignment that emptied its source after taking from
        // it, or cleared its target first, would lose the title and the callbacks here.
        auto& same = counting.claim;
        counting.claim = std::move (same);
        EXPECT_EQ (counting.claim.title, "self");
        ASSERT_TRUE (counting.claim.onClick);
        counting.claim.onClick();
        EXPECT_EQ (counting.calls["onClick"], 1);
    }

    TEST (AdoptClaim, HandsOverTheControlsCallbacksButKeepsTheClaimsOwn)
    {
        CountingClaim counting;
        counting.claim.title = "mine";
        zemra::DualXYControl control;
        // The control gets a title different from the claim's "mine", so the check further down
        // can see that adoption leaves it alone.
        control.setTitle ("SHOWN");
        shaper::ui::adoptClaim (control, counting.claim);

        juce::String x, y;
        float fx = 0.0f, fy = 0.0f;
        // Every slot is fired once through the control. If, say, the main slot had received the
        // ALT callback, onAltMoved would count 2 and onMainMoved 0, and both would fail the check
        // for exactly 1.
        control.callbacks().onCtrlMainMoved (0, 0);
        control.callbacks().onCtrlAltMoved (0, 0);
        control.callbacks().onMainMoved (0, 0);
        control.callbacks().onAltMoved (0, 0);
        control.callbacks().onFineValue (0);
        EXPECT_EQ (control.callbacks().fineValue(), 0.25f);
        control.callbacks().onGestureBegin();
        control.callbacks().onGestureEnd();
        control.callbacks().readoutText (0, x, y);
        control.callbacks().chipsProvider (0);
        control.callbacks().onContextClick ({}, false);
        control.callbacks().defaultPosition (0, fx, fy);
        // The two painting callbacks need a graphics context to be called with. The counting
        // versions draw nothing, so a tiny image will do.
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        control.callbacks().ringOverlay (g, {}, 1.0f);
        control.callbacks().padBackdrop (g, {});
        // The panel factory goes to the control's popup setup and not among its callbacks. It is
        // asserted because the next line calls it.
        ASSERT_TRUE (control.popupSetup().panelFactory);
        EXPECT_EQ (control.popupSetup().panelFactory(), nullptr);
        control.callbacks().onClick();
        control.callbacks().onWheel ({});
        control.callbacks().onDoubleClick();

        for (const char* name :
             { "onCtrlMainMoved", "onCtrlAltMoved", "onMainMoved", "onAltMoved", "onFineValue", "fineValue",
               "onGestureBegin", "onGestureEnd", "readoutText", "chipsProvider", "onContextClick", "defaultPosition",
               "ringOverlay", "padBackdrop", "panelFactory", "onClick", "onWheel", "onDoubleClick" })
            EXPECT_EQ (counting.calls[name], 1) << name;
        // Adoption by itself neither runs nor hands over these two. Calling onInstall is the
        // broker's part, which the broker test below expects to happen once.
        EXPECT_EQ (counting.calls["onInstall"], 0);
        EXPECT_EQ (counting.calls["facePosition"], 0);
        EXPECT_EQ (control.view().title, "SHOWN") << "the claim's title is its own";

        // Adopted onto the same control, which still holds the counting callbacks. They must be
        // overwritten with empty ones, or the control would go on calling a claim that no longer
        // drives it.
        const DockClaim empty;
        shaper::ui::adoptClaim (control, empty);
        EXPECT_FALSE (control.callbacks().onMainMoved || control.callbacks().onGestureBegin ||
                      control.callbacks().readoutText || control.popupSetup().panelFactory ||
                      control.callbacks().onDoubleClick || control.callbacks().defaultPosition)
            << "an empty callback clears the control's";
    }

    TEST (AdoptClaim, SetsFacesFlagsAndTheConfig)
    {
        zemra::DualXYConfig shared;
        DockClaim twoFaced;
        twoFaced.mainFace = namedPad ("ATTACK", "RELEASE");
        twoFaced.altFace = namedPad ("LOOK", "A-SYM");
        twoFaced.ctrlFace = namedPad ("CTRL", "Y");
        twoFaced.hasCtrlMain = true;
        twoFaced.config = &shared;
        twoFaced.popupMode = true;
        twoFaced.mutedNeedle = true;

        zemra::DualXYControl control;
        shaper::ui::adoptClaim (control, twoFaced);
        // Side 0 takes the claim's main and ALT faces, side 1 its CTRL and CTRL+ALT faces.
        const auto& a = control.view().sides[0];
        const auto& b = control.view().sides[1];
        EXPECT_FALSE (a.singleFace);
        EXPECT_EQ (a.main.xCaption, "ATTACK");
        EXPECT_EQ (a.alt.yCaption, "A-SYM");
        EXPECT_EQ (b.main.xCaption, "CTRL");
        EXPECT_TRUE (b.alt.xCaption.isEmpty());
        // Lacking a CTRL+ALT face does not make side 1 single-faced; the absence is told by
        // hasCtrlAlt alone.
        EXPECT_FALSE (b.singleFace);
        EXPECT_TRUE (control.view().hasCtrlMain);
        EXPECT_FALSE (control.view().hasCtrlAlt);
        EXPECT_EQ (control.view().config, &shared);
        EXPECT_TRUE (control.popupSetup().popupMode && control.options().mutedNeedle);

        // Goes onto the control that has just taken the first claim, with nearly every flag the
        // other way round, so any setting left over from that claim would show.
        DockClaim single;
        single.mainFace = namedPad ("GLIDE", "SYNC");
        single.altFace = namedPad ("NOT", "SHOWN");
        single.ctrlAltFace = namedPad ("ALT", "ONLY");
        single.hasCtrlAlt = true;
        single.singleFace = true;
        shaper::ui::adoptClaim (control, single);
        EXPECT_TRUE (control.view().sides[0].singleFace)
            << "a single-face claim has no ALT face whatever altFace holds";
        EXPECT_EQ (control.view().sides[0].main.xCaption, "GLIDE");
        EXPECT_TRUE (control.view().sides[1].main.xCaption.isEmpty()) << "no CTRL face: an empty pad";
        EXPECT_EQ (control.view().sides[1].alt.xCaption, "ALT");
        EXPECT_FALSE (control.view().hasCtrlMain);
        EXPECT_TRUE (control.view().hasCtrlAlt);
        EXPECT_EQ (control.view().config, &control.options().ownConfig)
            << "no config: the control's own, not the last claim's";
        EXPECT_FALSE (control.popupSetup().popupMode || control.options().mutedNeedle);
    }

    // The install rules, driven as editor code drives them (direct installs and the control's own
    // gesture callbacks); presses on watched components are in the desktop tests.
    struct BrokerRig
    {
        // The broker is bound to this control and clears the control's gesture callbacks when it
        // is destroyed, so the control has to be declared before it and die after it.
        zemra::DualXYControl docked;
        ui::DockBroker broker{ docked };
        CountingClaim first, second;
    };

    TEST (DockBroker, InstallAdoptsWrapsTheGesturesAndTellsTheClaimOnce)
    {
        BrokerRig rig;
        rig.first.claim.mainFace = namedPad ("FIRST", "Y");
        // Gives the handle a size first, so that the zero box expected after the install must come
        // from the install.
        rig.docked.setHandleBox (0.3f, 0.4f);
        rig.broker.install (nullptr);
        EXPECT_EQ (rig.broker.activeClaim(), nullptr);

        rig.broker.install (&rig.first.claim);
        // The broker reports the very address it was given, so a claim has to stay alive and in
        // place for as long as it is in force.
        EXPECT_EQ (rig.broker.activeClaim(), &rig.first.claim);
        EXPECT_EQ (rig.first.calls["onInstall"], 1);
        EXPECT_EQ (rig.docked.view().sides[0].main.xCaption, "FIRST");
        EXPECT_EQ (rig.docked.view().handleBox, juce::Point<float>()) << "the handle is a dot again";

        rig.broker.install (&rig.first.claim);
        EXPECT_EQ (rig.first.calls["onInstall"], 1) << "the claim in force is not installed again";

        // The wrappers read the claim when called, so a later change of its callback is heard.
        int replaced = 0;
        rig.first.claim.onGestureBegin = [&replaced] { ++replaced; };
        // Fired through the control, as a drag would do it. The broker's wrapper both marks the
        // gesture as active and passes the call on to the claim.
        rig.docked.callbacks().onGestureBegin();
        EXPECT_TRUE (rig.broker.isGestureActive());
        EXPECT_EQ (replaced, 1);
        rig.broker.install (&rig.second.claim);
        EXPECT_EQ (rig.broker.activeClaim(), &rig.first.claim) << "nothing is installed mid-gesture";
        EXPECT_EQ (rig.second.calls["onInstall"], 0);

        // The end goes to the claim that had the beginning, so each claim sees its gestures in
        // pairs. It also frees the broker, and the install that was refused above now goes
        // through.
        rig.docked.callbacks().onGestureEnd();
        EXPECT_FALSE (rig.broker.isGestureActive());
        EXPECT_EQ (rig.first.calls["onGestureEnd"], 1);
        rig.broker.install (&rig.second.claim);
        EXPECT_EQ (rig.broker.activeClaim(), &rig.second.claim);
        EXPECT_EQ (rig.second.calls["onInstall"], 1);
        rig.docked.callbacks().onGestureBegin();
        rig.docked.callbacks().onGestureEnd();
        EXPECT_EQ (rig.second.calls["onGestureBegin"], 1);
        EXPECT_EQ (rig.first.calls["onGestureEnd"], 1) << "the old claim hears nothing more";
    }
    TEST (DockBroker, AControlThatOutlivesItsBrokerNoLongerCallsIt)
    {
        zemra::DualXYControl docked;
        CountingClaim claim;
        {
            // The inner block ends the broker's life while the control and the claim live on.
            // Wrappers left on the control would then call into a destroyed broker.
            ui::DockBroker broker{ docked };
            broker.install (&claim.claim);
            ASSERT_TRUE (docked.callbacks().onGestureEnd);
        }
        // The claim has both callbacks set, so finding them empty here means that the broker's
        // destruction cleared them.
        EXPECT_FALSE (docked.callbacks().onGestureBegin || docked.callbacks().onGestureEnd);
    }
} // namespace
} // namespace shaper::test
