/*
 * Checks how raw sample frames become curve tables: resampling to 2048 points, taking out the
 * trend, then low-pass, skew and amount in one call. The first tests drive resampling and
 * detrending alone, with waves whose result can be worked out by hand. The later ones go through
 * conditionFrame, which fills a table and reports the amount it used. A silent or wrongly sized
 * frame must leave the identity in the table.
 */
#include "parts/FrameConditioning.h"
#include "chain/CurveTable.h"
#include "curve/FrameUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace shaper::wt
{
namespace
{
    // With a whole number of cycles the wave runs on smoothly from its last sample to its first,
    // so wrapping at the ends adds no jump.
    std::vector<float> wave (int n, double cycles, double phase = 0.3)
    {
        std::vector<float> samples ((size_t) n);
        for (int i = 0; i < n; ++i)
            samples[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979 * cycles * i / n + phase);
        return samples;
    }

    std::unique_ptr<CurveTable> freshTable()
    {
        auto table = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*table);
        return table;
    }

    TEST (FrameConditioning, TheResamplerCopiesTwoThousandFortyEightSamples)
    {
        const auto samples = wave (2048, 3.0);
        std::vector<float> out;
        resampleFrame (samples.data(), 2048, out);
        EXPECT_EQ (out, samples);
    }

    TEST (FrameConditioning, AShortFrameIsStretchedAndWrapsAtItsEnds)
    {
        // The last sample is the only one that is not zero, so a value at out[0] can come only
        // from reading round the end of the frame.
        std::vector<float> impulse (1024, 0.0f);
        impulse[1023] = 1.0f;
        std::vector<float> out;
        resampleFrame (impulse.data(), 1024, out);
        ASSERT_EQ (out.size(), 2048u);
        EXPECT_GT (std::abs (out[0]), 1.0e-3f) << "the last sample reaches the first point";
        EXPECT_GT (out[2047], 0.5f);

        // A smooth wave keeps its shape at the new rate.
        const auto slow = wave (1024, 1.0, 0.0);
        resampleFrame (slow.data(), 1024, out);
        // One output point is about 0.003 of phase (2 pi / 2048), so the tolerance of 0.02 allows
        // a shift of some six points: this checks the shape, not the exact sample placement.
        for (const int i : { 0, 511, 1024, 1500 })
            EXPECT_NEAR (out[(size_t) i], std::sin (2.0 * 3.14159265358979 * (i + 0.5) / 2048.0 - 0.0), 2.0e-2) << i;
    }

    TEST (FrameConditioning, ALongFrameIsAveragedDown)
    {
        const auto fast = wave (8192, 2.0);
        std::vector<float> out;
        resampleFrame (fast.data(), 8192, out);
        // 8192 / 2048 gives four source samples per output point, so point 512 covers samples 2048
        // to 2051 and is compared with 2049 from that group.
        EXPECT_NEAR (out[512], fast[512 * 4 + 1], 2.0e-2);
    }

    TEST (FrameConditioning, DetrendZeroesTheThreeAnchors)
    {
        std::vector<float> frame ((size_t) framePointCount);
        for (int i = 0; i < framePointCount; ++i)
        {
            // The frame is two straight lines: -0.2 at x = -1, 0.3 at x = 0 and 0.1 at x = +1.
            // Taking away the lines between these anchors must therefore leave zero at every
            // point, not just at three.
            const double x = i / 1024.0 - 1.0;
            frame[(size_t) i] = (float) (0.3 + (x < 0 ? 0.5 * x : -0.2 * x));
        }
        detrendFrame (frame);
        for (const float v : frame)
            EXPECT_NEAR (v, 0.0f, 1.0e-6f);
    }

    TEST (FrameConditioning, ASilentFrameGivesTheIdentityAndFalse)
    {
        const std::vector<float> silence (2048, 0.0f);
        auto table = freshTable();
        float used = -5.0f;
        EXPECT_FALSE (conditionFrame (silence.data(), 2048, 0.0f, 45.0f, -1.0f, *table, used));
        EXPECT_TRUE (table->identity);
        EXPECT_EQ (table->coarse[100], CurveTable::identityTable().coarse[100]);
    }

    TEST (FrameConditioning, SkewAndAmountShapeTheTable)
    {
        const auto samples = wave (2048, 2.0);
        struct Case
        {
            float degrees, amount;
            float skew;
            bool identity;
        };
        // The expected skews fit degrees / 45 held at 1: 22.5 gives 0.5, and 90 gives 1 like 45.
        // Full skew with amount 0 is the one row that must be flagged as the identity.
        const Case cases[] = { { 45, 0, 1, true },
                               { 0, -1, 0, false },
                               { 22.5f, -1, 0.5f, false },
                               { 45, 0.1f, 1, false },
                               { 90, 5, 1, false } };
        for (const auto& c : cases)
        {
            auto table = freshTable();
            float used = 0.0f;
            ASSERT_TRUE (conditionFrame (samples.data(), 2048, 0.0f, c.degrees, c.amount, *table, used));
            EXPECT_EQ (table->identity, c.identity) << c.degrees;
            // At -1, 0 and +1 the detrended wave is zero: the table holds -skew, 0, +skew.
            EXPECT_NEAR (table->coarse[0], -c.skew, 1.0e-6f) << c.degrees;
            EXPECT_NEAR (table->coarse[1024], 0.0f, 1.0e-6f) << c.degrees;
            EXPECT_NEAR (table->coarse[2048], c.skew, 1.0e-6f) << c.degrees;
            float peak = 0.0f;
            for (const float v : table->coarse)
            {
                ASSERT_LE (std::abs (v), 1.0f);
                peak = std::max (peak, std::abs (v));
            }
            if (c.degrees == 0)
            {
                EXPECT_EQ (used, 1.0f) << "skew 0: the limit is 1";
                EXPECT_NEAR (peak, 1.0f, 1.0e-6f);
            }
            if (c.amount > 1)
            {
                EXPECT_LE (used, 1.0f) << "a request past the limit takes the limit";
            }
            // Only the row with amount 0.1 gets here: a request under the limit is used unchanged.
            if (!c.identity && c.amount >= 0 && c.amount <= 0.1f)
            {
                EXPECT_EQ (used, c.amount);
            }
        }
    }

    TEST (FrameConditioning, LowPassSmoothsAndNonFiniteSamplesStayOut)
    {
        std::vector<float> rough (2048);
        for (int i = 0; i < 2048; ++i)
            rough[(size_t) i] = (i % 2 == 0 ? 0.5f : -0.5f) + 0.3f * std::sin (i * 0.003f);
        // Adds up the steps between neighbouring points, so a jagged table scores high and a
        // smooth one low.
        const auto variation = [] (const CurveTable& table)
        {
            double sum = 0.0;
            for (int i = 1; i < framePointCount; ++i)
                sum += std::abs (table.coarse[i] - table.coarse[i - 1]);
            return sum;
        };
        auto plain = freshTable(), smooth = freshTable();
        float used = 0.0f;
        ASSERT_TRUE (conditionFrame (rough.data(), 2048, 0.0f, 0.0f, 0.5f, *plain, used));
        ASSERT_TRUE (conditionFrame (rough.data(), 2048, 1.0f, 0.0f, 0.5f, *smooth, used));
        EXPECT_LT (variation (*smooth), variation (*plain) * 0.5);

        // A NaN or infinity can spread through any sum it enters, so the whole table is checked,
        // not only the points near samples 7 and 9.
        rough[7] = std::numeric_limits<float>::quiet_NaN();
        rough[9] = std::numeric_limits<float>::infinity();
        auto table = freshTable();
        conditionFrame (rough.data(), 2048, 0.5f, 30.0f, -1.0f, *table, used);
        for (const float v : table->coarse)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);
        EXPECT_TRUE (std::isfinite (used));
    }

    TEST (FrameConditioning, MixOfAFrameOfTheWrongSizeIsTheIdentity)
    {
        auto table = freshTable();
        // Ten samples are not stretched to fit, unlike a short frame given to resampleFrame.
        mixToTable (std::vector<float> (10, 0.5f), 0.5f, 0.5f, *table);
        EXPECT_TRUE (table->identity);
    }
} // namespace
} // namespace shaper::wt
