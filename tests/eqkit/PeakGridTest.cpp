/*
 * Checks the search for the highest dB value of a filter model multiplied by a pair of bells with
 * adjustable gains. A fixture holds the model, the pair and the grid, and one wrapper passes them
 * to peakResponseDb. The grid carries the frequency spacing in and afterwards holds the window,
 * the computed flags and the cached model values, which the tests read back. Sections must be set
 * before the first search, because later searches reuse the cached values instead of evaluating
 * the model again.
 */
#include "eqkit/PeakGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace eqkit
{
namespace
{
    // A formant pair at 500 and 700 Hz (bells 0 and 2) in an otherwise empty model, and the grid
    // the solve places on it.
    struct PairSearch
    {
        VowelModel model;
        FormantPair pair{ 0, 2, 1.0, 1.0 };
        PeakGrid grid;

        PairSearch()
        {
            for (int i = 0; i < VowelModel::numSections; ++i)
            {
                // freqQ stores the frequencies in its first numSections entries and the Qs in the
                // following numSections.
                model.freqQ[(size_t) i] = 1000.0;
                model.freqQ[(size_t) (VowelModel::numSections + i)] = 1.0;
            }
            setSection (0, 500.0, 4.0, 0.0);
            setSection (2, 700.0, 4.0, 0.0);
            grid.centre = std::log (500.0);
            grid.fineStep = std::log (700.0 / 500.0) / 4.0;
            // The coarse step has a floor of 1/24 octave, 0.029 in natural log. For this pair the
            // fine step is ln(1.4) / 4 = 0.084, above the floor, so both steps are equal.
            grid.coarseStep = std::max (grid.fineStep, std::log (2.0) / 24.0);
        }

        void setSection (int i, double hz, double q, double gainDb)
        {
            model.freqQ[(size_t) i] = hz;
            model.freqQ[(size_t) (VowelModel::numSections + i)] = q;
            // The factor is the square root of the linear gain: 12 dB gives 10^0.3 = 1.995, whose
            // square 3.98 is 12 dB. Unity is written as an exact 1.0.
            model.gainFactor[(size_t) i] = gainDb == 0.0 ? 1.0 : std::pow (10.0, gainDb / 40.0);
        }

        // The offset in dB shifts both gains before they are clamped. The call updates the grid,
        // so successive calls on one fixture share its cache.
        double peak (double gainA, double gainB, double offset)
        {
            return peakResponseDb (gainA, gainB, offset, model, pair, grid);
        }

        // The exact response with the pair at the given gains.
        double exactDb (double gainA, double gainB, double hz) const
        {
            // Working on a copy leaves the fixture's pair as the search will see it. Both
            // magnitudes are squared, hence 10 log10 of their product.
            FormantPair p = pair;
            p.gainFactorA = std::pow (10.0, gainA / 40.0);
            p.gainFactorB = std::pow (10.0, gainB / 40.0);
            return 10.0 * std::log10 (p.magnitudeSq (model, hz) * model.magnitudeSq (hz));
        }
    };

    TEST (PeakGrid, IndexesRunFineBetweenTheBreakpointsAndCoarseOutside)
    {
        PairSearch s;
        EXPECT_NEAR (s.grid.logFrequency (9), std::log (500.0), 1.0e-12);
        EXPECT_NEAR (s.grid.logFrequency (13), std::log (700.0), 1.0e-12);
        for (int k = 1; k < PeakGrid::numPoints; ++k)
        {
            const double step = s.grid.logFrequency (k) - s.grid.logFrequency (k - 1);
            // The step into index k is fine for k = 9 to 14, so the breakpoints are indexes 8 and
            // 14, one fine step outside the pair at 9 and 13.
            EXPECT_NEAR (step, k <= 8 || k > 14 ? s.grid.coarseStep : s.grid.fineStep, 1.0e-12) << k;
        }
        // Two bells at one frequency give a fine step of log(1) / 4 = 0. With both breakpoints on
        // index 9 the neighbours are still one coarse step away, so grid points do not coincide.
        s.grid.fineStep = 0.0;
        s.grid.lo = s.grid.hi = 9;
        EXPECT_NEAR (s.grid.logFrequency (8), std::log (500.0) - s.grid.coarseStep, 1.0e-12);
        EXPECT_NEAR (s.grid.logFrequency (10), std::log (500.0) + s.grid.coarseStep, 1.0e-12);
    }

    TEST (PeakGrid, PairGainsClampAtThirtyDb)
    {
        PairSearch s;
        // 20 + 50 and 25 + 50 both clamp to 30. On the next line -80 and -75 clamp to -30, while
        // an offset of 4 gives 24 and 29, which stay free.
        EXPECT_DOUBLE_EQ (s.peak (20.0, 25.0, 50.0), s.peak (30.0, 30.0, 0.0));
        EXPECT_DOUBLE_EQ (s.peak (20.0, 25.0, -100.0), s.peak (-30.0, -30.0, 0.0));
        EXPECT_GT (s.peak (20.0, 25.0, 4.0), s.peak (20.0, 25.0, 0.0));
    }

    TEST (PeakGrid, RefinesThePeakBetweenGridPoints)
    {
        PairSearch s;
        s.setSection (1, 565.0, 6.0, 9.0); // a narrow bump between grid points 10 and 11
        const double found = s.peak (3.0, 2.0, 0.0);
        double dense = -1.0e9;
        // The reference is a log-spaced scan from 300 to 1000 Hz, fine enough to stand for the
        // true maximum; i = 10000 lands on 547.7 Hz.
        for (int i = 0; i <= 20000; ++i)
            dense = std::max (dense, s.exactDb (3.0, 2.0, 300.0 * std::pow (1000.0 / 300.0, i / 20000.0)));
        double gridBest = -1.0e9;
        for (int k = 0; k < PeakGrid::numPoints; ++k)
            if (s.grid.computed[(size_t) k])
                gridBest = std::max (gridBest, s.exactDb (3.0, 2.0, s.grid.freqHz[(size_t) k]));
        EXPECT_NEAR (found, dense, 0.01);
        // The best grid point misses the peak by over 0.3 dB, so the search can only come within
        // 0.01 dB by refining between points.
        EXPECT_LT (gridBest, dense - 0.3);
    }

    TEST (PeakGrid, AMaximumAtTheLeftEndGrowsTheWindowUntilTheRiseStops)
    {
        PairSearch s;
        s.setSection (1, 300.0, 2.0, 12.0); // a broad bump below the window, the pair left flat
        const double found = s.peak (0.0, 0.0, 0.0);
        const int start = s.grid.windowStart;
        // These bounds also keep the start + 1 and start - 1 accesses below inside the grid.
        ASSERT_GT (start, 0);
        ASSERT_LT (start, 8);
        EXPECT_EQ (s.grid.windowEnd, 14);
        const auto gridDb = [&] (int k) { return s.exactDb (0.0, 0.0, std::exp (s.grid.logFrequency (k))); };
        // Rising all the way from the window's old left end to the new maximum, then falling once.
        EXPECT_LE (gridDb (start), gridDb (start + 1));
        for (int k = start + 2; k <= 8; ++k)
            EXPECT_LT (gridDb (k), gridDb (k - 1)) << k;
        // Growth stops at the first point that no longer rises, so the next one out is not
        // evaluated. Index 3 lies at 301.8 Hz, close to the bump's centre.
        EXPECT_FALSE (s.grid.computed[(size_t) start - 1]);
        EXPECT_NEAR (found, 12.0, 0.01);
    }

    TEST (PeakGrid, AMonotoneResponseGivesItsBestGridValue)
    {
        PairSearch s;
        s.setSection (VowelModel::highShelfSection, 20000.0, 0.7071, 12.0);
        const double found = s.peak (0.0, 0.0, 0.0);
        EXPECT_EQ (s.grid.windowEnd, PeakGrid::numPoints - 1);
        EXPECT_EQ (s.grid.windowStart, 8);
        // With no interior maximum there is nothing to refine, and the flat pair contributes a
        // factor of 1, so the result is exactly the cached model value at the last index.
        EXPECT_DOUBLE_EQ (found, 10.0 * std::log10 (s.grid.modelSq[PeakGrid::numPoints - 1]));
    }

    TEST (PeakGrid, ASectionAtUnityGainContributesNothing)
    {
        PairSearch a, b;
        a.setSection (3, 600.0, 8.0, 0.0);
        // The two sections differ widely in frequency and Q, so equal peaks show that neither
        // value matters at 0 dB.
        b.setSection (3, 40.0, 0.1, 0.0);
        EXPECT_EQ (a.model.gainFactor[3], 1.0);
        for (const double hz : { 100.0, 600.0, 5000.0 })
            EXPECT_EQ (a.model.magnitudeSq (hz), 1.0);
        EXPECT_DOUBLE_EQ (a.peak (9.0, 3.0, 0.0), b.peak (9.0, 3.0, 0.0));
    }

    TEST (PeakGrid, TheModelIsEvaluatedOncePerIndexAcrossOffsets)
    {
        PairSearch s;
        s.setSection (1, 590.0, 2.0, -9.0);
        s.setSection (VowelModel::lowShelfSection, 300.0, 0.7071, -10.0);
        for (const double offset : { 0.0, -20.0, 7.5, 30.0, -3.0 })
            s.peak (6.0, 10.0, offset);
        const int computed = (int) std::count (s.grid.computed.begin(), s.grid.computed.end(), true);
        // The offset changes just the pair, so moving the window between offsets adds model
        // evaluations for new indexes alone.
        EXPECT_EQ (s.grid.modelEvaluations, computed);
        for (const double offset : { 0.0, -20.0, 7.5, 30.0, -3.0 })
            s.peak (6.0, 10.0, offset);
        EXPECT_EQ (s.grid.modelEvaluations, computed);
    }
} // namespace
} // namespace eqkit
