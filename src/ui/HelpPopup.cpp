#include "ui/HelpPopup.h"

namespace shaper::ui
{

HelpPopup::HelpPopup() = default;

HelpPopup::~HelpPopup() = default;

} // namespace shaper::ui
