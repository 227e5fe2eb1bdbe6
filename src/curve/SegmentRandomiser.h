#pragma once

#include <cstdint>

namespace shaper::model
{

class CurveModel;

// Rolls new segment recipes for a whole curve, or nudges the existing ones, from a random state the
// caller owns. The draw order is fixed, so a starting state, mode and amount reproduce one curve.
// [message thread, under the caller's edit lock]

/** One row of the randomiser's ranges: bounds for reference (the setters clamp), rest value and spread. */
struct SegmentRandomRange
{
    const char* name;
    float lower;
    float upper;
    float restValue;
    float spread;

    /** The row of that name; the first row for an unknown name. */
    static const SegmentRandomRange& find (const char* rangeName) noexcept;
};

/** Advances the 48-bit generator in the low bits of state once; bits 16..47 / 2^32, in [0, 1). */
double nextUniform (std::uint64_t& state) noexcept;
/** The state after `steps` draws (for callers that skip ahead). */
std::uint64_t advancedState (std::uint64_t state, int steps) noexcept;

/** Normal variate times scale (two draws). */
float gaussianDraw (std::uint64_t& state, float scale) noexcept;
/** min of two uniforms times scale, weighted toward 0 (two draws). */
float lowUniformDraw (std::uint64_t& state, float scale) noexcept;
/** Triangular spread around 0: difference of two uniforms times scale (two draws). */
float spreadDraw (std::uint64_t& state, float scale) noexcept;

/** Mode 2 nudges the recipes (amount unused); other modes roll them, and mode 1 also moves the
    interior nodes and re-rolls their rounding. Curves with fewer than two nodes stay as they are. */
void randomizeSegments (CurveModel& curve, std::uint64_t& state, int mode, float amount);

// Control-value callbacks of the fold algorithms' displays: put a fold of that shape, with the
// first control value as count, onto segment 0 of the display's private curve.
void applyFoldSaw (CurveModel& curve, const float* controls);
void applyFoldSine (CurveModel& curve, const float* controls);
void applyFoldTri (CurveModel& curve, const float* controls);
void applyFoldSqr (CurveModel& curve, const float* controls);
void applyFoldStep (CurveModel& curve, const float* controls);

} // namespace shaper::model
