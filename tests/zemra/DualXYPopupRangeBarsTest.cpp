/*
 * Checks the range bars of the full-size XY pop-up: where their tracks lie, which points hit them,
 * and what a gesture sends on. BarRig opens a pop-up whose panel writes to a WindowLog, so a test
 * acts on the pop-up and then reads the log. A gesture runs press, drag, release; the first two
 * send previews and the release commits. Bars are 0 for X and 1 for Y, while logged axes run to 3,
 * with side B's at 2 and 3.
 */
#include "PopupFixture.h"
#include "WindowPanel.h"
#include "XYControlRig.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::PopupFixture;
using shaper::test::WindowLog;
using Popup = zemra::DualXYControl::Popup;

// A full-size pop-up of a control with pad faces on both sides and a panel holding windows.
struct BarRig
{
    PopupFixture f;
    WindowLog log;

    BarRig (bool withPanel = true, bool ringFace = false)
    {
        const auto pad = zemra::DualXYFace{};
        f.control.setFaces (ringFace ? shaper::test::ringFace() : pad, pad);
        f.control.setCtrlFaces (&pad, &pad);
        // A window from 0.2 to 0.8 leaves room on both sides for an end or the whole window to
        // move.
        for (auto& window : log.windows)
            window = std::pair (0.2f, 0.8f);
        if (withPanel)
            shaper::test::giveWindowPanel (f.control, log);
        f.openLarge ({ 0, 0, 900, 700 }, true);
        zemra::PopupTestAccess::state (f.popup()).animating = false;
    }

    Popup& popup() { return f.popup(); }

    /** The point on bar's track at that many pixels from its origin. */
    juce::Point<float> on (int bar, float pixels)
    {
        // The direction makes one formula serve both bars: on Y, where dirY is -1, 100 pixels
        // along lie 100 above the origin.
        const auto t = popup().rangeBarTrack (bar);
        return { t.originX + t.dirX * pixels, t.originY + t.dirY * pixels };
    }

    float length (int bar) { return popup().rangeBarTrack (bar).length; }
};

TEST (DualXYPopupRangeBars, TracksRunAlongTheSurfaceEdges)
{
    BarRig rig;
    const auto u = rig.popup().layout().surfaceRect();
    // Both tracks take their inset from the surface's width, Y included.
    const float inset = 0.012f * u.getWidth();
    const auto x = rig.popup().rangeBarTrack (0);
    EXPECT_FLOAT_EQ (x.originX, u.getX() + inset);
    EXPECT_FLOAT_EQ (x.originY, rig.popup().layout().rangeXRect().getCentreY());
    EXPECT_FLOAT_EQ (x.length, u.getWidth() - 2.0f * inset);
    const auto y = rig.popup().rangeBarTrack (1);
    EXPECT_FLOAT_EQ (y.originX, rig.popup().layout().rangeYRect().getCentreX());
    EXPECT_FLOAT_EQ (y.originY, u.getY() + inset + y.length) << "Y runs upwards from the bottom";
    EXPECT_EQ (y.dirY, -1.0f);
}

TEST (DualXYPopupRangeBars, OnlyAPadFaceWithAPanelAndAWindowHasBars)
{
    BarRig rig;
    const auto xBar = rig.popup().layout().rangeXRect().getCentre();
    const auto yBar = rig.popup().layout().rangeYRect().getCentre();
    EXPECT_EQ (rig.popup().rangeBarAt (xBar), 0);
    EXPECT_EQ (rig.popup().rangeBarAt (yBar), 1);
    EXPECT_EQ (rig.popup().rangeBarAt (rig.popup().layout().surfaceRect().getCentre()), -1);

    // Takes Y's window away while the pop-up is open; the hit test has to notice without a
    // reopening.
    rig.log.windows[1].reset();
    EXPECT_EQ (rig.popup().rangeBarAt (yBar), -1) << "no control on Y";

    BarRig panelLess (false);
    EXPECT_EQ (panelLess.popup().rangeBarAt (xBar), -1);

    BarRig ring (true, true);
    EXPECT_EQ (ring.popup().rangeBarAt (xBar), -1) << "a ring face";
}

TEST (DualXYPopupRangeBars, APressGrabsAnEndTheWindowOrMovesTheNearerEnd)
{
    struct Case
    {
        const char* name;
        float at; // fraction of the track
        // 1 grabs the low end, 2 the high end and 3 the whole window.
        int mode;
        float low, high;
    };
    // A grab alone moves nothing: 5 pixels below the low end on a 260-pixel track is 0.181, yet
    // the window stays at 0.2 to 0.8. At 0.9 the press is too far out to grab, so the nearer end
    // jumps there.
    const Case cases[] = {
        { "near a", 0.2f - 5.0f / 260.0f, 1, 0.2f, 0.8f },
        { "inside", 0.5f, 3, 0.2f, 0.8f },
        { "beyond b", 0.9f, 2, 0.2f, 0.9f },
    };
    for (const auto& c : cases)
    {
        BarRig rig;
        rig.popup().pressRangeBar (0, rig.on (0, c.at * rig.length (0)));
        EXPECT_EQ (rig.popup().state().activeRange, 0) << c.name;
        EXPECT_EQ (rig.popup().state().activeRangeAxis, 0) << c.name;
        EXPECT_EQ (rig.popup().state().rangeGrab.mode, c.mode) << c.name;
        ASSERT_EQ (rig.log.sets.size(), 1u) << c.name;
        EXPECT_FALSE (rig.log.sets[0].commit) << c.name << ": the press previews";
        EXPECT_NEAR (rig.log.sets[0].low, c.low, 1.0e-5f) << c.name;
        EXPECT_NEAR (rig.log.sets[0].high, c.high, 1.0e-5f) << c.name;
    }
}

TEST (DualXYPopupRangeBars, DragsPreviewAndTheReleaseCommitsOnce)
{
    for (const bool fine : { false, true })
    {
        BarRig rig;
        const float l = rig.length (1);
        // The press at the middle takes the whole window, and dragging to the track's end shifts
        // it by 0.5. Coarse, 0.7 to 1.3 would overrun, so it is held at 0.4 to 1.0 with its width
        // of 0.6 kept. Fine, the shift counts a tenth, 0.05, giving 0.25 to 0.85.
        rig.popup().pressRangeBar (1, rig.on (1, 0.5f * l));
        rig.popup().dragRangeBar (rig.on (1, 0.6f * l), fine);
        rig.popup().dragRangeBar (rig.on (1, l), fine);
        EXPECT_EQ (rig.log.commits(), 0) << "drags never commit";
        rig.popup().releaseRangeBar (rig.on (1, l), fine);
        EXPECT_EQ (rig.log.commits(), 1);
        EXPECT_EQ (rig.popup().state().activeRange, -1);
        const auto& last = rig.log.sets.back();
        EXPECT_TRUE (last.commit);
        EXPECT_EQ (last.axis, 1);
        EXPECT_NEAR (last.low, fine ? 0.25f : 0.4f, 1.0e-5f) << "half the track right: the window stops at 1";
        EXPECT_NEAR (last.high, fine ? 0.85f : 1.0f, 1.0e-5f);
    }
}

TEST (DualXYPopupRangeBars, TheCommandKeyOrAForcedSideBEditsSideBsAxes)
{
    BarRig rig;
    // The key stays held through press and release; bar 0 then stands for axis 0 + 2.
    rig.f.modifiers = juce::ModifierKeys::commandModifier;
    EXPECT_EQ (rig.popup().rangeBarAxis (0), 2);
    rig.popup().pressRangeBar (0, rig.on (0, 100.0f));
    EXPECT_EQ (rig.popup().state().activeRangeAxis, 2) << "CTRL X";
    rig.popup().releaseRangeBar (rig.on (0, 100.0f), false);
    EXPECT_EQ (rig.log.sets.back().axis, 2);

    rig.f.modifiers = {};
    EXPECT_EQ (rig.popup().rangeBarAxis (1), 1);
    rig.popup().selectTab (2);
    EXPECT_EQ (rig.popup().rangeBarAxis (1), 3) << "CTRL Y on a forced side B";
}

TEST (DualXYPopupRangeBars, ADoubleClickResetsAndAClosedPopupCommitsNothing)
{
    BarRig rig;
    rig.popup().resetRangeBar (0);
    ASSERT_EQ (rig.log.resets.size(), 1u);
    EXPECT_EQ (rig.log.resets[0], 0);
    EXPECT_EQ (rig.log.windows[0], std::pair (0.0f, 1.0f));

    rig.popup().pressRangeBar (1, rig.on (1, 120.0f));
    // Closing comes between press and release. The release must still end the gesture, although
    // there is no panel left to commit to.
    rig.f.control.closePopup();
    rig.popup().releaseRangeBar (rig.on (1, 160.0f), false);
    EXPECT_EQ (rig.log.commits(), 0) << "the release finds no panel";
    EXPECT_EQ (rig.popup().state().activeRange, -1);
}

// Pixels of the exact colour inside the area.
int pixelsOf (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour)
{
    // The area is rounded outwards and cut to the image, so no pixel outside it is read. Blended
    // edge pixels do not count, as the colour must match exactly.
    int count = 0;
    const auto box = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

TEST (DualXYPopupRangeBars, BarsAreDrawnInThePopupAccentOverTheSideColumn)
{
    BarRig rig;
    const auto accent = rig.f.control.view().scheme.popupAccent;
    const auto xBar = rig.popup().layout().rangeXRect();
    const auto yBar = rig.popup().layout().rangeYRect();

    const auto image = rig.f.paintPopup();
    EXPECT_GT (pixelsOf (image, xBar, accent), 40) << "the X handles";
    EXPECT_GT (pixelsOf (image, yBar, accent), 40) << "the Y handles";
    // 0.5 lies inside the window and away from both handles. The fill there is a blend, hence
    // lower bounds instead of an exact colour.
    const auto middle = rig.on (0, 0.5f * rig.length (0)).roundToInt();
    const auto window = image.getPixelAt (middle.x, middle.y);
    EXPECT_GT (window.getGreen(), 120) << "the window in the accent";
    EXPECT_GT (window.getBlue(), 120);

    // A press right on the low end grabs it without moving the window, so the drop in accent
    // pixels comes from the handle's new colour.
    rig.popup().pressRangeBar (0, rig.on (0, 0.2f * rig.length (0)));
    const auto grabbed = rig.f.paintPopup();
    EXPECT_LT (pixelsOf (grabbed, xBar, accent), pixelsOf (image, xBar, accent)) << "the grabbed end is lit";

    BarRig ring (true, true);
    EXPECT_EQ (pixelsOf (ring.f.paintPopup(), xBar, accent), 0) << "a ring face has no bars";

    BarRig panelLess (false);
    EXPECT_EQ (pixelsOf (panelLess.f.paintPopup(), xBar, accent), 0) << "nor has a pop-up without a panel";
}

} // namespace
