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
        float frame[2] = { 0.25f, -0.5f };
        float freqs[4] = { 50.0f, 500.0f, 5000.0f, 15000.0f };
        float first[4], second[4];

        const ScopedAllocationGuard guard;
        engine.prepare (96000.0, 512, 2);
        engine.setSampleRate (44100.0);
        engine.reset();
        for (int round = 0; round < 3; ++round)
        {
            for (int b = 0; b < 12; ++b)
            {
                BandParams p;
                p.type = types[b];
                p.structure = (b + round) % 3;
                p.freq = 100.0f * (float) (b + 1) * (float) (round + 1);
                p.gain = 6.0f - 3.0f * (float) round;
                p.slope = 12.0f + 12.0f * (float) round;
                p.drive = 6.0f;
                p.aux3 = 0.5f;
                p.aux4 = 0.5f;
                p.blendtype = round == 2 ? 4 : 0;
                p.blend = 0.3f;
                p.on = round != 1 || b % 2 == 0;
                engine.setBandParams (b, p);
            }
            if (round == 0)
                engine.commitBands();
            for (int i = 0; i < 2000; ++i)
            {
                frame[0] = 0.5f * std::sin (0.01f * (float) i);
                frame[1] = -frame[0];
                engine.processFrame (frame, 2);
            }
        }
        frame[0] = std::numeric_limits<float>::quiet_NaN();
        engine.processFrame (frame, 2);
        engine.magnitudeResponseDb (freqs, first, 4);
        engine.stereoResponseDb (freqs, first, second, 4);
        engine.bandResponse (0, freqs, first, second, 4);
        EXPECT_TRUE (engine.ringAnglesAgree());
        EXPECT_GE (engine.revision(), 1);
        EXPECT_EQ (guard.count(), 0u);
    }

} // namespace
} // namespace eqkit
