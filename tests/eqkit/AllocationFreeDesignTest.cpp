/*
 * Runs the filter design functions under a ScopedAllocationGuard and expects it to count no heap
 * allocation. The loops go through the kinds 0 to 16 with ordinary and invalid inputs, so that
 * both the normal paths and the fallbacks are entered. Results are added to a volatile sink, which
 * keeps the calls from being optimised away; their values are not checked here.
 */
#include "eqkit/BandParams.h"
#include "eqkit/DirectDesigns.h"
#include "eqkit/DriveFilter.h"
#include "eqkit/FittedDesign.h"
#include "eqkit/SectionPlan.h"
#include "eqkit/TypeLimits.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace eqkit
{
namespace
{
    using shaper::test::ScopedAllocationGuard;

    constexpr double fs = 48000.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr DesignMode modes[] = { DesignMode::direct, DesignMode::matched, DesignMode::fit12, DesignMode::fit24 };

    // The designs run on the audio thread at control rate: none may allocate, whichever path it
    // takes, the fallbacks to the direct design included.
    TEST (AllocationFreeDesign, SectionDesignsInEveryModeAndKind)
    {
        // Built before the guard, so that only the design calls are counted.
        const FitGrid empty;
        volatile float sink = 0.0f;
        ScopedAllocationGuard guard;
        // Four modes, 17 kinds, four Q values and three gains make 816 combinations, a quarter of
        // them with a NaN Q.
        for (const auto mode : modes)
            for (int kind = 0; kind <= 16; ++kind)
                for (const double q : { 0.7071, 0.72, 4.0, nan })
                    for (const double gain : { -12.0, 0.0, 12.0 })
                    {
                        SectionSpec spec;
                        spec.freq = 1000.0;
                        spec.q = q;
                        spec.gainDb = gain;
                        spec.mix = 0.5;
                        spec.halfOrderMorph = 0.5;
                        spec.outScale = 0.5;
                        sink = sink + designSection (spec, mode, kind, fs).c3;
                        sink = sink + designCoeffs (mode, kind, 30.0, q, gain, 0.0).c4;
                        // Here the frequency is NaN as well, which the direct design must handle
                        // without allocating.
                        sink = sink + designDirect (kind, nan, q, gain, fs).c0;
                        // An empty grid makes the fit fail and fall back.
                        sink =
                            sink + designFitted (mode, &empty, kind == lowPassKind, kind, 1000.0, 0.7071, gain, fs).c3;
                    }
        EXPECT_EQ (guard.count(), 0u);
    }

    TEST (AllocationFreeDesign, PlansDirectDesignsAndResponses)
    {
        volatile double sink = 0.0;
        ScopedAllocationGuard guard;
        // The slopes include 0 and values between the multiples of 6, as well as a very steep 200,
        // so plans of different shapes are built.
        for (int kind = 0; kind <= 16; ++kind)
            for (const double slope : { 0.0, 6.0, 15.0, 18.0, 30.0, 200.0 })
            {
                SectionPlan plan;
                plan.build (kind, 1000.0, 0.7071, 12.0, slope, fs, 6);
                sink = sink + plan.measuredSlope + planResponseDb (plan, kind, 2000.0);
                // The remainder takes the first argument through 0, 1 and 2 as the kinds go by.
                sink = sink + sectionMagnitudeDb (kind % 3, designOnePoleSection (kind, 1000.0, 6.0, fs), 500.0, fs);
                sink = sink + sectionMagnitudeDb (1, designBiquadSection (kind, 1000.0, 1.0, 6.0, fs), 500.0, fs);
            }
        EXPECT_EQ (guard.count(), 0u);
    }

    TEST (AllocationFreeDesign, DriveFiltersLimitsAndFormants)
    {
        volatile double sink = 0.0;
        BandParams band;
        // The type stays at its default of 0, but a full blend is past the midpoint, so the band's
        // effective type is 15.
        band.blendtype = 15;
        band.blend = 1.0f;
        ScopedAllocationGuard guard;
        for (const int mode : { 0, 1, 2 })
        {
            const auto record = designDriveFilter (mode, 1000.0, 4.0, 12.0, 3.0, fs);
            DriveFilterState state;
            // The alternating input gives the filter a history, so driveRingOut below starts from
            // a used state rather than a fresh one.
            for (int n = 0; n < 64; ++n)
                sink = sink + processDrive (record, state, n % 2 == 0 ? 0.5f : -0.5f);
            sink = sink + driveRingOut (record, state) + driveMagnitude (record, 800.0, fs);
            sink = sink + (driveRecordsEqual (record, record) ? 1.0 : 0.0);
        }
        sink = sink + typeLimitsForBand (band, fs).qMax + typeLimitsAt (14, fs).freqMax;
        sink = sink + vowelFormants (0.3, 0.6, 800.0, 1.0, fs, VowelOptions{}).bandwidthHz[2];
        // A NaN sample rate goes through the clamping too, which has to replace it without
        // touching the heap.
        sink = sink + effectiveBandParams (band, nan).freq + (double) effectiveType (0, 15, 0.5f);
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace eqkit
