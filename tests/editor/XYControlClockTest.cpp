#include "editor/XYControlClock.h"
#include "zemra/DualXYControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper::test
{
namespace
{
    using ui::XYControlClock;

    // A render clock on a time base the test moves, its frames run by hand.
    struct PacedControl
    {
        PacedControl()
        {
            clock->setTimeSourceForTesting ([this] { return nowMs; });
        }

        void frame (double stepMs)
        {
            nowMs += stepMs;
            clock->timerFrameForTesting();
        }

        double nowMs = 1000.0;
        std::unique_ptr<scope::kit::RenderClock> clock = std::make_unique<scope::kit::RenderClock>();
        std::unique_ptr<zemra::DualXYControl> control = std::make_unique<zemra::DualXYControl>();
    };

    TEST (XYControlClock, AttachingTwiceKeepsOneLinkAndAnotherClockTakesOver)
    {
        PacedControl paced;
        XYControlClock::attach (*paced.control, *paced.clock);
        auto* const first = paced.control->clockLink();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (XYControlClock::clockOf (*paced.control), paced.clock.get());
        EXPECT_EQ (paced.clock->clientCountForTesting(), 1);

        XYControlClock::attach (*paced.control, *paced.clock);
        EXPECT_EQ (paced.control->clockLink(), first);
        EXPECT_EQ (paced.clock->clientCountForTesting(), 1);

        scope::kit::RenderClock other;
        XYControlClock::attach (*paced.control, other);
        EXPECT_EQ (XYControlClock::clockOf (*paced.control), &other);
        EXPECT_EQ (paced.clock->clientCountForTesting(), 0);
        EXPECT_EQ (other.clientCountForTesting(), 1);

        paced.control.reset(); // a control that goes takes its link off the clock
        EXPECT_EQ (other.clientCountForTesting(), 0);
    }

    TEST (XYControlClock, TheClockTicksTheControlOnlyWhileItWantsTicks)
    {
        PacedControl paced;
        XYControlClock::attach (*paced.control, *paced.clock);
        EXPECT_EQ (paced.clock->timerHzForTesting(), 0);

        paced.control->setWantsTicks (true);
        EXPECT_EQ (paced.clock->timerHzForTesting(), 30);

        // With no drag and no pop-up the first tick is the last: the control lets go of the clock.
        paced.frame (50.0);
        EXPECT_FALSE (paced.control->view().wantsTicks);
        EXPECT_EQ (paced.clock->timerHzForTesting(), 0);
    }

    TEST (XYControlClock, AClockThatGoesFirstLeavesTheControlUnpaced)
    {
        PacedControl paced;
        XYControlClock::attach (*paced.control, *paced.clock);
        paced.control->setWantsTicks (true);

        paced.clock.reset();
        EXPECT_EQ (XYControlClock::clockOf (*paced.control), nullptr);
        EXPECT_FALSE (paced.control->view().wantsTicks);
        paced.control->setWantsTicks (true); // asks a link without a clock: nothing happens
        EXPECT_TRUE (paced.control->view().wantsTicks);
    }
} // namespace
} // namespace shaper::test
