/*
 * Checks the step and Shift chips, which edit a control's axis settings from its pop-up, in the
 * full-size and the compact form. ChipRig sends gestures as press, drag and release, in that
 * order; the wheel is sent directly. Tests then read the control's configuration record, the chip
 * texts and a count of onConfigCycled calls. Steps and snapping are tied: reaching 0 steps
 * switches snapping off, and a click that switches it on at 0 steps picks a count. On a ring face
 * the two step chips stand for angle and count.
 */
#include "PopupFixture.h"
#include "XYControlRig.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::expectRect;
using shaper::test::PopupFixture;
using Popup = zemra::DualXYControl::Popup;

// Chip indices of axisChips().
constexpr int xSteps = 0, xShift = 1, ySteps = 2, yShift = 3;

// A control showing a pad face, or a ring of the given number of items, in its compact pop-up.
struct ChipRig
{
    PopupFixture f;
    int changes = 0;

    explicit ChipRig (int ringItems = 0, bool fullSize = false)
    {
        // Zero items means a pad face. A ring gets items of its own, because their number sets how
        // far one angle step goes.
        if (ringItems > 0)
        {
            auto ring = shaper::test::ringFace();
            ring.items.clear();
            for (int i = 0; i < ringItems; ++i)
                ring.items.add ("I" + juce::String (i));
            f.control.setFace (ring);
        }
        else
        {
            f.control.setFace (zemra::DualXYFace{});
        }
        // Has to go up once per edit and stay put when an input is ignored.
        f.control.callbacks().onConfigCycled = [this] { ++changes; };
        if (fullSize)
            f.openLarge ({ 0, 0, 900, 700 }, true);
        else
            f.control.openPopupAt ({ 400, 300 }, false);
    }

    Popup& popup() { return f.popup(); }
    // Follows the control's pointer on each call, so after setConfig() it gives the new record.
    // Writing through it sets up a state without a callback.
    zemra::DualXYConfig& config() { return *f.control.view().config; }

    juce::Point<float> centreOf (int chip) { return popup().axisChips()[(std::size_t) chip].area.getCentre(); }

    /** A press on the chip, a drag up by the pixels (down when negative), and the release. */
    void dragChip (int chip, float up)
    {
        // Screen y grows downwards, so an upward drag is a negative shift. A click takes effect at
        // the release, not at the press.
        const auto at = centreOf (chip);
        popup().pressStepChip (chip, at);
        popup().dragStepChip (at.translated (0.0f, -up));
        popup().releaseStepChip();
    }

    void click (int chip) { dragChip (chip, 0.0f); }
};

TEST (DualXYPopupStepChips, ChipsSitInTheStripOfEachForm)
{
    ChipRig full (0, true);
    const auto s = full.popup().layout().chipStripRect();
    // The 20 below is the label's 16 plus a gap of 4, and the 24 is the label plus two such gaps.
    // The second chip follows after 55.85 + 4 = 59.85, and the Y half starts at 135.7 + 10 =
    // 145.7.
    const auto chips = full.popup().axisChips();
    // Pad face: label 16; half = (281.4 - 10) / 2 = 135.7; chip width (135.7 - 24) / 2.
    expectRect (chips[xSteps].area, { s.getX() + 20.0f, s.getY(), 55.85f, s.getHeight() }, "X steps");
    expectRect (chips[xShift].area, { s.getX() + 20.0f + 59.85f, s.getY(), 55.85f, s.getHeight() }, "X shift");
    expectRect (chips[ySteps].area, { s.getX() + 145.7f + 20.0f, s.getY(), 55.85f, s.getHeight() }, "Y steps");
    EXPECT_EQ (chips[yShift].axis, 1);
    EXPECT_TRUE (chips[yShift].shift);
    EXPECT_EQ (full.popup().axisChipAt (chips[ySteps].area.getCentre()), ySteps);
    EXPECT_EQ (full.popup().axisChipAt ({ s.getX() + 2.0f, s.getCentreY() }), -1) << "on the axis label";

    ChipRig compact;
    const auto c = compact.popup().layout().chipStripRect();
    const auto rows = compact.popup().axisChips();
    const float h = (c.getHeight() - 4.0f) / 2.0f;
    // Each compact row keeps 31 pixels for its label. Of the rest, the step chip takes 56 percent
    // and the Shift chip what remains after a gap of 5.
    const float u = c.getWidth() - 31.0f;
    expectRect (rows[xSteps].area, { c.getX() + 31.0f, c.getY(), 0.56f * u, h }, "compact X steps");
    expectRect (rows[yShift].area,
                { c.getX() + 31.0f + 0.56f * u + 5.0f, c.getY() + h + 4.0f, u - 0.56f * u - 5.0f, h },
                "compact Y shift");
}

TEST (DualXYPopupStepChips, AClickSwitchesSnappingOnWithTheAxisStep)
{
    struct Case
    {
        const char* name;
        int ringItems;
        int steps;
        int expected;
        const char* text;
    };
    // At 0 steps the click picks a count: 1 on a pad axis, the number of items, here 5, on a ring.
    // The existing 6 is kept.
    const Case cases[] = {
        { "pad axis at 0 steps", 0, 0, 1, "BINARY" },
        { "ring angle of 5 items", 5, 0, 5, "STEPS: 5" },
        { "steps kept when there are some", 0, 6, 6, "STEPS: 6" },
    };
    for (const auto& c : cases)
    {
        ChipRig rig (c.ringItems);
        // References into the live record, so the checks below see what the click wrote.
        int& steps = c.ringItems > 0 ? rig.config().angleSteps : rig.config().stepsX;
        bool& snap = c.ringItems > 0 ? rig.config().snapAngle : rig.config().snapX;
        steps = c.steps;
        rig.click (xSteps);
        EXPECT_TRUE (snap) << c.name;
        EXPECT_EQ (steps, c.expected) << c.name;
        EXPECT_EQ (rig.popup().stepText (0), juce::String (c.text)) << c.name;
        EXPECT_EQ (rig.changes, 1) << c.name;

        rig.click (xSteps);
        EXPECT_FALSE (snap) << c.name << ": a second click switches it off";
        EXPECT_EQ (rig.popup().stepText (0), "SMOOTH") << c.name;
    }
}

TEST (DualXYPopupStepChips, DraggingUpAddsAStepPerTwelvePixels)
{
    struct Case
    {
        const char* name;
        int ringItems;
        bool snap;
        int steps;
        float up;
        int expected;
        bool snapAfter;
    };
    // The distance over 12 is rounded to whole steps: 100 / 12 = 8.3 adds 8 and gives 16, while 4
    // / 12 = 0.3 adds none. -200 / 12 is about -17, which would take 8 below zero, so it stops at
    // 0 and snapping goes off. On the ring of 4 items the range ends at 5 * 4 = 20.
    const Case cases[] = {
        { "pad up 100 from 8", 0, true, 8, 100.0f, 16, true },
        { "pad down 200 from 8: smooth", 0, true, 8, -200.0f, 0, false },
        { "ring angle of 4 items up 30 from 8: the top of 4..20", 4, true, 8, 30.0f, 20, true },
        { "not snapping: nothing", 0, false, 8, 100.0f, 8, false },
        { "a 4-pixel drag rounds to no step", 0, true, 8, 4.0f, 8, true },
    };
    for (const auto& c : cases)
    {
        ChipRig rig (c.ringItems);
        int& steps = c.ringItems > 0 ? rig.config().angleSteps : rig.config().stepsX;
        bool& snap = c.ringItems > 0 ? rig.config().snapAngle : rig.config().snapX;
        snap = c.snap;
        steps = c.steps;
        rig.dragChip (xSteps, c.up);
        EXPECT_EQ (steps, c.expected) << c.name;
        EXPECT_EQ (snap, c.snapAfter) << c.name << ": the release after a drag changes nothing";
        // The gesture ends even where the drag was ignored.
        EXPECT_EQ (rig.popup().state().pressedStepChip, -1) << c.name;
    }
}

TEST (DualXYPopupStepChips, TwoPixelsStillClickFourDoNot)
{
    ChipRig rig;
    rig.config().snapY = false;
    rig.dragChip (ySteps, 2.0f);
    EXPECT_TRUE (rig.config().snapY) << "a 2-pixel drag is a click";

    // Snapping is on from the click before, and a second click would switch it off; that it stays
    // on shows the drag cancelled the click. The distance also rounds to no step, so the default 8
    // remains.
    rig.dragChip (ySteps, -4.0f);
    EXPECT_TRUE (rig.config().snapY) << "4 pixels: the release does not click";
    EXPECT_EQ (rig.config().stepsY, 8);
}

TEST (DualXYPopupStepChips, TheWheelStepsAgainstItsDirection)
{
    ChipRig rig;
    rig.config().snapX = true;
    // A positive deltaY takes one step away. The size of the delta does not scale the step: 0.25
    // moves one here, as -1.0 does in the ring test.
    juce::MouseWheelDetails up{};
    up.deltaY = 0.25f;
    rig.popup().wheelStepChip (xSteps, up);
    EXPECT_EQ (rig.config().stepsX, 7) << "one notch up from 8";

    rig.config().stepsX = 1;
    rig.popup().wheelStepChip (xSteps, up);
    EXPECT_EQ (rig.config().stepsX, 0);
    EXPECT_FALSE (rig.config().snapX) << "0 steps is smooth";

    // A drag on a smooth axis does nothing, but the wheel goes from 0 to 1 and switches snapping
    // on.
    juce::MouseWheelDetails down{};
    down.deltaY = -0.25f;
    rig.popup().wheelStepChip (xSteps, down);
    EXPECT_EQ (rig.config().stepsX, 1);
    EXPECT_TRUE (rig.config().snapX) << "the wheel works on a smooth axis too";

    // Noted beforehand, so the check holds whatever role a fresh record has.
    const int before = rig.changes;
    const int role = rig.config().shiftX;
    rig.popup().wheelStepChip (xShift, up);
    EXPECT_EQ (rig.config().shiftX, role) << "the Shift chip ignores the wheel";
    EXPECT_EQ (rig.changes, before);
}

TEST (DualXYPopupStepChips, TheShiftChipCyclesItsRole)
{
    for (const bool fullSize : { true, false })
    {
        ChipRig rig (0, fullSize);
        // 0 is off, 1 inverts and 2 locks; starting at 0 lines the texts up with i.
        rig.config().shiftY = 0;
        const char* fullTexts[] = { "SHIFT OFF", "SHIFT INV", "SHIFT LOCK", "SHIFT OFF" };
        const char* compactTexts[] = { "SHIFT: OFF", "SHIFT: INVERT", "SHIFT: LOCK", "SHIFT: OFF" };
        for (int i = 0; i < 4; ++i)
        {
            // Checked before the click, so the fourth round sees the role after three clicks, back
            // at 0.
            EXPECT_EQ (rig.config().shiftY, i % 3);
            EXPECT_EQ (rig.popup().axisChipCaption (yShift), juce::String ((fullSize ? fullTexts : compactTexts)[i]))
                << fullSize << " " << i;
            rig.click (yShift);
        }
        EXPECT_EQ (rig.changes, 4);
    }

    ChipRig full (0, true);
    full.config().snapX = true;
    full.config().stepsX = 12;
    EXPECT_EQ (full.popup().axisChipCaption (xSteps), "STEPS 12") << "no colon on the full-size chip";
}

TEST (DualXYPopupStepChips, AChangeReachesEveryControlSharingTheRecord)
{
    // Declared before both controls and so destroyed after them, as they point to it without
    // owning it.
    zemra::DualXYConfig shared;
    ChipRig rig;
    zemra::DualXYControl other;
    // The pop-up is already open here; its chips have to edit the new record, not the one in use
    // at opening.
    rig.f.control.setConfig (&shared);
    other.setConfig (&shared);

    rig.click (xSteps);
    EXPECT_TRUE (other.view().config->snapX);
    EXPECT_EQ (other.view().config->stepsX, 8);
    EXPECT_EQ (rig.changes, 1) << "the pop-up's own control is told";
}

TEST (DualXYPopupStepChips, ActiveChipsAreFilledFullSize)
{
    ChipRig rig (0, true);
    zemra::PopupTestAccess::state (rig.popup()).animating = false;
    const auto& scheme = rig.f.control.view().scheme;
    rig.config().snapX = true;
    rig.config().shiftY = 0;
    const auto image = rig.f.paintPopup();
    const auto probe = [&image, &rig] (int chip)
    {
        const auto area = rig.popup().axisChips()[(std::size_t) chip].area;
        return shaper::test::pixelAt (image, juce::roundToInt (area.getX() + 4.0f),
                                      juce::roundToInt (area.getY() + 5.0f));
    };
    // The accent at alpha 56 over the pop-up's translucent body, as the renderer blends them.
    auto reference = shaper::test::blankImage (1, 1);
    {
        // Blending the same layers in the same order on one pixel allows an exact comparison. The
        // block ends the Graphics before the pixel is read.
        juce::Graphics g (reference);
        g.fillAll (scheme.background.withAlpha (static_cast<juce::uint8> (224)));
        g.fillAll (scheme.accent.withAlpha (static_cast<juce::uint8> (56)));
    }
    EXPECT_EQ (probe (xSteps), shaper::test::pixelAt (reference, 0, 0)) << "snapping";
    EXPECT_EQ (probe (yShift), scheme.popupShade.getARGB()) << "Shift off";
}

TEST (DualXYPopupStepChips, ARingFaceShowsItsAngleAndCount)
{
    ChipRig rig (3);
    auto& config = rig.config();
    config.snapCount = true;
    config.countSteps = 32;
    juce::MouseWheelDetails down{};
    down.deltaY = -1.0f;
    rig.popup().wheelStepChip (ySteps, down);
    EXPECT_EQ (config.countSteps, 32) << "the count stops at 32";
    rig.click (ySteps);
    EXPECT_FALSE (config.snapCount) << "the second axis of a ring is its count";

    config.snapAngle = true;
    config.angleSteps = 6;
    rig.popup().wheelStepChip (xSteps, down);
    EXPECT_EQ (config.angleSteps, 9) << "the angle moves by the 3 items";
    // Two more turns go from 9 over 12 to 15, which is 5 times the 3 items.
    rig.popup().wheelStepChip (xSteps, down);
    rig.popup().wheelStepChip (xSteps, down);
    EXPECT_EQ (config.angleSteps, 15) << "up to 5 turns of the items";
    EXPECT_FALSE (config.snapX) << "the pad axes are left alone";
}

TEST (DualXYPopupStepChips, ActiveChipsAreBrightenedInTheCompactPopup)
{
    ChipRig rig;
    zemra::PopupTestAccess::state (rig.popup()).animating = false;
    const auto& scheme = rig.f.control.view().scheme;
    rig.config().snapY = true;
    // snapX is left at its default, off, which the last check relies on.
    rig.config().shiftX = 0;
    const auto image = rig.f.paintPopup();
    const auto probe = [&image, &rig] (int chip)
    {
        const auto area = rig.popup().axisChips()[(std::size_t) chip].area;
        return shaper::test::pixelAt (image, juce::roundToInt (area.getX() + 4.0f),
                                      juce::roundToInt (area.getY() + 4.0f));
    };
    // The compact form marks an active chip by lightening the background, not with the accent.
    EXPECT_EQ (probe (ySteps), Popup::brightened (scheme.background, 0.05f).getARGB()) << "snapping";
    EXPECT_EQ (probe (xShift), scheme.background.getARGB()) << "Shift off";
    EXPECT_EQ (probe (xSteps), scheme.background.getARGB()) << "smooth";
}

} // namespace
