#pragma once

#include "eqkit/BandParams.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace eqkit
{

// The limits of each EQ filter type: its Q span and default, frequency span, how close to Nyquist
// it may reach, and how its Q and frequency behave. Constant data; safe on any thread.
struct TypeLimits
{
    float qMin;
    float qMax;
    float qDefault;
    float freqMin;
    float freqMax;
    float nyquistFactor;
    std::int32_t qCode;    // 0 ordinary Q, 1 vowel band, 2 analog resonance, 3 Q cannot be set
    std::int32_t freqCode; // 0 ordinary, 1 span of its own, 2 no filter

    static constexpr std::int32_t fixedQ = 3;
};

constexpr std::uint32_t numFilterTypes = 64;

/** The limits of a type number; numbers without a filter (9-11, 16 and above) share one row. */
TypeLimits typeLimits (std::uint32_t type) noexcept;

/** typeLimits with freqMax capped at nyquistFactor x sampleRate when the type has a factor. A rate
    that is not above 0, is NaN or is at least 1e300 counts as 48000. */
TypeLimits typeLimitsAt (std::uint32_t type, double sampleRate) noexcept;

/** The limits of a band's effective type (its type, blend type and blend; types outside 0-63 are
    clamped into it); for a VowelBell band qMax is lowered to what its formant bandwidths allow. */
TypeLimits typeLimitsForBand (const BandParams& settings, double sampleRate) noexcept;

// Switches of the vowel formant model, all on for both users (the band limits and the vowel design).
struct VowelOptions
{
    bool wideSpace = true;     // F1 200-900 Hz and F2 500-2500 Hz instead of 320-800 and 850-2400
    bool largeTable = true;    // third formant from the 83-vowel table instead of the five-vowel one
    bool mergeFormants = true; // read only by the vowel design
    bool smoothBandwidth = true;
    bool wideWeighting = true;
};

// Three formants of a vowel band: frequencies and bandwidths in Hz.
struct VowelFormants
{
    double sampleRate;
    double qScale;
    std::array<double, 3> freqHz;
    std::array<double, 3> bandwidthHz;
};

/** The formants of vowel positions aux1 (second formant) and aux2 (first formant), shifted by
    frequencyHz / 500 and narrowed by q / 0.707, kept inside 40 Hz .. 0.45 fs and bandwidths inside
    10 Hz .. 0.4 fs. A sample rate below 1 or NaN counts as 48000. */
VowelFormants vowelFormants (double aux1, double aux2, double frequencyHz, double q, double sampleRate,
                             const VowelOptions& options) noexcept;

/** The unshifted F1, F2 of the vowel positions and F3 weighted from a vowel table; returns F3. */
double formantTriple (double aux1, double aux2, const VowelOptions& options, double& f1, double& f2,
                      double& f3) noexcept;

/** The bandwidth in Hz of a formant at formantHz for a voice pitch of pitchHz, blending the low
    and high fits over 500 +- halfWidthHz (no blend when halfWidthHz is not above 0). */
double formantBandwidth (double formantHz, double pitchHz, double halfWidthHz) noexcept;

/** The number of entries of the large and the five-vowel table. */
std::size_t largeVowelTableSize() noexcept;
std::size_t smallVowelTableSize() noexcept;

} // namespace eqkit
