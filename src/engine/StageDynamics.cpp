#include "engine/StageDynamics.h"

namespace shaper
{

void StageDynamics::resetMeters() noexcept
{
    levelMeters.fill (0.0f);
    gainMeters.fill (1.0f);
}

} // namespace shaper
