/*
 * Drives the scope eye with hand-built mouse events inside an open editor and checks what its
 * clicks, drags, blinks and paints do. The fixture opens the editor, forces the eye to a fixed
 * size and installs a sink that counts pointer hides. Gesture tests set start values in the looks
 * and the editor state, send press, drag and release straight to the eye, then read the same two
 * places back. Paint tests render into a blank image and probe single pixels. The looks come from
 * the processor and outlast a table row, so rows that depend on a start value set it again.
 */
#include "EditorFixture.h"
#include "PixelProbe.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/TooltipTable.h"

#include <cmath>

namespace shaper::test
{
namespace
{
    using Mods = juce::ModifierKeys;

    const Mods leftAlt{ Mods::leftButtonModifier | Mods::altModifier };
    const Mods leftShift{ Mods::leftButtonModifier | Mods::shiftModifier };

    // The eye at its laid-out size in the default tune: 63 x 54, so its drag ranges are 117 px
    // across and 90 px up (three times the size less twice the 12 px inset).
    constexpr int eyeWidth = 63;
    constexpr int eyeHeight = 54;
    // A vertical drag of this many pixels moves the drag value by 1.05, so one pixel is worth
    // about 0.0117 of opacity.
    constexpr float rangeY = 90.0f;
    constexpr float rangeX = 117.0f;

    // Owns the cursor lock sink for the length of a test. The installed pointer refers to a member
    // of this object, so it has to be cleared before the fixture goes away.
    class ScopeEyeTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // Installed before the editor opens, so the sink is in place for whatever the editor
            // does from its first moment on.
            ui::installCursorLockSink (&sink);
            open();
            // The position is kept and the size forced, because the pixel ranges above and the
            // probe points in the paint tests hold for 63 x 54 alone.
            eye().setBounds (eye().getX(), eye().getY(), eyeWidth, eyeHeight);
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            // Cleared after the base teardown, which still runs with the sink installed, and
            // before the member it points to is destroyed.
            ui::installCursorLockSink (nullptr);
        }

        // Looked up afresh through the editor on each call, so it needs an open editor and follows
        // a reopened one.
        ui::ScopeEye& eye() { return editor->scopePanel().chrome().getScopeEyeGlyph(); }
        UiProperties& looks() { return processor->editorSide().uiProperties(); }

        /** Press at the eye's centre, drag through the offsets one event each, release at the last. */
        void drag (std::initializer_list<juce::Point<float>> offsets, Mods mods)
        {
            const juce::Point<float> centre (eyeWidth / 2.0f, eyeHeight / 2.0f);
            const MouseScript script{ eye(), centre, mods };
            eye().mouseDown (script.press());
            // With no offsets the loop sends no drag event and the release lands on the centre,
            // (31.5, 27), which makes a plain click.
            auto last = centre;
            for (const auto offset : offsets)
            {
                last = centre + offset;
                eye().mouseDrag (script.event (last, mods));
            }
            eye().mouseUp (script.event (last, mods));
        }

        juce::Image paintEye()
        {
            // Calls paint directly into an image of the eye's size, so pixel coordinates are the
            // eye's own and nothing behind the eye shows through.
            auto image = blankImage (eyeWidth, eyeHeight);
            juce::Graphics g (image);
            eye().paint (g);
            return image;
        }

        ui::CursorLockSink sink;
    };

    // Up to three pixels of travel still counts as a click: (2, 2) is about 2.83 px from the press
    // and (3, 0) exactly 3, and both switch the mix. At (4, 0) the gesture is a drag and the mix
    // stays at 0.
    TEST_F (ScopeEyeTest, AClickSwitchesTheScopesEvenAfterADragWithinThreePixels)
    {
        const struct
        {
            const char* name;
            std::initializer_list<juce::Point<float>> path;
            bool toggles;
        } rows[] = { { "plain click", {}, true },
                     { "two pixels", { { 1.0f, 1.0f }, { 2.0f, 2.0f } }, true },
                     { "three across", { { 3.0f, 0.0f } }, true },
                     { "four across", { { 4.0f, 0.0f } }, false } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            editor->getEditorState().setTypeMix (0.0f);
            drag (row.path, leftButton);
            EXPECT_FLOAT_EQ (editor->getEditorState().typeMix(), row.toggles ? 1.0f : 0.0f);
            if (!row.toggles)
                continue;
            // The mix is deliberately not reset here: the same gesture has to take it from 1 back
            // to 0.
            drag (row.path, leftButton);
            EXPECT_FLOAT_EQ (editor->getEditorState().typeMix(), 0.0f) << "the second click switches back";
        }
    }

    // Opacity has a step at 0.9 where the drag sticks for 0.3 of drag value; past it the opacity
    // runs 0.3 behind. From 0.85, 6 px gives a drag value of 0.92, which is held at 0.9, while 34
    // px gives about 1.247 and so an opacity of about 0.947. At 300 px the result stops at the 1.8
    // ceiling.
    TEST_F (ScopeEyeTest, DraggingUpFromJustBelowTheStepHoldsItForAThirdOfTheRange)
    {
        // The drag value climbs 1.05 per range; 0.9 covers drag values 0.9 to 1.2.
        const struct
        {
            float up, opacity;
        } rows[] = { { 2.0f, 0.85f + 2.0f * 1.05f / rangeY },
                     { 6.0f, 0.9f },
                     { 20.0f, 0.9f },
                     { 34.0f, 0.85f + 34.0f * 1.05f / rangeY - 0.3f },
                     { 90.0f, 0.85f + 1.05f - 0.3f },
                     { 300.0f, 1.8f } };
        for (const auto& row : rows)
        {
            // The start sits just under the step, so that a short drag can show the approach, the
            // hold and the far side.
            looks().scopeOpacity = 0.85f;
            looks().scopeCrossfade = 0.0f;
            drag ({ { 0.0f, -row.up } }, leftButton);
            EXPECT_NEAR (looks().scopeOpacity, row.opacity, 1.0e-5f) << row.up;
            EXPECT_FLOAT_EQ (looks().scopeCrossfade, 0.0f);
        }

        // Step by step: the count of steps that read 0.9 is a third of the range over 1.05.
        looks().scopeOpacity = 0.85f;
        // Unlike the table, this is one press with sixty drag events, which checks that the hold
        // does not depend on the number of events or build up an error between them.
        const juce::Point<float> centre (eyeWidth / 2.0f, eyeHeight / 2.0f);
        const MouseScript script{ eye(), centre, leftButton };
        eye().mouseDown (script.press());
        int held = 0;
        for (int up = 1; up <= 60; ++up)
        {
            eye().mouseDrag (script.event (centre - juce::Point<float> (0.0f, (float) up), leftButton));
            // The exact float comparison works because the hold has to give 0.9f itself, not a
            // value near it.
            held += looks().scopeOpacity == 0.9f ? 1 : 0;
        }
        eye().mouseUp (script.event (centre - juce::Point<float> (0.0f, 60.0f), leftButton));
        // 0.3 * 90 / 1.05 is about 25.7 steps. Whole pixels 5 to 30 fall in the hold, which is 26,
        // so one step of tolerance covers the rounding at both ends.
        EXPECT_NEAR ((float) held, 0.3f * rangeY / 1.05f, 1.0f);
        // At 60 px the drag value is 1.55 and the opacity 1.25, so the drag has left the hold and
        // not stuck there.
        EXPECT_GT (looks().scopeOpacity, 0.9f);
    }

    // Without modifiers both axes act at once. Shift keeps the axis with the larger first
    // movement: (10, 4) moves the crossfade alone, (2, -10) the opacity alone. Alt leaves those
    // two untouched and moves the mix across and the decay up.
    TEST_F (ScopeEyeTest, ShiftKeepsASidewaysDragOnTheCrossfadeAndAltMovesTheMixAndDecay)
    {
        const struct
        {
            const char* name;
            Mods mods;
            juce::Point<float> to;
            // The mix needs three sideways ranges for a full turn, so 30 px gives 30 / 351, about
            // 0.085. Decay moves on a log scale, with 0.01 to 10 spread over two vertical ranges:
            // 9 px of 180 multiplies 0.15 by 1000 to the power 0.05, giving about 0.212.
            float opacity, crossfade, mix, decay;
        } rows[] = {
            { "free", leftButton, { 10.0f, 4.0f }, 0.5f - 4.0f * 1.05f / rangeY, 10.0f / rangeX, 0.0f, 0.15f },
            { "shift", leftShift, { 10.0f, 4.0f }, 0.5f, 10.0f / rangeX, 0.0f, 0.15f },
            { "shift, upright", leftShift, { 2.0f, -10.0f }, 0.5f + 10.0f * 1.05f / rangeY, 0.0f, 0.0f, 0.15f },
            { "alt",
              leftAlt,
              { 30.0f, -9.0f },
              0.5f,
              0.0f,
              30.0f / (3.0f * rangeX),
              std::exp (std::log (0.15f) + 9.0f * (std::log (10.0f) - std::log (0.01f)) / (2.0f * rangeY)) },
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            looks().scopeOpacity = 0.5f;
            looks().scopeCrossfade = 0.0f;
            looks().vecDecay = 0.15f;
            editor->getEditorState().setTypeMix (0.0f);
            drag ({ row.to }, row.mods);
            EXPECT_NEAR (looks().scopeOpacity, row.opacity, 1.0e-5f);
            EXPECT_NEAR (looks().scopeCrossfade, row.crossfade, 1.0e-5f);
            EXPECT_NEAR (editor->getEditorState().typeMix(), row.mix, 1.0e-5f);
            EXPECT_NEAR (looks().vecDecay, row.decay, 1.0e-4f);
        }
        // The counts add up over the whole table, one hide and one release for each of the four
        // rows, so a drag that left the pointer locked would show as a missing release.
        EXPECT_EQ (sink.engageCount, 4) << "every moved drag hid the pointer";
        EXPECT_EQ (sink.releaseCount, 4);
    }

    // The toggle happens on the press, which is why the state is read before any drag or release.
    // The later events of the gesture must neither toggle again nor reach the left button's drag
    // and reset actions.
    TEST_F (ScopeEyeTest, ARightClickTogglesTheFullScopeAndItsReleaseAndDoubleClickChangeNothing)
    {
        // None of these is a default, so a stray reset would show as clearly as a stray drag.
        looks().scopeOpacity = 1.3f;
        looks().scopeCrossfade = 0.4f;
        editor->getEditorState().setTypeMix (0.7f);
        const juce::Point<float> centre (eyeWidth / 2.0f, eyeHeight / 2.0f);
        const MouseScript script{ eye(), centre, rightButton };

        // The second pass starts from the full scope the first one left on, so the same press has
        // to switch it off.
        for (const bool open : { true, false })
        {
            eye().mouseDown (script.press());
            EXPECT_EQ (editor->getEditorState().fullScope(), open);
            eye().mouseDrag (script.event (centre + juce::Point<float> (20.0f, -20.0f), rightButton));
            eye().mouseUp (script.event (centre, rightButton));
            eye().mouseDoubleClick (script.event (centre, rightButton));
            EXPECT_EQ (editor->getEditorState().fullScope(), open);
            EXPECT_FLOAT_EQ (looks().scopeOpacity, 1.3f);
            EXPECT_FLOAT_EQ (looks().scopeCrossfade, 0.4f);
            EXPECT_FLOAT_EQ (editor->getEditorState().typeMix(), 0.7f);
        }
    }

    // The double click event is sent alone, without the presses that come before it in real use,
    // so the restoring has to happen in its own handler. All four values start away from the
    // defaults they must return to.
    TEST_F (ScopeEyeTest, ADoubleClickRestoresTheDefaultView)
    {
        looks().scopeOpacity = 1.6f;
        looks().scopeCrossfade = -0.8f;
        looks().vecDecay = 3.0f;
        editor->getEditorState().setTypeMix (1.0f);
        const juce::Point<float> centre (eyeWidth / 2.0f, eyeHeight / 2.0f);
        const MouseScript script{ eye(), centre, leftButton };
        eye().mouseDoubleClick (script.event (centre, leftButton, false));
        EXPECT_FLOAT_EQ (looks().scopeOpacity, 0.5f);
        EXPECT_FLOAT_EQ (looks().scopeCrossfade, 0.0f);
        EXPECT_FLOAT_EQ (editor->getEditorState().typeMix(), 0.0f);
        EXPECT_FLOAT_EQ (looks().vecDecay, 0.15f);
    }

    TEST_F (ScopeEyeTest, TheFirstBlinkLastsFourSixthsOfATenthOfASecondAndAQuarterMore)
    {
        // A fixed seed makes the wait repeatable; the range check below is on the wait itself, at
        // least 10 and under 30 seconds.
        eye().setRandomSeed (7);
        const double wait = eye().getSecondsToBlink();
        ASSERT_GE (wait, 10.0);
        ASSERT_LT (wait, 30.0);
        // Advancing by exactly the wait starts the blink with no time spent in it, so the next
        // steps measure its length from zero.
        EXPECT_TRUE (eye().advanceBlink (wait));
        ASSERT_TRUE (eye().isBlinking());
        EXPECT_TRUE (eye().advanceBlink (0.159));
        EXPECT_TRUE (eye().isBlinking()) << "0.159 s into a 0.16 s blink";
        EXPECT_GT (eye().getBlinkAmount(), 0.0f);
        // 0.159 + 0.002 is 0.161 s, just past the 0.16 s length. The step that ends the blink
        // still returns true, and the amount falls to exactly zero.
        EXPECT_TRUE (eye().advanceBlink (0.002));
        EXPECT_FALSE (eye().isBlinking());
        EXPECT_EQ (eye().getBlinkAmount(), 0.0f);
    }

    TEST_F (ScopeEyeTest, AClosedEyeIsALineAndAnOpenOneShowsItsDrawing)
    {
        // The icon box is 34.5 x 30 at (14.2, 12); its midline lies at 26.6, the iris spans 9.5 up
        // and down from it.
        const auto box = eye().iconBox();
        EXPECT_NEAR (box.getHeight(), 30.0f, 1.0e-4f);
        // Both fractions are taken from the icon box, so the probe follows the box. Here the
        // midline is 12 + 30 * 183 / 376, about 26.6, which rounds to row 27.
        const int midline = (int) std::lround (box.getY() + box.getHeight() * 183.0f / 376.0f);
        const int centreX = (int) std::lround (box.getX() + box.getWidth() * 217.0f / 433.0f);

        looks().scopeOpacity = 0.0f;
        auto closed = paintEye();
        EXPECT_GT (alphaAt (closed, centreX, midline), 0) << "the closed line";
        // Rows 21 and 33 lie inside the iris span, so they must be empty when the eye is closed
        // and painted when it is open.
        for (const int dy : { -6, 6 })
            EXPECT_EQ (alphaAt (closed, centreX, midline + dy), 0) << dy;

        looks().scopeOpacity = 0.7f;
        auto shown = paintEye();
        for (const int dy : { -6, 6 })
            EXPECT_GT (alphaAt (shown, centreX, midline + dy), 0) << dy;
    }

    // Either trace point can light the dot. The table shows points 1, 2 and 3 doing so, while 0
    // and 4 leave it dark, even when both points are 4.
    TEST_F (ScopeEyeTest, TheStageDotShowsWhenATraceTapsTheEditedStage)
    {
        looks().scopeOpacity = 0.5f;
        const int stage = editor->getEditorState().editedStage();
        // An opaque, saturated colour lets the dot be compared exactly, without tolerance for
        // blending.
        looks().stageColours[(size_t) stage] = 0xff00ff00;
        const auto box = eye().iconBox();
        // For a 30 px high box the dot is 8.4 px, well over the 4 px minimum. The probe then lands
        // near (48, 13), by the top right corner of the box.
        const float size = std::max (0.28f * box.getHeight(), 4.0f);
        const auto dot = juce::Point<float> (box.getRight() - 0.1f * size, box.getY() + 0.15f * size).roundToInt();

        const struct
        {
            int point1, point2;
            bool dot;
        } rows[] = { { 0, 4, false }, { 1, 4, true }, { 0, 2, true }, { 3, 0, true }, { 4, 4, false } };
        for (const auto& row : rows)
        {
            // The current values are copied and two fields changed, so applying them leaves the
            // rest of the full scope's settings as they were.
            auto values = editor->scopePanel().fullScopeMode().getFullScopeView().getValues();
            values.point1 = row.point1;
            values.point2 = row.point2;
            editor->scopePanel().fullScopeMode().applyFullScopeValues (values);
            const auto image = paintEye();
            if (row.dot)
                EXPECT_EQ (pixelAt (image, dot.x, dot.y), 0xff00ff00u) << row.point1 << " " << row.point2;
            else
                EXPECT_EQ (alphaAt (image, dot.x, dot.y), 0) << row.point1 << " " << row.point2;
        }
    }

    TEST_F (ScopeEyeTest, TheTooltipIsTheTablesFiveLines)
    {
        const auto text = eye().getTooltip();
        EXPECT_EQ (text, ui::tooltipText ("scopeEye.tooltip"));
        EXPECT_EQ (juce::StringArray::fromLines (text).size(), 5);
        // The line break at the end of this text and at the start of the next pins the first and
        // last lines as whole lines.
        EXPECT_TRUE (text.startsWith ("**SCOPE:** the scope underlay's visibility and which wave it shows.\n"));
        EXPECT_TRUE (text.endsWith ("\nShift+drag: lock to the axis you start in. Free is the default."));
    }

} // namespace
} // namespace shaper::test
