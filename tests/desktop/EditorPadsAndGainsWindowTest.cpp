/*
 * Sends clicks, drags and right-clicks to points computed from the drawn components, then reads
 * back pad positions, pop-up counts, captured menu texts and raw parameter values. The warp pad
 * tests walk the four pads, while the others cover the TAME glyph with the docked control and the
 * two gain faders. Pop-ups and the menu counter carry over from one gesture to the next within a
 * test, so several checks depend on what the step before left open or counted. Where a drag is
 * sent, the tests first confirm that its starting point hits the intended component.
 */
#include "EditorControlsWindowRig.h"

#include "editor/ShaperAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // The warp pads under the curve editor, the gains beside the meters and TAME, pressed and
    // dragged where they are drawn.
    class EditorPadsAndGainsWindow : public EditorControlsWindow
    {
    protected:
        // The index counts from 0, while the menu texts and failure messages count from 1: pad (0)
        // is PAD 1.
        zemra::DualXYControl& pad (int index) { return editor->padPanel().getWarpPads()[(size_t) index]; }

        /** The pads the captured menu offers to send a copy to on the edited stage: every pad of
            the family but the one the menu is for. */
        juce::StringArray padsOnThisStage() const
        {
            juce::StringArray pads;
            // An entry ending in "(this stage)" opens the list, and the run of "PAD " entries
            // right after it is read until the first entry that starts otherwise. Text from the
            // double space and bracket on is cut, so "PAD 2  (x)" gives "PAD 2". Without such a
            // heading the result is empty.
            for (int i = 0; i < menuTexts.size(); ++i)
                if (menuTexts[i].endsWith ("(this stage)"))
                    for (int j = i + 1; j < menuTexts.size() && menuTexts[j].startsWith ("PAD "); ++j)
                        pads.add (menuTexts[j].upToFirstOccurrenceOf ("  (", false, false));
            return pads;
        }
    };

    TEST_F (EditorPadsAndGainsWindow, ADragInAWarpPadMovesItsValuesWhereItSitsAndOpensNothing)
    {
        // The gestures need a native window, so the test stops here when the editor has none.
        ASSERT_NE (editor->getPeer(), nullptr);
        for (int i = 0; i < 4; ++i)
        {
            auto& control = pad (i);
            const auto from = at (control, 0.5f, 0.5f);
            const auto to = at (control, 0.8f, 0.25f);
            // A component lying over the pad would take the press and make the later checks
            // meaningless, so the hit is confirmed before anything is sent.
            ASSERT_TRUE (reaches (control, from)) << i;
            const auto before = control.view().lastMainPos;
            drag (from, to);
            EXPECT_NE (control.view().lastMainPos, before) << "pad " << i + 1 << " took the drag";
            // The drag runs from 0.5 to 0.8 of the width, so x has to grow. A changed position
            // alone would also pass for a drag read in the wrong direction.
            EXPECT_GT (control.view().lastMainPos.x, before.x) << i;
            EXPECT_EQ (visiblePopups(), 0) << "a drag opens no pop-up (pad " << i + 1 << ")";
        }
    }

    TEST_F (EditorPadsAndGainsWindow, AClickOnAWarpPadOpensItsFullSizePopUpAndNeverASecondOverIt)
    {
        for (int i = 0; i < 4; ++i)
        {
            // The pop-up is left open at the end of each pass on purpose. On the pass for pad 2,
            // the one of pad 1 is still showing when the click arrives, and the count of one
            // proves that it was closed.
            const auto before = pad (i).view().lastMainPos;
            click (at (pad (i), 0.3f, 0.6f));
            EXPECT_TRUE (pad (i).isPopupOpen()) << "pad " << i + 1;
            EXPECT_TRUE (pad (i).isPopupFullSize()) << i;
            EXPECT_EQ (pad (i).view().lastMainPos, before) << "a click moves nothing";
            EXPECT_EQ (visiblePopups(), 1) << "the pop-up of the pad clicked before went first";
        }

        // The docked control's pop-up gives way too, and a click on the open pad closes its own.
        editor->dock().getDockedControl().openPopupAt (editor->dock().getDockedControl().getScreenBounds().getCentre(),
                                                       false);
        click (at (pad (1), 0.5f, 0.5f));
        EXPECT_FALSE (editor->dock().getDockedControl().isPopupOpen());
        EXPECT_TRUE (pad (1).isPopupOpen());
        EXPECT_EQ (visiblePopups(), 1);
        click (at (pad (1), 0.5f, 0.5f));
        EXPECT_EQ (visiblePopups(), 0);
    }

    TEST_F (EditorPadsAndGainsWindow, ARightClickOnAWarpPadOffersThatPadsMenu)
    {
        for (int i = 0; i < 4; ++i)
        {
            // The counter adds up over the test, so it is cleared on each pass to tie the one menu
            // to this right-click.
            menusShown = 0;
            rightClick (at (pad (i), 0.5f, 0.5f));
            ASSERT_EQ (menusShown, 1) << "pad " << i + 1;
            EXPECT_EQ (menuTexts[0], "Copy pad");
            juce::StringArray others;
            for (int k = 0; k < 4; ++k)
                if (k != i)
                    others.add ("PAD " + juce::String (k + 1));
            // The order counts as well as the content: for i = 1 the list has to be PAD 1, PAD 3,
            // PAD 4.
            EXPECT_EQ (padsOnThisStage(), others) << "the menu of pad " << i + 1;
            EXPECT_EQ (visiblePopups(), 0) << "no pop-up instead of the menu";
            // The right-click also selects the pad it lands on, besides opening the menu.
            EXPECT_EQ (editor->getEditorState().selectedPad(), i);
        }
    }

    TEST_F (EditorPadsAndGainsWindow, ARightClickOnTameOffersItsMenuOnTheGlyphAndOnTheDockedControl)
    {
        auto& glyph = editor->stagePanel().glyphs().getTameGlyph();
        rightClick (at (glyph, 0.5f, 0.5f));
        deliverPosted();
        ASSERT_EQ (menusShown, 1);
        EXPECT_EQ (menuTexts[0], "Copy pad");
        // Joining with "|" makes "|PAD " match only at the start of an entry. The first entry has
        // no bar before it, but it was just checked to be "Copy pad".
        EXPECT_FALSE (menuTexts.joinIntoString ("|").contains ("|PAD ")) << "TAME's menu sends to TAME pads only";
        EXPECT_FALSE (editor->dock().getDockedControl().isPopupOpen()) << "the menu, not the pop-up";

        // With TAME on the docked control, its right-click asks for the same menu.
        click (at (glyph, 0.5f, 0.5f));
        // The right-click on the docked control means TAME only while the TAME claim is the active
        // one, so the test stops if the click on the glyph did not bring that about.
        ASSERT_EQ (editor->dock().getDockBroker().activeClaim(), &editor->curvePanel().slotClaims().getTameClaim());
        rightClick (at (editor->dock().getDockedControl(), 0.5f, 0.5f));
        deliverPosted();
        ASSERT_EQ (menusShown, 2);
        EXPECT_FALSE (menuTexts.joinIntoString ("|").contains ("|PAD "));
        EXPECT_FALSE (editor->dock().getDockedControl().isPopupOpen());

        // A TAME pop-up left open goes away before the menu.
        editor->dock().getDockedControl().openPopupAt (glyph.getScreenBounds().getCentre(), false);
        rightClick (at (glyph, 0.5f, 0.5f));
        // The counter is not reset in this test, so it runs 1, 2, 3 over the three right-clicks.
        EXPECT_EQ (menusShown, 3);
        EXPECT_FALSE (editor->dock().getDockedControl().isPopupOpen());
    }

    TEST_F (EditorPadsAndGainsWindow, TheGainsAreVerticalFadersOverTheirWholeRectangleWithReadableValues)
    {
        struct Case
        {
            const char* key;
            juce::Rectangle<int> design;
        };
        for (const auto c : { Case{ "inGain", { 52, 108, 73, 379 } }, Case{ "outGain", { 788, 108, 73, 379 } } })
        {
            // A cast to a reference throws when the keyed component is no slider, so a wrong key
            // fails here and not in a later check.
            auto& slider = dynamic_cast<juce::Slider&> (keyed (c.key));
            EXPECT_EQ (slider.getBounds(), c.design) << c.key;
            EXPECT_TRUE (slider.isVertical()) << c.key;

            // The value box sits under the track, as wide as the fader, its text whole.
            auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
            // This relies on the value box being the slider's first child. Another child placed
            // before it makes the cast give null and ends the test.
            ASSERT_NE (box, nullptr) << c.key;
            EXPECT_TRUE (box->isVisible());
            EXPECT_GE (box->getWidth(), c.design.getWidth() - 2) << c.key;
            EXPECT_EQ (box->getText(), slider.getTextFromValue (slider.getValue()));
            const auto font = box->getFont();
            // The text has to fit inside the label's border, so the border is taken off before
            // height and width are compared.
            const auto room = box->getBorderSize().subtractedFrom (box->getLocalBounds());
            EXPECT_LE (font.getHeight(), (float) room.getHeight() + 0.01f) << c.key << ": glyphs whole";
            EXPECT_LE (font.getStringWidthFloat (box->getText()), (float) room.getWidth()) << c.key << ": no ellipsis";

            // A vertical drag from anywhere on the track moves the parameter: up raises it.
            for (const float fy : { 0.3f, 0.55f, 0.8f })
            {
                // Each pass reads the value afresh, because the drags of the pass before have
                // already moved it.
                const float start = raw (c.key);
                const auto from = at (slider, 0.5f, fy);
                ASSERT_TRUE (reaches (slider, from)) << c.key << " at " << fy;
                drag (from, from - juce::Point<float> (0.0f, 40.0f));
                EXPECT_GT (raw (c.key), start) << c.key << " at " << fy;
                drag (from, from + juce::Point<float> (0.0f, 60.0f));
                // The downward drag starts at the same point but is 20 pixels longer than the
                // upward one, so it has to end no higher than the start. The 0.001 lets it end
                // exactly at the start.
                EXPECT_LT (raw (c.key), start + 0.001f) << c.key << " at " << fy;
            }
        }
    }

} // namespace
} // namespace shaper::test
