/*
 * Tests the conversion between section coefficients and a SectionPoint, which describes the
 * section by high, centre and low gains, a cutoff g and a damping k. Real designs go through
 * decodeSection and encodeSection and must come back unchanged within rounding. Further tests
 * check the decoded numbers of simple shapes, the refusal of coefficients that have no such
 * description, and the interpolation between two points.
 */
#include "eqkit/SectionPoint.h"
#include "eqkit/SectionDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    constexpr DesignMode modes[] = { DesignMode::direct, DesignMode::matched, DesignMode::fit12, DesignMode::fit24 };

    // The tolerance is relative, one part in a million, with the magnitude floored at 1e-6. An
    // expected 0.5 allows 5e-7 and an expected 0 allows 1e-12.
    void expectNear (float expected, float actual)
    {
        const double tolerance = 1.0e-6 * std::max (std::abs ((double) expected), 1.0e-6);
        EXPECT_NEAR (expected, actual, tolerance);
    }

    // Every Svf section that reads as a point is that point's encoding, so the morphs start and end
    // on the band's own sections exactly.
    TEST (SectionPoint, EncodingADecodedSectionGivesItBack)
    {
        int decoded = 0;
        for (const auto mode : modes)
            for (int kind = 0; kind <= allpassKind; ++kind)
                for (const double hz : { 30.0, 1000.0, 15000.0 })
                    for (const double q : { 0.5, 0.7071, 4.0 })
                        for (const double gain : { -12.0, 6.0 })
                        {
                            const auto section = designCoeffs (mode, kind, hz, q, gain, fs);
                            SectionPoint point;
                            // Some designs may have no point form. They are passed over, and the
                            // count of decoded ones guards against the loop passing with little or
                            // nothing compared.
                            if (!decodeSection (section, point))
                                continue;
                            ++decoded;
                            SCOPED_TRACE (::testing::Message() << "mode " << (int) mode << " kind " << kind << " " << hz
                                                               << " Hz Q " << q << " " << gain << " dB");
                            const auto back = encodeSection (point);
                            expectNear (section.c0, back.c0);
                            expectNear (section.c1, back.c1);
                            expectNear (section.c2, back.c2);
                            expectNear (section.c3, back.c3);
                            expectNear (section.c4, back.c4);
                            expectNear (section.c5, back.c5);
                        }
        EXPECT_GT (decoded, 500);
    }

    TEST (SectionPoint, DecodesTheGainsOfTheDirectShapes)
    {
        struct Case
        {
            std::int32_t kind;
            double high, centre, low;
        };
        // Q 2: the band-pass weight reads 1 at the cutoff, so its centre gain is 1 / k = Q.
        const Case cases[] = { { lowPassKind, 0.0, 0.0, 1.0 },
                               { highPassKind, 1.0, 0.0, 0.0 },
                               { bandPassKind, 0.0, 1.0, 0.0 },
                               { notchKind, 1.0, 0.0, 1.0 } };
        for (const auto& c : cases)
        {
            SectionPoint p;
            ASSERT_TRUE (decodeSection (designDirect (c.kind, 1000.0, 2.0, 0.0, fs), p)) << c.kind;
            EXPECT_NEAR (p.high, c.high, 1.0e-6) << c.kind;
            EXPECT_NEAR (p.centre, c.centre, 1.0e-5) << c.kind;
            EXPECT_NEAR (p.low, c.low, 1.0e-6) << c.kind;
            EXPECT_NEAR (p.g, std::tan (M_PI * 1000.0 / fs), 1.0e-6) << c.kind;
            // k is 1 / Q = 0.5. The tolerance is wider than for g because k comes from the small
            // difference between c0, about 0.964, and 1, and that difference magnifies float
            // rounding.
            EXPECT_NEAR (p.k, 0.5, 1.0e-5) << c.kind;
        }
    }

    TEST (SectionPoint, RejectsSectionsWithoutAPositiveCutoffAndDamping)
    {
        const SectionCoefficients identityTdf2{ 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        const SectionCoefficients noCutoff{ 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        // Here g = c1 / c0 = 0.5, so k = (0 - 0.25) / 0.5 = -0.5, a negative damping.
        const SectionCoefficients negativeDamping{ 1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.0f }; // (1-c0)/c0 = 0 < g^2
        const SectionCoefficients infinite{ 1.0e-30f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        for (const auto& c : { identityTdf2, noCutoff, negativeDamping, infinite })
        {
            // The sevens show whether a refused decode writes to its output: high must still hold
            // 7 afterwards.
            SectionPoint p{ 7.0, 7.0, 7.0, 7.0, 7.0 };
            EXPECT_FALSE (decodeSection (c, p));
            EXPECT_EQ (p.high, 7.0);
        }
    }

    TEST (SectionPoint, LerpIsLinearInGainsAndGeometricInCutoffAndDamping)
    {
        const SectionPoint a{ 0.0, 2.0, 1.0, 0.01, 0.5 };
        const SectionPoint b{ 1.0, 0.0, 3.0, 0.04, 2.0 };
        // Halfway, the geometric mean of g is sqrt (0.01 x 0.04) = 0.02, where a linear one would
        // give 0.025. Likewise k is sqrt (0.5 x 2) = 1 and not 1.25.
        const auto m = lerpSectionPoint (a, b, 0.5);
        EXPECT_DOUBLE_EQ (m.high, 0.5);
        EXPECT_DOUBLE_EQ (m.centre, 1.0);
        EXPECT_DOUBLE_EQ (m.low, 2.0);
        EXPECT_NEAR (m.g, 0.02, 1.0e-15);
        EXPECT_NEAR (m.k, 1.0, 1.0e-15);
        const auto end = lerpSectionPoint (a, b, 1.0);
        EXPECT_NEAR (end.g, 0.04, 1.0e-15);
    }
} // namespace
} // namespace eqkit
