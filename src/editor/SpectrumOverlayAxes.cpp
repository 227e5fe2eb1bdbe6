#include "editor/SpectrumOverlay.h"

#include "eqkit/Engine.h"
#include "eqkit/TypeLimits.h"
#include "params/EqFields.h"
#include "params/ProgrammaticChange.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/VowelPad.h"

#include <cmath>
#include <cstdio>

namespace shaper::ui
{
namespace
{
    constexpr float lowestHz = 20.0f;
    constexpr float highestHz = 20000.0f;
    constexpr float voiceHz = 500.0f;
    const juce::String noValue = juce::String::fromUTF8 ("\xe2\x80\x94");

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
        return (int) std::lround (std::abs (2.0f * juce::jlimit (0.0f, 1.0f, balance) - 1.0f) * 100.0f);
    }

    int fieldKindOfAxis (int axis) noexcept
    {
        switch (axis)
        {
        case 1:
            return eqnode::freqKind;
        case 2:
            return eqnode::gainKind;
        case 3:
            return eqnode::qKind;
        case 4:
            return eqnode::slopeKind;
        case 5:
            return eqnode::aux1Kind;
        case 6:
            return eqnode::aux2Kind;
        case 7:
            return eqnode::aux3Kind;
        case 8:
            return eqnode::driveKind;
        case 9:
            return eqnode::aux4Kind;
        case 10:
            return eqnode::aux5Kind;
        default:
            return -1;
        }
    }

    // The frequency span a type keeps for itself (the Vowel Bell's voice range), if any.
    bool ownFrequencySpan (int type, float& low, float& high)
    {
        const auto limits = eqkit::typeLimits ((std::uint32_t) juce::jlimit (0, 63, type));
        low = limits.freqMin;
        high = limits.freqMax;
        return limits.freqCode == 1 && high > low && low > 0.0f;
    }
} // namespace

juce::String SpectrumOverlay::axisName (int axis)
{
    static const char* const names[]{ "",   "FREQ",   "GAIN",  "Q",     "SLOPE",  "F2",
                                      "F1", "AMOUNT", "DRIVE", "FLOOR", "BALANCE" };
    return axis >= 1 && axis <= 10 ? names[axis] : "";
}

juce::String SpectrumOverlay::axisParamId (Target t, int node, int axis)
{
    const auto kind = fieldKindOfAxis (axis);
    return kind < 0 ? juce::String() : stageKindId (t, node, kind);
}

float SpectrumOverlay::fieldNorm (Target t, int node, int axis) const
{
    if (processor == nullptr)
        return 0.0f;

    if (axis == 1)
    {
        const auto f = cachedFreq (t, node);
        float low = 0.0f, high = 0.0f;
        if (ownFrequencySpan (nodeType (t, node), low, high))
            return std::log (juce::jlimit (low, high, f) / low) / std::log (high / low);
        const auto position = std::log (juce::jlimit (lowestHz, highestHz, f) / lowestHz) / std::log (1000.0f);
        return juce::jlimit (0.0f, 1.0f, position);
    }
    if (axis == 3)
    {
        const auto range = qRange (t, node);
        const auto q = cachedQ (t, node);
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
        return (std::min (slope, range.getEnd()) - range.getStart()) / range.getLength();
    }

    const auto* parameter = parameterOf (axisParamId (t, node, axis));
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void SpectrumOverlay::setFieldFromNorm (Target t, int node, int axis, float position)
{
    auto* parameter = parameterOf (axisParamId (t, node, axis));
    if (parameter == nullptr)
        return;

    const ProgrammaticChange programmatic;
    const auto p = juce::jlimit (0.0f, 1.0f, position);
    float normalised = p;
    if (axis == 1)
    {
        float low = 0.0f, high = 0.0f;
        const auto hz = ownFrequencySpan (nodeType (t, node), low, high)
                            ? low * std::pow (high / low, p)
                            : juce::jlimit (lowestHz, highestHz, lowestHz * std::pow (1000.0f, p));
        normalised = parameter->convertTo0to1 (hz);
    }
    else if (axis == 3)
    {
        const auto range = qRange (t, node);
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

juce::String SpectrumOverlay::axisText (Target t, int node, int axis) const
{
    if (processor == nullptr || node < 0 || axis < 1 || axis > 10)
        return noValue;
    const auto id = axisParamId (t, node, axis);
    if (axis != 1 && id.isEmpty())
        return noValue;

    const auto raw = [this, &id] { return rawField (id, 0.0f); };
    switch (axis)
    {
    case 1:
        return freqAxisText (nodeType (t, node), cachedFreq (t, node));
    case 2:
    {
        const auto g = cachedGain (t, node);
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

juce::String SpectrumOverlay::freqAxisText (int type, float hz)
{
    float low = 0.0f, high = 0.0f;
    if (ownFrequencySpan (type, low, high))
        return fixed (juce::jlimit (low, high, hz) / voiceHz, 2) + "x voice";
    if (hz >= 1000.0f)
        return fixed (hz / 1000.0f, 2) + " kHz";
    return rounded (hz) + " Hz";
}

juce::String SpectrumOverlay::balanceText (float balance)
{
    const auto percent = balancePercent (balance);
    if (percent == 0)
        return "BALANCE EVEN";
    return juce::String (balance < 0.5f ? "BALANCE LOWS " : "BALANCE HIGHS ") + juce::String (percent) + " %";
}

juce::String SpectrumOverlay::floorText (float floor, float balance)
{
    const auto percent = (int) std::lround (juce::jlimit (0.0f, 1.0f, floor) * 100.0f);
    auto text = "FLOOR " + juce::String (percent) + " %";
    if (percent != 0)
        text << juce::String::fromUTF8 (" \xc2\xb7 ")
             << (balancePercent (balance) == 0 ? "both"
                 : balance < 0.5f              ? "lows"
                                               : "highs");
    return text;
}

juce::String SpectrumOverlay::vowelCaption (Target t, int node) const
{
    if (processor == nullptr || node < 0)
        return "-";
    return vowel::describePosition ({ fieldNorm (t, node, 5), fieldNorm (t, node, 6) }, vowelLanguage);
}

juce::Point<float> SpectrumOverlay::typeFacePosition (Target t, int node, int type) const
{
    const auto axes = eqfields::faceAxes (type);
    const juce::Point<float> p{ fieldNorm (t, node, axes.x), fieldNorm (t, node, axes.y) };
    if (type != vowelType)
        return p;
    return vowelOrientation == 1 ? juce::Point<float> (p.y, p.x) : juce::Point<float> (1.0f - p.x, 1.0f - p.y);
}

std::int32_t SpectrumOverlay::displayEngineRevision (Target t)
{
    const auto* engine = displayEngineOf (t);
    return engine != nullptr ? engine->revision() : 0;
}

} // namespace shaper::ui
