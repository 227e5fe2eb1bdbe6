/*
 * Tests ScopeView from the pushed samples to the picture, with time and frames under the test's
 * control. Samples wait in a queue until a tick of the render clock takes them in, updates the
 * columns and decides whether to repaint. A view takes samples only once it is prepared and
 * active, so the tests call prepare() and setActive (true) before they push. ClockedView supplies
 * a clock that moves when told to; tests without it either look at the queue and the settings
 * directly or call the tick themselves.
 */
#include "scope/ScopeView.h"
#include "editor/PixelProbe.h"
#include "scope/RenderClock.h"
#include "support/AllocationGuard.h"
#include "ui/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace scope::kit
{
namespace
{
    constexpr double frameMs = 1000.0 / 60.0;

    // The offset is in frames and shifts the phase, so a later block can go on where an earlier
    // one ended.
    std::vector<float> sine (double hz, double rate, int frames, float amplitude = 0.8f, int offset = 0)
    {
        std::vector<float> v ((size_t) frames);
        for (int i = 0; i < frames; ++i)
            v[(size_t) i] =
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (i + offset) / rate);
        return v;
    }

    // A view on a clock whose frames the test runs, with its own time line.
    struct ClockedView
    {
        // The clock's time source captures this and reads nowMs, so the object must stay where it
        // was built. Software mode keeps the view off the OpenGL canvas.
        ClockedView (int width = 400, int height = 200)
        {
            clock.setTimeSourceForTesting ([this] { return nowMs; });
            view.setBounds (0, 0, width, height);
            view.setRenderMode (ScopeView::softwareRenderMode);
            view.setRenderClock (&clock);
        }

        // The view leaves the clock while both still exist, as the members are destroyed only
        // after this body.
        ~ClockedView() { view.setRenderClock (nullptr); }

        // Time moves before the clock runs, so each frame sees a later time than the one before.
        void frame()
        {
            nowMs += frameMs;
            clock.timerFrameForTesting();
        }

        /** Feeds frames in blocks of block and runs one clock frame per block. */
        void feed (const std::vector<float>& first, const std::vector<float>* second, int block)
        {
            // A remainder shorter than a block is left out, and second, where given, must be as
            // long as first.
            for (size_t at = 0; at + (size_t) block <= first.size(); at += (size_t) block)
            {
                view.pushSamples (first.data() + at, second != nullptr ? second->data() + at : nullptr, block);
                frame();
            }
        }

        // The view paints through its first child, so repaints are counted there and not on the
        // view.
        juce::Component& impl() { return *view.getChildComponent (0); }

        double nowMs = 1000.0;
        RenderClock clock;
        ScopeView view;
    };
} // namespace

TEST (ScopeView, PrepareRefusesUnusableFiguresAndTheBlockLimitHolds)
{
    ScopeView view;
    view.prepare (0.0, 0);
    // A rate of 0 falls back to 44100 and a block size of 0 becomes 1.
    EXPECT_EQ (view.getSampleRate(), 44100.0);
    EXPECT_EQ (view.getMaxBlock(), 1);
    view.setActive (true);
    const float two[] = { 0.9f, 0.9f };
    view.pushSamples (two, two, 2);
    EXPECT_EQ (view.getPendingValues(), 0) << "more frames than the prepared block";
    view.pushSamples (two, two, 1);
    // One frame counts as two values because both channels are queued. No clock is attached, so
    // nothing empties the queue before it is read.
    EXPECT_EQ (view.getPendingValues(), 2);
    view.setActive (false);
}

TEST (ScopeView, NothingIsTakenBeforePrepareOrWhileInactive)
{
    const auto loud = sine (440.0, 48000.0, 256);
    struct Case
    {
        const char* name;
        bool prepare, activate;
        const float* first;
        int count;
    };
    // Each case breaks just one condition, so a failure names the check that let the samples
    // through. The last one is a single frame over the prepared block and is refused whole, not
    // cut to 256.
    const Case cases[] = {
        { "before prepare", false, true, loud.data(), 256 },       { "inactive", true, false, loud.data(), 256 },
        { "null first input", true, true, nullptr, 256 },          { "count 0", true, true, loud.data(), 0 },
        { "count above the block", true, true, loud.data(), 257 },
    };
    for (const auto& c : cases)
    {
        ScopeView view;
        if (c.prepare)
            view.prepare (48000.0, 256);
        view.setActive (c.activate);
        view.pushSamples (c.first, c.first, c.count);
        EXPECT_EQ (view.getPendingValues(), 0) << c.name;
        EXPECT_FALSE (view.isSignalPresent()) << c.name << ": the gate stays shut";
        view.setActive (false);
    }

    ScopeView fed;
    fed.prepare (48000.0, 256);
    fed.setActive (true);
    fed.pushSamples (loud.data(), nullptr, 256);
    // The second input is optional: 256 frames still queue 512 values, a pair for each frame.
    EXPECT_EQ (fed.getPendingValues(), 512);
    EXPECT_TRUE (fed.isSignalPresent());
    fed.setActive (false);
}

TEST (ScopeView, WindowSetterClampsAndIgnoresNonFiniteValues)
{
    ScopeView view;
    const struct
    {
        // The order of the cases matters. The view is shared, and the last two expect the 75 of
        // the third, because a non-finite value leaves the window as it was.
        float given, expected;
    } cases[] = { { 1.0f, 2.0f },
                  { 10000.0f, 5000.0f },
                  { 75.0f, 75.0f },
                  { std::numeric_limits<float>::quiet_NaN(), 75.0f },
                  { std::numeric_limits<float>::infinity(), 75.0f } };
    for (const auto& c : cases)
    {
        view.setWindowMs (c.given);
        EXPECT_EQ (view.getWindowMs(), c.expected) << c.given;
    }
}

TEST (ScopeView, SpanAndChannelModesOutsideTheirRangeActAsZero)
{
    ScopeView view;
    const struct
    {
        int mode, sync;
        // Mode 3 is the same sync as mode 2 with the window following the period on top.
        bool follow;
    } spans[] = {
        { 0, 0, false }, { 1, 1, false }, { 2, 2, false }, { 3, 2, true }, { 9, 0, false }, { -1, 0, false }
    };
    for (const auto& s : spans)
    {
        view.setSpanMode (s.mode);
        EXPECT_EQ (view.getSyncMode(), s.sync) << s.mode;
        EXPECT_EQ (view.isFollowingPeriod(), s.follow) << s.mode;
    }
    const struct
    {
        // Mode 3 shows the same channels as mode 1 but triggers from a source of its own. It still
        // reads back as 3, so the setting is kept apart from what is derived from it.
        int mode, readBack, channel, trigger;
    } channels[] = { { 0, 0, 0, 0 }, { 1, 1, 1, 0 }, { 2, 2, 2, 0 }, { 3, 3, 1, 1 }, { -1, 0, 0, 0 }, { 4, 0, 0, 0 } };
    for (const auto& c : channels)
    {
        view.setChannelMode (c.mode);
        EXPECT_EQ (view.getChannelMode(), c.readBack) << c.mode;
        EXPECT_EQ (view.getTraceChannels(), c.channel) << c.mode;
        EXPECT_EQ (view.getTriggerSource(), c.trigger) << c.mode;
    }
}

TEST (ScopeView, FollowedPeriodSetsTheWindowClampedToTwoMilliseconds)
{
    const struct
    {
        double hz;
        // The period of 100 Hz is 10 ms. At 1000 Hz it would be 1 ms, below the smallest window,
        // so 2 ms is used.
        float windowMs;
    } cases[] = { { 100.0, 10.0f }, { 1000.0, 2.0f } };
    for (const auto& c : cases)
    {
        ClockedView scope;
        scope.view.setSpanMode (3);
        scope.view.prepare (48000.0, 800);
        scope.view.setActive (true);
        scope.frame();
        EXPECT_EQ (scope.view.getEffectiveWindowMs(), 50.0f) << "no period yet: the window";
        const auto tone = sine (c.hz, 48000.0, 48000);
        // A block of 800 frames lasts one frame of the 60 Hz clock at 48 kHz, so sound and time
        // advance together for a second.
        scope.feed (tone, nullptr, 800);
        EXPECT_NEAR (scope.view.getEffectiveWindowMs(), c.windowMs, c.windowMs * 0.01f) << c.hz;
        scope.view.setActive (false);
    }
}

TEST (ScopeView, TheFirstInputAloneOpensTheGateInTwoTraceMode)
{
    const auto loud = sine (440.0, 48000.0, 256);
    const std::vector<float> silence (256, 0.0f);
    const struct
    {
        int channelMode;
        // In mode 3 a loud second input must not open the gate, as it does in modes 0 and 1. The
        // input that is not loud gets silence.
        bool firstLoud, open;
    } cases[] = { { 3, false, false }, { 3, true, true }, { 1, false, true }, { 0, false, true } };
    for (const auto& c : cases)
    {
        ScopeView view;
        view.prepare (48000.0, 256);
        view.setChannelMode (c.channelMode);
        view.setActive (true);
        view.pushSamples (c.firstLoud ? loud.data() : silence.data(), c.firstLoud ? silence.data() : loud.data(), 256);
        EXPECT_EQ (view.isSignalPresent(), c.open) << "channel mode " << c.channelMode << " first loud " << c.firstLoud;
        view.setActive (false);
    }
}

TEST (ScopeView, DecibelsMapFromTheTopToTheCentre)
{
    ScopeView view;
    view.setBounds (0, 0, 300, 200);
    const struct
    {
        // The scale is linear in amplitude: -6.0206 dB is half of full scale, so it lies halfway
        // between the top and the centre at 100, at y = 50. Levels above 0 dB stay at the top
        // edge.
        float dB, y;
    } cases[] = { { 0.0f, 0.0f }, { -6.0206f, 50.0f }, { -100.0f, 100.0f }, { -150.0f, 100.0f }, { 12.0f, 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (view.decibelsToY (c.dB), c.y, 0.01f) << c.dB;
    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 200.0f));
}

TEST (ScopeView, AnUnchangedPictureRepaintsOnEveryNinthTick)
{
    ClockedView scope;
    scope.view.prepare (48000.0, 256);
    scope.view.setActive (true);
    auto& repaints = shaper::test::countRepaints (scope.impl());
    scope.frame(); // the first tick always paints
    // The first tick paints without any samples, and the count of nine starts from there.
    EXPECT_EQ (repaints.areas.size(), 1u);
    for (int tick = 0; tick < 27; ++tick)
        scope.frame();
    EXPECT_EQ (repaints.areas.size(), 4u) << "27 unchanged ticks: three repaints";

    const auto tone = sine (440.0, 48000.0, 256);
    scope.view.pushSamples (tone.data(), nullptr, 256);
    // The last of the 27 ticks has just repainted, so without new data the next one would not. One
    // more repaint can thus only come from the samples.
    const auto before = repaints.areas.size();
    scope.frame();
    EXPECT_EQ (repaints.areas.size(), before + 1) << "new columns repaint at once";
    scope.view.setActive (false);
}

TEST (ScopeView, ScrollLagResetsOnWidthWindowOrRateChangesAndIsNeverNegative)
{
    enum Change
    {
        width,
        window,
        rate
    };
    for (const auto change : { width, window, rate })
    {
        ClockedView scope;
        // 200 ms are 9600 frames over 400 columns, or 24 frames a column, so a block of 1024
        // brings about 43.
        scope.view.setWindowMs (200.0f); // about 43 columns a block
        scope.view.prepare (48000.0, 1024);
        scope.view.setActive (true);
        const auto tone = sine (220.0, 48000.0, 1024 * 40);
        float largest = 0.0f;
        for (size_t at = 0; at + 1024 <= tone.size(); at += 1024)
        {
            scope.view.pushSamples (tone.data() + at, nullptr, 1024);
            scope.frame();
            // With two frames for each block the columns arrive in bursts, and the lag has
            // something to spread over the frame between them.
            scope.frame(); // a frame without new columns between the bursts
            EXPECT_GE (scope.view.getScrollLag(), 0.0f);
            largest = std::max (largest, scope.view.getScrollLag());
        }
        // Without this check the reset below would prove nothing, since a lag that is always zero
        // would pass it too.
        EXPECT_GT (largest, 0.0f) << "bursts of columns glide";

        if (change == width)
            scope.view.setBounds (0, 0, 401, 200);
        else if (change == window)
            scope.view.setWindowMs (201.0f);
        else
            scope.view.prepare (44100.0, 1024);
        scope.view.pushSamples (tone.data(), nullptr, 1024);
        scope.frame();
        // After any of these changes the old columns no longer fit the new scale, so the picture
        // must start without an offset, even though a new block has just arrived.
        EXPECT_EQ (scope.view.getScrollLag(), 0.0f) << change;
        scope.view.setActive (false);
    }
}

TEST (ScopeView, DirectCurrentDrawsTheFirstTraceAtAQuarterHeight)
{
    ClockedView scope (200, 100);
    // With the centre line hidden, only the trace can colour the pixels that are read.
    scope.view.setCentreLineVisible (false);
    ScopeView::Style style;
    style.trace1 = 0xffff0000;
    style.trace2 = 0xff0000ff;
    scope.view.setStyle (style);
    scope.view.prepare (48000.0, 512);
    scope.view.setActive (true);
    const std::vector<float> dc (512, 0.5f);
    // Ten blocks are 5120 frames or about 107 ms, twice the 50 ms window a new view starts with,
    // so the level fills the whole width.
    for (int block = 0; block < 10; ++block)
    {
        scope.view.pushSamples (dc.data(), nullptr, 512);
        scope.frame();
    }
    scope.view.setActive (false); // holds the picture: nothing moves while the pixels are read

    const auto image = scope.view.createComponentSnapshot (scope.view.getLocalBounds(), true, 1.0f);
    const int x = 20;
    // The centre lies at y = 50 and full scale reaches 50 pixels up, so 0.5 is drawn at 50 - 25 =
    // 25.
    EXPECT_EQ (image.getPixelAt (x, 25).getRed(), 255) << "the core of the trace";
    EXPECT_EQ (image.getPixelAt (x, 25).getBlue(), 0);
    EXPECT_EQ (image.getPixelAt (x, 60).getAlpha(), 0) << "nothing under the trace";
    EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0) << "nothing above it";
}

TEST (ScopeView, InactiveViewAsksTheClockForNoFrames)
{
    ClockedView scope;
    scope.view.prepare (48000.0, 256);
    // Being attached and prepared is not enough to start the timer; it runs only while the view is
    // active.
    EXPECT_EQ (scope.clock.timerHzForTesting(), 0);
    scope.view.setActive (true);
    EXPECT_EQ (scope.clock.timerHzForTesting(), 60);
    scope.view.setActive (false);
    EXPECT_EQ (scope.clock.timerHzForTesting(), 0);
}

TEST (ScopeView, FeedingAndTickingAllocateNothingOnceRunning)
{
    for (const int span : { 0, 1, 3 })
    {
        ScopeView view;
        view.setBounds (0, 0, 559, 200);
        view.setRenderMode (ScopeView::softwareRenderMode);
        view.setSpanMode (span);
        view.setChannelMode (3);
        view.prepare (48000.0, 512);
        view.setActive (true);
        double now = 1000.0;
        const auto tone = sine (220.0, 48000.0, 512 * 40);
        // Pushes and ticks use no clock here. The time is captured by reference, so the second
        // call goes on from the first, as do the blocks of the tone.
        auto run = [&] (int from, int blocks)
        {
            for (int b = from; b < from + blocks; ++b)
            {
                view.pushSamples (tone.data() + b * 512, nullptr, 512);
                view.tickForTesting (now += frameMs);
            }
        };
        run (0, 20); // the history, rings and capture settle
        {
            const shaper::test::ScopedAllocationGuard guard;
            run (20, 20);
            // The count has to be read while the guard is still in scope. The tone was built
            // before, so what is counted comes from feeding and ticking.
            EXPECT_EQ (guard.count(), 0u) << "span mode " << span;
        }
        view.setActive (false);
    }
}

TEST (ScopeView, ACanvasViewDropsToEightFramesWhileSilentAndReturnsAtTheFirstSignal)
{
    ClockedView scope;
    scope.view.setRenderMode (0);
    scope.view.prepare (48000.0, 512);
    scope.view.setActive (true);
    ASSERT_NE (scope.view.getCanvas(), nullptr) << "canvas mode makes its canvas while active";
    scope.frame();
    // The slow rate applies to canvas mode; a silent view in software mode keeps being ticked on
    // every frame.
    EXPECT_EQ (scope.clock.timerHzForTesting(), 8) << "no signal and silent rings";
    const auto tone = sine (440.0, 48000.0, 512);
    scope.view.pushSamples (tone.data(), nullptr, 512);
    int frames = 0;
    // The push itself does not raise the rate; the view notices the signal at its next tick. At 8
    // of 60 frames a second that tick is at most 8 frames away, as 60 / 8 = 7.5, and the bound
    // also keeps a failure from looping for ever.
    while (scope.clock.timerHzForTesting() != 60 && frames < 8) // the next tick of an 8 fps client
    {
        scope.frame();
        ++frames;
    }
    EXPECT_EQ (scope.clock.timerHzForTesting(), 60);
    EXPECT_GE (frames, 2) << "an idle view is not ticked on every frame";
    scope.view.setActive (false);
    // The canvas lives only while the view is active, so a pointer to it must not be kept past
    // this call.
    EXPECT_EQ (scope.view.getCanvas(), nullptr);
}

} // namespace scope::kit
