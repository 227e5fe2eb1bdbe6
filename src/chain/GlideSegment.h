#pragma once

#include <cstdint>

namespace shaper
{

/*  Plays a sliding window of four control values, one per sub-block, as a cubic from the middle two
    over the sub-block, with slopes limited so that it never overshoots. A plain record owned by the
    processor's glide lanes, refreshed and played on the audio thread; it never allocates. */
struct GlideSegment
{
    static constexpr int windowLength = 4;

    /** Sets the controlled range and the smoothness tolerance (relative to the range). */
    void setRange (float low, float high, float smoothTolerance) noexcept;

    /** Fills the window with one value, so the next segment begins and stays flat. */
    void fill (float value) noexcept;

    /** Drops the oldest window value and appends the newest. */
    void shiftIn (float value) noexcept;

    /** The limited slope at window[i], i = 1 or 2, per segment. */
    double slopeAt (int i) const noexcept;

    /** Computes the cubic for a segment of n samples and restarts it. */
    void prepare (int n) noexcept;

    /** Advances one sample and returns the segment's value, clamped to [lo, hi]. */
    float nextValue() noexcept;

    float lo = 0.0f, hi = 1.0f;
    float span = 1.0f;      // hi - lo when positive, else 1
    float tolerance = 0.0f; // largest second difference, relative to span, that keeps the plain slope
    float window[windowLength]{};
    double c3 = 0.0, c2 = 0.0, c1 = 0.0, c0 = 0.0;
    double step = 0.0; // increase of u per sample
    std::int32_t phase = 0;
};

} // namespace shaper
