#include "scope/ScopeView.h"

namespace scope::kit
{

ScopeView::ScopeView() = default;

ScopeView::~ScopeView() = default;

} // namespace scope::kit
