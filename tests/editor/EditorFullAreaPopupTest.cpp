/*
 * Opens the editor's full-area pop-up with a stub page and checks that it blocks the pads, follows
 * the keyboard and closes for the right presses. The stub writes to a counter and a flag that
 * belong to the test fixture, so both can still be read once the page is gone. Frames are stepped
 * by hand on a clock of the fixture's own, and mouse presses go straight to the pop-up's outside
 * watcher, so no test waits for real time or real input.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "ui/SliderTestSupport.h"

namespace shaper::test
{
namespace
{
    constexpr double frameMs = 1000.0 / 30.0;

    // A page that counts the Alt changes it is told and tells when it is deleted.
    struct CountingPage : ui::FullAreaPage
    {
        // Both references point into the fixture. TearDown closes the editor before the fixture's
        // members die, so even a page still open at the end writes to live variables.
        int& altChanges;
        bool& deleted;

        CountingPage (int& alts, bool& gone)
            : altChanges (alts)
            , deleted (gone)
        {
        }
        ~CountingPage() override { deleted = true; }

        void paint (juce::Graphics&, juce::Rectangle<float>, const ui::skin::Palette&) override {}
        bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override { return true; }
        void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override {}
        bool mouseUp (juce::Point<float>, const juce::MouseEvent&) override { return true; }
        bool mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override { return false; }
        bool mouseWheel (juce::Point<float>, const juce::MouseWheelDetails&) override { return false; }
        void altHeldChanged (bool) override { ++altChanges; }
        void setHost (juce::Component*) override {}
        ui::TuneRectList tuneRects() const override { return {}; }
        juce::String caption() const override { return "TAME 0/2"; }
    };

    class EditorFullAreaPopup : public EditorFixture
    {
    protected:
        // Ownership of the page passes to the pop-up here; from then on a test sees it only
        // through altChanges and deleted.
        ui::FullAreaPopup& openWithPage()
        {
            open();
            auto* popup = editor->overlays().getFullAreaPopup();
            EXPECT_NE (popup, nullptr);
            popup->open (std::make_unique<CountingPage> (altChanges, deleted), 6);
            return *popup;
        }

        // The clock moves before the call so that the elapsed and the absolute time agree: the
        // first tick passes about 33.3 ms and 1033.3 ms.
        void tick()
        {
            nowMs += frameMs;
            editor->tickFrame (frameMs, nowMs);
        }

        int altChanges = 0;
        bool deleted = false;
        double nowMs = 1000.0;
    };

    TEST_F (EditorFullAreaPopup, TheEditorBuildsItClosedAtItsTunedRoot)
    {
        open();
        auto* popup = editor->overlays().getFullAreaPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_FALSE (popup->isOpen());
        EXPECT_FALSE (editor->overlays().fullAreaPopupShowing());
        EXPECT_EQ (popup->getParentComponent(), &editor->getContent());
        EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (178, 244, 559, 559));
        EXPECT_EQ (ui::tuneComponentForKey ("algoPopupRoot"), popup);
        EXPECT_NE (editor->scopePanel().fullScopeMode().padHitOwner(), 0);
        EXPECT_FALSE (popup->hitTest (10, 10)) << "closed, presses fall through to the pads";
    }

    TEST_F (EditorFullAreaPopup, OpenItBlocksThePadsAndTheEditorsClosingDeletesItsPage)
    {
        auto& popup = openWithPage();
        EXPECT_TRUE (editor->overlays().fullAreaPopupShowing());
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 0);
        EXPECT_TRUE (popup.hitTest (10, 10));

        editor->overlays().dismissFullAreaPopup();
        EXPECT_FALSE (editor->overlays().fullAreaPopupShowing());
        // The flag is set by the page's destructor, so this proves that dismissing destroys the
        // page and does not merely hide it.
        EXPECT_TRUE (deleted);
    }

    TEST_F (EditorFullAreaPopup, TheFrameTickPollsItForEscapeAndAlt)
    {
        FakeKeyboard keys;
        auto& popup = openWithPage();
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        tick();
        // Alt is still down on the second frame and the count stays at 1: the page is told of
        // changes, not of the held state. The release then makes it 2.
        tick();
        EXPECT_EQ (altChanges, 1);
        EXPECT_EQ (popup.sideChipText(), "ALT");

        keys.mods = juce::ModifierKeys();
        tick();
        EXPECT_EQ (altChanges, 2);
        keys.holdEscape();
        tick();
        EXPECT_FALSE (editor->overlays().fullAreaPopupShowing());
        EXPECT_TRUE (deleted);
    }

    TEST_F (EditorFullAreaPopup, APressOnAFloatingPanelKeepsItAPressElsewhereClosesIt)
    {
        auto& popup = openWithPage();
        auto& panel = editor->scopePanel().fullScopeMode().getScopeLookView();
        panel.setVisible (true);
        EXPECT_TRUE (editor->overlays().isOnFloatingPanel (panel));
        popup.getOutsideWatcher().mouseDown (MouseScript{ panel, { 2.0f, 2.0f }, leftButton }.press());
        EXPECT_TRUE (popup.isOpen());

        // Hiding the same panel is enough to make it stop counting as floating, so visibility is
        // looked at with each question.
        panel.setVisible (false);
        EXPECT_FALSE (editor->overlays().isOnFloatingPanel (panel));
        // The title sits above the pop-up's root.
        auto& title = keyed ("titleLabel");
        ASSERT_LT (title.getBottom(), popup.getY());
        popup.getOutsideWatcher().mouseDown (MouseScript{ title, { 2.0f, 2.0f }, leftButton }.press());
        EXPECT_FALSE (popup.isOpen());
        EXPECT_TRUE (deleted);
    }
} // namespace
} // namespace shaper::test
