/*
 * Drives the pop-up of a DualXYControl with scripted mouse events and key states, and checks which
 * part takes each press and what it reports back. PopupFixture supplies the control and its
 * pop-up; the tests install chip providers, panel factories and callbacks first and open the
 * pop-up afterwards. Positions come from the pop-up's layout or from areas the tests set
 * themselves, so the numbers can be followed by hand. Gestures are counted at both ends, because a
 * begin must be matched by exactly one end even when the pop-up closes in between. The tune
 * registry and the key state source are shared between tests and are put back after use.
 */
#include "PopupFixture.h"

#include "editor/KeyState.h"
#include "state/TuneRegistry.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::expectRect;
using shaper::test::leftButton;
using shaper::test::PopupFixture;
using shaper::test::toggleChips;
using ToggleChip = zemra::DualXYControl::ToggleChip;

// What a panel was asked, kept outside the panel: the pop-up deletes its panel when it closes.
struct PanelLog
{
    int downs = 0, ups = 0, saves = 0, browserToggles = 0, cancels = 0, deleted = 0;
    std::vector<std::pair<bool, bool>> padDrops; // (upper-left half, side B)
    std::vector<float> ringDrops;
    std::vector<bool> altInView;
    // Answers isBrowserOpen and is flipped by toggleBrowser. A test can set it beforehand to start
    // with an open browser.
    bool browserOpen = false;
};

struct RecordingPanel : zemra::DualXYControl::PopupPanel
{
    PanelLog& log;
    explicit RecordingPanel (PanelLog& l)
        : log (l)
    {
    }
    ~RecordingPanel() override { ++log.deleted; }

    void paint (juce::Graphics&, juce::Rectangle<float>) override {}
    // The count is raised before the comparison, so this returns true and the panel claims every
    // press that reaches it.
    bool mouseDown (juce::Point<float>, const juce::MouseEvent&) override { return ++log.downs > 0; }
    void mouseDrag (juce::Point<float>, const juce::MouseEvent&) override {}
    void mouseUp (juce::Point<float>, const juce::MouseEvent&) override { ++log.ups; }
    void mouseDoubleClick (juce::Point<float>, const juce::MouseEvent&) override {}
    bool mouseWheelMove (juce::Point<float>, const juce::MouseWheelDetails&) override { return false; }
    void rightClick (juce::Point<float>, const juce::MouseEvent&) override {}
    void setAltFaceInView (bool alt) override { log.altInView.push_back (alt); }
    // Notes the half and the side it was given and accepts the drop, so a test can compare the
    // pair with the place of the release.
    bool dropOnPadAxis (bool upperLeft, bool ctrlSide, zemra::DualXYControl&) override
    {
        log.padDrops.push_back ({ upperLeft, ctrlSide });
        return true;
    }
    juce::String helpTextAt (juce::Point<float>) override { return {}; }
    int dragKind() override { return 0; }
    bool ringDropPreview (float, juce::StringArray&) override { return false; }
    bool dropOnRing (float angle) override
    {
        log.ringDrops.push_back (angle);
        return true;
    }
    juce::String caption() override { return {}; }
    juce::String draggedName() override { return {}; }
    juce::String axisOccupant (int) override { return {}; }
    void cancelDrag() override { ++log.cancels; }
    bool axisRange (int, float&, float&) override { return false; }
    void setAxisRange (int, float, float, bool) override {}
    void resetAxisRange (int) override {}
    // Gives the pop-up its SAVE and LOAD buttons, which end in saveCurrent and toggleBrowser.
    bool hasPresetButtons() override { return true; }
    bool isBrowserOpen() override { return log.browserOpen; }
    void saveCurrent() override { ++log.saves; }
    void toggleBrowser() override
    {
        ++log.browserToggles;
        log.browserOpen = !log.browserOpen;
    }
};

// Has to run before the pop-up opens, as the factory is asked for a panel at opening. Panels made
// by later openings write to the same log, so its counts add up across them.
void giveRecordingPanel (zemra::DualXYControl& control, PanelLog& log)
{
    control.popupSetup().panelFactory = [&log] { return std::make_unique<RecordingPanel> (log); };
}

// Presses and releases at one point with no drag in between. The release carries no modifiers or
// buttons.
void click (PopupFixture& f, juce::Point<float> at)
{
    const auto script = f.onPopup (at);
    f.popup().mouseDown (script.press());
    f.popup().mouseUp (script.event (at, {}));
}

// A chip on another page has an empty rectangle, so the indices returned are those of the current
// page, in order.
std::vector<int> chipsShown (PopupFixture& f, int count)
{
    std::vector<int> shown;
    const auto rects = f.popup().layout().chipRects (count);
    for (int i = 0; i < count; ++i)
        if (!rects[static_cast<std::size_t> (i)].isEmpty())
            shown.push_back (i);
    return shown;
}

// The pager takes one of the four columns, which leaves three chips a page and 9 / 3 = 3 pages.
// Each pass checks the page and then clicks the pager; the fourth pass shows that the last page
// leads back to the first.
TEST (DualXYPopupChips, NineChipsInOneCompactRowPageThroughThreePages)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int) { return toggleChips (9); };
    f.control.openPopupAt ({ 450, 350 }, false);
    // Set after opening, so that the single row replaces the number the pop-up chose for nine
    // chips.
    zemra::PopupTestAccess::state (f.popup()).chipRows = 1; // a strip of one row of four columns

    EXPECT_EQ (f.popup().layout().pageCount (9), 3);
    const char* texts[] = { "MORE 1/3", "MORE 2/3", "MORE 3/3", "MORE 1/3" };
    const std::vector<int> pages[] = { { 0, 1, 2 }, { 3, 4, 5 }, { 6, 7, 8 }, { 0, 1, 2 } };
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_EQ (f.popup().pagerText (9), juce::String (texts[step])) << step;
        EXPECT_EQ (chipsShown (f, 9), pages[step]) << step;
        click (f, f.popup().layout().pagerRect (9).getCentre());
    }
}

// The strip is 253 px wide, from x = 6 to 259, with gaps of 5 px. Three chips in the first row get
// (253 - 10) / 3 = 81 px each and the two left over get (253 - 5) / 2 = 124 px, so both rows end
// at the same right edge.
TEST (DualXYPopupChips, FiveChipsInTwoRowsWidenTheShortRow)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int) { return toggleChips (5); };
    f.control.openPopupAt ({ 450, 350 }, false);
    ASSERT_EQ (f.popup().state().chipRows, 2);

    const auto rects = f.popup().layout().chipRects (5);
    EXPECT_EQ (f.popup().layout().pageCount (5), 1);
    EXPECT_TRUE (f.popup().layout().pagerRect (5).isEmpty());
    EXPECT_NEAR (rects[0].getWidth(), (253.0f - 10.0f) / 3.0f, 1.0e-4f);
    EXPECT_NEAR (rects[3].getWidth(), (253.0f - 5.0f) / 2.0f, 1.0e-4f) << "two chips share the second row";
    EXPECT_EQ (rects[3].getX(), 6.0f);
    EXPECT_NEAR (rects[4].getRight(), 259.0f, 1.0e-4f);
    EXPECT_GT (rects[3].getY(), rects[2].getBottom());
}

// An expanded pop-up of 532 x 400 whose three chips are 80 px wide: a toggle, a slider, a toggle.
struct SliderChipFixture : PopupFixture
{
    float value = 0.5f;
    int begins = 0, ends = 0;
    std::vector<float> written;
    std::vector<bool> switched;

    SliderChipFixture()
    {
        control.callbacks().chipsProvider = [this] (int)
        {
            std::vector<ToggleChip> chips;
            ToggleChip toggle;
            toggle.label = "HOLD";
            // isOn is left unset on purpose for the toggle test: with no state to read, the chip
            // counts as off.
            toggle.setOn = [this] (bool on) { switched.push_back (on); };
            chips.push_back (std::move (toggle));
            ToggleChip slider;
            slider.label = "AMOUNT";
            slider.getValue = [this] { return value; };
            // Stores the value and logs it in one step, so getValue returns what the drag wrote
            // last.
            slider.setValue = [this] (float v) { written.push_back (value = v); };
            slider.beginGesture = [this] { ++begins; };
            slider.endGesture = [this] { ++ends; };
            // Goes to 0.25, not to the starting 0.5, so that a reset can be told from no change.
            // It bypasses the written list.
            slider.resetValue = [this] { value = 0.25f; };
            chips.push_back (std::move (slider));
            chips.push_back (std::move (toggleChips (1)[0]));
            return chips;
        };
        // Opens once the provider is in place, so the chips are there from the first layout.
        openLarge ({ 0, 0, 532, 400 }, false);
    }

    // The chips span y 206 to 232, so 219 is their middle and x alone decides which chip is hit:
    // 40 is the first toggle, 100 the slider.
    juce::Point<float> at (float x) const { return { x, 219.0f }; }
};

// The chip is 80 px wide, so 80 px of travel cover the whole range. From 0.5 at x = 100, a move to
// 140 adds 40 / 80 and gives 1.0; a move to 0 takes off 100 / 80 and is held at 0. The press
// itself writes nothing, and the gesture stays open until the release.
TEST (DualXYPopupChips, SliderChipFollowsTheDragFromItsPressValue)
{
    SliderChipFixture f;
    ASSERT_EQ (f.popup().layout().chipRects (3)[1], juce::Rectangle<float> (93, 206, 80, 26));

    const auto script = f.onPopup (f.at (100));
    f.popup().mouseDown (script.press());
    EXPECT_EQ (f.popup().state().pressedChip, 1);
    EXPECT_EQ (f.begins, 1);
    f.popup().mouseDrag (script.event (f.at (140), leftButton));
    f.popup().mouseDrag (script.event (f.at (0), leftButton));
    EXPECT_EQ (f.written, (std::vector<float>{ 1.0f, 0.0f }));
    EXPECT_EQ (f.ends, 0);
    EXPECT_FALSE (f.popup().state().surfaceDrag.active) << "the chip took the press, not the surface";

    f.popup().mouseUp (script.event (f.at (0), {}));
    EXPECT_EQ (f.ends, 1);
    EXPECT_EQ (f.popup().state().pressedChip, -1);
}

// Closing must end the gesture of a pressed slider, since its release may come too late. When that
// release does arrive it must not end the gesture a second time.
TEST (DualXYPopupChips, ClosingWithASliderChipPressedEndsItsGestureOnce)
{
    SliderChipFixture f;
    const auto script = f.onPopup (f.at (100));
    f.popup().mouseDown (script.press());
    ASSERT_EQ (f.begins, 1);

    f.control.closePopup();
    EXPECT_EQ (f.ends, 1);
    f.popup().mouseUp (script.event (f.at (100), {}));
    EXPECT_EQ (f.ends, 1);
}

TEST (DualXYPopupChips, TogglesSwitchFromTheirStateAndDoubleClicksResetOnlySliders)
{
    SliderChipFixture f;
    click (f, f.at (40));
    click (f, f.at (40));
    EXPECT_EQ (f.switched, (std::vector<bool>{ true, true })) << "a toggle without isOn is switched on";

    // The double-clicks are sent without ordinary clicks before them, so the count of switches
    // stays at the two made above.
    const auto script = f.onPopup (f.at (40));
    f.popup().mouseDoubleClick (script.press());
    f.popup().mouseDoubleClick (f.onPopup (f.at (100)).press());
    EXPECT_EQ (f.value, 0.25f);
    EXPECT_EQ (f.switched.size(), 2u) << "a double-click on a toggle does nothing";
}

TEST (DualXYPopupChips, FullSizeListScrollsWithinItsContent)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int) { return toggleChips (5); };
    auto& tune = shaper::ui::tuneRegistry();
    // The registry is shared by the whole test program, so this entry overrides the list's place
    // for every pop-up until it is removed. The checks in this test are EXPECTs, which carry on
    // after a failure and so reach the removal.
    auto& entry = tune.entry ("padPopup.toggleRow");
    entry.bounds = { 301, 56, 590, 150 };
    entry.hasBounds = true;
    f.openLarge ({ 0, 0, 900, 700 }, true);

    EXPECT_EQ (f.popup().layout().listScrollLimit(), 44.0f) << "5 x 40 - 6 = 194 of content in 150";
    EXPECT_EQ (f.popup().layout().listRowRect (1), juce::Rectangle<float> (301, 96, 580, 34))
        << "10 px left for the bar";

    // Wheeling up from the far end and from the middle both stop at 0: the step is larger than
    // either offset and is clamped at the top. The large scroll afterwards is clamped at the limit
    // of 44 in the same way.
    for (const float offset : { 44.0f, 20.0f })
    {
        zemra::PopupTestAccess::state (f.popup()).listScroll = offset;
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 0.5f;
        f.popup().mouseWheelMove (f.onPopup ({ 400, 100 }).press(), wheel);
        EXPECT_EQ (f.popup().state().listScroll, 0.0f) << offset;
    }
    f.popup().scrollListBy (500.0f);
    EXPECT_EQ (f.popup().state().listScroll, 44.0f);
    tune.remove ("padPopup.toggleRow");
}

// A chip with a rowKey takes its rectangle from the registry and leaves the list, while the other
// chip keeps its list row. Hit testing and popupRegions must use that same rectangle, or the row
// would be drawn in one place and react in another.
TEST (DualXYPopupChips, ARowMovedByItsKeyIsHitAndListedWhereItIsDrawn)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int)
    {
        auto chips = toggleChips (2);
        chips[1].rowKey = "popupTest.movedRow";
        return chips;
    };
    auto& tune = shaper::ui::tuneRegistry();
    auto& entry = tune.entry ("popupTest.movedRow");
    entry.bounds = { 40, 600, 100, 30 };
    entry.hasBounds = true;
    f.openLarge ({ 0, 0, 900, 700 }, true);

    EXPECT_EQ (f.popup().layout().chipAt ({ 50, 610 }, 2), 1) << "outside the list, where the key put it";
    EXPECT_EQ (f.popup().layout().chipAt (f.popup().layout().listRowRect (0).getCentre(), 2), 0);
    const auto regions = f.control.popupRegions();
    ASSERT_FALSE (regions.empty());
    EXPECT_EQ (regions.back().name, juce::String ("popupTest.movedRow"));
    EXPECT_EQ (regions.back().bounds, juce::Rectangle<float> (40, 600, 100, 30));
    tune.remove ("popupTest.movedRow");
}

// One release and what it should report. The half and the side are compared when a pad drop is
// expected, and the angle when a ring drop is; elsewhere they are fillers.
struct DropCase
{
    const char* name;
    bool altFace; // the side A ALT face is a ring
    juce::Point<float> release;
    juce::ModifierKeys modifiers;
    // -1 forces no side and leaves the choice to the modifiers; 1 forces side B.
    int forcedSide;
    int padDrops, ringDrops;
    bool upperLeft, ctrlSide;
    float angle;
};

// The surface is the top left 200 x 200 and the press at (300, 100) lands on the panel. On a pad,
// the diagonal from bottom left to top right splits the halves: 150 + 40 = 190 is below 200 and so
// upper left, 150 + 60 = 210 is not. On a ring, the angle is a fraction of a turn, clockwise from
// the top around (100, 100), and the exact centre has no direction to report.
TEST (DualXYPopupPanel, ReleasesOfAPanelGestureReportDropsByFaceAndPlace)
{
    // JUCE's commandModifier is Ctrl on Windows and Linux and the Command key on macOS, so the
    // case holds on each platform.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const DropCase cases[] = {
        { "pad (150, 40): Y", false, { 150, 40 }, {}, -1, 1, 0, true, false, 0 },
        { "pad (150, 60): X", false, { 150, 60 }, {}, -1, 1, 0, false, false, 0 },
        { "pad with Ctrl: side B", false, { 150, 60 }, ctrl, -1, 1, 0, false, true, 0 },
        { "pad on a forced side B", false, { 150, 60 }, {}, 1, 1, 0, false, true, 0 },
        { "outside the surface", false, { 150, 300 }, {}, -1, 0, 0, false, false, 0 },
        { "ring centre: no drop", true, { 100, 100 }, {}, -1, 0, 0, false, false, 0 },
        { "ring top", true, { 100, 20 }, {}, -1, 0, 1, false, false, 0.0f },
        { "ring right", true, { 180, 100 }, {}, -1, 0, 1, false, false, 0.25f },
        { "ring left", true, { 20, 100 }, {}, -1, 0, 1, false, false, 0.75f },
    };
    for (const auto& c : cases)
    {
        PopupFixture f;
        PanelLog log;
        giveRecordingPanel (f.control, log);
        f.control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 400, 400); };
        f.control.openPopupAt ({ 0, 0 }, c.altFace);
        f.control.setForcedSide (c.forcedSide);
        ASSERT_EQ (f.popup().layout().surfaceRect(), juce::Rectangle<float> (0, 0, 200, 200));
        // Opening tells the panel exactly once which face is in view.
        ASSERT_EQ (log.altInView, std::vector<bool>{ c.altFace }) << c.name;

        const auto script = f.onPopup ({ 300, 100 });
        f.popup().mouseDown (script.press());
        ASSERT_TRUE (f.popup().state().controlDragOver) << c.name;
        // Changed between press and release: the side of a drop follows the keys held when the
        // button goes up. The release event carries none, so they come from the fixture's
        // modifiers.
        f.modifiers = c.modifiers;
        f.popup().mouseUp (script.event (c.release, {}));

        EXPECT_FALSE (f.popup().state().controlDragOver) << c.name;
        EXPECT_EQ (log.ups, 1) << c.name << ": the panel always gets the release";
        ASSERT_EQ (static_cast<int> (log.padDrops.size()), c.padDrops) << c.name;
        ASSERT_EQ (static_cast<int> (log.ringDrops.size()), c.ringDrops) << c.name;
        if (c.padDrops == 1)
        {
            EXPECT_EQ (log.padDrops[0], std::make_pair (c.upperLeft, c.ctrlSide)) << c.name;
        }
        if (c.ringDrops == 1)
        {
            EXPECT_NEAR (log.ringDrops[0], c.angle, 1.0e-6f) << c.name;
        }
    }
}

// Walks the regions from the first asked to the last. The counters are not reset between clicks,
// so a zero also proves that no earlier click reached that region.
TEST (DualXYPopupPress, RegionsTakePressesInTheirOrder)
{
    PopupFixture f;
    PanelLog log;
    int actions = 0, launched = 0, begins = 0;
    giveRecordingPanel (f.control, log);
    f.control.callbacks().onGestureBegin = [&] { ++begins; };
    f.control.popupSetup().actions.push_back ({ "ONE", [&] { ++actions; }, false });
    f.control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 400, 400); };
    f.control.openPopupAt ({ 0, 0 }, false);

    const auto buttons = f.popup().layout().presetButtonsRect();
    // SAVE is the left half and LOAD the right one, with the border at x = 340; the clicks at 300
    // and 380 fall on either side of it.
    ASSERT_EQ (buttons, juce::Rectangle<float> (290, 2, 100, 14));
    click (f, { 300, 8 });
    click (f, { 380, 8 });
    EXPECT_EQ (log.saves, 1);
    EXPECT_EQ (log.browserToggles, 1);
    EXPECT_EQ (log.downs, 0) << "SAVE and LOAD come before the panel";

    click (f, f.popup().layout().actionChipRects()[0].getCentre());
    EXPECT_EQ (actions, 1);
    EXPECT_EQ (log.downs, 0) << "the action row comes before the panel";

    click (f, { 100, 300 });
    EXPECT_EQ (begins, 0) << "a press outside the surface and the panel does nothing";
    click (f, { 100, 100 });
    EXPECT_EQ (begins, 1) << "the surface";

    // Without a panel the config column holds the launcher, which closes the pop-up first.
    f.control.popupSetup().panelFactory = {};
    // Adds 100 if the pop-up is still open when the launcher runs and 1 if it has closed. A total
    // of 1 therefore proves both the order and a single call.
    f.control.popupSetup().openAlgorithms = [&] { launched += f.control.isPopupOpen() ? 100 : 1; };
    f.control.openPopupAt ({ 0, 0 }, false);
    click (f, f.popup().layout().launcherRect().getCentre());
    EXPECT_EQ (launched, 1);
    EXPECT_EQ (log.deleted, 1) << "the second opening deleted the first one's panel";
}

TEST (DualXYPopupPress, FullSizeCloseButtonAndCompactRowsOutsideChips)
{
    {
        PopupFixture f;
        f.openLarge ({ 0, 0, 900, 700 }, true);
        click (f, f.popup().layout().closeButtonRect().getCentre());
        EXPECT_FALSE (f.control.isPopupOpen());
    }
    {
        PopupFixture f;
        int begins = 0;
        f.control.callbacks().onGestureBegin = [&] { ++begins; };
        f.control.callbacks().chipsProvider = [] (int) { return toggleChips (1); };
        f.control.openPopupAt ({ 450, 350 }, false);
        const auto chip = f.popup().layout().chipRects (1)[0];
        // 2 px below the chip is still inside the strip but on no chip. Such a press falls through
        // to the surface, so the gaps between chips are not dead areas.
        f.popup().mouseDown (f.onPopup ({ chip.getX() + 10, chip.getBottom() + 2 }).press());
        EXPECT_EQ (begins, 1) << "a press in the chip rows that hits no chip drags the surface";
        EXPECT_TRUE (f.popup().state().surfaceDrag.active);
    }
}

// Escape as the editor's key state reports it, for one test.
struct EscapeKey
{
    bool down = false;
    EscapeKey()
    {
        shaper::ui::KeyStateSource source;
        source.isKeyDown = [this] (int) { return down; };
        shaper::ui::setKeyStateSource (source);
    }
    ~EscapeKey() { shaper::ui::setKeyStateSource ({}); }
};

// Escape acts on the change from up to down, so the first poll has to see it up. Closing then ends
// the surface drag that is still running, and another poll with the key held must not end it
// again.
TEST (DualXYPopupClosing, EscapeMidDragInTheFullSizePopupEndsTheGestureOnce)
{
    EscapeKey escape;
    PopupFixture f;
    int begins = 0, ends = 0;
    f.control.callbacks().onGestureBegin = [&] { ++begins; };
    f.control.callbacks().onGestureEnd = [&] { ++ends; };
    f.openLarge ({ 0, 0, 900, 700 }, true);
    f.control.pollModifiers(); // Escape seen up
    f.popup().mouseDown (f.onPopup ({ 150, 150 }).press());
    ASSERT_TRUE (f.popup().state().surfaceDrag.active);

    escape.down = true;
    f.control.pollModifiers();
    EXPECT_FALSE (f.control.isPopupOpen());
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    f.control.pollModifiers();
    EXPECT_EQ (ends, 1);
}

// Two polls with the key down count as one press: the first closes the browser and the second does
// nothing, so the pop-up survives.
TEST (DualXYPopupClosing, FirstEscapeClosesAnOpenBrowserAndTheNextOneThePopup)
{
    EscapeKey escape;
    PopupFixture f;
    PanelLog log;
    log.browserOpen = true;
    giveRecordingPanel (f.control, log);
    f.openLarge ({ 0, 0, 900, 700 }, true);
    f.control.pollModifiers();

    escape.down = true;
    f.control.pollModifiers();
    f.control.pollModifiers();
    EXPECT_TRUE (f.control.isPopupOpen());
    EXPECT_EQ (log.browserToggles, 1) << "once while the key stays down";
    EXPECT_FALSE (log.browserOpen);

    // The release has to be polled as well; without that the key would look held and the next
    // press would go unnoticed.
    escape.down = false;
    f.control.pollModifiers();
    escape.down = true;
    f.control.pollModifiers();
    EXPECT_FALSE (f.control.isPopupOpen());
}

} // namespace
