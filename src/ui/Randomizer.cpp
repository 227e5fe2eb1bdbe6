#include "ui/Randomizer.h"

namespace shaper
{

namespace
{
    constexpr int stageCount = 12;
    constexpr int padsPerStage = 5;
    constexpr int tamePad = 6;
    const juce::Identifier holdsType{ "RANDHOLD" };
    const juce::Identifier curvesKey{ "curves" };
    const juce::Identifier padsKey{ "pads" };

    /** The pad's place among a stage's five pad bits, or -1. */
    int padSlot (int pad) noexcept
    {
        if (pad >= 0 && pad < padsPerStage - 1)
            return pad;
        return pad == tamePad ? padsPerStage - 1 : -1;
    }

    int curveBit (int stage, int layer) noexcept
    {
        return stage >= 0 && stage < stageCount ? stage * 2 + (layer & 1) : -1;
    }

    int padBit (int stage, int pad) noexcept
    {
        const int slot = padSlot (pad);
        return stage >= 0 && stage < stageCount && slot >= 0 ? stage * padsPerStage + slot : -1;
    }
} // namespace

bool Randomizer::isCurveHeld (int stage, int layer) const noexcept
{
    const int bit = curveBit (stage, layer);
    return bit >= 0 && (held.curves >> bit & 1u) != 0;
}

void Randomizer::setCurveHeld (int stage, int layer, bool on) noexcept
{
    const int bit = curveBit (stage, layer);
    if (bit >= 0)
        held.curves = on ? held.curves | (1u << bit) : held.curves & ~(1u << bit);
}

bool Randomizer::isPadHeld (int stage, int pad) const noexcept
{
    const int bit = padBit (stage, pad);
    return bit >= 0 && (held.pads >> bit & 1u) != 0;
}

void Randomizer::setPadHeld (int stage, int pad, bool on) noexcept
{
    const int bit = padBit (stage, pad);
    if (bit >= 0)
        held.pads = on ? held.pads | (std::uint64_t{ 1 } << bit) : held.pads & ~(std::uint64_t{ 1 } << bit);
}

void Randomizer::swapStages (int a, int b) noexcept
{
    if (a < 0 || a >= stageCount || b < 0 || b >= stageCount || a == b)
        return;
    const bool curvesA[2] = { isCurveHeld (a, 0), isCurveHeld (a, 1) };
    for (int layer = 0; layer < 2; ++layer)
    {
        setCurveHeld (a, layer, isCurveHeld (b, layer));
        setCurveHeld (b, layer, curvesA[layer]);
    }
    for (int pad : { 0, 1, 2, 3, tamePad })
    {
        const bool heldA = isPadHeld (a, pad);
        setPadHeld (a, pad, isPadHeld (b, pad));
        setPadHeld (b, pad, heldA);
    }
}

void Randomizer::clearStage (int stage) noexcept
{
    for (int layer = 0; layer < 2; ++layer)
        setCurveHeld (stage, layer, false);
    for (int pad : { 0, 1, 2, 3, tamePad })
        setPadHeld (stage, pad, false);
}

juce::ValueTree Randomizer::writeHolds() const
{
    if (held.curves == 0 && held.pads == 0)
        return {};
    juce::ValueTree tree (holdsType);
    if (held.curves != 0)
        tree.setProperty (curvesKey, (juce::int64) held.curves, nullptr);
    if (held.pads != 0)
        tree.setProperty (padsKey, (juce::int64) held.pads, nullptr);
    return tree;
}

void Randomizer::readHolds (const juce::ValueTree& root)
{
    const auto tree = root.getChildWithName (holdsType);
    held.curves = (std::uint32_t) (juce::int64) tree.getProperty (curvesKey, (juce::int64) 0);
    held.pads = (std::uint64_t) (juce::int64) tree.getProperty (padsKey, (juce::int64) 0);
}

} // namespace shaper
