#include "editor/ScopeFloor.h"

namespace shaper::ui
{

ScopeFloor::ScopeFloor() = default;

ScopeFloor::~ScopeFloor() = default;

} // namespace shaper::ui
