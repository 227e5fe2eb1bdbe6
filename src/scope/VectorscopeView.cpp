#include "scope/VectorscopeView.h"

namespace scope::kit
{

VectorscopeView::VectorscopeView() = default;

VectorscopeView::~VectorscopeView() = default;

} // namespace scope::kit
