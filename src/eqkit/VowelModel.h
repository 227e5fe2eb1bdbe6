#pragma once

#include <array>
#include <cstddef>

namespace eqkit
{

// A VowelBell band as a fixed analog filter of seven sections, for the formant gain solve: bells 0
// to 4, a low shelf 5 and a high shelf 6. A plain value the solve builds on its stack; any thread.
struct VowelModel
{
    static constexpr int numSections = 7;
    static constexpr int lowShelfSection = 5;
    static constexpr int highShelfSection = 6;

    std::array<double, numSections> gainFactor{ 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 }; // 1 leaves a section out
    std::array<double, 2 * numSections> freqQ{};                                     // seven Hz, then seven Qs

    double freqHz (int section) const noexcept { return freqQ[(std::size_t) section]; }
    double q (int section) const noexcept { return freqQ[(std::size_t) (numSections + section)]; }

    /** The squared magnitude at frequencyHz of every section whose gain factor is not exactly 1. */
    double magnitudeSq (double frequencyHz) const noexcept;

    /** The squared magnitude of one analog bell with gain factor a, centre ratio w and Q. */
    static double bellMagnitudeSq (double a, double w, double q) noexcept;

    /** The squared magnitude of section (0-4 bells, 5 low shelf, 6 high shelf) with gain factor a. */
    static double sectionMagnitudeSq (int section, double a, double w, double q) noexcept;
};

// Two bells of a model whose gains the solve moves together, with the gain factor of each for one
// evaluation (1 leaves a bell out); their frequencies and Qs are the model's.
struct FormantPair
{
    int sectionA = 0;
    int sectionB = 2;
    double gainFactorA = 1.0;
    double gainFactorB = 1.0;

    /** The squared magnitude at frequencyHz of the pair's two bells. */
    double magnitudeSq (const VowelModel& model, double frequencyHz) const noexcept;
};

} // namespace eqkit
