#pragma once

#include "eqkit/VowelDesign.h"

#include <array>
#include <cstdint>

namespace eqkit
{

// How a vowel plan is designed: the formant gain solve switch, and the formant model switches
// when useOptions is set (else all five on). The engine solves and never sets options.
struct VowelDesignOptions
{
    std::uint8_t solve = 1;
    std::uint8_t useOptions = 0;
    std::array<std::uint8_t, 5> options{ 1, 1, 1, 1, 1 }; // the VowelOptions switches in their order
};

// One cached VowelBell design with the inputs it was built for; the engine keeps four per band
// (two per coefficient set) and designs through them at control rate. A fixed-size record the
// audio thread owns; valid until its key changes.
struct VowelCache
{
    bool enabled = false;
    bool holdsDesign = false;

    // The key: aux1, aux2, frequency, Q, floor, balance, sample rate and amount, compared bit for
    // bit, with the model switches and the solve switch the design was built with.
    std::array<double, 8> key{};
    std::array<std::uint8_t, 5> optionBytes{};
    std::uint8_t solveSwitch = 0;

    VowelDesign design;
    VowelSolve solve;
    double amount = 0.0; // clamped to 0..1
    bool solved = false;
};

// Where designVowelPlan took its design from.
enum class VowelPlanSource : std::int8_t
{
    built,  // built (and solved) now, into the cache when one is enabled
    cached, // the cache held the same key
    copied  // copied from the sibling cache, which held the same key
};

/** A VowelBell band's plan: the design of its vowel inputs (from the cache when it holds their key,
    else from an enabled sibling cache holding it, else built and solved now), planned at the
    band's gain and minimum count, which are not part of the key. Either cache may be null; a
    disabled or null cache builds every time. [audio thread; allocates nothing] */
VowelPlanSource designVowelPlan (SectionPlan& plan, VowelCache* cache, double aux1, double aux2, double frequencyHz,
                                 double q, double floor, double balance, double sampleRate, double amount,
                                 double gainDb, std::int32_t minimumCount, const VowelDesignOptions& options,
                                 const VowelCache* sibling = nullptr) noexcept;

} // namespace eqkit
