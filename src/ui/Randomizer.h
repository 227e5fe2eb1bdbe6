#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace shaper
{

// The randomiser's record held by the processor: which stage layers and pads a roll must leave
// alone. Rolls and their histories join it with the editor. Message thread.
class Randomizer
{
public:
    struct Holds
    {
        std::uint32_t curves = 0; // bit stage * 2 + layer
        std::uint64_t pads = 0;   // bit stage * 5 + pad slot (pads 0-3, TAME 6 as slot 4)
    };

    bool isCurveHeld (int stage, int layer) const noexcept;
    void setCurveHeld (int stage, int layer, bool on) noexcept;
    bool isPadHeld (int stage, int pad) const noexcept;
    void setPadHeld (int stage, int pad, bool on) noexcept;

    /** Exchanges every hold of two stages (0-11); other values do nothing. */
    void swapStages (int a, int b) noexcept;
    /** Releases every hold of a stage (0-11). */
    void clearStage (int stage) noexcept;

    /** The "RANDHOLD" tree, or an invalid tree when nothing is held. */
    juce::ValueTree writeHolds() const;
    /** Both masks from a state root's "RANDHOLD" child; 0 where it or a property is absent. */
    void readHolds (const juce::ValueTree& root);

    const Holds& holds() const noexcept { return held; }

private:
    Holds held;
};

} // namespace shaper
