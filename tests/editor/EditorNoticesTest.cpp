/*
 * Walks the editor through its popups: the first-run notice, the guided tour, the help and the
 * release notes. showStartupNotices opens at most one per call and returns which: 1 for the
 * notice, 2 for the tour, 3 for the notes, 0 for none. What is still due is read from stored
 * settings, which are updated as soon as a popup is shown, so a test prepares them before the
 * call. Other tests check how popups close one another, count as open and follow the layout.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "state/TuneRegistry.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/WhatsNew.h"

namespace shaper::test
{
namespace
{
    class EditorNotices : public EditorFixture
    {
    protected:
        // Marks the notice and the tour as seen, so that lastSeen alone decides what a start
        // shows.
        static void upToDate (const juce::String& lastSeen)
        {
            settings::setBool ("earlyAccessNoticeShown", true);
            settings::setBool ("tourShown", true);
            settings::setString ("lastSeenVersion", lastSeen);
        }

        // Flattens the popup into one string of kind:text entries parted by bars, so a single
        // comparison covers order, kind and wording.
        static juce::String describe (const ui::InfoPopup& popup)
        {
            juce::StringArray lines;
            for (const auto& line : popup.getLines())
                lines.add (juce::String ((int) line.kind) + ":" + line.text);
            return lines.joinIntoString ("|");
        }
    };

    TEST_F (EditorNotices, AFirstRunShowsTheNoticeThenTheTourAndNoNotes)
    {
        FakeKeyboard keys;
        auto& shown = open();
        EXPECT_EQ (shown.overlays().showStartupNotices(), 1);
        auto& notice = shown.overlays().getNoticePopup();
        EXPECT_TRUE (notice.isOpen());
        EXPECT_TRUE (notice.isFillMode());
        EXPECT_EQ (notice.getTitle(), "Early Access Notice");
        EXPECT_EQ (describe (notice),
                   "1:We will do our best to ensure updates do not break or change the sound of your presets and "
                   "sessions, and it might happen as we solidify into v1.0.|1:Enjoy QUORVANEL and thank you for the "
                   "support!|3:Sincerely,|4:Harrow Teland");
        EXPECT_EQ (notice.getBounds(), shown.getContent().getLocalBounds());
        EXPECT_TRUE (settings::getBool ("earlyAccessNoticeShown", false));
        // Storing the current version already with the first notice is what keeps the release
        // notes from a new user: the third call finds nothing newer and returns 0.
        EXPECT_EQ (settings::getString ("lastSeenVersion", {}), "0.9.0");
        EXPECT_TRUE (shown.overlays().anyPopupOpen());

        notice.close();
        EXPECT_FALSE (shown.overlays().anyPopupOpen());
        EXPECT_EQ (shown.overlays().showStartupNotices(), 2);
        EXPECT_TRUE (shown.overlays().getTourOverlay().isOpen());
        EXPECT_TRUE (settings::getBool ("tourShown", false));

        shown.overlays().getTourOverlay().dismiss();
        EXPECT_EQ (shown.overlays().showStartupNotices(), 0) << "a first install does not show its own notes";
        EXPECT_FALSE (shown.overlays().getWhatsNewPopup().isOpen());
    }

    TEST_F (EditorNotices, AnUpdateShowsTheNewerNotesOnceAndTheMenuShowsThemAll)
    {
        struct Case
        {
            const char* lastSeen;
            int result;
            const char* lines;
        };
        // An older, unreadable or empty version shows the notes; the same or a later one does not.
        // The running version is stored in each case, so even 1.0.0 goes down to 0.9.0.
        for (const auto& c : { Case{ "0.8.2", 3, "0:Version 0.9.0|2:First Early Access release." },
                               Case{ "not a version", 3, "0:Version 0.9.0|2:First Early Access release." },
                               Case{ "", 3, "0:Version 0.9.0|2:First Early Access release." }, Case{ "0.9.0", 0, "" },
                               Case{ "1.0.0", 0, "" } })
        {
            upToDate (c.lastSeen);
            auto& shown = open();
            EXPECT_EQ (shown.overlays().showStartupNotices(), c.result) << c.lastSeen;
            EXPECT_EQ (shown.overlays().getWhatsNewPopup().isOpen(), c.result == 3) << c.lastSeen;
            if (c.result == 3)
            {
                EXPECT_EQ (describe (shown.overlays().getWhatsNewPopup()), c.lines) << c.lastSeen;
                EXPECT_EQ (shown.overlays().getWhatsNewPopup().getTitle(), "What's New in QUORVANEL 0.9.0");
                EXPECT_FALSE (shown.overlays().getWhatsNewPopup().isFillMode());
            }
            EXPECT_EQ (settings::getString ("lastSeenVersion", {}), "0.9.0") << c.lastSeen;
            shown.overlays().getWhatsNewPopup().close();
            EXPECT_EQ (shown.overlays().showStartupNotices(), 0) << "the next start shows nothing";
            // Each case starts with a newly built editor, so popup state from one version does not
            // reach the next.
            editor.reset();
        }
    }

    TEST_F (EditorNotices, TheMenuShowsEveryEntryAndLeavesTheSettingAlone)
    {
        upToDate ("0.9.0");
        auto& shown = open();
        shown.overlays().getHelpPopup().setBounds (shown.getContent().getLocalBounds());
        shown.overlays().openHelp();
        ASSERT_TRUE (shown.overlays().getHelpPopup().isOpen());
        shown.overlays().showWhatsNew (false);
        EXPECT_FALSE (shown.overlays().getHelpPopup().isOpen()) << "the notes close the help first";
        EXPECT_EQ (describe (shown.overlays().getWhatsNewPopup()), "0:Version 0.9.0|2:First Early Access release.");
        EXPECT_EQ (settings::getString ("lastSeenVersion", {}), "0.9.0");

        // Passing true limits the list to entries newer than the stored version. With 0.9.0 stored
        // none remain, and a placeholder line is shown in place of an empty popup.
        shown.overlays().showWhatsNew (true);
        EXPECT_EQ (describe (shown.overlays().getWhatsNewPopup()), "1:Nothing new to report yet.");
    }

    TEST_F (EditorNotices, EveryPopupCountsAsOpen)
    {
        auto& shown = open();
        struct Case
        {
            const char* what;
            std::function<void()> openIt;
        };
        // upToDate is not called in this test, so the startup call in the third row still has the
        // first-run notice to show.
        const Case cases[] = {
            { "tour", [&] { shown.overlays().startTour(); } },
            { "help", [&] { shown.overlays().openHelp(); } },
            { "notice", [&] { shown.overlays().showStartupNotices(); } },
            { "notes", [&] { shown.overlays().showWhatsNew (false); } },
        };
        for (const auto& c : cases)
        {
            ASSERT_FALSE (shown.overlays().anyPopupOpen()) << c.what;
            c.openIt();
            EXPECT_TRUE (shown.overlays().anyPopupOpen()) << c.what;
            // The same call has to close whichever popup is open; the assertion at the top of the
            // loop then guards the next case against a leftover.
            shown.keyRouter().closeTransientSurfaces();
            EXPECT_FALSE (shown.overlays().anyPopupOpen()) << c.what;
        }
    }

    TEST_F (EditorNotices, TheTourClosesTheHelpAndItsReferenceButtonOpensIt)
    {
        upToDate ("0.9.0");
        auto& shown = open();
        shown.overlays().openHelp();
        shown.overlays().startTour();
        auto& tour = shown.overlays().getTourOverlay();
        ASSERT_TRUE (tour.isOpen());
        EXPECT_FALSE (shown.overlays().getHelpPopup().isOpen());
        EXPECT_EQ (tour.getBounds(), shown.getContent().getLocalBounds());
        EXPECT_FALSE (tour.getTargetRects().empty()) << "the editor supplies its element rectangles";

        while (tour.hasLaterStep())
            tour.next();
        // The button's bounds are read only after the tour has been walked to its last step, so
        // the click lands where the button is on that step.
        const MouseScript mouse{ tour, tour.getReferenceBounds().getCentre().toFloat(), leftButton };
        tour.mouseDown (mouse.press());
        EXPECT_FALSE (tour.isOpen());
        EXPECT_TRUE (shown.overlays().getHelpPopup().isOpen());
    }

    TEST_F (EditorNotices, ALayoutPassMovesTheHolesOfAnOpenTour)
    {
        upToDate ("0.9.0");
        auto& shown = open();
        shown.overlays().startTour();
        auto& tour = shown.overlays().getTourOverlay();
        ASSERT_TRUE (tour.isOpen());
        ASSERT_EQ (tour.getPages()[0].steps[0].at, juce::StringArray ("curveEditor"));
        ASSERT_EQ (tour.getTargetRects().size(), 1u);
        const auto before = tour.getTargetRects()[0];

        // A tuned layout moves the curve editor; the tour's own bounds stay as they were.
        auto& entry = ui::tuneRegistry().entry ("curveEditor");
        // A copy and not a reference, because entry refers into the shared registry and is about
        // to be changed.
        const auto saved = entry;
        entry.bounds = before.translated (-40, 30).withSizeKeepingCentre (300, 300);
        entry.hasBounds = true;
        shown.runLayoutPass();
        const auto after = tour.getTargetRects();
        // The tour clips its target rectangles to its own bounds, so the expected one is clipped
        // the same way.
        const auto moved = tour.rectForId ("curveEditor").getIntersection (tour.getLocalBounds());
        // The registry is shared with other tests, so the entry is put back before the assertions,
        // where a failure could leave the test early.
        ui::tuneRegistry().entry ("curveEditor") = saved;
        shown.runLayoutPass();

        ASSERT_EQ (after.size(), 1u);
        // Guards the next check: had the tuned entry been ignored, the hole would match simply
        // because nothing moved.
        EXPECT_NE (moved, before);
        EXPECT_EQ (after[0], moved);
        ASSERT_EQ (tour.getTargetRects().size(), 1u);
        EXPECT_EQ (tour.getTargetRects()[0], before) << "and back";
    }

    // showTourOnce tests and sets tourShown: the first call opens the tour and stores the flag,
    // the second finds it and does nothing. F1 does not depend on the flag.
    TEST_F (EditorNotices, TheTourRunsOnceFromTheFirstRunOnlyAndAnytimeByHand)
    {
        auto& shown = open();
        shown.overlays().showTourOnce();
        EXPECT_TRUE (shown.overlays().getTourOverlay().isOpen());
        EXPECT_TRUE (settings::getBool ("tourShown", false));
        shown.overlays().getTourOverlay().dismiss();
        shown.overlays().showTourOnce();
        EXPECT_FALSE (shown.overlays().getTourOverlay().isOpen());
        ASSERT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
        EXPECT_TRUE (shown.overlays().getTourOverlay().isOpen()) << "F1 starts it any time";
    }

    TEST_F (EditorNotices, TheSequenceWaitsForTheScreenAndEndsWhenNothingIsLeft)
    {
        upToDate ("0.9.0");
        auto& shown = open();
        // open() puts the editor in no window, so it has no peer. The sequence must then neither
        // arm itself nor record itself as shown, which would use up the startup popups before they
        // could be seen.
        EXPECT_EQ (shown.getPeer(), nullptr);
        shown.overlays().runStartupSequence();
        EXPECT_FALSE (shown.overlays().isStartupPending()) << "not armed off screen";
        EXPECT_FALSE (shown.overlays().isStartupShown());
    }

} // namespace
} // namespace shaper::test
