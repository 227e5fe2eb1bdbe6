/*
 * Paints a LinkBadge into a blank image and checks its pixels, its caption colour and its
 * repaints. A colour of zero is the badge's empty state, in which it draws nothing and lets clicks
 * through.
 */
#include "ui/LinkBadge.h"
#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // Calls paint directly, so visibility plays no part in what is drawn.
    juce::Image paintBadge (ui::LinkBadge& badge)
    {
        auto image = blankImage (badge.getWidth(), badge.getHeight());
        juce::Graphics g (image);
        badge.paint (g);
        return image;
    }

    TEST (LinkBadge, ColourZeroDrawsNothingEvenWhenVisible)
    {
        ui::LinkBadge badge;
        badge.setBounds (0, 0, 80, 18);
        badge.setVisible (true);
        EXPECT_EQ (paintedPixels (paintBadge (badge)), 0);
        // Starts as true so that the expected false must have been written by the call.
        bool clicks = true, childClicks = true;
        badge.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }

    TEST (LinkBadge, DrawsItsGroundRimChainAndCaptionInTheLinkColour)
    {
        ui::LinkBadge badge;
        badge.setBounds (0, 0, 80, 18);
        badge.setColour (0xffff0000);
        const auto image = paintBadge (badge);
        const int mid = 9;
        EXPECT_EQ (alphaAt (image, 3, mid), 0xd9) << "the dark ground between rim and chain";
        EXPECT_LT (image.getPixelAt (3, mid).getRed(), 30);
        for (const int x : { 0, 5, 11 })
        {
            const auto c = image.getPixelAt (x, mid);
            EXPECT_GT (c.getRed(), 150) << "rim or chain at " << x;
            EXPECT_LT (c.getGreen(), 60) << x;
        }
        int captionPixels = 0;
        // The columns stop at 78 to keep the rim at the right edge out of the count.
        for (int y = 0; y < 18; ++y)
            for (int x = 24; x < 79; ++x)
                captionPixels += image.getPixelAt (x, y).getRed() > 100 ? 1 : 0;
        EXPECT_GT (captionPixels, 20) << "\"LINKED\" in the colour moved towards white";
    }

    TEST (LinkBadge, TheCaptionColourMovesEachChannelTowardsWhite)
    {
        struct Row
        {
            juce::uint32 in, out;
        };
        // Each channel gains about 23 per cent of its distance to 255: 0x4a is 74, lies 181 below
        // white and gains 41, giving 115 or 0x73. Alpha is kept.
        for (const auto& row :
             { Row{ 0xff000000, 0xff3a3a3a }, Row{ 0xff4a8dff, 0xff73a7ff }, Row{ 0x80ffffff, 0x80ffffff } })
            EXPECT_EQ (ui::LinkBadge::captionColour (juce::Colour (row.in)).getARGB(), row.out) << std::hex << row.in;
    }

    TEST (LinkBadge, AColourChangeRepaintsOnce)
    {
        ui::LinkBadge badge;
        badge.setBounds (0, 0, 80, 18);
        badge.setVisible (true);
        // Attached after the bounds and visibility are set, so that their repaints are not
        // counted.
        auto& counter = countRepaints (badge);
        badge.setColour (0xff54d6a0);
        badge.setColour (0xff54d6a0);
        EXPECT_EQ (counter.areas.size(), 1u);
        // Going back to zero needs a repaint too, to erase the old badge.
        badge.setColour (0);
        EXPECT_EQ (counter.areas.size(), 2u);
        EXPECT_EQ (badge.getColour(), 0u);
    }
} // namespace
} // namespace shaper::test
