#pragma once

#include "eqkit/ParamSmoother.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace eqkit
{

// The eleven smoothers a band designs from: 0 frequency (log2), 1 Q (ln), 2 gain, 3 slope,
// 4 drive, 5 blend amount, 6 Vowel Floor (aux4), 7 aux3, 8 Vowel Balance (aux5), 9 and 10 the two
// channel weights (starting at rest on 1). The first two move with the fast coefficient, the rest
// with the slow one. [the engine's thread]; allocates nothing.
class BandSmoothers
{
public:
    static constexpr std::int32_t count = 11;
    static constexpr std::int32_t fastCount = 2;

    enum Index : std::int32_t
    {
        frequency = 0,
        q = 1,
        gain = 2,
        slope = 3,
        drive = 4,
        blend = 5,
        vowelFloor = 6,
        aux3 = 7,
        vowelBalance = 8,
        firstWeight = 9,
        secondWeight = 10
    };

    BandSmoothers() noexcept;

    /** True when none of the eleven is active. */
    bool allIdle() const noexcept;

    /** Every smoother jumps to its target and goes idle. */
    void snapAll() noexcept;

    /** One control tick in index order; true when any smoother moved. */
    bool advanceAll (double fastCoefficient, double slowCoefficient) noexcept;

    ParamSmoother& operator[] (std::int32_t index) noexcept { return smoothers[(std::size_t) index]; }
    const ParamSmoother& operator[] (std::int32_t index) const noexcept { return smoothers[(std::size_t) index]; }

private:
    std::array<ParamSmoother, count> smoothers;
};

} // namespace eqkit
