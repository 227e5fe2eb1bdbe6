#pragma once

namespace zemra
{
class DualXYControl;
}

namespace shaper::ui
{

// Lends the single docked XY control to whichever control claims it. Owned by the editor; message
// thread. Its claims and watching come with the dock broker's own change.
class DockBroker
{
public:
    explicit DockBroker (zemra::DualXYControl& docked)
        : control (docked)
    {
    }

    zemra::DualXYControl& control;
};

} // namespace shaper::ui
