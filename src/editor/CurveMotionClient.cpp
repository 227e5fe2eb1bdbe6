#include "editor/CurveMotionClient.h"

namespace shaper::ui
{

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
    clock = nullptr;
    running = false;
}

void CurveMotionClient::start()
{
    fps = 60;
    running = true;
    if (clock != nullptr)
        clock->refreshClient (*this);
}

void CurveMotionClient::stop()
{
    running = false;
    if (clock != nullptr)
        clock->refreshClient (*this);
}

} // namespace shaper::ui
