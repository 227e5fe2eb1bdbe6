#pragma once

#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

// The settings of one planned state-variable section, as the slope planner hands them over.
struct SectionSpec
{
    double freq = 1000.0;
    double q = 0.7071067811865476;
    double gainDb = 0.0;
    double mix = 1.0;            // wet share; the rest passes dry
    double halfOrderMorph = 0.0; // LowPass and HighPass: from a first-order roll-off to the full section
    double outScale = 1.0;       // linear factor on the three output weights
    bool skip = false;           // inert; evaluations of a plan leave it out
};

enum class DesignMode : std::int8_t
{
    direct = 0,  // closed state-variable formulas
    matched = 2, // matched poles, analytic numerator
    fit12 = 3,   // matched or shelf poles, least squares on 12 points
    fit24 = 4    // least squares on 24 points, 48 with the cutoff pinned for LowPass
};

// Section kinds: the band type numbers that the designs and the planner tell apart.
constexpr std::int32_t bellKind = 0;
constexpr std::int32_t lowShelfKind = 1;
constexpr std::int32_t highShelfKind = 2;
constexpr std::int32_t lowPassKind = 3;
constexpr std::int32_t highPassKind = 4;
constexpr std::int32_t notchKind = 5;
constexpr std::int32_t bandPassKind = 6;
constexpr std::int32_t allpassKind = 7;
constexpr std::int32_t tiltShelfKind = 8;
constexpr std::int32_t diodeKind = 12;
constexpr std::int32_t sallenKeyKind = 13;
constexpr std::int32_t transistorKind = 14;
constexpr std::int32_t vowelBellKind = 15;

// The section designs in the Svf layout. Pure functions: design in double precision, store floats,
// clamp their input (sample rate below 1 or NaN 48000; frequency 10 Hz .. 0.495 fs, NaN 10; NaN
// gain 0 dB; Q 0.025 .. 40, NaN 0.025). [any thread, the audio thread included; allocate nothing]

struct FitCorner;

/** One planned section: its coefficients with mix, half-order morph and output scale applied.
    corner (FittedDesign.h), when given, lets the fits of a band's sections share their corner's
    values; the result is the same with or without it. */
SectionCoefficients designSection (const SectionSpec& spec, DesignMode mode, std::int32_t kind, double sampleRate,
                                   FitCorner* corner = nullptr) noexcept;

/** designSection (specs[i], mode, kind, sampleRate, &corner) into out[i] for each of the count
    sections, to the last bit; neighbouring sections whose fits differ only in Q are fitted side
    by side (FittedDesign.h). */
void designSections (const SectionSpec* specs, std::int32_t count, DesignMode mode, std::int32_t kind,
                     double sampleRate, FitCorner& corner, SectionCoefficients* out) noexcept;

/** The clamped design of the mode, fitted where the mode fits the kind, else direct. */
SectionCoefficients designCoeffs (DesignMode mode, std::int32_t kind, double frequencyHz, double q, double gainDb,
                                  double sampleRate, FitCorner* corner = nullptr) noexcept;

/** The prewarped trapezoidal state-variable design; kinds above 7 get the identity weights. */
SectionCoefficients designDirect (std::int32_t kind, double frequencyHz, double q, double gainDb,
                                  double sampleRate) noexcept;

/** The mode the engine designs planned sections of a kind in. */
DesignMode defaultDesignMode (std::int32_t kind) noexcept;

/** Whether designCoeffs takes a fitted path for these values (a 0 dB bell or shelf aside). */
bool usesFittedDesign (DesignMode mode, std::int32_t kind, double q) noexcept;

} // namespace eqkit
