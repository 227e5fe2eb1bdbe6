#pragma once

#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

// How a channel weight below 1 changes a band's design. Before the design a weight scales a bell's
// or shelf's gain (and a VowelBell's amount), or, with the cutoff walk, walks a low or high pass
// cutoff toward its far end; after the design it fades notch and band-pass sections, and with the
// section fade for cuts low and high pass sections, toward their identity. Pure; any thread.

/** The design values a weight changes before the design. */
struct WeightedDesign
{
    double freq = 1000.0;
    double gainDb = 0.0;
    double aux3 = 0.0;
};

/** Applies weight x (not exactly 1) before the design of a band of the given type; cutFade says
    whether the section fade for cuts is on (then cutoffs stay where they are). */
void weightBeforeDesign (std::int32_t type, double x, bool cutFade, double sampleRate, WeightedDesign& design) noexcept;

/** The fade of a notch or band-pass section toward its identity for n non-identity sections. */
double notchFadeAmount (std::int32_t type, std::int32_t n, double x) noexcept;

/** Mixes each non-identity Notch or BandPass (5, 6) section toward its identity for x < 1. */
void fadeNotchSections (std::int32_t type, std::int32_t structure, double x, SectionCoefficients* sections,
                        std::int32_t count) noexcept;

/** With the section fade for cuts, lifts LowPass and HighPass (3, 4) sections toward 0 dB for
    x < 1: the stop band by (1 - x)^2, the centre and pass band by 1 - x. */
void fadeCutSections (std::int32_t type, std::int32_t structure, double x, bool cutFade, SectionCoefficients* sections,
                      std::int32_t count) noexcept;

/** The weight after the design: the notch fade, then the cut fade; nothing for x >= 1. */
void applyWeight (std::int32_t type, std::int32_t structure, double x, bool cutFade, SectionCoefficients* sections,
                  std::int32_t count) noexcept;

} // namespace eqkit
