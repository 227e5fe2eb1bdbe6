#include "ui/ScopeLookPanel.h"

namespace shaper::ui
{

ScopeLookPanel::ScopeLookPanel() = default;

ScopeLookPanel::~ScopeLookPanel() = default;

} // namespace shaper::ui
