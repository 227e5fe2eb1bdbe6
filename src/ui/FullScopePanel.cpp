#include "ui/FullScopePanel.h"

namespace shaper::ui
{

FullScopePanel::FullScopePanel() = default;

FullScopePanel::~FullScopePanel() = default;

} // namespace shaper::ui
