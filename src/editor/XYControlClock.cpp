/*
 * Joins one XY control to one render clock: due frames and queries go from the clock straight to
 * the control, while refresh asks the clock on the control's behalf. attach is the way in, and it
 * replaces the control's link only when clockOf reports another clock or none.
 */
#include "editor/XYControlClock.h"

#include "zemra/DualXYControl.h"

namespace shaper::ui
{

XYControlClock::XYControlClock (zemra::DualXYControl& controlToPace, scope::kit::RenderClock& renderClock)
    : control (controlToPace)
{
    renderClock.attach (*this);
}

// The client base detaches from a clock that is still there.
XYControlClock::~XYControlClock() = default;

void XYControlClock::refresh()
{
    if (clock != nullptr)
        clock->refreshClient (*this);
}

void XYControlClock::attach (zemra::DualXYControl& control, scope::kit::RenderClock& renderClock)
{
    if (clockOf (control) == &renderClock)
        return;
    control.setClockLink (std::make_unique<XYControlClock> (control, renderClock));
}

scope::kit::RenderClock* XYControlClock::clockOf (const zemra::DualXYControl& control)
{
    // A link of another type, or no link at all, gives a null cast and so reads as no clock.
    const auto* link = dynamic_cast<const XYControlClock*> (control.clockLink());
    return link != nullptr ? link->clock : nullptr;
}

void XYControlClock::renderClockTick (double elapsedMs)
{
    control.renderClockTick (elapsedMs);
}

double XYControlClock::renderClockFps()
{
    return control.renderClockFps();
}

bool XYControlClock::renderClockActive()
{
    return control.renderClockActive();
}

void XYControlClock::renderClockGone()
{
    control.renderClockGone();
}

} // namespace shaper::ui
