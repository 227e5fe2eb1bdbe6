#include "editor/GainMeter.h"

namespace shaper::ui
{

GainMeter::GainMeter() = default;

GainMeter::~GainMeter() = default;

} // namespace shaper::ui
