#pragma once

#include "ui/skin/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace scope::kit
{
class SpectrumView;
}

namespace shaper::ui
{

// The spectrum overlay's history display: the last two seconds of the analyser's spectrum kept as
// 24 rows of levels, captured twelve times a second whatever the frame rate, and drawn as trails
// that sink 2 px per row and fade from the palette's light colours to its dark ones. Everything
// lives in place, so a capture allocates nothing. Message thread.
class SpectrumHistory
{
public:
    static constexpr int rows = 24;
    static constexpr int columns = 176;
    static constexpr double captureMs = 1000.0 / 12.0;
    static constexpr int rampSize = 256;

    /** Forgets every row and the time towards the next capture. */
    void reset() noexcept;

    /** Adds the elapsed time; once a capture period has passed (the remainder kept) and the
        levels (dB, one per column of the analyser) hold a value, stores them as the newest row,
        each scaled from the analyser's floor for this dB range (range / 30 x -72 dB) up to 0 dB.
        Whether a row was stored. */
    bool capture (double elapsedMs, const float* levels, int count, float dbRange, const skin::Palette& palette);

    /** The trails, newest on top of the plot, clipped to it; nothing without rows. */
    void paintTrails (juce::Graphics& g, juce::Rectangle<float> plot) const;

    /** The analyser's displayed levels (dB, one per column) filled down to the plot bottom in the
        ground colour (at alpha byte 191), placed by the view's level scale and clipped to the plot;
        nothing below two levels. */
    static void paintGround (juce::Graphics& g, juce::Rectangle<float> plot, const float* levels, int count,
                             const scope::kit::SpectrumView& view, juce::Colour ground);

    /** Rebuilds the colour ramp unless the palette's bg, dim, accent and accent2 are the ones it
        was built from. */
    void buildRamp (const skin::Palette& palette);

    /** The ramp's colour at t (clamped to 0..1) for a palette. */
    static juce::Colour rampColour (float t, const skin::Palette& palette);

    int rowCount() const noexcept { return count; }
    int headRow() const noexcept { return head; }
    double pendingMs() const noexcept { return accumulator; }
    /** The row of an age (0 the newest). */
    const std::array<float, columns>& rowOfAge (int age) const noexcept { return ring[(size_t) ((head + age) % rows)]; }
    std::uint64_t rampKeyForTesting() const noexcept { return rampKey; }
    juce::Colour rampEntry (int index) const noexcept { return ramp[(size_t) juce::jlimit (0, rampSize - 1, index)]; }

private:
    std::array<std::array<float, columns>, rows> ring{};
    int head = 0;
    int count = 0;
    double accumulator = 0.0;
    std::array<juce::Colour, rampSize> ramp{};
    std::uint64_t rampKey = 0;
};

} // namespace shaper::ui
