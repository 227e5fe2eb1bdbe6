#pragma once

#include "engine/StereoBoundary.h"

namespace shaper
{

// The stereo basis of one stage: `encode` takes left/right into the stage's frame, `decode` back.
// The angle is in units of 45 degrees (period 8); the spread is 0..1 with 0.5 neutral. Whole angles
// at neutral spread come from an exact table so that equal positions cancel without float error;
// `wholePosition` is that position 0..7, or -1 when the matrices were computed.
struct StageBasis
{
    StereoBoundary encode, decode;
    float angle = 0.0f;
    float spread = 0.5f;
    int wholePosition = 0;

    /** Recomputes both matrices from the angle and spread; `angleGliding` keeps the table out. */
    void refresh (float newAngle, float newSpread, bool angleGliding) noexcept;

    /** Equal angle and spread, or the same whole position. */
    static bool sameBasis (const StageBasis& a, const StageBasis& b) noexcept;

    /** decode followed by encode, as one matrix with the identity flag lowered. */
    static StereoBoundary compose (const StereoBoundary& decode, const StereoBoundary& encode) noexcept;

    /** decode (a) followed by encode (b); the identity when both share a basis. */
    static StereoBoundary between (const StageBasis& a, const StageBasis& b) noexcept;

    /** The boundary from column A's middle stage into column B's; a null pointer is a column whose
        middle stage is transparent (plain left and right). */
    static StereoBoundary boundary (const StageBasis* a, const StageBasis* b) noexcept;
};

} // namespace shaper
