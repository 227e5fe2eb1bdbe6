/*
 * Exercises a glide that runs from window[1] to window[2] over a prepared number of values, with
 * the outer two entries shaping the slopes. Order matters: setRange sets limits and tolerance, the
 * window is filled next, prepare turns it into a segment, and nextValue then steps through it.
 */
#include "chain/GlideSegment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace shaper
{
namespace
{
    TEST (GlideSegment, AFlatSideGivesAZeroSlopeAndTheGlideStaysFlat)
    {
        GlideSegment glide;
        glide.setRange (0.0f, 1.0f, 0.01f);
        const float window[] = { 0.0f, 1.0f, 1.0f, 1.0f };
        std::copy (std::begin (window), std::end (window), glide.window);

        // A plain central slope here would be (1 - 0) / 2 = 0.5; the flat right side forces it to
        // 0.
        EXPECT_DOUBLE_EQ (glide.slopeAt (1), 0.0);
        EXPECT_DOUBLE_EQ (glide.slopeAt (2), 0.0);

        glide.prepare (16);
        // Twenty reads of a 16-value segment also cover the hold after its end.
        for (int n = 0; n < 20; ++n)
            ASSERT_FLOAT_EQ (glide.nextValue(), 1.0f);
    }

    TEST (GlideSegment, ZeroLengthHoldsTheStartValue)
    {
        GlideSegment glide;
        glide.setRange (-1.0f, 1.0f, 0.0f);
        glide.fill (0.2f);
        glide.shiftIn (0.8f);
        glide.shiftIn (0.9f);
        glide.prepare (0);

        // The window is now 0.2, 0.2, 0.8, 0.9, so the start is 0.2 and the target 0.8, which a
        // zero length never moves towards.
        EXPECT_EQ (glide.step, 0.0);
        for (int n = 0; n < 5; ++n)
            EXPECT_FLOAT_EQ (glide.nextValue(), 0.2f);
    }

    TEST (GlideSegment, PlaysFromTheMiddlePairOverTheSegment)
    {
        GlideSegment glide;
        glide.setRange (0.0f, 10.0f, 1.0f); // a generous tolerance: plain central slopes
        const float window[] = { 1.0f, 2.0f, 3.0f, 4.0f };
        std::copy (std::begin (window), std::end (window), glide.window);
        glide.prepare (4);

        // A straight run of values is played as a straight line.
        const float expected[] = { 2.25f, 2.5f, 2.75f, 3.0f, 3.0f };
        // The first read is already one step in: 2 + 1/4 = 2.25. The fourth reaches 3 and the
        // fifth holds it.
        for (const float v : expected)
            EXPECT_NEAR (glide.nextValue(), v, 1e-6f);
    }

    TEST (GlideSegment, NeverOvershootsWithoutTolerance)
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> values (-1.0f, 1.0f);
        GlideSegment glide;
        glide.setRange (-1.0f, 1.0f, 0.0f);

        for (int trial = 0; trial < 2000; ++trial)
        {
            for (auto& v : glide.window)
                v = values (random);
            glide.prepare (32);
            const float lo = std::min (glide.window[1], glide.window[2]);
            const float hi = std::max (glide.window[1], glide.window[2]);
            for (int n = 0; n < 32; ++n)
            {
                const float v = glide.nextValue();
                ASSERT_GE (v, lo - 1e-6f) << trial;
                ASSERT_LE (v, hi + 1e-6f) << trial;
            }
        }
    }

    TEST (GlideSegment, ClampsToItsRange)
    {
        GlideSegment glide;
        glide.setRange (0.0f, 0.5f, 1.0f);
        const float window[] = { 0.0f, 0.2f, 0.9f, 0.9f };
        std::copy (std::begin (window), std::end (window), glide.window);
        // The target 0.9 lies above the upper limit 0.5, so the rising glide has to be cut off.
        glide.prepare (8);
        for (int n = 0; n < 8; ++n)
            EXPECT_LE (glide.nextValue(), 0.5f);

        // An empty range has a unit span for the smoothness test.
        glide.setRange (1.0f, 1.0f, 0.0f);
        EXPECT_FLOAT_EQ (glide.span, 1.0f);
    }
} // namespace
} // namespace shaper
