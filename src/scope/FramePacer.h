#pragma once

#include "scope/RenderClock.h"

#include <functional>

namespace scope::kit
{

// Paces one view's frames: through a render clock while one is set, else by its own timer at the
// same rate, so a view keeps moving in a host window that has no clock or after the clock is gone.
// Each frame gets the ms since the previous one. Message thread only.
class FramePacer final : private detail::RenderClockClient, private juce::Timer
{
public:
    /** shownBy is the component the frames are drawn in (the clock may anchor to it). */
    FramePacer (juce::Component& shownBy, int framesPerSecond, std::function<void (double elapsedMs)> onFrame);
    ~FramePacer() override;

    /** Moves to the clock (null: the own timer while running). */
    void setClock (RenderClock* clock);
    RenderClock* getClock() const noexcept { return clock; }

    /** Frames are asked for only while running. */
    void setRunning (bool shouldRun);
    bool isRunning() const noexcept { return running; }

    /** Whether the own timer is what paces the frames now. */
    bool isOnOwnTimer() const noexcept { return isTimerRunning(); }

    /** Replaces the time source of the own timer's elapsed times (ms). */
    void setTimeSource (std::function<double()> nowMs);

private:
    void startOwnTimer();
    void clockTick (double nowMs, double elapsedMs) override;
    int clockFps() override;
    void clockDetached() override;
    juce::Component* clockComponent() override { return &component; }
    void timerCallback() override;

    juce::Component& component;
    const int fps;
    std::function<void (double)> frame;
    std::function<double()> now;
    RenderClock* clock = nullptr;
    bool running = false;
    double lastTimerMs = 0.0;
};

} // namespace scope::kit
