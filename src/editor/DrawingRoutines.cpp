/*
 * Turns levels, paths and sample arrays into layered strokes, keeping no state between calls. The
 * stroke routines skip an empty path or clip, then paint from the widest, faintest stroke to the
 * narrowest, since later strokes cover earlier ones. Float levels become 8-bit alphas through one
 * shared rounding step. A sample trace takes two calls: one fills a path the caller owns, the
 * other strokes it.
 */
#include "editor/DrawingRoutines.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float outerGlowWidth = 11.0f;
    constexpr float innerGlowWidth = 6.0f;
    constexpr float highlightWidth = 1.4f;
    constexpr std::uint8_t slashAlpha = 0x38;

    bool nothingToDraw (juce::Graphics& g, const juce::Path& path)
    {
        return path.isEmpty() || g.getClipBounds().isEmpty();
    }

    void strokeRound (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

juce::Colour withAlphaRounded (juce::Colour colour, float alpha) noexcept
{
    // Written as a negated test so that NaN also ends here as transparent and never reaches the
    // rounding.
    if (!(alpha > 0.0f))
        return colour.withAlpha (static_cast<std::uint8_t> (0));
    if (alpha >= 1.0f)
        return colour.withAlpha (static_cast<std::uint8_t> (255));
    // Rounds instead of truncating: 0.5 gives 127.5 and so alpha 128.
    return colour.withAlpha (static_cast<std::uint8_t> (std::lround (alpha * 255.0f)));
}

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour glowColour, juce::Colour coreColour,
                     juce::Colour highlightColour, float level, float coreWidth, bool noGlow, float glowGain)
{
    if (nothingToDraw (g, path))
        return;
    if (!noGlow)
    {
        // The cap applies after the gain, so a large gain saturates at opaque. At level 1 and gain
        // 1 the outer glow gets alpha 23 and the inner one 41.
        strokeRound (g, path, withAlphaRounded (glowColour, std::min (level * 0.09f * glowGain, 1.0f)), outerGlowWidth);
        strokeRound (g, path, withAlphaRounded (glowColour, std::min (level * 0.16f * glowGain, 1.0f)), innerGlowWidth);
    }
    strokeRound (g, path, withAlphaRounded (coreColour, level), coreWidth);
    strokeRound (g, path, withAlphaRounded (highlightColour, level * 0.95f), highlightWidth);
}

juce::Path& samplePath (juce::Path& out, const float* samples, int count, juce::Rectangle<float> area)
{
    // Cleared before the input check, so rejected input leaves an empty path and not the previous
    // trace.
    out.clear();
    if (samples == nullptr || count < 2)
        return out;
    // At least two samples are certain here, so the divisor is never zero and the last sample
    // lands exactly on the right edge.
    const float last = static_cast<float> (count - 1);
    for (int i = 0; i < count; ++i)
    {
        const float x = area.getX() + static_cast<float> (i) / last * area.getWidth();
        // Samples are not clamped: in an area 100 high, 0 lies 50 above the bottom, while 1.5 lies
        // 25 above the top edge.
        const float y = area.getBottom() - (samples[i] + 1.0f) / 2.0f * area.getHeight();
        if (i == 0)
            out.startNewSubPath (x, y);
        else
            out.lineTo (x, y);
    }
    return out;
}

void strokeSampleTrace (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float level)
{
    if (nothingToDraw (g, path))
        return;
    const juce::PathStrokeType wide (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const juce::PathStrokeType thin (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    g.setColour (withAlphaRounded (colour, level * 0.35f));
    g.strokePath (path, wide);

    // A third of the way to white.
    const auto lighten = [] (std::uint8_t c)
    { return static_cast<std::uint8_t> (255 - (255 - static_cast<int> (c)) * 2 / 3); };
    // Integer arithmetic per channel: 100 is 155 short of white, 155 * 2 / 3 truncates to 103, and
    // the result is 152.
    const juce::Colour light (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()));
    g.setColour (withAlphaRounded (light, level));
    g.strokePath (path, thin);
}

void drawSlash (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour.withAlpha (slashAlpha));
    g.drawLine ({ area.getBottomLeft(), area.getTopRight() }, 1.0f);
}

float clipGlowLevel (float overDb, float flash) noexcept
{
    // NaN is replaced first because std::clamp would pass it through.
    const float c = std::clamp (std::isnan (flash) ? 0.0f : flash, 0.0f, 1.0f);
    const float low = 0.2f + 0.1f * c;
    const float high = 0.45f + 0.15f * c;
    const float over = std::isnan (overDb) ? 0.0f : std::max (overDb, 0.0f);
    // Approaches 1 without a hard limit, halving the remaining distance every 12 dB. With no
    // flash, 12 dB over gives t = 0.5 and a level of 0.2 + 0.5 * 0.25 = 0.325; 0 dB still gives
    // 0.2.
    const float t = 1.0f - std::exp2 (-over / 12.0f);
    return std::clamp (low + t * (high - low), 0.0f, 1.0f);
}

} // namespace shaper::ui
