/*
 * Checks kernels that map one sample at a time, together with the hash and noise functions they
 * sit beside. Position kernels take x and a control array; value kernels take x, y and a control
 * array. The first three tests run tables of cases and compare each result with a derived number,
 * or with the same kernel under other controls. The later tests sweep x for seeding, range and NaN
 * behaviour. No test hands state from one call to the next.
 */
#include "chain/algo/PointKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace shaper::algo
{
namespace
{
    using Controls = std::array<float, 8>;

    struct PositionCase
    {
        const char* name;
        // A short initializer such as { -0.5f } fills the front of the array and leaves the rest
        // at 0, so a case lists controls only up to the last one it needs.
        Controls controls;
        float x;
        float expected;
    };

    TEST (PointKernels, MirrorAndPinchPositions)
    {
        // Right of the pivot p the expected value is 2p - x, and a result below -1 is reflected
        // once more about -1. With p = -0.5, x = 1 gives -2 and then 0, while x = 0 gives -1 at
        // once.
        const std::array<PositionCase, 7> mirrorCases{ {
            { "pivot -0.5 reflects 1 onto 0", { -0.5f }, 1.0f, 0.0f },
            { "pivot -0.5 reflects 0 onto -1", { -0.5f }, 0.0f, -1.0f },
            { "pivot 0 reflects 0.5", { 0.0f }, 0.5f, -0.5f },
            { "pivot 0 keeps the left half", { 0.0f }, -0.3f, -0.3f },
            { "pivot 1 is the identity", { 1.0f }, 0.7f, 0.7f },
            { "pivot -1 reflects back into range", { -1.0f }, 0.4f, 0.4f },
            { "pivot beyond 1 is clamped", { 3.0f }, 0.9f, 0.9f },
        } };

        for (const auto& c : mirrorCases)
            EXPECT_FLOAT_EQ (warpMirrorKernel (c.x, c.controls.data()), c.expected) << c.name;

        // Steps of 0.125 are exact in binary, so the sweep ends on x = 1 itself.
        for (float x = -1.0f; x <= 1.0f; x += 0.125f)
        {
            const Controls pivotLow{ -1.0f };
            EXPECT_FLOAT_EQ (warpMirrorKernel (x, pivotLow.data()), x);
        }

        const Controls focusEnd{ 1.0f, 0.5f };
        // With the focus at 1 the span to its right has length 0. Dividing by it could give NaN,
        // which this exact comparison would reject.
        EXPECT_EQ (warpPinchKernel (1.0f, focusEnd.data()), 1.0f) << "no span right of the focus";
        const float pinched = warpPinchKernel (0.0f, focusEnd.data());
        EXPECT_GT (pinched, 0.0f) << "positive pinch draws toward the focus over a span of 2";
        EXPECT_LT (pinched, 1.0f);

        const Controls noPinch{ 0.3f, 0.0f };
        for (float x = -1.0f; x <= 1.0f; x += 0.25f)
            EXPECT_NEAR (warpPinchKernel (x, noPinch.data()), x, 1e-6f);
    }

    struct ValueCase
    {
        const char* name;
        // Called as (x, y, controls). Position kernels lack the y argument, so they cannot join
        // this table.
        float (*kernel) (float, float, const float*);
        Controls controls;
        float x;
        float y;
        float expected;
    };

    TEST (PointKernels, ValueKernelCases)
    {
        // The expected numbers can be worked by hand. Foldback reflects a driven 0.15 at the
        // threshold 0.05: 2 * 0.05 - 0.15 = -0.05. Full softsat with drive 2 gives tanh(2 * 0.5) /
        // tanh(2). Order 3 adds a third of the Chebyshev polynomial 4y^3 - 3y, which is -1 at y =
        // 0.5, so the result is 0.5 - 1/3.
        const std::array<ValueCase, 9> cases{ {
            { "foldback drive 0.15 folds 1 once to -0.05",
              warpFoldbackKernel,
              { 1.0f, 0.05f, 1.0f },
              0.0f,
              1.0f,
              -0.05f },
            { "foldback thresh 0.02 acts as 0.05", warpFoldbackKernel, { 1.0f, 0.02f, 1.0f }, 0.0f, 1.0f, -0.05f },
            { "foldback gain 0 at thresh 1 keeps the value",
              warpFoldbackKernel,
              { 0.0f, 1.0f, 8.0f },
              0.0f,
              0.6f,
              0.6f },
            { "terrace 0 is the identity", quantizeSoftKernel, { 0.0f, 9.0f }, 0.0f, 0.3f, 0.3f },
            { "softsat amount 0", foldSoftsatKernel, { 0.0f, 3.0f }, 0.0f, 0.4f, 0.4f },
            { "softsat full",
              foldSoftsatKernel,
              { 1.0f, 2.0f },
              0.0f,
              0.5f,
              (float) (std::tanh (1.0) / std::tanh (2.0)) },
            { "cheby order 3",
              warpChebyKernel,
              { 1.0f, 3.0f },
              0.0f,
              0.5f,
              0.5f + (4.0f * 0.125f - 3.0f * 0.5f) / 3.0f },
            { "pulse high part", foldPulseKernel, { 1.0f, 0.5f, 1.0f }, -0.5f, 0.0f, 0.5f },
            { "pulse low part", foldPulseKernel, { 1.0f, 0.5f, 1.0f }, 0.5f, 0.0f, -0.5f },
        } };

        for (const auto& c : cases)
            EXPECT_NEAR (c.kernel (c.x, c.y, c.controls.data()), c.expected, 1e-6f) << c.name;
    }

    // Two control sets that must act alike: one holds an out-of-range value, the other its limit
    // or a value clamped to the same limit.
    struct SameCase
    {
        const char* name;
        float (*kernel) (float, float, const float*);
        Controls a;
        Controls b;
    };

    TEST (PointKernels, ClampedControlsBehaveAsTheirLimits)
    {
        const std::array<SameCase, 6> cases{ {
            { "steps 1 and 0 both use one step", quantizeSoftKernel, { 0.6f, 1.0f }, { 0.6f, 0.0f } },
            { "steps 40 uses 31 steps like 32", quantizeSoftKernel, { 0.6f, 40.0f }, { 0.6f, 32.0f } },
            { "cheby order 12 uses orders 12 and 12", warpChebyKernel, { 0.7f, 12.0f }, { 0.7f, 40.0f } },
            { "pulse count 0.5 behaves as 1", foldPulseKernel, { 0.8f, 0.3f, 0.5f }, { 0.8f, 0.3f, 1.0f } },
            { "grain seed 70000 behaves as 65535",
              noiseGrainKernel,
              { 0.9f, 6.0f, 70000.0f },
              { 0.9f, 6.0f, 65535.0f } },
            { "latch seed 70000 behaves as 65535",
              noiseLatchKernel,
              { 0.35f, 1.0f, 70000.0f },
              { 0.35f, 1.0f, 65535.0f } },
        } };

        // Equality is exact because clamping has to happen before any arithmetic that could tell
        // the two sets apart. Letting y follow x as 0.7x covers both signs of the value.
        for (const auto& c : cases)
            for (float x = -1.0f; x <= 1.0f; x += 0.0625f)
                EXPECT_EQ (c.kernel (x, 0.7f * x, c.a.data()), c.kernel (x, 0.7f * x, c.b.data()))
                    << c.name << " at " << x;
    }

    TEST (PointKernels, NoiseKeepsTheMiddleAndIsSeeded)
    {
        const Controls grain{ 1.0f, 6.0f, 123.0f };
        const Controls latch{ 0.35f, 1.0f, 123.0f };
        const Controls otherSeed{ 1.0f, 6.0f, 124.0f };

        EXPECT_EQ (noiseGrainKernel (0.0f, 0.25f, grain.data()), 0.25f);
        EXPECT_EQ (noiseLatchKernel (0.0f, 0.25f, latch.data()), 0.25f);

        // One differing sample anywhere in the sweep is enough, since two seeds may agree at
        // single points.
        bool differs = false;
        bool moves = false;

        for (float x = -1.0f; x <= 1.0f; x += 0.01f)
        {
            // Calling twice with equal arguments shows that the noise depends on its inputs alone
            // and not on earlier calls.
            EXPECT_EQ (noiseGrainKernel (x, 0.1f, grain.data()), noiseGrainKernel (x, 0.1f, grain.data()));
            differs =
                differs || noiseGrainKernel (x, 0.1f, grain.data()) != noiseGrainKernel (x, 0.1f, otherSeed.data());
            moves = moves || noiseLatchKernel (x, 0.1f, latch.data()) != 0.1f;
        }

        EXPECT_TRUE (differs) << "another seed gives another curve";
        EXPECT_TRUE (moves);

        // A level that is negative, zero or NaN must leave the value untouched, bit for bit.
        for (const float level : { -0.2f, 0.0f, std::nanf ("") })
        {
            const Controls silent{ 0.35f, level, 5.0f };
            EXPECT_EQ (noiseLatchKernel (0.4f, 0.2f, silent.data()), 0.2f) << level;
        }
    }

    TEST (PointKernels, HashesAndNoisesStayInRange)
    {
        // Negative indices belong to the test: the hash has to map them into [-1, 1) just like
        // positive ones.
        for (std::int32_t i = -1000; i < 1000; i += 7)
        {
            const float h = latticeHash (i, 0xABCDu);
            EXPECT_GE (h, -1.0f);
            EXPECT_LT (h, 1.0f);
        }

        EXPECT_EQ (latticeHash (5, 9), latticeHash (5, 9));
        EXPECT_NE (latticeHash (5, 9), latticeHash (6, 9));

        for (const float color : { 0.0f, 0.35f, 1.0f })
            for (float x = -1.0f; x <= 1.0f; x += 0.05f)
                EXPECT_TRUE (std::isfinite (fractalNoise (x, color, 77))) << color;

        for (float x = -1.0f; x <= 1.0f; x += 0.05f)
        {
            const float v = valueNoise (x, 64, 3);
            EXPECT_GE (v, -1.0f);
            EXPECT_LE (v, 1.0f);
        }
    }

    TEST (PointKernels, NanControlsGiveDefinedResults)
    {
        const float nan = std::nanf ("");
        const Controls nanControls{ nan, nan, nan, nan, nan, nan, nan, nan };

        // The value kernels are only required not to reach infinity, a weaker condition than the
        // isfinite checks on the two position kernels below.
        for (auto* kernel :
             { warpFoldbackKernel, quantizeSoftKernel, warpChebyKernel, noiseGrainKernel, noiseLatchKernel })
            EXPECT_FALSE (std::isinf (kernel (0.3f, 0.2f, nanControls.data())));

        EXPECT_TRUE (std::isfinite (warpMirrorKernel (0.3f, nanControls.data())));
        EXPECT_TRUE (std::isfinite (warpPinchKernel (0.3f, nanControls.data())));
    }
} // namespace
} // namespace shaper::algo
