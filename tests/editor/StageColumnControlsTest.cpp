/*
 * Drives the stage column's small controls directly, some inside an open editor and others as
 * standalone components, and checks their texts, geometry, mouse handling and painted pixels.
 * Mouse tests build events with a MouseScript and call the handlers themselves, and paint tests
 * draw into a blank image and probe single pixels. Probe positions and expected numbers follow
 * from the bounds each test sets, so changing a size means working them out again.
 */
#include "editor/EditorFixture.h"
#include "editor/PixelProbe.h"
#include "ui/SliderTestSupport.h"

#include "ui/skin/GlobalColours.h"

namespace shaper::test
{
namespace
{
    using StageColumnControls = EditorFixture;

    TEST_F (StageColumnControls, TheCometHeadShowsMillisecondsSecondsOrTheNoteLength)
    {
        auto& knob = open().dock().glide().knob();
        struct Case
        {
            double ms;
            const char* text;
        };
        // The change to seconds lies between 999.9, still shown as 1000, and 999.95, shown as 1.0.
        // Milliseconds are rounded to whole numbers (4.4 gives 4) and seconds to one decimal
        // (1.234 gives 1.2).
        for (const auto& c : { Case{ 1234.0, "1.2" }, Case{ 250.0, "250" }, Case{ 999.9, "1000" },
                               Case{ 999.95, "1.0" }, Case{ 4.4, "4" } })
        {
            // The synchronous notification makes sure that listeners have run before the text is
            // read.
            knob.setValue (c.ms, juce::sendNotificationSync);
            EXPECT_EQ (knob.shownText(), c.text) << c.ms;
        }
        // A synced knob shows its note length as it is.
        EXPECT_EQ (ui::CometSlider::headText ("1/8", 250.0), "1/8");
        // A text with a unit is also returned whole, and is not rebuilt from the value beside it.
        EXPECT_EQ (ui::CometSlider::headText ("250 msec", 250.0), "250 msec");
    }

    TEST_F (StageColumnControls, TheCometIsHitOnlyAroundItsDiscsAndStepsTwelvePixelsAtATime)
    {
        ui::CometSlider comet;
        comet.setRange (0.0, 1.0);
        // The head's radius is half the height less 1: 2 / 2 - 1 = 0 here, where even the middle
        // must not be hit, and 30 / 2 - 1 = 14 below.
        comet.setBounds (0, 0, 60, 2); // head radius 0
        EXPECT_FALSE (comet.hitTest (30, 1));
        comet.setBounds (0, 0, 60, 30);
        comet.setValue (0.0);
        // Copied at value 0, so that the last disc's position can be compared after the value has
        // changed. The head sits at the right end and the tail grows to the left.
        const auto discs = comet.discs();
        EXPECT_FLOAT_EQ (discs[0].radius, 14.0f);
        EXPECT_FLOAT_EQ (discs[0].centre.x, 60.0f - 14.0f - 0.5f);
        EXPECT_TRUE (comet.hitTest (45, 15));
        EXPECT_FALSE (comet.hitTest (2, 28)) << "outside every dot's square";
        comet.setValue (1.0);
        EXPECT_LT (comet.discs()[3].centre.x, discs[3].centre.x) << "the tail stretches as the value grows";

        int steps = 0;
        int sum = 0;
        std::vector<bool> gestures;
        // With isSynced true, a drag goes to stepSync in whole steps, and syncGesture brackets it
        // with one start and one end.
        comet.isSynced = [] { return true; };
        comet.stepSync = [&] (int delta)
        {
            ++steps;
            sum += delta;
        };
        comet.syncGesture = [&] (bool starting) { gestures.push_back (starting); };
        const MouseScript script{ comet, { 45.0f, 20.0f }, leftButton };
        comet.mouseDown (script.press());
        // The pointer moves from y = 20 to y = -10, which is 30 px up. That makes two steps of 12
        // px, each sent as its own call, and the 6 px left over stay in the accumulator.
        comet.mouseDrag (script.event ({ 45.0f, -10.0f }, leftButton));
        comet.mouseUp (script.event ({ 45.0f, -10.0f }, {}));
        EXPECT_EQ (steps, 2);
        EXPECT_EQ (sum, 2) << "up is +1";
        EXPECT_FLOAT_EQ (comet.getSyncAccumulated(), 6.0f);
        EXPECT_EQ (gestures, (std::vector<bool>{ true, false }));
    }

    TEST_F (StageColumnControls, TheCurveMixBarFillsToItsShareAndReadsAWholePercent)
    {
        ui::CurveMixSlider bar;
        bar.setRange (0.0, 100.0);
        bar.setBounds (0, 0, 82, 42);
        bar.setValue (50.0);
        EXPECT_EQ (bar.filledShare(), 0.5f);
        EXPECT_EQ (bar.valueText(), "50 %");
        // 49.6 is rounded to the nearest whole percent, not cut down to 49.
        bar.setValue (49.6);
        EXPECT_EQ (bar.valueText(), "50 %");

        bar.setValue (50.0);
        auto image = blankImage (82, 42);
        {
            juce::Graphics g (image);
            bar.paint (g);
        }
        // Filled to x = 1 + 40: the accent tint on the left, the bare well on the right (probed beside
        // the centred captions).
        const auto filled = image.getPixelAt (2, 20);
        const auto empty = image.getPixelAt (79, 20);
        const auto well = ui::colours::well;
        EXPECT_EQ (empty.getRed(), well.getRed());
        EXPECT_EQ (empty.getGreen(), well.getGreen());
        EXPECT_NE (filled, empty);
        // This 82 is an alpha out of 255, about 0.32, and only happens to equal the bar's width.
        const auto tint = well.overlaidWith (ui::colours::accent.withAlpha ((juce::uint8) 82));
        // The renderer blends in 8 bits: one step off the exact overlay at most.
        EXPECT_NEAR (filled.getRed(), tint.getRed(), 1);
        EXPECT_NEAR (filled.getGreen(), tint.getGreen(), 1);
        EXPECT_NEAR (filled.getBlue(), tint.getBlue(), 1);

        // A range this narrow brings the share's divisor close to zero. The comparison also fails
        // for NaN, so it covers a division that goes wrong.
        bar.setRange (5.0, 5.0000001);
        EXPECT_GE (bar.filledShare(), 0.0f);
    }

    TEST_F (StageColumnControls, TheCaptionsNameTheStage)
    {
        auto& shown = open();
        shown.stagePanel().stageBinding().setStageLabels (c2r1);
        EXPECT_EQ (dynamic_cast<juce::Label&> (keyed ("inLabel")).getText(), "IN C2R1");
        bool found = false;
        // The curve caption is searched for by its text among the content's direct children, so it
        // would not be found inside a nested component.
        for (auto* child : shown.getContent().getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                found = found || label->getText() == "CURVE C2R1";
        EXPECT_TRUE (found);
    }

    TEST_F (StageColumnControls, TheLinkRingsDimUnlessPressedOverOrOn)
    {
        // The first flag outranks the others. With only one set, the second gives 0.95 and the
        // third 0.9, and with none the icon falls to 0.6.
        EXPECT_EQ (ui::LinkIconButton::iconAlpha (true, true, true), 1.0f);
        EXPECT_EQ (ui::LinkIconButton::iconAlpha (false, true, false), 0.95f);
        EXPECT_EQ (ui::LinkIconButton::iconAlpha (false, false, true), 0.9f);
        EXPECT_EQ (ui::LinkIconButton::iconAlpha (false, false, false), 0.6f);

        ui::LinkIconButton button;
        EXPECT_EQ (button.getName(), "invLink");
        button.setBounds (0, 0, 33, 23);
        // Toggled on but painted neither highlighted nor down, so the accent colour comes from the
        // toggle state alone.
        button.setToggleState (true, juce::dontSendNotification);
        auto image = blankImage (33, 23);
        {
            juce::Graphics g (image);
            button.paintButton (g, false, false);
        }
        // Rings of radius 6 centred at x = 16.5 -/+ 3.72, y = 11.5: the left ring's left edge.
        const auto edge = image.getPixelAt (7, 11);
        EXPECT_GT (edge.getAlpha(), 60);
        EXPECT_NEAR (edge.getRed(), ui::colours::accent.getRed(), 4);
        // The rings overlap here: the left one reaches to 12.78 + 6 = 18.78 and the right one
        // starts at 20.22 - 6 = 14.22. The pixel's centre at 16.5 is about 2.3 px from both edges,
        // so it stays clear.
        EXPECT_EQ (alphaAt (image, 16, 11), 0) << "between the rings' strokes";
    }

    TEST_F (StageColumnControls, TheOverGlyphDimsWhenDisabledAndReturnsHomeOnDoubleClick)
    {
        ui::OverGlyphSlider slider;
        slider.setRange (0.0, 1.0);
        slider.setDoubleClickReturnValue (true, 0.25);
        slider.setBounds (0, 0, 40, 30);
        slider.setValue (0.8);
        // Paints afresh on each call and returns the whole colour at the top centre, so the
        // comparison notices any change there, not just one of alpha.
        const auto rimAlpha = [&slider]
        {
            auto image = blankImage (40, 30);
            juce::Graphics g (image);
            slider.paint (g);
            return image.getPixelAt (20, 0);
        };
        const auto enabled = rimAlpha();
        slider.setEnabled (false);
        const auto disabled = rimAlpha();
        EXPECT_NE (enabled, disabled);

        int calls = 0;
        slider.onDoubleClick = [&calls] { ++calls; };
        const MouseScript script{ slider, { 20.0f, 15.0f }, leftButton };
        // Disabling blocks the return to 0.25 but not the callback, so the call count rises on
        // both double clicks while the value changes only on the second.
        slider.mouseDoubleClick (script.press());
        EXPECT_EQ (slider.getValue(), 0.8) << "disabled: no return";
        EXPECT_EQ (calls, 1);
        slider.setEnabled (true);
        slider.mouseDoubleClick (script.press());
        EXPECT_EQ (slider.getValue(), 0.25);
        EXPECT_EQ (calls, 2);
    }
} // namespace
} // namespace shaper::test
