#include "scope/SpectrumView.h"

namespace scope::kit
{

SpectrumView::SpectrumView() = default;

SpectrumView::~SpectrumView() = default;

} // namespace scope::kit
