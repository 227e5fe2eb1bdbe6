/*
 * Two tests drive a pacer set to 15 frames a second through a clock whose time is the fixture's
 * own counter. Each simulated frame moves that counter and then runs the clock's timer step by
 * hand, so nothing waits on real time. The elapsed times given to the pacer's callback collect in
 * a vector, whose size is the frame count under test.
 */
#include "scope/FramePacer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scope::kit
{
namespace
{
    // A pacer at 15 frames a second over a clock on an injected time base, frames run by hand.
    struct FramePacerFixture : ::testing::Test
    {
        FramePacerFixture()
        {
            clock->setTimeSourceForTesting ([this] { return nowMs; });
        }

        void clockFrames (int count, double stepMs)
        {
            for (int i = 0; i < count; ++i)
            {
                // Time moves before the frame runs, so the frame sees the whole step as elapsed.
                nowMs += stepMs;
                clock->timerFrameForTesting();
            }
        }

        double nowMs = 1000.0;
        juce::Component shownBy;
        std::vector<double> frames;
        std::unique_ptr<RenderClock> clock = std::make_unique<RenderClock>();
        // Declared last and so destroyed first, while the component and the vector its callback
        // fills still exist.
        FramePacer pacer{ shownBy, 15, [this] (double elapsedMs) { frames.push_back (elapsedMs); } };
    };

    TEST_F (FramePacerFixture, ARunningPacerTakesItsFramesFromTheClockAndNoneWhileStopped)
    {
        pacer.setClock (clock.get());
        clockFrames (8, 16.0);
        EXPECT_TRUE (frames.empty()) << "stopped: the clock is asked for no frames";

        pacer.setRunning (true);
        EXPECT_FALSE (pacer.isOnOwnTimer());
        clockFrames (64, 16.0);
        ASSERT_FALSE (frames.empty());
        // 64 frames of 16 ms last 1024 ms, which is 15.36 frames at 15 a second.
        EXPECT_NEAR ((double) frames.size(), 64.0 * 16.0 * 15.0 / 1000.0, 2.0) << "about 15 a second";

        frames.clear();
        pacer.setRunning (false);
        clockFrames (8, 16.0);
        EXPECT_TRUE (frames.empty());
    }

    TEST_F (FramePacerFixture, WithoutAClockOrOnceItIsGoneTheOwnTimerPacesOnlyWhileRunning)
    {
        pacer.setRunning (true);
        EXPECT_TRUE (pacer.isOnOwnTimer()) << "no clock";

        pacer.setClock (clock.get());
        EXPECT_FALSE (pacer.isOnOwnTimer());

        clock.reset();
        EXPECT_EQ (pacer.getClock(), nullptr);
        EXPECT_TRUE (pacer.isOnOwnTimer()) << "the clock went while running";

        pacer.setRunning (false);
        EXPECT_FALSE (pacer.isOnOwnTimer());
    }
} // namespace
} // namespace scope::kit
