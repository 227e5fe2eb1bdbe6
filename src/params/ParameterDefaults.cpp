/*
 * Turns a flat parameter list into a table of defaults, then writes those defaults into a value
 * tree. build() keeps three containers in step: indexMap leads from an identifier to a record in
 * defaults, and flatIndex leads from that record back to its place in the source list. Both seed()
 * forms share seedWith() and differ only in how they reach a raw value. Before build() has run no
 * identifier is found, so seeding replaces nothing.
 */
#include "params/ParameterDefaults.h"

#include "chain/TreeValues.h"
#include "params/PadLaneParam.h"
#include "params/ParamRule.h"
#include "state/StateTreeKeys.h"

#include <cstring>

namespace shaper
{

namespace
{
    using namespace statekeys;

    // Stricter than ==: 0.0f and -0.0f count as different here, and a NaN matches its own bit
    // pattern.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
} // namespace

void ParameterDefaults::build (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    // The temporary shared pointer lives until the call returns, so the reference stays valid
    // throughout.
    build (parameters, *ParameterIdFacts::of (parameters));
}

void ParameterDefaults::build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                               const ParameterIdFacts& facts)
{
    jassert (facts.size() == parameters.size());
    indexMap.clear();
    defaults.clear();
    flatIndex.clear();
    nonStage.clear();
    indexMap.reserve ((size_t) parameters.size());
    defaults.reserve ((size_t) parameters.size());
    flatIndex.reserve ((size_t) parameters.size());

    // One walk fills both lists, each in parameter order.
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& fact = facts.at (index);
        if (!fact.ranged)
            continue;
        // The cast relies on fact.ranged, which was set by a dynamic_cast at the same index.
        auto* ranged = static_cast<juce::RangedAudioParameter*> (parameters[index]);

        if (!fact.padLane)
        {
            const auto& range = ranged->getNormalisableRange();
            // Reads the size before the push below, so the map holds the new record's own index.
            indexMap.emplace (ranged->paramID, (int) defaults.size());
            defaults.push_back (
                { ranged->paramID, ranged->convertFrom0to1 (ranged->getDefaultValue()), range.start, range.end });
            flatIndex.push_back (index);
        }

        // Pad lanes reach this test too, although they got no record.
        if (fact.scope != ParamRule::stageBound)
            nonStage.push_back (ranged);
    }
}

int ParameterDefaults::seed (juce::AudioProcessorValueTreeState& tree)
{
    return seedWith (tree, [&tree] (const juce::String& id, int) { return tree.getRawParameterValue (id); });
}

int ParameterDefaults::seed (juce::AudioProcessorValueTreeState& tree, const TreeRawValues& rawValues)
{
    return seedWith (tree, [this, &rawValues] (const juce::String&, int index)
                     { return rawValues.at (flatIndex[(size_t) index]); });
}

template <typename RawOf>
int ParameterDefaults::seedWith (juce::AudioProcessorValueTreeState& tree, RawOf&& rawOf)
{
    int replaced = 0;

    for (auto child : tree.state)
    {
        const auto id = chain::readText (child[parameterIdKey]);
        const int index = indexOf (id);
        if (index < 0)
            continue;

        auto* raw = rawOf (id, index);
        if (raw == nullptr)
            continue;

        const float defaultValue = defaults[(size_t) index].defaultValue;
        if (sameBits (raw->load(), defaultValue))
            continue;

        raw->exchange (defaultValue);
        child.setProperty (parameterValueKey, (double) defaultValue, nullptr);
        ++replaced;
    }

    return replaced;
}

int ParameterDefaults::indexOf (const juce::String& id) const
{
    const auto found = indexMap.find (id);
    return found != indexMap.end() ? found->second : -1;
}

} // namespace shaper
