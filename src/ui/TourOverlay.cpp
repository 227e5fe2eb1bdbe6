#include "ui/TourOverlay.h"

namespace shaper::ui
{

TourOverlay::TourOverlay() = default;

TourOverlay::~TourOverlay() = default;

} // namespace shaper::ui
