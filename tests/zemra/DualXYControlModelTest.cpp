/*
 * Checks the state a control keeps when no mouse gesture is running: which side and face are
 * active, how setters limit or reject values, and what the faces bring with them. The tests mostly
 * build a control directly, change it through setters or options(), and compare what view()
 * exposes. Modifier keys are plain flags in options(), so no keyboard is involved. The last part
 * covers the owner's side: repaints, shared configuration, the palette, the render clock and the
 * tooltip.
 */
#include "XYControlRig.h"
#include "editor/XYControlClock.h"
#include "ui/RepaintCounter.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using zemra::DualXYControl;
using zemra::DualXYFace;

// Values run from -1 to 1 by default and from 0 to 1 for a unipolar pad.
DualXYFace padFace (bool unipolar = false)
{
    DualXYFace face;
    face.unipolar = unipolar;
    return face;
}

TEST (DualXYControlModel, WithoutSideBFacesSideAIsShownWhateverKeysAreHeld)
{
    DualXYControl control;
    // The three low bits stand for the three key flags, so 0 to 7 covers every combination.
    for (int keys = 0; keys < 8; ++keys)
    {
        control.options().ctrlKey = (keys & 1) != 0;
        control.options().altKey = (keys & 2) != 0;
        control.options().altForFace = (keys & 4) != 0;
        EXPECT_EQ (control.shownSide(), 0) << "keys " << keys;
    }

    // Passing two null faces has to leave side B as empty as never setting it.
    control.setCtrlFaces (nullptr, nullptr);
    control.options().ctrlKey = true;
    EXPECT_EQ (control.shownSide(), 0);
}

// side is the expected result of shownSide(); the other fields are what the control is set up
// with.
struct ShownSideCase
{
    bool sideASingle;
    bool ctrl, alt;
    int side;
};

TEST (DualXYControlModel, SideBWithOnlyAnAltFaceShowsWhileCtrlAndAltAreHeldUnlessSideAIsSingleFace)
{
    // Ctrl alone is not enough, since side B has no main face to show. Alt is needed to reach its
    // alt face, and with a single face on side A even both keys leave side A shown.
    const ShownSideCase cases[] = {
        { false, false, false, 0 }, { false, true, false, 0 }, { false, false, true, 0 },
        { false, true, true, 1 },   { true, true, false, 0 },  { true, true, true, 0 },
    };
    for (const auto& c : cases)
    {
        DualXYControl control;
        if (c.sideASingle)
            control.setFace (padFace());
        const auto alt = padFace();
        control.setCtrlFaces (nullptr, &alt);
        control.options().ctrlKey = c.ctrl;
        control.options().altKey = c.alt;
        EXPECT_EQ (control.shownSide(), c.side) << c.sideASingle << c.ctrl << c.alt;
    }
}

TEST (DualXYControlModel, ActiveFaceFollowsAltOnTwoFacedSidesOnly)
{
    DualXYControl control;
    control.options().altForFace = true;
    // A new control starts with two faces on side A. Giving it a single face takes away the alt
    // face, so the same flag then has no effect.
    EXPECT_EQ (control.activeFace(), 1);
    control.setFace (padFace());
    EXPECT_EQ (control.activeFace(), 0);
}

TEST (DualXYControlModel, AltFacePositionClampsTheCountButNeverTheAngle)
{
    DualXYControl control; // side A: a pad and a ring of ringMax 16
    ASSERT_TRUE (control.view().sides[0].alt.isRing());
    // The count stops at ringMax, so 40 becomes 16 and -3 becomes 0 below. The angle may run over
    // any number of turns in both directions and is stored as given.
    control.setAltFacePosition (7.5f, 40.0f);
    EXPECT_EQ (control.view().sides[0].altPos, juce::Point<float> (7.5f, 16.0f));
    control.setAltFacePosition (-123.25f, -3.0f);
    EXPECT_EQ (control.view().sides[0].altPos, juce::Point<float> (-123.25f, 0.0f));
}

TEST (DualXYControlModel, AltFacePositionOfASingleRingFaceWritesItsRing)
{
    DualXYControl control;
    control.setFace (shaper::test::ringFace());
    // The ring is the main face here, yet its value still goes to altPos, where code that draws or
    // drags a ring has to look for it.
    control.setAltFacePosition (2.5f, 20.0f);
    EXPECT_EQ (control.view().sides[0].altPos, juce::Point<float> (2.5f, 16.0f));
}

TEST (DualXYControlModel, PositionSettersClampToTheirFacesRanges)
{
    DualXYControl control;
    control.setFace (padFace (true));
    control.setPosition (-2.0f, 0.5f);
    EXPECT_EQ (control.view().sides[0].mainPos, juce::Point<float> (-1.0f, 0.5f));

    const auto main = padFace();
    const auto alt = padFace (true);
    control.setCtrlFaces (&main, &alt);
    // The limits come from the face being written: the unipolar alt face turns -0.5 into 0 and 2
    // into 1, while the bipolar main face below turns 3 into 1 and -3 into -1.
    control.setCtrlAltPosition (-0.5f, 2.0f);
    EXPECT_EQ (control.view().sides[1].altPos, juce::Point<float> (0.0f, 1.0f));
    control.setCtrlPosition (3.0f, -3.0f);
    EXPECT_EQ (control.view().sides[1].mainPos, juce::Point<float> (1.0f, -1.0f));

    // With two faces on side A the alt setter follows the alt face's kind, so a unipolar pad
    // clamps both axes to 0 to 1, unlike a ring.
    control.setFaces (padFace(), padFace (true));
    control.setAltFacePosition (-0.5f, 2.0f);
    EXPECT_EQ (control.view().sides[0].altPos, juce::Point<float> (0.0f, 1.0f));
}

TEST (DualXYControlModel, SettersIgnoreValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : { nan, inf, -inf })
    {
        DualXYControl control;
        // Known start values that differ from the valid halves passed below, so a setter that
        // stored just the good half of a pair would be caught.
        control.setPosition (0.25f, 0.5f);
        control.setAltFacePosition (1.5f, 3.0f);
        control.setCtrlPosition (0.1f, 0.2f);
        control.setCtrlAltPosition (0.3f, 0.4f);
        control.setHandleBox (0.2f, 0.3f);
        control.setRingShape ({}, 12.0f);

        // One bad number rejects the whole call. Infinity has to be turned away as well and not
        // clamped, or it would end up as a value at the edge.
        control.setPosition (bad, 0.0f);
        control.setPosition (0.0f, bad);
        control.setAltFacePosition (bad, 1.0f);
        control.setAltFacePosition (1.0f, bad);
        control.setCtrlPosition (bad, bad);
        control.setCtrlAltPosition (0.0f, bad);
        control.setHandleBox (bad, 0.5f);
        control.setRingShape ({}, bad);

        EXPECT_EQ (control.view().sides[0].mainPos, juce::Point<float> (0.25f, 0.5f));
        EXPECT_EQ (control.view().sides[0].altPos, juce::Point<float> (1.5f, 3.0f));
        EXPECT_EQ (control.view().sides[1].mainPos, juce::Point<float> (0.1f, 0.2f));
        EXPECT_EQ (control.view().sides[1].altPos, juce::Point<float> (0.3f, 0.4f));
        EXPECT_EQ (control.view().handleBox, juce::Point<float> (0.2f, 0.3f));
        EXPECT_EQ (control.view().sides[0].ringMax, 12.0f);
    }
}

TEST (DualXYControlModel, RingShapeKeepsItemsWhenGivenNoneAndNeverGoesBelowOne)
{
    DualXYControl control;
    // An empty list means keep the current items, so the ring size can be changed alone. A size of
    // 0.25 is raised to 1.
    control.setRingShape ({}, 0.25f);
    EXPECT_EQ (control.view().sides[0].ringItems, juce::StringArray ({ "SINE", "TRI", "SQR", "STEP", "SAW" }));
    EXPECT_EQ (control.view().sides[0].ringMax, 1.0f);
    control.setRingShape ({ "A", "B" }, 5.0f);
    EXPECT_EQ (control.view().sides[0].ringItems, juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (control.view().sides[0].ringMax, 5.0f);
}

TEST (DualXYControlModel, FacesBringTheirRingShapeFromTheFirstRingWithItems)
{
    DualXYControl control;
    auto main = shaper::test::ringFace();
    // Both faces are rings with items, so the main face wins: its 3 items are used and its ringMax
    // of 0.5 is raised to 1, while the alt face's 9 is ignored.
    main.items = { "X", "Y", "Z" };
    main.ringMax = 0.5f;
    auto alt = shaper::test::ringFace();
    alt.ringMax = 9.0f;

    control.setFaces (main, alt);
    EXPECT_EQ (control.view().sides[0].ringItems.size(), 3);
    EXPECT_EQ (control.view().sides[0].ringMax, 1.0f);
    EXPECT_FALSE (control.view().sides[0].singleFace);

    // With a pad as the main face, the alt ring is the first one with items and supplies its 5
    // items and its 9.
    control.setFaces (padFace(), alt);
    EXPECT_EQ (control.view().sides[0].ringItems.size(), 5);
    EXPECT_EQ (control.view().sides[0].ringMax, 9.0f);

    // A lone pad brings no ring shape, so the previous one stays in place.
    control.setFace (padFace());
    EXPECT_TRUE (control.view().sides[0].singleFace);
    EXPECT_EQ (control.view().sides[0].ringMax, 9.0f);
}

TEST (DualXYControlModel, SettingFacesClearsTheRingCaptions)
{
    DualXYControl control;
    control.setRingCaptions ("a", "b", "c", "d");
    control.setFace (shaper::test::ringFace());
    for (const auto& caption : control.view().ringCaptions)
        EXPECT_TRUE (caption.isEmpty());
}

TEST (DualXYControlModel, NamedFacesGetAxisLabelKeysFromTheNamesSlug)
{
    struct Case
    {
        const char* name;
        const char* xCaption;
        const char* yCaption;
        const char* xKey;
        const char* yKey;
    };
    // The slug is the name in lower case with spaces turned into underscores. An axis without a
    // caption gets no key, and a face without a name gets none at all.
    const Case cases[] = {
        { "COMP ALT", "DRIVE", "TONE", "pad.axisLabel.comp_alt.x", "pad.axisLabel.comp_alt.y" },
        { "Tame", "", "GAIN", nullptr, "pad.axisLabel.tame.y" },
        { "", "DRIVE", "TONE", nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        DualXYControl control;
        DualXYFace face;
        face.name = c.name;
        face.xCaption = c.xCaption;
        face.yCaption = c.yCaption;
        control.setFace (face);
        const auto& stored = control.view().sides[0].main;
        // The keys are C strings that may be null. Converting them to juce::String compares the
        // text rather than the pointers, with null standing for empty.
        EXPECT_EQ (stored.xLabelKey == nullptr ? juce::String() : juce::String (stored.xLabelKey),
                   c.xKey == nullptr ? juce::String() : juce::String (c.xKey));
        EXPECT_EQ (stored.yLabelKey == nullptr ? juce::String() : juce::String (stored.yLabelKey),
                   c.yKey == nullptr ? juce::String() : juce::String (c.yKey));
    }

    // A key the owner set stays, and side B's faces are taken as they are.
    DualXYFace keyed;
    keyed.name = "eq";
    keyed.xCaption = "FREQ";
    keyed.xLabelKey = "own.key";
    DualXYControl control;
    control.setFace (keyed);
    EXPECT_STREQ (control.view().sides[0].main.xLabelKey, "own.key");
    // Name and caption are still set, so side A would generate a key from them here; side B must
    // leave it null.
    keyed.xLabelKey = nullptr;
    control.setCtrlFaces (&keyed, nullptr);
    EXPECT_EQ (control.view().sides[1].main.xLabelKey, nullptr);
    EXPECT_TRUE (control.view().hasCtrlMain);
    EXPECT_FALSE (control.view().hasCtrlAlt);
}

TEST (DualXYControlModel, NewSidesAndFacesHaveTheirDefaults)
{
    const DualXYFace face;
    EXPECT_FALSE (face.showTitle);
    EXPECT_EQ (face.kind, DualXYFace::pad);
    EXPECT_EQ (face.ringMax, 16.0f);

    const DualXYControl control;
    // The built-in face of a new control shows its title, unlike a plain DualXYFace.
    EXPECT_TRUE (control.view().sides[0].main.showTitle);
    EXPECT_TRUE (control.view().sides[0].alt.isRing());
    EXPECT_EQ (control.view().sides[0].alt.items.size(), 5);
    EXPECT_EQ (control.view().config, &control.options().ownConfig);
    EXPECT_EQ (control.view().forcedSide, -1);
    EXPECT_TRUE (control.view().orientation);
    EXPECT_EQ (control.view().scheme[3], DualXYControl::defaultPalette()[3]);
}

TEST (DualXYControlModel, TitleRepaintsOnlyWhenItChanges)
{
    DualXYControl control;
    // Size and visibility are set before the counter is attached, so their repaints do not enter
    // the count.
    control.setSize (50, 50);
    control.setVisible (true);
    auto& repaints = shaper::test::countRepaints (control);
    control.setTitle ("CELL 1");
    EXPECT_EQ (repaints.areas.size(), 1u);
    // The same text assembled at run time: the control has to compare the contents, not the string
    // object.
    control.setTitle (juce::String ("CELL ") + "1");
    EXPECT_EQ (repaints.areas.size(), 1u);
    control.setTitle ("CELL 2");
    EXPECT_EQ (repaints.areas.size(), 2u);
}

TEST (DualXYControlModel, NullConfigSelectsTheControlsOwn)
{
    DualXYControl control;
    zemra::DualXYConfig shared;
    control.setConfig (&shared);
    EXPECT_EQ (control.view().config, &shared);
    // Null does not leave the pointer empty, so view().config can be read after the shared
    // configuration is taken away.
    control.setConfig (nullptr);
    EXPECT_EQ (control.view().config, &control.options().ownConfig);
}

TEST (DualXYControlModel, ShiftModesCycleThroughTheirThreeValues)
{
    struct Case
    {
        bool ring, second;
        // A pointer to member lets one table cover all four modes; ring and second are the
        // arguments expected to select that field.
        int zemra::DualXYConfig::*mode;
    };
    const Case cases[] = {
        { false, false, &zemra::DualXYConfig::shiftX },
        { false, true, &zemra::DualXYConfig::shiftY },
        { true, false, &zemra::DualXYConfig::shiftAngle },
        { true, true, &zemra::DualXYConfig::shiftCount },
    };
    for (const auto& c : cases)
    {
        DualXYControl control;
        int cycled = 0;
        control.callbacks().onConfigCycled = [&cycled] { ++cycled; };
        control.options().ownConfig.*c.mode = 0;
        // Starting from 0, the fourth step shows the wrap from 2 back to 0 and on to 1.
        const int expected[] = { 1, 2, 0, 1 };
        for (const int value : expected)
        {
            control.cycleShiftMode (c.ring, c.second);
            EXPECT_EQ (control.options().ownConfig.*c.mode, value);
        }
        // An out-of-range value has to restart at 0. A plain (7 + 1) % 3 would give 2.
        control.options().ownConfig.*c.mode = 7;
        control.cycleShiftMode (c.ring, c.second);
        EXPECT_EQ (control.options().ownConfig.*c.mode, 0);
        // Four steps of the cycle plus the one from 7, each reported once.
        EXPECT_EQ (cycled, 5);
    }
}

TEST (DualXYControlModel, SnapToDivisionsRoundsToMultiplesOfTheStep)
{
    struct Case
    {
        float x;
        int divisions;
        float span;
        float snapped;
    };
    // The step is span / divisions: with 1 / 4 = 0.25, 0.4 is 1.6 steps and rounds to 2, giving
    // 0.5. With no positive division count or a span of 0 there is no usable step, and x comes
    // back unchanged.
    const Case cases[] = {
        { 0.3f, 4, 1.0f, 0.25f },  { 0.4f, 4, 1.0f, 0.5f }, { 2.4f, 5, 5.0f, 2.0f },  { -1.6f, 5, 5.0f, -2.0f },
        { 7.9f, 16, 16.0f, 8.0f }, { 0.3f, 0, 1.0f, 0.3f }, { 0.3f, -2, 1.0f, 0.3f }, { 0.3f, 4, 0.0f, 0.3f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (zemra::snapToDivisions (c.x, c.divisions, c.span), c.snapped) << c.x << " " << c.divisions;
}

TEST (DualXYControlModel, DefaultPaletteReachesEveryControlOfATree)
{
    juce::Component root;
    DualXYControl first, second;
    juce::Component middle;
    root.addChildComponent (first);
    root.addChildComponent (middle);
    // The second control sits one level deeper under a plain component, so the palette has to be
    // passed on through components that are not controls.
    middle.addChildComponent (second);
    // Both schemes are moved off the default first, or the checks below would pass without
    // anything being applied.
    auto red = first.view().scheme;
    red.accent = juce::Colours::red;
    first.setScheme (red);
    auto blue = second.view().scheme;
    blue.accent = juce::Colours::blue;
    second.setScheme (blue);

    DualXYControl::applyDefaultPalette (root);
    EXPECT_EQ (first.view().scheme.accent, DualXYControl::defaultPalette().accent);
    EXPECT_EQ (second.view().scheme.accent, DualXYControl::defaultPalette().accent);
}

TEST (DualXYControlModel, TicksAreWantedUntilTheClockHasNothingToDo)
{
    DualXYControl control;
    // Held by pointer so that the test can destroy the clock while the control still exists.
    auto clock = std::make_unique<scope::kit::RenderClock>();
    // Reports no keys, so the tick below does not depend on the real keyboard.
    control.options().modifierReader = [] { return juce::ModifierKeys(); };
    shaper::ui::XYControlClock::attach (control, *clock);
    EXPECT_EQ (shaper::ui::XYControlClock::clockOf (control), clock.get());
    EXPECT_EQ (clock->clientCountForTesting(), 1);
    // Being attached does not make the control active; it has to ask for ticks first.
    EXPECT_FALSE (control.renderClockActive());
    EXPECT_EQ (control.renderClockFps(), 30.0);

    control.setWantsTicks (true);
    EXPECT_TRUE (control.renderClockActive());
    control.renderClockTick (33.0); // no drag and no pop-up: nothing to poll for
    EXPECT_FALSE (control.view().wantsTicks);

    control.setWantsTicks (true);
    // The clock goes away while ticks are still wanted. The control must drop both its link to the
    // clock and the request, or it would keep pointing at a destroyed object.
    clock.reset();
    EXPECT_EQ (shaper::ui::XYControlClock::clockOf (control), nullptr);
    EXPECT_FALSE (control.view().wantsTicks);
}

TEST (DualXYControlModel, TooltipComesFromTheOwner)
{
    DualXYControl control;
    // Without a callback the tooltip is empty, so an owner that sets none needs no special
    // handling.
    EXPECT_TRUE (control.getTooltip().isEmpty());
    control.callbacks().tooltipText = [] { return juce::String ("drag me"); };
    EXPECT_EQ (control.getTooltip(), "drag me");
}

} // namespace
