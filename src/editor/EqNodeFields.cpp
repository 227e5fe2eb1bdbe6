/*
 * Reads and writes the parameters of EQ nodes and turns them into slider positions and readout
 * texts. Gain, frequency and Q are read through value pointers collected by primeValueCache, which
 * needs the processor to be set first; other fields are looked up by id at each read. fieldNorm
 * and setFieldFromNorm convert in opposite directions between a parameter and a 0 to 1 position,
 * so their formulas have to change together. setFieldPlain wraps its write in a gesture, while
 * setInGestureValue and setFieldFromNorm open none themselves.
 */
#include "editor/EqNodeFields.h"

#include "eqkit/TypeLimits.h"
#include "params/EqNodeParam.h"
#include "params/ProgrammaticChange.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>
#include <cstdio>

namespace shaper::ui
{
namespace
{
    using namespace eqtarget;

    constexpr float absentFreq = 1000.0f;
    constexpr float absentQ = 0.707f;
    constexpr double rateWithoutProcessor = 48000.0;
    constexpr float lowestHz = 20.0f;
    constexpr float highestHz = 20000.0f;
    constexpr float voiceHz = 500.0f;
    const juce::String noValue = juce::String::fromUTF8 ("\xe2\x80\x94");

    // The targets whose values are primed, by slot; slots 26 and 27 name none.
    bool targetOfSlot (int slot, Target& t) noexcept
    {
        // Slot 2 becomes { 2, false } and slot 16 becomes { 2, true }. This has to stay the
        // inverse of slotOf, or the cached readers would fetch another target's values.
        if (slot < 14)
            t = { slot, false };
        else if (slot < 26)
            t = { slot - 14, true };
        else
            return false;
        return true;
    }

    float load (const std::atomic<float>* value, float fallback) noexcept
    {
        // Relaxed order is enough because each value is read by itself and no other data depends
        // on it.
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }

    juce::String fixed (float value, int decimals)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) value);
        return buffer;
    }

    juce::String rounded (float value)
    {
        return juce::String ((int) std::lround (value));
    }

    int balancePercent (float balance)
    {
        // A balance of 0.5 gives 0, 0.25 gives 50, and either end gives 100. Values within about
        // 0.0025 of the middle round to 0, which the texts below treat as even.
        return (int) std::lround (std::abs (2.0f * juce::jlimit (0.0f, 1.0f, balance) - 1.0f) * 100.0f);
    }

    // The frequency span a type keeps for itself (the Vowel Bell's voice range), if any.
    bool ownFrequencySpan (int type, float& low, float& high)
    {
        const auto limits = eqkit::typeLimits ((std::uint32_t) juce::jlimit (0, 63, type));
        // Both outputs are written even when the result is false, so callers may use them only
        // after true.
        low = limits.freqMin;
        high = limits.freqMax;
        return limits.freqCode == 1 && high > low && low > 0.0f;
    }
} // namespace

void EqNodeFields::primeValueCache()
{
    if (processor == nullptr)
        return;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        Target t;
        if (!targetOfSlot (slot, t))
            continue;
        for (int node = 0; node < nodeCountOf (t); ++node)
        {
            // The cache keeps pointers, not values, so later reads see current settings without
            // building an id or searching for the parameter.
            gainValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (gainId (t, node)).atomicValue;
            freqValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (freqId (t, node)).atomicValue;
            qValues[(size_t) slot][(size_t) node] = processor->findRawParameterValue (qId (t, node)).atomicValue;
        }
    }
}

//==============================================================================

float EqNodeFields::rawField (const juce::String& id, float fallback) const
{
    if (processor == nullptr || id.isEmpty())
        return fallback;
    const auto raw = processor->findRawParameterValue (id);
    return raw.exists() ? raw.get() : fallback;
}

juce::RangedAudioParameter* EqNodeFields::parameterOf (const juce::String& id) const
{
    if (processor == nullptr || id.isEmpty())
        return nullptr;
    return processor->findParameter (id);
}

bool EqNodeFields::nodeEnabled (Target t, int node) const
{
    // A target that is not a stage counts as enabled. For a stage, a missing parameter falls back
    // to 0 and reads as off.
    if (processor == nullptr || !isStage (t))
        return true;
    return rawField (enabledId (t, node), 0.0f) > 0.5f;
}

int EqNodeFields::nodeType (Target t, int node) const
{
    const float fallback = (float) defaultType (node);
    const float raw = rawField (typeId (t, node), fallback);
    // Casting NaN or infinity to int is undefined, so the node's default type stands in for them.
    return std::isfinite (raw) ? (int) raw : defaultType (node);
}

float EqNodeFields::cachedGain (Target t, int node) const noexcept
{
    // This check also guards the array index, since node is used unchecked below.
    if (node < 0 || node >= nodeCountOf (t))
        return 0.0f;
    return load (gainValues[(size_t) slotOf (t)][(size_t) node], 0.0f);
}

float EqNodeFields::cachedFreq (Target t, int node) const noexcept
{
    if (node < 0 || node >= nodeCountOf (t))
        return absentFreq;
    return load (freqValues[(size_t) slotOf (t)][(size_t) node], absentFreq);
}

float EqNodeFields::cachedQ (Target t, int node) const noexcept
{
    if (node < 0 || node >= nodeCountOf (t))
        return absentQ;
    return load (qValues[(size_t) slotOf (t)][(size_t) node], absentQ);
}

EqNodeFields::QRange EqNodeFields::qRange (Target t, int node) const
{
    auto* parameter = parameterOf (qId (t, node));
    if (parameter == nullptr)
        return {};

    const auto& range = parameter->getNormalisableRange();
    // The limits are asked for a whole band, not just a type, so the node's frequency and first
    // two aux values go in with it.
    eqkit::BandParams band;
    band.type = juce::jlimit (0, 63, nodeType (t, node));
    band.freq = cachedFreq (t, node);
    band.aux1 = rawField (auxId (t, node, 1), 0.0f);
    band.aux2 = rawField (auxId (t, node, 2), 0.0f);
    const double rate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : 48000.0;
    const auto limits = eqkit::typeLimitsForBand (band, rate);
    // With a fixed Q the parameter's range is still returned but marked unusable: fieldNorm then
    // reports 0 and setFieldFromNorm writes nothing.
    if (limits.qCode == eqkit::TypeLimits::fixedQ)
        return { range.start, range.end, false };

    // Clamping can collapse the range. If the parameter ran from 0.1 to 10 and the type allowed 20
    // to 40, both ends would become 10 and the result would not be usable.
    const float low = juce::jlimit (range.start, range.end, limits.qMin);
    const float high = juce::jlimit (range.start, range.end, limits.qMax);
    return { low, high, low < high };
}

juce::Range<float> EqNodeFields::nodeSlopeRange (Target t, int node) const
{
    const int type = nodeType (t, node);
    auto range = slopeRangeOfType (type);
    const float blend = rawField (blendId (t, node), 0.0f);
    const int blendType = (int) rawField (blendTypeId (t, node), 0.0f);
    // A blended node may use the slopes of both types: 6 to 24 joined with 12 to 48 gives 6 to 48.
    // At blend 0 the second type has no say.
    if (blend > 0.0f && blendType != type)
        range = range.getUnionWith (slopeRangeOfType (blendType));
    return range;
}

float EqNodeFields::nodeSlope (Target t, int node) const
{
    const auto id = slopeId (t, node);
    if (processor == nullptr || id.isEmpty())
        return 12.0f;
    // The clip affects only the value returned. After a type change the parameter may still store
    // a slope outside the new range.
    return nodeSlopeRange (t, node).clipValue (rawField (id, 12.0f));
}

double EqNodeFields::sampleRate() const
{
    const double rate = processor != nullptr ? processor->getSampleRate() : 0.0;
    return rate > 0.0 ? rate : rateWithoutProcessor;
}

//==============================================================================

void EqNodeFields::beginGestureOf (const juce::String& id)
{
    if (auto* parameter = parameterOf (id))
        eqnode::beginGesture (*parameter);
}

void EqNodeFields::endGestureOf (const juce::String& id)
{
    if (auto* parameter = parameterOf (id))
        eqnode::endGesture (*parameter);
}

void EqNodeFields::setInGestureValue (const juce::String& id, float value)
{
    if (auto* parameter = parameterOf (id))
    {
        const auto& range = parameter->getNormalisableRange();
        // The value is snapped in plain units first and then normalised, because the host call
        // takes 0 to 1.
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

void EqNodeFields::setFieldPlain (const juce::String& id, float value)
{
    auto* parameter = parameterOf (id);
    if (parameter == nullptr)
        return;
    // The gesture must enclose the write, so the host sees one complete edit. Use
    // setInGestureValue directly when a gesture is already open.
    eqnode::beginGesture (*parameter);
    setInGestureValue (id, value);
    eqnode::endGesture (*parameter);
}

void EqNodeFields::commitStep (const juce::String& name)
{
    if (processor != nullptr)
        processor->history().commitUndoTransaction (name);
}

//==============================================================================

float EqNodeFields::fieldNorm (Target t, int node, int axis) const
{
    if (processor == nullptr)
        return 0.0f;

    if (axis == 1)
    {
        const auto f = cachedFreq (t, node);
        float low = 0.0f, high = 0.0f;
        if (ownFrequencySpan (nodeType (t, node), low, high))
            return std::log (juce::jlimit (low, high, f) / low) / std::log (high / low);
        // 1000 is highestHz / lowestHz, so 20 Hz maps to 0, 200 Hz to 1/3 and 20000 Hz to 1.
        // Change it along with those limits and the matching power in setFieldFromNorm.
        const auto position = std::log (juce::jlimit (lowestHz, highestHz, f) / lowestHz) / std::log (1000.0f);
        return juce::jlimit (0.0f, 1.0f, position);
    }
    if (axis == 3)
    {
        const auto range = qRange (t, node);
        const auto q = cachedQ (t, node);
        // A Q below the range returns 0 here, as its logarithm would give a negative position. In
        // a range of 0.1 to 10, a Q of 1 lands at 0.5.
        if (!range.usable || !(range.max > range.min) || q < range.min)
            return 0.0f;
        return std::log (std::min (q, range.max) / range.min) / std::log (range.max / range.min);
    }
    if (axis == 4)
    {
        const auto range = nodeSlopeRange (t, node);
        if (slopeId (t, node).isEmpty() || !(range.getStart() < range.getEnd()))
            return 0.0f;
        const auto slope = nodeSlope (t, node);
        if (slope < range.getStart())
            return 0.0f;
        // Slope is linear, unlike frequency and Q: 12 in a range of 0 to 48 gives 0.25.
        return (std::min (slope, range.getEnd()) - range.getStart()) / range.getLength();
    }

    const auto* parameter = parameterOf (axisParamId (t, node, axis));
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void EqNodeFields::setFieldFromNorm (Target t, int node, int axis, float position)
{
    auto* parameter = parameterOf (axisParamId (t, node, axis));
    if (parameter == nullptr)
        return;

    // The object is named so that it lives until the function returns and covers the notification
    // at the end; an unnamed temporary would be gone at once.
    const ProgrammaticChange programmatic;
    const auto p = juce::jlimit (0.0f, 1.0f, position);
    float normalised = p;
    if (axis == 1)
    {
        float low = 0.0f, high = 0.0f;
        // A position is not the parameter's own normalised value, so it goes through Hz first.
        // Without a span of the type's own, 0.5 gives 20 * sqrt(1000), about 632 Hz, which is then
        // converted with the parameter's range.
        const auto hz = ownFrequencySpan (nodeType (t, node), low, high)
                            ? low * std::pow (high / low, p)
                            : juce::jlimit (lowestHz, highestHz, lowestHz * std::pow (1000.0f, p));
        normalised = parameter->convertTo0to1 (hz);
    }
    else if (axis == 3)
    {
        const auto range = qRange (t, node);
        // Returning here leaves the parameter as it was, since a collapsed or fixed range has no Q
        // to choose.
        if (!range.usable || !(range.max > range.min))
            return;
        normalised = parameter->convertTo0to1 (range.min * std::pow (range.max / range.min, p));
    }
    else if (axis == 4)
    {
        const auto range = nodeSlopeRange (t, node);
        normalised = parameter->convertTo0to1 (range.getStart() + range.getLength() * p);
    }
    parameter->setValueNotifyingHost (normalised);
}

juce::String EqNodeFields::axisText (Target t, int node, int axis) const
{
    if (processor == nullptr || node < 0 || axis < 1 || axis > 10)
        return noValue;
    const auto id = axisParamId (t, node, axis);
    // Axis 1 is exempt because its text comes from the cached frequency and needs no id.
    if (axis != 1 && id.isEmpty())
        return noValue;

    // A lambda delays the lookup, so axes 1 to 4, which have their own readers, don't pay for it.
    const auto raw = [this, &id] { return rawField (id, 0.0f); };
    switch (axis)
    {
    case 1:
        return freqAxisText (nodeType (t, node), cachedFreq (t, node));
    case 2:
    {
        const auto g = cachedGain (t, node);
        // Only the plus sign is added, because the number format already writes a minus: 3 reads
        // "+3.0 dB" and -3 reads "-3.0 dB".
        const auto text = (g > 0.0f ? "+" : "") + fixed (g, 1) + " dB";
        return nodeType (t, node) == 8 ? "TILT " + text : text;
    }
    case 3:
        return fixed (cachedQ (t, node), 2);
    case 4:
        return rounded (nodeSlope (t, node)) + " dB/oct";
    case 8:
        return fixed (raw(), 1) + " dB";
    case 9:
        return rounded (raw() * 100.0f) + " %";
    case 10:
        return balanceText (raw());
    default:
        return fixed (raw(), 2);
    }
}

juce::String EqNodeFields::freqAxisText (int type, float hz)
{
    float low = 0.0f, high = 0.0f;
    // Types with their own span show a ratio to voiceHz instead of Hz: 750 inside the span reads
    // "1.50x voice".
    if (ownFrequencySpan (type, low, high))
        return fixed (juce::jlimit (low, high, hz) / voiceHz, 2) + "x voice";
    if (hz >= 1000.0f)
        return fixed (hz / 1000.0f, 2) + " kHz";
    return rounded (hz) + " Hz";
}

juce::String EqNodeFields::balanceText (float balance)
{
    const auto percent = balancePercent (balance);
    if (percent == 0)
        return "BALANCE EVEN";
    // The percentage has lost its sign, so the word carries the direction: 0.25 reads "BALANCE
    // LOWS 50 %" and 0.75 reads "BALANCE HIGHS 50 %".
    return juce::String (balance < 0.5f ? "BALANCE LOWS " : "BALANCE HIGHS ") + juce::String (percent) + " %";
}

juce::String EqNodeFields::floorText (float floor, float balance)
{
    const auto percent = (int) std::lround (juce::jlimit (0.0f, 1.0f, floor) * 100.0f);
    auto text = "FLOOR " + juce::String (percent) + " %";
    // The side is named only when the rounded floor is above 0. A floor of 0.3 with balance 0.8
    // shows 30 % and ends in "highs", while 0.004 rounds to 0 and stops at "FLOOR 0 %".
    if (percent != 0)
        text << juce::String::fromUTF8 (" \xc2\xb7 ")
             << (balancePercent (balance) == 0 ? "both"
                 : balance < 0.5f              ? "lows"
                                               : "highs");
    return text;
}

} // namespace shaper::ui
