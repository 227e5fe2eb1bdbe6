/*
 * Checks the side column of the full-size pop-up: the about text, the list of control chips and
 * the buttons. Some tests read text and cached layout directly; the others paint the pop-up and
 * compare single pixels with scheme colours. SideRig makes those pixels predictable by pinning the
 * list to a known rectangle under a plain scheme. The pin sits in a registry that outlives the
 * rig, so the rig has to take it out again.
 */
#include "PopupFixture.h"
#include "ScriptedPanel.h"

#include "state/TuneRegistry.h"
#include "zemra/DualXYPopupHelp.h"
#include "zemra/DualXYPopupSide.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::PanelScript;
using shaper::test::pixelAt;
using shaper::test::PopupFixture;
using ToggleChip = zemra::DualXYControl::ToggleChip;

TEST (PopupAbout, TitleIsTheFirstLineAndTheBodyTheRestWithoutLeadingSpace)
{
    struct Case
    {
        const char* text;
        const char* title;
        const char* body;
    };
    // The cut is at the first line break. White space before the body goes, be it a blank line or
    // an indent, while breaks inside the body stay. Without a break the whole text is the title.
    const Case cases[] = {
        { "Hover anything for what it does.\n\nDrag a control onto the pad:\nit lands on the axis that lights.",
          "Hover anything for what it does.", "Drag a control onto the pad:\nit lands on the axis that lights." },
        { "Just a title", "Just a title", "" },
        { "Title\n  body", "Title", "body" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto split = zemra::side::splitAbout (c.text);
        EXPECT_EQ (split.title, juce::String (c.title)) << c.text;
        EXPECT_EQ (split.body, juce::String (c.body)) << c.text;
    }
}

TEST (PopupAbout, TextFallsFromDropHintToFaceHelpToHoverToHelpTextToItsOwn)
{
    PopupFixture f;
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();
    // From here on, sources are added without clearing the weaker ones, so each check shows that
    // the newest wins over those below it.
    EXPECT_EQ (popup.aboutText(), zemra::help::aboutFallbackText());
    f.control.popupSetup().helpText = "Control help";
    EXPECT_EQ (popup.aboutText(), "Control help");
    zemra::PopupTestAccess::state (popup).hoverHelp = "Hovered";
    EXPECT_EQ (popup.aboutText(), "Hovered");
    // hoverHelp still holds its text; the flag alone makes the face's help replace it.
    zemra::PopupTestAccess::state (popup).hoverHelpFromFace = true;
    EXPECT_EQ (popup.aboutText(), popup.faceHelpText());
    zemra::PopupTestAccess::state (popup).dropHint = "DRIVE on X\nmore";
    EXPECT_EQ (popup.aboutText(), "DRIVE on X\nmore");
}

// A full-size pop-up of 900 by 700 with a plain scheme, its list pinned by a tune key to 200 by 200
// in the lower area, where nothing else paints.
struct SideRig
{
    PopupFixture f;
    PanelScript script;
    const juce::Rectangle<float> r{ 320, 380, 200, 200 };
    std::function<std::vector<ToggleChip>()> chips = [] { return std::vector<ToggleChip>{}; };

    SideRig()
    {
        // Set before the pop-up opens, so that the bounds are there for its first layout.
        auto& entry = shaper::ui::tuneRegistry().entry ("padPopup.toggleRow");
        entry.bounds = r.toNearestInt();
        entry.hasBounds = true;
        f.control.setScheme (shaper::test::plainScheme());
        f.control.popupSetup().chipsSurface = 1;
        // Calls through the member on each request, so setChips() can swap the list later. The
        // lambda holds this, so the rig must stay where it was built.
        f.control.callbacks().chipsProvider = [this] (int) { return chips(); };
        shaper::test::giveScriptedPanel (f.control, script);
        f.openLarge ({ 0, 0, 900, 700 }, true);
        zemra::PopupTestAccess::state (f.popup()).animating = false;
    }

    // Without this the pinned bounds would carry over into later tests.
    ~SideRig() { shaper::ui::tuneRegistry().remove ("padPopup.toggleRow"); }

    void setChips (std::function<std::vector<ToggleChip>()> provider)
    {
        // The new provider goes in before contentChanged(), or the control could read the old
        // chips again.
        chips = std::move (provider);
        f.control.contentChanged();
    }

    juce::uint32 shade() const { return f.control.view().scheme.popupShade.getARGB(); }

    /** Pixels of the row at y between x0 and x1 that differ from the ground there. */
    static int markedPixels (const juce::Image& image, int y, int x0, int x1, juce::uint32 ground)
    {
        // x1 itself is not counted, so x + 10 to x + 190 covers 180 pixels. A solid line marks 180
        // and an empty row 0; a count between 50 and 130 therefore means dashes.
        int marked = 0;
        for (int x = x0; x < x1; ++x)
            marked += pixelAt (image, x, y) != ground ? 1 : 0;
        return marked;
    }
};

std::vector<ToggleChip> plainToggles (int count)
{
    // Without labels no text gets in the way of the probed pixels.
    auto chips = shaper::test::toggleChips (count);
    for (auto& chip : chips)
        chip.label.clear();
    return chips;
}

TEST (PopupMoreControls, ThreeChipsInA200HighListLeaveTwoDashedPlacesAndNoScrollBar)
{
    SideRig rig;
    rig.setChips ([] { return plainToggles (3); });
    const auto image = rig.f.paintPopup();
    const auto& r = rig.r;
    // Rows repeat every 40 pixels: offset 17 falls inside a row, 37 in the gap after it, and an
    // outline's top edge is at 0. The 200 pixels thus hold 200 / 40 = 5 places.
    const int x = (int) r.getX(), y = (int) r.getY();
    const auto ground = pixelAt (image, x + 100, y + 37); // between the first two rows

    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (pixelAt (image, x + 5, y + 40 * row + 17), rig.shade()) << "row " << row;
    for (int place = 3; place < 5; ++place)
    {
        EXPECT_EQ (pixelAt (image, x + 5, y + 40 * place + 17), ground) << "place " << place << " is empty";
        const int marked = SideRig::markedPixels (image, y + 40 * place, x + 10, x + 190, ground);
        EXPECT_GT (marked, 50) << "place " << place << " has an outline";
        EXPECT_LT (marked, 130) << "place " << place << " has a dashed one";
    }
    // This row lies just past the list, so it is compared with a ground of its own, taken two
    // pixels lower.
    EXPECT_EQ (SideRig::markedPixels (image, y + 200, x + 10, x + 190, pixelAt (image, x + 100, y + 202)), 0)
        << "no sixth place";
    EXPECT_EQ (pixelAt (image, x + 197, y + 37), ground) << "no scroll bar";
    EXPECT_EQ (zemra::side::listPlaces (200.0f), 5);
}

TEST (PopupMoreControls, NoChipsLeaveFiveDashedPlaces)
{
    SideRig rig;
    const auto image = rig.f.paintPopup();
    const int x = (int) rig.r.getX(), y = (int) rig.r.getY();
    const auto ground = pixelAt (image, x + 100, y + 37);
    for (int place = 0; place < 5; ++place)
    {
        const int marked = SideRig::markedPixels (image, y + 40 * place, x + 10, x + 190, ground);
        EXPECT_GT (marked, 50) << place;
        EXPECT_LT (marked, 130) << place;
    }
}

TEST (PopupMoreControls, ASliderChipTintsItsValueAndDrawsItsValueLine)
{
    SideRig rig;
    rig.setChips (
        []
        {
            std::vector<ToggleChip> chips;
            ToggleChip chip;
            // A getValue makes the chip a slider. At 0.25 of the 200-pixel width its value lies at
            // x + 50, with the two-pixel value line on pixels 49 and 50 and plain shade from 51.
            chip.getValue = [] { return 0.25f; };
            chips.push_back (std::move (chip));
            return chips;
        });
    const auto image = rig.f.paintPopup();
    const int x = (int) rig.r.getX(), mid = (int) rig.r.getY() + 17;
    const auto bright = rig.f.control.view().scheme.bright.getARGB();

    EXPECT_NE (pixelAt (image, x + 47, mid), rig.shade()) << "tinted";
    EXPECT_NE (pixelAt (image, x + 47, mid), bright);
    EXPECT_EQ (pixelAt (image, x + 49, mid), bright) << "value line at x + 49";
    EXPECT_EQ (pixelAt (image, x + 50, mid), bright);
    EXPECT_EQ (pixelAt (image, x + 51, mid), rig.shade()) << "the tint ends at 50";
    EXPECT_EQ (pixelAt (image, x + 120, mid), rig.shade());
}

TEST (PopupSideColumn, APanelWithoutCaptionStillDrawsCloseButtonPresetButtonsAndAbout)
{
    SideRig rig;
    const auto image = rig.f.paintPopup();
    const auto close = rig.f.popup().layout().closeButtonRect();
    const auto buttons = rig.f.popup().layout().presetButtonsRect();
    const auto about = rig.f.popup().layout().helpRect();
    EXPECT_EQ (pixelAt (image, (int) close.getX() + 3, (int) close.getCentreY()), rig.shade());
    EXPECT_EQ (pixelAt (image, (int) buttons.getX() + 3, (int) buttons.getCentreY()), rig.shade());
    EXPECT_EQ (pixelAt (image, (int) about.getX() + 5, (int) about.getCentreY()), rig.shade());
    EXPECT_NE (pixelAt (image, (int) close.getCentreX(), (int) close.getCentreY()), rig.shade()) << "the cross";
}

TEST (PopupSideColumn, AboutBodyIsLaidOutOncePerChangeAndShrinksTo70PercentAtMost)
{
    SideRig rig;
    auto& popup = rig.f.popup();
    rig.f.paintPopup();
    // Taken as a base after the first paint, so the test does not depend on how many layouts came
    // before.
    const int first = popup.state().aboutLayout.relayouts;
    rig.f.paintPopup();
    EXPECT_EQ (popup.state().aboutLayout.relayouts, first) << "an unchanged paint reuses the layout";
    EXPECT_EQ (popup.state().aboutLayout.text, "Drag a control onto the pad:\nit lands on the axis that lights.");

    // 200 words overflow the box even at the smallest size, so shrinking has to stop at its limit,
    // 12.5 * 0.7 = 8.75.
    juce::String longBody;
    for (int i = 0; i < 200; ++i)
        longBody << "word" << i << " ";
    rig.f.control.popupSetup().helpText = "Title\n" + longBody;
    rig.f.paintPopup();
    EXPECT_EQ (popup.state().aboutLayout.relayouts, first + 1);
    ASSERT_GT (popup.state().aboutLayout.layout.getNumLines(), 0);
    // The run belongs to the cached layout, which the next relayout replaces; the short body below
    // therefore fetches its own.
    const auto& run = *popup.state().aboutLayout.layout.getLine (0).runs.getFirst();
    EXPECT_NEAR (run.font.getHeight(), 12.5f * 0.7f, 1.0e-3f) << "the smallest size";
    EXPECT_GT (popup.state().aboutLayout.layout.getHeight(), popup.state().aboutLayout.height)
        << "and still too tall: cut";

    // The text stays the same here. The layout's runs carry their colour, so a cache that compared
    // the text alone would go on drawing the old one.
    auto scheme = rig.f.control.view().scheme;
    scheme.text = juce::Colours::orange;
    rig.f.control.setScheme (scheme);
    rig.f.paintPopup();
    EXPECT_EQ (popup.state().aboutLayout.relayouts, first + 2) << "a new colour is laid out again";

    // Fitting starts from 12.5 again, not from the 8.75 the long body ended with.
    rig.f.control.popupSetup().helpText = "Title\nShort body";
    rig.f.paintPopup();
    const auto& fitted = *popup.state().aboutLayout.layout.getLine (0).runs.getFirst();
    EXPECT_NEAR (fitted.font.getHeight(), 12.5f, 1.0e-3f) << "a body that fits keeps its size";
}

} // namespace
