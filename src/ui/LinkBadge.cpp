#include "ui/LinkBadge.h"

namespace shaper::ui
{

LinkBadge::LinkBadge() = default;

LinkBadge::~LinkBadge() = default;

} // namespace shaper::ui
