/*
 * Checks how blendBandSections mixes a band's own filter type with a second type, section by
 * section. OwnBand supplies what the function takes: the blend settings, the plan and the designed
 * sections. The tests then follow three outcomes: no blend, which leaves the output as it was; a
 * full blend, which yields the second type's design; and a partial one, where the first section is
 * morphed and sections that only one type has fade to or grow from the identity.
 */
#include "eqkit/TypeBlend.h"
#include "eqkit/SectionMorph.h"
#include "eqkit/SectionPoint.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace eqkit
{
namespace
{
    constexpr double fs = 48000.0;
    using Sections = std::array<SectionCoefficients, SectionPlan::maxSections>;

    // A band's own design as the engine holds it: its plan and its sections, identity past the plan.
    struct OwnBand
    {
        TypeBlend blend;
        SectionPlan plan;
        Sections sections{};

        // Sections past plan.count stay as default constructed, so a band with a short plan can
        // still be passed with a higher count. frequencyHz keeps its default, and both types are
        // designed at it.
        OwnBand (std::int32_t ownType, std::int32_t blendType, double q, double gainDb, double slope, double amount)
        {
            blend.ownType = ownType;
            blend.blendType = blendType;
            blend.q = q;
            blend.gainDb = gainDb;
            blend.slope = slope;
            blend.sampleRate = fs;
            blend.amount = amount;
            plan.build (ownType, blend.frequencyHz, q, gainDb, slope, fs, 1);
            for (int i = 0; i < plan.count; ++i)
                sections[(size_t) i] =
                    designSection (plan.sections[(size_t) i], defaultDesignMode (ownType), ownType, fs);
        }

        // The tests pass the same n here as the count they give to blendBandSections, so that the
        // expected design is built for the same number of sections.
        SectionPlan blendPlan (int n) const
        {
            SectionPlan p;
            p.build (blend.blendType, blend.frequencyHz, blend.q, blend.gainDb, blend.slope, fs, n);
            return p;
        }
    };

    bool same (const SectionCoefficients& a, const SectionCoefficients& b)
    {
        return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.c5 == b.c5;
    }

    SectionPoint decoded (const SectionCoefficients& c)
    {
        // The -99 marks fields that were not filled. EXPECT is used because a fatal ASSERT returns
        // without a value and does not compile in a function that returns one.
        SectionPoint p{ -99.0, -99.0, -99.0, -99.0, -99.0 };
        EXPECT_TRUE (decodeSection (c, p));
        return p;
    }

    TEST (TypeBlend, NoBlendLeavesTheSectionsAndReportsNoChange)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        struct Case
        {
            std::int32_t own, blendType;
            double amount;
            int count;
        };
        // Each row has its own reason for no blend: an amount that is zero, negative or NaN, no
        // sections, equal types, a tilt shelf as second type, or a vowel bell on either side, even
        // at full amount.
        const Case cases[] = {
            { bellKind, lowPassKind, 0.0, 2 },   { bellKind, lowPassKind, -0.5, 2 },
            { bellKind, lowPassKind, nan, 2 },   { bellKind, lowPassKind, 0.5, 0 },
            { bellKind, bellKind, 0.5, 2 },      { lowPassKind, tiltShelfKind, 0.5, 2 },
            { vowelBellKind, bellKind, 0.5, 2 }, { bellKind, vowelBellKind, 1.0, 2 },
        };
        for (const auto& c : cases)
        {
            OwnBand band (c.own, c.blendType, 1.0, 6.0, 24.0, c.amount);
            Sections out;
            out.fill ({ 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f });
            double slope = -1.0;
            EXPECT_FALSE (blendBandSections (band.blend, band.plan, c.count, band.sections.data(), out.data(), &slope));
            EXPECT_EQ (out[0].c0, 9.0f);
            EXPECT_EQ (slope, -1.0);
        }
    }

    TEST (TypeBlend, FullAmountGivesTheBlendTypesSections)
    {
        // An amount of 3 is treated as 1. The result has to equal a direct design exactly, made in
        // the blend type's own design mode, so no trace of the low pass may remain.
        for (const double amount : { 1.0, 3.0 })
        {
            OwnBand band (lowPassKind, bandPassKind, 2.0, 0.0, 36.0, amount);
            Sections out{};
            double slope = -1.0;
            ASSERT_TRUE (blendBandSections (band.blend, band.plan, 3, band.sections.data(), out.data(), &slope));
            const auto blendPlan = band.blendPlan (3);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE (same (out[(size_t) i], designSection (blendPlan.sections[(size_t) i],
                                                                   defaultDesignMode (bandPassKind), bandPassKind, fs)))
                    << i;
            EXPECT_EQ (slope, blendPlan.measuredSlope);
        }
    }

    TEST (TypeBlend, SlopeReadoutFollowsTheBlendFromHalfway)
    {
        OwnBand band (lowShelfKind, lowPassKind, 0.7071, 24.0, 6.0, 0.5);
        const double blendSlope = band.blendPlan (4).measuredSlope;
        // The value -1 stands for an unwritten slope below, so a real slope of -1 would make those
        // checks meaningless.
        ASSERT_NE (blendSlope, -1.0);
        Sections out{};
        double slope = -1.0;
        // Below 0.5 the call still blends and returns true but leaves the slope alone; from
        // exactly 0.5 it reports the blend type's slope. The last call shows that the slope
        // pointer may be left out.
        band.blend.amount = 0.4999;
        EXPECT_TRUE (blendBandSections (band.blend, band.plan, 4, band.sections.data(), out.data(), &slope));
        EXPECT_EQ (slope, -1.0);
        band.blend.amount = 0.5;
        EXPECT_TRUE (blendBandSections (band.blend, band.plan, 4, band.sections.data(), out.data(), &slope));
        EXPECT_EQ (slope, blendSlope);
        EXPECT_TRUE (blendBandSections (band.blend, band.plan, 4, band.sections.data(), out.data()));
    }

    // A gentle shelf takes several sections where a gentle low pass takes one: the sections only the
    // shelf has fade toward the identity while the first follows the morph path.
    TEST (TypeBlend, SectionsOnlyTheOwnTypeHasFadeToIdentity)
    {
        const double amount = 0.4;
        OwnBand band (lowShelfKind, lowPassKind, 0.7071, 12.0, 6.0, amount);
        const int ownCount = sectionCount (lowShelfKind, 12.0, 6.0).count;
        ASSERT_EQ (sectionCount (lowPassKind, 12.0, 6.0).count, 1);
        ASSERT_GE (ownCount, 3);
        ASSERT_EQ (band.plan.count, ownCount);
        Sections out = band.sections;
        // Input and output are the same array here, so each section has to be read before its
        // place is written.
        ASSERT_TRUE (blendBandSections (band.blend, band.plan, ownCount, out.data(), out.data()));
        for (int i = 1; i < ownCount; ++i)
        {
            const auto own = decoded (band.sections[(size_t) i]);
            const auto p = decoded (out[(size_t) i]);
            // An own value of 2.0 would move 40 percent of the way to 1 and end at 1.6. The level
            // check below confirms that the section also gets closer to 0 dB at 20 Hz.
            EXPECT_NEAR (p.high, own.high + (1.0 - own.high) * amount, 1.0e-5) << i;
            EXPECT_NEAR (p.low, own.low + (1.0 - own.low) * amount, 1.0e-5) << i;
            const double ownDb = sectionMagnitudeDb (0, band.sections[(size_t) i], 20.0, fs);
            EXPECT_LT (std::abs (sectionMagnitudeDb (0, out[(size_t) i], 20.0, fs)), std::abs (ownDb)) << i;
        }
        // The first section is morphed, not faded.
        const auto first = decoded (out[0]);
        const auto fadedFirst = decoded (fadeSection (band.sections[0], {}, true, amount));
        // A plain fade of the first section serves as the contrast: a distance above 0.05 rules
        // out that it was treated like the others.
        EXPECT_GT (std::abs (first.high - fadedFirst.high) + std::abs (first.low - fadedFirst.low), 0.05);
    }

    TEST (TypeBlend, SectionsOnlyTheBlendTypeHasGrowFromIdentity)
    {
        const double amount = 0.3;
        OwnBand band (lowPassKind, lowShelfKind, 0.7071, 12.0, 6.0, amount);
        const int blendCount = sectionCount (lowShelfKind, 12.0, 6.0).count;
        Sections out{};
        ASSERT_TRUE (blendBandSections (band.blend, band.plan, blendCount, band.sections.data(), out.data()));
        const auto blendPlan = band.blendPlan (blendCount);
        for (int i = 1; i < blendCount; ++i)
        {
            const auto target = decoded (
                designSection (blendPlan.sections[(size_t) i], defaultDesignMode (lowShelfKind), lowShelfKind, fs));
            const auto p = decoded (out[(size_t) i]);
            // Here the path starts at the identity: a target of 3.0 at an amount of 0.3 gives 1 +
            // 2.0 * 0.3 = 1.6.
            EXPECT_NEAR (p.high, 1.0 + (target.high - 1.0) * amount, 1.0e-5) << i;
            EXPECT_NEAR (p.low, 1.0 + (target.low - 1.0) * amount, 1.0e-5) << i;
        }
    }

    TEST (TypeBlend, SectionsBeyondBothCountsAreLeftAlone)
    {
        OwnBand band (bellKind, lowShelfKind, 1.0, 6.0, 12.0, 0.5);
        Sections in{};
        // Six sections are asked for, but neither type reaches the sixth, so its arbitrary values
        // have to arrive unchanged in the separate output array.
        in[5] = { 0.5f, 0.25f, 0.125f, 2.0f, 3.0f, 4.0f };
        Sections out{};
        ASSERT_TRUE (blendBandSections (band.blend, band.plan, 6, in.data(), out.data()));
        EXPECT_TRUE (same (out[5], in[5]));
    }

    TEST (TypeBlend, ARateBelowOneBlendsAtFortyEightKilohertz)
    {
        OwnBand band (bellKind, highPassKind, 2.0, -6.0, 24.0, 0.6);
        Sections usual{}, slow{};
        ASSERT_TRUE (blendBandSections (band.blend, band.plan, 2, band.sections.data(), usual.data()));
        // The plan and the own sections were made at 48000 and stay so; only the rate given to the
        // blend changes. NaN is listed because it fails every ordering comparison, including one
        // with 1.
        for (const double rate : { 0.5, std::numeric_limits<double>::quiet_NaN() })
        {
            band.blend.sampleRate = rate;
            ASSERT_TRUE (blendBandSections (band.blend, band.plan, 2, band.sections.data(), slow.data()));
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE (same (usual[(size_t) i], slow[(size_t) i])) << rate;
        }
    }

    TEST (TypeBlend, BlendsWithoutAllocating)
    {
        OwnBand band (lowPassKind, highPassKind, 2.0, 3.0, 96.0, 0.35);
        Sections out{};
        double slope = 0.0;
        shaper::test::ScopedAllocationGuard guard;
        // The amounts cover both sides of the halfway point and the full blend. The band is built
        // before the guard, so its design work is not counted.
        for (const double amount : { 0.2, 0.6, 1.0 })
        {
            band.blend.amount = amount;
            blendBandSections (band.blend, band.plan, SectionPlan::maxSections, band.sections.data(), out.data(),
                               &slope);
        }
        EXPECT_EQ (guard.count(), 0u);
    }
} // namespace
} // namespace eqkit
