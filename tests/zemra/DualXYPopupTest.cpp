/*
 * Exercises an XY control's pop-up from opening to closing and compares its state, layout, pixels
 * and callbacks with fixed numbers. A test that needs a pop-up builds its own PopupFixture, fills
 * in callbacks and setup, opens through the control, then reads the state and layout or paints
 * into an image. Modifier keys and pointer are fields of the fixture, so a test changes them and
 * calls pollModifiers() to see the reaction. Expected positions rest on the fixture's default 900
 * by 700 host and its 175 pixel square control at (10, 10).
 */
#include "PopupFixture.h"

#include "editor/XYControlClock.h"
#include "scope/RenderClock.h"

#include <gtest/gtest.h>

namespace
{
using shaper::test::expectRect;
using shaper::test::leftButton;
using shaper::test::PopupFixture;
using shaper::test::rightButton;
using shaper::test::toggleChips;
using Popup = zemra::DualXYControl::Popup;

// One way of opening the pop-up and the size it must get. The compact heights add up as 317, plus
// 26 for an action row, plus 26 for each chip row when there are chips: 2 rows give 317 + 52 =
// 369, and 3 rows give 395.
struct OpenCase
{
    const char* name;
    int mainChips; // -1: no chip provider
    int altChips;
    // Written to popupSetup().chipsSurface. With 11 chips a value of 5 still expects only 3 rows
    // compact and 4 expanded, so it does not act as a plain lower bound.
    int minimumRows;
    bool expanded;
    bool actions;
    bool hasChips;
    // Stays 1 when hasChips is false, although the height then includes no chip row: 317, or 343
    // with the action row.
    int rows;
    int width, height;
};

TEST (DualXYPopupOpening, ChipRowsAndDesignSizeFollowTheChipsOfBothFaces)
{
    const OpenCase cases[] = {
        { "7 ALT and 2 MAIN chips", 2, 7, 0, false, false, true, 2, 265, 369 },
        { "no chip provider", -1, -1, 0, false, false, false, 1, 265, 317 },
        { "no chips, action row", -1, -1, 0, false, true, false, 1, 265, 343 },
        { "empty lists, one reserved row", 0, 0, 1, false, false, true, 1, 265, 343 },
        { "11 chips compact, 5 rows reserved", 11, 0, 5, false, false, true, 3, 265, 395 },
        { "11 chips expanded, 5 rows reserved", 11, 0, 5, true, false, true, 4, 900, 700 },
    };
    for (const auto& c : cases)
    {
        PopupFixture f;
        // The lambda holds its own copy of the case. A count of -1 leaves the provider unset,
        // which differs from a provider returning empty lists: the case with two empty lists and
        // one reserved row expects hasChips.
        if (c.mainChips >= 0)
            f.control.callbacks().chipsProvider = [c] (int face)
            { return toggleChips (face == 1 ? c.altChips : c.mainChips); };
        f.control.popupSetup().chipsSurface = c.minimumRows;
        if (c.actions)
            f.control.popupSetup().actions.push_back ({ "ONE", {}, false });
        if (c.expanded)
            f.openLarge ({ 0, 0, 900, 700 }, false);
        else
            f.control.openPopupAt ({ 450, 350 }, false);

        ASSERT_TRUE (f.control.isPopupOpen()) << c.name;
        EXPECT_EQ (f.popup().state().large, c.expanded) << c.name;
        EXPECT_EQ (f.popup().state().hasChips, c.hasChips) << c.name;
        EXPECT_EQ (f.popup().state().chipRows, c.rows) << c.name;
        EXPECT_EQ (f.popup().getWidth(), c.width) << c.name;
        EXPECT_EQ (f.popup().getHeight(), c.height) << c.name;
    }
}

TEST (DualXYPopupRegions, CompactPopupOfTwoChipRows)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int face) { return toggleChips (face == 1 ? 7 : 2); };
    f.control.openPopupAt ({ 450, 350 }, false);

    ASSERT_EQ (f.popup().getHeight(), 369);
    expectRect (f.popup().layout().surfaceRect(), { 0, 0, 265, 265 }, "surface");
    // The strip spans 265 - 2 * 6 = 253 across and ends at 322 + 42 = 364, 5 pixels above the
    // pop-up's lower edge.
    expectRect (f.popup().layout().chipStripRect(), { 6, 322, 253, 42 }, "chip strip");
    EXPECT_EQ (f.popup().layout().actionRowRect().getHeight(), 0.0f);
    EXPECT_TRUE (f.control.popupRegions().empty()) << "a compact pop-up reports no regions";
}

TEST (DualXYPopupRegions, FullSizePopupOf900By700)
{
    PopupFixture f;
    f.openLarge ({ 0, 0, 900, 700 }, true);
    auto& popup = f.popup();

    ASSERT_TRUE (popup.state().fullSize);
    // The rectangles below share edges, so changing one number moves others. The surface side is
    // 281.4 less the 14 pixels of a range strip, the side column starts 20 right of 281.4, and
    // config, help and chip strip all end at y = 355.4, 10 above the lower area.
    EXPECT_NEAR (popup.layout().fullSizeSide(), 281.4f, 1.0e-3f);
    EXPECT_NEAR (popup.layout().lowerAreaTop(), 365.4f, 1.0e-3f);
    EXPECT_NEAR (popup.layout().sideColumnLeft(), 301.4f, 1.0e-3f);
    expectRect (popup.layout().surfaceRect(), { 22, 38, 267.4f, 267.4f }, "surface");
    expectRect (popup.layout().rangeXRect(), { 22, 305.4f, 267.4f, 14 }, "range X");
    expectRect (popup.layout().rangeYRect(), { 8, 38, 14, 267.4f }, "range Y");
    expectRect (popup.layout().configRect(), { 301.4f, 38, 590.6f, 317.4f }, "config");
    expectRect (popup.layout().helpRect(), { 301.4f, 245.4f, 590.6f, 110 }, "help");
    expectRect (popup.layout().chipStripRect(), { 8, 327.4f, 281.4f, 28 }, "chip strip");
    expectRect (popup.layout().closeButtonRect(), { 870, 4, 22, 22 }, "close");
    EXPECT_TRUE (popup.layout().schemeRect().isEmpty());

    const auto regions = f.control.popupRegions();
    // Stops the test before the loop below could index past the end. The last entry is checked
    // through back(), so further regions may lie between the named seven and the tabs.
    ASSERT_GE (regions.size(), 7u);
    const char* firstKeys[] = { "padPopup.surface", "padPopup.rangeX", "padPopup.rangeY",   "padPopup.controls",
                                "padPopup.config",  "padPopup.help",   "padPopup.chipStrip" };
    for (std::size_t i = 0; i < std::size (firstKeys); ++i)
        EXPECT_EQ (regions[i].name, juce::String (firstKeys[i])) << i;
    EXPECT_EQ (regions[0].bounds, juce::Rectangle<float> (22, 38, 267, 267)) << "rounded to whole pixels";
    EXPECT_EQ (regions.back().name, juce::String ("padPopup.faceTabs"));
}

TEST (DualXYPopupRegions, SmallFullSizePopupKeepsTheLeastSurfaceAndTabsFollowTheSides)
{
    PopupFixture f;
    f.control.setFace (zemra::DualXYFace{});
    f.openLarge ({ 0, 0, 221, 400 }, true);

    EXPECT_EQ (f.popup().layout().surfaceRect().getWidth(), 106.0f);
    EXPECT_EQ (f.popup().layout().faceTabsRect().getWidth(), 154.0f) << "two tabs for a single-face side A";
    // The probes are offsets from x = 70: 73 hits the first tab, 81 the second and 76 neither, so
    // the gap lies somewhere between 73 and 81 and yields -1.
    EXPECT_EQ (f.popup().layout().faceTabAt ({ 70.0f + 73.0f, 10.0f }), 0);
    EXPECT_EQ (f.popup().layout().faceTabAt ({ 70.0f + 81.0f, 10.0f }), 1);
    EXPECT_EQ (f.popup().layout().faceTabAt ({ 70.0f + 76.0f, 10.0f }), -1) << "the gap between the tabs";
}

TEST (DualXYPopupOpening, PlacementByAnchorFlagsAndScale)
{
    {
        PopupFixture f;
        // Centred on x = 880, a pop-up 265 wide would reach past x = 1012, so it is pushed left
        // until its right edge meets the host's.
        f.control.openPopupAt ({ 880, 100 }, false);
        EXPECT_EQ (f.popup().getRight(), 900) << "flush with the host's right edge";
        EXPECT_EQ (f.popup().getY(), 0);
    }
    {
        PopupFixture f (200, 200);
        f.control.openPopupAt ({ 100, 100 }, false);
        EXPECT_EQ (f.popup().getPosition(), juce::Point<int> (0, 0)) << "a host smaller than the pop-up";
    }
    {
        PopupFixture f;
        f.control.setPopupOption();
        f.control.openPopupAt ({ 450, 350 }, false);
        EXPECT_EQ (f.popup().getPosition(), juce::Point<int> (0, 700 - 317)) << "docked bottom-left";
    }
    {
        PopupFixture f;
        f.control.popupSetup().popupFlags[0] = true;
        f.control.openPopupAt ({ 450, 350 }, false);
        // The control's bottom is at 10 + 175 = 185, so the conditional yields 185 - 317 = -132.
        // This alignment is not pushed back into the host: the pop-up starts above its top edge.
        EXPECT_EQ (f.popup().getPosition(), juce::Point<int> (10, 185 - 317 < 0 ? 185 - 317 : 0))
            << "aligned with the control's left and bottom";
    }
    // The display scale follows the control's transform but is held to 0.25 to 4: 0.2 rises to
    // 0.25, 8 falls to 4, and 2 passes unchanged.
    for (const auto& [scale, expected] : { std::pair{ 0.2f, 0.25f }, std::pair{ 8.0f, 4.0f }, std::pair{ 2.0f, 2.0f } })
    {
        PopupFixture f;
        f.control.setTransform (juce::AffineTransform::scale (scale));
        f.control.openPopupAt ({ 0, 0 }, false);
        EXPECT_FLOAT_EQ (f.popup().displayScale(), expected) << scale;
    }
}

TEST (DualXYPopupOpening, AreaDecidesTheFormAndSingleFaceSidesOpenOnMain)
{
    PopupFixture f;
    f.control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 600, 500); };
    // The last argument is the area to open beside. One without width does not count, so the
    // provider's rectangle decides and the large form is used. The 40 by 40 area further down wins
    // over the provider and gives the compact form at y = 300 + 40.
    f.control.openPopup ({ 0, 0 }, true, nullptr, { 100, 100, 0, 40 });
    EXPECT_TRUE (f.popup().state().large) << "an area of width 0";
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 1);
    f.control.openPopup ({ 0, 0 }, true, nullptr, { 300, 300, 40, 40 });
    EXPECT_FALSE (f.popup().state().large) << "an area of positive size";
    EXPECT_EQ (f.popup().getY(), 340) << "beside the area: below it";

    f.control.setFace (zemra::DualXYFace{});
    f.control.openPopupAt ({ 0, 0 }, true);
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 0) << "a single-face side opens on MAIN";
}

struct PlaceCase
{
    const char* name;
    juce::Rectangle<int> anchor;
    juce::Rectangle<int> expected;
};

// The expected boxes are centred on the anchor along the side they touch, then kept inside the
// container: an anchor at x = 150 with width 100 has its centre at 200, so a box 100 wide starts
// at 150.
TEST (DualXYPopupPlacement, BesideTheAnchorFirstWithoutOverlap)
{
    const juce::Rectangle<int> container (0, 0, 400, 300);
    // With the wide anchor no side is free. Going left gives x = 60 - 100 = -40, which is pushed
    // to 0 and covers 40 columns of the anchor, while the other sides would overlap with the whole
    // box, so left wins. In the last case all four overlap equally and the first choice, below,
    // stays, with y pushed up from 300 to 220.
    const PlaceCase cases[] = {
        { "below", { 150, 50, 100, 20 }, { 150, 70, 100, 80 } },
        { "bottom edge: above", { 150, 270, 100, 30 }, { 150, 190, 100, 80 } },
        { "no room above or below: right", { 150, 0, 100, 300 }, { 250, 110, 100, 80 } },
        { "wide anchor: left", { 60, 0, 340, 300 }, { 0, 110, 100, 80 } },
        { "everything overlaps: least overlap", { 0, 0, 400, 300 }, { 150, 220, 100, 80 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Popup::placeBeside ({ 100, 80 }, c.anchor, container), c.expected) << c.name;
}

TEST (DualXYPopupDismiss, RightPressInstallsTheOutsideListenerAndOutsidePressesClose)
{
    PopupFixture f;
    juce::Component sibling, keeper, ownerArea, insideOwner;
    for (auto* c : { &sibling, &keeper, &ownerArea })
        f.host.addAndMakeVisible (c);
    ownerArea.addAndMakeVisible (insideOwner);
    f.control.setInteractive();
    f.control.popupSetup().popupOwner = &ownerArea;
    f.control.popupSetup().keepsPopupOpen = [&keeper] (const juce::Component* c) { return c == &keeper; };

    f.control.mouseDown (f.onControl ({ 80, 80 }, rightButton).press());
    ASSERT_TRUE (f.control.isPopupOpen());
    EXPECT_TRUE (f.popup().state().dismissInstalled);
    EXPECT_TRUE (f.popup().state().dismissOnOutsidePress);

    const auto pressOn = [] (juce::Component& c) {
        return shaper::test::MouseScript{ c, { 1, 1 }, leftButton }.press();
    };
    // The element type is spelled out because the pointers have different types, from which a
    // plain braced list could not deduce one.
    for (auto* kept : std::initializer_list<juce::Component*>{ &f.popup(), &f.control, &insideOwner, &keeper })
        zemra::PopupTestAccess::dismiss (f.popup()).mouseDown (pressOn (*kept));
    EXPECT_TRUE (f.control.isPopupOpen()) << "the pop-up, its control, inside its popup owner, a kept component";

    zemra::PopupTestAccess::dismiss (f.popup()).mouseDown (pressOn (sibling));
    EXPECT_FALSE (f.control.isPopupOpen());
    EXPECT_FALSE (f.popup().state().dismissInstalled);
    f.control.closePopup();
    EXPECT_FALSE (f.control.isPopupOpen()) << "closing twice is harmless";

    const auto press = pressOn (f.control);
    f.control.openPopup ({ 0, 0 }, false, &press, {});
    EXPECT_FALSE (f.popup().state().dismissInstalled) << "an opening with a press event asks for no listener";
}

// The press goes to the small control and starts a drag in the pop-up it opens. The later events
// still arrive at the control, yet they must move and end the pop-up's drag.
TEST (DualXYPopupHandOver, LeftPressOnANonInteractiveControlDragsThePopupHandle)
{
    PopupFixture f;
    int begins = 0, ends = 0;
    std::vector<juce::Point<float>> moves;
    f.control.callbacks().onGestureBegin = [&] { ++begins; };
    f.control.callbacks().onGestureEnd = [&] { ++ends; };
    f.control.callbacks().onMainMoved = [&] (float x, float y) { moves.push_back ({ x, y }); };
    f.control.options().ownConfig.speed.enabled = false;

    // The pop-up opens centred on the press, so the press lands on the middle of its square.
    const auto press = f.onControl ({ 87, 87 });
    f.control.mouseDown (press.press());
    ASSERT_TRUE (f.control.isPopupOpen());
    EXPECT_FALSE (f.popup().state().dismissInstalled) << "a handed-over press installs no listener";
    EXPECT_EQ (begins, 1);
    EXPECT_TRUE (f.popup().state().surfaceDrag.active);

    // 26.5 of 265 pixels is a tenth of the side, and a tenth of a range from -1 to 1 is 0.2,
    // counted from a start at 0.
    f.control.mouseDrag (press.event ({ 87 + 26.5f, 87 }, leftButton));
    ASSERT_FALSE (moves.empty());
    EXPECT_NEAR (moves.back().x, 0.2f, 1.0e-4f) << "26.5 px of a 265 px bipolar square";
    EXPECT_NEAR (moves.back().y, 0.0f, 1.0e-4f);

    f.control.mouseUp (press.event ({ 87 + 26.5f, 87 }, {}));
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (f.popup().state().surfaceDrag.active);
}

// One begin must get exactly one end, although three things could send it: the first close, the
// late release and the second close.
TEST (DualXYPopupClosing, CloseEndsARunningSurfaceDragOnce)
{
    PopupFixture f;
    int begins = 0, ends = 0;
    f.control.callbacks().onGestureBegin = [&] { ++begins; };
    f.control.callbacks().onGestureEnd = [&] { ++ends; };
    f.control.openPopupAt ({ 450, 350 }, false);
    const auto press = f.onPopup ({ 100, 100 });
    f.popup().mouseDown (press.press());
    ASSERT_TRUE (f.popup().state().surfaceDrag.active);
    ASSERT_EQ (begins, 1);

    f.control.closePopup();
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (f.control.view().sideLatched);
    f.popup().mouseUp (press.event ({ 100, 100 }, {}));
    f.control.closePopup();
    EXPECT_EQ (ends, 1) << "the later release and a second close end nothing";
}

TEST (DualXYPopupPaint, OpeningZoomGrowsTheSurfaceAboutItsCentre)
{
    PopupFixture f;
    f.control.openPopupAt ({ 450, 350 }, false);
    auto& popup = f.popup();

    // Sets the progress directly, without a clock. Both expected zooms fit the eased curve 0.42 +
    // 0.58 * (1 - (1 - p)^3): at p = 0.5 that is 0.42 + 0.58 * 0.875 = 0.9275.
    zemra::PopupTestAccess::state (popup).openProgress = 0.0;
    EXPECT_NEAR (popup.openingZoom(), 0.42, 1.0e-9);
    zemra::PopupTestAccess::state (popup).openProgress = 0.5;
    EXPECT_NEAR (popup.openingZoom(), 0.9275, 1.0e-9);
    expectRect (popup.layout().zoomedSurfaceRect(),
                { 132.5f - 0.9275f * 132.5f, 132.5f - 0.9275f * 132.5f, 0.9275f * 265, 0.9275f * 265 },
                "surface at 92.75 %");

    // The zoomed square starts at 132.5 * (1 - 0.9275) = 9.6, so column 8 lies outside it and
    // column 11 inside, clear of the blended edge.
    auto image = f.paintPopup();
    EXPECT_EQ (shaper::test::alphaAt (image, 8, 132), 0) << "outside the zoomed surface";
    EXPECT_GE (shaper::test::alphaAt (image, 11, 132), 224) << "inside it";

    zemra::PopupTestAccess::state (popup).openProgress = 1.0;
    zemra::PopupTestAccess::state (popup).animating = false;
    image = f.paintPopup();
    EXPECT_GE (shaper::test::alphaAt (image, 1, 132), 224) << "full size once the zoom ended";
}

// Two probes in one column near the right edge tell the zones apart: alpha 255 at y = 100 and 224
// at y = 300. The last check compares all four channels, so the upper zone is the plain background
// colour.
TEST (DualXYPopupPaint, TallFullSizeFrameIsOpaqueAboveItsSquareLayout)
{
    PopupFixture f (600, 800);
    f.openLarge ({ 0, 0, 600, 800 }, true);
    const auto image = f.paintPopup();
    EXPECT_EQ (shaper::test::alphaAt (image, 596, 100), 255);
    EXPECT_EQ (shaper::test::alphaAt (image, 596, 300), 224);
    EXPECT_EQ (shaper::test::pixelAt (image, 596, 100), f.control.view().scheme.background.getARGB());
}

TEST (DualXYPopupAnimation, FadesInOverTheFirstTicksThenDropsTo30Fps)
{
    // Declared before the fixture, so the clock outlives the control attached to it.
    scope::kit::RenderClock clock;
    PopupFixture f;
    shaper::ui::XYControlClock::attach (f.control, clock);
    f.control.openPopupAt ({ 450, 350 }, false);
    f.pointAtPopup();
    ASSERT_TRUE (f.popup().state().animating);
    EXPECT_EQ (f.popup().getAlpha(), 0.0f);
    EXPECT_EQ (f.control.renderClockFps(), 60.0);

    // A component keeps its alpha as a byte: 0.5 is 128 of 255.
    f.control.renderClockTick (28.0);
    EXPECT_EQ (juce::roundToInt (f.popup().getAlpha() * 255.0f), 128);
    EXPECT_TRUE (f.popup().state().animating);

    f.control.renderClockTick (112.0);
    EXPECT_FLOAT_EQ (f.popup().getAlpha(), 1.0f);
    EXPECT_FALSE (f.popup().state().animating);
    EXPECT_EQ (f.control.renderClockFps(), 30.0);
    EXPECT_TRUE (f.control.isPopupOpen());
}

TEST (DualXYPopupClosing, CompactPopupClosesWhenThePointerLeavesWithoutModifiers)
{
    PopupFixture f;
    f.control.openPopupAt ({ 450, 350 }, false);
    f.pointAtPopup();
    f.control.pollModifiers();
    EXPECT_TRUE (f.control.isPopupOpen()) << "the pointer is over it";

    f.pointer = { 5, 690 };
    f.modifiers = juce::ModifierKeys::shiftModifier;
    f.control.pollModifiers();
    EXPECT_TRUE (f.control.isPopupOpen()) << "Shift is held";

    f.modifiers = {};
    f.control.pollModifiers();
    EXPECT_FALSE (f.control.isPopupOpen());
}

} // namespace

namespace
{
TEST (DualXYPopupChipCache, PaintingAsksTheProviderOncePerChange)
{
    PopupFixture f;
    int calls = 0;
    f.control.callbacks().chipsProvider = [&calls] (int)
    {
        ++calls;
        return toggleChips (3);
    };
    f.control.openPopupAt ({ 450, 350 }, false);
    f.paintPopup();
    // Opening asks the provider too, as the size depends on the chips of both faces, so the total
    // so far serves as a baseline.
    const int afterFirstPaint = calls;
    f.paintPopup();
    EXPECT_EQ (calls, afterFirstPaint) << "the second paint reuses the cached chips";

    f.control.contentChanged();
    f.paintPopup();
    f.paintPopup();
    EXPECT_EQ (calls, afterFirstPaint + 1) << "a content change rebuilds the cache once";

    f.popup().showFace (1);
    f.paintPopup();
    EXPECT_EQ (f.popup().state().chipCacheFace, 1);
    EXPECT_EQ (calls, afterFirstPaint + 2) << "another face rebuilds it";
}

TEST (DualXYPopupOpening, FitToAreaFollowsTheProvidersArea)
{
    PopupFixture f;
    // The provider captures this variable by reference, so assigning to it changes the next
    // answer. The pop-up takes it up through fitPopupToArea(), which leaves a closed one at its
    // last bounds.
    juce::Rectangle<int> area (0, 0, 600, 500);
    f.control.popupSetup().areaProvider = [&area] { return area; };
    f.control.openPopupAt ({ 0, 0 }, false);
    ASSERT_EQ (f.popup().getBounds(), area);

    area = { 40, 30, 700, 560 };
    f.control.fitPopupToArea();
    EXPECT_EQ (f.popup().getBounds(), area);

    f.control.closePopup();
    area = { 0, 0, 100, 100 };
    f.control.fitPopupToArea();
    EXPECT_EQ (f.popup().getBounds(), juce::Rectangle<int> (40, 30, 700, 560)) << "a closed pop-up stays";
}
} // namespace

namespace
{
// The face shown is Alt combined with swappedSides by exclusive or: Alt alone gives 1, Alt with
// swapped sides 0, and no key with swapped sides 1. Despite their names, altAtOpen and shiftAtOpen
// follow the latest poll, not just the moment of opening.
TEST (DualXYPopupPoll, OpenPopupFollowsAltAndShift)
{
    PopupFixture f;
    f.control.openPopupAt ({ 450, 350 }, false);
    f.pointAtPopup();
    ASSERT_EQ (f.popup().state().surfaceDrag.face, 0);

    f.modifiers = juce::ModifierKeys::altModifier;
    f.control.pollModifiers();
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 1) << "Alt shows the ALT face";
    EXPECT_TRUE (f.popup().state().altAtOpen);
    EXPECT_TRUE (f.popup().state().surfaceDrag.ring);

    f.modifiers = juce::ModifierKeys::shiftModifier;
    f.control.pollModifiers();
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 0);
    EXPECT_TRUE (f.popup().state().shiftAtOpen);
    EXPECT_TRUE (f.control.isPopupOpen()) << "Shift keeps it open";

    f.control.options().swappedSides = true;
    f.modifiers = juce::ModifierKeys::altModifier;
    f.control.pollModifiers();
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 0) << "swapped sides invert Alt";
    EXPECT_FALSE (f.popup().state().shiftAtOpen);
    f.modifiers = {};
    f.control.pollModifiers();
    EXPECT_EQ (f.popup().state().surfaceDrag.face, 1);
}

TEST (DualXYPopupPaint, CompactChipStripShowsTogglesAndSliderValues)
{
    PopupFixture f;
    f.control.callbacks().chipsProvider = [] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        zemra::DualXYControl::ToggleChip on;
        on.label = "ON";
        on.isOn = [] { return true; };
        on.setOn = [] (bool) {};
        chips.push_back (std::move (on));
        zemra::DualXYControl::ToggleChip slider;
        slider.label = "HALF";
        slider.getValue = [] { return 0.5f; };
        chips.push_back (std::move (slider));
        return chips;
    };
    f.control.openPopupAt ({ 450, 350 }, false);
    const auto rects = f.popup().layout().chipRects (2);
    const auto image = f.paintPopup();
    const auto& scheme = f.control.view().scheme;
    // Moves a channel towards 255 by dividing its distance from 255 by 1.05: 45 has the distance
    // 210, which becomes 200, so the result is 55.
    const auto lifted = [] (juce::uint8 c)
    { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255 - c) / 1.05f)); };
    const auto onFill = juce::Colour (lifted (scheme.background.getRed()), lifted (scheme.background.getGreen()),
                                      lifted (scheme.background.getBlue()));

    const auto at = [&image] (juce::Point<float> p)
    { return shaper::test::pixelAt (image, juce::roundToInt (p.x), juce::roundToInt (p.y)); };
    EXPECT_EQ (at (rects[0].getTopLeft() + juce::Point<float> (4, 4)), onFill.getARGB()) << "a toggle that is on";
    const auto slider = rects[1];
    EXPECT_EQ (at ({ slider.getRight() - 4, slider.getY() + 4 }), scheme.background.getARGB()) << "past the value";
    EXPECT_NE (at ({ slider.getX() + 4, slider.getY() + 4 }), scheme.background.getARGB()) << "under the value bar";
    // The right edge is exclusive, so this pixel is already outside the slider chip. Shifting the
    // ARGB value by 24 leaves its alpha.
    EXPECT_EQ (at ({ slider.getRight(), slider.getCentreY() }) >> 24, 255u) << "the strip's ground is opaque";
}
} // namespace
