#pragma once

namespace shaper::ui
{

// What a control hands the dock broker to borrow the docked XY control. A plain record owned by
// the editor; message thread. Its fields come with the dock broker.
struct DockClaim
{
};

} // namespace shaper::ui
