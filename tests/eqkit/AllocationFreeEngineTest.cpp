/*
 * Both tests build an Engine first and then put everything else they do with it under an
 * allocation guard that must still read zero at the end. The first walks twelve bands through
 * types, structures and settings, then feeds a NaN and queries the responses. The second keeps
 * changing types, ring angles and links while audio runs, so that transitions overlap with
 * processing. Only the constructor may allocate, so even prepare has to manage with the memory
 * obtained there.
 */
#include "eqkit/Engine.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eqkit
{
namespace
{
    using shaper::test::ScopedAllocationGuard;

    // Every operation after construction runs on the audio thread: under the guard, no heap at all,
    // across every band type, structure, glide, hold and the non-finite recovery.
    TEST (AllocationFreeEngine, EveryOperationAfterConstructionAllocatesNothing)
    {
        constexpr std::int32_t types[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 15 };
        Engine engine (EngineConfig{});
        // The buffers are plain arrays on the stack, so the test itself adds nothing to the count.
        float frame[2] = { 0.25f, -0.5f };
        float freqs[4] = { 50.0f, 500.0f, 5000.0f, 15000.0f };
        float first[4], second[4];

        const ScopedAllocationGuard guard;
        // The rate is set to 96000 and then lowered to 44100 under the guard, so neither change
        // may resize anything on the heap.
        engine.prepare (96000.0, 512, 2);
        engine.setSampleRate (44100.0);
        engine.reset();
        for (int round = 0; round < 3; ++round)
        {
            for (int b = 0; b < 12; ++b)
            {
                BandParams p;
                p.type = types[b];
                // Each band moves on to the next structure every round and has used all three
                // after the last.
                p.structure = (b + round) % 3;
                p.freq = 100.0f * (float) (b + 1) * (float) (round + 1);
                p.gain = 6.0f - 3.0f * (float) round;
                p.slope = 12.0f + 12.0f * (float) round;
                p.drive = 6.0f;
                p.aux3 = 0.5f;
                p.aux4 = 0.5f;
                p.blendtype = round == 2 ? 4 : 0;
                p.blend = 0.3f;
                // Round 1 switches the odd bands off and round 2 brings them back, so both
                // directions are covered.
                p.on = round != 1 || b % 2 == 0;
                engine.setBandParams (b, p);
            }
            // Only the first round commits. Later rounds go straight from setBandParams to
            // processFrame, so both ways of taking up new settings run under the guard.
            if (round == 0)
                engine.commitBands();
            for (int i = 0; i < 2000; ++i)
            {
                frame[0] = 0.5f * std::sin (0.01f * (float) i);
                frame[1] = -frame[0];
                engine.processFrame (frame, 2);
            }
        }
        // One bad channel is enough to send the frame into the recovery, and the queries below
        // then run on the recovered engine.
        frame[0] = std::numeric_limits<float>::quiet_NaN();
        engine.processFrame (frame, 2);
        engine.magnitudeResponseDb (freqs, first, 4);
        engine.stereoResponseDb (freqs, first, second, 4);
        engine.bandResponse (0, freqs, first, second, 4);
        EXPECT_TRUE (engine.ringAnglesAgree());
        EXPECT_GE (engine.revision(), 1);
        EXPECT_EQ (guard.count(), 0u);
    }

    // Fades, switch-over tails, ring glides and placements, the second coefficient set and the
    // transitions of drive bands: still no heap.
    TEST (AllocationFreeEngine, FadesTailsPlacementAndSecondSetsAllocateNothing)
    {
        constexpr std::int32_t types[6] = { 0, 3, 12, 5, 8, 14 };
        Engine engine (EngineConfig{});
        float frame[2] = { 0.25f, -0.5f };
        float freqs[4] = { 50.0f, 500.0f, 5000.0f, 15000.0f };
        float first[4], second[4];

        const ScopedAllocationGuard guard;
        for (int round = 0; round < 6; ++round)
        {
            for (int b = 0; b < 12; ++b)
            {
                BandParams p;
                // Shifting by the round gives each band another type every time, so filters are
                // swapped while they still hold signal.
                p.type = types[(b + round) % 6];
                p.freq = 200.0f * (float) (b + 1);
                p.gain = 9.0f;
                p.drive = 9.0f;
                // The angle reaches 37 x 5 x 11 = 2035 degrees, so wrapping is exercised as well.
                p.ringphi = 37.0f * (float) (round * b);
                // The links change with periods of two and three rounds, so the six rounds cover
                // all four pairings of their values.
                p.linka = round % 2 == 0 ? 1.0f : 0.3f;
                p.linkb = round % 3 == 0 ? 0.0f : 0.7f;
                p.weight = round == 4 ? 0.5f : 1.0f;
                p.on = round != 3 || b % 3 != 0;
                engine.setBandParams (b, p);
            }
            for (int i = 0; i < 700; ++i)
            {
                frame[0] = 0.5f * std::sin (0.013f * (float) i);
                frame[1] = 0.3f * std::cos (0.021f * (float) i);
                engine.processFrame (frame, 2);
                // Band 11 is set again every 40 frames, 18 times a round, and alternates between
                // types 3 and 4 with a new angle each time.
                if (i % 40 == 0)
                {
                    BandParams p;
                    p.type = (i / 40) % 2 == 0 ? 3 : 4;
                    p.gain = 6.0f;
                    p.ringphi = (float) i;
                    p.linkb = 0.4f;
                    engine.setBandParams (11, p);
                }
            }
            engine.stereoResponseDb (freqs, first, second, 4);
            engine.bandResponse (round, freqs, first, second, 4);
        }
        EXPECT_EQ (guard.count(), 0u);
    }

} // namespace
} // namespace eqkit
