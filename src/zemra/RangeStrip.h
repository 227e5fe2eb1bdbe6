#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace zemra
{

// A control-range strip: a track along which the values 0..1 are laid out, with a window between a
// low and a high end that the user drags by either end or as a whole. The routines keep no state:
// the caller passes geometry, values and colours, and keeps the drag record between calls. The ends
// are independent, so the low end may lie above the high end (a reversed window). Message thread.

/** Where a strip lies, in the caller's coordinates. */
struct RangeStripGeometry
{
    float originX = 0.0f, originY = 0.0f; // the point of value 0
    float dirX = 1.0f, dirY = 0.0f;       // unit direction towards value 1: (1, 0) across, (0, -1) upwards
    float length = 0.0f;                  // pixels from value 0 to value 1

    /** Pixels along the strip from its origin to the point's foot on it. */
    float projection (juce::Point<float> point) const noexcept
    {
        return (point.x - originX) * dirX + (point.y - originY) * dirY;
    }
};

/** What a press grabbed: mode 1 the low end, 2 the high end, 3 both ends together, 0 nothing. */
struct RangeDrag
{
    int mode = 0;
    float startProj = 0.0f;               // projection of the press point
    float startLo = 0.0f, startHi = 1.0f; // the ends as the press left them
};

struct RangeStripStyle
{
    float trackThickness = 4.0f;
    float handleWidth = 9.0f;                                                           // along the strip
    float handleLength = 12.0f;                                                         // across the strip
    std::uint32_t trackColour = 0, fillColour = 0, handleColour = 0, outlineColour = 0; // ARGB
};

/** A press at the point: an end within the grab radius, else the window when the point lies inside
    it, else the nearer end jumps to the point (written through lo or hi). */
RangeDrag grabControlRange (const RangeStripGeometry& strip, juce::Point<float> point, float& lo, float& hi,
                            float grabRadius);

/** A drag step from the press: the grabbed end or the whole window follows the pointer, a tenth as
    fast when fine; ends stay in 0..1 and the window keeps its width. Mode 0 writes nothing. */
void dragControlRange (const RangeDrag& drag, const RangeStripGeometry& strip, juce::Point<float> point, bool fine,
                       float& lo, float& hi);

/** The track, the window between lo and hi, and when enabled a handle at each end; hotMode is the
    mode of the drag in progress on this strip (it lights that end, or the window), else 0. */
void paintControlRange (juce::Graphics& g, const RangeStripGeometry& strip, float lo, float hi,
                        const RangeStripStyle& style, bool enabled, int hotMode);

} // namespace zemra
