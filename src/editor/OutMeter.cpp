#include "editor/OutMeter.h"

namespace shaper::ui
{

OutMeter::OutMeter() = default;

OutMeter::~OutMeter() = default;

} // namespace shaper::ui
