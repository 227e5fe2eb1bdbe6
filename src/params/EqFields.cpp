/*
 * Defines what each of the 19 EQ node fields is and hands that out in two forms. makeFieldSpec
 * pairs a preset with a field number and returns a plain descriptor; makeFieldSpecs turns preset
 * 1's descriptors into pool lanes, and makeFieldPrototype turns a single descriptor into a JUCE
 * parameter. The field number is the shared key, so ids, captions and the switch in makeFieldSpec
 * must stay in the same order. The functions at the end are separate lookups from a filter type or
 * face number to the axes of an XY control.
 */
#include "params/EqFields.h"

#include "eqkit/ParamLayout.h"
#include "eqkit/TypeLimits.h"
#include "params/ValueTexts.h"

#include <array>
#include <cmath>

namespace shaper::eqfields
{

namespace
{
    constexpr float gainLimitDb = 30.0f;
    constexpr float gainStepDb = 0.1f;
    // Reciprocal of the exponent below (1 / 1.585 = 0.6309), so the two gain mappings undo each
    // other; change them together.
    constexpr float gainToNormalisedExponent = 0.6309148f;
    constexpr float gainFromNormalisedExponent = 1.585f;

    constexpr float fallbackQStart = 0.2f;
    constexpr float fallbackQNarrowEnd = 2.0f;
    constexpr float fallbackQWideEnd = 8.0f;
    constexpr float fallbackQStep = 0.01f;
    constexpr float fallbackQWideSkew = 0.35f;

    constexpr float fineStep = 0.0001f;
    constexpr int numStructureSlots = 8;

    struct Preset
    {
        int type;
        float freqHz;
        // Mid-travel point of the frequency control, kept apart from the default: the last preset
        // starts at 6000 Hz but has 1500 Hz at its centre.
        float freqCentreHz;
        float q;
    };

    constexpr float shelfQ = 0.707f;
    constexpr float bellQ = 0.7f;
    constexpr int bellType = 0;
    constexpr int lowShelfType = 1;
    constexpr int highShelfType = 2;

    constexpr std::array<Preset, numPresets> presets{ {
        { lowShelfType, 250.0f, 250.0f, shelfQ },
        { bellType, 4000.0f, 4000.0f, bellQ },
        { bellType, 1500.0f, 1500.0f, bellQ },
        { highShelfType, 6000.0f, 1500.0f, shelfQ },
    } };

    // Indexed by field number. These strings become lane suffixes and the tail of prototype IDs,
    // so renaming one changes the identifiers built from it.
    constexpr std::array<const char*, numFields> ids{ "Gain",      "Freq", "Q",         "Type",  "Slope",
                                                      "Structure", "Aux1", "Aux2",      "Aux3",  "Drive",
                                                      "Enabled",   "Aux4", "BlendType", "Blend", "Aux5",
                                                      "RingPhi",   "Link", "Follow",    "Weight" };

    constexpr std::array<const char*, numFields> captions{ "Gain",
                                                           "Freq",
                                                           "Q",
                                                           "Type",
                                                           "Slope",
                                                           "Structure",
                                                           "Aux 1",
                                                           "Aux 2",
                                                           "Aux 3",
                                                           "Drive",
                                                           "Enabled",
                                                           "Vowel Floor",
                                                           "Blend Type",
                                                           "Blend",
                                                           "Vowel Balance",
                                                           "Stereo Ring Angle",
                                                           "Stereo Link",
                                                           "Stereo Follow",
                                                           "Amount" };

    juce::NormalisableRange<float> linear (float start, float end, float interval)
    {
        return { start, end, interval, 1.0f };
    }

    FieldSpec floatSpec (juce::NormalisableRange<float> range, float defaultValue, const char* unit = "")
    {
        FieldSpec spec;
        spec.range = range;
        spec.defaultValue = defaultValue;
        spec.unit = unit;
        return spec;
    }

    // The choices carry the legal values here; range stays at the FieldSpec default of 0..1 and
    // does not span the indices.
    FieldSpec choiceSpec (const juce::StringArray& choices, int defaultIndex)
    {
        FieldSpec spec;
        spec.kind = choiceField;
        spec.choices = choices;
        spec.defaultValue = (float) defaultIndex;
        return spec;
    }
} // namespace

const char* fieldId (int field) noexcept
{
    return field >= 0 && field < numFields ? ids[(size_t) field] : "";
}

juce::String fieldCaption (int field)
{
    return captions[(size_t) juce::jlimit (0, numFields - 1, field)];
}

int nodePreset (int node) noexcept
{
    return node < numPresets ? node : 1;
}

// Builds a curve that is symmetric around 0 dB and finer near it. The distance from mid-travel is
// raised to 1.585, so t = 0.75 gives 30 * 0.5^1.585, about +10 dB, and t = 0.25 gives about -10
// dB. The two conversion lambdas ignore the range's start and end and use the constants instead.
juce::NormalisableRange<float> gainRange()
{
    auto fromNormalised = [] (float, float, float t)
    {
        if (t >= 0.5f)
            return gainLimitDb * std::pow (2.0f * (t - 0.5f), gainFromNormalisedExponent);
        return -gainLimitDb * std::pow (2.0f * (0.5f - t), gainFromNormalisedExponent);
    };

    auto toNormalised = [] (float, float, float x)
    {
        if (x >= 0.0f)
            return 0.5f + 0.5f * std::pow (juce::jlimit (0.0f, 1.0f, x / gainLimitDb), gainToNormalisedExponent);
        return 0.5f - 0.5f * std::pow (juce::jlimit (0.0f, 1.0f, -x / gainLimitDb), gainToNormalisedExponent);
    };

    auto snap = [] (float start, float end, float x)
    {
        // Rounds to the nearest tenth, for example 3.14 to 3.1, and clamps afterwards so that
        // rounding can't leave the range.
        const float rounded = std::nearbyint (x / gainStepDb) * gainStepDb;
        return start > rounded ? start : std::min (rounded, end);
    };

    juce::NormalisableRange<float> range (-gainLimitDb, gainLimitDb, fromNormalised, toNormalised, snap);
    // The constructor taking functions leaves interval at 0. Snapping goes through the lambda, so
    // this only tells readers of the range its step size.
    range.interval = gainStepDb;
    return range;
}

// Takes the union of the Q limits of all filter types whose Q isn't fixed: the smallest minimum
// and the largest maximum. A single type may therefore accept less than this range offers.
juce::NormalisableRange<float> qRange (const juce::NormalisableRange<float>& fallback)
{
    float lowest = 0.0f, highest = 0.0f;
    bool found = false;

    for (std::uint32_t type = 0; type < eqkit::numFilterTypes; ++type)
    {
        const auto limits = eqkit::typeLimits (type);
        if (limits.qCode == eqkit::TypeLimits::fixedQ)
            continue;
        lowest = found ? std::min (lowest, limits.qMin) : limits.qMin;
        highest = found ? std::max (highest, limits.qMax) : limits.qMax;
        found = true;
    }

    // The logarithmic mapping divides by the start and by log(end / start), so the start must be
    // positive and the span non-empty. The negated test also sends NaN bounds to the fallback.
    if (!(found && lowest > 0.0f && lowest < highest))
        return fallback;

    // Equal steps of t multiply Q by equal factors: with bounds 0.1 and 10, t = 0.5 gives 0.1 *
    // 100^0.5 = 1.
    auto fromNormalised = [] (float start, float end, float t)
    { return start * std::pow (end / start, juce::jlimit (0.0f, 1.0f, t)); };

    auto toNormalised = [] (float start, float end, float q)
    {
        const float clamped = juce::jlimit (start, end, q);
        return juce::jlimit (0.0f, 1.0f, std::log (clamped / start) / std::log (end / start));
    };

    return { lowest, highest, fromNormalised, toNormalised };
}

// Presets 0 and 3 are the shelves and get a narrower, linear range. For the others the 0.35 skew
// spends more travel on low Q: the middle lands at 0.2 + 7.8 * 0.5^(1 / 0.35), about 1.28.
juce::NormalisableRange<float> fallbackQRange (int preset)
{
    if (preset == 0 || preset == 3)
        return linear (fallbackQStart, fallbackQNarrowEnd, fallbackQStep);
    return { fallbackQStart, fallbackQWideEnd, fallbackQStep, fallbackQWideSkew };
}

juce::NormalisableRange<float> freqRange (float centreHz)
{
    return detailFreqRange (centreHz);
}

const juce::StringArray& typeNames()
{
    static const juce::StringArray names = eqkit::layoutChoiceNames ("b00_type");
    return names;
}

const juce::StringArray& blendTypeNames()
{
    static const juce::StringArray names = eqkit::layoutChoiceNames ("b00_blendtype");
    return names;
}

const juce::StringArray& structureNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray list{ "Svf", "Tdf2", "OnePole" };
        // Pads the three names to eight entries. A choice parameter's normalised value is index /
        // (count - 1), so the fixed length keeps Tdf2 at 1/7 even if a dash later gives way to a
        // name.
        while (list.size() < numStructureSlots)
            list.add ("-");
        return list;
    }();
    return names;
}

FieldSpec makeFieldSpec (int presetIndex, int field)
{
    const auto& preset = presets[(size_t) juce::jlimit (0, numPresets - 1, presetIndex)];

    switch (field)
    {
    case 0:
        return floatSpec (gainRange(), 0.0f, "dB");
    case 1:
        return floatSpec (freqRange (preset.freqCentreHz), preset.freqHz, "Hz");
    case 2:
        // qRange looks at the limits of all types, so the preset affects only the default Q unless
        // the fallback is used.
        return floatSpec (qRange (fallbackQRange (presetIndex)), preset.q);
    case 3:
        return choiceSpec (typeNames(), preset.type);
    case 4:
        return floatSpec (linear (0.0f, 96.0f, 0.01f), 12.0f, "dB/oct");
    case 5:
        return choiceSpec (structureNames(), 0);
    case 6:
    case 7:
    case 8:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.0f);
    case 9:
        return floatSpec (linear (0.0f, 24.0f, 0.01f), 0.0f, "dB");
    case 10:
    {
        FieldSpec spec;
        spec.kind = boolField;
        spec.range = linear (0.0f, 1.0f, 1.0f);
        spec.defaultValue = 0.0f;
        return spec;
    }
    case 11:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.0f);
    case 12:
        return choiceSpec (blendTypeNames(), 0);
    case 13:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.0f);
    case 14:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.5f);
    case 15:
        return floatSpec (linear (0.0f, 360.0f, 0.01f), 0.0f);
    case 16:
    case 17:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.0f);
    case 18:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 1.0f);
    default:
        return floatSpec (linear (0.0f, 1.0f, fineStep), 0.0f);
    }
}

std::vector<pool::LaneDesc> makeFieldSpecs()
{
    constexpr int lanePreset = 1;
    std::vector<pool::LaneDesc> lanes;
    lanes.reserve ((size_t) numFields);

    // Lanes are pushed in field order, so a lane's position is its field number.
    for (int field = 0; field < numFields; ++field)
    {
        const auto spec = makeFieldSpec (lanePreset, field);
        pool::LaneDesc lane;
        lane.kind = spec.kind;
        lane.suffix = fieldId (field);
        lane.name = fieldCaption (field);
        lane.range = spec.range;
        lane.defaultValue = spec.defaultValue;
        lane.choices = spec.choices;
        lane.label = spec.unit;
        lanes.push_back (std::move (lane));
    }

    return lanes;
}

std::unique_ptr<juce::RangedAudioParameter> makeFieldPrototype (int preset, int field)
{
    const auto spec = makeFieldSpec (preset, field);
    const juce::ParameterID id{ "proto" + juce::String (preset) + fieldId (field), 1 };
    const juce::String name = "proto " + fieldCaption (field);

    switch (spec.kind)
    {
    case floatField:
        return std::make_unique<juce::AudioParameterFloat> (
            id, name, spec.range, spec.defaultValue, juce::AudioParameterFloatAttributes().withLabel (spec.unit));
    case choiceField:
        return std::make_unique<juce::AudioParameterChoice> (id, name, spec.choices, (int) spec.defaultValue);
    case boolField:
        return std::make_unique<juce::AudioParameterBool> (id, name, spec.defaultValue > 0.5f);
    default:
        return nullptr;
    }
}

//==============================================================================

AxisPair faceAxes (int type) noexcept
{
    // These are axis numbers, not field numbers: axis 2 is gain, which is field 0, while field 2
    // is Q, which is axis 3.
    if (type == 0 || type == 1 || type == 2 || type == 8)
        return { 1, 2 };
    if (type >= 12 && type <= 14)
        return { 1, 8 };
    if (type == 15)
        return { 5, 6 };
    return { 1, 3 };
}

AxisPair altFaceAxes (int type) noexcept
{
    if (type == 15)
        return { 1, 3 };
    if (type == 8)
        return { 0, 0 };
    return { 4, 3 };
}

// Faces 0 and 1 repeat what faceAxes and altFaceAxes return for type 15; keep the three in step.
AxisPair vowelFaceAxes (int face) noexcept
{
    switch (face)
    {
    case 0:
        return { 5, 6 };
    case 1:
        return { 1, 3 };
    case 2:
        return { 10, 9 };
    case 3:
        return { 11, 7 };
    default:
        return { 0, 0 };
    }
}

int vowelFaceFromKeys (bool ctrl, bool alt) noexcept
{
    // Ctrl adds 2 and Alt adds 1, so both together give face 3 and no key gives face 0.
    return (ctrl ? 2 : 0) + (alt ? 1 : 0);
}

int typeIndex (int type) noexcept
{
    if (type >= 0 && type <= 8)
        return type;
    // Numbers 9 to 11 are not in the table, so 12..15 shift down by 3 to 9..12 and the positions
    // stay contiguous.
    if (type >= 12 && type <= 15)
        return type - 3;
    return -1;
}

} // namespace shaper::eqfields
