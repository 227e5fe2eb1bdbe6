/*
 * Drives a pop-up that hosts a page inside a larger component, without real mouse or keyboard
 * input. The rig puts the pop-up in a host beside a button and a floating panel, and the fake
 * keyboard supplies the Escape and Alt state that pollKeys reads. Mouse events are handed straight
 * to the pop-up or to its outside watcher, and whatever the pop-up passes on to its page lands in
 * a log that the assertions read.
 */
#include "ui/FullAreaPopup.h"

#include "editor/FakeKeyboard.h"
#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // A page that writes down what reached it; it can refuse presses and tells when it is deleted.
    struct RecordingPage : ui::FullAreaPage
    {
        // Held outside the page, because dismissing the pop-up deletes the page and the tests look
        // at these counts, and at deleted, afterwards.
        struct Log
        {
            int downs = 0, drags = 0, ups = 0, doubleClicks = 0, wheels = 0;
            std::vector<bool> altChanges;
            juce::Component* host = nullptr;
            juce::Rectangle<float> paintedBody;
            bool deleted = false;
        };

        Log& log;
        bool takesPresses = true;

        explicit RecordingPage (Log& target, bool takes = true)
            : log (target)
            , takesPresses (takes)
        {
        }
        ~RecordingPage() override { log.deleted = true; }

        void paint (juce::Graphics&, juce::Rectangle<float> body, const ui::skin::Palette&) override
        {
            log.paintedBody = body;
        }
        bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override
        {
            ++log.downs;
            return takesPresses;
        }
        void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override { ++log.drags; }
        bool mouseUp (juce::Point<float>, const juce::MouseEvent&) override
        {
            ++log.ups;
            return true;
        }
        bool mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override
        {
            ++log.doubleClicks;
            return true;
        }
        bool mouseWheel (juce::Point<float>, const juce::MouseWheelDetails&) override
        {
            ++log.wheels;
            return true;
        }
        void altHeldChanged (bool alt) override { log.altChanges.push_back (alt); }
        void setHost (juce::Component* newHost) override { log.host = newHost; }
        ui::TuneRectList tuneRects() const override { return { { "page.own", { 1, 2, 3, 4 } } }; }
        juce::String caption() const override { return "PAGE 0/2"; }
    };

    // The pop-up covers x 100 to 500 and y 100 to 400 of the host. The button and the floating
    // panel lie wholly outside that area, so a press on either is outside the pop-up by position,
    // and only inFloatingPanel tells the two apart.
    struct PopupRig : ::testing::Test
    {
        FakeKeyboard keyboard;
        juce::Component host;
        juce::Component floatingPanel;
        juce::Component button;
        ui::FullAreaPopup popup{ host };
        RecordingPage::Log log;

        PopupRig()
        {
            // The editor clears the latch when it opens, as here.
            ui::clearEscapeLatch();
            host.setBounds (0, 0, 600, 500);
            host.addAndMakeVisible (button);
            button.setBounds (10, 10, 40, 20);
            host.addAndMakeVisible (floatingPanel);
            floatingPanel.setBounds (520, 10, 60, 60);
            host.addChildComponent (popup);
            popup.setBounds (100, 100, 400, 300);
            popup.inFloatingPanel = [this] (const juce::Component& c)
            { return &c == &floatingPanel || floatingPanel.isParentOf (&c); };
        }

        void openPage (bool takesPresses = true)
        {
            popup.open (std::make_unique<RecordingPage> (log, takesPresses), 1);
        }

        void pressOn (juce::Component& component, juce::Point<float> at)
        {
            // The watcher gets the event directly, as no desktop delivers it here. The point is
            // relative to the given component, so (5, 5) on the button is (15, 15) in the host.
            popup.getOutsideWatcher().mouseDown (MouseScript{ component, at, leftButton }.press());
        }
    };

    // Escape and Alt are both down, yet the poll reports no change and the chip stays empty. With
    // the pop-up closed, hitTest gives whatever blocksPads answers at that moment.
    TEST_F (PopupRig, WhileClosedItPollsNothingReportsNothingAndFollowsThePadHitOwner)
    {
        EXPECT_FALSE (popup.isVisible());
        EXPECT_FALSE (popup.getWantsKeyboardFocus());
        keyboard.holdEscape();
        keyboard.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        EXPECT_FALSE (popup.pollKeys());
        EXPECT_TRUE (popup.tuneRects().empty());
        EXPECT_EQ (popup.sideChipText(), "");

        bool blocks = false;
        popup.blocksPads = [&blocks] { return blocks; };
        EXPECT_FALSE (popup.hitTest (5, 5));
        blocks = true;
        EXPECT_TRUE (popup.hitTest (5, 5));
    }

    TEST_F (PopupRig, OpeningHostsThePageAndListsItsRectanglesAfterItsOwn)
    {
        openPage();
        EXPECT_TRUE (popup.isOpen());
        EXPECT_TRUE (popup.isVisible());
        EXPECT_EQ (log.host, &popup);
        EXPECT_EQ (popup.sideChipText(), "MAIN");

        const auto rects = popup.tuneRects();
        ASSERT_EQ (rects.size(), 3u);
        EXPECT_EQ (rects[0].first, "algoPopup.title");
        EXPECT_EQ (rects[1].first, "algoPopup.body");
        EXPECT_EQ (rects[2].first, "page.own");
        EXPECT_EQ (popup.titleRect(), juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 26.0f));
        // The body starts 6 pixels in and 6 below the 26 pixel title: y is 26 + 6 = 32, the width
        // 400 - 12 = 388 and the height 300 - 32 - 6 = 262.
        EXPECT_EQ (popup.bodyRect(), juce::Rectangle<float> (6.0f, 32.0f, 388.0f, 262.0f));
    }

    TEST_F (PopupRig, AnEscapeHeldSinceOpeningClosesNothingUntilAPollHasSeenItUp)
    {
        keyboard.holdEscape();
        openPage();
        EXPECT_FALSE (popup.pollKeys());
        EXPECT_FALSE (popup.pollKeys());
        EXPECT_TRUE (popup.isOpen()) << "the Escape still down from before is not a press";

        keyboard.releaseAll();
        // This poll is needed: the keys are sampled, not delivered as events, so a release between
        // two polls would go unnoticed and the next hold would still count as the old one.
        EXPECT_FALSE (popup.pollKeys());
        EXPECT_TRUE (popup.isOpen());

        keyboard.holdEscape();
        EXPECT_TRUE (popup.pollKeys());
        EXPECT_FALSE (popup.isOpen());
        EXPECT_FALSE (popup.isVisible());
        EXPECT_TRUE (log.deleted);
        EXPECT_EQ (popup.getPage(), nullptr);
    }

    TEST_F (PopupRig, AltTellsThePageOnceAndTurnsTheChip)
    {
        openPage();
        keyboard.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        // True means that something changed in this poll. Both edges of Alt count, and the page
        // hears of each one once, so two log entries cover the whole test.
        EXPECT_TRUE (popup.pollKeys());
        EXPECT_EQ (popup.sideChipText(), "ALT");
        EXPECT_FALSE (popup.pollKeys()) << "holding Alt over further frames changes nothing";
        EXPECT_FALSE (popup.pollKeys());
        ASSERT_EQ (log.altChanges.size(), 1u);
        EXPECT_TRUE (log.altChanges[0]);

        keyboard.mods = juce::ModifierKeys();
        EXPECT_TRUE (popup.pollKeys());
        EXPECT_EQ (popup.sideChipText(), "MAIN");
        ASSERT_EQ (log.altChanges.size(), 2u);
        EXPECT_FALSE (log.altChanges[1]);
    }

    TEST_F (PopupRig, PressesInsideItOrOnAFloatingPanelKeepItOpenAnyOtherPressClosesIt)
    {
        openPage();
        pressOn (popup, { 20.0f, 20.0f });
        EXPECT_TRUE (popup.isOpen());
        // The event comes from the host, but (150, 150) lies within the pop-up's bounds. Position
        // decides here, not which component received the press.
        pressOn (host, { 150.0f, 150.0f });
        EXPECT_TRUE (popup.isOpen()) << "a press on the host at a point over the pop-up";
        pressOn (floatingPanel, { 5.0f, 5.0f });
        EXPECT_TRUE (popup.isOpen());
        EXPECT_FALSE (log.deleted);

        pressOn (button, { 5.0f, 5.0f });
        EXPECT_FALSE (popup.isOpen());
        EXPECT_TRUE (log.deleted);

        // Closed, it ignores presses and further dismissals.
        pressOn (button, { 5.0f, 5.0f });
        popup.dismiss();
        EXPECT_FALSE (popup.isOpen());
    }

    // The page still sees the press itself, since its answer is what decides; only the rest of the
    // gesture is withheld.
    TEST_F (PopupRig, APressThePageRefusedGetsNoDragOrRelease)
    {
        openPage (false);
        const MouseScript script{ popup, { 50.0f, 60.0f }, leftButton };
        popup.mouseDown (script.press());
        popup.mouseDrag (script.event ({ 70.0f, 60.0f }, leftButton));
        popup.mouseUp (script.event ({ 70.0f, 60.0f }, {}));
        EXPECT_EQ (log.downs, 1);
        EXPECT_EQ (log.drags, 0);
        EXPECT_EQ (log.ups, 0);
    }

    TEST_F (PopupRig, AnAcceptedPressGetsItsDragsAndOneRelease)
    {
        openPage();
        const MouseScript script{ popup, { 50.0f, 60.0f }, leftButton };
        popup.mouseDown (script.press());
        popup.mouseDrag (script.event ({ 70.0f, 60.0f }, leftButton));
        popup.mouseUp (script.event ({ 70.0f, 60.0f }, {}));
        // A second release and a later drag without a new press must both be dropped, so the
        // counts stay at one.
        popup.mouseUp (script.event ({ 70.0f, 60.0f }, {}));
        popup.mouseDrag (script.event ({ 80.0f, 60.0f }, leftButton));
        EXPECT_EQ (log.drags, 1);
        EXPECT_EQ (log.ups, 1) << "the drag ends with its release";

        popup.mouseDoubleClick (script.press());
        popup.mouseWheelMove (script.press(), juce::MouseWheelDetails{});
        EXPECT_EQ (log.doubleClicks, 1);
        EXPECT_EQ (log.wheels, 1);
    }

    TEST_F (PopupRig, ItPaintsItsVeilAndHandsThePageTheBody)
    {
        auto image = blankImage (400, 300);
        {
            juce::Graphics g (image);
            popup.paint (g);
        }
        EXPECT_EQ (paintedPixels (image), 0) << "closed, it paints nothing";

        openPage();
        {
            juce::Graphics g (image);
            popup.paint (g);
        }
        // The recording page draws nothing, so this pixel is the veil alone: black at alpha 0xe6,
        // which is 230 of 255.
        EXPECT_EQ (pixelAt (image, 200, 200), 0xe6000000u);
        EXPECT_EQ (log.paintedBody, popup.bodyRect());
    }

    // The title keeps its height of 26 and is empty through its width. The body would come out at
    // 0 - 12 wide and 0 - 38 high, so both are held at zero rather than going negative.
    TEST_F (PopupRig, WithNoSizeEveryRectangleIsEmpty)
    {
        popup.setBounds (0, 0, 0, 0);
        openPage();
        EXPECT_EQ (popup.titleRect(), juce::Rectangle<float> (0.0f, 0.0f, 0.0f, 26.0f));
        EXPECT_EQ (popup.bodyRect().getWidth(), 0.0f);
        EXPECT_EQ (popup.bodyRect().getHeight(), 0.0f);
    }

    // A null page is allowed: the pop-up opens all the same and lists only its title and body
    // rectangles, and mouse input has nowhere to go.
    TEST_F (PopupRig, WithoutAPageItDropsInput)
    {
        popup.open (nullptr, 6);
        const MouseScript script{ popup, { 50.0f, 60.0f }, leftButton };
        popup.mouseDown (script.press());
        popup.mouseUp (script.event ({ 50.0f, 60.0f }, {}));
        EXPECT_TRUE (popup.isOpen());
        EXPECT_EQ (popup.tuneRects().size(), 2u);
    }
} // namespace
} // namespace shaper::test
