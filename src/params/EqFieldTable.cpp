/*
 * Builds a table with range, kind and default for each field of each node, and uses it to clean up
 * and compare values. Prototype parameters exist only for the preset nodes; build copies their
 * data into the entries, so it has to run before snap or isDefault. The entries also point at the
 * prototypes, which the table keeps.
 */
#include "params/EqFieldTable.h"

#include "params/EqFields.h"

#include <cmath>

namespace shaper::eqnode
{

namespace
{
    constexpr int prototypeNodes = eqfields::numPresets;
    constexpr int sharedPrototypeNode = 1;
    constexpr int freqField = 1;
    constexpr float extraNodeFreqHz = 1000.0f;
    constexpr float switchThreshold = 0.5f;

    // Anything neither a choice nor a bool counts as continuous, integer parameters included.
    int kindOf (const juce::RangedAudioParameter& parameter)
    {
        if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
            return choiceField;
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return switchField;
        return continuousField;
    }
} // namespace

void EqFieldTable::build()
{
    prototypes.clear();
    prototypes.reserve ((size_t) (prototypeNodes * numFields));

    for (int node = 0; node < prototypeNodes; ++node)
        for (int field = 0; field < numFields; ++field)
            prototypes.push_back (eqfields::makeFieldPrototype (node, field));

    for (int node = 0; node < numNodes; ++node)
    {
        // Nodes past the presets borrow the prototypes of node 1.
        const int prototypeRow = node < prototypeNodes ? node : sharedPrototypeNode;

        for (int field = 0; field < numFields; ++field)
        {
            const auto* prototype = prototypes[(size_t) (prototypeRow * numFields + field)].get();
            auto& e = entries[(size_t) (node * numFields + field)];
            e.prototype = prototype;

            if (prototype == nullptr)
                continue;

            e.range = prototype->getNormalisableRange();
            e.kind = kindOf (*prototype);
            // JUCE reports the default normalised, so it is converted to a plain value, clamped
            // first because the conversion expects 0 to 1.
            e.defaultValue = e.range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, prototype->getDefaultValue()));
        }

        // Without this, the extra nodes would inherit the default frequency of node 1.
        if (node >= prototypeNodes)
        {
            auto& freq = entries[(size_t) (node * numFields + freqField)];
            const float normalised =
                juce::jlimit (0.0f, 1.0f, freq.range.convertTo0to1 (freq.range.snapToLegalValue (extraNodeFreqHz)));
            freq.defaultValue = freq.range.convertFrom0to1 (normalised);
        }
    }
}

float EqFieldTable::snap (int node, int field, float value) const noexcept
{
    const auto& e = entry (node, field);

    if (!std::isfinite (value))
        return e.defaultValue;

    if (e.kind == switchField)
        return value >= switchThreshold ? 1.0f : 0.0f;

    // A value from outside (a state, a fuzzed tree) may lie past the range, which the conversion
    // does not take.
    const float inRange = juce::jlimit (e.range.start, e.range.end, value);
    // The trip through the normalised form gives the value the same rounding as one that was
    // stored normalised.
    return e.range.snapToLegalValue (e.range.convertFrom0to1 (e.range.convertTo0to1 (inRange)));
}

bool EqFieldTable::isDefault (int node, int field, float value) const noexcept
{
    const float defaultValue = entry (node, field).defaultValue;

    // Needed before the comparison: snap turns NaN into the default, so NaN would pass as a
    // default value.
    if (std::isnan (value) || std::isnan (defaultValue))
        return false;

    // Comparing snapped values as well lets a value that differs from the default only by
    // conversion rounding count as default.
    return value == defaultValue || snap (node, field, value) == snap (node, field, defaultValue);
}

} // namespace shaper::eqnode
