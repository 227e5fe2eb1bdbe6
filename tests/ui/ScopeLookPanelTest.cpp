/*
 * Drives a ScopeLookPanel through its own controls and checks three things: the value records it
 * reports, its texts, and where its parts sit. Most tests build a fresh panel, give it bounds so
 * that its children are laid out, act on it, then read back either the child components or the
 * records caught by onValuesChanged. Values loaded by code must stay silent while user actions
 * report whole records, so several tests check the report count as well as the content. The layout
 * tests cover the stand-alone form, the one-row compact form and controls that have been handed to
 * a FullScopePanel.
 */
#include "ui/ScopeLookPanel.h"

#include "editor/PixelProbe.h"
#include "ui/FullScopePanel.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/Palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using shaper::ui::ScopeLookPanel;
using Values = ScopeLookPanel::Values;

// Calls the mouse handlers directly, so no window, hit test or message loop takes part. The point
// is the centre of the component's current bounds, so lay the component out before clicking it.
// The release reuses the press position, which makes it a click and not a drag.
void click (juce::Component& component)
{
    const shaper::test::MouseScript mouse{ component, component.getLocalBounds().getCentre().toFloat(),
                                           shaper::test::leftButton };
    component.mouseDown (mouse.press());
    component.mouseUp (mouse.event (mouse.pressAt, shaper::test::leftButton, false));
}

// Compares exactly, without a tolerance: the tests expect the floats they put in, or a snapped
// step, to come back bit for bit.
bool sameValues (const Values& a, const Values& b)
{
    return a.decay == b.decay && a.bright == b.bright && a.contrast == b.contrast && a.beamWidth == b.beamWidth &&
           a.traceWidth == b.traceWidth && a.brush == b.brush;
}

// The callback captures this, so a Reporting must stay where it was built; a copy or a move would
// leave the panel reporting into the old object.
struct Reporting
{
    ScopeLookPanel panel;
    std::vector<Values> reports;

    Reporting()
    {
        panel.setBounds (0, 0, 240, 200);
        panel.setVisible (true);
        // Hooked up last, so nothing the panel might report while it is sized and shown lands in
        // the list.
        panel.onValuesChanged = [this] (const Values& v) { reports.push_back (v); };
    }
};

// Runs from both starting states. At the defaults no control moves, yet the click must still
// report; after a change all six values move, yet there must be one report and not one per
// control.
TEST (ScopeLookPanel, DefaultsReportsTheShippedLookOnceEvenAtTheDefaults)
{
    const Values shipped{ 0.15f, 2.6f, 0.8f, 5.0f, 1.12f, false };
    for (const bool changedFirst : { false, true })
    {
        Reporting r;
        if (changedFirst)
            r.panel.setValues ({ 3.0f, 1.0f, 1.9f, 11.0f, 3.5f, true });
        click (r.panel.defaultsButton());
        ASSERT_EQ (r.reports.size(), 1u) << changedFirst;
        EXPECT_TRUE (sameValues (r.reports[0], shipped)) << changedFirst;
        // The bar holds the widened float. 0.15f as a double is about 0.150000006, so comparing
        // with the double literal 0.15 would fail.
        EXPECT_EQ (r.panel.bar (ScopeLookPanel::decayBar).getValue(), (double) 0.15f);
        EXPECT_FALSE (r.panel.brushButton().getToggleState());
    }
}

TEST (ScopeLookPanel, UserChangesReportWholeRecordsAndLoadsReportNothing)
{
    Reporting r;
    r.panel.setValues ({ 1.0f, 3.0f, 1.5f, 9.0f, 2.0f, true });
    EXPECT_TRUE (r.reports.empty());
    EXPECT_TRUE (r.panel.brushButton().getToggleState());

    // The synchronous notification runs the panel's listener inside the call, so the report can be
    // checked on the next line without pumping messages. 1.25 is exact in both float and double.
    r.panel.bar (ScopeLookPanel::contrastBar).setValue (1.25, juce::sendNotificationSync);
    ASSERT_EQ (r.reports.size(), 1u);
    EXPECT_TRUE (sameValues (r.reports[0], { 1.0f, 3.0f, 1.25f, 9.0f, 2.0f, true }));

    // The load above switched the brush on, so one click turns it off.
    click (r.panel.brushButton());
    ASSERT_EQ (r.reports.size(), 2u);
    EXPECT_FALSE (r.reports[1].brush);

    // BEAM moves through odd widths only.
    r.panel.bar (ScopeLookPanel::beamBar).setValue (8.0, juce::sendNotificationSync);
    // 8 lies midway between the odd widths 7 and 9, and the tie goes up to 9. The report carries
    // the snapped width, not the requested one.
    EXPECT_EQ (r.reports.back().beamWidth, 9.0f);

    bool closed = false;
    r.panel.onClose = [&closed] { closed = true; };
    click (r.panel.closeButton());
    EXPECT_TRUE (closed);
    r.panel.hideCloseButton();
    EXPECT_FALSE (r.panel.closeButton().isVisible());
}

TEST (ScopeLookPanel, ValueTextsAtTheDefaults)
{
    ScopeLookPanel panel;
    const struct
    {
        int bar;
        const char* text;
    } cases[]{ { ScopeLookPanel::decayBar, "0.15 s" },
               { ScopeLookPanel::beamBar, "5 px" },
               { ScopeLookPanel::traceBar, "1.12 px" },
               { ScopeLookPanel::brightBar, "2.60" },
               { ScopeLookPanel::contrastBar, "0.80" } };
    for (const auto& c : cases)
    {
        // The index streamed after each check names the failing bar, since all the rows share
        // these two lines.
        EXPECT_EQ (panel.bar (c.bar).valueText(), c.text) << c.bar;
        EXPECT_EQ (panel.bar (c.bar).getTextBoxWidth(), 62) << c.bar;
    }
    // The DECAY bar puts half a second at the middle of its travel.
    EXPECT_NEAR (panel.bar (ScopeLookPanel::decayBar).proportionOfLengthToValue (0.5), 0.5, 1e-9);
}

TEST (ScopeLookPanel, ButtonsCarryTheirTooltipTexts)
{
    ScopeLookPanel panel;
    EXPECT_EQ (panel.brushButton().getTooltip(),
               "**BRUSH:** a wider beam keeps its core brightness instead of spreading the same energy wider.\n"
               "click: on/off.");
    EXPECT_EQ (panel.defaultsButton().getTooltip(), "**DEFAULTS:** every row back to the shipped look.\n"
                                                    "click: restore them.");
    // The literal above pins the wording; this line pins that the button's text is the one the
    // table holds under this key.
    EXPECT_EQ (panel.brushButton().getTooltip(), shaper::ui::tooltipText ("scopeLookBrush.tooltip"));
}

// Each control starts where the previous one ended plus the gap. With gap 2 that gives 0, 0 + 84 +
// 2 = 86, 86 + 96 + 2 = 184; with gap 3 the same widths start at 0, 87 and 186. At width 200 the
// third control is cut to 200 - 184 = 16 and the rest collapse to zero width at the right edge.
TEST (ScopeLookPanel, CompactModeIsOneRowOfCaptionedBars)
{
    struct Case
    {
        int width;
        int gap;
        std::vector<int> xs, widths;
    };
    const Case cases[]{
        { 600, 2, { 0, 86, 184, 270, 344, 390 }, { 84, 96, 84, 72, 44, 58 } },
        { 600, 3, { 0, 87, 186, 273, 348, 395 }, { 84, 96, 84, 72, 44, 58 } },
        { 200, 2, { 0, 86, 184, 200, 200, 200 }, { 84, 96, 16, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        ScopeLookPanel panel;
        panel.enterCompactMode();
        // Mode and gap are set before the bounds, so the layout that the resize triggers already
        // uses both.
        panel.setCompactGap (c.gap);
        panel.setBounds (0, 0, c.width, 15);
        const auto controls = panel.compactControls();
        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_EQ (controls[i]->getX(), c.xs[i]) << c.width << " " << i;
            EXPECT_EQ (controls[i]->getWidth(), c.widths[i]) << c.width << " " << i;
            EXPECT_EQ (controls[i]->getHeight(), 15);
        }
        // The trace bar has no place in the compact row: it is hidden and gets no area, though it
        // still switches to bar mode with the others in the loop below.
        EXPECT_TRUE (panel.bar (ScopeLookPanel::traceBar).getBounds().isEmpty());
        EXPECT_FALSE (panel.bar (ScopeLookPanel::traceBar).isVisible());
        EXPECT_TRUE (panel.closeButton().getBounds().isEmpty());
        for (int i = 0; i < ScopeLookPanel::barCount; ++i)
        {
            EXPECT_FALSE (panel.label (i).isVisible());
            EXPECT_TRUE (panel.bar (i).isBarMode());
            EXPECT_EQ (panel.bar (i).getTextBoxPosition(), juce::Slider::NoTextBox);
        }
        EXPECT_STREQ (panel.bar (ScopeLookPanel::brightBar).captionTuneKey(), "barSlider.name.bright");

        // Compact, the panel paints nothing of its own.
        auto image = shaper::test::blankImage (c.width, 15);
        juce::Graphics g (image);
        // Calling paint directly draws the panel without its children, so any painted pixel would
        // be the panel's own.
        panel.paint (g);
        EXPECT_EQ (shaper::test::paintedPixels (image), 0);
    }
}

// Rows are 22 high with a pitch of 25, starting at y 28, so bar 4 sits at 28 + 100 = 128 and the
// button row at 153. Bars run from x 72 to 230, leaving the same margin of 10 on the right as the
// labels have on the left.
TEST (ScopeLookPanel, StandAloneFormIsAFramedPanelWithALabelColumn)
{
    ScopeLookPanel panel;
    panel.setBounds (0, 0, 240, 200);
    EXPECT_EQ (panel.label (0).getBounds(), juce::Rectangle<int> (10, 28, 62, 22));
    EXPECT_EQ (panel.bar (0).getBounds(), juce::Rectangle<int> (72, 28, 158, 22));
    EXPECT_EQ (panel.bar (4).getBounds(), juce::Rectangle<int> (72, 28 + 4 * 25, 158, 22));
    EXPECT_EQ (panel.brushButton().getBounds(), juce::Rectangle<int> (10, 28 + 5 * 25, 88, 22));
    EXPECT_EQ (panel.defaultsButton().getBounds(), juce::Rectangle<int> (101, 28 + 5 * 25, 78, 22));
    EXPECT_EQ (panel.closeButton().getBounds(), juce::Rectangle<int> (210, 2, 28, 16));

    auto image = shaper::test::blankImage (240, 200);
    juce::Graphics g (image);
    panel.paint (g);
    // The button row ends at 153 + 22 = 175, so y 190 shows bare background.
    EXPECT_EQ (shaper::test::pixelAt (image, 120, 190), shaper::ui::skin::builtInPalette().bg.getARGB());
    EXPECT_EQ (shaper::test::alphaAt (image, 0, 0), 0); // outside the rounded corner
}

TEST (ScopeLookPanel, ValuesSetWhileAdoptedMoveTheAdoptedBarsAndReportNothing)
{
    ScopeLookPanel look;
    std::vector<Values> reports;
    look.onValuesChanged = [&reports] (const Values& v) { reports.push_back (v); };
    look.hideCloseButton();
    // Declared after the look panel, so it is destroyed first, while the look panel still exists.
    shaper::ui::FullScopePanel full;
    full.setBounds (0, 0, 800, 600);
    full.adoptLookPanel (look);

    const auto controls = look.compactControls();
    for (auto* control : controls)
        EXPECT_EQ (control->getParentComponent(), &full);

    look.setValues ({ 2.0f, 1.5f, 1.25f, 13.0f, 2.5f, true });
    EXPECT_TRUE (reports.empty());
    EXPECT_DOUBLE_EQ (look.bar (ScopeLookPanel::brightBar).getValue(), 1.5);
    EXPECT_EQ (look.bar (ScopeLookPanel::beamBar).getValue(), 13.0);
    EXPECT_EQ (look.bar (ScopeLookPanel::decayBar).getValue(), 2.0);
    EXPECT_EQ (look.bar (ScopeLookPanel::beamBar).valueText(), "13 px");
    EXPECT_TRUE (look.brushButton().getToggleState());

    // Laying the look panel out again leaves the adopted controls where the full panel put them.
    const auto placed = controls[0]->getBounds();
    // Far too small for the controls, so a look panel that still laid them out would visibly move
    // them.
    look.setBounds (0, 0, 50, 10);
    EXPECT_EQ (controls[0]->getBounds(), placed);

    // The button still reports through the look panel's callback while the look is adopted.
    click (look.defaultsButton());
    EXPECT_EQ (reports.size(), 1u);
}

} // namespace
