/*
 * Exercises a cached component image that renders its owner in line with the device pixel grid and
 * can hold back repaints. The fixture puts a view at x = 10 in a window, gives the cache a clock
 * read from nowMs and paints through the cache directly, so a test moves time and paints by hand.
 * invalidate() answers whether a repaint may go on at once; what is held comes out as a repaint of
 * the window, recorded in parentRepaints, when flushHeldRepaint() runs.
 */
#include "ui/PhasedImageCache.h"

#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ui::PhasedImageCache;

struct View : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::red);
    }
};

struct CacheFixture : ::testing::Test
{
    juce::Component window;
    View view;
    std::uint32_t nowMs = 5000;
    // The view owns the cache once it is set and deletes it, so the fixture keeps a plain pointer
    // and must not delete it.
    PhasedImageCache* cache = nullptr;
    shaper::test::RepaintCounter* parentRepaints = nullptr;

    CacheFixture()
    {
        window.setBounds (0, 0, 400, 200);
        window.setVisible (true);
        window.addAndMakeVisible (view);
        view.setBounds (10, 0, 100, 40);
        cache = new PhasedImageCache (view, [this] { return nowMs; });
        view.setCachedComponentImage (cache);
        parentRepaints = &shaper::test::countRepaints (window);
    }

    // The context carries just the scale and no offset for the view, so the phase has to come from
    // the view's position in its parent.
    void paintAtScale (float scale)
    {
        auto target = shaper::test::blankImage (600, 300);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache->paint (g);
    }
};

TEST_F (CacheFixture, PhaseFollowsTheOwnersPlaceOnTheDeviceGrid)
{
    struct Case
    {
        int x;
        float phase;
    };
    // x = 10 at 1.25 lands on device pixel 12.5, so the phase is 0.5; the 125 px wide view then
    // needs ceil (125.5) + 1 = 127 pixels.
    for (const auto& c : { Case{ 10, 0.5f }, Case{ 12, 0.0f }, Case{ 13, 0.25f } })
    {
        view.setTopLeftPosition (c.x, 0);
        paintAtScale (1.25f);
        EXPECT_FLOAT_EQ (cache->imageScale(), 1.25f);
        EXPECT_NEAR (cache->phaseX(), c.phase, 1e-5f) << c.x;
        EXPECT_EQ (cache->cachedImage().getWidth(), (int) std::ceil (c.phase + 125.0f) + 1);
    }
}

TEST_F (CacheFixture, AOnePixelMoveMakesANewImageFourPixelsKeepIt)
{
    paintAtScale (1.25f);
    const auto first = cache->cachedImage();
    view.setTopLeftPosition (14, 0);
    paintAtScale (1.25f);
    EXPECT_EQ (cache->cachedImage(), first) << "four pixels are five device pixels: same phase";
    view.setTopLeftPosition (15, 0);
    paintAtScale (1.25f);
    EXPECT_FALSE (cache->cachedImage() == first);
}

TEST_F (CacheFixture, ImageIsRenderedOnlyWhereInvalidAndComplete)
{
    paintAtScale (1.0f);
    EXPECT_EQ (view.paints, 1);
    paintAtScale (1.0f);
    EXPECT_EQ (view.paints, 1) << "a valid image is drawn again, the view not painted";
    cache->invalidate ({ 0, 0, 10, 10 });
    paintAtScale (1.0f);
    EXPECT_EQ (view.paints, 2);
    // Pixel (50, 20) lies outside the invalid corner and must still hold its red from the first
    // paint.
    EXPECT_EQ (shaper::test::pixelAt (cache->cachedImage(), 50, 20), 0xffff0000u);
    cache->releaseResources();
    EXPECT_FALSE (cache->cachedImage().isValid());
}

TEST_F (CacheFixture, ArmedCacheReachesTheScreenOncePerFlush)
{
    cache->armThrottle();
    paintAtScale (1.0f);
    int direct = 0;
    // The view invalidates itself every 16 ms; the editor's tick flushes every 33 ms, and each
    // flush's parent repaint paints the view.
    for (std::uint32_t t = 16; t <= 990; t += 16)
    {
        nowMs = 5000 + t;
        if (cache->invalidate ({ 0, 0, 100, 40 }))
        {
            ++direct;
            paintAtScale (1.0f);
        }
        // A step of 16 falls once into the 16 ms slot that opens each 33 ms window: 48, 80, 112
        // and on to 960, which makes 29 flushes.
        if (t % 33 < 16)
        {
            const auto before = parentRepaints->areas.size();
            cache->flushHeldRepaint();
            if (parentRepaints->areas.size() > before)
                paintAtScale (1.0f);
        }
    }
    EXPECT_EQ (direct, 0);
    EXPECT_GE (parentRepaints->areas.size(), 25u);
    EXPECT_LE (parentRepaints->areas.size(), 31u);
}

TEST_F (CacheFixture, UnflushedHoldsLetARepaintThroughAboutEvery100Ms)
{
    cache->armThrottle();
    paintAtScale (1.0f);
    std::vector<std::uint32_t> through;
    for (std::uint32_t t = 16; t <= 1000; t += 16)
    {
        nowMs = 5000 + t;
        if (cache->invalidate ({ 0, 0, 100, 40 }))
        {
            through.push_back (t);
            paintAtScale (1.0f);
        }
    }
    ASSERT_GE (through.size(), 8u);
    for (std::size_t i = 1; i < through.size(); ++i)
    {
        // Time moves in steps of 16 ms, so 112 is the one gap that fits between 100 and 116;
        // passing at 112, 224 and so on gives 8 entries by 1000.
        EXPECT_GE (through[i] - through[i - 1], 100u);
        EXPECT_LE (through[i] - through[i - 1], 116u);
    }
}

TEST_F (CacheFixture, AHoldLastsAtMost100MsEvenWhilePaintsGoOn)
{
    cache->armThrottle();
    paintAtScale (1.0f);
    nowMs += 10;
    EXPECT_FALSE (cache->invalidate ({ 0, 0, 10, 10 })); // the hold begins
    nowMs += 80;
    paintAtScale (1.0f); // painted for another reason; the hold is not flushed
    nowMs += 20;
    EXPECT_FALSE (cache->invalidate ({ 20, 0, 10, 10 })) << "100 ms after the hold began: still held";
    // The paint at 90 ms neither ends the hold nor restarts its time: after this step the last
    // paint is 30 ms old, yet the hold is 110 ms old and gives way.
    nowMs += 10;
    EXPECT_TRUE (cache->invalidate ({ 0, 0, 10, 10 })) << "110 ms after the hold began";
    EXPECT_TRUE (cache->heldRepaintArea().isEmpty()) << "what was held is dropped";
}

TEST_F (CacheFixture, HeldAreasFlushAsOneUnionInTheParentsCoordinates)
{
    cache->armThrottle();
    paintAtScale (1.0f);
    nowMs += 5;
    EXPECT_FALSE (cache->invalidate ({ 0, 0, 10, 10 }));
    EXPECT_FALSE (cache->invalidate ({ 20, 20, 10, 10 }));
    cache->flushHeldRepaint();
    ASSERT_EQ (parentRepaints->areas.size(), 1u);
    // The two areas join to (0, 0, 30, 30), and the view's x of 10 moves that into the window.
    EXPECT_EQ (parentRepaints->areas[0], juce::Rectangle<int> (10, 0, 30, 30));
    cache->flushHeldRepaint();
    EXPECT_EQ (parentRepaints->areas.size(), 1u) << "nothing held, nothing repainted";
}

TEST_F (CacheFixture, HiddenMovedOrUnarmedOwnersAreNeverHeld)
{
    EXPECT_TRUE (cache->invalidate ({ 0, 0, 5, 5 })) << "not armed";
    cache->armThrottle();
    paintAtScale (1.0f);
    view.setVisible (false);
    EXPECT_TRUE (cache->invalidate ({ 0, 0, 5, 5 }));
    view.setVisible (true);
    paintAtScale (1.0f);
    view.setTopLeftPosition (11, 0);
    EXPECT_TRUE (cache->invalidate ({ 0, 0, 5, 5 }));
    paintAtScale (1.0f);
    nowMs += 100;
    EXPECT_TRUE (cache->invalidate ({ 0, 0, 5, 5 })) << "a pause of 100 ms since the last paint";
}

TEST_F (CacheFixture, AZeroWidthOwnerRendersAtEveryPaint)
{
    view.setSize (0, 40);
    paintAtScale (1.0f);
    paintAtScale (1.0f);
    // Nothing of an empty view can count as up to date, so a paint finds no valid image to reuse;
    // the one pixel is the spare column the width formula adds.
    EXPECT_TRUE (cache->upToDateArea().isEmpty());
    EXPECT_EQ (cache->cachedImage().getWidth(), 1);
}

} // namespace
