#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace shaper::eqnode
{

constexpr int numNodes = 12;
constexpr int numFields = 19;
constexpr int numNodeValues = numNodes * numFields;
constexpr int numSides = 24;

enum FieldKind : int
{
    continuousField = 0,
    choiceField = 1,
    switchField = 2
};

// The range, default and kind of every field of every EQ node (12 x 19), shared by all 24 EQ sides
// of a processor. Nodes 1-4 copy their own prototype fields, nodes 5-12 those of node 2 except for
// a 1000 Hz frequency default. Owned by the processor, built once on the message thread in its
// constructor and only read afterwards, from any thread.
class EqFieldTable
{
public:
    struct Entry
    {
        juce::NormalisableRange<float> range{ 0.0f, 1.0f };
        float defaultValue = 0.0f;
        int kind = continuousField;
        const juce::RangedAudioParameter* prototype = nullptr;
    };

    /** [message thread] (Re)fills the table from fresh prototypes. */
    void build();

    /** [any thread] The legal value nearest to value; a non-finite value gives the field's default. */
    float snap (int node, int field, float value) const noexcept;

    /** [any thread] The entry of a node 0-11 and field 0-18. */
    const Entry& entry (int node, int field) const noexcept { return entries[(size_t) (node * numFields + field)]; }

    /** [any thread] Whether value counts as the field's default (NaN never does). */
    bool isDefault (int node, int field, float value) const noexcept;

private:
    std::array<Entry, numNodeValues> entries{};
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> prototypes;
};

} // namespace shaper::eqnode
