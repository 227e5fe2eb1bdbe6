/*
 * Maps each snapshot position to a routing parameter identifier and reads live values through that
 * one mapping, both when recording and when comparing, so a position means the same send each
 * time.
 */
#include "processor/RoutingSendSnapshot.h"

#include "params/ParamIds.h"

namespace shaper
{

namespace
{
    constexpr int outKind = 3;
    constexpr int inputKind = 4;
    constexpr int busTarget = 3;

    float currentValue (juce::AudioProcessorValueTreeState& tree, int index)
    {
        auto* parameter = findParameter (tree, RoutingSendSnapshot::sendId (index));
        // A send missing at both readings gives 0 twice and so counts as unchanged.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }
} // namespace

juce::String RoutingSendSnapshot::sendId (int index)
{
    if (index < 0 || index >= count)
        return {};
    // Position 14 gives column 14 / 9 = 1, row 5 / 3 = 1, to row 5 % 3 = 2.
    if (index < 27)
        return routingParamIdString (index / 9, (index % 9) / 3, index % 3);
    if (index < 30)
        return routingParamIdString (outKind, index - 27, -1);
    if (index < 33)
        return routingParamIdString (inputKind, 0, index - 30);
    if (index < 42)
        return routingParamIdString ((index - 33) / 3, (index - 33) % 3, busTarget);
    // Only position 42 gets here.
    return routingParamIdString (inputKind, 0, busTarget);
}

void RoutingSendSnapshot::capture (juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = currentValue (tree, i);
}

// Before any capture this compares against zeros.
std::uint64_t RoutingSendSnapshot::changedSends (juce::AudioProcessorValueTreeState& tree) const
{
    std::uint64_t mask = 0;
    // The 1 is widened before shifting because positions reach 42, past 32 bits.
    for (int i = 0; i < count; ++i)
        if (!(currentValue (tree, i) == values[(size_t) i]))
            mask |= std::uint64_t (1) << i;
    return mask;
}

} // namespace shaper
