/*
 * Checks the matrices that turn a left/right pair into a stage's basis and back, and those that
 * join two neighbouring stages. Whole angles at spread 0.5 are compared exactly with table values,
 * computed bases within a tolerance or against their formula. Each basis comes fresh from basisAt,
 * so no result depends on an earlier refresh.
 */
#include "engine/StereoBasis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace shaper
{
namespace
{
    // Gives the four matrix entries as one comparable value, leaving the identity flag to be
    // checked separately.
    std::array<float, 4> entries (const StereoBoundary& m)
    {
        return { m.m0, m.m1, m.m2, m.m3 };
    }

    StageBasis basisAt (float angle, float spread, bool gliding = false)
    {
        StageBasis basis;
        basis.refresh (angle, spread, gliding);
        return basis;
    }

    // Positions repeat after 8, so 8 and 7.99995 both give position 0. An angle 0.00005 off a
    // whole number still takes the table entry, without rounding error in its matrix.
    TEST (StereoBasis, WholeAnglesComeFromTheExactTable)
    {
        struct Case
        {
            float angle;
            bool gliding;
            int position;
            std::array<float, 4> encode;
        };
        const Case cases[] = {
            { 0.0f, false, 0, { 1.0f, 0.0f, 0.0f, 1.0f } },     { 1.0f, false, 1, { 0.5f, 0.5f, -0.5f, 0.5f } },
            { 2.0f, false, 2, { 0.0f, 1.0f, -1.0f, 0.0f } },    { 8.0f, false, 0, { 1.0f, 0.0f, 0.0f, 1.0f } },
            { 7.99995f, false, 0, { 1.0f, 0.0f, 0.0f, 1.0f } }, { 4.00005f, false, 4, { -1.0f, 0.0f, 0.0f, -1.0f } },
        };
        for (const auto& c : cases)
        {
            const auto basis = basisAt (c.angle, 0.5f, c.gliding);
            EXPECT_EQ (basis.wholePosition, c.position) << c.angle;
            EXPECT_EQ (entries (basis.encode), c.encode) << c.angle;
            // Position 0 alone leaves the pair unchanged, so the flag must be set there and
            // nowhere else.
            EXPECT_EQ (basis.encode.identity, c.position == 0) << c.angle;
        }

        // A running angle glide, an angle off the grid or a spread off 0.5 computes the matrices.
        EXPECT_EQ (basisAt (2.0f, 0.5f, true).wholePosition, -1);
        // A position of -1 marks matrices that did not come from the table.
        EXPECT_EQ (basisAt (1.5f, 0.5f).wholePosition, -1);
        EXPECT_EQ (basisAt (1.0f, 0.5001f).wholePosition, -1);
    }

    TEST (StereoBasis, AngleTwoShowsTheStageRightAndMinusLeft)
    {
        const auto basis = basisAt (2.0f, 0.5f);
        float l = 0.25f, r = -0.75f;
        basis.encode.apply (l, r);
        EXPECT_EQ (l, -0.75f);
        EXPECT_EQ (r, -0.25f);
        basis.decode.apply (l, r);
        EXPECT_EQ (l, 0.25f);
        EXPECT_EQ (r, -0.75f);
    }

    // Exact comparison works because the inputs and table entries are short binary fractions. At
    // position 1 the pair becomes (-0.125, -0.5), and decoding gives -0.125 + 0.5 = 0.375 and
    // -0.125 - 0.5 = -0.625.
    TEST (StereoBasis, EncodeThenDecodeRestoresThePairAtEveryWholePosition)
    {
        for (int position = 0; position <= 8; ++position)
        {
            const auto basis = basisAt ((float) position, 0.5f);
            float l = 0.375f, r = -0.625f;
            basis.encode.apply (l, r);
            basis.decode.apply (l, r);
            EXPECT_EQ (l, 0.375f) << position;
            EXPECT_EQ (r, -0.625f) << position;
        }
    }

    TEST (StereoBasis, ComputedBasesInvertAndFollowTheirFormula)
    {
        struct Case
        {
            float angle, spread;
        };
        for (const auto& c : { Case{ 0.5f, 0.5f }, Case{ 1.0f, 0.5001f }, Case{ 3.3f, 0.2f }, Case{ 6.1f, 0.9f } })
        {
            const auto basis = basisAt (c.angle, c.spread);
            float l = 0.3f, r = -0.6f;
            basis.encode.apply (l, r);
            basis.decode.apply (l, r);
            // Computed matrices go through sines, cosines and divisions, so the round trip is only
            // close.
            EXPECT_NEAR (l, 0.3f, 1.0e-5f) << c.angle << " " << c.spread;
            EXPECT_NEAR (r, -0.6f, 1.0e-5f) << c.angle << " " << c.spread;
        }

        // Spread 0.5001 takes the spread formula: each channel turned by its own angle.
        const float t = 0.7853982f, p = 0.0001f * 1.2217305f;
        // The divisor keeps the computed basis near the table: here cos(2t) is about 0 and sin(2t)
        // about 1, so u is close to the square root of 2 and m0 close to 0.5, the table's entry
        // for angle 1.
        const float u = std::sqrt (1.0f - std::sin (2.0f * p) * std::cos (2.0f * t) +
                                   std::pow (std::sin (2.0f * t) * std::cos (2.0f * p), 2.0f));
        const auto spread = basisAt (1.0f, 0.5001f);
        EXPECT_FLOAT_EQ (spread.encode.m0, std::cos (t - p) / u);
        EXPECT_FLOAT_EQ (spread.encode.m2, -std::sin (t + p) / u);
        EXPECT_NE (spread.encode.m0, spread.encode.m3);
        // The pure rotation at 0.5 has equal diagonal entries.
        const auto pure = basisAt (1.0001f, 0.5f, true);
        EXPECT_EQ (pure.encode.m0, pure.encode.m3);
    }

    // A null pointer stands for plain left/right on that side, so only the other side's encode or
    // decode remains, and a basis at angle 0 needs no matrix against it.
    TEST (StereoBasis, BoundariesBetweenNeighbours)
    {
        const auto one = basisAt (1.0f, 0.5f);
        // A separate object with the same settings, so the identity below must come from equal
        // contents and not from equal addresses.
        const auto alsoOne = basisAt (1.0f, 0.5f);
        const auto two = basisAt (2.0f, 0.5f);
        const auto zero = basisAt (0.0f, 0.5f);

        EXPECT_TRUE (StageBasis::boundary (&one, &alsoOne).identity) << "equal neighbours get no matrix";
        EXPECT_TRUE (StageBasis::boundary (nullptr, nullptr).identity);
        EXPECT_TRUE (StageBasis::boundary (&zero, nullptr).identity);
        EXPECT_TRUE (StageBasis::boundary (nullptr, &zero).identity);
        EXPECT_EQ (entries (StageBasis::boundary (nullptr, &two)), entries (two.encode));
        EXPECT_EQ (entries (StageBasis::boundary (&two, nullptr)), entries (two.decode));

        // From basis 1 into basis 2: decode 1, then encode 2.
        const auto between = StageBasis::boundary (&one, &two);
        EXPECT_FALSE (between.identity);
        // Decoding from basis 1 gives (-0.25, 0.75), and encoding into basis 2 then gives (0.75,
        // 0.25); the single joined matrix must reach the same pair.
        float l = 0.25f, r = 0.5f, l2 = l, r2 = r;
        between.apply (l, r);
        one.decode.apply (l2, r2);
        two.encode.apply (l2, r2);
        EXPECT_FLOAT_EQ (l, l2);
        EXPECT_FLOAT_EQ (r, r2);
    }
} // namespace
} // namespace shaper
