#pragma once

#include "engine/StageRamps.h"
#include "engine/StereoGlide.h"
#include "processor/FramePositionGlide.h"

#include <array>

namespace shaper
{

// The per-block smoothing state of one stage: its drive, output-gain and mix ramps with the gain
// factors behind them, the three one-pole smoothing coefficients, the over-slope amount, the
// frame-position glide bookkeeping, the dynamics envelopes and what the last block saw. Lives in
// the stage record; the renderer sets targets on the audio thread, prepare resets it.
struct StageSmoothing
{
    static constexpr int numCoefficients = 3;

    /** The drive, output and over-slope smoothers with the drive and output fades and the mix;
        the renderer sets their targets, the stage kernel moves them. */
    StageRamps ramps;
    /** The stereo angle ("chanAng") and separation ("chanSep") as the stage hears them. */
    StereoGlide angle, separation;
    float driveGain = 1.0f;
    float outputGain = 1.0f;
    float driveDb = 0.0f;
    float outputDb = 0.0f;
    bool driveChanged = false;
    bool outputChanged = false;

    double rate = 48000.0;
    std::array<float, numCoefficients> coefficients{};
    std::array<float, numCoefficients> coefficientSeconds{ -1.0f, -1.0f, -1.0f };

    float overSlope = 0.0f;
    bool overSlopeChanged = false;

    FramePositionGlide frameGlide;

    // Envelope followers of the stage's dynamics, one value per channel; cleared by prepare and by
    // the processor's reset.
    std::array<double, 2> posEnvelope{};
    std::array<double, 2> negEnvelope{};

    float lastDrive = 0.0f;
    float lastOutput = 0.0f;
    float lastMix = 100.0f;
    bool lastActive = true;
    bool seen = false;
    bool initialised = false;

    /** Hands the three one-pole coefficients (drive, output gain, over-slope) to the smoothers. */
    void applyCoefficients() noexcept
    {
        ramps.drive.coefficient = coefficients[0];
        ramps.output.coefficient = coefficients[1];
        ramps.overSlope.coefficient = coefficients[2];
    }

    void clearEnvelopes() noexcept
    {
        posEnvelope = {};
        negEnvelope = {};
    }
};

} // namespace shaper
