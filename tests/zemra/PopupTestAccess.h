#pragma once

#include "zemra/DualXYPopup.h"

namespace zemra
{

// The tests' one way into an XY control pop-up's private state and outside-press listener: to put
// it in a state a test starts from (a finished opening, a drag hovering at a point) or to press
// through the listener directly. Message thread.
struct PopupTestAccess
{
    static PopupState& state (DualXYControl::Popup& popup) { return popup; }
    static DualXYControl::Popup::Dismiss& dismiss (DualXYControl::Popup& popup) { return popup.dismiss; }
};

} // namespace zemra
