/*
 * Paints both meters into blank images, without a window, and probes single pixels. The images
 * start fully transparent, so an alpha above 0 means that something was drawn there.
 */
#include "editor/GainMeter.h"
#include "editor/OutMeter.h"
#include "editor/PixelProbe.h"
#include "ui/skin/GlobalColours.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace shaper::test
{
namespace
{
    // Meters 70 by 200: segments in (10, 6, 50, 170), the signal columns from the bottom, the clip
    // column from the top.
    bool sameColour (juce::Colour a, juce::Colour b)
    {
        // Allows two steps per channel, as translucent colours lose a little precision in the
        // image. Alpha is not compared, so tests check it separately.
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
               std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    template <typename Meter>
    juce::Image render (Meter& meter)
    {
        // The size has to be set before painting, because the layout follows from it.
        meter.setBounds (0, 0, 70, 200);
        auto image = blankImage (70, 200);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }

    int paintedOutsideRows (const juce::Image& image, int fromRow, int toRow)
    {
        // Both row limits are inclusive: rows from fromRow to toRow are left out of the count.
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if ((y < fromRow || y > toRow) && image.getPixelAt (x, y).getAlpha() > 0)
                    ++count;
        return count;
    }

    TEST (MeterPaint, SilentMetersDrawOnlyTheirUnityMark)
    {
        ui::GainMeter in;
        ui::OutMeter out;
        in.setUnityY (100.75f);
        out.setUnityY (100.75f); // the mark covers row 100 whole
        for (const auto& image : { render (in), render (out) })
        {
            EXPECT_EQ (paintedOutsideRows (image, 100, 101), 0);
            EXPECT_TRUE (sameColour (image.getPixelAt (30, 100), ui::colours::textDim));
            // 153 of 255 is an opacity of 60 percent.
            EXPECT_EQ (image.getPixelAt (30, 100).getAlpha(), 153);
        }
        for (juce::Component* meter : { (juce::Component*) &in, (juce::Component*) &out })
        {
            bool self = true, children = true;
            meter->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << "clicks go through to the gain slider";
        }
    }

    TEST (MeterPaint, SignalGrowsFromTheBottomAndClippingFromTheTop)
    {
        ui::GainMeter in;
        // Puts the unity mark above the image, so that it cannot be mistaken for a segment.
        in.setUnityY (-10.0f);
        in.setLevels ({ 0.0f, 0.1f, 0.25f, 0.0f });
        const auto image = render (in);
        EXPECT_TRUE (sameColour (image.getPixelAt (35, 172), ui::colours::meter));
        EXPECT_EQ (image.getPixelAt (12, 172).getAlpha(), 0) << "the core column is narrow";
        EXPECT_TRUE (sameColour (image.getPixelAt (12, 7), ui::colours::clip));
        // The largest level, 0.25, covers 42.5 of the 170 rows. Measured from either end that
        // leaves row 100 blank.
        EXPECT_EQ (image.getPixelAt (35, 100).getAlpha(), 0) << "neither reaches the middle";

        ui::OutMeter out;
        out.setUnityY (-10.0f);
        out.setLevels ({ 0.0f, 0.1f, 0.0f });
        const auto outImage = render (out);
        EXPECT_TRUE (sameColour (outImage.getPixelAt (35, 172), ui::colours::meter));
        // This meter has no clip column, so its top stays blank.
        EXPECT_EQ (outImage.getPixelAt (12, 7).getAlpha(), 0);
    }

} // namespace
} // namespace shaper::test
