/*
 * Tests moving one filter section into another by an amount from 0 to 1. The ends are designed as
 * coefficients, morphSection moves between them along a MorphPath, and the results are decoded
 * into gains, cutoff and damping so that the shape in between can be checked. fadeSection is
 * tested as the counterpart that moves a section to or from the identity. The tests also fix what
 * happens when an end has no point form or the path has an unusable count.
 */
#include "eqkit/SectionMorph.h"
#include "eqkit/SectionDesign.h"
#include "eqkit/SectionPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;

    // The -99 fill makes a failed decode stand out in the later checks. EXPECT_TRUE is used
    // because the ASSERT macros return without a value and so cannot be used in a function that
    // returns one.
    SectionPoint decoded (const SectionCoefficients& c)
    {
        SectionPoint p{ -99.0, -99.0, -99.0, -99.0, -99.0 };
        EXPECT_TRUE (decodeSection (c, p));
        return p;
    }

    // EXPECT_FLOAT_EQ allows four units in the last place, which leaves room for rounding when a
    // section goes to a point and back.
    void expectSame (const SectionCoefficients& a, const SectionCoefficients& b)
    {
        EXPECT_FLOAT_EQ (a.c0, b.c0);
        EXPECT_FLOAT_EQ (a.c1, b.c1);
        EXPECT_FLOAT_EQ (a.c2, b.c2);
        EXPECT_FLOAT_EQ (a.c3, b.c3);
        EXPECT_FLOAT_EQ (a.c4, b.c4);
        EXPECT_FLOAT_EQ (a.c5, b.c5);
    }

    // Gives the cutoff as the prewarped g = tan (pi hz / fs) and the damping as k = 1 / Q. For
    // 1000 Hz and Q 2 that is g of about 0.0655 and k = 0.5.
    MorphMiddle middleAt (double hz, double q)
    {
        return { std::tan (M_PI * hz / fs), 1.0 / q };
    }

    TEST (SectionMorph, EqualEndsStayPutAtEveryAmount)
    {
        const MorphPath straight;
        for (const auto& section :
             { designDirect (lowPassKind, 500.0, 0.7071, 0.0, fs), designDirect (bellKind, 3000.0, 4.0, 9.0, fs) })
            for (const double b : { 0.0, 0.1, 0.5, 0.9, 1.0 })
                expectSame (morphSection (straight, section, section, false, false, middleAt (1000.0, 1.0), b),
                            section);
    }

    TEST (SectionMorph, StraightPathIsThePointLerp)
    {
        const auto start = designDirect (bellKind, 200.0, 1.0, 12.0, fs);
        const auto end = designDirect (lowShelfKind, 2000.0, 0.7071, -6.0, fs);
        // The expected value never involves the middle, so a straight path must ignore the 600 Hz
        // and Q 0.8 passed to morphSection below.
        const auto expected = encodeSection (lerpSectionPoint (decoded (start), decoded (end), 0.3));
        expectSame (morphSection (MorphPath{}, start, end, true, false, middleAt (600.0, 0.8), 0.3), expected);
    }

    // A low pass and a high pass at the same cutoff and Q pass a band-pass shape halfway, as the
    // five-point path is symmetric: the section peaks at Q there and cuts both ends.
    TEST (SectionMorph, LowPassToHighPassPassesTheBandPassShapeHalfway)
    {
        const double q = 2.0;
        const auto start = designDirect (lowPassKind, 1000.0, q, 0.0, fs);
        const auto end = designDirect (highPassKind, 1000.0, q, 0.0, fs);
        const auto path = morphPathFor (lowPassKind, highPassKind, 0.0, q);
        ASSERT_EQ (path.count, 5);
        const auto half = morphSection (path, start, end, false, false, middleAt (1000.0, q), 0.5);
        const auto p = decoded (half);
        EXPECT_NEAR (p.high, 0.0, 1.0e-6);
        EXPECT_NEAR (p.centre, q, 1.0e-4);
        EXPECT_NEAR (p.low, 0.0, 1.0e-6);
        EXPECT_NEAR (sectionMagnitudeDb (0, half, 1000.0, fs), 20.0 * std::log10 (q), 0.01);
        // Below the cutoff the band-pass falls in proportion to frequency: at 20 Hz it is about 20
        // / 1000 = 0.02, or -34 dB.
        EXPECT_LT (sectionMagnitudeDb (0, half, 20.0, fs), -30.0);
        EXPECT_LT (sectionMagnitudeDb (0, half, 23000.0, fs), -30.0);

        // A quarter of the way the section is at or beyond the unity-centre low pass.
        const auto quarter = decoded (morphSection (path, start, end, false, false, middleAt (1000.0, q), 0.25));
        EXPECT_NEAR (quarter.high, 0.0, 1.0e-6);
        // This is the straight line from centre 1, low 1 to centre q, low 0. With q = 2, a centre
        // of 1.5 must come with a low gain of 0.5.
        EXPECT_NEAR (quarter.low, 1.0 - (quarter.centre - 1.0) / (q - 1.0), 1.0e-4);
    }

    TEST (SectionMorph, BellDampingComesFromTheBellEnd)
    {
        // Bell -> LowPass with negative gain at Q 2: 0/1 then 7/2. The second waypoint takes the
        // bell's damping; both waypoints sit on the path, so some amount reaches k of the bell.
        const auto bell = designDirect (bellKind, 1000.0, 2.0, -12.0, fs);
        const auto lowPass = designDirect (lowPassKind, 1000.0, 0.5, 0.0, fs);
        const auto path = morphPathFor (bellKind, lowPassKind, -12.0, 2.0);
        ASSERT_EQ (path.count, 4);
        const double bellK = decoded (bell).k;
        bool metBellDampingAtTheLowPassShape = false;
        // The amount at which the waypoint is reached is not known here, so the sweep tries 0.0005
        // to 0.9995 in steps of 0.0005 and needs just one hit.
        for (int i = 1; i < 2000; ++i)
        {
            const auto p =
                decoded (morphSection (path, bell, lowPass, true, false, middleAt (1000.0, 0.3), i / 2000.0));
            // Picks out amounts near the low pass with unity centre (high 0, centre 1, low 1). The
            // middle's own damping is 1 / 0.3, about 3.33, so a damping taken from there would not
            // be the bell's.
            if (std::abs (p.high) < 0.01 && std::abs (p.centre - 1.0) < 0.01 && std::abs (p.low - 1.0) < 0.01)
                metBellDampingAtTheLowPassShape |= std::abs (p.k - bellK) < 0.02;
        }
        EXPECT_TRUE (metBellDampingAtTheLowPassShape);
    }

    TEST (SectionMorph, UndecodableEndsSwitchAtHalf)
    {
        // c1 = 0 gives g = c1 / c0 = 0, so there is no cutoff to interpolate from. The result is
        // then one end unchanged: the start below 0.5, the end from 0.5 on.
        const SectionCoefficients broken{ 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f };
        const auto good = designDirect (bellKind, 1000.0, 1.0, 6.0, fs);
        const MorphPath path = morphPathFor (bellKind, lowShelfKind, 6.0, 1.0);
        expectSame (morphSection (path, broken, good, true, false, middleAt (1000.0, 1.0), 0.49), broken);
        expectSame (morphSection (path, broken, good, true, false, middleAt (1000.0, 1.0), 0.5), good);
        expectSame (morphSection (path, good, broken, true, false, middleAt (1000.0, 1.0), 0.49), good);
        expectSame (fadeSection (broken, good, true, 0.49), broken);
        expectSame (fadeSection (broken, good, true, 0.5), good);
        expectSame (fadeSection (good, broken, false, 0.7), broken);
    }

    TEST (SectionMorph, BadPathCountsCountAsStraight)
    {
        const auto start = designDirect (lowPassKind, 1000.0, 2.0, 0.0, fs);
        const auto end = designDirect (highPassKind, 1000.0, 2.0, 0.0, fs);
        auto path = morphPathFor (lowPassKind, highPassKind, 0.0, 2.0);
        const auto straight = morphSection (MorphPath{}, start, end, false, false, middleAt (1000.0, 2.0), 0.5);
        // Only the count is changed and the waypoints stay filled in. The straight path gives high
        // and low gains of 0.5 at halfway where the five-point path gives 0, so a bad count that
        // was still followed would show.
        for (const int count : { -3, 0, 1, 9 })
        {
            path.count = count;
            expectSame (morphSection (path, start, end, false, false, middleAt (1000.0, 2.0), 0.5), straight);
        }
    }

    TEST (SectionMorph, FadesMoveTheGainsToAndFromUnity)
    {
        const auto lowPass = designDirect (lowPassKind, 800.0, 0.7071, 0.0, fs);
        const SectionCoefficients identity;
        // The low pass has gains 0, 0, 1 and the identity 1, 1, 1, so a quarter of the way out
        // high and centre read 0.25. Cutoff stays at the low pass's, as the identity has none. The
        // flag is true here because the section being faded is the start.
        const auto out = decoded (fadeSection (lowPass, identity, true, 0.25));
        EXPECT_NEAR (out.high, 0.25, 1.0e-6);
        EXPECT_NEAR (out.centre, 0.25, 1.0e-5);
        EXPECT_NEAR (out.low, 1.0, 1.0e-6);
        EXPECT_NEAR (out.g, decoded (lowPass).g, 1.0e-9);

        const auto in = decoded (fadeSection (identity, lowPass, false, 0.25));
        EXPECT_NEAR (in.high, 0.75, 1.0e-6);
        EXPECT_NEAR (in.centre, 0.75, 1.0e-5);
        EXPECT_NEAR (in.low, 1.0, 1.0e-6);

        expectSame (fadeSection (lowPass, identity, true, 0.0), lowPass);
        // The identity has c0 = 1 and c1 = 0, which no point with the low pass's positive cutoff
        // encodes to, so the full fade must hand back the end itself.
        expectSame (fadeSection (lowPass, identity, true, 1.0), identity);
    }
} // namespace
} // namespace eqkit
