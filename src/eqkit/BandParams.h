#pragma once

#include <array>
#include <cstdint>

namespace eqkit
{

// The settings of one EQ band, as a caller hands them to an engine and as the engine stores them
// (then with the effective type in the type slot). The member initialisers are the settings of a
// band that has never been set. A plain value; any thread.
struct BandParams
{
    std::int32_t type = 0; // 0 Bell .. 15 VowelBell; 9-11 and 16-63 have no filter
    float freq = 1000.0f;  // Hz
    float gain = 0.0f;     // dB
    float q = 0.707f;      // the float 0.707, not 1/sqrt 2
    float slope = 12.0f;   // dB per octave
    float ringphi = 0.0f;  // stereo ring angle, degrees
    float linka = 1.0f;    // weight of the first channel of the band's pair, 0..1
    float linkb = 1.0f;    // weight of the second channel, 0..1
    float weight = 1.0f;   // band amount, 0..1
    std::int32_t phase = 0;
    std::int32_t structure = 0; // 0 Svf, 1 Tdf2, 2 OnePole
    std::array<std::uint8_t, 8> reservedA{};
    float reservedB = 0.0f;
    float drive = 0.0f; // dB
    float aux1 = 0.0f;  // VowelBell: second-formant position
    float aux2 = 0.0f;  // VowelBell: first-formant position
    float aux3 = 0.0f;
    float aux4 = 0.0f; // Vowel Floor
    float aux5 = 0.5f; // Vowel Balance
    std::int32_t blendtype = 0;
    float blend = 0.0f;
    bool on = true;
};

/** The type a band runs: the blend type once the blend reaches one half, when the two types differ
    and either has no continuous blend (is above 7); otherwise the primary type. A NaN blend counts
    as below one half. */
std::int32_t effectiveType (std::int32_t primaryType, std::int32_t blendType, float blend) noexcept;

// The four values every band design starts from, in double precision.
struct EffectiveBandParams
{
    double freq;
    double q;
    double gain;
    double slope;
};

/** The design values of stored settings at sampleRate (below 1 or NaN counts as 48000): frequency
    within 10 Hz .. max(10, 0.495 fs), a frequency that is not positive reading 10 Hz; Q within
    0.025 .. 40, not positive reading 0.025; gain within -30 .. 30 dB, NaN reading -30; the slope as
    stored. Pure; any thread, allocates nothing. */
EffectiveBandParams effectiveBandParams (const BandParams& settings, double sampleRate) noexcept;

} // namespace eqkit
