#include "eqkit/DriveFilter.h"
#include "eqkit/DirectDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    const float nanf = std::numeric_limits<float>::quiet_NaN();

    DriveFilterState filledState (float value)
    {
        DriveFilterState state;
        state.z.fill (value);
        state.w = value;
        return state;
    }

    TEST (DriveFilter, DisengagedRecordPassesTheInputAndLeavesTheState)
    {
        auto record = designDriveFilter (0, 1000.0, 2.0, 6.0, 3.0, fs);
        record.r[1] = 0.0f;
        auto state = filledState (0.25f);
        for (const float x : { 0.5f, -3.0f, 0.0f, nanf })
        {
            const float y = processDrive (record, state, x);
            EXPECT_TRUE (y == x || (std::isnan (x) && std::isnan (y)));
        }
        for (const float z : state.z)
            EXPECT_EQ (z, 0.25f);
        EXPECT_EQ (state.w, 0.25);
        EXPECT_EQ (driveMagnitude (record, 1000.0, fs), 1.0);
    }

    TEST (DriveFilter, SilenceInSilenceOutInEveryMode)
    {
        for (const int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE (mode);
            const auto record = designDriveFilter (mode, 2000.0, 20.0, 12.0, 6.0, fs);
            DriveFilterState state;
            for (int n = 0; n < 64; ++n)
                EXPECT_EQ (processDrive (record, state, 0.0f), 0.0f);
            EXPECT_EQ (state.peak(), 0.0f);
        }
    }

    // A small steady input sees the saturators as linear, so the filter settles at its DC gain,
    // which the magnitude response gives: the per-sample processing and the display agree.
    TEST (DriveFilter, SmallSignalDcGainMatchesTheMagnitude)
    {
        for (const int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE (mode);
            const auto record = designDriveFilter (mode, 3000.0, 0.707, 0.0, 6.0, fs);
            DriveFilterState state;
            float y = 0.0f;
            constexpr float x = 1.0e-3f;
            for (int n = 0; n < 48000; ++n)
                y = processDrive (record, state, x);
            const double dcGain = driveMagnitude (record, 0.0, fs);
            EXPECT_NEAR (dcGain, std::pow (10.0, 6.0 / 20.0), 1.0e-5);
            EXPECT_NEAR (std::abs (y) / x, dcGain, 2.0e-3 * dcGain);
        }
    }

    TEST (DriveFilter, MagnitudeRollsOffAboveTheCutoff)
    {
        for (const int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE (mode);
            const auto record = designDriveFilter (mode, 1000.0, 0.707, 0.0, 0.0, fs);
            EXPECT_LT (driveMagnitude (record, 5000.0, fs), 0.2);
            EXPECT_EQ (driveMagnitude (record, 700.0, 0.0), driveMagnitude (record, 700.0, fs));
            EXPECT_EQ (driveMagnitude (record, 700.0, std::nan ("")), driveMagnitude (record, 700.0, fs));
        }
    }

    TEST (DriveFilter, SallenKeySolveStartsFromThePreviousSolution)
    {
        const auto record = designDriveFilter (1, 1000.0, 4.0, 12.0, 0.0, fs);
        DriveFilterState state;
        processDrive (record, state, 0.5f);
        EXPECT_NE (state.w, 0.0);
        auto copy = state;
        copy.w = 0.0; // what clearing would leave for the solver
        const auto a = processDrive (record, state, 0.5f);
        const auto b = processDrive (record, copy, 0.5f);
        // Both converge to the same root, so the outputs agree closely while the start differed.
        EXPECT_NEAR (a, b, 1.0e-5f);
    }

    TEST (DriveFilter, RingOutFlushesTinyStatesToExactZero)
    {
        for (const int mode : { 0, 1 })
        {
            SCOPED_TRACE (mode);
            const auto record = designDriveFilter (mode, 1000.0, 0.707, 0.0, 0.0, fs);
            auto state = filledState (1.0e-16f);
            EXPECT_NEAR (driveRingOut (record, state), 0.0f, 1.0e-12f);
            for (const float z : state.z)
                EXPECT_EQ (z, 0.0f);
            EXPECT_EQ (state.w, 0.0);
        }
    }

    // From real ringing every mode reaches the flush and then stays exactly silent. (The transistor
    // keeps its stage outputs scaled up by 1 / 0.052, so a state filled evenly with 1e-16 first
    // rises above the threshold and takes a few more samples.)
    TEST (DriveFilter, RingOutOfRealRingingEndsInExactSilence)
    {
        for (const int mode : { 0, 1, 2 })
        {
            SCOPED_TRACE (mode);
            const auto record = designDriveFilter (mode, 1000.0, 4.0, 6.0, 0.0, fs);
            DriveFilterState state;
            for (int n = 0; n < 200; ++n)
                processDrive (record, state, n < 100 ? 0.7f : -0.7f);
            ASSERT_GT (state.peak(), 1.0e-3f);

            auto evenlyFilled = filledState (1.0e-16f);
            int samples = 0;
            while ((state.peak() > 0.0f || evenlyFilled.peak() > 0.0f) && samples < 48000)
            {
                driveRingOut (record, state);
                driveRingOut (record, evenlyFilled);
                ++samples;
            }
            EXPECT_LT (samples, 48000);
            for (const auto* s : { &state, &evenlyFilled })
            {
                for (const float z : s->z)
                    EXPECT_EQ (z, 0.0f);
                EXPECT_EQ (s->w, 0.0);
            }
            EXPECT_EQ (driveRingOut (record, state), 0.0f);
        }
    }

    // A flush needs the whole state below the threshold: a state still ringing is left alone.
    TEST (DriveFilter, RingOutKeepsAudibleStates)
    {
        for (const int mode : { 0, 1, 2 })
        {
            const auto record = designDriveFilter (mode, 1000.0, 0.707, 0.0, 0.0, fs);
            auto ringing = filledState (1.0e-3f);
            driveRingOut (record, ringing);
            EXPECT_GT (ringing.peak(), 0.0f);
        }
    }

    TEST (DriveFilter, PeakAndRecordComparison)
    {
        DriveFilterState state;
        state.z[7] = -0.5f;
        state.z[19] = 0.25f;
        EXPECT_EQ (state.peak(), 0.5f);
        state.w = -2.0;
        EXPECT_EQ (state.peak(), 2.0f);

        const auto a = designDriveFilter (2, 1000.0, 3.0, 0.0, 0.0, fs);
        auto b = a;
        EXPECT_TRUE (driveRecordsEqual (a, b));
        b.r[13] = std::nextafter (b.r[13], 10.0f);
        EXPECT_FALSE (driveRecordsEqual (a, b));
        b = a;
        b.r[5] = nanf;
        EXPECT_FALSE (driveRecordsEqual (b, b));
    }
    // With a small tone the saturators are linear, so each mode's steady amplitude is the magnitude
    // that the display draws, resonance included.
    TEST (DriveFilter, SmallToneFollowsTheMagnitude)
    {
        constexpr float amplitude = 1.0e-4f;
        for (const int mode : { 0, 1, 2 })
            for (const double q : { 0.707, 20.0 })
                for (const double f : { 300.0, 1000.0, 2000.0 })
                {
                    SCOPED_TRACE (std::to_string (mode) + " Q " + std::to_string (q) + " at " + std::to_string (f));
                    const auto record = designDriveFilter (mode, 1000.0, q, 0.0, 0.0, fs);
                    DriveFilterState state;
                    double peak = 0.0;
                    for (int n = 0; n < 96000; ++n)
                    {
                        const float x = amplitude * (float) std::sin (2.0 * M_PI * f * n / fs);
                        const float y = processDrive (record, state, x);
                        if (n >= 48000)
                            peak = std::max (peak, (double) std::abs (y));
                    }
                    // The largest sample falls a little short of the true peak at higher frequencies.
                    EXPECT_NEAR (20.0 * std::log10 (peak / amplitude),
                                 20.0 * std::log10 (driveMagnitude (record, f, fs)), 0.1);
                }
    }
} // namespace
} // namespace eqkit
