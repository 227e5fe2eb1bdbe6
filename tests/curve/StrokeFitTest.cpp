/*
 * Checks what a StrokeFit holds as soon as it is built (node limit, grids, seeds and the greedy
 * split) and what its queries answer before any search step. The constructor reads the whole
 * stroke, so values and ends must be set before it. resultFor takes the stroke again and returns
 * an empty list if it is not the one fitted. segmentFit is checked against a shape of known
 * tension and against errors measured again through a CurveModel.
 */
#include "curve/StrokeFit.h"

#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace shaper::model
{
namespace
{
    /** A stroke over first..last with v(x) = 0.8 sin(2.5 x) everywhere. */
    std::unique_ptr<StrokeInput> sineStroke (int first, int last)
    {
        auto stroke = std::make_unique<StrokeInput>();
        for (int i = 0; i < StrokeFit::samplePoints; ++i)
            stroke->values[i] = 0.8f * std::sin (2.5f * StrokeFit::sampleX (i));
        stroke->first = first;
        stroke->last = last;
        return stroke;
    }

    std::unique_ptr<StrokeInput> flatStroke (int first, int last, float value)
    {
        auto stroke = std::make_unique<StrokeInput>();
        for (float& v : stroke->values)
            v = value;
        stroke->first = first;
        stroke->last = last;
        return stroke;
    }

    TEST (StrokeFit, ShortStrokesAndSeedCounts)
    {
        struct Case
        {
            int span;
            bool tooShort;
            int seedCount;
        };
        // The counts agree with segments of at least 4 samples: a span of 11 holds two of them,
        // hence 3 nodes, a span of 4 holds one, and a span of 3 holds none and is too short.
        for (const Case c : { Case{ 3, true, 0 }, Case{ 4, false, 2 }, Case{ 11, false, 3 } })
        {
            SCOPED_TRACE (c.span);
            const auto stroke = sineStroke (500, 500 + c.span);
            StrokeFit fit (*stroke);
            EXPECT_EQ (fit.tooShort, c.tooShort);
            EXPECT_EQ (fit.seedCount, c.seedCount);
            EXPECT_EQ (fit.resultFor (*stroke, 2).empty(), c.tooShort);
        }
    }

    TEST (StrokeFit, NodeLimitFollowsTheEnds)
    {
        struct Case
        {
            int first, last, limit;
        };
        // The limit is 32 when the stroke reaches both ends of the sample range and drops by one
        // for each end it does not reach: 0..1500 gives 31 and 20..2000 gives 30.
        for (const Case c : { Case{ 0, 2048, 32 }, Case{ 20, 2000, 30 }, Case{ 0, 1500, 31 } })
        {
            SCOPED_TRACE (c.limit);
            const auto stroke = sineStroke (c.first, c.last);
            const StrokeFit fit (*stroke);
            EXPECT_EQ (fit.seedCount, c.limit);
            // Seeds are indexed by node count, so the list for the largest count is the last
            // entry.
            ASSERT_EQ ((int) fit.chordSeeds.size(), c.limit + 1);
            const auto& seed = fit.chordSeeds[(size_t) c.limit];
            ASSERT_EQ ((int) seed.size(), c.limit);
            EXPECT_EQ (seed.front(), c.first);
            EXPECT_EQ (seed.back(), c.last);
            EXPECT_EQ ((int) fit.shapedSeeds[2].size(), 2);
            EXPECT_EQ (fit.fineStep, 4);
            EXPECT_EQ (fit.coarseStep, 16);
        }
    }

    TEST (StrokeFit, SeedsOfAPolylineLandOnItsCorners)
    {
        // Corners on both grids (multiples of 16 from sample 0).
        const float corners[4][2] = { { 0, -0.8f }, { 608, 0.6f }, { 1408, -0.4f }, { 2048, 0.9f } };
        auto stroke = std::make_unique<StrokeInput>();
        for (int c = 0; c < 3; ++c)
            for (int i = (int) corners[c][0]; i <= (int) corners[c + 1][0]; ++i)
            {
                const float t = (float (i) - corners[c][0]) / (corners[c + 1][0] - corners[c][0]);
                stroke->values[i] = corners[c][1] + t * (corners[c + 1][1] - corners[c][1]);
            }
        stroke->first = 0;
        stroke->last = 2048;
        const StrokeFit fit (*stroke);
        // Three straight pieces fit this stroke without error when the nodes sit on the corners,
        // and no other four nodes do, so all three ways of seeding must agree.
        const std::vector<std::int32_t> expected{ 0, 608, 1408, 2048 };
        EXPECT_EQ (fit.chordSeeds[4], expected);
        EXPECT_EQ (fit.shapedSeeds[4], expected);
        EXPECT_EQ (fit.greedyList (4), expected);
    }

    TEST (StrokeFit, FlatStrokeHasNoGreedySplit)
    {
        const auto stroke = flatStroke (100, 900, 0.3f);
        StrokeFit fit (*stroke);
        // With no error left to reduce, the split stops at the two end nodes. greedyError has one
        // entry per added node and so stays empty.
        EXPECT_EQ (fit.greedyCount, 2);
        EXPECT_TRUE (fit.greedyError.empty());
        const StrokeSamples samples (*stroke);
        // Between equal end values every tension draws the same line, and the tie must settle at
        // 0. The segment 400..401 has no sample in between to fit, and it gives 0 as well.
        EXPECT_EQ (fit.segmentFit (samples, 100, 900).tension, 0.0f);
        EXPECT_EQ (fit.segmentFit (samples, 400, 401).tension, 0.0f);
    }

    TEST (StrokeFit, GreedyErrorsNeverGrow)
    {
        const auto stroke = sineStroke (0, 2048);
        const StrokeFit fit (*stroke);
        // The split starts from the two ends and records one error per node added: 32 - 2 = 30.
        ASSERT_EQ (fit.greedyError.size(), 30u);
        EXPECT_EQ (fit.greedyCount, 32);
        for (size_t k = 1; k < fit.greedyError.size(); ++k)
            EXPECT_LE (fit.greedyError[k], fit.greedyError[k - 1]);
    }

    TEST (StrokeFit, ClampedAndExchangedStrokesMatch)
    {
        auto stroke = sineStroke (300, 1400);
        // Sits exactly on the upper bound, so the 1.5 below is clamped to the same value.
        stroke->values[700] = 1.0f;
        StrokeFit fit (*stroke);
        ASSERT_TRUE (fit.matches (*stroke));

        auto beyond = std::make_unique<StrokeInput> (*stroke);
        beyond->values[700] = 1.5f;
        EXPECT_TRUE (fit.matches (*beyond));
        auto exchanged = std::make_unique<StrokeInput> (*stroke);
        // The fit orders the two ends itself, so a stroke drawn from right to left counts as the
        // same one.
        std::swap (exchanged->first, exchanged->last);
        EXPECT_TRUE (fit.matches (*exchanged));

        auto other = std::make_unique<StrokeInput> (*stroke);
        other->values[701] = 0.0f;
        EXPECT_FALSE (fit.matches (*other));
        EXPECT_TRUE (fit.resultFor (*other, 3).empty());
        // Outside the drawn range the values do not belong to the stroke.
        other->values[701] = stroke->values[701];
        other->values[100] = -0.9f;
        EXPECT_TRUE (fit.matches (*other));
    }

    TEST (StrokeFit, PreviewCounts)
    {
        const auto stroke = sineStroke (200, 1800);
        StrokeFit fit (*stroke);
        // Makes sure that the request for 4 nodes below is not cut down.
        ASSERT_GT (fit.greedyCount, 3);
        // A request for 1 node is raised to 2, the stroke's two ends.
        const auto two = fit.resultFor (*stroke, 1);
        ASSERT_EQ (two.size(), 2u);
        EXPECT_EQ (two.front().x, StrokeFit::sampleX (200));
        EXPECT_EQ (two.back().x, StrokeFit::sampleX (1800));
        EXPECT_EQ (two.back().tension, 0.0f);
        // Without a search the lists come from the greedy split, so its count is the upper limit
        // for a request.
        EXPECT_EQ ((int) fit.resultFor (*stroke, 99).size(), fit.greedyCount);
        const auto four = fit.resultFor (*stroke, 4);
        ASSERT_EQ (four.size(), 4u);
        // Smooths come from the polish, which has not run for a preview.
        for (const auto& node : four)
            EXPECT_EQ (node.smooth, 0.0f);
    }

    TEST (StrokeFit, SegmentFitFindsThePowerShape)
    {
        // A stroke drawn as the rising power shape of tension 0.5 between samples 400 and 800.
        auto stroke = std::make_unique<StrokeInput>();
        // Tension 0.5 means the exponent 2^1.5, about 2.83. The stroke rises from -0.5 to 0.5 and
        // is still near -0.36 halfway, at sample 600.
        const float p = std::exp2 (1.5f);
        for (int i = 400; i <= 800; ++i)
            stroke->values[i] = -0.5f + std::pow (float (i - 400) / 400.0f, p);
        stroke->first = 400;
        stroke->last = 800;
        StrokeFit fit (*stroke);
        const StrokeSamples samples (*stroke);
        const SegmentFit segment = fit.segmentFit (samples, 400, 800);
        EXPECT_NEAR (segment.tension, 0.5f, 0.02f);
        EXPECT_LT (segment.maxErr, 0.01f);
        // Building the fit leaves the cache empty, so the one entry is the segment just asked for.
        EXPECT_EQ (fit.segmentCache.size(), 1u);
    }

    TEST (StrokeFit, LongSegmentsMeasure257Samples)
    {
        const auto stroke = sineStroke (100, 1000);
        StrokeFit fit (*stroke);
        const StrokeSamples samples (*stroke);
        const SegmentFit segment = fit.segmentFit (samples, 200, 499);

        // The tension sits on the left node of the segment; the right node's 0 only fills the
        // list.
        StrokeFitTrack track{ { 200, 499 }, { segment.tension, 0.0f }, { 0.0f, 0.0f } };
        auto model = std::make_unique<CurveModel>();
        ASSERT_TRUE (StrokeFit::loadNodes (*model, StrokeFit::trackNodes (samples, track)));
        double at257 = 0.0, atAll = 0.0;
        for (int k = 0; k < 257; ++k)
        {
            // Integer division spreads 257 positions over the 300 samples and skips 43: k = 5
            // gives sample 205 and k = 6 gives 207. The first and last positions are exactly 200
            // and 499.
            const int i = 200 + (k * 299) / 256;
            const double e = model->evaluateShape (StrokeFit::sampleX (i)) - samples.values[i];
            at257 += e * e;
        }
        for (int i = 200; i <= 499; ++i)
        {
            const double e = model->evaluateShape (StrokeFit::sampleX (i)) - samples.values[i];
            atAll += e * e;
        }
        EXPECT_FLOAT_EQ (segment.sumSq, float (at257));
        // Shows that the two ways of measuring differ on this stroke; if they gave the same sum,
        // the check above could not tell which one is used.
        EXPECT_NE (float (at257), float (atAll));
    }

    TEST (StrokeFit, NonFiniteStrokeValuesAreTamed)
    {
        auto stroke = sineStroke (100, 600);
        // Both samples lie inside the drawn range, so they reach the errors and the seeds unless
        // they are replaced first.
        stroke->values[300] = std::numeric_limits<float>::quiet_NaN();
        stroke->values[301] = std::numeric_limits<float>::infinity();
        StrokeFit fit (*stroke);
        for (const auto& node : fit.resultFor (*stroke, 6))
            EXPECT_TRUE (std::isfinite (node.y) && std::isfinite (node.tension));
        EXPECT_GE (fit.seedCount, 2);
    }
} // namespace
} // namespace shaper::model
