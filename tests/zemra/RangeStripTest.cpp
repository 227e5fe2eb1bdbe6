/*
 * Checks how a range strip with a low and a high end is grabbed, dragged and painted. A press goes
 * through grabControlRange, which may already move an end and returns a RangeDrag;
 * dragControlRange then works out the new ends from that record and the current pointer position.
 * Grabbed parts are numbered 0 for none, 1 for the low end, 2 for the high end and 3 for the
 * window between them, and the painter's hot argument uses the same numbers.
 */
#include "zemra/RangeStrip.h"

#include "editor/PixelProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace zemra;
using shaper::test::alphaAt;
using shaper::test::blankImage;
using shaper::test::pixelAt;

// A strip across x from 10 to 210 on the line y = 20.
constexpr RangeStripGeometry across{ 10.0f, 20.0f, 1.0f, 0.0f, 200.0f };
// A strip up the line x = 30 from y = 210 to y = 10.
constexpr RangeStripGeometry upwards{ 30.0f, 210.0f, 0.0f, -1.0f, 200.0f };

// Turns a distance along the strip into a point, so one table of pixel distances serves both
// directions: 50 gives (60, 20) on across and (30, 160) on upwards.
juce::Point<float> along (const RangeStripGeometry& strip, float pixels)
{
    return { strip.originX + strip.dirX * pixels, strip.originY + strip.dirY * pixels };
}

struct GrabCase
{
    const char* name;
    float lo, hi, pressAt;
    int mode;
    float loAfter, hiAfter;
};

// Positions are pixels along 200, so 0.2 and 0.8 lie at 40 and 160. The radius of 8 includes its
// edge: 168 still takes the high end unmoved. Outside both the radius and the window, the nearer
// end jumps to the press: 180 / 200 = 0.9.
TEST (RangeStrip, APressTakesAnEndTheWindowOrMovesTheNearerEnd)
{
    const GrabCase cases[] = {
        { "within the radius of the low end", 0.2f, 0.8f, 45.0f, 1, 0.2f, 0.8f },
        { "inside the window", 0.2f, 0.8f, 100.0f, 3, 0.2f, 0.8f },
        { "beyond the high end: it jumps", 0.2f, 0.8f, 180.0f, 2, 0.2f, 0.9f },
        { "before the low end: it jumps", 0.2f, 0.8f, 10.0f, 1, 0.05f, 0.8f },
        { "on the radius edge", 0.2f, 0.8f, 168.0f, 2, 0.2f, 0.8f },
        { "ends together, press before them", 0.5f, 0.5f, 95.0f, 1, 0.5f, 0.5f },
        { "ends together, press after them", 0.5f, 0.5f, 105.0f, 2, 0.5f, 0.5f },
        { "reversed window, inside", 0.9f, 0.1f, 100.0f, 3, 0.9f, 0.1f },
        { "a jump stays on the strip", 0.2f, 0.8f, 260.0f, 2, 0.2f, 1.0f },
    };
    for (const auto& c : cases)
    {
        float lo = c.lo, hi = c.hi;
        for (const auto* strip : { &across, &upwards })
        {
            lo = c.lo;
            hi = c.hi;
            const auto drag = grabControlRange (*strip, along (*strip, c.pressAt), lo, hi, 8.0f);
            EXPECT_EQ (drag.mode, c.mode) << c.name;
            EXPECT_FLOAT_EQ (lo, c.loAfter) << c.name;
            EXPECT_FLOAT_EQ (hi, c.hiAfter) << c.name;
            EXPECT_FLOAT_EQ (drag.startLo, c.loAfter) << c.name;
            EXPECT_FLOAT_EQ (drag.startHi, c.hiAfter) << c.name;
            // The press position is recorded unclamped: at 260 the high end stops at 1.0 but
            // startProj stays 260.
            EXPECT_FLOAT_EQ (drag.startProj, c.pressAt) << c.name;
        }
    }
}

struct DragCase
{
    const char* name;
    int mode;
    float startLo, startHi, pixels;
    bool fine;
    float lo, hi;
};

// The shift is pixels / 200, a tenth of that when fine. A window drag limits it so that both ends
// stay in range: 100 gives 0.5, cut to 0.2 by the end at 0.8. A single end may pass the other; the
// two are neither swapped nor stopped.
TEST (RangeStrip, ADragMovesTheGrabbedPartWithinTheStrip)
{
    const DragCase cases[] = {
        { "the window stops at the end and keeps its width", 3, 0.2f, 0.8f, 100.0f, false, 0.4f, 1.0f },
        { "fine: a tenth", 3, 0.2f, 0.8f, 100.0f, true, 0.25f, 0.85f },
        { "the window stops at the start", 3, 0.2f, 0.8f, -100.0f, false, 0.0f, 0.6f },
        { "fine over the whole length moves an end by 0.1", 1, 0.2f, 0.8f, 200.0f, true, 0.3f, 0.8f },
        { "the low end is clamped", 1, 0.2f, 0.8f, -100.0f, false, 0.0f, 0.8f },
        { "the high end is clamped", 2, 0.2f, 0.8f, 100.0f, false, 0.2f, 1.0f },
        { "a reversed window stays reversed", 1, 0.9f, 0.1f, -60.0f, false, 0.6f, 0.1f },
        { "until its low end crosses the high one", 1, 0.9f, 0.1f, -180.0f, false, 0.0f, 0.1f },
        { "a reversed window moves whole", 3, 0.9f, 0.1f, 40.0f, false, 1.0f, 0.2f },
    };
    for (const auto& c : cases)
    {
        for (const auto* strip : { &across, &upwards })
        {
            const RangeDrag drag{ c.mode, 50.0f, c.startLo, c.startHi };
            // Starting outside the range shows that both outputs are written, including the end
            // that is not dragged.
            float lo = -1.0f, hi = -1.0f;
            dragControlRange (drag, *strip, along (*strip, 50.0f + c.pixels), c.fine, lo, hi);
            EXPECT_NEAR (lo, c.lo, 1.0e-6f) << c.name;
            EXPECT_NEAR (hi, c.hi, 1.0e-6f) << c.name;
        }
    }

    float lo = 0.3f, hi = 0.7f;
    dragControlRange (RangeDrag{ 0, 0.0f, 0.0f, 1.0f }, across, { 150.0f, 20.0f }, false, lo, hi);
    EXPECT_EQ (lo, 0.3f) << "no grabbed part writes nothing";
    EXPECT_EQ (hi, 0.7f);
}

TEST (RangeStrip, AZeroLengthStripCountsPixelsAsWholeRanges)
{
    // With length 0 the offset counts as if divided by 1, so 0.5 pixels read as 0.5 and a drag of
    // 0.25 moves 0.2 to 0.45.
    const RangeStripGeometry point{ 10.0f, 20.0f, 1.0f, 0.0f, 0.0f };
    float lo = 0.0f, hi = 1.0f;
    const auto drag = grabControlRange (point, { 10.5f, 20.0f }, lo, hi, 0.1f);
    EXPECT_EQ (drag.mode, 2) << "both ends lie at the origin; the press lies after them";
    EXPECT_FLOAT_EQ (hi, 0.5f) << "half a pixel is half the range";

    float a = 0.0f, b = 0.0f;
    dragControlRange (RangeDrag{ 1, 0.0f, 0.2f, 0.8f }, point, { 10.25f, 20.0f }, false, a, b);
    EXPECT_FLOAT_EQ (a, 0.45f);
    EXPECT_FLOAT_EQ (b, 0.8f);
}

RangeStripStyle testStyle()
{
    RangeStripStyle style;
    style.trackThickness = 4.0f;
    style.handleWidth = 9.0f;
    style.handleLength = 12.0f;
    style.trackColour = 0x00000000; // unseen, so that the window's own alpha shows
    style.fillColour = 0xff00ff00;
    style.handleColour = 0xff800000;
    style.outlineColour = 0xff0000ff;
    return style;
}

juce::Image paintStrip (const RangeStripGeometry& strip, float lo, float hi, bool enabled, int hot,
                        RangeStripStyle style = testStyle())
{
    auto image = blankImage (240, 240);
    juce::Graphics g (image);
    paintControlRange (g, strip, lo, hi, style, enabled, hot);
    return image;
}

TEST (RangeStrip, PaintsTheWindowAndHandlesOnlyWhenEnabled)
{
    // The low end's handle of the strip across lies at x = 50: 9 wide, 12 high about y = 20.
    const auto enabled = paintStrip (across, 0.2f, 0.8f, true, 0);
    EXPECT_EQ (pixelAt (enabled, 51, 16), 0xff800000u) << "handle above the window bar";
    EXPECT_EQ (pixelAt (enabled, 51, 23), 0xff800000u) << "handle below it";
    // 0.75 * 255 = 191.25, stored as 191. The fill colour is opaque and the track transparent, so
    // this alpha comes from the painter alone.
    EXPECT_EQ (alphaAt (enabled, 120, 19), 191) << "the window at three quarters of its alpha";
    EXPECT_EQ (alphaAt (enabled, 120, 16), 0) << "the window is 6 thick";
    EXPECT_EQ (alphaAt (enabled, 20, 19), 0) << "no window outside lo..hi";

    const auto disabled = paintStrip (across, 0.2f, 0.8f, false, 0);
    EXPECT_EQ (alphaAt (disabled, 51, 16), 0) << "no handles";
    EXPECT_EQ (alphaAt (disabled, 120, 19), 191) << "the window still";

    auto visibleTrack = testStyle();
    visibleTrack.trackColour = 0xff202020;
    const auto tracked = paintStrip (across, 0.2f, 0.8f, false, 0, visibleTrack);
    EXPECT_EQ (pixelAt (tracked, 20, 20), 0xff202020u) << "the track spans the whole strip";
    EXPECT_EQ (alphaAt (tracked, 20, 17), 0) << "the track is 4 thick";
}

TEST (RangeStrip, TheHotPartIsLit)
{
    const auto lowHot = paintStrip (across, 0.2f, 0.8f, true, 1);
    // Each channel c becomes 255 - (255 - c) / 1.35: 0x80 gives 160.9, rounded to 0xa1, and 0
    // gives 66.1, which is 0x42.
    EXPECT_EQ (pixelAt (lowHot, 51, 16), 0xffa14242u) << "brightened by 0.35";
    EXPECT_EQ (pixelAt (lowHot, 171, 16), 0xff800000u) << "the other end stays";
    EXPECT_EQ (alphaAt (lowHot, 120, 19), 191);

    const auto windowHot = paintStrip (across, 0.2f, 0.8f, true, 3);
    EXPECT_EQ (pixelAt (windowHot, 120, 19), 0xff00ff00u) << "the grabbed window at full alpha";
    EXPECT_EQ (pixelAt (windowHot, 51, 16), 0xff800000u);
}

TEST (RangeStrip, AReversedWindowDrawsBetweenItsEnds)
{
    // Up the strip: value v lies at y = 210 - 200 v.
    const auto image = paintStrip (upwards, 0.9f, 0.1f, true, 0);
    // The probes at x = 29 fall in the 6 pixel bar about x = 30. Those at x = 25 miss the bar but
    // hit the 12 pixel wide handles, at y = 30 for 0.9 and y = 190 for 0.1.
    EXPECT_EQ (alphaAt (image, 29, 110), 191) << "between 0.1 and 0.9";
    EXPECT_EQ (alphaAt (image, 29, 15), 0) << "above 0.975: nothing";
    EXPECT_EQ (alphaAt (image, 29, 200), 0) << "below 0.05: nothing";
    // The handles are 12 wide across the vertical strip and 9 high along it.
    EXPECT_EQ (pixelAt (image, 25, 30), 0xff800000u) << "the handle at 0.9";
    EXPECT_EQ (pixelAt (image, 25, 190), 0xff800000u) << "the handle at 0.1";
}

} // namespace
