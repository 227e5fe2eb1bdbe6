/*
 * Checks how a band's coefficients travel from old targets to new ones. A changed parameter starts
 * ramps in the band's smoothers, which advance once per control tick of 16 samples, and the
 * current coefficients in the store follow until they meet the target and the band stops updating.
 * The tests put a starting state in force, change a setting, run samples to let time pass and then
 * compare ramp counters, section counts and coefficients. They also cover which structures jump
 * instead of gliding, and what is kept or dropped when type, slope or Q changes.
 */
#include "eqkit/CoefficientRamp.h"
#include "eqkit/EngineImpl.h"

#include "EngineTestBands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    using test::band;
    using test::configOf;

    // Ramps advance only as frames are processed, so this lets time pass without feeding the
    // filters a signal.
    void silence (Engine::Impl& engine, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            engine.processFrame (frame, 2);
        }
    }

    // Compares only the sections in use, counted from the band's first slot. A band without
    // sections counts as equal.
    bool currentEqualsTarget (const Engine::Impl& engine, int b)
    {
        const int first = engine.store.firstSlot[(size_t) b];
        for (int i = 0; i < engine.store.sectionCount[(size_t) b]; ++i)
            if (!sameCoefficients (engine.store.current[(size_t) (first + i)],
                                   engine.store.target[(size_t) (first + i)]))
                return false;
        return true;
    }

    TEST (EqEngineGlide, ALoneChangeRampsOverTheFullCaps)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 1000.0f, 3.0f));
        engine.commitBands(); // a hard reset: its last change counts as long ago
        silence (engine, 100);
        engine.setBandParams (0, band (0, 2000.0f, 6.0f));
        const auto& sm = engine.bands[0].smoothers;
        // At 48 kHz the cap of 45 ticks is 45 * 16 = 720 samples or 15 ms for frequency, and the
        // 90 ticks for gain are 30 ms.
        EXPECT_EQ (sm[BandSmoothers::frequency].rampStepsLeft, 45);
        EXPECT_EQ (sm[BandSmoothers::q].rampStepsLeft, 0) << "Q unchanged";
        EXPECT_EQ (sm[BandSmoothers::gain].rampStepsLeft, 90);
        EXPECT_TRUE (engine.bands[0].updating);

        // A change ten control ticks after the last ramps over those ten ticks.
        silence (engine, 160);
        // The gap of 160 samples is 160 / 16 = 10 ticks, below the cap of 45, so the ramp lasts as
        // long as the gap between the two changes.
        engine.setBandParams (0, band (0, 2500.0f, 6.0f));
        EXPECT_EQ (sm[BandSmoothers::frequency].rampStepsLeft, 10);

        // A fresh engine's bands were last changed long ago as well.
        Engine::Impl fresh (configOf (1));
        silence (fresh, 1);
        fresh.setBandParams (0, band (0, 2000.0f, 6.0f));
        EXPECT_EQ (fresh.bands[0].smoothers[BandSmoothers::frequency].rampStepsLeft, 45);
    }

    TEST (EqEngineGlide, ALogFrequencyRampPassesTheGeometricMeanHalfway)
    {
        Engine::Impl engine (configOf (1));
        engine.prepare (96000.0, 512, 2); // caps of 90 and 180 ticks
        engine.setBandParams (0, band (0, 100.0f, 6.0f));
        engine.commitBands();
        engine.setBandParams (0, band (0, 10000.0f, 6.0f));
        const auto& f = engine.bands[0].smoothers[BandSmoothers::frequency];
        ASSERT_EQ (f.rampStepsLeft, 90);
        // One update after the first sample and 44 more at 16 samples each make 45, half of the 90
        // ticks.
        silence (engine, 1 + 44 * 16); // band 0's first update after one sample, then every 16
        EXPECT_EQ (f.rampStepsLeft, 45);
        // The ramp runs in log2 of the frequency: halfway between log2 100 = 6.644 and log2 10000
        // = 13.288 lies 9.966, which is 1000 Hz. A ramp in plain Hz would stand at 5050.
        EXPECT_NEAR (std::exp2 (f.rampPoint), 1000.0, 1.0e-6);
    }

    TEST (EqEngineGlide, AnSvfBellGlidesAndLandsOnItsExactTargets)
    {
        Engine::Impl engine (configOf (2));
        for (int b = 0; b < 2; ++b)
            engine.setBandParams (b, band (0, 1000.0f, 3.0f));
        engine.commitBands();
        for (int b = 0; b < 2; ++b)
            engine.setBandParams (b, band (0, 1000.0f, 9.0f));
        ASSERT_TRUE (engine.bands[0].updating);
        ASSERT_TRUE (engine.bands[1].updating);

        // The bands take their updates one sample apart. After an update stepsLeft is 15, since
        // the sample just processed was the first of the 16.
        silence (engine, 1);
        EXPECT_EQ (engine.bands[0].stepsLeft, 15) << "band 0 updates after one sample";
        EXPECT_EQ (engine.bands[1].stepsLeft, 0);
        silence (engine, 1);
        EXPECT_EQ (engine.bands[1].stepsLeft, 15) << "band 1 updates after two";

        int intervals = 0;
        for (int i = 0; i < 48000 && (engine.bands[0].updating || engine.bands[1].updating); ++i)
        {
            silence (engine, 1);
            for (int b = 0; b < 2; ++b)
            {
                const auto& control = engine.bands[(size_t) b];
                // Only the last sample of an interval is compared, because before it current is
                // still on its way to finalSet.
                if (!control.updating || control.stepsLeft != 0 || control.exponentialMode)
                    continue;
                const int slot = engine.store.firstSlot[(size_t) b];
                EXPECT_TRUE (sameCoefficients (engine.store.current[(size_t) slot], engine.finalSet[(size_t) slot]))
                    << "interval end of band " << b;
                ++intervals;
            }
        }
        // Without this count the test could pass without having met a single interval end.
        EXPECT_GT (intervals, 20);
        for (int b = 0; b < 2; ++b)
        {
            EXPECT_FALSE (engine.bands[(size_t) b].updating) << b;
            EXPECT_TRUE (currentEqualsTarget (engine, b)) << b;
        }
    }

    TEST (EqEngineGlide, OnlyGlidingStructuresGlide)
    {
        struct Case
        {
            const char* name;
            std::int32_t type, structure;
            float slope;
            bool glides;
        };
        for (const Case c : { Case{ "Svf bell", 0, 0, 12.0f, true }, Case{ "Tdf2 bell", 0, 1, 12.0f, false },
                              Case{ "OnePole low shelf", 1, 2, 6.0f, false },
                              Case{ "OnePole asked for a steep shelf runs Svf", 1, 2, 12.0f, true },
                              Case{ "tilt shelf", 8, 0, 12.0f, true } })
        {
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, band (c.type, 1000.0f, 3.0f, c.structure, c.slope));
            engine.commitBands();
            engine.setBandParams (0, band (c.type, 1000.0f, 9.0f, c.structure, c.slope));
            // A structure that does not glide takes its new target at once, so either the band is
            // updating or current already equals target, never both.
            EXPECT_EQ (engine.bands[0].updating, c.glides) << c.name;
            EXPECT_EQ (currentEqualsTarget (engine, 0), !c.glides) << c.name;
        }
    }

    TEST (EqEngineGlide, ATdf2BellFallsBackToSvfAtLowFrequenciesWithHysteresis)
    {
        struct Step
        {
            float freq;
            std::uint8_t structure;
        };
        Engine::Impl engine (configOf (1));
        // One engine goes through the steps in order, because between 100 and 200 Hz the result
        // depends on the step before: 150 Hz runs Tdf2 (1) at first, but Svf (0) after 99 Hz. Svf
        // takes over below 100 Hz and Tdf2 comes back at 200 Hz.
        for (const Step s : { Step{ 150.0f, 1 }, Step{ 100.0f, 1 }, Step{ 99.0f, 0 }, Step{ 150.0f, 0 },
                              Step{ 199.0f, 0 }, Step{ 200.0f, 1 }, Step{ 120.0f, 1 } })
        {
            engine.setBandParams (0, band (0, s.freq, 6.0f, 1));
            engine.commitBands();
            EXPECT_EQ (engine.bands[0].structureCode, s.structure) << s.freq;
        }
    }

    TEST (EqEngineGlide, SettlingTrimsTrailingIdentitySections)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (3, 1000.0f, 0.0f, 0, 48.0f));
        engine.commitBands();
        const int steep = engine.store.sectionCount[0];
        ASSERT_GT (steep, 1);
        engine.setBandParams (0, band (3, 1000.0f, 0.0f, 0, 12.0f));
        EXPECT_EQ (engine.store.sectionCount[0], steep) << "a retarget never shrinks the count";
        // The sections that are no longer needed first glide to identity, and only then can they
        // be dropped without a step in the output.
        silence (engine, 48000);
        EXPECT_FALSE (engine.bands[0].updating);
        EXPECT_EQ (engine.store.sectionCount[0], 1);
    }

    TEST (EqEngineGlide, TheExponentialModeOnlyRunsAtLowRates)
    {
        struct Case
        {
            double rate;
            bool exponential;
        };
        for (const Case c : { Case{ 2000.0, true }, Case{ 48000.0, false } })
        {
            Engine::Impl engine (configOf (1));
            engine.prepare (c.rate, 64, 2);
            engine.setBandParams (0, band (0, 200.0f, 3.0f));
            engine.commitBands();
            engine.setBandParams (0, band (0, 250.0f, 9.0f));
            EXPECT_TRUE (engine.bands[0].updating) << c.rate;
            EXPECT_EQ (engine.bands[0].exponentialMode, c.exponential) << c.rate;
            // As many samples as the rate make one second, so both cases get the same time to
            // settle.
            silence (engine, (int) c.rate);
            EXPECT_FALSE (engine.bands[0].updating) << c.rate;
            EXPECT_TRUE (currentEqualsTarget (engine, 0)) << c.rate;
        }
    }

    TEST (EqEngineGlide, ATypeChangeUndoneWithinAFrameRestoresTheBlendSmoother)
    {
        Engine::Impl engine (configOf (1));
        BandParams p = band (3, 1000.0f, 0.0f);
        p.blendtype = 4;
        p.blend = 0.2f;
        engine.setBandParams (0, p);
        engine.commitBands();
        p.blend = 0.8f;
        engine.setBandParams (0, p);
        silence (engine, 200);
        // This must be a copy taken in the middle of the glide, since the smoother itself is about
        // to be snapped.
        const ParamSmoother before = engine.bands[0].smoothers[BandSmoothers::blend];
        ASSERT_TRUE (before.active);
        ASSERT_GT (before.current, 0.2);

        // The retarget alone: through setBandParams the second type change of the frame finds the
        // first one's switch-over fade running and hard-resets the band, snapping every smoother.
        engine.settings[0].stored.type = 6;
        engine.computeBandTargets (0);
        EXPECT_FALSE (engine.bands[0].smoothers[BandSmoothers::blend].active) << "a new type key snaps it";
        // No frame has run since the first change, so the type is again the one the frame began
        // with. The smoother has to come back exactly as it was, in the middle of its ramp, and
        // not merely at the right target.
        engine.settings[0].stored.type = 3;
        engine.computeBandTargets (0);
        const ParamSmoother& after = engine.bands[0].smoothers[BandSmoothers::blend];
        EXPECT_EQ (after.current, before.current);
        EXPECT_EQ (after.rampPoint, before.rampPoint);
        EXPECT_EQ (after.rampStepsLeft, before.rampStepsLeft);
        EXPECT_TRUE (after.active);
    }

    TEST (EqEngineGlide, ThreeSvfSectionsSetAtOnceToTdf2RunOneCookbookSection)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (3, 1000.0f, 0.0f, 0, 36.0f));
        engine.commitBands();
        ASSERT_EQ (engine.store.sectionCount[0], 3);
        for (int i = 0; i < 200; ++i)
        {
            // An impulse every 7 samples leaves state in the filter sections, so the zeros checked
            // below are the result of clearing and not just the initial values.
            float frame[2] = { i % 7 == 0 ? 1.0f : 0.0f, 0.0f };
            engine.processFrame (frame, 2);
        }
        engine.setBandParams (0, band (3, 1000.0f, 0.0f, 1, 12.0f));
        EXPECT_EQ (engine.bands[0].structureCode, 1);
        EXPECT_EQ (engine.store.sectionCount[0], 1);
        EXPECT_FALSE (engine.bands[0].updating);
        // Slots 1 and 2 held the other two Svf sections. They must be cleared within the same
        // call, as no frame has run since, or old state would sound if the band grew again. Each
        // slot has two states, and slot * 2 is the first of them.
        for (int slot = 1; slot < 10; ++slot)
        {
            const auto& c = engine.store.current[(size_t) slot];
            EXPECT_TRUE (c.c0 == 0.0f && c.c1 == 0.0f && c.c2 == 0.0f && c.isIdentity()) << slot;
            EXPECT_EQ (engine.store.states[(size_t) (slot * 2)].s1, 0.0f) << slot;
        }
        ASSERT_EQ (engine.lists.activeBandCount(), 1);
        EXPECT_EQ (engine.lists.slotCountOf (0), 1);
    }

    // A cut of fractional slope whose Q changes, at rest and through a glide, designs the sections
    // of an engine set to the new Q from the start: the band's kept cutoff weight, valid for one
    // Q, is not carried over to another.
    TEST (EqEngineGlide, ACutWhoseQChangesDesignsAsAFreshBand)
    {
        for (const int type : { lowPassKind, highPassKind })
            for (const float slope : { 21.0f, 27.0f })
            {
                // Frequency and Q change together, so the band both glides and needs a new design
                // for its last section count.
                auto first = band (type, 1000.0f, 0.0f, 0, slope);
                first.q = 0.72f;
                auto second = band (type, 1600.0f, 0.0f, 0, slope);
                second.q = 0.76f;

                Engine::Impl engine (configOf (1));
                engine.setBandParams (0, first);
                engine.commitBands();
                silence (engine, 100);
                engine.setBandParams (0, second);
                for (int i = 0; i < 48000 && engine.bands[0].updating; ++i)
                    silence (engine, 1);
                ASSERT_FALSE (engine.bands[0].updating);

                // This engine never held the first Q, so nothing derived from it can have entered
                // its design.
                Engine::Impl fresh (configOf (1));
                fresh.setBandParams (0, second);
                fresh.commitBands();
                silence (fresh, 100);

                ASSERT_EQ (engine.store.sectionCount[0], fresh.store.sectionCount[0]);
                const int a = engine.store.firstSlot[0], b = fresh.store.firstSlot[0];
                for (int i = 0; i < engine.store.sectionCount[0]; ++i)
                {
                    // Equal targets show that the design is the same, and equal current sets show
                    // that the glide has landed on it.
                    EXPECT_TRUE (
                        sameCoefficients (engine.store.target[(size_t) (a + i)], fresh.store.target[(size_t) (b + i)]))
                        << "type " << type << ", slope " << slope << ", section " << i;
                    EXPECT_TRUE (sameCoefficients (engine.store.current[(size_t) (a + i)],
                                                   fresh.store.current[(size_t) (b + i)]))
                        << "type " << type << ", slope " << slope << ", section " << i;
                }
            }
    }
} // namespace
} // namespace eqkit
