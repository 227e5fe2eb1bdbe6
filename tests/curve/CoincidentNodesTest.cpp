#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "curve/NodeCurveEvaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Fully smoothed nodes that the user stacks onto one x: the control-height relaxation must stay
// solvable, so the curve stays finite, inside [-1, 1] and close to the curve with the nodes just
// apart.
namespace shaper::model
{
namespace
{
    enum class Rounding
    {
        smoothOne,
        bypass,
        smoothNinety // smooth 0.9: partly relaxed
    };

    struct Case
    {
        const char* name;
        std::vector<Rounding> stacked; // the nodes moved onto one x, left to right
        float x;                       // where they are stacked
        float gap;                     // distance between neighbouring stacked nodes
    };

    constexpr int samples = 4001;
    constexpr float nudge = 1.0e-4f;
    constexpr float rightmostMove = 1.0f - 0.001953125f; // a move keeps 2^-9 from the end node

    float sampleX (int j)
    {
        return -1.0f + 2.0f * (float) j / (float) (samples - 1);
    }

    void round (CurveModel& curve, int node, Rounding rounding)
    {
        if (rounding == Rounding::bypass)
            curve.setNodeBypass (node, 1);
        else
            curve.setNodeSmooth (node, rounding == Rounding::smoothOne ? 1.0f : 0.9f);
    }

    /** The default curve with interior nodes inserted at distinct heights, rounded as the case
        asks and then moved one by one onto x (each `gap` right of the one before, the first one
        shifted by `offset`). */
    void build (CurveModel& curve, const Case& c, float offset)
    {
        const float heights[] = { 0.7f, -0.6f, 0.45f };
        const float startX[] = { -0.6f, -0.35f, 0.55f };
        for (size_t k = 0; k < c.stacked.size(); ++k)
            ASSERT_GE (curve.insertNode (startX[k], heights[k]), 0);

        // Interior nodes in x order: 1 (inserted at -0.6), 2 (-0.35), 3 (default at 0), 4 (0.55)
        // when three are inserted. The stacked nodes are the inserted ones.
        std::vector<int> stacked;
        for (int i = 1; i + 1 < (int) curve.nodes.size(); ++i)
            if (curve.nodes[(size_t) i].x != 0.0f)
                stacked.push_back (i);
        ASSERT_EQ (stacked.size(), c.stacked.size());
        for (size_t k = 0; k < stacked.size(); ++k)
            round (curve, stacked[k], c.stacked[k]);

        float x = c.x + offset;
        for (size_t k = 0; k < stacked.size(); ++k, x += c.gap)
        {
            // Nodes are moved in order; find the one still at its start height, wherever the
            // earlier moves have sorted it to.
            for (int i = 1; i + 1 < (int) curve.nodes.size(); ++i)
                if (curve.nodes[(size_t) i].y == heights[k])
                {
                    curve.moveNode (i, x, heights[k]);
                    break;
                }
        }
    }

    std::vector<float> sampled (CurveModel& curve)
    {
        std::vector<float> ys ((size_t) samples);
        for (int j = 0; j < samples; ++j)
            ys[(size_t) j] = evaluateNodes (curve, sampleX (j));
        return ys;
    }

    const std::vector<Case>& cases()
    {
        using R = Rounding;
        static const std::vector<Case> table{
            { "two smooth 1 at 0", { R::smoothOne, R::smoothOne }, 0.3f, 0.0f },
            { "two bypassed", { R::bypass, R::bypass }, 0.3f, 0.0f },
            { "smooth 1 and bypass", { R::smoothOne, R::bypass }, 0.3f, 0.0f },
            { "smooth 1 and smooth 0.9", { R::smoothOne, R::smoothNinety }, 0.3f, 0.0f },
            { "three smooth 1", { R::smoothOne, R::smoothOne, R::smoothOne }, 0.3f, 0.0f },
            { "three mixed", { R::bypass, R::smoothOne, R::bypass }, 0.3f, 0.0f },
            { "two at x = 0 beside the default node", { R::smoothOne, R::smoothOne }, 0.0f, 0.0f },
            { "two at the x = 1 end", { R::smoothOne, R::bypass }, rightmostMove, 0.0f },
            { "three at the x = 1 end", { R::smoothOne, R::smoothOne, R::smoothOne }, rightmostMove, 0.0f },
            { "two nearly coincident", { R::smoothOne, R::smoothOne }, 0.3f, 1.0e-7f },
            { "three nearly coincident", { R::smoothOne, R::bypass, R::smoothOne }, 0.3f, 1.0e-7f },
        };
        return table;
    }

    TEST (CoincidentNodesTest, StackedSmoothNodesKeepTheCurveFiniteAndBounded)
    {
        for (const Case& c : cases())
        {
            CurveModel curve;
            build (curve, c, 0.0f);
            const auto ys = sampled (curve);
            for (int j = 0; j < samples; ++j)
            {
                const float y = ys[(size_t) j];
                ASSERT_TRUE (std::isfinite (y)) << c.name << " at x " << sampleX (j);
                ASSERT_LE (std::abs (y), 1.0f) << c.name << " at x " << sampleX (j);
            }
            for (size_t k = 0; k < curve.nodes.size(); ++k)
                ASSERT_TRUE (std::isfinite (controlHeight (curve, (int) k))) << c.name << " node " << k;

            // The bake holds the curve rather than a silent table.
            auto table = std::make_unique<CurveTable>();
            CurveTable::makeBlank (*table);
            curve.bake (*table, nullptr);
            for (int i = 0; i < CurveModel::baseTableSize; i += 7)
            {
                const float y = curve.evaluate (CurveTable::pointInput (i));
                ASSERT_TRUE (std::isfinite (y)) << c.name << " entry " << i;
                ASSERT_NEAR (table->point (i), y, 1.0e-6f) << c.name << " entry " << i;
            }
        }
    }

    TEST (CoincidentNodesTest, MovingAStackedNodeSlightlyChangesTheCurveLittle)
    {
        for (const Case& c : cases())
        {
            CurveModel stackedCurve;
            build (stackedCurve, c, 0.0f);
            CurveModel apart;
            build (apart, c, -nudge); // the first stacked node a little left of the others

            const auto a = sampled (stackedCurve);
            const auto b = sampled (apart);
            float largest = 0.0f;
            for (int j = 0; j < samples; ++j)
            {
                ASSERT_TRUE (std::isfinite (a[(size_t) j]) && std::isfinite (b[(size_t) j])) << c.name;
                largest = std::max (largest, std::abs (a[(size_t) j] - b[(size_t) j]));
            }
            EXPECT_LT (largest, 0.01f) << c.name;
        }
    }

    TEST (CoincidentNodesTest, FullySmoothedStackLiesOnTheChordOfItsNeighbours)
    {
        // Two nodes of smooth 1 at one x behave like the limit of two nodes drawn together: both
        // sit on the line through their outer neighbours, so the curve does not step there.
        CurveModel curve;
        build (curve, cases()[0], 0.0f);
        ASSERT_EQ (curve.nodes.size(), 5u);
        // Nodes: (-1, -1), (0, 0), two at 0.3, (1, 1).
        const float chord = 0.0f + (1.0f - 0.0f) * (0.3f - 0.0f) / (1.0f - 0.0f);
        EXPECT_NEAR (controlHeight (curve, 2), chord, 1.0e-5f);
        EXPECT_NEAR (controlHeight (curve, 3), chord, 1.0e-5f);
    }
} // namespace
} // namespace shaper::model
