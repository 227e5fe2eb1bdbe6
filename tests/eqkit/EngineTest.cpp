/*
 * Tests the engine's basic contract: clamped construction and preparation, recovery from
 * non-finite audio, checking of settings, ring angle glides and the revision counter. Tests that
 * need internal values use Engine::Impl, whose settings, states and counters are open to them; the
 * others go through Engine. The usual order is to set bands, commit them and then process frames,
 * and a missing commit is deliberate where a glide or an immediate effect is checked. Some tables
 * run their rows on one engine, so the order of those rows matters.
 */
#include "eqkit/Engine.h"
#include "eqkit/EngineImpl.h"

#include "EngineTestBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace eqkit
{
namespace
{
    using test::configOf;

    constexpr double pi = 3.14159265358979323846;

    // Leaves the type at its default, 0, with which the tests here get a bell.
    BandParams bell (float freq, float gain)
    {
        BandParams p;
        p.freq = freq;
        p.gain = gain;
        return p;
    }

    // Looks at both the ordinary filter states and the drive states. A NaN compares unequal to 0,
    // so a state poisoned by one counts as not zero.
    bool allStateZero (const Engine::Impl& engine)
    {
        for (const auto& s : engine.store.states)
            if (s.s1 != 0.0f || s.s2 != 0.0f)
                return false;
        for (const auto& d : engine.store.driveStates)
            for (const float z : d.z)
                if (z != 0.0f)
                    return false;
        return true;
    }

    // Runs a stereo sine through the engine for a while so that its filters hold state.
    void ring (Engine::Impl& engine, float amplitude, double freq, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            const float x = amplitude * (float) std::sin (2.0 * pi * freq * i / 48000.0);
            // The channels get opposite signs, so both filters are filled with different state.
            float frame[2] = { x, -x };
            engine.processFrame (frame, 2);
        }
    }

    // Counts of 0 are raised to 1 in the stored config as well, not just in the store. The
    // revision starts at 1, and the switch-over length of 576 frames is 12 ms at 48 kHz.
    TEST (EqEngine, ConstructionClampsCountsAndStartsAtDefaults)
    {
        const Engine::Impl engine (configOf (0, 0));
        EXPECT_EQ (engine.store.bandCount(), 1);
        EXPECT_EQ (engine.store.channelCount(), 1);
        EXPECT_EQ (engine.store.slotCount(), 10);
        EXPECT_EQ (engine.config.bandCount, 1);
        EXPECT_EQ (engine.sampleRate, 48000.0);
        EXPECT_EQ (engine.revisionCounter.load(), 1);
        EXPECT_EQ (engine.switchOverLength, 576);
        EXPECT_EQ (engine.fastRampCap, 45);
        EXPECT_EQ (engine.slowRampCap, 90);
        EXPECT_TRUE (engine.isNeutral());

        const Engine handle (configOf (12, 2));
        EXPECT_EQ (handle.revision(), 1);
        EXPECT_TRUE (handle.isNeutral());
    }

    TEST (EqEngine, PrepareClampsRateBlockAndChannels)
    {
        struct Case
        {
            double rate;
            int block, channels;
            double storedRate;
            int storedBlock, storedChannels;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A rate of 0 or NaN falls back to 48000. A block size of -5 becomes 0, and the channel
        // count is held between 1 and the configured two, so 8 becomes 2 and 0 becomes 1.
        for (const Case c : { Case{ 0.0, 512, 2, 48000.0, 512, 2 }, Case{ 44100.0, -5, 8, 44100.0, 0, 2 },
                              Case{ nan, 64, 0, 48000.0, 64, 1 }, Case{ 96000.0, 1, 1, 96000.0, 1, 1 } })
        {
            Engine::Impl engine (configOf (4, 2));
            engine.prepare (c.rate, c.block, c.channels);
            EXPECT_EQ (engine.sampleRate, c.storedRate) << c.rate;
            EXPECT_EQ (engine.blockSize, c.storedBlock) << c.block;
            EXPECT_EQ (engine.activeChannels, c.storedChannels) << c.channels;
        }
        Engine::Impl engine (configOf (4, 2));
        engine.prepare (96000.0, 256, 1);
        // An invalid rate selects 48000 and does not keep the 96000 set before. Block size and
        // channel count must survive, since only the rate is being changed.
        engine.setSampleRate (-1.0);
        EXPECT_EQ (engine.sampleRate, 48000.0);
        EXPECT_EQ (engine.blockSize, 256);
        EXPECT_EQ (engine.activeChannels, 1);
    }

    TEST (EqEngine, FrameTouchesOnlyTheConfiguredChannels)
    {
        Engine engine (configOf (2, 2));
        engine.setBandParams (0, bell (1000.0f, 12.0f));
        engine.commitBands();
        // The frame is wider than the two configured channels. The third sample has to come back
        // untouched, while the first two change on the very first frame.
        float frame[3] = { 1.0f, 1.0f, 0.25f };
        engine.processFrame (frame, 3);
        EXPECT_NE (frame[0], 1.0f);
        EXPECT_NE (frame[1], 1.0f);
        EXPECT_EQ (frame[2], 0.25f);

        engine.processFrame (nullptr, 2); // nothing happens
        float one[1] = { 0.5f };
        engine.processFrame (one, 0);
        EXPECT_EQ (one[0], 0.5f);
    }

    TEST (EqEngine, NonFiniteAudioSilencesTheFrameAndClearsState)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            const char* name;
            float first, second;
        };
        // Each case spoils one channel and leaves the other finite, yet the whole frame must be
        // silenced: letting the good channel through would set it apart from the one that was
        // cleared.
        for (const Case c : { Case{ "NaN first", nan, 0.5f }, Case{ "NaN second", 0.5f, nan },
                              Case{ "infinity", inf, 0.0f }, Case{ "minus infinity", 0.0f, -inf } })
        {
            Engine::Impl engine (configOf (2, 2));
            engine.setBandParams (0, bell (1000.0f, 12.0f));
            engine.commitBands();
            ring (engine, 0.5f, 1000.0, 200);
            // Without state in the filters beforehand, the later check that everything was cleared
            // would prove nothing.
            ASSERT_FALSE (allStateZero (engine)) << c.name;
            // A silenced frame is not counted, so the number stays the same here and grows by one
            // only with the clean frame that follows.
            const auto frameBefore = engine.frameNumber;

            float frame[2] = { c.first, c.second };
            engine.processFrame (frame, 2);
            EXPECT_EQ (frame[0], 0.0f) << c.name;
            EXPECT_EQ (frame[1], 0.0f) << c.name;
            EXPECT_TRUE (allStateZero (engine)) << c.name;
            EXPECT_EQ (engine.nonFiniteResets.load(), 1) << c.name;
            EXPECT_EQ (engine.frameNumber, frameBefore) << c.name;

            // The next clean frame runs the band from silence, exactly as a fresh engine would.
            Engine::Impl fresh (configOf (2, 2));
            fresh.setBandParams (0, bell (1000.0f, 12.0f));
            fresh.commitBands();
            float next[2] = { 0.5f, -0.25f };
            float expected[2] = { 0.5f, -0.25f };
            engine.processFrame (next, 2);
            fresh.processFrame (expected, 2);
            EXPECT_EQ (next[0], expected[0]) << c.name;
            EXPECT_EQ (next[1], expected[1]) << c.name;
            // Shows that the band is still filtering: recovery clears the states but must not drop
            // the band or its settings.
            EXPECT_NE (next[0], 0.5f) << c.name;
            EXPECT_EQ (engine.frameNumber, frameBefore + 1) << c.name;
        }
    }

    // The input is finite here, and the overflow arises inside the filter. A bell of 30 dB has a
    // gain of about 31.6, so a peak of 1e38 heads for 3.2e39, far beyond the float limit of about
    // 3.4e38. The engine must then silence the frame and clear its states as it does for bad
    // input.
    TEST (EqEngine, AnOutputPastTheFloatRangeRecoversTheSameWay)
    {
        Engine::Impl engine (configOf (1, 2));
        engine.setBandParams (0, bell (1000.0f, 30.0f));
        engine.commitBands();
        bool silenced = false;
        for (int i = 0; i < 480 && !silenced; ++i)
        {
            // One period is 48 frames, so the loop covers up to ten. The quarter-frame offset
            // keeps the sine from ever landing on a zero crossing. The loop ends at the first
            // reset, which is why exactly one is expected after it.
            const float x = 1.0e38f * (float) std::sin (2.0 * pi * 1000.0 * (i + 0.25) / 48000.0);
            float frame[2] = { x, x };
            engine.processFrame (frame, 2);
            silenced = engine.nonFiniteResets.load() > 0;
            if (silenced)
            {
                EXPECT_EQ (frame[0], 0.0f);
                EXPECT_EQ (frame[1], 0.0f);
                EXPECT_TRUE (allStateZero (engine));
            }
        }
        EXPECT_TRUE (silenced);
        EXPECT_EQ (engine.nonFiniteResets.load(), 1);
        float clean[2] = { 0.5f, 0.5f };
        engine.processFrame (clean, 2);
        EXPECT_TRUE (std::isfinite (clean[0]));
        EXPECT_NE (clean[0], 0.0f);
    }

    // The exponent field of 1.0f is 127 (0x7F) and that of 2.0f is 128 (0x80). Combined with OR
    // they give 0xFF, the pattern that marks infinity and NaN. A check that merges the samples
    // this way must therefore look again at each one before it silences a frame.
    TEST (EqEngine, FiniteFramesWhoseExponentFieldsOrToAllOnesAreProcessed)
    {
        Engine::Impl engine (configOf (1, 2));
        engine.setBandParams (0, bell (1000.0f, 6.0f));
        engine.commitBands();
        float frame[2] = { 1.0f, 2.0f };
        engine.processFrame (frame, 2);
        EXPECT_EQ (engine.nonFiniteResets.load(), 0);
        EXPECT_EQ (engine.frameNumber, 1u);
        EXPECT_NE (frame[0], 0.0f);
        EXPECT_NE (frame[1], 0.0f);
    }

#if defined(__x86_64__) || defined(_M_X64)
    TEST (EqEngine, TheFramesStickyFlagsSurviveTheFlushToZeroScope)
    {
        const unsigned int saved = _mm_getcsr();
        // In the MXCSR register, 0x8000 is flush-to-zero, 0x0040 is denormals-are-zero and the low
        // six bits are the exception flags. With both modes off beforehand, any found on at the
        // end was left behind by the engine.
        _mm_setcsr (saved & ~(0x8040u | 0x3fu)); // modes off, sticky flags clear
        Engine::Impl engine (configOf (1, 2));
        engine.setBandParams (0, bell (1000.0f, 30.0f));
        engine.commitBands();
        // Building and committing the band may raise flags of its own. Clearing them again ties
        // whatever is found later to the frames.
        _mm_setcsr (_mm_getcsr() & ~0x3fu);
        for (int i = 0; i < 480 && engine.nonFiniteResets.load() == 0; ++i)
        {
            const float x = 1.0e38f * (float) std::sin (2.0 * pi * 1000.0 * (i + 0.25) / 48000.0);
            float frame[2] = { x, x };
            engine.processFrame (frame, 2);
        }
        const unsigned int after = _mm_getcsr();
        // The register belongs to the whole thread, so it is put back before the checks run,
        // whatever their result. Bit 0x8, tested next, is the overflow flag.
        _mm_setcsr (saved);
        EXPECT_NE (after & 0x8u, 0u) << "overflow flag raised inside the frame is kept";
        EXPECT_EQ (after & 0x8040u, 0u) << "flush-to-zero and denormals-are-zero put back";
    }
#endif

    TEST (EqEngine, SettingsAreCheckedFieldByField)
    {
        Engine::Impl engine (configOf (2, 2));
        // A reference, not a copy, so it shows the current settings after every call below.
        const auto& stored = engine.settings[0];
        BandParams p;
        p.type = 3;
        p.blendtype = 5;
        p.freq = 2000.0f;
        engine.setBandParams (0, p);
        ASSERT_EQ (stored.primaryType, 3);

        // The rows run in order on one engine, and a rejected field keeps the value of an earlier
        // row. The NaN gain thus expects the -30 of the row before it, and the infinite angle
        // expects the 280 left by 1e9.
        struct Case
        {
            const char* name;
            std::int32_t type, blendtype, phase;
            float gain, ringphi;
            std::int32_t primaryAfter, blendAfter;
            float gainAfter, ringAfter;
        };
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (const Case c : {
                 // Ring angles wrap into 0 to 360: -90 becomes 270, 720 becomes 0, and 1e9 is
                 // 2777777 full turns plus 280. Gains clamp to 30 dB either way, while a type
                 // outside 0 to 63 is ignored rather than clamped.
                 Case{ "type 64 ignored", 64, 5, 0, 3.0f, 0.0f, 3, 5, 3.0f, 0.0f },
                 Case{ "type -1 ignored", -1, 5, 0, 3.0f, 0.0f, 3, 5, 3.0f, 0.0f },
                 Case{ "blend type 64 ignored", 3, 64, 0, 3.0f, 0.0f, 3, 5, 3.0f, 0.0f },
                 Case{ "gain 45 clamps", 3, 5, 0, 45.0f, 0.0f, 3, 5, 30.0f, 0.0f },
                 Case{ "gain -45 clamps", 3, 5, 0, -45.0f, 0.0f, 3, 5, -30.0f, 0.0f },
                 Case{ "gain NaN kept", 3, 5, 0, nan, 0.0f, 3, 5, -30.0f, 0.0f },
                 Case{ "phase 1 ignored", 3, 5, 1, 2.0f, 0.0f, 3, 5, 2.0f, 0.0f },
                 Case{ "ring -90", 3, 5, 0, 2.0f, -90.0f, 3, 5, 2.0f, 270.0f },
                 Case{ "ring 720", 3, 5, 0, 2.0f, 720.0f, 3, 5, 2.0f, 0.0f },
                 Case{ "ring 1e9", 3, 5, 0, 2.0f, 1.0e9f, 3, 5, 2.0f, 280.0f },
                 Case{ "ring infinity kept", 3, 5, 0, 2.0f, inf, 3, 5, 2.0f, 280.0f },
             })
        {
            // Each row starts again from the valid settings in p. The new frequency proves that
            // one rejected field does not make the engine discard the rest of the call.
            BandParams q = p;
            q.type = c.type;
            q.blendtype = c.blendtype;
            q.phase = c.phase;
            q.gain = c.gain;
            q.ringphi = c.ringphi;
            q.freq = 3000.0f; // applied alongside
            engine.setBandParams (0, q);
            EXPECT_EQ (stored.primaryType, c.primaryAfter) << c.name;
            EXPECT_EQ (stored.stored.blendtype, c.blendAfter) << c.name;
            EXPECT_EQ (stored.stored.gain, c.gainAfter) << c.name;
            EXPECT_EQ (stored.stored.ringphi, c.ringAfter) << c.name;
            EXPECT_EQ (stored.stored.phase, 0) << c.name;
            EXPECT_EQ (stored.stored.freq, 3000.0f) << c.name;
        }

        // A band index out of range is ignored, and reads a slope of 0.
        engine.setBandParams (2, bell (100.0f, 12.0f));
        engine.setBandParams (-1, bell (100.0f, 12.0f));
        const Engine handle (configOf (2, 2));
        EXPECT_EQ (handle.bandSlopeDb (-1), 0.0f);
        EXPECT_EQ (handle.bandSlopeDb (2), 0.0f);
    }

    TEST (EqEngine, BlendTowardVowelBellSwitchesAtTheMidpoint)
    {
        struct Case
        {
            float blend;
            std::int32_t effective;
        };
        // The midpoint belongs to the blend type: 0.49 still gives type 0, and exactly 0.5 already
        // gives 15.
        for (const Case c : { Case{ 0.49f, 0 }, Case{ 0.5f, 15 }, Case{ 0.9f, 15 } })
        {
            Engine::Impl engine (configOf (1, 2));
            BandParams p;
            p.blendtype = 15;
            p.blend = c.blend;
            engine.setBandParams (0, p);
            EXPECT_EQ (engine.effectiveTypeOf (0), c.effective) << c.blend;
        }
        Engine::Impl engine (configOf (1, 2));
        BandParams p;
        p.blendtype = 3;
        p.blend = 0.9f;
        engine.setBandParams (0, p);
        EXPECT_EQ (engine.effectiveTypeOf (0), 0) << "a blend between types 0-7 keeps the type";
    }

    TEST (EqEngine, RingAngleChangesSetUpTheShortGlide)
    {
        struct Case
        {
            float from, to, turn;
        };
        // The glide takes the short way round. From 350 to 10 the plain difference is -340, which
        // a full turn makes +20; from 10 to 350 it is -20. A half turn could go either way and is
        // always positive, so 180 to 0 gives +180 and not -180.
        for (const Case c : { Case{ 350.0f, 10.0f, 20.0f }, Case{ 180.0f, 0.0f, 180.0f }, Case{ 0.0f, 180.0f, 180.0f },
                              Case{ 10.0f, 350.0f, -20.0f } })
        {
            Engine::Impl engine (configOf (1, 2));
            BandParams p;
            p.ringphi = c.from;
            engine.setBandParams (0, p);
            engine.commitBands(); // the ring rests at the first angle
            ASSERT_EQ (engine.bands[0].ring.currentAngle, c.from);
            // No commit follows this change, so the glide is still at its start when it is
            // inspected: all 1440 steps, 30 ms at 48 kHz, are left.
            p.ringphi = c.to;
            engine.setBandParams (0, p);
            const auto& ring = engine.bands[0].ring;
            EXPECT_EQ (ring.targetAngle, c.to) << c.from;
            EXPECT_EQ (ring.stepsLeft, 1440) << c.from;
            EXPECT_FLOAT_EQ (ring.stepAngle * 1440.0f, c.turn) << c.from;
            // Placement works with half the ring angle, so one step rotates by half of turn /
            // 1440, converted to radians. For a turn of 20 degrees that is about 0.0069 degrees
            // per step.
            const double half = 0.5 * c.turn / 1440.0 * pi / 180.0;
            EXPECT_DOUBLE_EQ (ring.stepCos, std::cos (half)) << c.from;
            EXPECT_DOUBLE_EQ (ring.stepSin, std::sin (half)) << c.from;
        }
    }

    TEST (EqEngine, RingAnglesAgreeOverBandsThatPlaceTheirChannelsApart)
    {
        struct Case
        {
            float first, second;
            float linkbSecond;
            bool agree;
        };
        // Angles are compared after wrapping, so 90 and 450 agree. A difference of one degree
        // matters only while the second band weights its channels differently; with both weights
        // at 1 the angle makes no difference to the sound and is left out of the comparison.
        for (const Case c :
             { Case{ 90.0f, 450.0f, 0.5f, true }, Case{ 90.0f, 91.0f, 0.5f, false }, Case{ 90.0f, 91.0f, 1.0f, true } })
        {
            Engine engine (configOf (2, 2));
            BandParams a;
            a.ringphi = c.first;
            a.linkb = 0.25f;
            BandParams b;
            b.ringphi = c.second;
            b.linkb = c.linkbSecond; // 1: equal weights, the band is ignored
            engine.setBandParams (0, a);
            engine.setBandParams (1, b);
            EXPECT_EQ (engine.ringAnglesAgree(), c.agree) << c.first << " " << c.second;
        }
    }

    // Follows the counter through one band's life: a flat bell keeps it at 1, a 6 dB boost makes
    // it 2, repeating the same settings leaves it there, and switching off makes it 3. The commit
    // adds nothing, since the response was already counted when it was set.
    TEST (EqEngine, RevisionGrowsOnlyWhenAResponseChanges)
    {
        Engine engine (configOf (2, 2));
        EXPECT_EQ (engine.revision(), 1);
        engine.setBandParams (0, bell (1000.0f, 0.0f)); // still flat
        EXPECT_EQ (engine.revision(), 1);
        engine.setBandParams (0, bell (1000.0f, 6.0f));
        EXPECT_EQ (engine.revision(), 2);
        engine.setBandParams (0, bell (1000.0f, 6.0f));
        EXPECT_EQ (engine.revision(), 2);
        BandParams off = bell (1000.0f, 6.0f);
        off.on = false;
        engine.setBandParams (0, off);
        EXPECT_EQ (engine.revision(), 3);
        engine.commitBands();
        EXPECT_EQ (engine.revision(), 3);
    }

    // The revision tells display code that some channel's response changed: a change seen only
    // on the second channel counts once, and a call or a commit that changes nothing never does.
    TEST (EqEngine, RevisionMovesExactlyWhenSomeChannelsResponseChanges)
    {
        struct Step
        {
            const char* what;
            float linka, linkb;
            bool commit;
            int delta;
        };
        // Each delta is relative to the row before it, so rows cannot be moved or removed on their
        // own. The repeated rows would catch a comparison that looks at one channel only, or that
        // stores the old response wrongly and counts the same change twice.
        const Step steps[] = {
            { "a +6 dB bell", 1, 1, false, 1 },
            { "the second channel at half weight", 1, 0.5f, false, 1 },
            { "the same again", 1, 0.5f, false, 0 },
            { "and once more", 1, 0.5f, false, 0 },
            { "a commit", 1, 0.5f, true, 0 },
            { "the second channel at a quarter", 1, 0.25f, false, 1 },
            { "the same again", 1, 0.25f, false, 0 },
            { "both channels alike again", 1, 1, false, 1 },
            { "the same again", 1, 1, false, 0 },
            { "the second channel only", 0, 1, false, 1 },
            { "the same again", 0, 1, false, 0 },
            { "a commit", 0, 1, true, 0 },
            { "the second channel only at half weight", 0, 0.5f, false, 1 },
            { "the same again", 0, 0.5f, false, 0 },
        };
        Engine engine (configOf (2, 2));
        for (const Step& step : steps)
        {
            BandParams p = bell (1000.0f, 6.0f);
            p.linka = step.linka;
            p.linkb = step.linkb;
            // Taken before both calls, so the difference includes whatever the commit adds as well
            // as the new settings.
            const std::int32_t before = engine.revision();
            engine.setBandParams (0, p);
            if (step.commit)
                engine.commitBands();
            EXPECT_EQ (engine.revision() - before, step.delta) << step.what;
        }
    }

} // namespace
} // namespace eqkit
