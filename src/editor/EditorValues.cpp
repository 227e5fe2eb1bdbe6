/*
 * Turns raw parameter and filter values into the numbers and texts that the editor shows.
 * stageSpread delivers a clamped 0 to 1 value, which the angle and half-width formulas expect, and
 * the half-width then decides which labels stand at the arc's ends. The functions share no
 * changing state, so they can be called in any order.
 */
#include "editor/EditorValues.h"

#include "eqkit/TypeLimits.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float neutralSpread = 0.5f;
    constexpr int ringPositions = 8;
    const char* const ringLabels[ringPositions] = { "M", "R", "S", "-L", "-M", "-R", "-S", "L" };
    constexpr std::int32_t windowedFrequency = 1;
} // namespace

float parameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    const auto* parameter = state.getParameter (id);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float stageSpread (juce::AudioProcessorValueTreeState& state, int stageIndex)
{
    const auto& prefix = stagePrefixString (stageIndex);
    const auto* value = prefix.isEmpty() ? nullptr : state.getRawParameterValue (prefix + "chanSep");
    if (value == nullptr)
        return neutralSpread;
    const float spread = value->load();
    // NaN is tested first because std::clamp would pass it through.
    return std::isnan (spread) ? neutralSpread : std::clamp (spread, 0.0f, 1.0f);
}

int spreadAngleDegrees (float spread) noexcept
{
    return static_cast<int> (std::nearbyint ((spread - 0.5f) * 140.0f + 90.0f));
}

float spreadHalfWidth (float spread, int positions) noexcept
{
    // At spread 0.5 with 8 positions this is (35 + 10) * 8 / 360 = 1, one position to each side.
    return (70.0f * spread + 10.0f) * static_cast<float> (positions) / 360.0f;
}

juce::String ringPositionLabel (float centre, int direction, int positions, float halfWidth)
{
    if (positions != ringPositions)
        return {};
    const float end = direction == 1 ? centre + halfWidth : centre - halfWidth;
    // The limit keeps the cast to int below in range.
    if (!std::isfinite (end) || std::abs (end) > 1.0e6f)
        return {};
    const int k = static_cast<int> (std::nearbyint (end));
    // The second remainder wraps negative positions: -1 becomes 7, which is "L".
    return ringLabels[((k % ringPositions) + ringPositions) % ringPositions];
}

bool eqTypeFrequencyWindow (int type, float& lowHz, float& highHz) noexcept
{
    const auto limits = eqkit::typeLimits (static_cast<std::uint32_t> (std::clamp (type, 0, 63)));
    // The negated comparisons reject NaN as well. On false the outputs stay untouched.
    if (limits.freqCode != windowedFrequency || !(limits.freqMin > 0.0f) || !(limits.freqMax > limits.freqMin))
        return false;
    lowHz = limits.freqMin;
    highHz = limits.freqMax;
    return true;
}

juce::String gainReductionText (float reductionDb)
{
    if (reductionDb <= -0.15f)
        return "GR " + juce::String (reductionDb, 1) + " dB";
    if (reductionDb >= 0.15f)
        return "GR +" + juce::String (reductionDb, 1) + " dB";
    return "GR --";
}

} // namespace shaper::ui
