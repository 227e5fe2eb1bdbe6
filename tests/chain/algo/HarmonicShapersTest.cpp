/*
 * Checks three harmonic shapers through one shared table of cases, then the functions that fill
 * their harmonic amplitudes. A prepare function stores a normalising peak in a slot of the control
 * block, and the kernel reads it back for each point. Where that slot holds 0, the kernel finds
 * the peak itself, so both routes must agree.
 */
#include "chain/algo/HarmonicShapers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace shaper::algo
{
namespace
{
    using Controls = std::array<float, 8>;

    // One shaper with its controls and the indices of its blend and flat controls, which sit in
    // different slots per shaper. Since prepare writes into the block it is given, tests copy
    // active first.
    struct ShaperCase
    {
        const char* name;
        float (*kernel) (float, float, const float*);
        void (*prepare) (float*);
        Controls active;
        int blendSlot;
        int flatSlot;
    };

    // Each row has full blend and flat off; controls not listed are zero.
    const std::array<ShaperCase, 3> shapers{ {
        { "warp.paint", warpPaintKernel, warpPaintPrepare, { 0.8f, 0.2f, 1.0f, 8.0f, 0.0f }, 2, 4 },
        { "warp.shapeof", warpShapeofKernel, warpShapeofPrepare, { 0.6f, 1.0f, 9.0f, 0.0f }, 1, 3 },
        { "filter.vowel", filterVowelKernel, filterVowelPrepare, { 1.5f, 1.0f, 1.2f, 0.0f }, 1, 3 },
    } };

    TEST (HarmonicShapers, ZeroBlendReturnsTheValue)
    {
        for (const auto& c : shapers)
        {
            for (const bool flat : { false, true })
            {
                Controls controls = c.active;
                controls[(std::size_t) c.blendSlot] = 0.0f;
                controls[(std::size_t) c.flatSlot] = flat ? 1.0f : 0.0f;
                // Prepare has to follow the control edits, because what it stores depends on them.
                c.prepare (controls.data());

                // A step of 0.125 is exact in binary, so the loop lands on 0 and on 1 and tests 17
                // values.
                for (float y = -1.0f; y <= 1.0f; y += 0.125f)
                    EXPECT_EQ (c.kernel (0.0f, y, controls.data()), y) << c.name << " flat " << flat;
            }
        }
    }

    TEST (HarmonicShapers, PreparedPeakMatchesThePeakComputedPerPoint)
    {
        for (const auto& c : shapers)
        {
            Controls prepared = c.active;
            c.prepare (prepared.data());
            EXPECT_GT (prepared[harmonicPeakSlot], 0.0f) << c.name;

            Controls unprepared = c.active;
            // A zero peak marks the block as unprepared and sends the kernel down its per-point
            // route.
            unprepared[harmonicPeakSlot] = 0.0f;
            bool shapes = false;

            for (float y = -1.0f; y <= 1.0f; y += 0.0625f)
            {
                const float withPeak = c.kernel (0.0f, y, prepared.data());
                EXPECT_NEAR (withPeak, c.kernel (0.0f, y, unprepared.data()), 1e-6f) << c.name;
                EXPECT_LE (std::abs (withPeak), 1.0f + 1e-6f) << c.name << ": the peak normalises the shaper";
                // A kernel that just returned y would pass the two checks above, so at least one
                // point has to move by more than 0.001.
                shapes = shapes || std::abs (withPeak - y) > 1e-3f;
            }

            EXPECT_TRUE (shapes) << c.name;
        }
    }

    TEST (HarmonicShapers, FlatIgnoresThePeakSlot)
    {
        for (const auto& c : shapers)
        {
            Controls flat = c.active;
            flat[(std::size_t) c.flatSlot] = 1.0f;
            c.prepare (flat.data());
            // With flat on there is no normalising, so prepare leaves the slot at 0.
            EXPECT_EQ (flat[harmonicPeakSlot], 0.0f) << c.name;

            Controls garbage = flat;
            // If the kernel read the peak in flat mode, this value would change its output and
            // break the exact comparison.
            garbage[harmonicPeakSlot] = 123.0f;

            for (float y = -1.0f; y <= 1.0f; y += 0.125f)
                EXPECT_EQ (c.kernel (0.0f, y, flat.data()), c.kernel (0.0f, y, garbage.data())) << c.name;
        }
    }

    TEST (HarmonicShapers, PolynomialKeepsValueAndSlopeAtZero)
    {
        const Controls controls{ 1.0f, -0.3f, 1.0f, 12.0f, 0.0f };
        HarmonicAmplitudes amplitudes{};
        const int count = paintHarmonics (controls.data(), amplitudes);
        ASSERT_EQ (count, 12);
        constexpr double h = 1e-6;
        EXPECT_NEAR (harmonicPolynomial (amplitudes, count, 0.0), 0.0, 1e-12);
        // The central difference estimates the slope at zero. Even powers cancel in the
        // subtraction, leaving the linear term and an error of order h squared.
        EXPECT_NEAR ((harmonicPolynomial (amplitudes, count, h) - harmonicPolynomial (amplitudes, count, -h)) / (2 * h),
                     1.0, 1e-6);
    }

    TEST (HarmonicShapers, OrderIsRoundedAndLimited)
    {
        HarmonicAmplitudes amplitudes{};
        // Ties round to the even number, so 2.5 gives 2 and 3.5 gives 4. The result is then held
        // to 2..12, which lifts 1 and cuts 30.
        const std::array<std::pair<float, int>, 4> orders{ { { 1.0f, 2 }, { 2.5f, 2 }, { 3.5f, 4 }, { 30.0f, 12 } } };

        for (const auto& [order, expected] : orders)
        {
            const Controls controls{ 0.5f, 0.0f, 1.0f, order };
            EXPECT_EQ (paintHarmonics (controls.data(), amplitudes), expected) << order;
        }
    }

    TEST (HarmonicShapers, ShapeTargetsAreNormalisedSpectra)
    {
        HarmonicAmplitudes amplitudes{};
        const Controls squareLike{ 2.0f, 1.0f, 6.0f };
        const int count = shapeTargetHarmonics (squareLike.data(), amplitudes);
        double sum = 0.0;

        // Index k holds harmonic k, so the sum starts at 1.
        for (int k = 1; k <= count; ++k)
            sum += std::abs (amplitudes[(std::size_t) k]);

        EXPECT_NEAR (sum, 1.0, 1e-12);
        EXPECT_NEAR (amplitudes[2] / amplitudes[1], 0.5, 1e-12) << "TARGET 2 is the 1/k spectrum";
        // Target 1 alternates in sign over the odd harmonics, so 3 is negative and 5 positive.
        EXPECT_NEAR (targetSpectrum (1, 3), -1.0 / 3.0, 1e-15);
        EXPECT_NEAR (targetSpectrum (1, 5), 1.0 / 5.0, 1e-15);
        EXPECT_EQ (targetSpectrum (0, 4), 0.0);
    }

    TEST (HarmonicShapers, LastVowelIsVowelFourExactly)
    {
        HarmonicAmplitudes amplitudes{};
        // Position 4.0 must give entry 4 alone, with nothing mixed in from a neighbour.
        const Controls controls{ 4.0f, 1.0f, 1.0f };
        ASSERT_EQ (vowelHarmonics (controls.data(), amplitudes), maxHarmonics);
        const auto& vowel = vowelFormants[4];

        for (int k = 1; k <= maxHarmonics; ++k)
        {
            double expected = 0.0;

            for (std::size_t j = 0; j < 3; ++j)
            {
                const double halfWidth = vowel.widthHz[j] / 2.0;
                const double offset = vowelHarmonicSpacingHz * k - vowel.frequencyHz[j];
                // Each formant adds a resonance curve that peaks at its level and falls to half of
                // it one half width away. A level of -22 dB is a factor of 10^(-1.1), about 0.079.
                expected += std::pow (10.0, vowel.levelDb[j] / 20.0) * halfWidth * halfWidth /
                            (offset * offset + halfWidth * halfWidth);
            }

            // The relative part suits amplitudes of very different sizes, and the small constant
            // covers those near zero.
            EXPECT_NEAR (amplitudes[(std::size_t) k], expected, 1e-9 * expected + 1e-15) << k;
        }

        EXPECT_EQ (vowelFormants[2].frequencyHz[1], 2290.0f);
        EXPECT_EQ (vowelFormants[1].levelDb[2], -22.0f);
    }
} // namespace
} // namespace shaper::algo
