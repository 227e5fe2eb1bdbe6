/*
 * Feeds scripted mouse events to the project's sliders and checks their value, their formatted
 * text and when the pointer is hidden. The drag tests run in a fixture that installs a recording
 * sink for the pointer lock and replaces each slider's clock with a counter, so drag speed is
 * exact and independent of real time. The readout and bar tests need neither and use a plain
 * slider object, checking text, caching and the painted fill.
 */
#include "ui/VelocitySlider.h"

#include "ui/BarSlider.h"
#include "ui/GainReadout.h"
#include "ui/SliderTestSupport.h"
#include "ui/VDragBar.h"

#include <gtest/gtest.h>

namespace
{
using namespace shaper::test;
using shaper::ui::CursorLockSink;

// The installed sink is a plain pointer to a member of the fixture, so TearDown removes it before
// the fixture, and the sink with it, is destroyed.
struct SinkInstalled : ::testing::Test
{
    CursorLockSink sink;
    // Time in milliseconds as the sliders see it. It moves only when a test or drag advances it,
    // and it keeps running from one case to the next within a test.
    double nowMs = 0.0;
    void SetUp() override { shaper::ui::installCursorLockSink (&sink); }
    void TearDown() override { shaper::ui::installCursorLockSink (nullptr); }

    template <typename SliderType>
    void prepare (SliderType& slider, juce::Slider::SliderStyle style, double low, double high)
    {
        // The text box is off so that it takes no part of the 200 by 200 area used for dragging.
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (low, high);
        slider.setBounds (0, 0, 200, 200);
        // The lambda captures the fixture and reads nowMs at each call, so later changes reach the
        // slider. A slider prepared here must not be used after the fixture is gone.
        slider.millisecondClock = [this] { return nowMs; };
    }

    // A drag along the path, one event every stepMs.
    void drag (juce::Component& slider, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
               double stepMs, juce::ModifierKeys mods = leftButton)
    {
        const MouseScript mouse{ slider, from, mods };
        slider.mouseDown (mouse.press());
        for (const auto& at : path)
        {
            // The clock moves before the event is sent, so even the first drag event comes stepMs
            // after the press; a speed can then be formed from distance and time.
            nowMs += stepMs;
            slider.mouseDrag (mouse.event (at, mods));
        }
        // Released at the last point of the path, or at the press point when the path is empty,
        // and with no further time passing.
        slider.mouseUp (mouse.event (path.size() > 0 ? *(path.end() - 1) : from, mods));
    }
};

TEST_F (SinkInstalled, SlowLinearDragsAreScaledRotaryDragsNever)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        bool scaled;
    };
    for (const auto& c : { Case{ juce::Slider::LinearHorizontal, true }, Case{ juce::Slider::Rotary, false } })
    {
        shaper::ui::VelocitySlider velocity;
        juce::Slider plain;
        prepare (velocity, c.style, 0.0, 1.0);
        plain.setSliderStyle (c.style);
        plain.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        plain.setRange (0.0, 1.0);
        // A linear slider would otherwise jump to the pressed position, and the comparison would
        // measure that jump instead of the 10 pixels of dragging.
        plain.setSliderSnapsToMousePosition (false);
        plain.setBounds (0, 0, 200, 200);
        // 2 pixels every 100 ms: 20 px/s, the finest scale.
        const auto path = { juce::Point<float> (102, 80), { 104, 80 }, { 106, 80 }, { 108, 80 }, { 110, 80 } };
        drag (velocity, { 100, 80 }, path, 100.0);
        const MouseScript mouse{ plain, { 100, 80 }, leftButton };
        plain.mouseDown (mouse.press());
        for (const auto& at : path)
            plain.mouseDrag (mouse.event (at, leftButton));
        plain.mouseUp (mouse.event ({ 110, 80 }, leftButton));
        if (c.scaled)
        {
            EXPECT_LT (velocity.getValue(), plain.getValue() * 0.5);
        }
        else
        {
            EXPECT_DOUBLE_EQ (velocity.getValue(), plain.getValue());
        }
        // If the plain slider had not moved, the rotary case would pass by comparing zero with
        // zero.
        EXPECT_NE (plain.getValue(), 0.0);
    }
}

TEST_F (SinkInstalled, RightPressOfABoundSliderGoesToTheEditorOnRelease)
{
    struct Case
    {
        bool bound;
        bool valueMoves;
        int calls;
    };
    for (const auto& c : { Case{ true, false, 1 }, Case{ false, true, 0 } })
    {
        shaper::ui::VelocitySlider slider;
        prepare (slider, juce::Slider::LinearHorizontal, 0.0, 1.0);
        // With the framework's popup menu off, a right press on the unbound slider acts as an
        // ordinary drag, which is what the second case expects.
        slider.setPopupMenuEnabled (false);
        if (c.bound)
            slider.getProperties().set (shaper::ui::paramIdProperty, "c1r1_drive");
        // Collects the IDs handed to the callback, so both the number of calls and the parameter
        // named can be checked.
        juce::StringArray calls;
        slider.onParamRightClick = [&calls] (const juce::String& id) { calls.add (id); };
        drag (slider, { 100, 80 }, { { 150, 80 }, { 190, 80 } }, 10.0, rightButton);
        // The range starts at 0, where the slider also starts, so any other value means that the
        // drag moved it.
        EXPECT_EQ (slider.getValue() != 0.0, c.valueMoves);
        ASSERT_EQ (calls.size(), c.calls);
        if (c.bound)
        {
            EXPECT_EQ (calls[0], "c1r1_drive");
        }
        EXPECT_EQ (sink.engageCount, c.bound ? 0 : 1) << "a bound right-click never hides the pointer";
        // Clears the counts for the next case. The object is assigned in place, so the installed
        // pointer still refers to it.
        sink = {};
    }
}

TEST_F (SinkInstalled, PointerHidesOnlyAfterThreePixels)
{
    shaper::ui::VelocitySlider slider;
    prepare (slider, juce::Slider::LinearHorizontal, 0.0, 1.0);
    const MouseScript mouse{ slider, { 100, 80 }, leftButton };
    slider.mouseDown (mouse.press());
    slider.mouseDrag (mouse.event ({ 102, 80 }, leftButton));
    EXPECT_EQ (sink.engageCount, 0);
    // The threshold is inclusive: 2 pixels from the press at x = 100 leave the pointer visible, 3
    // hide it. Moving on to 120 must not engage the lock a second time.
    slider.mouseDrag (mouse.event ({ 103, 80 }, leftButton));
    EXPECT_EQ (sink.engageCount, 1);
    EXPECT_TRUE (sink.pointerHidden);
    slider.mouseDrag (mouse.event ({ 120, 80 }, leftButton));
    EXPECT_EQ (sink.engageCount, 1);
    slider.mouseUp (mouse.event ({ 120, 80 }, leftButton));
    EXPECT_EQ (sink.releaseCount, 1);
    // The pointer comes back where the button went down, not where it was released at x = 120.
    EXPECT_EQ (sink.restorePoint, juce::Point<float> (100, 80));
}

TEST_F (SinkInstalled, VDragBarCovers48DbIn180PixelsAndShiftContinuesFinely)
{
    shaper::VDragBar bar;
    prepare (bar, juce::Slider::LinearVertical, -24.0, 24.0);
    bar.setValue (-24.0);
    const MouseScript mouse{ bar, { 50, 150 }, leftButton };
    bar.mouseDown (mouse.press());
    // 10 pixels every 10 ms: 1000 px/s keeps the scale at 1.
    for (int step = 1; step <= 9; ++step)
    {
        nowMs += 10.0;
        bar.mouseDrag (mouse.event ({ 50, 150.0f - 10.0f * step }, leftButton));
    }
    // 90 / 180 x 48 = 24 dB above the start at -24.
    EXPECT_NEAR (bar.getValue(), 0.0, 1e-9) << "90 pixels up, half of the 48 dB";
    const juce::ModifierKeys shifted (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    for (int step = 10; step <= 18; ++step)
    {
        nowMs += 10.0;
        bar.mouseDrag (mouse.event ({ 50, 150.0f - 10.0f * step }, shifted));
    }
    // The next 90 pixels count as 9, so 9 / 180 x 48 = 2.4 dB is added to 0. Rescaling the whole
    // drag from the press would make the value jump when Shift goes down. The path ends at y =
    // -30, outside the bar, and still counts.
    EXPECT_NEAR (bar.getValue(), 9.0 / 180.0 * 48.0, 1e-9) << "Shift: a tenth, from where it was";
    bar.mouseUp (mouse.event ({ 50, -30 }, shifted));
    EXPECT_EQ (sink.releaseCount, 1);
}

TEST (GainReadout, OneDecimalAndDecibels)
{
    shaper::GainReadout readout;
    readout.setRange (-24.0, 24.0);
    struct Case
    {
        double value;
        const char* text;
    };
    // The last digit is rounded, not cut off: -3.26 becomes -3.3, while 0.04 falls to 0.0.
    for (const auto& c : { Case{ -3.26, "-3.3 dB" }, Case{ 6.0, "6.0 dB" }, Case{ 0.04, "0.0 dB" } })
    {
        readout.setValue (c.value);
        EXPECT_EQ (readout.readoutText(), juce::String (c.text));
    }
    EXPECT_EQ (readout.getSliderStyle(), juce::Slider::LinearVertical);
}

// Counts how often the value is formatted.
struct CountingBar : shaper::ui::BarSlider
{
    int formats = 0;
    juce::String getTextFromValue (double value) override
    {
        ++formats;
        return juce::Slider::getTextFromValue (value);
    }
};

TEST (BarSlider, FormatsTheValueOnlyAfterAChange)
{
    CountingBar bar;
    bar.setRange (0.0, 1.0, 0.01);
    bar.setValue (0.25);
    // The framework formats for its own reasons too; count only what valueText asks for.
    const auto formatsOf = [&bar]
    {
        // Taking the difference around one valueText call leaves out formatting that the setters
        // triggered earlier.
        const int before = bar.formats;
        bar.valueText();
        return bar.formats - before;
    };
    EXPECT_EQ (formatsOf(), 1);
    // Nothing changed since the last call, so the stored text has to be returned without
    // formatting again.
    EXPECT_EQ (formatsOf(), 0);
    EXPECT_EQ (bar.valueText(), "0.25");
    bar.setValue (0.5);
    EXPECT_EQ (formatsOf(), 1);
    bar.setTextValueSuffix (" %");
    // The value is still 0.5, but its text is different. Suffix, decimal places and caption must
    // each discard the stored text just as a new value does.
    EXPECT_EQ (formatsOf(), 1);
    EXPECT_EQ (bar.valueText(), "0.50 %");
    bar.setNumDecimalPlacesToDisplay (1);
    EXPECT_EQ (formatsOf(), 1);
    bar.setCaption (true, "BRIGHT");
    EXPECT_EQ (formatsOf(), 1);
    EXPECT_EQ (formatsOf(), 0);
    // The key is compared by its characters, not by its address.
    EXPECT_STREQ (bar.captionTuneKey(), "barSlider.name.bright");
    EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBar);
}

} // namespace

namespace
{
TEST (BarSlider, FillsFromZeroWhenTheRangeSpansItElseFromTheMinimum)
{
    struct Case
    {
        double low, high, value;
        bool leftFilled, rightFilled;
    };
    // With 101 pixels across, zero of the range -1 to 1 is at about x = 50. The value 0.5 then
    // fills from 50 to 75, which covers the probe at 65 but not 35, and -0.5 fills from 25 to 50.
    // On the range 0 to 1, 0.5 fills from the left edge to 50.
    for (const auto& c : { Case{ -1.0, 1.0, 0.5, false, true }, Case{ 0.0, 1.0, 0.5, true, false },
                           Case{ -1.0, 1.0, -0.5, true, false } })
    {
        shaper::ui::BarSlider bar;
        bar.setRange (c.low, c.high);
        bar.setValue (c.value);
        bar.setCaption (true, "BEAM");
        bar.setBounds (0, 0, 101, 40);
        // A software image keeps its pixels in ordinary memory, so they can be read directly after
        // painting.
        auto image = juce::Image (juce::Image::ARGB, 101, 40, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            bar.paint (g);
        }
        // Probed above the text line: only the background, or the fill over it.
        const auto background = image.getPixelAt (95, 4); // never inside a fill of these cases
        EXPECT_EQ (image.getPixelAt (35, 4) != background, c.leftFilled) << c.low << " " << c.value;
        EXPECT_EQ (image.getPixelAt (65, 4) != background, c.rightFilled) << c.low << " " << c.value;
    }
}
} // namespace
