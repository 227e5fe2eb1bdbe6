/*
 * Drives the stage panel's stereo ring with synthetic mouse events and direct calls, then checks
 * what comes out in the parameters, the undo history, the dock's active claim, the edited layer
 * and the painted pixels. Gestures go in through the ring or its claim, and results are mostly
 * read back through the panel's stereo values for the edited stage. The rig's helpers reach
 * through the fixture's `editor`, so each test calls open() before using them.
 */
#include "editor/EditorFixture.h"
#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"

#include "params/ParamIds.h"
#include "ui/skin/GlobalColours.h"

namespace shaper::test
{
namespace
{
    using StereoRing = EditorFixture;

    // Both sets carry the left-button flag beside the key, because drag() hands them on unchanged
    // for the press and the movement and strips only the button for the release.
    const juce::ModifierKeys shiftLeft{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys ctrlLeft{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

    juce::RangedAudioParameter& parameter (ShaperAudioProcessor& processor, const juce::String& id)
    {
        auto* found = processor.parameters().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Takes the value in the parameter's own units, such as 3.0 for an angle, and converts it,
    // since setValueNotifyingHost expects a number from 0 to 1.
    void setPlain (ShaperAudioProcessor& processor, const juce::String& id, float plain)
    {
        auto& p = parameter (processor, id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    class RingRig : public StereoRing
    {
    protected:
        // Fixes the size on each call, so the centre is at (14, 14) and the pixel positions used
        // below hold whatever layout the editor gave the ring.
        ui::StereoRingIcon& ring()
        {
            auto& r = editor->stagePanel().glyphs().getStereoRing();
            r.setBounds (0, 0, 28, 28);
            return r;
        }

        // The prefix is looked up on each call, so the same suffix follows the stage being edited
        // at that moment.
        juce::String id (const char* suffix)
        {
            return stagePrefixString (editor->getEditorState().editedStage()) + suffix;
        }
        ui::StagePanel::StereoValues values()
        {
            return editor->stagePanel().stereoValuesOf (editor->getEditorState().editedStage());
        }

        /** Press at the centre, a 3 px step that starts the drag, then the movement; released there. */
        void drag (juce::Point<float> by, juce::ModifierKeys mods = leftButton)
        {
            auto& r = ring();
            const juce::Point<float> centre (14.0f, 14.0f);
            const MouseScript script{ r, centre, mods };
            r.mouseDown (script.press());
            // The first step moves 3 px along each axis that `by` uses and stays at 0 on the
            // other, so a sideways drag starts purely sideways. For by = (69, 0) the events are at
            // x = 14, 17 and 86. The angle cases below show that the starting step does not count:
            // 69 px plus 3 would pass the 70 px of one position, yet the angle stays 0.
            const auto start = centre + juce::Point<float> (by.x < 0   ? -3.0f
                                                            : by.x > 0 ? 3.0f
                                                                       : 0.0f,
                                                            by.y < 0   ? -3.0f
                                                            : by.y > 0 ? 3.0f
                                                                       : 0.0f);
            r.mouseDrag (script.event (start, mods));
            r.mouseDrag (script.event (start + by, mods));
            // Only the button is dropped; Shift or Ctrl is still down at the release.
            r.mouseUp (script.event (start + by, mods.withoutMouseButtons()));
        }

        // Tests compare this count before and after an action, so steps already in the history
        // don't matter.
        int undoSteps() { return processor->history().undoManager().getUndoDescriptions().size(); }
    };

    TEST_F (RingRig, TheWheelStepsTheSpreadAndStopsOnceAtTheMiddle)
    {
        auto& shown = open();
        setPlain (*processor, id ("chanSep"), 0.49f);
        // Closes the transaction holding the starting value, so the count taken next excludes it
        // and the wheel's steps are counted on their own.
        processor->history().commitUndoTransaction ("Set spread");
        const int steps = undoSteps();
        const MouseScript script{ ring(), { 14.0f, 14.0f }, {} };
        juce::MouseWheelDetails up{};
        up.deltaY = 0.1f;
        struct Step
        {
            float delta;
            float spread;
        };
        // A wheel delta of 0.1 is worth 0.02 of spread. From 0.49 that would give 0.51, but
        // crossing the middle stops at 0.5. The next notch leaves it for 0.52, the way back lands
        // on 0.5 exactly, and the last goes on to 0.48.
        for (const auto& step : { Step{ 0.1f, 0.5f }, Step{ 0.1f, 0.52f }, Step{ -0.1f, 0.5f }, Step{ -0.1f, 0.48f } })
        {
            up.deltaY = step.delta;
            ring().mouseWheelMove (script.event ({ 14.0f, 14.0f }, {}, false), up);
            EXPECT_NEAR (values().spread, step.spread, 1.0e-5f);
        }
        // Each of the four notches is an undo step of its own; they are not merged.
        EXPECT_EQ (undoSteps(), steps + 4);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Stereo spread");

        setPlain (*processor, id ("chanSep"), 1.0f);
        // Counted after the spread is set to its upper end, so the comparison covers the two
        // nudges alone.
        const int before = undoSteps();
        shown.stagePanel().nudgeStereoSpread (1.0f);
        shown.stagePanel().nudgeStereoSpread (0.0f);
        EXPECT_EQ (undoSteps(), before) << "nothing moved at the end or without a delta";
    }

    TEST_F (RingRig, SidewaysDragsSnapToWholePositionsUnlessShiftIsHeld)
    {
        open();
        struct Case
        {
            float dx;
            juce::ModifierKeys mods;
            float angle;
        };
        // One position is 70 px of travel, and there are eight positions in the circle. Without
        // Shift the travel has to reach a full position: 69 px gives 0 and 70 px gives 1. Going
        // left from 0 wraps, so -70 px gives 7. With Shift the fraction stays: 35 / 70 = 0.5.
        const Case cases[] = {
            { 69.0f, leftButton, 0.0f },  { 70.0f, leftButton, 1.0f }, { 140.0f, leftButton, 2.0f },
            { -70.0f, leftButton, 7.0f }, { 35.0f, shiftLeft, 0.5f },  { 69.0f, shiftLeft, 69.0f / 70.0f },
        };
        for (const auto& c : cases)
        {
            // Every case starts from angle 0, so the expected angle follows from its own travel
            // and not from the case before.
            setPlain (*processor, id ("chanAng"), 0.0f);
            const int steps = undoSteps();
            drag ({ c.dx, 0.0f }, c.mods);
            EXPECT_NEAR (values().angle, c.angle, 1.0e-3f) << c.dx << (c.mods.isShiftDown() ? " shift" : "");
            EXPECT_FALSE (ring().isDragging());
            EXPECT_FALSE (editor->dock().getDockBroker().isGestureActive()) << "the drag's gesture ended";
            EXPECT_FALSE (editor->stagePanel().isStereoGestureActive());
            // The release ends the gesture but not the claim: the dock goes on showing the stereo
            // controls.
            EXPECT_EQ (editor->dock().getDockBroker().activeClaim(), &editor->stagePanel().getStereoClaim());
            // The unshifted 69 px case ends on the angle it began with, so no undo step is
            // demanded of it.
            if (c.angle != 0.0f)
            {
                EXPECT_EQ (undoSteps(), steps + 1);
                EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Stereo routing");
            }
        }
    }

    TEST_F (RingRig, UpAndDownSwitchTheCurvesApartAndCtrlMovesTheSpread)
    {
        open();
        // Screen y grows downwards, so a negative distance raises the value. The full range takes
        // 100 px: 60 px up gives 0.6, which steps to 1. The drags in this test build on each
        // other: 30 px down from 1 gives 0.7 and returns to 1, while 60 px down gives 0.4 and
        // falls to 0.
        drag ({ 0.0f, -60.0f });
        EXPECT_EQ (values().independence, 1.0f) << "up raises it, stepped to on";
        drag ({ 0.0f, 30.0f });
        EXPECT_EQ (values().independence, 1.0f) << "less than half the travel keeps it";
        drag ({ 0.0f, 60.0f });
        EXPECT_EQ (values().independence, 0.0f);
        drag ({ 0.0f, -40.0f }, shiftLeft);
        EXPECT_NEAR (values().independence, 0.4f, 0.011f) << "Shift blends";

        // The Shift drag left a blend of about 0.4, so both values are set again before the Ctrl
        // case.
        setPlain (*processor, id ("chanInd"), 0.0f);
        setPlain (*processor, id ("chanSep"), 0.5f);
        // The spread moves at half the rate of the independence: 40 px adds 0.2, from 0.5 to 0.7.
        drag ({ 0.0f, -40.0f }, ctrlLeft);
        EXPECT_NEAR (values().spread, 0.7f, 0.011f);
        EXPECT_EQ (values().independence, 0.0f) << "Ctrl leaves the independence";
    }

    TEST_F (RingRig, AClickLendsTheDockAndSwitchesTheLayerWhileTheCurvesRunApart)
    {
        auto& shown = open();
        auto& r = ring();
        const MouseScript script{ r, { 14.0f, 14.0f }, leftButton };
        const auto click = [&]
        {
            r.mouseDown (script.press());
            // The movement is (1, 1), about 1.4 px, so the press still counts as a click and no
            // drag begins.
            r.mouseDrag (script.event ({ 15.0f, 15.0f }, leftButton)); // under the 3 px start
            r.mouseUp (script.event ({ 15.0f, 15.0f }, {}));
        };
        click();
        EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), &shown.stagePanel().getStereoClaim());
        EXPECT_FALSE (shown.getEditorState().editLayerB()) << "shared curves: nothing to switch";

        setPlain (*processor, id ("chanInd"), 1.0f);
        click();
        EXPECT_TRUE (shown.getEditorState().editLayerB());
        EXPECT_TRUE (shown.getEditorState().shownLayerB()) << "the curve editor follows";
        click();
        EXPECT_FALSE (shown.getEditorState().editLayerB());

        // Back to shared while on layer B: the editor returns to layer A.
        click();
        ASSERT_TRUE (shown.getEditorState().editLayerB());
        setPlain (*processor, id ("chanInd"), 0.0f);
        // The return to layer A is checked after a refresh, with no further click, so the change
        // of independence alone has to bring it about.
        shown.stagePanel().refreshStereoRing();
        EXPECT_FALSE (shown.getEditorState().editLayerB());
    }

    TEST_F (RingRig, DoubleClicksGoToTheDefaultsAndFromThemToSeparateLeftAndRight)
    {
        auto& shown = open();
        auto& r = ring();
        const MouseScript script{ r, { 14.0f, 14.0f }, leftButton };
        // The first double click separates the curves only when it starts from the defaults, so
        // the test stops here if they don't hold.
        ASSERT_EQ (values().angle, 0.0f);
        ASSERT_EQ (values().independence, 0.0f);
        const int steps = undoSteps();
        r.mouseDoubleClick (script.press());
        EXPECT_EQ (values().independence, 1.0f);
        EXPECT_EQ (values().angle, 0.0f);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Stereo routing");

        // Angle 3 and the independence of 1 left by the first double click are both off the
        // defaults, so this double click goes back to them instead of separating the curves.
        setPlain (*processor, id ("chanAng"), 3.0f);
        r.mouseDoubleClick (script.press());
        EXPECT_EQ (values().independence, 0.0f);
        EXPECT_EQ (values().angle, 0.0f);
        EXPECT_EQ (values().spread, 0.5f);
        EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), &shown.stagePanel().getStereoClaim());
    }

    TEST_F (RingRig, RefreshingCountsOnlyRealChanges)
    {
        auto& shown = open();
        // Brings the panel up to date first, so that the count taken next is a settled starting
        // point.
        shown.stagePanel().refreshStereoRing();
        const int count = shown.stagePanel().getStereoChangeCount();
        shown.stagePanel().refreshStereoRing();
        EXPECT_EQ (shown.stagePanel().getStereoChangeCount(), count);
        setPlain (*processor, id ("chanAng"), 2.0f);
        shown.stagePanel().refreshStereoRing();
        EXPECT_EQ (shown.stagePanel().getStereoChangeCount(), count + 1);
        // A peeked stage is the one read.
        setPlain (*processor, "c1r1_chanAng", 0.0f);
        // The stage's angle was written under its literal id, since id() would name the edited
        // stage. The peeked 0 differs from the 2 read last, which is what makes the next refresh a
        // change.
        shown.peekStage (c1r1);
        shown.stagePanel().refreshStereoRing();
        // The extra change is expected only if the peek took effect; otherwise the edited stage is
        // read again and the count stays at one more.
        EXPECT_EQ (shown.stagePanel().getStereoChangeCount(),
                   count + 1 + (shown.getEditorState().peekedStage() == c1r1 ? 1 : 0));
    }

    TEST_F (RingRig, SharedCurvesShowStInADimRingAndSeparateOnesTheLayer)
    {
        open();
        auto& r = ring();
        // Each call paints into a new blank image, so nothing from an earlier state can show in
        // the pixels being checked.
        const auto paint = [&r]
        {
            auto image = blankImage (28, 28);
            juce::Graphics g (image);
            r.paint (g);
            return image;
        };
        // The ring's left edge at the centre row: radius 13 around (14, 14).
        const auto shared = paint().getPixelAt (1, 14);
        // Alpha is checked first, because the colour of a nearly transparent pixel would say
        // little.
        EXPECT_GT (shared.getAlpha(), 40);
        EXPECT_NEAR (shared.getRed(), ui::colours::textDim.getRed(), 4);
        EXPECT_NEAR (shared.getGreen(), ui::colours::textDim.getGreen(), 4);
        EXPECT_NEAR (shared.getBlue(), ui::colours::textDim.getBlue(), 4);
        // This point is 7 px below the centre, well inside the radius of 13, so the ring's outline
        // does not reach it and only a fill can.
        EXPECT_EQ (alphaAt (paint(), 14, 21), 0) << "no disc while shared";

        setPlain (*processor, id ("chanInd"), 1.0f);
        const auto apart = paint();
        const auto rim = apart.getPixelAt (1, 14);
        EXPECT_NEAR (rim.getRed(), ui::colours::accent.getRed(), 4);
        EXPECT_NEAR (rim.getGreen(), ui::colours::accent.getGreen(), 4);
        EXPECT_GT (alphaAt (apart, 14, 21), 0) << "the disc fills the ring";

        processor->model().setNoGlide (id ("chanSep"), true);
        EXPECT_GT (alphaAt (paint(), 28 - 7, 7), 0) << "the no-glide mark";
    }
    TEST_F (RingRig, TheStereoClaimWritesWrappedAnglesTheSpreadAndOffersItsChips)
    {
        auto& shown = open();
        auto& claim = shown.stagePanel().getStereoClaim();
        // Stops the test before an unset callback could be called further down.
        ASSERT_TRUE (claim.onAltMoved && claim.onFineValue && claim.facePosition && claim.defaultPosition);
        // The moves write the parameters the drag holds.
        claim.onGestureBegin();
        struct Case
        {
            float angle;
            float wrapped;
        };
        // Angles wrap at 8: 9 becomes 1, -1 becomes 7 and 8 becomes 0. 2.5 stays as it is, since
        // the claim does not snap to whole positions as the plain drag does.
        for (const auto& c : { Case{ 9.0f, 1.0f }, Case{ -1.0f, 7.0f }, Case{ 8.0f, 0.0f }, Case{ 2.5f, 2.5f } })
        {
            claim.onAltMoved (c.angle, 1.0f);
            EXPECT_NEAR (values().angle, c.wrapped, 1.0e-3f) << c.angle;
            EXPECT_EQ (values().independence, 1.0f);
        }
        // The face position is the pair of angle and independence. After the last case it is (2.5,
        // 1).
        EXPECT_EQ (claim.facePosition (0), juce::Point<float> (values().angle, 1.0f));
        // The outputs start at -1, so the zeros expected below prove that both were written.
        float angle = -1.0f, independence = -1.0f;
        claim.defaultPosition (0, angle, independence);
        EXPECT_EQ (angle, 0.0f);
        EXPECT_EQ (independence, 0.0f);

        // The fine value is the spread; it is set inside the gesture still open from above.
        claim.onFineValue (0.8f);
        claim.onGestureEnd();
        EXPECT_NEAR (values().spread, 0.8f, 1.0e-3f);
        EXPECT_NEAR (claim.fineValue(), 0.8f, 1.0e-3f);

        shown.dock().getDockBroker().install (&claim);
        EXPECT_TRUE (shown.dock().getDockedControl().callbacks().onAltMoved != nullptr)
            << "the docked control turns the ring";
        const auto chips = claim.chipsProvider (0);
        // Must hold before the two chips are read by index.
        ASSERT_EQ (chips.size(), 2u);
        EXPECT_EQ (chips[0].label, "NO GLIDE: ANGLE");
        EXPECT_EQ (chips[1].label, "NO GLIDE: SPREAD");

        // Dropping to shared curves on layer B returns the editor to layer A.
        claim.onClick();
        ASSERT_TRUE (shown.getEditorState().editLayerB());
        // The second argument is the independence. Here the layer falls back with the move itself,
        // without a refresh call from the test.
        claim.onAltMoved (0.0f, 0.0f);
        EXPECT_FALSE (shown.getEditorState().editLayerB());
    }
} // namespace
} // namespace shaper::test
