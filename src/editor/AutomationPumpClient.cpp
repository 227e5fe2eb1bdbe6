/*
 * Forwards render-clock ticks to the pump callback while one is set; a vanished clock clears it.
 */
#include "editor/AutomationPumpClient.h"

namespace shaper::ui
{

AutomationPumpClient::~AutomationPumpClient()
{
    pump = nullptr;
}

void AutomationPumpClient::renderClockTick (double elapsedMs)
{
    if (pump)
        pump (elapsedMs);
}

void AutomationPumpClient::renderClockGone()
{
    pump = nullptr;
}

} // namespace shaper::ui
