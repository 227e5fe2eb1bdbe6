/*
 * Turns a control's plain value into the short text shown beside it. formatValue tests the lane
 * key first and then the unit, and returns at the first special case that fits. What remains
 * becomes a number followed by its unit, with the decimals valueDecimals picks from the displayed
 * span.
 */
#include "ui/ControlValueText.h"

#include "params/PadLaneParam.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace shaper::slotwin
{

namespace
{
    constexpr float silenceDb = -96.0f;

    // A null text matches nothing, so a control without a lane key needs no check by the caller.
    bool is (const char* text, const char* wanted) noexcept
    {
        return text != nullptr && std::strcmp (text, wanted) == 0;
    }

    /** The shortest form of the value to one decimal (50 reads "50", 33.33333 "33.3", 19.7032
        "19.7"): a readout or chip beside others with two decimals never runs to four or more. */
    juce::String general (double value)
    {
        char text[32];
        const double tenths = std::nearbyint (value * 10.0) / 10.0;
        // Comparing with 0 also catches negative zero: -0.04 rounds to -0 and would otherwise read
        // "-0".
        std::snprintf (text, sizeof (text), "%g", tenths == 0.0 ? 0.0 : tenths);
        return text;
    }

    juce::String fixed (double value, int decimals)
    {
        return decimals < 0 ? general (value) : juce::String (value, decimals);
    }

    /** Ties go to the even neighbour, as the texts elsewhere round. */
    juce::String whole (double value)
    {
        return general (std::nearbyint (value));
    }
} // namespace

int valueDecimals (const algo::AlgoParam& control)
{
    // The span is measured as displayed: 0 to 1 at scale 100 spans 100 and takes the general form,
    // while at scale 1 it gets two decimals.
    const float span = std::abs ((control.max - control.min) * control.displayScale);
    if (span <= 2.0f)
        return 2;
    if (span <= 40.0f)
        return 1;
    return -1;
}

juce::String formatValue (const algo::AlgoParam& control, float value)
{
    if (is (control.laneKey, "wQuant"))
        return padlane::quantizeText (value);

    const double a = (double) value * control.displayScale;
    const char* unit = control.unit != nullptr ? control.unit : "";

    if (is (unit, "ms"))
    {
        if (std::abs (a) >= 1000.0)
            return juce::String (a / 1000.0, 2) + " s";
        // 5.25 reads "5.25 ms", 42 reads "42.0 ms" and 250 reads "250 ms"; from 1000 on the branch
        // above gives seconds, so 1500 reads "1.50 s".
        const int decimals = std::abs (a) < 10.0 ? 2 : std::abs (a) < 100.0 ? 1 : -1;
        return fixed (a, decimals) + " ms";
    }
    if (is (unit, "log2Hz"))
    {
        // The plain value is an exponent of two: 8 reads "256 Hz", 10 gives 1024 and reads "1.02
        // kHz".
        const double hz = std::pow (2.0, (double) value);
        if (hz >= 1000.0)
            return juce::String (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";
        return whole (hz) + " Hz";
    }
    if (is (unit, "softW"))
        return padlane::softEdgeText (value);
    if (is (unit, "softWE"))
        return padlane::softEdgeText (1.0f - value);
    if (is (unit, "dB"))
    {
        if (a <= silenceDb)
            return "-inf dB";
        // A negative number brings its own minus sign, so only the plus is added; 0 reads "+0.0
        // dB".
        return (a >= 0.0 ? "+" : "") + juce::String (a, 1) + " dB";
    }

    juce::String text;
    if (control.kind != algo::ControlKind::continuous)
        text = whole (a);
    else
        text = fixed (a, valueDecimals (control));
    if (control.bipolar != 0 && a >= 0.0)
        text = "+" + text;
    return text + unit;
}

} // namespace shaper::slotwin
