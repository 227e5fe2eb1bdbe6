#pragma once

#include "chain/SignalPrimitives.h"
#include "chain/SmoothedBandpass.h"

#include <cstdint>

namespace shaper
{

/*  The per-stage, per-channel state of the stage sample processor: its jitter delay, its pitch
    tracker and its noise counter. One per stage and channel, owned by the processor, reset off the
    audio thread by prepare and used only on the audio thread while rendering. This declares the
    fields the signal primitives reset; the render engine gives the rest of them their use. */
struct StageSampleState
{
    static constexpr int jitterLineLength = 2048;
    static constexpr float defaultJitterRateLog2 = 9.965784f; // log2 of 1000 Hz
    static constexpr float defaultTrackedPitchHz = 55.0f;
    static constexpr int pitchTrackerSlots = 2;

    // Jitter controls, set once per block by the stage sample processor.
    float jitterRate = defaultJitterRateLog2;
    float jitterDepth = 0.0f; // 0: jitter off
    float jitterBlend = 1.0f; // 1: all noise
    float jitterBandwidth = 1.0f;
    float jitterStereo = 0.0f;

    std::uint32_t sampleCounter = 0;
    std::uint32_t channelSeed = 0;
    std::uint32_t stageSeed = 0;
    float stereoSign = 1.0f;

    SmoothedBandpass noiseFilter{};
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float lastRate = -1.0f; // -1: derived values are computed on first use
    double lastSampleRate = -1.0;
    float noiseWeight = 0.0f, sineWeight = 0.0f, lastBlend = -1.0f;
    float ownNoiseWeight = 0.0f, sharedNoiseWeight = 0.0f, lastStereo = -1.0f;
    float peakModulation = 0.0f, depthSamples = 0.0f, centreDelay = 1.0f;
    std::int32_t integerCentre = 1;
    LagrangeWeights centreWeights{ { 0.0f, 1.0f, 0.0f, 0.0f } };
    float lastDepth = -1.0f, lastSineWeight = 0.0f;
    double lastGeometryRate = 0.0;
    bool primed = false;
    std::int32_t writeIndex = 0;
    float delayLine[jitterLineLength]{};

    // Pitch tracker: the tracked pitch (15 to 500 Hz) with its accumulators, counters and flags.
    float trackedPitchHz = defaultTrackedPitchHz;
    double pitchAccumulators[pitchTrackerSlots]{};
    std::int32_t pitchCounters[pitchTrackerSlots]{};
    bool pitchFlags[pitchTrackerSlots]{};

    // Stage noise draws.
    std::uint32_t noiseCounter = 0;
};

/** [message thread] Restores every field to its default, zeroes the jitter delay line and stores
    the seeds and the stereo sign. */
void resetStageSampleState (StageSampleState& state, std::uint32_t channelSeed, std::uint32_t stageSeed,
                            float stereoSign) noexcept;

/** [audio thread] Tracked pitch back to 55 Hz; accumulators, counters and flags cleared. */
void resetPitchTracker (StageSampleState& state) noexcept;

} // namespace shaper
