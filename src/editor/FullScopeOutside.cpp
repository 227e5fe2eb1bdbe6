/*
 * Defines the listener's constructor and destructor, both defaulted.
 */
#include "editor/FullScopeOutside.h"

namespace shaper::ui
{

FullScopeOutside::FullScopeOutside() = default;

FullScopeOutside::~FullScopeOutside() = default;

} // namespace shaper::ui
