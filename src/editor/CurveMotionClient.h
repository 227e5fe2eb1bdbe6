#pragma once

#include "scope/RenderClock.h"

#include <functional>

namespace shaper::ui
{

// The render-clock client that repaints the curve editor at 60 frames per second while a curve
// drag lasts and shortly after new curves are published. Owned by the editor; message thread.
class CurveMotionClient final : public scope::kit::RenderClock::Client
{
public:
    ~CurveMotionClient() override;

    void renderClockTick (double elapsedMs) override;
    double renderClockFps() override { return (double) fps; }
    bool renderClockActive() override { return running; }
    void renderClockGone() override;

    /** Starts (60 frames per second) or stops the ticks and tells the clock. */
    void start();
    void stop();
    /** start or stop, but the clock is told only when the running state or the rate changes. */
    void setMotion (bool on);

    bool isRunning() const noexcept { return running; }
    /** How often the clock was asked to re-read this client. */
    int clockRefreshCount() const noexcept { return clockRefreshes; }

    std::function<void()> onTick;

private:
    bool running = false;
    int fps = 60;
    int clockRefreshes = 0;

    void tellClock();
};

} // namespace shaper::ui
