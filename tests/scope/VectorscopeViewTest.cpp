/*
 * Checks a stereo scope by pushing left and right blocks, advancing a fake clock and inspecting
 * the square intensity grid of each stream, or the pixels painted from it. Pushes are queued; a
 * frame draws the queued samples into the grids and fades what was there. Several tests judge
 * shape instead of single cells: second moments give a figure's direction, and its topmost lit row
 * gives the gain. A view must be prepared and active before a push counts, and deactivating it
 * drops its grids and its queue.
 */
#include "scope/VectorscopeView.h"
#include "scope/RenderClock.h"

#include "editor/PixelProbe.h"
#include "support/AllocationGuard.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
using scope::kit::RenderClock;
using scope::kit::VectorscopeView;

constexpr double rate = 48000.0;
// 48000 / 60 = 800: one push of this size for each frame matches the rate at which the injected
// time advances.
constexpr int perFrame = 800; // one 60 Hz frame at 48 kHz
constexpr double frameMs = 1000.0 / 60.0;

std::vector<float> sine (double hz, float amplitude, int count, int offset)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (i + offset) / rate);
    return out;
}

std::vector<float> scaled (const std::vector<float>& in, float by)
{
    auto out = in;
    for (auto& v : out)
        v *= by;
    return out;
}

// Where a grid's energy lies around the centre of the square: the second moments in columns (x, to
// the right) and rows (y, downwards).
struct Spread
{
    double xx = 0.0, yy = 0.0, xy = 0.0, total = 0.0;
    // Rows grow downwards, so a figure from top-left to bottom-right gives a value near 1, and one
    // from top-right to bottom-left near -1. An empty grid gives 0 / 0, a NAN that fails the
    // comparisons.
    double correlation() const { return xy / std::sqrt (xx * yy); }
};

Spread spreadOf (const float* grid, int size)
{
    Spread s;
    const double centre = size * 0.5;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
        {
            const double v = grid[row * size + column];
            // Half a cell is added to measure from cell centres: of 200 columns, 99 and 100 lie at
            // -0.5 and 0.5, so neither side is favoured.
            const double dx = column + 0.5 - centre, dy = row + 0.5 - centre;
            s.xx += v * dx * dx;
            s.yy += v * dy * dy;
            s.xy += v * dx * dy;
            s.total += v;
        }
    return s;
}

// The topmost row holding a noticeable share of the grid's brightest cell.
int topLitRow (const float* grid, int size)
{
    // The threshold follows the peak, so brightness does not matter. In a dark grid no cell
    // exceeds 0, and size, one past the last row, is returned.
    const float peak = *std::max_element (grid, grid + size * size);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            if (grid[row * size + column] > 0.02f * peak)
                return row;
    return size;
}

// A 200 x 200 vectorscope (a 200-cell grid) prepared for 48 kHz, active, on a clock with an injected
// time base.
struct VectorscopeFixture : ::testing::Test
{
    VectorscopeFixture()
    {
        clock.setTimeSourceForTesting ([this] { return nowMs; });
        setUp (view);
        frame();
    }

    void setUp (VectorscopeView& v, int width = 200, int height = 200)
    {
        v.setBounds (0, 0, width, height);
        v.setRenderClock (&clock);
        v.prepare (rate, 512);
        v.setActive (true);
    }

    void frame (double ms = frameMs)
    {
        nowMs += ms;
        clock.timerFrameForTesting();
    }

    // Frames of a signal, perFrame samples each, pushed to one stream.
    void feed (int frames, const std::vector<float>& left, const std::vector<float>& right, int stream = 0,
               VectorscopeView* target = nullptr)
    {
        auto& v = target != nullptr ? *target : view;
        for (int f = 0; f < frames; ++f)
        {
            // Wraps before a block could run past the end: with 48000 samples, frame 58 starts at
            // 46400 and frame 59 at 0 again. The signal must be longer than one block, since an
            // equal length would divide by zero, and right must be as long as left.
            const int at = (f * perFrame) % ((int) left.size() - perFrame);
            v.pushSamples (stream, left.data() + at, right.data() + at, perFrame);
            frame();
        }
    }

    juce::Image snapshot (VectorscopeView& v)
    {
        auto image = shaper::test::blankImage (v.getWidth(), v.getHeight());
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
        return image;
    }

    juce::Component& impl (VectorscopeView& v) { return *v.getChildComponent (0); }

    // The clock's callback reads nowMs and the view points to the clock, so this order lets the
    // view be destroyed first and the time last.
    double nowMs = 1000.0;
    RenderClock clock;
    VectorscopeView view;
};

TEST_F (VectorscopeFixture, TheStereoPictureTakesTheShapeOfTheSignal)
{
    const auto signal = sine (100.0, 0.5f, 48000, 0);
    const auto inverted = scaled (signal, -1.0f);
    const std::vector<float> silence (signal.size(), 0.0f);

    struct Case
    {
        const char* name;
        const std::vector<float>* left;
        const std::vector<float>* right;
        juce::Point<int> lit, dark;
    };
    // The axes are turned by 45 degrees, so equal channels lie on the vertical and opposite ones
    // on the horizontal. The centre is (100, 100): (100, 60) is straight above it and (70, 70) on
    // the diagonal up to the left.
    for (const auto& c : { Case{ "mono: vertical", &signal, &signal, { 100, 60 }, { 60, 100 } },
                           Case{ "one channel inverted: horizontal", &signal, &inverted, { 60, 100 }, { 100, 60 } },
                           Case{ "left only: top-left to bottom-right", &signal, &silence, { 70, 70 }, { 130, 70 } },
                           Case{ "right only: top-right to bottom-left", &silence, &signal, { 130, 70 }, { 70, 70 } } })
    {
        VectorscopeView scope;
        setUp (scope);
        // Taken before samples arrive, so it holds only ground and grid lines; subtracting it
        // leaves what the beam added.
        const auto background = snapshot (scope);
        feed (30, *c.left, *c.right, 0, &scope);

        ASSERT_EQ (scope.gridSizeForTesting(), 200) << c.name;
        const auto spread = spreadOf (scope.gridForTesting (0), 200);
        const auto image = snapshot (scope);
        const auto brighter = [&] (juce::Point<int> p)
        { return image.getPixelAt (p.x, p.y).getGreen() - background.getPixelAt (p.x, p.y).getGreen(); };
        EXPECT_GT (brighter (c.lit), 60) << c.name;
        EXPECT_EQ (shaper::test::pixelAt (image, c.dark.x, c.dark.y),
                   shaper::test::pixelAt (background, c.dark.x, c.dark.y))
            << c.name;

        // The cases are told apart by the addresses of the vectors, not their contents. Moments
        // are squared lengths, so a ratio of 50 means a figure about seven times as long as wide.
        if (c.left == c.right)
            EXPECT_GT (spread.yy, 50.0 * spread.xx) << c.name;
        else if (c.right == &inverted)
            EXPECT_GT (spread.xx, 50.0 * spread.yy) << c.name;
        else if (c.right == &silence)
            EXPECT_GT (spread.correlation(), 0.95) << c.name;
        else
            EXPECT_LT (spread.correlation(), -0.95) << c.name;
    }
}

TEST_F (VectorscopeFixture, AStoppedInputFadesOutWithOneLastRepaintAndThenNone)
{
    view.setDecay (0.01f);
    const auto signal = sine (100.0, 0.5f, 48000, 0);
    feed (5, signal, signal);
    auto& repaints = shaper::test::countRepaints (impl (view));

    const auto allDark = [this]
    {
        // Compared with exactly zero: a fade that only kept shrinking could stay above it for
        // long, and the idle check below needs a truly dark grid.
        const float* grid = view.gridForTesting (0);
        return std::all_of (grid, grid + 200 * 200, [] (float v) { return v == 0.0f; });
    };
    int framesToDark = 0;
    while (!allDark() && framesToDark < 200)
    {
        // Cleared before the frame, so the count belongs to that frame alone. The frame that
        // brings the last cells to zero must repaint too, or the rest of the trace would stay on
        // the screen.
        repaints.areas.clear();
        frame();
        ++framesToDark;
        ASSERT_EQ (repaints.areas.size(), 1u) << "every fading frame repaints, the last one included";
        EXPECT_EQ (repaints.areas[0], juce::Rectangle<int> (0, 0, 200, 200)) << "the plot square";
    }
    ASSERT_TRUE (allDark());
    EXPECT_GT (framesToDark, 1);

    repaints.areas.clear();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE (repaints.areas.empty()) << "idle once dark";

    view.pushSamples (signal.data(), signal.data(), perFrame);
    frame();
    EXPECT_EQ (repaints.areas.size(), 1u) << "new samples wake it";
}

TEST_F (VectorscopeFixture, TheLouderStreamSetsTheGainForBoth)
{
    // The loud stream's peak radius is above the gain's starting level (a 50 ms attack); the quiet one
    // on its own is followed down with the 2 s release.
    const auto quiet = sine (100.0, 0.2f, 48000, 0);
    const auto loud = sine (150.0, 1.0f, 48000, 0);

    VectorscopeView alone;
    setUp (alone);
    alone.setDecay (0.3f);
    // 600 frames are 10 s, five time constants of the release, so the gain has settled on the
    // quiet peak.
    feed (600, quiet, quiet, 0, &alone);
    EXPECT_LE (topLitRow (alone.gridForTesting (0), 200), 3) << "on its own the quiet stream fills the square";

    view.setDecay (0.3f);
    view.setSecondStream (true);
    ASSERT_TRUE (view.hasSecondStream());
    // 120 frames are 2 s, forty times the attack. Both streams are pushed before the frame, so one
    // tick sees both peaks.
    for (int f = 0; f < 120; ++f)
    {
        const int at = (f * perFrame) % (48000 - perFrame);
        view.pushSamples (0, quiet.data() + at, quiet.data() + at, perFrame);
        view.pushSamples (1, loud.data() + at, loud.data() + at, perFrame);
        frame();
    }
    EXPECT_LE (topLitRow (view.gridForTesting (1), 200), 3);
    // One gain for both keeps their proportion: the loud figure reaches 100 rows above the centre
    // and the quiet one 0.2 x 100 = 20, so its top is near row 80.
    EXPECT_NEAR (topLitRow (view.gridForTesting (0), 200), 100 - 20, 3) << "a fifth of the loud one's size";
}

TEST_F (VectorscopeFixture, OverlappingStreamsAddTheirColoursChannelByChannel)
{
    // Dim enough that the beam's core does not turn white: each table ends at 1 - exp (-1.5) of its colour.
    VectorscopeView::Style style;
    style.background = 0xff000000;
    // Fully transparent: the point read below lies on the vertical axis, where a visible grid line
    // would add its own colour.
    style.grid = 0x00000000;
    style.traceA = 0xffc08000;
    style.traceB = 0xffc00080;
    view.setStyle (style);
    view.setBrightness (0.25f);
    view.setSecondStream (true);
    const auto signal = sine (100.0, 0.5f, 48000, 0);
    for (int f = 0; f < 30; ++f)
    {
        view.pushSamples (0, signal.data() + f * perFrame, signal.data() + f * perFrame, perFrame);
        view.pushSamples (1, signal.data() + f * perFrame, signal.data() + f * perFrame, perFrame);
        frame();
    }
    // Each table ends at 1 - 0.223 = 0.777 of its colour, so 192 gives 149 and 128 gives 99. Green
    // comes from the first stream alone and blue from the second, while red adds up to 298.
    const auto both = snapshot (view).getPixelAt (100, 60);
    EXPECT_EQ (both.getRed(), 255) << "two reds of 149 are limited to 255";
    EXPECT_NEAR (both.getGreen(), 99, 2);
    EXPECT_NEAR (both.getBlue(), 99, 2);

    view.setSecondStream (false);
    EXPECT_FALSE (view.hasSecondStream());
    EXPECT_EQ (view.gridForTesting (1), nullptr);
    view.pushSamples (1, signal.data(), signal.data(), perFrame); // dropped
    frame();
    const auto single = snapshot (view).getPixelAt (100, 60);
    EXPECT_NEAR (single.getRed(), 149, 2);
    EXPECT_NEAR (single.getGreen(), 99, 2);
    EXPECT_EQ (single.getBlue(), 0) << "re-rendered without the second stream";
}

TEST_F (VectorscopeFixture, SettersClampTheirValues)
{
    struct Beam
    {
        float pixels;
        int width;
    };
    // Widths become the nearest odd number, a tie going down: 4.0 gives 3 and 6.0 gives 5, but 4.1
    // gives 5. Values outside 1 to 21 or not finite fall back to 3 instead of being held at the
    // nearer end.
    for (const auto& c : { Beam{ 4.0f, 3 }, Beam{ 6.0f, 5 }, Beam{ 0.5f, 3 }, Beam{ 30.0f, 3 }, Beam{ 1.0f, 1 },
                           Beam{ 21.0f, 21 }, Beam{ 4.1f, 5 }, Beam{ 8.9f, 9 }, Beam{ NAN, 3 }, Beam{ INFINITY, 3 } })
    {
        view.setBeamWidth (c.pixels);
        EXPECT_EQ (view.settingsForTesting().beamWidth, c.width) << c.pixels;
    }

    struct Value
    {
        void (VectorscopeView::*set) (float);
        float VectorscopeView::Settings::*field;
        float given, kept;
    };
    using V = VectorscopeView;
    using S = V::Settings;
    // A contrast of 0.1 or NAN falls back to 1, not to a lower limit. Brightness is held within
    // 0.25 to 4 and decay within 0.01 to 10 s.
    for (const auto& c :
         { Value{ &V::setContrast, &S::contrast, 5.0f, 1.0f }, Value{ &V::setContrast, &S::contrast, 0.25f, 0.25f },
           Value{ &V::setContrast, &S::contrast, 0.1f, 1.0f }, Value{ &V::setContrast, &S::contrast, NAN, 1.0f },
           Value{ &V::setBrightness, &S::brightness, 5.0f, 4.0f },
           Value{ &V::setBrightness, &S::brightness, 0.1f, 0.25f },
           Value{ &V::setBrightness, &S::brightness, 2.0f, 2.0f }, Value{ &V::setDecay, &S::decaySeconds, 0.0f, 0.01f },
           Value{ &V::setDecay, &S::decaySeconds, 20.0f, 10.0f }, Value{ &V::setDecay, &S::decaySeconds, 0.5f, 0.5f } })
    {
        (view.*c.set) (c.given);
        EXPECT_EQ (view.settingsForTesting().*c.field, c.kept) << c.given;
    }
}

TEST_F (VectorscopeFixture, TheBrushKeepsTheCentreIntensityOfWideBeams)
{
    const std::vector<float> samples{ 0.1f, 0.3f };
    // A new view for each call keeps the gain and leftover light of an earlier beam out of the
    // sum. Width and brush are set before the frame that draws the samples.
    const auto energy = [&] (float width, bool brush)
    {
        VectorscopeView scope;
        setUp (scope);
        scope.setBeamWidth (width);
        scope.setBrush (brush);
        scope.pushSamples (samples.data(), nullptr, 2);
        frame();
        const float* grid = scope.gridForTesting (0);
        return std::accumulate (grid, grid + 200 * 200, 0.0);
    };
    const double reference = energy (3.0f, false);
    ASSERT_GT (reference, 0.0);

    struct Case
    {
        float width;
        bool brush;
        double ratio;
    };
    // Without the brush, a beam 21 wide holds the same total light as one 3 wide, only spread
    // thinner. With it the total grows with the width, with 3 as the neutral point: 1 wide gets
    // half, 21 wide 6.5 times as much.
    for (const auto& c : { Case{ 3.0f, true, 1.0 }, Case{ 21.0f, false, 1.0 }, Case{ 21.0f, true, 6.5 },
                           Case{ 1.0f, true, 0.5 }, Case{ 5.0f, true, 1.3333 }, Case{ 11.0f, true, 2.1099 } })
        EXPECT_NEAR (energy (c.width, c.brush) / reference, c.ratio, 1.0e-3) << c.width << (c.brush ? " brush" : "");
}

TEST_F (VectorscopeFixture, TheSquareIsCentredAndGridsFollowItsSide)
{
    VectorscopeView wide;
    // The shorter side sets the square: 200, with (300 - 200) / 2 = 50 pixels left free on either
    // side.
    setUp (wide, 300, 200);
    EXPECT_EQ (wide.gridSizeForTesting(), 200);
    EXPECT_EQ (wide.plotSquareForTesting(), juce::Rectangle<float> (50.0f, 0.0f, 200.0f, 200.0f));
    EXPECT_TRUE (impl (wide).isOpaque());

    VectorscopeView::Style style;
    style.grid = 0xffffffff;
    wide.setStyle (style);
    const auto image = snapshot (wide);
    const auto ground = image.getPixelAt (10, 150);
    EXPECT_LE (std::max ({ std::abs (ground.getRed() - 0x08), std::abs (ground.getGreen() - 0x09),
                           std::abs (ground.getBlue() - 0x0c) }),
               1)
        << ground.toDisplayString (true) << ": outside the square, the ground under the faint vignette";
    EXPECT_NE (shaper::test::pixelAt (image, 50, 150), 0xff08090cu) << "the square's outline at x 50";
    EXPECT_NE (shaper::test::pixelAt (image, 150, 150), 0xff08090cu) << "the vertical axis";

    // An inactive view gives up its grids and its claim to be opaque, but keeps its bounds and
    // rate, so activation alone brings the 200-cell grid back.
    wide.setActive (false);
    EXPECT_EQ (wide.gridSizeForTesting(), 0);
    EXPECT_EQ (wide.gridForTesting (0), nullptr);
    EXPECT_FALSE (impl (wide).isOpaque());
    wide.setActive (true);
    EXPECT_EQ (wide.gridSizeForTesting(), 200);
}

TEST_F (VectorscopeFixture, InactiveViewsAskTheClockForNoFrames)
{
    EXPECT_EQ (clock.timerHzForTesting(), 60);
    view.setActive (false);
    EXPECT_EQ (clock.driveModeForTesting(), RenderClock::DriveMode::stopped);
    view.setActive (true);
    EXPECT_EQ (clock.timerHzForTesting(), 60);
}

TEST_F (VectorscopeFixture, RefusedInputIsDropped)
{
    const auto signal = sine (100.0, 0.5f, 4000, 0);
    const auto inverted = scaled (signal, -1.0f);

    // Pushed before preparing, while inactive, to a stream that is off or unknown: nothing shows.
    VectorscopeView scope;
    scope.setBounds (0, 0, 200, 200);
    scope.setRenderClock (&clock);
    scope.setActive (true);
    scope.pushSamples (signal.data(), signal.data(), 800);
    scope.prepare (rate, 512);
    scope.setActive (false);
    scope.pushSamples (signal.data(), signal.data(), 800);
    scope.setActive (true);
    // The view is now prepared and active, so these pushes are refused for their own reasons:
    // stream 1 is off, 2 and -1 do not exist, and the last push is empty.
    scope.pushSamples (1, signal.data(), signal.data(), 800);
    scope.pushSamples (2, signal.data(), signal.data(), 800);
    scope.pushSamples (-1, signal.data(), signal.data(), 800);
    scope.pushSamples (signal.data(), signal.data(), 0);
    frame();
    const float* grid = scope.gridForTesting (0);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (std::accumulate (grid, grid + 200 * 200, 0.0), 0.0);

    // A full queue takes nothing more and keeps what it holds: at 4 kHz it holds 1000 samples.
    VectorscopeView small;
    small.setBounds (0, 0, 200, 200);
    small.setRenderClock (&clock);
    small.prepare (4000.0, 1);
    small.setActive (true);
    // Fills the queue exactly: 1000 samples are a quarter of a second at 4 kHz. The next push is
    // in antiphase and would add a horizontal line if it got in or replaced what is queued.
    small.pushSamples (signal.data(), signal.data(), 1000);
    small.pushSamples (signal.data(), inverted.data(), 1000);
    frame();
    const auto spread = spreadOf (small.gridForTesting (0), 200);
    EXPECT_GT (spread.total, 0.0);
    EXPECT_GT (spread.yy, 50.0 * spread.xx) << "only the mono picture that was queued first";
}

TEST_F (VectorscopeFixture, ReactivatingDropsTheOldBacklog)
{
    const auto signal = sine (100.0, 0.5f, 4000, 0);
    view.pushSamples (signal.data(), signal.data(), 800);
    // No frame has run since the push, so the samples are still queued here; kept, they would draw
    // a stale picture on the next frame.
    view.setActive (false);
    view.setActive (true);
    frame();
    // Read again after the next frame, so the grid must stay at the same address while the view
    // remains active.
    const float* grid = view.gridForTesting (0);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (std::accumulate (grid, grid + 200 * 200, 0.0), 0.0);

    view.pushSamples (signal.data(), signal.data(), 800);
    frame();
    EXPECT_GT (std::accumulate (grid, grid + 200 * 200, 0.0), 0.0);
}

TEST_F (VectorscopeFixture, FramesAndPushesAllocateNothing)
{
    view.setSecondStream (true);
    const auto signal = sine (100.0, 0.5f, 48000, 0);
    // Ten frames let first-use storage settle before the guard counts. The second stream's null
    // right channel takes that path through the measured loop too.
    for (int f = 0; f < 10; ++f)
    {
        view.pushSamples (0, signal.data() + f * 800, signal.data() + f * 800, perFrame);
        view.pushSamples (1, signal.data() + f * 800, nullptr, perFrame);
        frame();
    }
    shaper::test::ScopedAllocationGuard guard;
    for (int f = 10; f < 50; ++f)
    {
        view.pushSamples (0, signal.data() + f * 800, signal.data() + f * 800, perFrame);
        view.pushSamples (1, signal.data() + f * 800, nullptr, perFrame);
        frame();
    }
    // The fade and the idle state run other code than a fed view, so they are measured under the
    // same guard.
    for (int f = 0; f < 100; ++f) // fading out and idle
        frame();
    EXPECT_EQ (guard.count(), 0u);
}

} // namespace
