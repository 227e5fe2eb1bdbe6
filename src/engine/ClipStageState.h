#pragma once

#include "engine/LinearRamp.h"

namespace shaper
{

// The change trackers and setting ramps of one clip stage. Apart from the snap flag (read once at
// construction, on the message thread) everything here is touched by the audio thread only.
struct ClipStageState
{
    /** Reads the legacy-smoothing switch from the environment. */
    ClipStageState();

    /** [audio thread, or prepare] Ramps of 20 ms at the rate, every tracker unset, the stage
        disabled with nothing fading. The snap flag is kept. */
    void reset (double sampleRate) noexcept;

    LinearRamp kneeRamp;          // knee threshold as a fraction of the ceiling, 1 = no knee
    LinearRamp detailGainRamp;    // detail amount as a linear gain
    LinearRamp characterRamp;     // 0..1
    LinearRamp coefficientRamp;   // detail low-pass coefficient
    LinearRamp enableRamp;        // 0 = bypassed, 1 = active
    float lastKnee = -1.0f;       // fraction; below 0 = none
    float lastDetailDb = -1.0e9f; // at or below -1e9 = none
    float lastCharacter = -1.0f;  // fraction; below 0 = none
    float lastCutoff = -1.0f;     // Hz; below 0 = none
    float kneeThreshold = 1.0f;
    bool initialised = false;
    // What the last processed block's anti-aliased average did, for the dry path's copy of it:
    // whether the stage averaged, and its enable ramp as the block began.
    bool averaged = false;
    LinearRamp averagedEnable;
    bool snap = false; // every change applies at once instead of ramping

    static constexpr float unsetDetailDb = -1.0e9f;
};

} // namespace shaper
