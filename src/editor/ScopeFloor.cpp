/*
 * Makes the floor and its children ignore the mouse.
 */
#include "editor/ScopeFloor.h"

namespace shaper::ui
{

ScopeFloor::ScopeFloor()
{
    setInterceptsMouseClicks (false, false);
}

ScopeFloor::~ScopeFloor() = default;

} // namespace shaper::ui
