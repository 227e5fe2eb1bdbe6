/*
 * Drives an engine frame by frame and checks how a band moves from one setting to another without
 * a click: the fade on switching on or off, the tails that carry an old filter out after a change
 * of type, the direct tail of a flat band, the ring glide and the stereo mode transitions.
 * Typically a test sets a band, commits it, runs noise so that the filters hold live state,
 * changes the band and reads the engine's internal fields. A commit puts settings in force at
 * once, so the change under test has to come after it.
 */
#include "eqkit/EnableFade.h"
#include "eqkit/EngineImpl.h"

#include "EngineTestBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace eqkit
{
namespace
{
    using test::configOf;

    // The fourth argument is the on flag, whereas test::band takes a structure code in that place,
    // so the two helpers are not interchangeable.
    BandParams band (std::int32_t type, float freq, float gain, bool on = true)
    {
        BandParams p;
        p.type = type;
        p.freq = freq;
        p.gain = gain;
        p.on = on;
        return p;
    }

    // The generator starts from the same seed on each call, so runs repeat exactly. It also means
    // that a call for one frame gives the same value each time, about -0.554 on the first channel
    // and 0.277 on the second: a loop of one-frame calls feeds a constant, not noise.
    void noise (Engine::Impl& engine, int frames)
    {
        std::uint32_t seed = 12345u;
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // Bits 8 to 23 of the seed give 0 to 65535, which maps to -1.0 up to just under 1.0.
            // The first draw is 14620, and 14620 / 32768 - 1 is about -0.554.
            const float v = (float) ((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
            float frame[2] = { v, -0.5f * v };
            engine.processFrame (frame, 2);
        }
    }

    // The tails lie in one array, four in a row for each band, so band 2 owns entries 8 to 11.
    int activeTails (const Engine::Impl& engine, int b)
    {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += engine.tails[(size_t) (4 * b + k)].active ? 1 : 0;
        return n;
    }

    TEST (EqEngineFades, AnInactiveBandSwitchedOnJumpsToOne)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 1000.0f, 0.0f, false));
        engine.commitBands();
        // Committed while off, the band takes the value one at once when it is switched on:
        // current and target agree and no fade is left running.
        engine.setBandParams (0, band (0, 1000.0f, 0.0f, true));
        EXPECT_FALSE (engine.bands[0].enableFadeRunning);
        EXPECT_EQ (engine.bands[0].enableFade.current, 1.0f);
        EXPECT_EQ (engine.bands[0].enableFade.target, 1.0f);
    }

    // A fade reversed at several points keeps its value and slope continuous and lands on the
    // target with zero slope: no step larger than the fade's own steepest step, and the second
    // difference stays small.
    TEST (EqEngineFades, AReversedFadeStaysContinuousAndLandsFlat)
    {
        // The points include a turn after a single step, one at exactly half of the 576 steps and
        // one a single step before the end.
        for (const int reverseAt : { 1, 100, 288, 500, 575 })
        {
            SCOPED_TRACE (reverseAt);
            EnableFade fade;
            fade.setLength (576);
            fade.jumpTo (1.0f);
            fade.retarget (0.0f);
            std::vector<double> values{ 1.0 };
            for (int i = 0; i < reverseAt; ++i)
                values.push_back (fade.advance());
            fade.retarget (1.0f);
            // The cap stops a fade that never ends, so that it fails the check after the loop
            // instead of hanging the test.
            for (int i = 0; i < 5000 && fade.running(); ++i)
                values.push_back (fade.advance());
            ASSERT_FALSE (fade.running());
            EXPECT_EQ (values.back(), 1.0);
            double largestJump = 0.0, largestBend = 0.0;
            for (size_t i = 1; i < values.size(); ++i)
                largestJump = std::max (largestJump, std::abs (values[i] - values[i - 1]));
            // The second difference needs three values, hence the start at 2. It catches a slope
            // that flips at once: a cubic ease is steepest halfway, at about 0.0026 per step, so a
            // sudden turn there would bend by about 0.0052, some fifty times the bound.
            for (size_t i = 2; i < values.size(); ++i)
                largestBend = std::max (largestBend, std::abs (values[i] - 2.0 * values[i - 1] + values[i - 2]));
            // A cubic ease from 1 to 0 over 576 steps has a peak slope of 1.5 / 576, about 0.0026.
            // The second 1.5 allows half as much again, so the limit is about 0.0039.
            EXPECT_LT (largestJump, 1.5 * 1.5 / 576.0);
            EXPECT_LT (largestBend, 1e-4);
            const size_t n = values.size();
            // For comparison, a cubic ease of 576 steps ends with a step near 3 / 576^2, about
            // 9.0e-6 and just inside the bound, while a straight ramp would end with 1 / 576,
            // about 0.0017.
            EXPECT_LT (std::abs (values[n - 1] - values[n - 2]), 1e-5) << "lands with zero slope";
        }
    }

    TEST (EqEngineFades, ABandSwitchedOffAndOnWithinAFadeReversesSmoothly)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 1000.0f, 12.0f));
        engine.commitBands();
        noise (engine, 200);
        engine.setBandParams (0, band (0, 1000.0f, 12.0f, false));
        ASSERT_TRUE (engine.bands[0].enableFadeRunning);
        // One list collects the gain before and after the switch back on, so the bend check at the
        // end also covers the frames around the reversal.
        std::vector<float> wet;
        for (int i = 0; i < 150; ++i)
        {
            noise (engine, 1);
            wet.push_back (engine.bands[0].wetGain);
        }
        engine.setBandParams (0, band (0, 1000.0f, 12.0f, true));
        // Each value is taken after its frame, so the last entry belongs to the frame that ended
        // the fade and must be exactly one.
        for (int i = 0; i < 3000 && engine.bands[0].enableFadeRunning; ++i)
        {
            noise (engine, 1);
            wet.push_back (engine.bands[0].wetGain);
        }
        EXPECT_FALSE (engine.bands[0].enableFadeRunning);
        EXPECT_EQ (wet.back(), 1.0f);
        for (size_t i = 2; i < wet.size(); ++i)
            EXPECT_LT (std::abs (wet[i] - 2.0f * wet[i - 1] + wet[i - 2]), 1e-4f) << i;
    }

    TEST (EqEngineFades, ASwitchOverFadeEndsAfterTwelveMillisecondsAndFreesItsSlot)
    {
        struct Case
        {
            double rate;
            int length;
        };
        // Twelve milliseconds in whole samples: 48000 * 0.012 = 576, 96000 * 0.012 = 1152, and
        // 44100 * 0.012 = 529.2, which becomes 529.
        for (const Case c : { Case{ 48000.0, 576 }, Case{ 44100.0, 529 }, Case{ 96000.0, 1152 } })
        {
            SCOPED_TRACE (c.rate);
            Engine::Impl engine (configOf (1));
            engine.prepare (c.rate, 512, 2);
            engine.setBandParams (0, band (0, 1000.0f, 6.0f));
            engine.commitBands();
            noise (engine, 100);
            engine.setBandParams (0, band (3, 1000.0f, 6.0f));
            ASSERT_EQ (activeTails (engine, 0), 1);
            EXPECT_EQ (engine.switchOverLength, c.length);
            int frames = 0;
            // Going one frame at a time gives the exact length: the tail must still be active one
            // frame before the end and free after the next. The cap ends the loop if the tail
            // never frees its slot.
            while (activeTails (engine, 0) > 0 && frames < 10000)
            {
                noise (engine, 1);
                ++frames;
            }
            EXPECT_EQ (frames, c.length);
            EXPECT_EQ (engine.bands[0].switchOverFades, 0);
        }
    }

    TEST (EqEngineFades, QuickTypeChangesNeverUseMoreThanFourSlots)
    {
        for (const int spacing : { 1, 10, 40 })
        {
            SCOPED_TRACE (spacing);
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, band (0, 1000.0f, 6.0f));
            engine.commitBands();
            noise (engine, 100);
            int most = 0;
            // Each type differs from the one before it, starting from type 0, so each step is a
            // real switch. At a spacing of 40 the fifth switch comes 160 frames after the first,
            // sooner than the 576 frames of a full fade at 48 kHz, so it finds no tail that has
            // run its full length.
            for (const std::int32_t type : { 3, 4, 0, 3, 4 })
            {
                engine.setBandParams (0, band (type, 1000.0f, 6.0f));
                for (int i = 0; i < spacing; ++i)
                {
                    // Counted before the frame runs, so the state right after a switch is included
                    // in the maximum.
                    most = std::max (most, activeTails (engine, 0));
                    EXPECT_LE (engine.bands[0].switchOverFades, 5);
                    noise (engine, 1);
                }
            }
            EXPECT_LE (most, 4);
            // At a spacing of one frame only the upper limit is checked. From 10 frames on, the
            // four slots must also have been busy at the same time.
            if (spacing >= 10)
            {
                EXPECT_EQ (most, 4);
            }
        }
    }

    TEST (EqEngineFades, ASoonerSwitchRetiresTheWeakestByACubicEndingFlat)
    {
        for (const int spacing : { 20, 30, 45 })
        {
            SCOPED_TRACE (spacing);
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, band (0, 1000.0f, 6.0f));
            engine.commitBands();
            noise (engine, 100);
            const std::int32_t types[4] = { 3, 4, 0, 3 };
            for (int i = 0; i < 4; ++i)
            {
                // Frames run only between the switches and none after the last, so the slots are
                // seen just as the fourth switch left them. Three gaps of at most 45 frames make
                // 135, well short of a full fade.
                if (i > 0)
                    noise (engine, spacing);
                engine.setBandParams (0, band (types[i], 1000.0f, 6.0f));
            }
            ASSERT_EQ (activeTails (engine, 0), 4);
            int curving = -1;
            for (int k = 0; k < 4; ++k)
                if (engine.tails[(size_t) k].curve)
                    curving = k;
            ASSERT_GE (curving, 0) << "four busy and a switch sooner than any ends";
            // This has to be a reference, because the checks in the loop below follow the slot as
            // frames change it.
            const TailSlot& slot = engine.tails[(size_t) curving];
            EXPECT_EQ (slot.curveLength, spacing) << "the smallest recent spacing";
            // With x going from 0 to 1 over the curve, the cubic c0 + c1 x + c2 x^2 + c3 x^3 has
            // the sum of its coefficients as its value at x = 1, and c1 + 2 c2 + 3 c3 as its slope
            // there. For example 1, 0, -3, 2 gives 0 for both: a fall from 1 to 0 that is flat at
            // each end.
            EXPECT_NEAR (slot.c0 + slot.c1 + slot.c2 + slot.c3, 0.0, 1e-12) << "ends at 0";
            EXPECT_NEAR (slot.c1 + 2.0 * slot.c2 + 3.0 * slot.c3, 0.0, 1e-12) << "with zero slope";
            // The slot has to stay busy for spacing - 1 frames and be free after exactly one more.
            // At a spacing of 20 it is therefore available when another switch comes 20 frames
            // later.
            for (int i = 1; i < spacing; ++i)
            {
                noise (engine, 1);
                ASSERT_TRUE (slot.active) << i;
                EXPECT_GE (slot.fade, 0.0f);
            }
            noise (engine, 1);
            EXPECT_FALSE (slot.active);
        }
    }

    TEST (EqEngineFades, AFlatBandRestartsWithTheDirectTailOnlyUnlessTheNewTargetIsFlat)
    {
        struct Case
        {
            std::int32_t newType;
            float newGain, newLinka;
            bool direct;
        };
        // A band weighted out of its first channel filters through its second set alone: its new
        // target is not flat although its first set is.
        for (const Case c : { Case{ 3, 0.0f, 1.0f, true }, Case{ 4, 0.0f, 1.0f, true }, Case{ 1, 0.0f, 1.0f, false },
                              Case{ 2, 0.0f, 1.0f, false }, Case{ 1, 6.0f, 0.0f, true } })
        {
            SCOPED_TRACE (testing::Message() << c.newType << " " << c.newGain << " dB, first link " << c.newLinka);
            Engine::Impl engine (configOf (1));
            // A bell at 0 dB leaves the signal as it is, so it has no filter output to carry out,
            // and none of the four tails may be taken later on.
            engine.setBandParams (0, band (0, 1000.0f, 0.0f));
            engine.commitBands();
            noise (engine, 50);
            BandParams p = band (c.newType, 1000.0f, c.newGain);
            p.linka = c.newLinka;
            engine.setBandParams (0, p);
            EXPECT_EQ (activeTails (engine, 0), 0);
            EXPECT_EQ (engine.bands[0].direct.active, c.direct);
        }
    }

    TEST (EqEngineFades, ADriveBandTurnedBellKeepsItsFilterInADriveSlot)
    {
        for (const std::int32_t driveType : { 12, 13, 14 })
        {
            SCOPED_TRACE (driveType);
            Engine::Impl engine (configOf (1));
            BandParams p = band (driveType, 800.0f, 0.0f);
            p.drive = 12.0f;
            engine.setBandParams (0, p);
            engine.commitBands();
            // The noise leaves the drive filter with nonzero state. Without it the peak check
            // below would have nothing to find.
            noise (engine, 200);
            engine.setBandParams (0, band (0, 800.0f, 6.0f));
            ASSERT_EQ (activeTails (engine, 0), 1);
            EXPECT_EQ (engine.tails[0].kind, 2);
            EXPECT_GT (engine.tailDriveStates[0].peak(), 0.0f) << "the running state moved with it";
        }
    }

    // The pair holds the cosine and sine of half the ring angle, so 350 degrees is kept as 175 and
    // 10 degrees as 5. On the way up through 360 the half angle reaches 180 and starts again at 0,
    // where cosine and sine both change sign.
    TEST (EqEngineFades, ARingGlideThroughZeroNegatesThePairOnce)
    {
        Engine::Impl engine (configOf (1));
        BandParams p = band (0, 1000.0f, 6.0f);
        p.ringphi = 350.0f;
        engine.setBandParams (0, p);
        engine.commitBands();
        p.ringphi = 10.0f;
        engine.setBandParams (0, p);
        RingState& ring = engine.bands[0].ring;
        ASSERT_EQ (ring.stepsLeft, 1440);
        int restarts = 0;
        double previousCos = ring.rotationCos, previousSin = ring.rotationSin;
        int flips = 0;
        while (ring.stepsLeft > 0)
        {
            engine.advanceRing (0);
            if (ring.pendingRestart)
            {
                ++restarts;
                // Left set, the flag would be counted again on each later step.
                ring.pendingRestart = false;
            }
            // The dot product of two successive unit pairs is the cosine of the angle between
            // them. An ordinary step turns the half angle by about 10 / 1440 = 0.007 degrees and
            // gives nearly 1, while the change of sign gives nearly -1.
            if (ring.rotationCos * previousCos + ring.rotationSin * previousSin < 0.0)
                ++flips;
            previousCos = ring.rotationCos;
            previousSin = ring.rotationSin;
        }
        EXPECT_EQ (restarts, 1);
        EXPECT_EQ (flips, 1);
        EXPECT_EQ (ring.currentAngle, 10.0f);
        EXPECT_NEAR (ring.rotationCos, std::cos (5.0 * 3.14159265358979 / 180.0), 1e-12);
    }

    // Gives the stereo mode tests a type 12 band whose drive filter is already running. The noise
    // is the same on each run, so each new object starts from the same state.
    struct DriveEngine
    {
        Engine::Impl engine{ configOf (1) };
        DriveEngine()
        {
            BandParams p = band (12, 800.0f, 0.0f);
            p.drive = 12.0f;
            engine.setBandParams (0, p);
            engine.commitBands();
            noise (engine, 300);
        }
    };

    TEST (EqEngineFades, ASignedPermutationModeChangeOpensNoTransition)
    {
        struct Case
        {
            int from, to;
        };
        for (const Case c : { Case{ 2, 4 }, Case{ 1, 8 }, Case{ 2, 7 }, Case{ 6, 9 } })
        {
            SCOPED_TRACE (c.to);
            DriveEngine d;
            // This must be a copy, since the transform rewrites the live state in place.
            const DriveFilterState before = d.engine.store.driveStates[0];
            // Cosine 1 and sine 0 stand for no rotation, so these mode pairs only swap channels or
            // change signs. The state can follow that exactly, and no fade between an old and a
            // new state is needed.
            d.engine.transformForStereoMode (0, c.from, c.to, 1.0, 0.0);
            EXPECT_EQ (d.engine.transitionsOpened, 0u);
            EXPECT_FALSE (d.engine.bands[0].transitionRunning);
            const DriveFilterState& a = d.engine.store.driveStates[0];
            const DriveFilterState& b = d.engine.store.driveStates[1];
            bool moved = false;
            for (size_t i = 0; i < before.z.size(); ++i)
                moved = moved || a.z[i] != before.z[i] || b.z[i] != 0.0f;
            EXPECT_TRUE (moved);
        }
    }

    TEST (EqEngineFades, AThirdTransitionIsRefusedAndTheLiveStateStillTransforms)
    {
        DriveEngine d;
        // A turn by 0.3 radians mixes the channels, about 0.955 of one with 0.296 of the other, so
        // unlike a swap it opens a transition.
        const double c = std::cos (0.3), s = std::sin (0.3);
        // No frame runs between the three calls, so neither open transition can finish and free
        // its place, and the third call finds both taken. Each call is compared with the state
        // just before it, the refused one included.
        for (int i = 0; i < 3; ++i)
        {
            const DriveFilterState before = d.engine.store.driveStates[0];
            d.engine.transformForStereoMode (0, 1, 0, c, s);
            EXPECT_NE (d.engine.store.driveStates[0].z, before.z) << i;
        }
        EXPECT_EQ (d.engine.transitionsOpened, 2u);
        EXPECT_EQ (d.engine.transitionsRefused, 1u);
        EXPECT_TRUE (d.engine.bands[0].transitions[0].active);
        EXPECT_TRUE (d.engine.bands[0].transitions[1].active);
    }

    // ---- Band settings with fades

    TEST (EqEngineFades, ARingingBandSwitchedOffIsHeldAndResumesOrBecomesATail)
    {
        struct Case
        {
            std::int32_t resumeType;
            bool tail;
        };
        // With the same type the held filter simply goes on, so no tail is needed. With type 3 the
        // ringing bell no longer fits the band and has to move into a tail.
        for (const Case c : { Case{ 0, false }, Case{ 3, true } })
        {
            SCOPED_TRACE (c.resumeType);
            Engine::Impl engine (configOf (1));
            engine.setBandParams (0, band (0, 1000.0f, 12.0f));
            engine.commitBands();
            noise (engine, 300);
            const std::int32_t revision = engine.revisionCounter.load();
            engine.setBandParams (0, band (0, 1000.0f, 12.0f, false));
            EXPECT_TRUE (engine.bands[0].fadeOutHold);
            EXPECT_NE (engine.revisionCounter.load(), revision);
            // The fade out must still be running after these frames, or the switch back on would
            // not meet a held band.
            noise (engine, 100);
            ASSERT_TRUE (engine.bands[0].enableFadeRunning);
            engine.setBandParams (0, band (c.resumeType, 1000.0f, 12.0f, true));
            EXPECT_FALSE (engine.bands[0].fadeOutHold);
            EXPECT_EQ (activeTails (engine, 0), c.tail ? 1 : 0);
        }
    }

    TEST (EqEngineFades, ChangesWithinOneFrameAreJudgedAgainstTheFrameStart)
    {
        Engine::Impl engine (configOf (1));
        engine.setBandParams (0, band (0, 1000.0f, 6.0f));
        engine.commitBands();
        noise (engine, 100);
        // The first change stores the bell as the band stood when the frame began. The second must
        // not store type 3 over it, or the return to the bell would be compared with a type that
        // was never heard.
        engine.setBandParams (0, band (3, 1000.0f, 6.0f));
        engine.setBandParams (0, band (0, 1000.0f, 6.0f));
        EXPECT_EQ (engine.bands[0].cacheFrame, engine.frameNumber);
        EXPECT_EQ (engine.bands[0].cachedType, 0) << "the Bell of the frame's start";
        noise (engine, 1);
        engine.setBandParams (0, band (4, 1000.0f, 6.0f));
        EXPECT_EQ (engine.bands[0].cachedType, 0) << "a new frame takes the band as it is then";
    }

    TEST (EqEngineFades, AHeldBandRunsUntilItsStateIsExactlyZeroThenLeavesTheList)
    {
        for (const std::int32_t type : { 0, 3, 12 })
        {
            SCOPED_TRACE (type);
            Engine::Impl engine (configOf (1));
            BandParams p = band (type, 300.0f, 12.0f);
            p.drive = 6.0f;
            engine.setBandParams (0, p);
            engine.commitBands();
            noise (engine, 300);
            p.on = false;
            engine.setBandParams (0, p);
            ASSERT_TRUE (engine.bands[0].fadeOutHold);
            int frames = 0;
            // Silent input lets the state ring out. The cap is a little over 4 seconds at 48 kHz,
            // and reaching it means that the band never left the list.
            while (engine.lists.activeBandCount() > 0 && frames < 200000)
            {
                float frame[2] = { 0.0f, 0.0f };
                engine.processFrame (frame, 2);
                ++frames;
            }
            EXPECT_LT (frames, 200000);
            EXPECT_FALSE (engine.bands[0].fadeOutHold);
            EXPECT_TRUE (engine.store.stateExactlyZero (0, type == 12));
            EXPECT_TRUE (engine.store.stateExactlyZero (0, false));
        }
    }

    // A change of type or structure hands the whole running filter to a switch-over tail and fades
    // the new one in, so a steady sine sees no step between two samples beyond the signal's own
    // (measured before and after the change) plus a small bound on either channel, whatever the
    // section counts and wherever the band is placed.
    TEST (EqEngineFades, TypeAndStructureChangesCrossfadeWithoutAJump)
    {
        struct Case
        {
            const char* name;
            BandParams from, to;
        };
        using test::band;
        // From here on band means test::band, with type, frequency, gain, structure and slope,
        // because the using declaration hides the helper at the top. With that helper a fourth
        // argument of 0 would switch the band off.
        BandParams diode = band (12, 1000.0f, 6.0f);
        diode.drive = 12.0f;
        // A linka of 0 takes the band off the first channel, so only the second one is filtered.
        const auto secondOnly = [] (BandParams p)
        {
            p.linka = 0.0f;
            return p;
        };
        // The fourth argument picks the structure: 0 for Svf, 1 for Tdf2 and 2 for OnePole.
        const Case cases[] = {
            { "low shelf slope 6, Svf to OnePole", band (1, 1000, 12, 0, 6), band (1, 1000, 12, 2, 6) },
            { "low shelf slope 6, OnePole to Svf", band (1, 1000, 12, 2, 6), band (1, 1000, 12, 0, 6) },
            { "low shelf slope 4, Svf to OnePole", band (1, 1000, 12, 0, 4), band (1, 1000, 12, 2, 4) },
            { "low shelf slope 4, OnePole to Svf", band (1, 1000, 12, 2, 4), band (1, 1000, 12, 0, 4) },
            { "low shelf slope 2, Svf to OnePole", band (1, 1000, 12, 0, 2), band (1, 1000, 12, 2, 2) },
            { "low shelf slope 2, OnePole to Svf", band (1, 1000, 12, 2, 2), band (1, 1000, 12, 0, 2) },
            { "high shelf slope 6, Svf to OnePole", band (2, 100, 12, 0, 6), band (2, 100, 12, 2, 6) },
            { "high shelf slope 6, OnePole to Svf", band (2, 100, 12, 2, 6), band (2, 100, 12, 0, 6) },
            { "low pass slope 24 Svf to slope 6 OnePole", band (3, 1000, 0, 0, 24), band (3, 1000, 0, 2, 6) },
            { "bell, Svf to Tdf2", band (0, 300, 12, 0), band (0, 300, 12, 1) },
            { "bell, Tdf2 to Svf", band (0, 300, 12, 1), band (0, 300, 12, 0) },
            { "low shelf slope 6 to tilt shelf", band (1, 1000, 12, 0, 6), band (8, 1000, 12) },
            { "tilt shelf to low shelf slope 6", band (8, 1000, 12), band (1, 1000, 12, 0, 6) },
            { "low shelf slope 6 to a drive filter", band (1, 1000, 12, 0, 6), diode },
            { "a drive filter to low shelf slope 6", diode, band (1, 1000, 12, 0, 6) },
            { "second channel only: low shelf slope 6, Svf to OnePole", secondOnly (band (1, 1000, 12, 0, 6)),
              secondOnly (band (1, 1000, 12, 2, 6)) },
            { "second channel only: bell to low shelf slope 6", secondOnly (band (0, 300, 12)),
              secondOnly (band (1, 1000, 12, 0, 6)) },
            { "second channel only: low shelf slope 6 to bell", secondOnly (band (1, 1000, 12, 0, 6)),
              secondOnly (band (0, 300, 12)) },
        };
        constexpr double pi = 3.14159265358979323846;
        // The sine repeats every 160 samples and its own largest step is 0.9 * 2 pi * 300 / 48000,
        // about 0.035. At 300 Hz it lies below the low shelves, above the high shelves and on the
        // centre of the bells, where these filters act strongly.
        const auto sine = [] (int n) { return 0.9f * (float) std::sin (2.0 * pi * 300.0 * n / 48000.0); };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (c.name);
            Engine engine (configOf (1));
            engine.setBandParams (0, c.from);
            engine.commitBands();
            int n = 0;
            float previous[2] = { 0.0f, 0.0f };
            // Both n and previous live outside the lambda and carry on between calls. The sine
            // keeps its phase, and the first sample after a change is compared with the last one
            // before it, which is where a jump would show.
            const auto largestStep = [&] (int frames)
            {
                float largest = 0.0f;
                for (int i = 0; i < frames; ++i, ++n)
                {
                    float frame[2] = { sine (n), sine (n) };
                    engine.processFrame (frame, 2);
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        if (n > 0)
                            largest = std::max (largest, std::abs (frame[channel] - previous[channel]));
                        previous[channel] = frame[channel];
                    }
                }
                return largest;
            };
            // This run only lets the filter settle, so its result is dropped. The windows of 480
            // samples hold three whole periods and so include the steepest point, and 4800 samples
            // outlast a fade of 576 many times over.
            largestStep (9600);
            const float before = largestStep (480);
            engine.setBandParams (0, c.to);
            const float across = largestStep (4800);
            const float after = largestStep (480);
            // The larger steady step is the base, because the setting with more gain has the
            // steeper output and the crossfade passes between the two.
            EXPECT_LE (across, std::max (before, after) + 0.02f)
                << "steady steps " << before << " before, " << after << " after";
        }
    }

} // namespace
} // namespace eqkit
