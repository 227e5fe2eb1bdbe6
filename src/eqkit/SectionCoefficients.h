#pragma once

#include <cstdint>

namespace eqkit
{

// One section slot's six coefficients. Their meaning depends on the band's structure:
//   Svf:     a1, a2, a3, m0 (input weight), m1 (band-pass weight), m2 (low-pass weight)
//   Tdf2:    a1, a2, unused, b0, b1, b2
//   OnePole: G, unused, unused, input weight, low-pass weight, unused
// In every structure the last three values 1, 0, 0 pass the input through. A plain value; any thread.
struct SectionCoefficients
{
    float c0 = 1.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 1.0f;
    float c4 = 0.0f;
    float c5 = 0.0f;

    /** True when the output weights are exactly 1, 0, 0. */
    bool isIdentity() const noexcept { return c3 == 1.0f && c4 == 0.0f && c5 == 0.0f; }
};

/** The section structures a band runs its sections in. */
enum class Structure : std::int32_t
{
    svf = 0,
    tdf2 = 1,
    onePole = 2
};

/** The linear magnitude of one section at frequencyHz (a sample rate below 1 counts as 48000). A
    section whose denominator vanishes reads 1. Pure; any thread, allocates nothing. Structure codes
    other than 1 (Tdf2) and 2 (OnePole) read as Svf. */
double sectionMagnitude (std::int32_t structure, const SectionCoefficients& section, double frequencyHz,
                         double sampleRate) noexcept;

/** sectionMagnitude in dB: -600 when the magnitude is not above 0, never below -600. */
double sectionMagnitudeDb (std::int32_t structure, const SectionCoefficients& section, double frequencyHz,
                           double sampleRate) noexcept;

} // namespace eqkit
