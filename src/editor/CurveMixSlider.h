#pragma once

#include "ui/VelocitySlider.h"

namespace shaper::ui
{

// The curve-mix slider under the TAME glyph. Owned by the editor; message thread.
class CurveMixSlider final : public VelocitySlider
{
};

} // namespace shaper::ui
