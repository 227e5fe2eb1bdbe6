/*
 * Checks how a band's weight for a channel reduces its effect, which depends on the type: a bell
 * scales its gain, a notch fades its finished sections toward the identity, and a cut either fades
 * its sections or moves its cutoff. The fade functions are called directly with hand-made
 * sections, while the bell and glide tests go through an engine. There the order is to set the
 * band, commit, and then read the result. Tests that look at internal state use Engine::Impl in
 * place of Engine.
 */
#include "eqkit/ChannelWeight.h"
#include "eqkit/Engine.h"
#include "eqkit/EngineImpl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    // One band on two channels is enough for these tests. The flag chooses between the two ways of
    // weakening a cut.
    EngineConfig configOf (bool cutFade)
    {
        EngineConfig config;
        config.bandCount = 1;
        config.channelCount = 2;
        config.cutFade = cutFade ? 1 : 0;
        return config;
    }

    float responseAt (Engine& engine, float f)
    {
        float out = 0.0f;
        engine.bandResponseDb (0, &f, &out, 1);
        return out;
    }

    TEST (EqChannelWeight, ABellsGainScalesWithItsWeight)
    {
        struct Case
        {
            float weight, expectedDb;
        };
        // The weight multiplies the gain in decibels, not the linear gain: 12 dB at 0.5 gives 6
        // dB. Each row builds a new engine, so no earlier weight can carry over.
        for (const Case c : { Case{ 1.0f, 12.0f }, Case{ 0.5f, 6.0f }, Case{ 0.25f, 3.0f }, Case{ 0.0f, 0.0f } })
        {
            SCOPED_TRACE (c.weight);
            Engine engine (configOf (true));
            BandParams p;
            p.type = 0;
            p.freq = 1000.0f;
            p.gain = 12.0f;
            p.weight = c.weight;
            engine.setBandParams (0, p);
            engine.commitBands();
            EXPECT_NEAR (responseAt (engine, 1000.0f), c.expectedDb, 0.0005f);
        }
        Engine::Impl impl (configOf (true));
        BandParams p;
        p.gain = 12.0f;
        p.weight = 0.0f;
        impl.setBandParams (0, p);
        impl.commitBands();
        EXPECT_TRUE (impl.store.target[0].isIdentity()) << "weight 0 is the identity section";
    }

    TEST (EqChannelWeight, TheNotchFadeFollowsItsExponentTable)
    {
        struct Case
        {
            std::int32_t type, n;
            double x, expected;
        };
        // The expected value is (1 - x) to the power of a table entry divided by the section count
        // n. For n = 2 the entry is 1.3, so x = 0.5 gives 0.5^0.65, about 0.637. Dividing by n
        // spreads the fade over the sections. The ends are exact: 1 at weight 0 and 0 at weight 1.
        const Case cases[] = {
            { 5, 2, 0.5, std::pow (0.5, 1.3 / 2.0) },
            { 5, 1, 0.5, std::pow (0.5, 0.65) },
            { 6, 3, 0.25, std::pow (0.75, 2.34 / 3.0) },
            { 5, 2, 0.0, 1.0 },
            { 5, 2, 1.0, 0.0 },
            { 5, 12, 0.5, std::pow (0.5, 2.88 / 12.0) },
        };
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ (notchFadeAmount (c.type, c.n, c.x), c.expected) << c.type << " " << c.n << " " << c.x;
        // Near a weight of 1 the fade has a finite slope even for exponents below 1.
        const double p = 1.3 / 2.0; // two sections: table entry 2 over the count
        // The plain power would give (1e-9)^0.65, about 1.4e-6, and fail the bound below. A tiny
        // step away from full weight must not cause a jump in the fade.
        const double near = notchFadeAmount (5, 2, 1.0 - 1e-9);
        EXPECT_LT (near, 1e-7);
        EXPECT_GT (near, 0.0);
        EXPECT_NEAR (notchFadeAmount (5, 2, 0.92), std::pow (0.08, p), 1e-12) << "meets base^p at 0.08";
    }

    TEST (EqChannelWeight, ATwoSectionNotchAtHalfWeightFadesEachSection)
    {
        SectionCoefficients sections[2] = { { 0.5f, 0.2f, 0.1f, 0.3f, -0.4f, 0.25f },
                                            { 0.6f, 0.1f, 0.05f, 0.2f, -0.3f, 0.15f } };
        const SectionCoefficients before[2] = { sections[0], sections[1] };
        fadeNotchSections (5, 0, 0.5, sections, 2);
        // With d about 0.637 the first section's c3 goes from 0.3 to 0.3 * 0.363 + 0.637, about
        // 0.746, while c4 and c5 shrink by the factor 0.363.
        const float d = (float) std::pow (0.5, 1.3 / 2.0);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ (sections[i].c3, before[i].c3 * (1.0f - d) + d);
            EXPECT_FLOAT_EQ (sections[i].c4, before[i].c4 * (1.0f - d));
            EXPECT_FLOAT_EQ (sections[i].c5, before[i].c5 * (1.0f - d));
        }
        // At weight 0 the fade amount is 1, so c3 becomes 1 and c4 and c5 become 0 whatever the
        // first fade left in them.
        fadeNotchSections (5, 0, 0.0, sections, 2);
        EXPECT_TRUE (sections[0].isIdentity() && sections[1].isIdentity());
    }

    // An Svf low pass section (c3 = 0: no high part, low part 1): at weight 0.3 the high stop band
    // moves toward 1 by 0.49 and the centre by 0.7.
    TEST (EqChannelWeight, ALowPassAtThreeTenthsLiftsItsStopBandSlowerThanItsCentre)
    {
        const double g = std::tan (3.14159265358979 * 1000.0 / 48000.0), k = 1.0 / 0.707;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        SectionCoefficients lowPass{ (float) a1, (float) (g * a1), (float) (g * g * a1), 0.0f, 0.0f, 1.0f };
        // Recovers k from the rounded coefficients: c2 / c1 is g, and 1 / c0 - 1 is g * g + g * k,
        // so taking off g squared and dividing by g leaves k.
        const double kk = (1.0 / lowPass.c0 - 1.0 - std::pow ((double) lowPass.c2 / lowPass.c1, 2)) /
                          ((double) lowPass.c2 / lowPass.c1);
        fadeCutSections (3, 0, 0.3, true, &lowPass, 1);
        // The input equals high + k * band + low, so c3 reaches all three parts of the output. The
        // expected 0.49 is 0.7 squared, and the low part stays at 1 because c5 drops to 0.51 as c3
        // rises.
        const double high = lowPass.c3, centre = lowPass.c4 + kk * lowPass.c3, low = lowPass.c5 + lowPass.c3;
        EXPECT_NEAR (high, 0.49, 1e-6);
        EXPECT_NEAR (centre, 0.7 * kk, 1e-4);
        EXPECT_NEAR (low, 1.0, 1e-6);
        SectionCoefficients untouched = { (float) a1, (float) (g * a1), (float) (g * g * a1), 0.0f, 0.0f, 1.0f };
        fadeCutSections (3, 0, 0.3, false, &untouched, 1);
        EXPECT_EQ (untouched.c3, 0.0f) << "without the section fade a cut is not faded";
    }

    TEST (EqChannelWeight, TheCutoffWalkMovesTowardItsAnchor)
    {
        struct Case
        {
            std::int32_t type;
            double weight, freq, expected;
        };
        // The cutoff moves evenly in pitch, so half weight gives the geometric mean: sqrt (1000 *
        // 10) = 100. At weight 0 type 4 ends at 10 Hz and type 3 at 0.495 of the sample rate,
        // where each cuts least. A negative frequency is raised to 10.
        const Case cases[] = {
            { 4, 0.0, 1000.0, 10.0 },  { 3, 0.0, 1000.0, 0.495 * 48000.0 },
            { 4, 0.5, 1000.0, 100.0 }, { 3, 1.0, 1000.0, 1000.0 },
            { 4, 0.0, -5.0, 10.0 },
        };
        for (const Case& c : cases)
        {
            WeightedDesign d{ c.freq, 0.0, 0.0 };
            weightBeforeDesign (c.type, c.weight, false, 48000.0, d);
            EXPECT_NEAR (d.freq, c.expected, 1e-9 * c.expected) << c.type << " " << c.weight;
            WeightedDesign faded{ c.freq, 0.0, 0.0 };
            weightBeforeDesign (c.type, c.weight, true, 48000.0, faded);
            EXPECT_EQ (faded.freq, c.freq) << "the section fade keeps the cutoff";
        }
    }

    TEST (EqChannelWeight, ANotchWeightChangeAloneRepeatsNoDesign)
    {
        for (const std::int32_t type : { 5, 6 })
        {
            SCOPED_TRACE (type);
            Engine::Impl engine (configOf (true));
            BandParams p;
            p.type = type;
            p.freq = 2000.0f;
            p.q = 4.0f;
            engine.setBandParams (0, p);
            engine.commitBands();
            p.weight = 0.5f;
            engine.setBandParams (0, p);
            // Without a running glide the loop below would not execute and the count would match
            // without proving anything.
            ASSERT_TRUE (engine.bands[0].updating);
            const auto designs = engine.designCount;
            // The limit of 100000 frames turns a glide that never settles into a failure instead
            // of a hang.
            for (int i = 0; i < 100000 && engine.bands[0].updating; ++i)
            {
                float frame[2] = { 0.1f, 0.1f };
                engine.processFrame (frame, 2);
            }
            EXPECT_FALSE (engine.bands[0].updating) << "the weight glide settled";
            EXPECT_EQ (engine.designCount, designs);
        }
    }

} // namespace
} // namespace eqkit
