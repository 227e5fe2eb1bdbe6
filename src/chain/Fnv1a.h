#pragma once

#include <cstdint>
#include <cstring>

namespace shaper
{

// 64-bit FNV-1a folding shared by the curve and chain caches: each word is xored into the running
// hash, which is then multiplied by the FNV prime. A plain value; every thread builds its own.
// Cache keys depend on each caller's seed and on the width and order of the words it folds, so a
// caller must keep those fixed once its keys are in use.
struct Fnv1a
{
    static constexpr std::uint64_t prime = 0x100000001b3ull;

    /** Folds one word (zero-extended to 64 bits) into hash. */
    static constexpr std::uint64_t fold (std::uint64_t hash, std::uint64_t word) noexcept
    {
        return (hash ^ word) * prime;
    }

    /** The bit pattern of value, so that -0, +0 and every NaN payload hash apart. */
    static std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    explicit constexpr Fnv1a (std::uint64_t seed) noexcept
        : h (seed)
    {
    }

    void mix (std::uint32_t word) noexcept { h = fold (h, word); }
    void mix (float value) noexcept { mix (bitsOf (value)); }

    /** Folds a 64-bit value as two 32-bit words, low half first. */
    void mixHalves (std::uint64_t value) noexcept
    {
        mix (static_cast<std::uint32_t> (value & 0xffffffffu));
        mix (static_cast<std::uint32_t> (value >> 32));
    }

    std::uint64_t h;
};

} // namespace shaper
