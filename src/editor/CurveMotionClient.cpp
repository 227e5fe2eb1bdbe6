/*
 * Asks a render clock for ticks while motion is wanted and passes them on to a callback. The clock
 * reads the running state and the rate from this client, so start and stop change the fields first
 * and then call tellClock to have them read again.
 */
#include "editor/CurveMotionClient.h"

namespace shaper::ui
{
namespace
{
    constexpr int motionFps = 60;
}

CurveMotionClient::~CurveMotionClient()
{
    // The callback holds the editor: release it before the base detaches from the clock.
    onTick = nullptr;
}

void CurveMotionClient::renderClockTick (double)
{
    if (onTick)
        onTick();
}

void CurveMotionClient::renderClockGone()
{
    // Forgetting the clock keeps tellClock from calling one that is gone, and clearing running
    // lets a later setMotion (true) count as a change.
    clock = nullptr;
    running = false;
}

void CurveMotionClient::start()
{
    fps = motionFps;
    running = true;
    tellClock();
}

void CurveMotionClient::stop()
{
    running = false;
    tellClock();
}

void CurveMotionClient::setMotion (bool on)
{
    // Repeated requests end here, so setMotion may be called on every frame. A request to run
    // still goes through when the rate differs.
    if (running == on && (!on || fps == motionFps))
        return;
    if (on)
        start();
    else
        stop();
}

void CurveMotionClient::tellClock()
{
    // Counted even while no clock is attached.
    ++clockRefreshes;
    if (clock != nullptr)
        clock->refreshClient (*this);
}

} // namespace shaper::ui
