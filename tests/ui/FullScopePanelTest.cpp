/*
 * Exercises controls laid over two scope areas: where rows and cards land, how gestures and
 * sliders turn into value reports, and which points let clicks through. Panel collects the
 * callbacks in vectors and a counter, so a test can check that one action gave one report. A user
 * change updates the panel's record of values and reports the whole record, while loading values
 * or defaults from code reports nothing. Mouse events go straight to a control's handlers; only
 * the click-through test goes by hit testing.
 */
#include "ui/FullScopePanel.h"

#include "editor/PixelProbe.h"
#include "ui/ScopeLookPanel.h"
#include "ui/SliderTestSupport.h"
#include "ui/skin/GlobalColours.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using shaper::test::leftButton;
using shaper::test::MouseScript;
using shaper::ui::FullScopePanel;
using shaper::ui::ScopeLookPanel;
using Values = FullScopePanel::Values;

void click (juce::Component& component, juce::ModifierKeys mods = leftButton)
{
    const MouseScript mouse{ component, component.getLocalBounds().getCentre().toFloat(), mods };
    component.mouseDown (mouse.press());
    component.mouseUp (mouse.event (mouse.pressAt, mods, false));
}

// A panel over a 600 x 500 view: the top scope above, the central scope below it.
struct Panel
{
    FullScopePanel panel;
    std::vector<Values> reports;
    std::vector<bool> scopeOnlyReports;
    int resets = 0;

    explicit Panel (juce::Rectangle<int> top = { 20, 10, 560, 200 })
    {
        panel.onValuesChanged = [this] (const Values& v) { reports.push_back (v); };
        panel.onScopeOnlyChanged = [this] (bool on) { scopeOnlyReports.push_back (on); };
        panel.onReset = [this] { ++resets; };
        // By default the top scope ends at y 210 and the central one starts at 220. The 10 pixel
        // gap belongs to neither, which the click-through test relies on at y 215.
        panel.setTopScopeArea (top);
        panel.setCentralScopeArea ({ 0, 220, 600, 280 });
        panel.setBounds (0, 0, 600, 500);
        panel.setVisible (true);
    }
};

// Items flow left to right with 3 pixel gaps, and the block of rows sits on the bottom edge. At
// width 150 a row has 128 pixels, from 31 to 159: WINDOW and FREE need 110 + 3 + 34 = 147 and so
// break, and three rows result. At 240 the room is 218, and LINE would bring the first row to 222,
// so it starts a second one. At 560 all five need 338 and fit in 538.
TEST (FullScopePanel, TheToolbarHugsTheTopScopesBottomLeftCornerAndWrapsUpwards)
{
    struct Case
    {
        int width;
        int rows;
    };
    for (const auto& c : { Case{ 150, 3 }, Case{ 240, 2 }, Case{ 560, 1 } })
    {
        Panel p ({ 20, 10, c.width, 200 });
        auto& q = p.panel;
        int lowest = 0, highest = 1000;
        for (auto* item : std::initializer_list<juce::Component*>{
                 &q.slider (FullScopePanel::windowSlider), &q.freeButton(), &q.slider (FullScopePanel::lineSlider),
                 &q.slider (FullScopePanel::inOutSlider), &q.resetButton() })
        {
            lowest = std::max (lowest, item->getBottom());
            highest = std::min (highest, item->getY());
            EXPECT_GE (item->getX(), 31) << c.width;
            EXPECT_LE (item->getRight(), std::max (31 + 110, 20 + c.width - 11)) << c.width;
        }
        EXPECT_EQ (lowest, 210 - 11) << c.width;
        EXPECT_EQ (highest, 210 - 8 - 18 * c.rows) << c.width;
    }

    // 150 wide: WINDOW alone; FREE and LINE; IN-OUT and RESET.
    Panel p ({ 20, 10, 150, 200 });
    auto& q = p.panel;
    EXPECT_EQ (q.slider (FullScopePanel::windowSlider).getBounds(), juce::Rectangle<int> (31, 148, 110, 15));
    EXPECT_EQ (q.freeButton().getBounds(), juce::Rectangle<int> (31, 166, 34, 15));
    EXPECT_EQ (q.slider (FullScopePanel::lineSlider).getBounds(), juce::Rectangle<int> (68, 166, 72, 15));
    EXPECT_EQ (q.slider (FullScopePanel::inOutSlider).getBounds(), juce::Rectangle<int> (31, 184, 72, 15));
    EXPECT_EQ (q.resetButton().getBounds(), juce::Rectangle<int> (106, 184, 38, 15));
}

// Controls keep 11 pixels off the edges of the central scope, so a right-aligned one ends at 600 -
// 11 = 589: 519 + 70 and 505 + 84.
TEST (FullScopePanel, RowsOfTheCentralScopeAndTheTunedBounds)
{
    Panel p;
    auto& q = p.panel;
    EXPECT_EQ (q.scopeOnlyButton().getBounds(), juce::Rectangle<int> (519, 231, 70, 15));
    EXPECT_EQ (q.pointCycler (1).getBounds(), juce::Rectangle<int> (24, 249, 52, 15));
    EXPECT_EQ (q.slider (FullScopePanel::spanSlider).getBounds(), juce::Rectangle<int> (34, 287, 96, 15));
    EXPECT_EQ (q.slider (FullScopePanel::oscVecSlider).getBounds(), juce::Rectangle<int> (505, 287, 84, 15));
    EXPECT_EQ (q.tag (0).findColour (juce::Label::textColourId), shaper::ui::colours::activePalette.input);
    EXPECT_EQ (q.tag (1).findColour (juce::Label::textColourId), shaper::ui::colours::activePalette.output);
    bool tagTakesClicks = true, tagChildrenTakeClicks = true;
    q.tag (0).getInterceptsMouseClicks (tagTakesClicks, tagChildrenTakeClicks);
    EXPECT_FALSE (tagTakesClicks);

    q.boundsFor = [] (const juce::String& id, juce::Rectangle<int> fallback)
    { return id == "fullScopeReset" ? juce::Rectangle<int> (1, 2, 3, 4) : fallback; };
    q.resized();
    EXPECT_EQ (q.resetButton().getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    ScopeLookPanel look;
    juce::Component glyph;
    q.setColourGlyph (&glyph);
    q.adoptLookPanel (look);
    EXPECT_EQ (glyph.getBounds(), juce::Rectangle<int> (11, 287, 20, 15));
    const int widths[]{ 84, 96, 84, 72, 44, 58 };
    // The look panel's controls share one row, each 3 pixels after the last: x runs 11, 98, 197,
    // 284, 359, 406.
    int x = 11;
    const auto controls = look.compactControls();
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ (controls[i]->getBounds(), juce::Rectangle<int> (x, 315, widths[i], 15)) << i;
        x += widths[i] + 3;
    }

    juce::StringArray ids;
    q.registerIds ([&ids] (const juce::String& id, juce::Component&) { ids.add (id); });
    EXPECT_EQ (ids.size(), 24);
    EXPECT_TRUE (ids.contains ("fullScopeDefaults") && ids.contains ("fullScopeColour") &&
                 ids.contains ("fullScopeOnly"));
}

// An out-of-range index is clamped for display only: 7 shows as the last entry, 4, and -3 as 0,
// while the record still holds 7. A loaded value that the cycler can't show therefore survives
// until the user steps that control.
TEST (FullScopePanel, ValuesShowClampedCyclersButKeepTheRecord)
{
    Panel p;
    Values v;
    v.point1 = 7;
    v.signal2 = -3;
    p.panel.setValues (v);
    EXPECT_EQ (p.panel.pointCycler (0).getIndex(), 4);
    EXPECT_EQ (p.panel.pointCycler (0).getNames()[4], "OUT");
    EXPECT_EQ (p.panel.signalCycler (1).getIndex(), 0);
    EXPECT_EQ (p.panel.getValues().point1, 7);
    EXPECT_TRUE (p.reports.empty());

    // The next user change reports the shown index.
    click (p.panel.pointCycler (0));
    ASSERT_EQ (p.reports.size(), 1u);
    EXPECT_EQ (p.reports[0].point1, 0);
    EXPECT_TRUE (p.panel.pointCycler (0).getTooltip().startsWith ("> PLUGIN IN"));
}

TEST (FullScopePanel, ACyclerStepsOncePerTwelvePixelsOfDrag)
{
    Panel p;
    auto& cycler = p.panel.signalCycler (0);
    const MouseScript mouse{ cycler, { 5.0f, 7.0f }, leftButton };
    cycler.mouseDown (mouse.press());
    for (float x : { 10.0f, 20.0f, 35.0f })
        cycler.mouseDrag (mouse.event ({ x, 7.0f }, leftButton));
    // Movement adds up across events: 5 gives no step, 10 more make 15, one step with 3 left, and
    // 15 more make 18, a second step with 6 left.
    EXPECT_EQ (cycler.getIndex(), 2);
    EXPECT_EQ (cycler.accumulatedDrag(), 6.0f);
    cycler.mouseUp (mouse.event ({ 35.0f, 7.0f }, leftButton));
    EXPECT_EQ (cycler.getIndex(), 2);
    ASSERT_EQ (p.reports.size(), 2u);
    EXPECT_EQ (p.reports[1].signal1, 2);

    // Up counts forward, left back; a right-click or Shift-click steps back; the wheel steps too.
    cycler.mouseDown (mouse.press());
    // The 6 pixels left from the first drag are gone by now. Up 12 is one step forward to 3, then
    // left 24 is two back to 1; with the old 6 still counted, the second move would give only one
    // step.
    cycler.mouseDrag (mouse.event ({ 5.0f, -5.0f }, leftButton));
    EXPECT_EQ (cycler.getIndex(), 3);
    cycler.mouseDrag (mouse.event ({ -19.0f, -5.0f }, leftButton));
    EXPECT_EQ (cycler.getIndex(), 1);
    click (cycler, shaper::test::rightButton);
    EXPECT_EQ (cycler.getIndex(), 0);
    click (cycler, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (cycler.getIndex(), 3);
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = -0.5f;
    wheel.deltaY = 0.1f;
    // The larger movement, here the horizontal one, sets the direction, so this steps back even
    // though deltaY is positive.
    cycler.mouseWheelMove (mouse.press(), wheel);
    EXPECT_EQ (cycler.getIndex(), 2);
}

TEST (FullScopePanel, ScopeOnlyHidesEverythingElse)
{
    Panel p;
    ScopeLookPanel look;
    juce::Component glyph;
    p.panel.setColourGlyph (&glyph);
    p.panel.adoptLookPanel (look);
    ASSERT_GT (p.panel.hitList().getNumRectangles(), 1);

    click (p.panel.scopeOnlyButton());
    EXPECT_EQ (p.scopeOnlyReports, std::vector<bool>{ true });
    for (auto* child : p.panel.getChildren())
        EXPECT_EQ (child->isVisible(), child == &p.panel.scopeOnlyButton()) << child->getName();
    EXPECT_FALSE (glyph.isVisible());
    EXPECT_EQ (p.panel.hitList().getNumRectangles(), 1);
    EXPECT_EQ (p.panel.hitList().getBounds(), p.panel.scopeOnlyButton().getBounds());

    click (p.panel.scopeOnlyButton());
    EXPECT_EQ (p.scopeOnlyReports, (std::vector<bool>{ true, false }));
    EXPECT_TRUE (glyph.isVisible() && p.panel.slider (0).isVisible());
    p.panel.setScopeOnly (true, false);
    EXPECT_EQ (p.scopeOnlyReports.size(), 2u);
    EXPECT_TRUE (p.panel.scopeOnlyButton().getToggleState());
}

TEST (FullScopePanel, TheWindowReadsMillisecondsOrBeats)
{
    Panel p;
    auto& window = p.panel.slider (FullScopePanel::windowSlider);
    // In beats mode the value is a position in a list. 3.4 reads as entry 3, and 6.6, beyond the
    // maximum of 6, as the last one.
    EXPECT_EQ (window.getTextFromValue (3.4), "1 beat");
    EXPECT_EQ (window.getTextFromValue (6.6), "8 beats");
    EXPECT_EQ (window.getMaximum(), 6.0);

    click (p.panel.freeButton());
    EXPECT_TRUE (p.panel.freeButton().getToggleState());
    EXPECT_EQ (window.getMaximum(), 4000.0);
    // The millisecond range is skewed: half the slider's length is 150 ms, not about 2000.
    EXPECT_NEAR (window.proportionOfLengthToValue (0.5), 150.0, 1e-9);
    const struct
    {
        double v;
        const char* text;
    } cases[]{ { 75.5, "75.5 ms" }, { 150.0, "150 ms" }, { 99.94, "99.9 ms" }, { 1234.5, "1235 ms" } };
    for (const auto& c : cases)
        EXPECT_EQ (window.getTextFromValue (c.v), c.text) << c.v;

    auto& span = p.panel.slider (FullScopePanel::spanSlider);
    EXPECT_EQ (span.getTextFromValue (0.5), "CYCLE");
    EXPECT_EQ (span.getTextFromValue (20.0), "20.0 ms");
    EXPECT_EQ (p.panel.slider (FullScopePanel::traceSlider).getTextFromValue (1.0), "1.00 px");
    EXPECT_EQ (p.panel.slider (FullScopePanel::prePostSlider).getTextFromValue (-0.5), "-0.50");
}

// beats is 0 while the window runs in milliseconds, and otherwise the slider's list entry. The old
// entry is remembered apart from the reported record, so moving the slider in between does not
// lose it, and the millisecond value is likewise kept when beats return.
TEST (FullScopePanel, FreeTwiceReturnsTheRememberedBeat)
{
    Panel p;
    Values v;
    v.beats = 3;
    p.panel.setValues (v);
    click (p.panel.freeButton());
    ASSERT_EQ (p.reports.size(), 1u);
    EXPECT_EQ (p.reports[0].beats, 0);

    // Sync delivery makes the report arrive inside this call; no message loop runs here to deliver
    // a later one.
    p.panel.slider (FullScopePanel::windowSlider).setValue (300.0, juce::sendNotificationSync);
    ASSERT_EQ (p.reports.size(), 2u);
    EXPECT_EQ (p.reports[1].windowMs, 300.0f);
    EXPECT_EQ (p.reports[1].beats, 0);

    click (p.panel.freeButton());
    ASSERT_EQ (p.reports.size(), 3u);
    EXPECT_EQ (p.reports[2].beats, 3);
    EXPECT_EQ (p.panel.slider (FullScopePanel::windowSlider).getValue(), 3.0);

    // In beats mode the slider stores a whole beat entry.
    p.panel.slider (FullScopePanel::windowSlider).setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (p.reports.back().beats, 5);
    EXPECT_EQ (p.reports.back().windowMs, 300.0f);
}

TEST (FullScopePanel, SlidersReportTheirFieldsAndTheirDefaults)
{
    Panel p;
    Values defaults;
    defaults.trace = 1.12f;
    p.panel.setSliderDefaults (defaults);

    // An Alt-click returns a slider to its double-click value.
    click (p.panel.slider (FullScopePanel::traceSlider),
           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    ASSERT_EQ (p.reports.size(), 1u);
    EXPECT_EQ (p.reports[0].trace, 1.12f);

    p.panel.slider (FullScopePanel::spanSlider).setValue (0.5, juce::sendNotificationSync);
    p.panel.slider (FullScopePanel::spanSlider).setValue (0.6, juce::sendNotificationSync);
    // A span such as 0.5 reads as CYCLE, so the reported value must stay below 1 for that choice
    // to survive.
    EXPECT_LT (p.reports.back().spanMs, 1.0f);
    p.panel.slider (FullScopePanel::opacitySlider).setValue (1.25, juce::sendNotificationSync);
    EXPECT_EQ (p.reports.back().opacity, 1.25f);

    click (p.panel.resetButton());
    EXPECT_EQ (p.resets, 1);

    const auto before = p.reports.size();
    Values loaded;
    loaded.opacity = 1.7f;
    loaded.spanMs = 40.0f;
    p.panel.setValues (loaded);
    EXPECT_EQ (p.reports.size(), before);
    // Compared with the float widened to double, about 1.70000005, because the slider keeps that
    // value and doesn't snap it to 1.7.
    EXPECT_EQ (p.panel.slider (FullScopePanel::opacitySlider).getValue(), (double) 1.7f);
    EXPECT_EQ (p.panel.slider (FullScopePanel::spanSlider).getValue(), 40.0);
}

// getComponentAt asks the components' hit tests, front to back, as a real click would. Where the
// panel declines a point, the search goes on to the component beneath.
TEST (FullScopePanel, ClicksOnTheBareTopScopePassThrough)
{
    juce::Component parent;
    parent.setBounds (0, 0, 600, 500);
    parent.setVisible (true);
    juce::Component beneath;
    parent.addAndMakeVisible (beneath);
    beneath.setBounds (parent.getLocalBounds());
    Panel p;
    parent.addAndMakeVisible (p.panel);

    const struct
    {
        juce::Point<int> at;
        bool toPanel;
    } cases[]{
        { { 300, 60 }, false },  // bare top scope
        { { 33, 202 }, true },   // a toolbar card's margin
        { { 80, 190 }, true },   // on WINDOW
        { { 300, 400 }, true },  // the central scope
        { { 590, 215 }, false }, // between the scopes, off every card
    };
    for (const auto& c : cases)
    {
        auto* hit = parent.getComponentAt (c.at);
        const bool inPanel = hit == &p.panel || (hit != nullptr && p.panel.isParentOf (hit));
        EXPECT_EQ (inPanel, c.toPanel) << c.at.toString();
    }

    // When the gate answers false the whole panel lets go, even at (300, 400), which hit it a
    // moment ago.
    p.panel.hitGate = [] { return false; };
    EXPECT_EQ (parent.getComponentAt (300, 400), &beneath);
}

TEST (FullScopePanel, CardsAreTranslucentPanelsBehindTheControls)
{
    Panel p;
    const auto cards = p.panel.cardGroup (0);
    ASSERT_EQ (cards.getNumRectangles(), 1);
    // Cards reach 5 pixels beyond their controls: the second row ends at 249 + 15 = 264, so the
    // card ends at 269, which is 226 + 43.
    EXPECT_EQ (cards.getBounds(), juce::Rectangle<int> (6, 226, 116, 43));

    auto image = shaper::test::blankImage (600, 500);
    juce::Graphics g (image);
    // This calls the panel's own paint, so no child control is drawn and the alpha read below is
    // the card's alone.
    p.panel.paint (g);
    EXPECT_EQ (shaper::test::alphaAt (image, 8, 260), 184);
    EXPECT_EQ (shaper::test::alphaAt (image, 300, 60), 0);

    // A hidden control leaves its card.
    p.panel.slider (FullScopePanel::spanSlider).setVisible (false);
    p.panel.slider (FullScopePanel::traceSlider).setVisible (false);
    EXPECT_EQ (p.panel.cardGroup (2).getNumRectangles(), 0);
}

} // namespace
