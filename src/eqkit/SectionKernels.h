#pragma once

#include "eqkit/SectionCoefficients.h"

#include <cstdint>

namespace eqkit
{

/** The two state values of one section slot on one channel: the integrators of an Svf section,
    the delays of a Tdf2 section, the integrator (s1 only) of a one-pole section. */
struct SectionState
{
    float s1 = 0.0f;
    float s2 = 0.0f;
};

/** What a kernel runs on: one coefficient set (one record per slot) and the section states, held
    at slot x channelCount + channel. The engine and the switch-over tails each hand their own
    arrays in; the kernels never own storage. */
struct SectionBank
{
    const SectionCoefficients* coefficients = nullptr;
    SectionState* states = nullptr;
    std::int32_t channelCount = 1;

    SectionState& state (std::int32_t slot, std::int32_t channel) const noexcept
    {
        return states[slot * channelCount + channel];
    }
};

// The section kernels: a band's listed slots run as a cascade in list order, each output feeding
// the next section. Structure codes 1 and 2 select Tdf2 and OnePole, every other value Svf. All
// arithmetic is single precision; none tests its input (the frame processing catches non-finite
// values). [audio thread] or the display engine's thread; allocate nothing.

/** One channel with the bank's set; returns the last section's output. */
float runSvf (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
              float input) noexcept;
float runTdf2 (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
               float input) noexcept;
float runOnePole (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
                  float input) noexcept;

/** Channels 0 and 1 of the bank sharing its set. Bit 0 and bit 1 of channelMask enable them: an
    enabled channel takes each section's output; a disabled one feeds its states 0 and keeps its
    sample. first and second are updated in place. */
void runPairSvf (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                 float& first, float& second) noexcept;
void runPairTdf2 (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                  float& first, float& second) noexcept;
void runPairOnePole (const SectionBank& bank, const std::uint16_t* slots, std::int32_t count, std::uint32_t channelMask,
                     float& first, float& second) noexcept;

/** Channels 0 and 1 with their own sets (firstSet for channel 0, secondSet for channel 1; both
    banks' states are read through firstSet's), the enable rule of the paired form. */
void runDualSet (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, const SectionBank& firstSet,
                 const SectionBank& secondSet, std::uint32_t channelMask, float& first, float& second) noexcept;

/** Channel 0 alone with the enable rule: disabled, its states run on 0 and the sample is kept. */
void runSingleEnabled (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, const SectionBank& bank,
                       bool enabled, float& sample) noexcept;

/** The cascade fed with silence on one channel, returning the free ringing; after each section,
    states whose two values are both below 1e-15 in magnitude become exactly 0. */
float runRingOut (std::int32_t structure, const std::uint16_t* slots, std::int32_t count, std::int32_t channel,
                  const SectionBank& bank) noexcept;

/** A switch-over tail: its first sectionCount slots from tailEntry x 10 on in order, no flush;
    the sample is replaced by the last output. */
void runTail (std::int32_t structure, std::int32_t tailEntry, std::int32_t sectionCount, std::int32_t channel,
              const SectionBank& tailBank, float& sample) noexcept;

/** One section's update on one sample, exposed for the cascades above and for reference tests. */
float stepSvf (const SectionCoefficients& c, SectionState& s, float x) noexcept;
float stepTdf2 (const SectionCoefficients& c, SectionState& s, float x) noexcept;
float stepOnePole (const SectionCoefficients& c, SectionState& s, float x) noexcept;

} // namespace eqkit
