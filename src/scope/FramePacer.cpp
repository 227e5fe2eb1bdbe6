/*
 * Feeds one frame callback from either of two sources, the ticks of a clock or its own timer.
 * setClock stops the timer before it joins a clock, and the timer starts again only while running
 * and without one.
 */
#include "scope/FramePacer.h"

namespace scope::kit
{

FramePacer::FramePacer (juce::Component& shownBy, int framesPerSecond, std::function<void (double)> onFrame)
    : component (shownBy)
    , fps (framesPerSecond)
    , frame (std::move (onFrame))
    , now ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

FramePacer::~FramePacer()
{
    stopTimer();
    if (clock != nullptr)
        clock->removeClient (*this);
}

void FramePacer::setClock (RenderClock* newClock)
{
    if (newClock == clock)
        return;
    if (clock != nullptr)
        clock->removeClient (*this);
    clock = newClock;
    if (clock != nullptr)
    {
        stopTimer();
        clock->addClient (*this);
    }
    else if (running)
        startOwnTimer();
}

void FramePacer::setRunning (bool shouldRun)
{
    if (shouldRun == running)
        return;
    running = shouldRun;
    // A stopped pacer stays a client of its clock; clockFps then answers 0.
    if (clock != nullptr)
        clock->refreshClients();
    else if (running)
        startOwnTimer();
    else
        stopTimer();
}

void FramePacer::setTimeSource (std::function<double()> nowMs)
{
    if (nowMs)
        now = std::move (nowMs);
}

void FramePacer::startOwnTimer()
{
    // Stamped at each start, so the first frame's elapsed time leaves out the pause before it.
    lastTimerMs = now();
    startTimerHz (fps);
}

void FramePacer::clockTick (double, double elapsedMs)
{
    frame (elapsedMs);
}

int FramePacer::clockFps()
{
    return running ? fps : 0;
}

void FramePacer::clockDetached()
{
    // Cleared first, so the destructor won't call removeClient on a clock that has let go.
    clock = nullptr;
    if (running)
        startOwnTimer();
}

void FramePacer::timerCallback()
{
    const double t = now();
    const double elapsed = t - lastTimerMs;
    lastTimerMs = t;
    frame (elapsed);
}

} // namespace scope::kit
