/*
 * Turns three smoothed parameters into biquad coefficients shared by two channel filters. Each
 * update reads the parameter values as smoother targets, moves the smoothers a whole sub-block on
 * and designs from where they land, but only when the node is active and something differs from
 * the last design. The constructor must have run first, because update assigns into the
 * coefficient objects made there.
 */
#include "engine/DetailEqNode.h"

#include <algorithm>
#include <cmath>

namespace shaper
{

namespace
{
    constexpr float activeGainDb = 0.01f;
    constexpr float lowestFrequency = 20.0f;
    constexpr float silentGainDb = -100.0f;
    constexpr double smallestGainFactor = 1.0e-15;
    constexpr double lowestDesignFrequency = 2.0;

    float targetOf (const std::atomic<float>* value, float absent) noexcept
    {
        if (value == nullptr)
            return absent;
        const float v = value->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : absent;
    }
} // namespace

DetailEqNode::DetailEqNode()
{
    // An assignment reserves room for eight values and a reset sizes the state for a biquad;
    // doing both here keeps every later design and reset in place.
    for (auto& channel : filter)
    {
        channel.coefficients = new juce::dsp::IIR::Coefficients<double> (1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
        *channel.coefficients = std::array<double, 6>{ 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };
        channel.reset();
    }
}

std::array<double, 6> DetailEqNode::designCoefficients (Type type, double fs, double frequency, double q,
                                                        double gainFactor) noexcept
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<double>;
    const double f = std::max (lowestDesignFrequency, frequency);
    const double g = std::max (smallestGainFactor, gainFactor);
    switch (type)
    {
    case Type::lowShelf:
        return Maker::makeLowShelf (fs, f, q, g);
    case Type::highShelf:
        return Maker::makeHighShelf (fs, f, q, g);
    case Type::peak:
    default:
        return Maker::makePeakFilter (fs, f, q, g);
    }
}

bool DetailEqNode::update (Type type, int n, double fs, float fmax) noexcept
{
    // The smoother's own target is the fallback, so an unbound pointer or a non-finite value
    // leaves the setting where it was heading.
    gain.setTargetValue (targetOf (gainValue, gain.getTargetValue()));
    frequency.setTargetValue (targetOf (frequencyValue, frequency.getTargetValue()));
    q.setTargetValue (targetOf (qValue, q.getTargetValue()));
    gain.skip (n);
    frequency.skip (n);
    q.skip (n);

    const float g = gain.getCurrentValue();
    const float rawFrequency = frequency.getCurrentValue();
    // The lower limit is tested first and wins: 5 Hz becomes 20 Hz even when fmax is lower still,
    // and 30000 Hz with an fmax of 20000 becomes 20000.
    const float f = rawFrequency < lowestFrequency ? lowestFrequency : std::min (fmax, rawFrequency);
    const float qValueNow = q.getCurrentValue();
    const bool nowActive = std::abs (g) >= activeGainDb;

    // Here active still holds the previous call's answer, so a node that comes back on is designed
    // again even with unchanged settings.
    if (nowActive &&
        (!designed || !active || g != lastGainDb || f != lastFrequency || qValueNow != lastQ || fs != lastSampleRate))
    {
        // -20 dB gives 0.1; at -100 dB and below the factor is 0, which designCoefficients raises
        // to its smallest factor.
        const double factor = g <= silentGainDb ? 0.0 : std::pow (10.0, (double) g / 20.0);
        const auto design = designCoefficients (type, fs, f, qValueNow, factor);
        for (auto& channel : filter)
            *channel.coefficients = design;
        // The filter memory is cleared only on coming back on; a design change in a running node
        // keeps it, so the signal carries on without a restart.
        if (!active)
            for (auto& channel : filter)
                channel.reset();
        lastGainDb = g;
        lastFrequency = f;
        lastQ = qValueNow;
        lastSampleRate = fs;
        designed = true;
    }

    active = nowActive;
    return active;
}

void DetailEqNode::resetDesign() noexcept
{
    // The coefficients and the active flag stay as they are: only the filter memory and the record
    // of the last design go.
    for (auto& channel : filter)
        channel.reset();
    lastGainDb = 0.0f;
    lastFrequency = 0.0f;
    lastQ = 0.0f;
    lastSampleRate = 0.0;
    designed = false;
}

} // namespace shaper
