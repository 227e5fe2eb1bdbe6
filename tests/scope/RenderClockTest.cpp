/*
 * Checks how one clock shares its frames among clients that each want their own rate, and how it
 * picks what drives it. The timer tests move a hand-kept time counter and run one frame at a time.
 * The vertical blank tests instead feed blanks followed by supervisor checks, and those checks
 * switch the clock to the blanks or back to the timer. A link between clock and client has two
 * ends, the clock's client count and the client's clock pointer, so attaching, detaching and
 * destruction are checked at either or both.
 */
#include "scope/RenderClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using scope::kit::RenderClock;

// Records what the clock does to it. Rate and activity are plain fields that the overrides hand
// out, so a test can change them between frames.
struct CountingClient : RenderClock::Client
{
    explicit CountingClient (double wanted)
        : fps (wanted)
    {
    }

    void renderClockTick (double elapsedMs) override
    {
        ++ticks;
        summedMs += elapsedMs;
        // Runs after the counts are updated, so a callback that detaches the client still leaves
        // this tick counted.
        if (onTick)
            onTick();
    }
    double renderClockFps() override { return fps; }
    bool renderClockActive() override { return activeNow; }
    void renderClockGone() override { ++gone; }

    double fps;
    bool activeNow = true;
    int ticks = 0;
    double summedMs = 0.0;
    int gone = 0;
    std::function<void()> onTick;
};

// A clock on an injected time base, its frames run by hand.
struct ClockFixture : ::testing::Test
{
    ClockFixture()
    {
        clock->setTimeSourceForTesting ([this] { return nowMs; });
    }

    void frames (int count, double stepMs)
    {
        for (int i = 0; i < count; ++i)
        {
            nowMs += stepMs;
            clock->timerFrameForTesting();
        }
    }

    double nowMs = 1000.0;
    std::unique_ptr<RenderClock> clock = std::make_unique<RenderClock>();
};

TEST_F (ClockFixture, ClientsUnderTheCapAverageTheirOwnRatesOnASixteenMillisecondTimer)
{
    CountingClient at60 (60.0), at30 (30.0), at15 (15.0);
    clock->attach (at60);
    clock->attach (at30);
    clock->attach (at15);
    EXPECT_EQ (clock->timerHzForTesting(), 60);
    EXPECT_EQ (clock->driveModeForTesting(), RenderClock::DriveMode::timer);

    constexpr int frameCount = 1000;
    constexpr double frameMs = 16.0;
    frames (frameCount, frameMs);
    const double seconds = frameCount * frameMs / 1000.0;

    struct Expect
    {
        CountingClient* client;
        double rate;
    };
    for (const auto& e : { Expect{ &at60, 60.0 }, Expect{ &at30, 30.0 }, Expect{ &at15, 15.0 } })
    {
        // In 16 s the 60 client should get about 960 ticks; 0.3 a second allows nearly five either
        // way.
        EXPECT_NEAR (e.client->ticks / seconds, e.rate, 0.3) << e.rate;
        // Each tick carries the summed time since the previous one: nothing is lost.
        EXPECT_NEAR (e.client->summedMs, frameCount * frameMs, 1000.0 / e.rate + frameMs) << e.rate;
    }
    // A 16 ms frame falls short of the 16.7 ms period. Waiting for the full period each time would
    // tick on every second frame, about 500 times, instead of more than 900.
    EXPECT_GT (at60.ticks, frameCount * 9 / 10);
}

TEST_F (ClockFixture, TheCapBoundsTheRateAndZeroLiftsIt)
{
    CountingClient fast (120.0);
    clock->attach (fast);
    // The cap of 60 is in force without any call to setFrameCap.
    EXPECT_EQ (clock->timerHzForTesting(), 60);
    clock->setFrameCap (0);
    EXPECT_EQ (clock->timerHzForTesting(), 120); // an 8 ms period
    clock->setFrameCap (60);
    EXPECT_EQ (clock->timerHzForTesting(), 60);
}

TEST_F (ClockFixture, ALateFrameTicksEveryDueClientOnceAndTheCadenceReturns)
{
    CountingClient at60 (60.0), at30 (30.0);
    clock->attach (at60);
    clock->attach (at30);
    frames (30, 16.0);
    const int before60 = at60.ticks, before30 = at30.ticks;

    frames (1, 100.0);
    // 100 ms hold about six periods of the 60 client and three of the 30 client, yet each gets a
    // single tick and no burst to catch up.
    EXPECT_EQ (at60.ticks, before60 + 1);
    EXPECT_EQ (at30.ticks, before30 + 1);

    frames (1, 16.0);
    EXPECT_EQ (at60.ticks, before60 + 2) << "at most one period of overshoot: due again at once";
}

TEST_F (ClockFixture, AClientDetachingItselfInItsTickLeavesTheNextOneTicked)
{
    CountingClient first (60.0), second (60.0);
    // This changes the clock's client list in the middle of a frame; the second client must still
    // be reached in that same frame.
    first.onTick = [&] { clock->detach (first); };
    clock->attach (first);
    clock->attach (second);
    frames (1, 16.0);
    EXPECT_EQ (first.ticks, 1);
    EXPECT_EQ (second.ticks, 1);
    EXPECT_EQ (first.clock, nullptr);
    EXPECT_EQ (clock->clientCountForTesting(), 1);
    frames (3, 16.0);
    EXPECT_EQ (first.ticks, 1);
    EXPECT_EQ (second.ticks, 4);
}

TEST_F (ClockFixture, AnInactiveClientIsSkippedAndStopsAnIdleClock)
{
    CountingClient client (60.0);
    clock->attach (client);
    frames (2, 16.0);
    // No refreshClient call follows, so the frames themselves must notice the change.
    client.activeNow = false;
    frames (2, 16.0);
    EXPECT_EQ (client.ticks, 2);
    EXPECT_EQ (clock->driveModeForTesting(), RenderClock::DriveMode::stopped);
    EXPECT_EQ (clock->measuredFps(), 0.0);
}

TEST_F (ClockFixture, ThreeStallsEndVerticalBlankDriving)
{
    juce::Component anchor;
    CountingClient client (60.0);
    clock->attach (client);
    clock->setVBlankAnchor (&anchor);
    // Setting an anchor only starts probing; the switch needs the checks below.
    EXPECT_EQ (clock->supervisorStateForTesting(), RenderClock::SupervisorState::probing);
    ASSERT_TRUE (clock->hasVBlankAttachmentForTesting());

    for (int stall = 1; stall <= 3; ++stall)
    {
        // Two checks that each saw a new vertical blank switch to it.
        for (int check = 0; check < 2; ++check)
        {
            nowMs += 100.0;
            clock->vblankForTesting (nowMs / 1000.0, nowMs);
            nowMs += 150.0;
            clock->superviseForTesting (nowMs);
        }
        ASSERT_TRUE (clock->isVBlankDriven()) << stall;
        // The tick count is read after this blank. The next one comes 17 ms later, just over one
        // 16.7 ms period, so exactly one more tick is due.
        clock->vblankForTesting (nowMs / 1000.0, nowMs);
        const int before = client.ticks;
        nowMs += 17.0;
        clock->vblankForTesting (nowMs / 1000.0, nowMs);
        EXPECT_EQ (client.ticks, before + 1) << "vertical blank drives the frames";

        // With no blank for 300 ms, the check counts a stall and falls back to the timer. The
        // first two stalls keep the attachment, so the next round can win vertical blank back; the
        // third drops it.
        nowMs += 300.0;
        clock->superviseForTesting (nowMs);
        EXPECT_FALSE (clock->isVBlankDriven()) << stall;
        EXPECT_EQ (clock->driveModeForTesting(), RenderClock::DriveMode::timer);
        EXPECT_EQ (clock->stallsForTesting(), stall);
        EXPECT_EQ (clock->hasVBlankAttachmentForTesting(), stall < 3) << stall;
    }

    // Four checks are twice what was enough for a switch before, so staying on the timer shows
    // that the third stall is final.
    for (int check = 0; check < 4; ++check)
    {
        nowMs += 100.0;
        clock->vblankForTesting (nowMs / 1000.0, nowMs);
        nowMs += 150.0;
        clock->superviseForTesting (nowMs);
    }
    EXPECT_FALSE (clock->isVBlankDriven()) << "given up for the rest of the clock's life";
    EXPECT_EQ (clock->timerHzForTesting(), 60);
}

TEST_F (ClockFixture, ADeletedAnchorReturnsTheClockToTheTimer)
{
    auto anchor = std::make_unique<juce::Component>();
    CountingClient client (60.0);
    clock->attach (client);
    clock->setVBlankAnchor (anchor.get());
    for (int check = 0; check < 2; ++check)
    {
        nowMs += 100.0;
        clock->vblankForTesting (nowMs / 1000.0, nowMs);
        nowMs += 150.0;
        clock->superviseForTesting (nowMs);
    }
    ASSERT_TRUE (clock->isVBlankDriven());
    // Deleting the component must be enough: no supervisor check or new anchor call comes before
    // the expectations.
    anchor.reset();
    EXPECT_EQ (clock->driveModeForTesting(), RenderClock::DriveMode::timer);
    EXPECT_EQ (clock->timerHzForTesting(), 60);
    EXPECT_FALSE (clock->hasVBlankAttachmentForTesting());
}

TEST_F (ClockFixture, ADestroyedClockTellsEachClientOnce)
{
    CountingClient a (60.0), b (30.0);
    clock->attach (a);
    clock->attach (b);
    clock.reset();
    EXPECT_EQ (a.gone, 1);
    EXPECT_EQ (b.gone, 1);
    EXPECT_EQ (a.clock, nullptr);
    EXPECT_EQ (b.clock, nullptr);
}

TEST_F (ClockFixture, AttachingTwiceRegistersOnceAndAnotherClockTakesTheClientOver)
{
    CountingClient client (60.0);
    clock->attach (client);
    clock->attach (client);
    EXPECT_EQ (clock->clientCountForTesting(), 1);
    RenderClock other;
    // The client is not detached first, so this call must also take it off the old clock's list.
    other.attach (client);
    EXPECT_EQ (clock->clientCountForTesting(), 0);
    EXPECT_EQ (other.clientCountForTesting(), 1);
    EXPECT_EQ (client.clock, &other);
}

} // namespace

namespace
{
TEST_F (ClockFixture, AClientActiveAgainAccumulatesFromZeroAndTheMeasuredRateFollowsTheFrames)
{
    // The keeper stays active so that the clock keeps running while the other client is switched
    // off.
    CountingClient keeper (60.0), client (30.0);
    clock->attach (keeper);
    clock->attach (client);
    EXPECT_EQ (clock->measuredFps(), 0.0) << "no frame yet";
    frames (2, 16.0);
    const int before = client.ticks;
    frames (1, 16.0); // half of the 30 client's period gathered
    EXPECT_EQ (client.ticks, before);
    client.activeNow = false;
    // Refreshing after both changes shows the clock the pause, although no frame runs in between.
    clock->refreshClient (client);
    client.activeNow = true;
    clock->refreshClient (client);
    // Had the earlier 16 ms been kept, this frame would bring the client to 32 ms, the same amount
    // that earns it the tick after the next frame.
    frames (1, 16.0);
    EXPECT_EQ (client.ticks, before) << "the half period it had gathered is gone";
    frames (1, 16.0);
    EXPECT_EQ (client.ticks, before + 1);

    frames (60, 16.0);
    // Frames 16 ms apart come at 1000 / 16 = 62.5 a second, so this is the clock's own frame rate,
    // not the 60 a client asked for.
    EXPECT_NEAR (clock->measuredFps(), 62.5, 0.5);
}
} // namespace
