/*
 * Builds the texts, ring colours and stereo tick of a node's mark from plain values, keeping no
 * state between calls. The readouts share one fixed-decimal formatter, and the ring colours work
 * on one channel at a time. For the tick, a caller first asks for an angle and, when it gets one,
 * turns it into two points around the dot.
 */
#include "editor/EqNodeMarks.h"

#include <cmath>
#include <cstdio>

namespace shaper::ui::eqmarks
{

namespace
{
    juce::String fixed (float value, int decimals)
    {
        char text[48];
        std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
        return text;
    }

    // std::fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -90
    // gives 270, and 450 gives 90.
    float wrap360 (float degrees) noexcept
    {
        const float wrapped = std::fmod (degrees, 360.0f);
        return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
    }

    juce::uint8 towardsWhite (juce::uint8 c) noexcept
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) c) * 0.71428573f));
    }

    juce::uint8 darkened (juce::uint8 c) noexcept
    {
        return (juce::uint8) (int) ((float) c * 0.625f);
    }
} // namespace

juce::String nodeLetter (int node)
{
    static const char* const letters[] = { "L", "1", "2", "H", "5", "6", "7", "8", "9", "10", "11", "12" };
    return node >= 0 && node < 12 ? letters[node] : "";
}

juce::String gainReadout (float gainDb, bool tiltShelf)
{
    if (tiltShelf)
        return "TILT " + juce::String (gainDb > 0.0f ? "+" : "") + fixed (gainDb, 1) + " dB";
    return juce::String (gainDb >= 0.0f ? "+" : "") + fixed (gainDb, 1);
}

juce::String qReadout (float q, float slopeDb)
{
    return "Q " + fixed (q, 2) + "  " + fixed (slopeDb, 1) + " dB/oct";
}

juce::Colour ringColour (juce::Colour dot, juce::Colour bg, bool activeOrHighlighted) noexcept
{
    if (activeOrHighlighted)
        return juce::Colour (towardsWhite (dot.getRed()), towardsWhite (dot.getGreen()), towardsWhite (dot.getBlue()),
                             dot.getAlpha());
    return juce::Colour (darkened (bg.getRed()), darkened (bg.getGreen()), darkened (bg.getBlue()), bg.getAlpha());
}

std::optional<float> tickAngle (float ringPhi, float link, std::optional<float> follow, float channelAngle) noexcept
{
    const float base = wrap360 (90.0f * channelAngle);
    float angle = ringPhi;
    if (follow.has_value() && !std::isnan (*follow) && *follow < 1.0f)
    {
        if (*follow <= 0.0f)
            angle = base;
        else
        {
            // The shorter way round is taken, so a blend across 0 degrees does not swing through
            // the whole circle. With base 0, ringPhi 350 and follow 0.5, d becomes -10, the angle
            // -5, and the wrapped result 355.
            float d = wrap360 (ringPhi - base);
            if (d > 180.0f)
                d -= 360.0f;
            angle = base + *follow * d;
        }
    }
    const float a = wrap360 (angle);
    // The negated comparisons also hold for NaN, so without a link a NaN angle gives no tick.
    if (!(link > 0.0f) && !(a > 0.01f))
        return std::nullopt;
    return a;
}

Tick tickGeometry (juce::Point<float> centre, float radius, float angleDegrees, bool linked) noexcept
{
    const float theta = juce::degreesToRadians (angleDegrees);
    // Screen y grows downwards: 0 degrees points left, 90 up.
    const juce::Point<float> direction (-std::cos (theta), -std::sin (theta));
    const float inner = radius + 1.5f;
    const float outer = inner + 4.0f + (linked ? 6.0f : 0.0f);
    return { centre + direction * inner, centre + direction * outer, linked };
}

} // namespace shaper::ui::eqmarks
