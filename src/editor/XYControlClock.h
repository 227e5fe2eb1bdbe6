#pragma once

#include "scope/RenderClock.h"
#include "zemra/ClockLink.h"

namespace zemra
{
class DualXYControl;
}

namespace shaper::ui
{

// Paces one XY control by an editor's render clock: a client of the clock that hands each due
// frame and each rate or activity query to the control. Owned by the control (through its clock
// link), attached from construction until it or the clock goes; message thread only.
class XYControlClock final : public zemra::ClockLink, private scope::kit::RenderClock::Client
{
public:
    XYControlClock (zemra::DualXYControl& control, scope::kit::RenderClock& renderClock);
    ~XYControlClock() override;

    void refresh() override;

    /** Paces the control by the clock from now on; nothing when it already is. */
    static void attach (zemra::DualXYControl& control, scope::kit::RenderClock& renderClock);

    /** The clock pacing the control, or null (none attached, or it went away). */
    static scope::kit::RenderClock* clockOf (const zemra::DualXYControl& control);

private:
    void renderClockTick (double elapsedMs) override;
    double renderClockFps() override;
    bool renderClockActive() override;
    void renderClockGone() override;

    zemra::DualXYControl& control;

    JUCE_DECLARE_NON_COPYABLE (XYControlClock)
};

} // namespace shaper::ui
