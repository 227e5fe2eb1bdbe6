/*
 * Checks the two resets of StageSampleState by dirtying fields first and reading them back.
 * resetStageSampleState covers the whole state and takes the seeds and the stereo sign from its
 * caller, while resetPitchTracker touches the pitch fields and keeps the others.
 */
#include "chain/StageSampleState.h"

#include <gtest/gtest.h>

#include <memory>

namespace shaper
{
namespace
{
    TEST (StageSampleState, ResetRestoresDefaultsAndStoresTheSeeds)
    {
        auto state = std::make_unique<StageSampleState>();
        // These values all differ from the defaults expected below, so a field that the reset
        // skips shows up as a failure.
        state->jitterDepth = 0.7f;
        state->primed = true;
        state->writeIndex = 99;
        state->delayLine[5] = 0.3f;
        state->delayLine[2047] = -0.2f;
        state->trackedPitchHz = 300.0f;
        state->pitchCounters[1] = 12;
        state->noiseCounter = 77;
        state->noiseFilter.initialised = true;

        // Stage 4 and channel 1 supply the arguments; stereoSignOf (1) has to come back as -1.
        resetStageSampleState (*state, channelNoiseSeed (4, 1), stageNoiseSeed (4), stereoSignOf (1));

        EXPECT_EQ (state->channelSeed, channelNoiseSeed (4, 1));
        EXPECT_EQ (state->stageSeed, stageNoiseSeed (4));
        EXPECT_EQ (state->stereoSign, -1.0f);
        EXPECT_EQ (state->jitterDepth, 0.0f);
        EXPECT_FLOAT_EQ (state->jitterRate, 9.965784f);
        EXPECT_EQ (state->jitterBlend, 1.0f);
        EXPECT_EQ (state->jitterBandwidth, 1.0f);
        EXPECT_EQ (state->lastBlend, -1.0f);
        EXPECT_EQ (state->lastStereo, -1.0f);
        EXPECT_EQ (state->lastRate, -1.0f);
        EXPECT_EQ (state->lastDepth, -1.0f);
        EXPECT_EQ (state->noiseFilter.lastLog2Frequency, -1.0f);
        EXPECT_FALSE (state->noiseFilter.initialised);
        EXPECT_EQ (state->centreDelay, 1.0f);
        EXPECT_EQ (state->centreWeights.w[1], 1.0f);
        EXPECT_FALSE (state->primed);
        EXPECT_EQ (state->writeIndex, 0);
        // Walks the whole line, not just the two dirtied slots, and stops at the first sample that
        // isn't zero.
        for (const float sample : state->delayLine)
            ASSERT_EQ (sample, 0.0f);
        EXPECT_EQ (state->trackedPitchHz, 55.0f);
        EXPECT_EQ (state->pitchCounters[1], 0);
        EXPECT_EQ (state->noiseCounter, 0u);
    }

    TEST (StageSampleState, PitchTrackerResetLeavesTheRestAlone)
    {
        auto state = std::make_unique<StageSampleState>();
        state->trackedPitchHz = 410.0f;
        state->pitchAccumulators[0] = 3.0;
        state->pitchFlags[1] = true;
        // Stands for the state outside the tracker: a full reset would turn this 0.4 into 0.
        state->jitterDepth = 0.4f;

        resetPitchTracker (*state);
        EXPECT_EQ (state->trackedPitchHz, 55.0f);
        EXPECT_EQ (state->pitchAccumulators[0], 0.0);
        EXPECT_FALSE (state->pitchFlags[1]);
        EXPECT_EQ (state->jitterDepth, 0.4f);
    }
} // namespace
} // namespace shaper
