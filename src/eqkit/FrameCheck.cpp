/*
 * Scans a run of samples by their bit patterns for infinities and NaNs, always reading the whole
 * run; a count of zero or less gives false.
 */
#include "eqkit/FrameCheck.h"

#include <cstring>

namespace eqkit
{

bool hasNonFinite (const float* samples, std::int32_t count) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t verdicts = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof bits);
        verdicts |= static_cast<std::uint32_t> ((bits & exponentBits) == exponentBits);
    }
    return verdicts != 0;
}

} // namespace eqkit
