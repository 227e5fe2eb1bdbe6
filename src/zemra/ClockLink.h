#pragma once

namespace zemra
{

// A control's tie to the clock that paces its animation. The application makes one around its own
// clock and hands it to the control, which owns it from then on; the link calls the control's tick,
// rate and activity queries, and the control calls refresh when its wish for ticks changed.
// Message thread only.
class ClockLink
{
public:
    virtual ~ClockLink() = default;

    /** The control's wanted rate or activity changed: the clock reads them again. Nothing once the
        clock is gone. */
    virtual void refresh() = 0;
};

} // namespace zemra
