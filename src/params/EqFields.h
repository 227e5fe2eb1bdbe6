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

//==============================================================================
// The axes a docked XY control face moves for an EQ node: numbers 1 FREQ, 2 GAIN, 3 Q, 4 SLOPE,
// 5 F2 (Aux1), 6 F1 (Aux2), 7 AMOUNT (Aux3), 8 DRIVE, 9 FLOOR (Aux4), 10 BALANCE (Aux5); 0 and 11
// carry nothing.

struct AxisPair
{
    int x = 0;
    int y = 0;
};

/** The MAIN face: FREQ/GAIN for the gain types, FREQ/DRIVE for the drive types, F2/F1 for the
    Vowel Bell, FREQ/Q for the rest. */
AxisPair faceAxes (int type) noexcept;
/** The ALT face: FREQ/Q for the Vowel Bell, none for the Tilt Shelf, SLOPE/Q for the rest. */
AxisPair altFaceAxes (int type) noexcept;
/** A Vowel Bell's faces 0-3: F2/F1, FREQ/Q, BALANCE/FLOOR, none/AMOUNT. */
AxisPair vowelFaceAxes (int face) noexcept;
/** The Vowel Bell face the keys pick: Ctrl the lower pair (2, 3), Alt the second of a pair. */
int vowelFaceFromKeys (bool ctrl, bool alt) noexcept;
/** A type's position in the type table (Bell ... Tilt Shelf, the drive types, Vowel Bell), 0-12;
    -1 for a number not in it. */
int typeIndex (int type) noexcept;

} // namespace shaper::eqfields
