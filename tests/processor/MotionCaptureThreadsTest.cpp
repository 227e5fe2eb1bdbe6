#include "processor/motion/MotionCapture.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace shaper::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int stages = MotionCapture::numStages;

    // The message thread records and cancels a million points while the audio thread consumes and
    // replays them and the message thread reads the clock between records.
    TEST (MotionCaptureThreads, RecordingCancellingAndConsumingStayConsistent)
    {
        // The wall clock runs with the rendered audio: a consistent read never goes back, while a
        // torn one (a new block start with an old wall time) would jump ahead and then back.
        std::atomic<double> wall{ 0.0 };
        auto motion = std::make_unique<MotionCapture>();
        motion->wallClock = [&wall] { return wall.load(); };
        MotionCapture::Revisions revisions{};
        motion->consume (blockSize, rate, false, revisions); // the clock is known from here on

        constexpr int events = 1000000;
        std::atomic<bool> done{ false };
        std::atomic<int> audioFailures{ 0 };
        std::atomic<std::size_t> audioAllocations{ 0 };

        std::thread audio (
            [&]
            {
                const ScopedAllocationGuard guard;
                int blocks = 0;
                while (!done.load (std::memory_order_acquire) || blocks < 4)
                {
                    wall.store (motion->motionTime());
                    motion->consume (blockSize, rate, false, revisions);
                    for (int s = 0; s < stages; ++s)
                    {
                        int active = 0;
                        for (int i = 0; i < MotionCapture::slotsPerSide; ++i)
                        {
                            const auto& slot = motion->audioSlot (s, i);
                            active += slot.active;
                            // Values only ever come from recorded points in 0..1.
                            if (slot.active != 0 && !(slot.value >= 0.0f && slot.value <= 1.0f))
                                audioFailures.fetch_add (1);
                        }
                        if (active != motion->audioActiveCount (s) || active > MotionCapture::slotsPerSide)
                            audioFailures.fetch_add (1);
                        const float v = motion->audioValue (s, 0, s % 4, 0, 5, 0.5f);
                        if (!(v >= 0.0f && v <= 1.0f))
                            audioFailures.fetch_add (1);
                    }
                    ++blocks;
                }
                audioAllocations.store (guard.count());
            });

        double lastClock = motion->motionClockNow();
        int clockWentBack = 0;
        int unknownClock = 0;
        int recorded = 0;
        int refused = 0;
        for (int i = 0; i < events; ++i)
        {
            const int s = i % stages;
            const int kind = (i / stages) % 4;
            if (i % 97 == 0)
                motion->cancelMotion (s, 0, kind, 0);
            else if (motion->recordMotion (s, 0, kind, 0, 5, 0.0f, (float) (i % 101) / 100.0f, std::nanf (""),
                                           std::nanf ("")))
                ++recorded;
            else
                ++refused;
            if (motion->ring (s).unread() > MotionRing::capacity)
                ++clockWentBack; // counted as a failure below
            const double now = motion->motionClockNow();
            if (now < 0.0)
                ++unknownClock;
            else
            {
                if (now < lastClock)
                    ++clockWentBack;
                lastClock = now;
            }
            if (i % 256 == 0)
                motion->advanceMotions();
        }
        done.store (true, std::memory_order_release);
        audio.join();

        EXPECT_EQ (clockWentBack, 0);
        EXPECT_EQ (audioFailures.load(), 0);
        EXPECT_EQ (audioAllocations.load(), 0u);
        EXPECT_GT (recorded, 0);
        EXPECT_EQ (recorded + refused + (events + 96) / 97, events);
        // How many reads give up while the audio thread keeps republishing depends on the machine
        // (a loaded one or the thread sanitizer makes it many): only "some reads succeed" is firm.
        EXPECT_LT (unknownClock, events);
    }

} // namespace
} // namespace shaper::test
