#include "ui/PanelGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shaper::ui
{
namespace
{
    int paintedPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    }

    TEST (PanelGraphics, TheGlideWaveRisesThroughThreeTimeConstantsEachHalfPeriod)
    {
        const double peak = std::tanh (1.5) + 1.0;
        const struct
        {
            double phase;
            double expected;
        } cases[] = {
            { 0.0, 1.0 - peak },                     // the start of the rise: the previous fall's end
            { 0.25, 1.0 - std::exp (-1.5) * peak },  // halfway up
            { 0.5, peak - 1.0 },                     // the start of the fall
            { 0.75, std::exp (-1.5) * peak - 1.0 },  // halfway down
            { 1.25, 1.0 - std::exp (-1.5) * peak },  // the next period repeats
            { -0.75, 1.0 - std::exp (-1.5) * peak }, // and so do the ones before
        };
        for (const auto& c : cases)
            EXPECT_NEAR (glideWave (c.phase), c.expected, 1.0e-6) << c.phase;
    }

    TEST (PanelGraphics, DynamicsTracesStepAtTheirEdgesWithoutTimes)
    {
        const auto instant = dynamicsTraces (0.0, 0.0);
        ASSERT_EQ (instant.input.size(), 160u);
        ASSERT_EQ (instant.envelope.size(), 160u);
        EXPECT_EQ (instant.windowMs, 20.0);
        EXPECT_FLOAT_EQ (instant.envelope[19], 0.15f);
        EXPECT_FLOAT_EQ (instant.envelope[20], 0.85f); // the first point at or past 0.12 of the window
        EXPECT_FLOAT_EQ (instant.envelope[79], 0.85f);
        EXPECT_FLOAT_EQ (instant.envelope[80], 0.15f); // the first point at or past half the window

        // A slow attack lags the input; negatives count as no time at all.
        const auto slow = dynamicsTraces (50.0, 100.0);
        EXPECT_EQ (slow.windowMs, 800.0);
        EXPECT_LT (slow.envelope[20], 0.85f);
        EXPECT_GT (slow.envelope[20], 0.15f);
        EXPECT_EQ (dynamicsTraces (-5.0, -1.0).envelope, instant.envelope);
        EXPECT_EQ (dynamicsTraces (10.0, 3000.0).windowMs, 8000.0);
    }

    TEST (PanelGraphics, TheDynamicsPanelDrawsOnlyMatchingTraces)
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        {
            juce::Graphics g (image);
            auto broken = dynamicsTraces (5.0, 50.0);
            broken.envelope.pop_back();
            drawDynamicsTrace (g, { 0.0f, 0.0f, 100.0f, 60.0f }, broken, juce::Colours::white, juce::Colours::red,
                               juce::Colours::blue);
        }
        EXPECT_EQ (paintedPixels (image, image.getBounds()), 0);
        {
            juce::Graphics g (image);
            drawDynamicsTrace (g, { 0.0f, 0.0f, 100.0f, 60.0f }, dynamicsTraces (5.0, 50.0), juce::Colours::blue,
                               juce::Colours::red, juce::Colours::lime);
        }
        // After the step falls the envelope decays above the input, so only the output colour is there.
        bool red = false;
        for (int y = 0; y < 50; ++y)
        {
            const auto pixel = image.getPixelAt (60, y);
            red = red || (pixel.getRed() > 128 && pixel.getBlue() < 64 && pixel.getGreen() < 64);
        }
        EXPECT_TRUE (red);
        EXPECT_GT (paintedPixels (image, image.getBounds()), 100);
    }

    TEST (PanelGraphics, TheGlideResponseFillsItsTwoAreasAndLeavesTheGapBetween)
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            drawGlideResponse (g, { 0.0f, 0.0f, 200.0f, 100.0f }, 0.3, juce::Colours::red, juce::Colours::white);
        }
        EXPECT_GT (paintedPixels (image, { 0, 0, 200, 60 }), 100);  // the bend curves
        EXPECT_GT (paintedPixels (image, { 0, 70, 200, 30 }), 100); // the square and glided waves
        // The play line stands at 0.3 of the lower area's width.
        EXPECT_GT (image.getPixelAt (60, 95).getAlpha(), 0);
    }
} // namespace
} // namespace shaper::ui
