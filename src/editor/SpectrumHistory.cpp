/*
 * Keeps a ring of recent spectrum rows and draws them as sinking, fading trails. capture collects
 * elapsed time and, once a period is full, writes one normalised row and refreshes the colour
 * ramp; paintTrails then reads the rows, the ramp and the leftover time, which moves the trails
 * smoothly between captures. The ramp is rebuilt only when a key folded from four palette colours
 * changes. paintGround is independent of this state and fills the area under the levels it is
 * given.
 */
#include "editor/SpectrumHistory.h"

#include "scope/SpectrumView.h"

#include <cmath>

namespace shaper::ui
{

namespace
{
    // Floor in dB per dB of display range: a range of 12 puts it at -28.8 dB.
    constexpr float analyserFloorPerRange = -72.0f / 30.0f;
    constexpr float rowDrop = 2.0f;
    constexpr std::uint8_t groundAlpha = 191;

    juce::uint8 truncatedChannel (float value) noexcept
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) value);
    }

    juce::Colour deepAccent (juce::Colour accent) noexcept
    {
        constexpr float darken = 0.5813953f;
        const juce::Colour darker (truncatedChannel (accent.getRed() * darken),
                                   truncatedChannel (accent.getGreen() * darken),
                                   truncatedChannel (accent.getBlue() * darken), accent.getAlpha());
        return darker.withSaturation (juce::jmin (1.0f, darker.getSaturation() * 1.15f));
    }

    juce::Colour lightAccent2 (juce::Colour accent2) noexcept
    {
        const auto turned = accent2.withRotatedHue (0.055f);
        // Moves a channel a fifth of the way to 255, so 0 becomes 51 and 255 stays.
        const auto lift = [] (juce::uint8 c) { return truncatedChannel (255.0f - (255.0f - (float) c) * 0.8f); };
        return juce::Colour (lift (turned.getRed()), lift (turned.getGreen()), lift (turned.getBlue()),
                             turned.getAlpha());
    }

    std::uint64_t foldColours (const skin::Palette& palette) noexcept
    {
        std::uint64_t key = 1469598103934665603ull;
        for (const auto colour : { palette.bg, palette.dim, palette.accent, palette.accent2 })
            key = (key ^ colour.getARGB()) * 1099511628211ull;
        // Zero is kept for "no ramp built yet", the initial rampKey, so a real palette must never
        // fold to it.
        return key == 0 ? 1 : key;
    }
} // namespace

void SpectrumHistory::reset() noexcept
{
    // The old levels stay in the ring; a zero count is what hides them.
    head = 0;
    count = 0;
    accumulator = 0.0;
}

bool SpectrumHistory::capture (double elapsedMs, const float* levels, int levelCount, float dbRange,
                               const skin::Palette& palette)
{
    accumulator += elapsedMs;
    if (accumulator < captureMs)
        return false;
    // A long gap still yields one row: 200 ms stores one and leaves about 33 ms. The period is
    // used up even when the levels turn out to be missing.
    accumulator = std::fmod (accumulator, captureMs);
    if (levels == nullptr || levelCount <= 0)
        return false;

    // The head steps backwards, so head + age reaches older rows; once the ring is full this
    // overwrites the oldest.
    head = (head + rows - 1) % rows;
    count = juce::jmin (rows, count + 1);
    buildRamp (palette);

    const float floor = dbRange * analyserFloorPerRange;
    auto& row = ring[(size_t) head];
    for (int k = 0; k < columns; ++k)
    {
        // Takes one level per column without averaging: with 880 levels column k reads level 5k,
        // and with fewer levels than columns neighbours repeat.
        const int index = juce::jlimit (0, levelCount - 1, (int) std::floor ((double) levelCount * k / columns));
        // Needs a positive dbRange, or the divisor is not a positive span. At range 12, -14.4 dB
        // gives 0.5.
        row[(size_t) k] = juce::jlimit (0.0f, 1.0f, (levels[index] - floor) / (0.0f - floor));
    }
    return true;
}

void SpectrumHistory::paintTrails (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    if (count <= 0)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plot.getSmallestIntegerContainer());
    const juce::PathStrokeType stroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // Share of the next period already elapsed. A row at age 0 with drift near 1 sits where it
    // lands at age 1 with drift 0, so a capture causes no jump.
    const float drift = (float) (accumulator / captureMs);
    for (int age = 0; age < count; ++age)
    {
        const auto& row = rowOfAge (age);
        const float ageShare = (float) age / (float) (rows - 1);
        const float lowered = plot.getY() + (drift + (float) age) * rowDrop;
        juce::Path trail;
        for (int k = 0; k < columns; ++k)
        {
            const juce::Point<float> at (plot.getX() + (float) k * plot.getWidth() / (float) (columns - 1),
                                         (1.0f - row[(size_t) k]) * plot.getHeight() + lowered);
            if (k == 0)
                trail.startNewSubPath (at);
            else
                trail.lineTo (at);
        }
        // The newest row takes ramp entry 173 and a full ring's oldest takes 25, while alpha falls
        // from 0.78 to 0.18.
        const int entry = juce::jlimit (0, rampSize - 1, (int) ((0.68f - ageShare * 0.58f) * 255.0f));
        g.setColour (ramp[(size_t) entry].withAlpha (0.78f - ageShare * 0.6f));
        g.strokePath (trail, stroke);
    }
}

void SpectrumHistory::paintGround (juce::Graphics& g, juce::Rectangle<float> plot, const float* levels, int count,
                                   const scope::kit::SpectrumView& view, juce::Colour ground)
{
    if (levels == nullptr || count < 2)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plot.getSmallestIntegerContainer());
    const float bottom = plot.getBottom();
    juce::Path fill;
    for (int i = 0; i < count; ++i)
    {
        // Level i lies i pixels from the left edge, without scaling to the plot width. The outline
        // sits 3 px below the level's own y, but never under the plot bottom.
        const juce::Point<float> at (plot.getX() + (float) i, juce::jmin (view.decibelsToY (levels[i]) + 3.0f, bottom));
        if (i == 0)
            fill.startNewSubPath (at);
        else
            fill.lineTo (at);
    }
    fill.lineTo (plot.getX() + (float) (count - 1), bottom);
    fill.lineTo (plot.getX(), bottom);
    fill.closeSubPath();
    g.setColour (ground.withAlpha (groundAlpha));
    g.fillPath (fill);
}

void SpectrumHistory::buildRamp (const skin::Palette& palette)
{
    const auto key = foldColours (palette);
    if (key == rampKey)
        return;
    rampKey = key;
    for (int i = 0; i < rampSize; ++i)
        ramp[(size_t) i] = rampColour ((float) i / (float) (rampSize - 1), palette);
}

juce::Colour SpectrumHistory::rampColour (float t, const skin::Palette& palette)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    const struct
    {
        float position;
        juce::Colour colour;
    } stops[] = {
        { 0.0f, palette.bg },           { 0.16f, deepAccent (palette.accent) },
        { 0.36f, palette.dim },         { 0.56f, palette.accent },
        { 0.74f, palette.accent2 },     { 0.89f, lightAccent2 (palette.accent2) },
        { 1.0f, juce::Colours::white },
    };
    // Each span excludes its upper end, so t = 1 falls through to the white below. At t = 0.65 the
    // result is halfway between accent and accent2.
    for (size_t i = 0; i + 1 < std::size (stops); ++i)
    {
        const auto& from = stops[i];
        const auto& to = stops[i + 1];
        if (t >= from.position && t < to.position)
        {
            const float span = to.position - from.position;
            return from.colour.interpolatedWith (to.colour, span > 0.0f ? (t - from.position) / span : 0.0f);
        }
    }
    return juce::Colours::white;
}

} // namespace shaper::ui
