#pragma once

#include "params/LaneDesc.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace shaper::eqfields
{

// The single table of the 19 EQ node fields: identifiers, captions, kinds, ranges with their
// normalised mappings, defaults, units and choice lists. The EQ slot pool's lanes, the per-node
// value table and the editor's EQ controls are all built from it. Pure functions on the message
// thread; the three name lists are built once, thread-safely, on first use.

constexpr int numFields = 19;
constexpr int numPresets = 4;

enum FieldKind : int
{
    floatField = 0,
    choiceField = 1,
    boolField = 2
};

struct FieldSpec
{
    int kind = floatField;
    juce::NormalisableRange<float> range{ 0.0f, 1.0f };
    float defaultValue = 0.0f;
    juce::StringArray choices;
    juce::String unit;
};

/** The identifier suffix of a field ("Gain" ... "Weight"); empty outside 0-18. */
const char* fieldId (int field) noexcept;

/** The caption of a field, the index clamped to 0-18 ("Amount" for "Weight"). */
juce::String fieldCaption (int field);

/** The default preset of a node: its own for nodes 0-3, preset 1 for every other node. */
int nodePreset (int node) noexcept;

/** The field descriptor of one field for a node preset 0-3. */
FieldSpec makeFieldSpec (int preset, int field);

/** The 19 lanes of the EQ slot pool, from preset 1's field descriptors. */
std::vector<pool::LaneDesc> makeFieldSpecs();

/** A new host parameter object that only lends its range and texts ("proto1Freq"); null for an
    unknown kind. */
std::unique_ptr<juce::RangedAudioParameter> makeFieldPrototype (int preset, int field);

/** -30..+30 dB in steps of 0.1 on the EQ gain curve (0 dB at mid-travel). */
juce::NormalisableRange<float> gainRange();

/** The logarithmic Q span shared by every EQ type whose Q can be set, or the fallback. */
juce::NormalisableRange<float> qRange (const juce::NormalisableRange<float>& fallback);

/** The Q range a preset falls back to: 0.2..2 for presets 0 and 3, 0.2..8 (skew 0.35) otherwise. */
juce::NormalisableRange<float> fallbackQRange (int preset);

/** 20..20000 Hz in steps of 1 Hz, skewed so that centreHz maps to 0.5. */
juce::NormalisableRange<float> freqRange (float centreHz);

const juce::StringArray& typeNames();
const juce::StringArray& blendTypeNames();
const juce::StringArray& structureNames();

} // namespace shaper::eqfields
