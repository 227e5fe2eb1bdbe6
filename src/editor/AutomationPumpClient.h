#pragma once

#include "scope/RenderClock.h"

#include <functional>

namespace shaper::ui
{

// The render-clock client that stands in for the processor's timer while an editor is open: each
// tick hands the elapsed milliseconds to its pump callback. Owned by the editor; message thread.
class AutomationPumpClient final : public scope::kit::RenderClock::Client
{
public:
    ~AutomationPumpClient() override;

    void renderClockTick (double elapsedMs) override;

    /** The clock is gone: no pumping from now on. */
    void renderClockGone() override;

    std::function<void (double elapsedMs)> pump;
};

} // namespace shaper::ui
