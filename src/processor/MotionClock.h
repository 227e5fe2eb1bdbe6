#pragma once

#include <atomic>
#include <cstdint>

namespace shaper
{

/*  The clock that message-thread motion points are stamped with: seconds of audio rendered, read
    between blocks by adding the wall time passed since the current block began (at most 0.1 s).
    The audio thread publishes the block start and its wall time as a pair under a sequence
    counter (odd while being written); readers on any thread retry a torn read up to 8 times. */
class MotionClock
{
public:
    static constexpr int maxReadAttempts = 8;
    static constexpr double maxWallLead = 0.1;
    static constexpr double runningTimeout = 0.25;

    /** [audio thread] Stamps the start of a block at motion time blockStart, wall time wallNow. */
    void publish (double blockStart, double wallNow) noexcept;

    /** [any thread] The motion time now, or -1 before the first block or when no read held. */
    double now (double wallNow) const noexcept;

    /** [any thread] Whether a block has been stamped. */
    bool hasBlock() const noexcept { return sequence.load (std::memory_order_acquire) != 0; }

    /** [any thread] Whether a block was stamped less than 0.25 s of wall time ago (or, with a
        fixed time, whether any was). */
    bool running (double wallNow) const noexcept;

    /** [message thread] Pins the clock to seconds (tests, offline tools); -1 lets it run. */
    void setFixedTime (double seconds) noexcept { fixedTime.store (seconds, std::memory_order_relaxed); }
    double getFixedTime() const noexcept { return fixedTime.load (std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> sequence{ 0 };
    std::atomic<double> blockStart{ 0.0 };
    std::atomic<double> wallAtBlockStart{ 0.0 };
    std::atomic<double> fixedTime{ -1.0 };
};

} // namespace shaper
