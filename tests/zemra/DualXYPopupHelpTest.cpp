/*
 * Checks the help texts of the pop-up: what it says about the region under the pointer, about the
 * face on show, and how the readout lines are placed. updateHoverHelp either stores a region's
 * text in hoverHelp or, over the surface, sets hoverHelpFromFace and leaves the text to
 * faceHelpText. aboutText then gives whichever applies. Expected strings mostly come from
 * zemra::help itself, so these tests pin which text is chosen, and only a few cases pin the
 * wording.
 */
#include "PopupFixture.h"
#include "ScriptedPanel.h"

#include "zemra/DualXYPopupHelp.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::PanelScript;
using shaper::test::PopupFixture;

zemra::DualXYFace padFace()
{
    zemra::DualXYFace face;
    face.kind = zemra::DualXYFace::pad;
    return face;
}

TEST (PopupFaceHelp, SideBFacesSayWhetherTheyAreEmpty)
{
    {
        // Two tabs: side A has one face, side B none yet; the CTRL tab forces side B.
        PopupFixture f;
        f.control.setFace (padFace());
        f.openLarge ({ 0, 0, 900, 700 }, true);
        // Side B is forced without holding Ctrl, the way the CTRL tab does it.
        f.control.setForcedSide (1);
        f.popup().updateHoverHelp (f.popup().layout().surfaceRect().getCentre());
        // Over the surface no text is stored, only the flag. The text is worked out when asked
        // for, so it can follow a change of face while the pointer rests.
        ASSERT_TRUE (f.popup().state().hoverHelpFromFace);
        EXPECT_TRUE (f.popup().state().hoverHelp.isEmpty());
        const auto text = f.popup().faceHelpText();
        EXPECT_TRUE (text.startsWith ("The CTRL face, empty\n")) << text;
        EXPECT_TRUE (text.endsWith ("to play it.")) << text;
        EXPECT_EQ (f.popup().aboutText(), text);
    }
    {
        // Four tabs with a present CTRL+ALT face.
        PopupFixture f;
        const auto face = padFace();
        f.control.setFaces (face, face);
        f.control.setCtrlFaces (&face, &face);
        f.openLarge ({ 0, 0, 900, 700 }, true);
        f.control.setForcedSide (1);
        // Face 1 is the Alt face. Together with forced side B it is CTRL+ALT, and once the side is
        // released below, the same face reads as plain Alt without a new hover.
        f.popup().showFace (1);
        EXPECT_TRUE (f.popup().faceHelpText().startsWith ("The CTRL+ALT pad\n")) << f.popup().faceHelpText();
        f.control.setForcedSide (-1);
        EXPECT_TRUE (f.popup().faceHelpText().startsWith ("The Alt pad\n"));
    }
}

TEST (PopupFaceHelp, TextsOfEveryKindOfFace)
{
    struct Case
    {
        bool ring, alt, sideB, empty;
        const char* first;
    };
    // A ring names its Alt side but not CTRL, even with sideB set. For a pad, alt and sideB
    // combine into one name, and empty turns the word pad into face.
    const Case cases[] = {
        { true, false, false, false, "The ring" },     { true, true, true, false, "The ring, Alt side" },
        { false, false, false, false, "The pad" },     { false, true, false, false, "The Alt pad" },
        { false, false, true, false, "The CTRL pad" }, { false, true, true, true, "The CTRL+ALT face, empty" },
    };
    for (const auto& c : cases)
    {
        // Just the first line is compared here; one full text is checked after the loop.
        const auto text = zemra::help::faceText (c.ring, c.alt, c.sideB, c.empty);
        EXPECT_EQ (text.upToFirstOccurrenceOf ("\n", false, false), juce::String (c.first)) << c.first;
    }
    EXPECT_EQ (zemra::help::faceText (false, true, true, true),
               "The CTRL+ALT face, empty\nDrop a control on the pad to make it.\nThen hold CTRL+ALT, or use this "
               "tab,\nto play it.");
}

TEST (PopupHoverHelp, EachRegionGivesItsTextAndLeavingClearsIt)
{
    PopupFixture f;
    PanelScript script;
    script.help = "Panel help";
    shaper::test::giveScriptedPanel (f.control, script);
    // The chips, the scheme caption and the panel are all set before opening, so that each region
    // in the table has something to show.
    f.control.popupSetup().chipsSurface = 1;
    f.control.callbacks().chipsProvider = [] (int) { return shaper::test::toggleChips (2); };
    f.control.popupSetup().schemeCaption = [] { return juce::String ("X: DRIVE"); };
    f.openLarge ({ 0, 0, 800, 600 }, false);
    auto& popup = f.popup();

    const auto buttons = popup.layout().presetButtonsRect();
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::String expected;
    };
    // The two buttons share one rectangle, so SAVE is sampled 2 from its left end and LOAD 2 from
    // its right end. The help area has no text of its own and must clear what was there.
    const Case cases[] = {
        { "SAVE", { buttons.getX() + 2, buttons.getCentreY() }, zemra::help::saveText() },
        { "LOAD", { buttons.getRight() - 2, buttons.getCentreY() }, zemra::help::loadText() },
        { "panel", popup.layout().configRect().getCentre(), "Panel help" },
        { "toggle row", popup.layout().toggleRowRect().getCentre(), zemra::help::toggleRowText (false) },
        { "step chips", popup.layout().chipStripRect().getCentre(), zemra::help::stepsText() },
        { "scheme", popup.layout().schemeRect().getCentre(), zemra::help::schemeText() },
        { "help area", popup.layout().helpRect().getCentre(), {} },
    };
    for (const auto& c : cases)
    {
        // Set to true before each case, so the check below proves that the update clears it and
        // not that it was false all along.
        zemra::PopupTestAccess::state (popup).hoverHelpFromFace = true;
        popup.updateHoverHelp (c.at);
        EXPECT_EQ (popup.state().hoverHelp, c.expected) << c.what;
        EXPECT_FALSE (popup.state().hoverHelpFromFace) << c.what;
    }

    // Puts a text in place first; otherwise the check after mouseExit would pass with nothing to
    // clear.
    popup.updateHoverHelp (buttons.getTopLeft() + juce::Point<float> (2, 2));
    ASSERT_TRUE (popup.state().hoverHelp.isNotEmpty());
    popup.mouseExit (f.onPopup ({ -5, -5 }).press());
    EXPECT_TRUE (popup.state().hoverHelp.isEmpty());
    // With no hover text, the area falls back to the control's helpText, and to the built-in text
    // while that is not set.
    EXPECT_EQ (popup.helpAreaText(), zemra::help::builtInText()) << "without the control's help text";
    f.control.popupSetup().helpText = "Control help";
    EXPECT_EQ (popup.helpAreaText(), "Control help");
}

TEST (PopupHoverHelp, FacesTextOnlyOverTheTabsOfTheFullSizePopup)
{
    for (const bool fullSize : { true, false })
    {
        PopupFixture f;
        f.openLarge ({ 0, 0, 900, 700 }, fullSize);
        f.control.popupSetup().popupMode = true; // tabs respond in the expanded pop-up too
        auto& popup = f.popup();
        const auto tabs = popup.layout().faceTabsRect();
        const juce::Point<float> onTab (tabs.getX() + 5, tabs.getCentreY());
        // Makes sure that there is a tab under the point in both sizes. Without it, the expanded
        // case would pass simply by missing the tabs.
        ASSERT_GE (popup.layout().faceTabAt (onTab), 0) << fullSize;
        popup.updateHoverHelp (onTab);
        EXPECT_EQ (popup.state().hoverHelp == zemra::help::facesText(), fullSize) << fullSize;
    }
    EXPECT_TRUE (zemra::help::facesText().contains ("CMD (or hold Ctrl)."));
}

// For an area of 300 the margin is 0.03 x 300 = 9, the width 0.6 x 300 = 180 and a line the font
// height plus 2, so 15. Alt takes the top line at y 9, and main starts one line lower at 24 with
// its second line at 39.
TEST (PopupReadout, FontMarginAndWidthFollowTheAreaAndAltSitsOneLineHigher)
{
    const auto main = zemra::help::readoutLayout ({ 0, 0, 300, 300 }, false);
    const auto alt = zemra::help::readoutLayout ({ 0, 0, 300, 300 }, true);
    EXPECT_EQ (main.fontHeight, 13.0f) << "0.05 x 300 = 15, capped";
    EXPECT_EQ (alt.first, juce::Rectangle<float> (300 - 9 - 180, 9, 180, 15));
    EXPECT_EQ (main.first, alt.first.translated (0, 15));
    EXPECT_EQ (main.second, main.first.translated (0, 15));

    // 0.05 x 100 = 5 is raised to the smallest font height, 8, so a line is 10 high. The right
    // margin is 3, which puts the left edge at 10 + 100 - 3 - 60 = 47.
    const auto small = zemra::help::readoutLayout ({ 10, 20, 100, 100 }, true);
    EXPECT_EQ (small.fontHeight, 8.0f);
    shaper::test::expectRect (small.first, { 10 + 100 - 3 - 60, 23, 60, 10 }, "a narrow area");
}

} // namespace
