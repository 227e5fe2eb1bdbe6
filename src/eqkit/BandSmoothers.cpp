/*
 * Gives each smoother its interpolation mode, then ticks, snaps and polls the whole set as one
 * unit, so a caller needs no knowledge of which slot uses which mode or coefficient.
 */
#include "eqkit/BandSmoothers.h"

namespace eqkit
{

BandSmoothers::BandSmoothers() noexcept
{
    using Mode = ParamSmoother::Mode;
    smoothers[frequency] = ParamSmoother (Mode::log2, 1.0e-6);
    smoothers[q] = ParamSmoother (Mode::ln, 1.0e-6);
    smoothers[gain] = ParamSmoother (Mode::linear, 1.0e-5);
    smoothers[slope] = ParamSmoother (Mode::linear, 1.0e-5);
    smoothers[drive] = ParamSmoother (Mode::linear, 1.0e-5);
    for (std::int32_t i = blend; i < count; ++i)
        smoothers[(std::size_t) i] = ParamSmoother (Mode::linear, 1.0e-6);
    smoothers[firstWeight].restAt (1.0);
    smoothers[secondWeight].restAt (1.0);
}

bool BandSmoothers::allIdle() const noexcept
{
    for (const auto& s : smoothers)
        if (s.active)
            return false;
    return true;
}

void BandSmoothers::snapAll() noexcept
{
    for (auto& s : smoothers)
        s.snap();
}

bool BandSmoothers::advanceAll (double fastCoefficient, double slowCoefficient) noexcept
{
    bool moved = false;
    // advance() stands to the left of || so that it runs for every smoother. With the operands
    // swapped, the first one that moved would keep all later ones from advancing.
    for (std::int32_t i = 0; i < count; ++i)
        moved = smoothers[(std::size_t) i].advance (i < fastCount ? fastCoefficient : slowCoefficient) || moved;
    return moved;
}

} // namespace eqkit
