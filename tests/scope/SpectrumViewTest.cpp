/*
 * Exercises a spectrum display with synthetic sample blocks and a hand-driven clock, so that
 * smoothing over time can be checked against exact exponentials. A push only queues samples; a
 * frame moves the injected time and fires the clock, and the view analyses and smooths inside that
 * call. The tests then read column levels, axis mapping, repaint areas or snapshot pixels. A view
 * must be prepared and running before a push counts, and a frame must follow before its effect
 * shows.
 */
#include "scope/SpectrumView.h"
#include "scope/RenderClock.h"

#include "editor/PixelProbe.h"
#include "support/AllocationGuard.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using scope::kit::RenderClock;
using scope::kit::SpectrumStyle;
using scope::kit::SpectrumView;

constexpr double rate = 48000.0;
// Must stay 2 to the power of the order the fixture sets. A bin is then 48000 / 8192 = 5.86 Hz
// wide, and the hop is 8192 x (1 - 0.75) = 2048.
constexpr int fftSize = 8192; // order 13
constexpr int hop = 2048;     // overlap 0.75
constexpr double frameMs = 1000.0 / 30.0;

// The offset is the number of samples already sent, so that a later block continues the phase and
// a window across the seam still holds one pure tone.
std::vector<float> sine (double hz, float amplitude, int count, int offset = 0)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (i + offset) / rate);
    return out;
}

// One window whose spectrum is flat at the given level: an impulse at the window's centre, where the
// Hann window is 1.
std::vector<float> flatWindow (float levelDb)
{
    std::vector<float> out ((size_t) fftSize, 0.0f);
    // An impulse has its own height as magnitude in each bin, while a full-scale sine under a Hann
    // window peaks at 8192 / 4 = 2048. Scaled by that, -30 dB needs 2048 x 0.0316 = 64.8.
    out[(size_t) fftSize / 2] = (float) fftSize / 4.0f * std::pow (10.0f, levelDb / 20.0f);
    return out;
}

// A bin-centred frequency near 1 kHz, so that a sine reads its amplitude exactly.
const double binCentred = 171.0 * rate / fftSize;

// A view set up as the editor sets it (order 13, overlap 0.75, continuous), 640 x 216 with both
// label strips: the plot is 600 x 200 at x 40. Ticked by a clock on an injected time base.
struct SpectrumFixture : ::testing::Test
{
    SpectrumFixture()
    {
        clock.setTimeSourceForTesting ([this] { return nowMs; });
        view.setFftOrder (13);
        view.setOverlap (0.75f);
        view.setContinuous (true);
        view.setBounds (0, 0, 640, 216);
        view.setRenderClock (&clock);
        view.prepare (rate, 512);
        view.setRunning (true);
        // The clock's first frame has no previous one to measure from; run it now.
        frame();
    }

    void frame (double ms = frameMs)
    {
        nowMs += ms;
        clock.timerFrameForTesting();
    }

    // The count is taken from a, so b must be at least as long. Without b the view gets a null
    // second pointer and shows one stream.
    void push (const std::vector<float>& a, const std::vector<float>* b = nullptr)
    {
        view.pushSamples (a.data(), b != nullptr ? b->data() : nullptr, (int) a.size());
    }

    // Holds only for 20 Hz to 20 kHz, three decades, over 600 columns. 1000 Hz is 1.699 decades
    // up: 1.699 / 3 x 600 = 339.8, cut to column 339.
    int columnOf (double hz) const { return (int) ((std::log10 (hz) - std::log10 (20.0)) / 3.0 * 600.0); }

    // NAN marks a missing curve or a column past its end; comparisons with it are false, so the
    // expectations fail instead of reading outside the array.
    float displayedAt (int column) const
    {
        const auto shown = view.getDisplayedSpectrum();
        return shown.levels != nullptr && column < shown.count ? shown.levels[column] : NAN;
    }

    juce::Component& impl() { return *view.getChildComponent (0); }

    juce::Image snapshot()
    {
        auto image = shaper::test::blankImage (view.getWidth(), view.getHeight());
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    }

    // Members are destroyed in reverse order: the view goes while the clock it points to still
    // exists, and the clock before the time its callback reads.
    double nowMs = 1000.0;
    RenderClock clock;
    SpectrumView view;
};

TEST_F (SpectrumFixture, PlotGeometryMapsFrequencyAndLevelOntoTheAxes)
{
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40.0f, 0.0f, 600.0f, 200.0f));

    struct Case
    {
        float hz, x;
    };
    // 632.456 Hz is the geometric mean of 20 and 20000, the middle of a logarithmic axis: 40 + 300
    // = 340. The last two frequencies lie outside the range and are held at the edges.
    for (const auto& c : { Case{ 20.0f, 40.0f }, Case{ 632.456f, 340.0f }, Case{ 20000.0f, 640.0f },
                           Case{ 10.0f, 40.0f }, Case{ 50000.0f, 640.0f } })
        EXPECT_NEAR (view.frequencyToX (c.hz), c.x, 0.01f) << c.hz;
    EXPECT_NEAR (view.xToFrequency (340.0f), 632.456f, 0.05f);
    EXPECT_NEAR (view.xToFrequency (40.0f), 20.0f, 1.0e-3f);
    // Twenty pixels left of the plot are 20 / 600 of three decades, so 0.1 decade below 20 Hz:
    // about 15.9 Hz.
    EXPECT_NEAR (view.xToFrequency (20.0f), 20.0f / std::pow (10.0f, 0.1f), 1.0e-3f) << "not clamped";

    view.setDecibelRange (-28.8f, 0.0f);
    struct Level
    {
        float db, y;
    };
    for (const auto& c : { Level{ 0.0f, 0.0f }, Level{ -14.4f, 100.0f }, Level{ -28.8f, 200.0f },
                           Level{ -90.0f, 200.0f }, Level{ 6.0f, 0.0f } })
        EXPECT_NEAR (view.decibelsToY (c.db), c.y, 1.0e-3f) << c.db;

    // The maximum lies below the minimum, so the range of -28.8 to 0 must survive, with -14.4
    // still at its middle.
    view.setDecibelRange (0.0f, -10.0f); // refused
    EXPECT_NEAR (view.decibelsToY (-14.4f), 100.0f, 1.0e-3f);
    view.setFrequencyRange (0.0f, 100.0f); // refused
    view.setFrequencyRange (200.0f, 100.0f);
    EXPECT_NEAR (view.frequencyToX (20000.0f), 640.0f, 0.01f);
}

TEST_F (SpectrumFixture, LabelStripsAndMarginsAreTakenOnlyWhereTheyFit)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<float> plot;
    };
    // Sizes on both sides of the limits: the 40-pixel decibel strip is dropped at width 70 and
    // taken at 81; the 16-pixel frequency strip is dropped at height 40 and taken at 49.
    for (const auto& c :
         { Case{ 70, 100, { 0.0f, 0.0f, 70.0f, 84.0f } }, Case{ 81, 100, { 40.0f, 0.0f, 41.0f, 84.0f } },
           Case{ 300, 40, { 40.0f, 0.0f, 260.0f, 40.0f } }, Case{ 300, 49, { 40.0f, 0.0f, 260.0f, 33.0f } } })
    {
        view.setSize (c.width, c.height);
        EXPECT_EQ (view.getPlotArea(), c.plot) << c.width << " x " << c.height;
    }

    view.setSize (300, 100);
    view.setMargins (-1, -1, 5, 3, 10);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (40.0f, 15.0f, 260.0f, 74.0f)) << "negatives keep the strips";
    view.setMargins (0, 16, 0, 0, -4);
    view.setShowDecibelLabels (false);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 84.0f));
    view.setShowFrequencyLabels (false);
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 100.0f));
}

TEST_F (SpectrumFixture, AFullScaleSineReadsZeroDecibelsAndSilenceTheFloor)
{
    push (sine (1000.0, 1.0f, fftSize));
    frame();
    // 1000 Hz is bin 170.7, between two bins, where a Hann window reads about 0.6 dB low; the
    // tolerance covers that.
    EXPECT_NEAR (displayedAt (columnOf (1000.0)), 0.0f, 1.0f);
    EXPECT_LT (displayedAt (columnOf (100.0)), -40.0f);

    SpectrumView quiet;
    quiet.setBounds (0, 0, 640, 216);
    quiet.setFftOrder (13);
    quiet.setOverlap (0.75f);
    quiet.setRenderClock (&clock);
    quiet.prepare (rate, 512);
    quiet.setRunning (true);
    const std::vector<float> silence ((size_t) fftSize, 0.0f);
    quiet.pushSamples (silence.data(), nullptr, fftSize);
    frame();
    const auto shown = quiet.getDisplayedSpectrum();
    ASSERT_EQ (shown.count, 600);
    for (int c = 0; c < shown.count; ++c)
        ASSERT_EQ (shown.levels[c], -90.0f) << c;
}

TEST_F (SpectrumFixture, ReleaseAndAttackFollowTheirTimeConstants)
{
    const int column = columnOf (binCentred);
    const std::vector<float> silence ((size_t) fftSize, 0.0f);

    push (sine (binCentred, std::pow (10.0f, -0.5f), fftSize));
    frame();
    ASSERT_NEAR (displayedAt (column), -10.0f, 0.01f) << "the first analysis is shown at once";

    // Six frames of 33.333 ms after the window turned silent: 200 ms of a 400 ms release.
    push (silence);
    for (int i = 0; i < 6; ++i)
        frame();
    // Smoothing works on decibels, not amplitude: of the 80 dB between -10 and the floor, 80 x exp
    // (-200 / 400) = 48.5 remain. The five frames without new samples must go on releasing.
    EXPECT_NEAR (displayedAt (column), -90.0f + 80.0f * std::exp (-0.5f), 0.05f); // about -41.5

    for (int i = 0; i < 150; ++i)
        frame();
    ASSERT_NEAR (displayedAt (column), -90.0f, 0.01f);

    push (sine (binCentred, std::pow (10.0f, -0.5f), fftSize));
    // The view has shown analyses before, so this rise is smoothed: 80 x exp (-50 / 10) = 0.54 dB
    // is still missing, which the first check allows and the second requires.
    frame (50.0);
    EXPECT_NEAR (displayedAt (column), -10.0f, 1.0f) << "a 10 ms attack has nearly settled after 50 ms";
    EXPECT_LT (displayedAt (column), -10.0f);
}

TEST_F (SpectrumFixture, ALateFrameSmoothsAsHalfASecond)
{
    const int column = columnOf (binCentred);
    push (sine (binCentred, std::pow (10.0f, -0.5f), fftSize));
    frame();
    push (std::vector<float> ((size_t) fftSize, 0.0f));
    // The gap of 2 s counts as 0.5 s, leaving 80 x exp (-1.25) = 22.9 dB, about -67.1. Unlimited,
    // the curve would have fallen to about -89.5.
    frame (2000.0);
    EXPECT_NEAR (displayedAt (column), -90.0f + 80.0f * std::exp (-0.5f / 0.4f), 0.05f);
}

TEST_F (SpectrumFixture, TheSecondStreamIsTheMainCurveWhenPushed)
{
    const int column = columnOf (binCentred);
    const auto tone = sine (binCentred, 1.0f, fftSize);
    const std::vector<float> silence ((size_t) fftSize, 0.0f);

    push (tone);
    frame();
    EXPECT_NEAR (displayedAt (column), 0.0f, 0.01f) << "one buffer: the first stream is shown";

    // Going from one stream to two starts the curve afresh. Smoothed by the release, one frame
    // would only lower it from 0 to about -7, not to the exact floor.
    push (tone, &silence);
    frame();
    EXPECT_EQ (displayedAt (column), -90.0f) << "two buffers: the second stream is shown";

    push (silence, &tone);
    // With two streams before and after, the attack applies; ten time constants leave 90 x exp
    // (-10) = 0.004 dB.
    frame (100.0);
    EXPECT_NEAR (displayedAt (column), 0.0f, 0.01f);
}

TEST_F (SpectrumFixture, AfterAResizeTheFirstFullAnalysisShowsAtOnce)
{
    const int column = columnOf (binCentred);
    push (sine (binCentred, 1.0f, fftSize));
    frame();
    ASSERT_NEAR (displayedAt (column), 0.0f, 0.01f);

    view.setSize (1240, 216); // 1200 columns
    ASSERT_EQ (view.getDisplayedSpectrum().count, 1200);
    EXPECT_EQ (view.getDisplayedSpectrum().levels[2 * column], -90.0f) << "reset to the floor";

    // One hop is enough because the resize keeps the sample history: the 6144 latest samples and
    // these 2048, continuing the phase, fill the window again.
    push (sine (binCentred, 1.0f, hop, fftSize));
    frame();
    const int wide = (int) ((std::log10 (binCentred) - std::log10 (20.0)) / 3.0 * 1200.0);
    EXPECT_NEAR (view.getDisplayedSpectrum().levels[wide], 0.0f, 0.01f)
        << "shown at once: a 10 ms attack would still be 3 dB short";
}

TEST_F (SpectrumFixture, WithoutColumnsFramesDoNothingAndPushedSamplesWait)
{
    view.setSize (0, 216);
    EXPECT_EQ (view.getDisplayedSpectrum().levels, nullptr);
    push (sine (binCentred, 1.0f, fftSize));
    frame();
    EXPECT_EQ (view.getDisplayedSpectrum().levels, nullptr);

    view.setSize (640, 216);
    frame();
    EXPECT_NEAR (displayedAt (columnOf (binCentred)), 0.0f, 0.01f) << "the waiting window is analysed";
}

TEST_F (SpectrumFixture, ANewOrderClearsTheHistoryButKeepsTheShownCurve)
{
    const int column = columnOf (binCentred);
    push (sine (binCentred, 1.0f, fftSize));
    frame();
    ASSERT_NEAR (displayedAt (column), 0.0f, 0.01f);

    view.setFftOrder (12);
    EXPECT_NEAR (displayedAt (column), 0.0f, 0.01f) << "kept until the next analyses";
    // With continuous analysis off, a frame without a hop of samples leaves the curve alone, so
    // the cleared history is not analysed yet.
    view.setContinuous (false);
    frame();
    EXPECT_NEAR (displayedAt (column), 0.0f, 0.01f) << "no analysis without a hop of new samples";

    // One hop of the new order (1024 of 4096 at 0.75), analysed over the cleared history: silence.
    push (std::vector<float> (1024, 0.0f));
    // Unlike a resize, a new order goes on smoothing from the old curve: 90 x exp (-500 / 400) =
    // 25.8 dB remain, about -64.2.
    frame (500.0);
    EXPECT_NEAR (displayedAt (column), -90.0f + 90.0f * std::exp (-1.25f), 0.05f);
}

TEST_F (SpectrumFixture, AHopOfNewSamplesBringsTheNextAnalysis)
{
    view.setContinuous (false);
    push (sine (1000.0, 0.5f, fftSize));
    frame();
    auto& repaints = shaper::test::countRepaints (impl());

    struct Step
    {
        int samples;
        bool repaints;
    };
    int offset = fftSize;
    // Samples add up across pushes: 2047 + 0 + 1 complete a hop of 2048 and repaint; then the
    // count starts again from zero.
    for (const auto& s :
         { Step{ hop - 1, false }, Step{ 0, false }, Step{ 1, true }, Step{ hop - 1, false }, Step{ 1, true } })
    {
        repaints.areas.clear();
        if (s.samples > 0)
            push (sine (1000.0, 0.5f, s.samples, offset));
        offset += s.samples;
        frame();
        EXPECT_EQ (!repaints.areas.empty(), s.repaints) << s.samples;
    }
}

TEST_F (SpectrumFixture, StoppingMakesTheClockStopAskingForFrames)
{
    EXPECT_EQ (clock.driveModeForTesting(), RenderClock::DriveMode::timer);
    EXPECT_EQ (clock.timerHzForTesting(), 30);
    view.setRunning (false);
    EXPECT_EQ (clock.driveModeForTesting(), RenderClock::DriveMode::stopped) << "clockFps 0";

    push (sine (1000.0, 1.0f, fftSize)); // ignored while stopped
    view.setRunning (true);
    frame();
    EXPECT_EQ (displayedAt (columnOf (1000.0)), -90.0f);
    EXPECT_EQ (clock.timerHzForTesting(), 30);
}

TEST_F (SpectrumFixture, PushesBeforePrepareAndEmptyPushesAreIgnored)
{
    SpectrumView fresh;
    fresh.setBounds (0, 0, 640, 216);
    fresh.setRenderClock (&clock);
    fresh.setRunning (true);
    const auto tone = sine (1000.0, 1.0f, 8192);
    fresh.pushSamples (tone.data(), nullptr, 8192); // not prepared
    fresh.prepare (-1.0, 0);                        // 44100 Hz
    fresh.pushSamples (nullptr, nullptr, 8192);
    fresh.pushSamples (tone.data(), nullptr, 0);
    fresh.pushSamples (tone.data(), nullptr, -5);
    frame();
    // The levels pointer is read again after the next frame, so the view must keep writing into
    // the same storage while its width is unchanged.
    const auto shown = fresh.getDisplayedSpectrum();
    ASSERT_EQ (shown.count, 600);
    for (int c = 0; c < shown.count; ++c)
        ASSERT_EQ (shown.levels[c], -90.0f) << c;

    // A bin-centred tone made at 44100 Hz lands in its own column: the refused rate became 44100.
    const double hz = 93.0 * 44100.0 / 4096.0; // the default order 12
    std::vector<float> tone44 (4096);
    for (int i = 0; i < 4096; ++i)
        tone44[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0);
    fresh.pushSamples (tone44.data(), nullptr, 4096);
    frame();
    // Bin 93 is 1001.3 Hz at 44100 and falls in column 339. Had the view assumed 48000, the peak
    // would show at 1089.8 Hz, in column 347.
    EXPECT_NEAR (shown.levels[columnOf (hz)], 0.0f, 0.01f);
}

TEST_F (SpectrumFixture, FramesAndPushesAllocateNothing)
{
    const auto tone = sine (1000.0, 0.5f, 1024);
    // Twenty blocks of 1024 fill the window and bring several analyses, so storage set up on first
    // use exists before the guard starts counting.
    for (int i = 0; i < 20; ++i)
    {
        view.pushSamples (tone.data(), tone.data(), 1024);
        frame();
    }
    shaper::test::ScopedAllocationGuard guard;
    for (int i = 0; i < 40; ++i)
    {
        view.pushSamples (tone.data(), tone.data(), 1024);
        frame();
    }
    EXPECT_EQ (guard.count(), 0u);
}

TEST_F (SpectrumFixture, PaintShowsTheBackgroundAndTheHeldCurveInTheTraceColour)
{
    SpectrumStyle style;
    style.background = 0xff102030;
    style.trace = 0xff40e0a0;
    style.lineWidth = 3.0f;
    view.setStyle (style);
    EXPECT_TRUE (impl().isOpaque());

    push (flatWindow (-30.0f));
    frame();
    const auto image = snapshot();
    EXPECT_EQ (shaper::test::pixelAt (image, 0, 0), 0xff102030u);
    EXPECT_EQ (shaper::test::pixelAt (image, 1, 215), 0xff102030u);
    const int y = (int) view.decibelsToY (-30.0f); // 66.7: the 3-pixel stroke covers row 66
    EXPECT_EQ (shaper::test::pixelAt (image, 300, y), 0xff40e0a0u);
    EXPECT_NE (shaper::test::pixelAt (image, 300, y - 10), 0xff40e0a0u);

    style.background = 0x80102030;
    view.setStyle (style);
    EXPECT_FALSE (impl().isOpaque()) << "a translucent ground lets what is behind show";
}

// The row in a column whose pixel is nearest to the colour.
int rowNearest (const juce::Image& image, int x, juce::uint32 argb)
{
    const juce::Colour want (argb);
    int best = -1;
    int bestDistance = 1 << 30;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        const int d = std::abs (c.getRed() - want.getRed()) + std::abs (c.getGreen() - want.getGreen()) +
                      std::abs (c.getBlue() - want.getBlue());
        // Strictly less, so the topmost of equally near rows wins: a 3-pixel stroke around 66.7
        // covers rows 66 and 67 fully, and 66 is returned.
        if (d < bestDistance)
        {
            bestDistance = d;
            best = y;
        }
    }
    return best;
}

TEST_F (SpectrumFixture, TiltTurnsTheDrawnCurveAroundOneKilohertz)
{
    SpectrumStyle style;
    style.lineWidth = 3.0f;
    view.setStyle (style);
    push (flatWindow (-30.0f));
    frame();

    const int lowColumn = 48;                                              // about 22 Hz
    const int kiloColumn = (int) std::round (view.frequencyToX (1000.0f)); // the pivot
    const int highColumn = (int) std::round (view.frequencyToX (8000.0f));
    const auto flat = snapshot();
    // No frame runs between the two snapshots, so the tilt must act when the curve is drawn, not
    // on the analysed levels.
    view.setTilt (3.0f);
    const auto tilted = snapshot();

    const float pixelsPerDb = 200.0f / 90.0f;
    const int lowFlat = rowNearest (flat, lowColumn, style.trace);
    EXPECT_NEAR (lowFlat, view.decibelsToY (-30.0f), 2.0f);
    // Column 48 is 8 pixels into the plot, 5.5 octaves below 1 kHz: 5.5 x 3 = 16.5 dB, or 36.7
    // rows. Rows grow downwards, so lowering gives a positive difference here, and the raised side
    // below subtracts the other way round.
    EXPECT_NEAR (rowNearest (tilted, lowColumn, style.trace) - lowFlat, 16.5f * pixelsPerDb, 2.0f)
        << "lowered by about 16.5 dB at 22 Hz";
    EXPECT_NEAR (rowNearest (tilted, kiloColumn, style.trace), rowNearest (flat, kiloColumn, style.trace), 1.0f);
    EXPECT_NEAR (rowNearest (flat, highColumn, style.trace) - rowNearest (tilted, highColumn, style.trace),
                 9.0f * pixelsPerDb, 2.0f)
        << "raised by 3 dB for each of three octaves";

    // The grid is the same: a grid pixel far from the curve.
    const int gridX = (int) std::round (view.frequencyToX (100.0f));
    EXPECT_EQ (shaper::test::pixelAt (flat, gridX, 190), shaper::test::pixelAt (tilted, gridX, 190));
}

TEST_F (SpectrumFixture, TwoStreamsDrawTheReferenceBeneathTheMainCurve)
{
    SpectrumStyle style;
    style.trace = 0xff40e0a0;
    style.reference = 0xffe04040;
    style.lineWidth = 3.0f;
    view.setStyle (style);
    const auto low = flatWindow (-60.0f);
    const auto high = flatWindow (-30.0f);
    // The first stream is the reference and the second the main curve, near rows 133 and 66, so
    // neither stroke touches the other.
    push (low, &high);
    frame();
    const auto image = snapshot();
    EXPECT_EQ (rowNearest (image, 300, 0xff40e0a0), (int) view.decibelsToY (-30.0f));
    // The reference stroke is 0.85 x 3 wide: its centre row holds its colour.
    const auto reference = image.getPixelAt (300, (int) std::round (view.decibelsToY (-60.0f)));
    EXPECT_GT (reference.getRed(), 140);
    EXPECT_GT (reference.getRed(), reference.getGreen() + 20);

    push (high);
    frame();
    const auto single = snapshot();
    const auto none = single.getPixelAt (300, (int) std::round (view.decibelsToY (-60.0f)));
    EXPECT_LT (none.getRed(), 120) << "one stream: no reference curve";
}

TEST_F (SpectrumFixture, BeforePreparingOnlyTheBackgroundIsPainted)
{
    SpectrumView fresh;
    fresh.setBounds (0, 0, 100, 60);
    SpectrumStyle style;
    style.background = 0xff224466;
    fresh.setStyle (style);
    auto image = shaper::test::blankImage (100, 60);
    juce::Graphics g (image);
    fresh.paintEntireComponent (g, false);
    // Two corners and the centre: no label, grid line or curve may reach them before prepare.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (50, 30), juce::Point<int> (99, 59) })
        EXPECT_EQ (shaper::test::pixelAt (image, p.x, p.y), 0xff224466u) << p.toString();
}

} // namespace
