/*
 * Checks smoothers that follow a target in two stages: a linear ramp in the mode's own domain
 * moves rampPoint, and a lag pulls current after it. setTarget starts the ramp, each advance takes
 * one tick with a given coefficient, and the smoother goes idle once it lands on the target; snap
 * jumps there at once. The BandSmoothers tests cover a bank of these, with its starting values and
 * separate fast and slow coefficients.
 */
#include "eqkit/ParamSmoother.h"
#include "eqkit/BandSmoothers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    using Mode = ParamSmoother::Mode;

    TEST (ParamSmoother, RampCapsAndCoefficients)
    {
        struct Case
        {
            double limit, timeConstant, rate;
            std::int32_t interval, ticks;
        };
        // The ramp lasts the shorter of the limit and twice the time constant, counted in
        // intervals: 0.03 * 48000 / 16 = 90, but with a constant of 0.005 it is 0.01 * 48000 / 16
        // = 30. Short or unusable inputs give 1, not 0.
        for (const Case c : { Case{ 0.015, 0.015, 48000.0, 16, 45 },
                              { 0.03, 0.03, 48000.0, 16, 90 },
                              { 0.03, 0.005, 48000.0, 16, 30 }, // twice the time constant is shorter
                              { 0.0, 0.03, 48000.0, 16, 1 },
                              { 0.03, 0.03, 0.5, 16, 1 },
                              { 0.03, 0.03, 48000.0, 0, 1 },
                              { 0.0001, 0.03, 48000.0, 16, 1 },
                              { 0.03, 0.03, 384000.0, 16, 720 } })
            EXPECT_EQ (rampTickLimit (c.limit, c.timeConstant, c.interval, c.rate), c.ticks)
                << c.limit << " s at " << c.rate;

        EXPECT_DOUBLE_EQ (smoothingCoefficient (16, 48000.0, 0.015), 1.0 - std::exp (-16.0 / 720.0));
        // A coefficient of 1 closes the whole gap in one tick; it is the answer when the time
        // constant, rate or interval is unusable.
        EXPECT_EQ (smoothingCoefficient (16, 48000.0, 0.0), 1.0);
        EXPECT_EQ (smoothingCoefficient (16, 0.5, 0.03), 1.0);
        EXPECT_EQ (smoothingCoefficient (0, 48000.0, 0.03), 1.0);
    }

    TEST (ParamSmoother, LogRampPassesTheGeometricMidpointHalfway)
    {
        ParamSmoother s (Mode::log2, 1.0e-6);
        s.setTarget (100.0, 1);
        s.snap();
        EXPECT_TRUE (s.setTarget (10000.0, 40));
        for (int tick = 0; tick < 20; ++tick)
            s.advance (0.5);
        // rampPoint is in log2 units, so half of the 40 ticks lead to the square root of 100 *
        // 10000, which is 1000, while targetValue stays in plain units.
        EXPECT_NEAR (std::exp2 (s.rampPoint), 1000.0, 1.0e-9);
        EXPECT_EQ (s.targetValue, 10000.0);
    }

    TEST (ParamSmoother, EqualTargetChangesNothingAndNaNAlwaysChanges)
    {
        ParamSmoother s (Mode::linear, 1.0e-5);
        EXPECT_TRUE (s.setTarget (3.0, 10));
        const double step = s.rampStep;
        // A repeated target must not restart the ramp: the 4 is ignored and the ten steps stay as
        // planned.
        EXPECT_FALSE (s.setTarget (3.0, 4));
        EXPECT_EQ (s.rampStep, step);
        EXPECT_EQ (s.rampStepsLeft, 10);
        EXPECT_TRUE (s.active);

        ParamSmoother idle (Mode::linear, 1.0e-5);
        EXPECT_FALSE (idle.setTarget (0.0, 10));
        EXPECT_FALSE (idle.active);

        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN compares unequal even to itself, so the equal-target shortcut can't apply.
        EXPECT_TRUE (idle.setTarget (nan, 1));
        EXPECT_TRUE (idle.setTarget (nan, 1));
    }

    TEST (ParamSmoother, OneTickRampWithFullCoefficientSettlesOnTheNextTicks)
    {
        ParamSmoother s (Mode::linear, 1.0e-5);
        // A one-step ramp puts rampPoint on the target at once. The first advance moves current
        // there, and the second finds nothing left to move and goes idle.
        s.setTarget (2.0, 1);
        EXPECT_EQ (s.rampPoint, 2.0);
        EXPECT_TRUE (s.active);
        EXPECT_TRUE (s.advance (1.0));
        EXPECT_EQ (s.current, 2.0);
        EXPECT_FALSE (s.advance (1.0)) << "already there: snaps without a change";
        EXPECT_FALSE (s.active);
        EXPECT_FALSE (s.advance (1.0));
    }

    TEST (ParamSmoother, RampEndRunsTheSettleTestOnTheSameTick)
    {
        // A ramp within epsilon: the last ramp tick snaps at once instead of lagging one more.
        ParamSmoother near (Mode::linear, 1.0e-5);
        // The whole move is smaller than epsilon, yet the first three ticks keep ramping: the
        // settle test waits for the ramp to end.
        near.setTarget (4.0e-6, 4);
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE (near.advance (1.0));
        EXPECT_TRUE (near.advance (1.0)) << "target and current differed";
        EXPECT_FALSE (near.active);
        EXPECT_EQ (near.value, 4.0e-6);

        // Beyond epsilon the last ramp tick still lags, and the next one settles.
        ParamSmoother far (Mode::linear, 1.0e-5);
        // Steps of 1.0 leave current at 3 before the last ramp tick. The gap of 1 is far above
        // epsilon, so that tick lags to 4 and the smoother stays active.
        far.setTarget (4.0, 4);
        for (int tick = 0; tick < 3; ++tick)
            far.advance (1.0);
        EXPECT_EQ (far.current, 3.0);
        EXPECT_TRUE (far.advance (1.0));
        EXPECT_EQ (far.current, 4.0);
        EXPECT_TRUE (far.active);
        EXPECT_FALSE (far.advance (1.0));
        EXPECT_FALSE (far.active);
    }

    TEST (ParamSmoother, LagSettlesExactlyOnTheTarget)
    {
        ParamSmoother s (Mode::ln, 1.0e-6);
        s.setTarget (0.707, 1);
        s.snap();
        s.setTarget (4.0, 10);
        int ticks = 0;
        // The tick limit turns a lag that fails to settle into a failed check instead of an
        // endless loop.
        while (s.advance (0.2) && ticks < 10000)
            ++ticks;
        EXPECT_LT (ticks, 10000);
        EXPECT_EQ (s.value, 4.0) << "the target value itself, not exp (ln 4)";
        EXPECT_EQ (s.current, std::log (4.0));
    }

    TEST (BandSmoothers, FreshBankIdleWithWeightsAtOne)
    {
        BandSmoothers bank;
        EXPECT_TRUE (bank.allIdle());
        EXPECT_EQ (bank[BandSmoothers::firstWeight].value, 1.0);
        EXPECT_EQ (bank[BandSmoothers::secondWeight].value, 1.0);
        EXPECT_EQ (bank[BandSmoothers::gain].value, 0.0);
        EXPECT_EQ (bank[BandSmoothers::frequency].mode, ParamSmoother::Mode::log2);
        EXPECT_EQ (bank[BandSmoothers::q].mode, ParamSmoother::Mode::ln);
        EXPECT_FALSE (bank[BandSmoothers::firstWeight].setTarget (1.0, 90));
        EXPECT_TRUE (bank.allIdle());
    }

    TEST (BandSmoothers, FastAndSlowCoefficientsAndSnap)
    {
        BandSmoothers bank;
        // Setting and snapping first gives the frequency a start of 1000. In the single tick below
        // it covers the whole way to 2000, while the gain covers a quarter of its way from 0 to 1.
        bank[BandSmoothers::frequency].setTarget (1000.0, 1);
        bank[BandSmoothers::frequency].snap();
        bank[BandSmoothers::frequency].setTarget (2000.0, 1);
        bank[BandSmoothers::gain].setTarget (1.0, 1);
        EXPECT_FALSE (bank.allIdle());
        EXPECT_TRUE (bank.advanceAll (1.0, 0.25));
        EXPECT_DOUBLE_EQ (bank[BandSmoothers::frequency].value, 2000.0) << "fast coefficient 1";
        EXPECT_DOUBLE_EQ (bank[BandSmoothers::gain].value, 0.25) << "slow coefficient";
        bank.snapAll();
        EXPECT_TRUE (bank.allIdle());
        EXPECT_EQ (bank[BandSmoothers::gain].value, 1.0);
    }
} // namespace
} // namespace eqkit
