/*
 * Maps host parameters between plain values, normalised travel and display text. The level range
 * brings its own conversion functions, built from four straight pieces, while the frequency ranges
 * rely on one skew computed from the wanted centre. The level text and its reader form a pair that
 * share "-inf" for the floor. Texts that honour a length limit are cut last, so the unit counts
 * towards the limit.
 */
#include "params/ValueTexts.h"

#include <cmath>
#include <cstdio>

namespace shaper
{

namespace
{
    constexpr float levelFloorDb = -100.0f;
    constexpr float levelCeilingDb = 24.0f;
    constexpr float levelInfThresholdDb = -99.95f;
    constexpr float levelSnapStep = 0.01f;

    // The level scale's four pieces: the upper half of the travel covers 0..+24 dB, the next third
    // -24..0 dB, the next ninth -48..-24 dB and the bottom eighteenth -100..-48 dB.
    constexpr float halfTravel = 0.5f;
    constexpr float sixthTravel = 1.0f / 6.0f;
    constexpr float eighteenthTravel = 1.0f / 18.0f;
    // Each slope is a piece's dB span divided by its share of the travel: 24 / (1/2) = 48, 24 /
    // (1/3) = 72, 24 / (1/9) = 216 and 52 / (1/18) = 936. Slopes, travel points and knees must
    // change together, or the pieces no longer meet.
    constexpr float dbPerTravelTop = 48.0f;
    constexpr float dbPerTravelUpper = 72.0f;
    constexpr float dbPerTravelLower = 216.0f;
    constexpr float dbPerTravelBottom = 936.0f;
    constexpr float kneeUpperDb = -24.0f;
    constexpr float kneeLowerDb = -48.0f;

    constexpr float degreesPerChannelStep = 45.0f;
    constexpr float smallestShownOffsetDegrees = 0.5f;
    constexpr int lastChannelMode = 8;

    constexpr float spreadSpanDegrees = 140.0f;
    constexpr float spreadCentreDegrees = 90.0f;

    constexpr float lowestFrequencyHz = 20.0f;
    constexpr float highestSplitHz = 24000.0f;
    constexpr float highestDetailHz = 20000.0f;

    juce::String cut (const juce::String& text, int maximumLength)
    {
        // A limit of zero or less means no limit.
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    const juce::String& degreeSign()
    {
        static const juce::String sign (juce::CharPointer_UTF8 ("\xc2\xb0"));
        return sign;
    }

    juce::NormalisableRange<float> frequencyRange (float endHz, float centreHz)
    {
        juce::NormalisableRange<float> range (lowestFrequencyHz, endHz, 1.0f);
        range.skew = skewForCentre (lowestFrequencyHz, endHz, centreHz);
        return range;
    }
} // namespace

const juce::StringArray& channelModeNames()
{
    static const juce::StringArray names{ "L/R",     "M/S",      "SWAP",    "S/M", "L/R inv",
                                          "M/S inv", "SWAP inv", "S/M inv", "L/R" };
    return names;
}

const juce::StringArray& syncNoteNames()
{
    static const juce::StringArray names{ "Off",  "1/16",  "1/8",  "1/4",  "1/2",  "1 bar",  "1/16.", "1/8.",
                                          "1/4.", "1/16T", "1/8T", "1/4T", "1/32", "2 bars", "4 bars" };
    return names;
}

float skewForCentre (float start, float end, float centre) noexcept
{
    // Solves proportion^skew = 0.5 for the centre's proportion of the range. For 20..20000 with
    // centre 1000 the proportion is 980 / 19980, about 0.049, and the skew about 0.23. The centre
    // must lie strictly between start and end for the logarithm to be usable.
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}

juce::NormalisableRange<float> levelDbRange()
{
    auto fromNormalised = [] (float, float, float x)
    {
        if (x >= halfTravel)
            return (x - halfTravel) * dbPerTravelTop;
        if (x >= sixthTravel)
            return (x - halfTravel) * dbPerTravelUpper;
        if (x >= eighteenthTravel)
            return (x - sixthTravel) * dbPerTravelLower + kneeUpperDb;
        return x * dbPerTravelBottom + levelFloorDb;
    };

    // The exact inverse, piece by piece: -36 dB gives -12 / 216 + 1/6 = 1/9, which the function
    // above turns back into -36.
    auto toNormalised = [] (float, float, float v)
    {
        if (v >= 0.0f)
            return v / dbPerTravelTop + halfTravel;
        if (v >= kneeUpperDb)
            return v / dbPerTravelUpper + halfTravel;
        if (v >= kneeLowerDb)
            return (v - kneeUpperDb) / dbPerTravelLower + sixthTravel;
        return (v - levelFloorDb) / dbPerTravelBottom;
    };

    auto snap = [] (float, float, float v)
    {
        const float snapped = std::round (v / levelSnapStep) * levelSnapStep;
        // Clamping after rounding keeps the result inside the range whatever the step
        // multiplication yields.
        return juce::jlimit (levelFloorDb, levelCeilingDb, snapped);
    };

    return { levelFloorDb, levelCeilingDb, fromNormalised, toNormalised, snap };
}

juce::String levelDbText (float valueDb, int)
{
    // Values just above the floor also read "-inf", so -99.97 comes back from its text as -100.
    if (valueDb <= levelInfThresholdDb)
        return "-inf";
    return juce::String (valueDb, 2) + " dB";
}

float levelDbFromText (const juce::String& text)
{
    if (text.trim() == "-inf")
        return levelFloorDb;

    // The number reader also accepts "inf" and "nan" in any case; neither may reach a parameter.
    const float value = text.getFloatValue();
    // NaN fails both comparisons of the clamp and would pass through it, whereas an infinity is
    // clamped to a limit.
    if (std::isnan (value))
        return 0.0f;
    return juce::jlimit (levelFloorDb, levelCeilingDb, value);
}

juce::String wholeNumberText (float value, int maximumLength)
{
    return cut (juce::String ((juce::int64) std::llround (value)), maximumLength);
}

juce::String channelAngleText (float value, int maximumLength)
{
    const int index = juce::jlimit (0, lastChannelMode, (int) std::lround (value));
    juce::String text = channelModeNames()[index];
    // The offset is measured from the nearest mode, so 2.5 rounds to index 3 and shows "S/M
    // -22.5°".
    const float offset = (value - (float) index) * degreesPerChannelStep;

    if (std::abs (offset) >= smallestShownOffsetDegrees)
    {
        char number[32] = {};
        std::snprintf (number, sizeof (number), "%g", (double) offset);
        // A negative number already brings its own sign.
        text << (offset > 0.0f ? " +" : " ") << number << degreeSign();
    }

    return cut (text, maximumLength);
}

juce::String spreadDegreesText (float value, int maximumLength)
{
    const float degrees = (value - 0.5f) * spreadSpanDegrees + spreadCentreDegrees;
    // Halves go to the even number in the default rounding mode: 0.375 gives 72.5 and shows 72°.
    return cut (juce::String ((int) std::nearbyint (degrees)) + degreeSign(), maximumLength);
}

juce::NormalisableRange<float> splitFreqRange (float centreHz)
{
    return frequencyRange (highestSplitHz, centreHz);
}

juce::NormalisableRange<float> detailFreqRange (float centreHz)
{
    return frequencyRange (highestDetailHz, centreHz);
}

} // namespace shaper
