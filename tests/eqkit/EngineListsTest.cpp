/*
 * Checks which bands and section slots the engine's lists hold, when a band may leave them, and
 * how displayed responses compare with audio. Most tests set bands with setBandParams, settle them
 * with commitBands, push frames through processFrame, and then read the lists, hold flags and
 * filter states of Engine::Impl directly. Since a band with state left in it still sounds, several
 * tests first fill that state with a constant signal and then feed zeros. The last tests read
 * slopes and responses in dB.
 */
#include "eqkit/Engine.h"
#include "eqkit/EngineImpl.h"

#include "EngineTestBands.h"
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eqkit
{
namespace
{
    using test::band;
    using test::configOf;

    void feed (Engine::Impl& engine, float value, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            float frame[2] = { value, value };
            engine.processFrame (frame, 2);
        }
    }

    // Bands at 0 dB stay out of the list, on a new engine and after twelve of them are committed.
    // A neutral engine returns its input bit for bit, hence EXPECT_EQ on floats.
    TEST (EqEngineLists, AFlatEngineListsNoBandAndIsNeutral)
    {
        Engine::Impl engine (configOf (12));
        EXPECT_EQ (engine.lists.activeBandCount(), 0);
        EXPECT_TRUE (engine.isNeutral());
        for (int b = 0; b < 12; ++b)
            engine.setBandParams (b, band (0, 100.0f * (float) (b + 1), 0.0f));
        engine.commitBands();
        EXPECT_EQ (engine.lists.activeBandCount(), 0);
        EXPECT_TRUE (engine.isNeutral());
        float frame[2] = { 0.3f, -0.7f };
        engine.processFrame (frame, 2);
        EXPECT_EQ (frame[0], 0.3f);
        EXPECT_EQ (frame[1], -0.7f);

        // No commit follows, so setBandParams alone has to list the band. Entry 0 then holds the
        // band's index, 3.
        engine.setBandParams (3, band (0, 400.0f, 4.0f));
        EXPECT_FALSE (engine.isNeutral());
        ASSERT_EQ (engine.lists.activeBandCount(), 1);
        EXPECT_EQ (engine.lists.band (0), 3);
    }

    TEST (EqEngineLists, ARampingBandListsAllItsSlotsAndASettledOneOnlyItsNonIdentities)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (3, 1000.0f, 0.0f, 0, 60.0f));
        engine.commitBands();
        const int count = engine.store.sectionCount[0];
        ASSERT_EQ (count, 5);
        ASSERT_EQ (engine.lists.slotCountOf (0), 5);

        // The last two sections become identities with silent state: only the first count - 2 run.
        for (int slot = count - 2; slot < count; ++slot)
            engine.store.current[(size_t) slot] = SectionCoefficients{};
        // Writing to the store does not update the lists, so they are rebuilt before the count is
        // read: 5 slots less 2 silent identities leaves 3.
        engine.rebuildActiveBands();
        EXPECT_EQ (engine.lists.slotCountOf (0), 3);

        // Left uncommitted, the move from 1000 to 1200 Hz is still ramping when the list is read.
        // Coefficients on their way to a target can leave the identity, so the two slots dropped
        // above must be back.
        engine.setBandParams (0, band (3, 1200.0f, 0.0f, 0, 60.0f));
        ASSERT_TRUE (engine.bands[0].updating);
        EXPECT_EQ (engine.lists.slotCountOf (0), count) << "a ramping band lists all its slots";
    }

    // An identity section still adds its stored state to the output. Dropping the band before that
    // state is zero would cut its tail short.
    TEST (EqEngineLists, ATdf2BandAtTheIdentityRunsUntilItsStateIsSilent)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 1000.0f, 12.0f, 1));
        engine.commitBands();
        feed (engine, 0.5f, 100);
        engine.setBandParams (0, band (0, 1000.0f, 0.0f, 1));
        ASSERT_EQ (engine.bands[0].structureCode, 1);
        ASSERT_TRUE (engine.store.current[0].isIdentity());
        EXPECT_FALSE (engine.isNeutral()) << "its old state still reaches the output";
        ASSERT_EQ (engine.lists.activeBandCount(), 1);

        // Read before the frame, because processing shifts the state. Transposed direct form II
        // outputs b0 * x + s1, which for an identity and x = 0 is s1 itself, so the comparison can
        // be exact.
        const float s1 = engine.store.states[0].s1;
        ASSERT_NE (s1, 0.0f);
        float frame[2] = { 0.0f, 0.0f };
        engine.processFrame (frame, 2);
        EXPECT_EQ (frame[0], s1) << "input plus the draining state";
        // An identity section moves s2 into s1 and then out, so two silent frames empty it. The
        // frame above was the first of them, and four more leave a margin.
        feed (engine, 0.0f, 4);
        EXPECT_TRUE (engine.isNeutral());
    }

    // Switching a band off puts it into a hold instead of stopping its filter: it stays listed
    // until its state has decayed to exactly 0.
    TEST (EqEngineLists, ASwitchedOffBandRingsOutToExactSilenceAndRetires)
    {
        Engine::Impl engine (configOf (2));
        engine.setBandParams (1, band (0, 200.0f, 12.0f));
        engine.commitBands();
        feed (engine, 0.5f, 300);
        BandParams off = band (0, 200.0f, 12.0f);
        off.on = false;
        engine.setBandParams (1, off);
        EXPECT_TRUE (engine.bands[1].fadeOutHold);
        EXPECT_EQ (engine.bands[1].holdKind, 1);
        ASSERT_EQ (engine.lists.activeBandCount(), 1);

        // Silence in: the band's free ringing comes out until its states reach exactly 0.
        float frame[2] = { 0.0f, 0.0f };
        engine.processFrame (frame, 2);
        EXPECT_NE (frame[0], 0.0f);
        int frames = 0;
        // The bound is ten seconds at 48 kHz, so a hold that never ends fails the next check
        // instead of hanging the test.
        while (engine.bands[1].fadeOutHold && frames < 480000)
        {
            feed (engine, 0.0f, 1);
            ++frames;
        }
        EXPECT_FALSE (engine.bands[1].fadeOutHold);
        EXPECT_TRUE (engine.store.stateExactlyZero (1, false));
        feed (engine, 0.0f, 1);
        EXPECT_EQ (engine.lists.activeBandCount(), 0);
        EXPECT_TRUE (engine.isNeutral());
    }

    // These type numbers are inside the accepted range of 0 to 63 but filter nothing. The 12 dB
    // gain shows that the type alone decides this.
    TEST (EqEngineLists, TypesWithoutAFilterPassAudioUnchanged)
    {
        for (const std::int32_t type : { 9, 11, 16, 40, 63 })
        {
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, band (type, 1000.0f, 12.0f));
            engine.commitBands();
            EXPECT_TRUE (engine.isNeutral()) << type;
            float frame[2] = { 0.3f, -0.7f };
            engine.processFrame (frame, 2);
            EXPECT_EQ (frame[0], 0.3f) << type;
            EXPECT_EQ (frame[1], -0.7f) << type;
        }
    }

    // The drive types map to consecutive structure codes: 12 gives 768, 13 gives 769 and 14 gives
    // 770.
    TEST (EqEngineLists, ADriveBandRunsItsRecordAndRingsOutAsADriveFilter)
    {
        for (const std::int32_t type : { 12, 13, 14 })
        {
            Engine::Impl engine (configOf (1));
            BandParams p = band (type, 800.0f, 0.0f);
            p.drive = 6.0f;
            engine.setBandParams (0, p);
            engine.commitBands();
            ASSERT_EQ (engine.structureCodeOf (0), 768 + type - 12);
            ASSERT_EQ (engine.lists.activeBandCount(), 1) << type;
            float frame[2] = { 0.5f, 0.5f };
            engine.processFrame (frame, 2);
            EXPECT_NE (frame[0], 0.5f) << type;
            feed (engine, 0.25f, 200);

            // A drive band is held under kind 4, where the bell in the ring-out test gets kind 1,
            // and its silence is checked with stateExactlyZero's second argument set to true.
            p.on = false;
            engine.setBandParams (0, p);
            EXPECT_EQ (engine.bands[0].holdKind, 4) << type;
            int frames = 0;
            while (engine.bands[0].fadeOutHold && frames++ < 480000)
                feed (engine, 0.0f, 1);
            EXPECT_FALSE (engine.bands[0].fadeOutHold) << type;
            EXPECT_TRUE (engine.store.stateExactlyZero (0, true)) << type;
        }
    }

    // The setBandParams call itself has to cancel the hold. If the hold ran on, the band could be
    // retired while switched on.
    TEST (EqEngineLists, SwitchingAHeldBandBackOnEndsItsHold)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 200.0f, 12.0f));
        engine.commitBands();
        feed (engine, 0.5f, 300);
        BandParams off = band (0, 200.0f, 12.0f);
        off.on = false;
        engine.setBandParams (0, off);
        ASSERT_TRUE (engine.bands[0].fadeOutHold);
        feed (engine, 0.0f, 10);
        engine.setBandParams (0, band (0, 200.0f, 12.0f));
        EXPECT_FALSE (engine.bands[0].fadeOutHold);
        EXPECT_EQ (engine.bands[0].holdKind, 0);
        EXPECT_FALSE (engine.isNeutral());
    }

    TEST (EqEngineLists, TheSlopeReadoutFollowsTheDesign)
    {
        // A tolerance of 0 makes EXPECT_NEAR an exact check, so the tilt shelf and the diode must
        // read 0, while the low passes may miss their nominal slope by 1 or 2 dB.
        struct Case
        {
            const char* name;
            BandParams params;
            float slope, tolerance;
        };
        BandParams drive = band (12, 800.0f, 0.0f);
        for (const Case& c :
             { Case{ "low pass 24", band (3, 1000.0f, 0.0f, 0, 24.0f), 24.0f, 1.0f },
               Case{ "low pass 48", band (3, 1000.0f, 0.0f, 0, 48.0f), 48.0f, 2.0f },
               Case{ "tilt shelf", band (8, 1000.0f, 6.0f), 0.0f, 0.0f }, Case{ "diode", drive, 0.0f, 0.0f } })
        {
            Engine engine (configOf (1));
            engine.setBandParams (0, c.params);
            EXPECT_NEAR (engine.bandSlopeDb (0), c.slope, c.tolerance) << c.name;
        }
    }

    // The steady response of a sine on the first channel, in dB.
    double measuredDb (Engine::Impl& engine, double freq)
    {
        constexpr double first[2] = { 1.0, 0.0 };
        return 20.0 * std::log10 (test::axisGain (engine, freq, first, first, 9600, 9600));
    }

    // Compares the calculated response of band 0 on channel 0 with a sine run through the same
    // engine. The cases take in structures 0, 1 and 2, so a change to one processing path that the
    // display does not mirror shows up here.
    TEST (EqEngineLists, EachStructuresSteadySineMatchesItsDisplayedResponse)
    {
        struct Case
        {
            const char* name;
            BandParams params;
        };
        for (const Case& c : { Case{ "Svf bell", band (0, 1000.0f, 9.0f) },
                               Case{ "Svf low pass slope 36", band (3, 2000.0f, 0.0f, 0, 36.0f) },
                               Case{ "Tdf2 bell", band (0, 1000.0f, -9.0f, 1) },
                               Case{ "OnePole high shelf", band (2, 1500.0f, 6.0f, 2, 6.0f) },
                               Case{ "tilt shelf", band (8, 1000.0f, 6.0f) } })
        {
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, c.params);
            engine.commitBands();
            for (const double freq : { 200.0, 1000.0, 3000.0 })
            {
                const double expected = engine.bandChannelResponseDb (0, 0, freq);
                EXPECT_NEAR (measuredDb (engine, freq), expected, 0.01) << c.name << " at " << freq;
            }
        }
    }

    TEST (EqEngineLists, ResponsesFollowTheBandsTargets)
    {
        Engine engine (configOf (3));
        const float freqs[3] = { 100.0f, 1000.0f, 10000.0f };
        float first[3], second[3];
        engine.magnitudeResponseDb (freqs, first, 3);
        for (const float db : first)
            EXPECT_NEAR (db, 0.0f, 1.0e-6f) << "a flat engine";

        engine.setBandParams (0, band (0, 1000.0f, 6.0f));
        BandParams secondOnly = band (0, 1000.0f, 3.0f);
        // With linka at 0 this band acts on the second channel only. Bands run in series and their
        // dB values add, so the first channel reads 6 and the second 6 + 3 = 9.
        secondOnly.linka = 0.0f;
        engine.setBandParams (1, secondOnly);
        engine.stereoResponseDb (freqs, first, second, 3);
        EXPECT_NEAR (first[1], 6.0f, 0.05f);
        EXPECT_NEAR (second[1], 9.0f, 0.05f);
        engine.bandResponse (1, freqs, first, second, 3);
        EXPECT_EQ (first[1], 0.0f) << "the band's first channel weight is 0";
        EXPECT_NEAR (second[1], 3.0f, 0.05f);
        // Valid indices are 0 to 2, so index 3 must write zeros over the values left by the call
        // above.
        engine.bandResponse (3, freqs, first, second, 3);
        EXPECT_EQ (first[0], 0.0f);
        EXPECT_EQ (second[2], 0.0f);

        BandParams notch = band (5, 1000.0f, 0.0f);
        engine.setBandParams (2, notch);
        // out starts at 1 so that a call that writes nothing fails. A notch's gain at its centre
        // is close to 0, and its logarithm must still come out finite, between -600 and -60 dB.
        float centre[1] = { 1000.0f }, out[1] = { 1.0f };
        engine.bandResponseDb (2, centre, out, 1);
        EXPECT_LT (out[0], -60.0f);
        EXPECT_GE (out[0], -600.0f);
    }

} // namespace
} // namespace eqkit
