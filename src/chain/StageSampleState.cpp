/*
 * Returns a stage's sample state to its starting point in place. The full reset writes the jitter,
 * cached, delay-line and identity fields and calls the tracker reset for the rest; that one
 * touches pitch fields alone, so it can also run by itself without disturbing the noise counter or
 * the delay history.
 */
#include "chain/StageSampleState.h"

#include <algorithm>

namespace shaper
{

void resetStageSampleState (StageSampleState& state, std::uint32_t channelSeed, std::uint32_t stageSeed,
                            float stereoSign) noexcept
{
    // Field by field rather than through a temporary, which would put 8 KB on the caller's stack.
    state.jitterRate = StageSampleState::defaultJitterRateLog2;
    state.jitterDepth = 0.0f;
    state.jitterBlend = 1.0f;
    state.jitterBandwidth = 1.0f;
    state.jitterStereo = 0.0f;
    state.sampleCounter = 0;

    // The fresh record has initialised false, so its next update designs the filter at once,
    // whatever the two last values below hold.
    state.noiseFilter = SmoothedBandpass{};
    state.noiseFilter.lastLog2Frequency = -1.0f;
    state.noiseFilter.lastBandwidth = -1.0f;

    state.phase = 0.0f;
    state.phaseIncrement = 0.0f;
    state.lastRate = -1.0f;
    state.lastSampleRate = -1.0;
    state.noiseWeight = state.sineWeight = 0.0f;
    state.lastBlend = -1.0f;
    state.ownNoiseWeight = state.sharedNoiseWeight = 0.0f;
    state.lastStereo = -1.0f;
    state.peakModulation = state.depthSamples = 0.0f;
    state.centreDelay = 1.0f;
    state.integerCentre = 1;
    // Only the weight at relative position 0 is set, so interpolation returns that sample
    // unchanged, in step with a whole centre delay of 1 and no fraction.
    state.centreWeights = LagrangeWeights{ { 0.0f, 1.0f, 0.0f, 0.0f } };
    state.lastDepth = -1.0f;
    state.lastSineWeight = 0.0f;
    state.lastGeometryRate = 0.0;
    state.primed = false;
    state.writeIndex = 0;
    std::fill (state.delayLine, state.delayLine + StageSampleState::jitterLineLength, 0.0f);

    resetPitchTracker (state);
    state.noiseCounter = 0;

    state.channelSeed = channelSeed;
    state.stageSeed = stageSeed;
    state.stereoSign = stereoSign;
}

void resetPitchTracker (StageSampleState& state) noexcept
{
    state.trackedPitchHz = StageSampleState::defaultTrackedPitchHz;
    std::fill (state.pitchAccumulators, state.pitchAccumulators + StageSampleState::pitchTrackerSlots, 0.0);
    std::fill (state.pitchCounters, state.pitchCounters + StageSampleState::pitchTrackerSlots, 0);
    std::fill (state.pitchFlags, state.pitchFlags + StageSampleState::pitchTrackerSlots, false);
}

} // namespace shaper
