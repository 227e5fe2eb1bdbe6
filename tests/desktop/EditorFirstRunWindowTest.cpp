/*
 * Checks what a new or updated user meets on opening the editor: the notice, then the tour, or the
 * version notes after an update. What is shown depends on the stored settings, so each test starts
 * from a deleted settings file and writes the flags it needs before the editor opens. The sequence
 * moves on only when it is driven, either by runStartupSequence directly or by frames ticked by
 * hand, and waits while something is open.
 */
#include "DesktopWindow.h"
#include "editor/FakeKeyboard.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <memory>

// Declared outside the namespace because the function that JUCE expects a plug-in to define is a
// global one.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{
    // An editor in a real window on the display, driven through its first-run frames by hand.
    class EditorFirstRunWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings::settingsFile().deleteFile();
            // A fixed area makes the editor's layout independent of the display the test runs on.
            ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1920, 1080); });
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        }

        void TearDown() override
        {
            // The window was built on the editor and the editor on the processor, so they go in
            // the reverse order.
            window.reset();
            editor.reset();
            processor.reset();
            ui::setDisplayAreaForTesting ({});
            settings::settingsFile().deleteFile();
        }

        // To open a second time, reset the window and then the editor first. Assigning over a live
        // editor would destroy it while the old window still refers to it.
        ShaperAudioProcessorEditor& openOnScreen()
        {
            editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
            window = std::make_unique<DesktopWindow> (*editor, editor->getBounds());
            return *editor;
        }

        std::unique_ptr<ShaperAudioProcessor> processor;
        std::unique_ptr<ShaperAudioProcessorEditor> editor;
        std::unique_ptr<DesktopWindow> window;
    };

    TEST_F (EditorFirstRunWindow, AFirstRunShowsTheNoticeThenTheTourOneAfterTheOther)
    {
        auto& shown = openOnScreen();
        ASSERT_NE (shown.getPeer(), nullptr);
        shown.overlays().runStartupSequence();
        ASSERT_TRUE (shown.overlays().getNoticePopup().isOpen());
        EXPECT_TRUE (shown.overlays().getNoticePopup().isFillMode());
        EXPECT_EQ (shown.overlays().getNoticePopup().getTitle(), "Early Access Notice");
        // A second call with the notice still open must not move on to the tour.
        shown.overlays().runStartupSequence();
        EXPECT_FALSE (shown.overlays().getTourOverlay().isOpen()) << "nothing follows while a notice is open";

        shown.overlays().getNoticePopup().close();
        shown.overlays().runStartupSequence();
        ASSERT_TRUE (shown.overlays().getTourOverlay().isOpen());
        shown.overlays().getTourOverlay().dismiss();
        shown.overlays().runStartupSequence();
        EXPECT_FALSE (shown.overlays().getWhatsNewPopup().isOpen()) << "the notes only after an update";
        EXPECT_FALSE (shown.overlays().isStartupPending()) << "the sequence is over";
    }

    TEST_F (EditorFirstRunWindow, EscapeOnTheNoticeClosesItAndTheTourStillFollows)
    {
        // Escape reaches the notice either through the frame poll or as a key press to the editor.
        for (const bool asKeyPress : { false, true })
        {
            // Both routes must end alike, so each pass starts with no settings and a new keyboard,
            // editor and frame clock.
            SCOPED_TRACE (asKeyPress ? "key press" : "frame poll");
            settings::settingsFile().deleteFile();
            FakeKeyboard keys;
            auto& shown = openOnScreen();
            double nowMs = 0.0;
            const auto frame = [&shown, &nowMs] { shown.tickFrame (33.0, nowMs += 33.0); };
            // The first frame runs the startup sequence by itself; nothing here calls it directly.
            frame();
            ASSERT_TRUE (shown.overlays().getNoticePopup().isOpen());

            keys.holdEscape();
            if (asKeyPress)
            {
                EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            }
            // Escape stays down for four frames, 132 ms in all. The notice closes and the tour
            // opens within them, and the key still being held must not close the tour as well.
            for (int held = 0; held < 4; ++held)
                frame();
            EXPECT_FALSE (shown.overlays().getNoticePopup().isOpen());
            EXPECT_TRUE (shown.overlays().getTourOverlay().isOpen())
                << "the Escape that closed the notice keeps the tour";
            EXPECT_TRUE (settings::getBool ("tourShown", false));

            keys.releaseAll();
            // A frame with the key up has to pass before the next hold, so that the poll sees a
            // new press and not the old one going on.
            frame();
            EXPECT_TRUE (shown.overlays().getTourOverlay().isOpen());

            keys.holdEscape();
            frame();
            EXPECT_FALSE (shown.overlays().getTourOverlay().isOpen()) << "a fresh Escape closes the tour";
            keys.releaseAll();
            window.reset();
            editor.reset();
        }
    }

    TEST_F (EditorFirstRunWindow, AnUpdateShowsTheNotesOnceThenNothing)
    {
        // With the notice and the tour marked as seen and an older version stored, only the notes
        // are left to show.
        settings::setBool ("earlyAccessNoticeShown", true);
        settings::setBool ("tourShown", true);
        settings::setString ("lastSeenVersion", "0.8.2");
        auto& shown = openOnScreen();
        shown.overlays().runStartupSequence();
        ASSERT_TRUE (shown.overlays().getWhatsNewPopup().isOpen());
        shown.overlays().getWhatsNewPopup().close();
        shown.overlays().runStartupSequence();
        EXPECT_FALSE (shown.overlays().isStartupPending());
        EXPECT_FALSE (shown.overlays().anyPopupOpen());

        // Only the window and the editor are rebuilt. The processor and the settings carry over,
        // as the second opening needs them to.
        window.reset();
        editor.reset();
        auto& again = openOnScreen();
        again.overlays().runStartupSequence();
        EXPECT_FALSE (again.overlays().anyPopupOpen()) << "the next start shows nothing";
        EXPECT_FALSE (again.overlays().isStartupPending());
    }

} // namespace
} // namespace shaper::test
