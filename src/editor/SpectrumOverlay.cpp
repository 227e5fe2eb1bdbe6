/*
 * Defaults the constructor and destructor; the header's member initialisers set the starting
 * state.
 */
#include "editor/SpectrumOverlay.h"

namespace shaper::ui
{

SpectrumOverlay::SpectrumOverlay() = default;

SpectrumOverlay::~SpectrumOverlay() = default;

} // namespace shaper::ui
