/*
 * Checks how a set of curve nodes becomes a sampled reference curve. A NodeSet owns the node
 * arrays and lends them out through a view; from that view the code under test merges close nodes,
 * rounds the corners and writes the samples, and also computes a key from the same inputs. The
 * tests look at the finished curve, at the corner solver, at the merging step and at the key
 * separately. The noMerge flag lets a test study rounding on nodes that would otherwise be drawn
 * together.
 */
#include "chain/algo/TuckReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace shaper::algo
{
namespace
{
    /** Plain per-node arrays, as the curve model hands them over. */
    struct NodeSet
    {
        // The seven arrays must keep one length, because the view passes a single count taken from
        // x.
        std::vector<float> x, y, control, smooth, hardness, tilt, skew;

        // Control heights start as a copy of the evaluation heights, and smooth starts at 0, which
        // leaves each corner sharp until a test sets it.
        explicit NodeSet (std::vector<float> xs, std::vector<float> ys)
            : x (std::move (xs))
            , y (std::move (ys))
        {
            control = y;
            smooth.assign (x.size(), 0.0f);
            hardness.assign (x.size(), 0.5f);
            tilt.assign (x.size(), 0.5f);
            skew.assign (x.size(), 0.5f);
        }

        // The view holds bare pointers into the vectors. It is valid only while this set lives and
        // none of its vectors is resized or reassigned to new storage.
        TuckNodes view() const
        {
            TuckNodes nodes;
            nodes.count = (std::int32_t) x.size();
            nodes.x = x.data();
            nodes.y = y.data();
            nodes.controlHeight = control.data();
            nodes.effectiveSmooth = smooth.data();
            nodes.hardness = hardness.data();
            nodes.effectiveTilt = tilt.data();
            nodes.effectiveSkew = skew.data();
            return nodes;
        }
    };

    std::vector<float> referenceOf (const NodeSet& set, bool noMerge = false)
    {
        // The fill value 99 lies far outside the curve's range, so a sample that was never written
        // stands out.
        std::vector<float> out (tuckReferenceLength, 99.0f);
        buildTuckReference (set.view(), out.data(), noMerge);
        return out;
    }

    float positionOf (int j)
    {
        // Maps index 0 to -1, 1024 to 0 and 2048 to 1. The divisor is a power of two, so the
        // result is exact in float.
        return (float) j / 1024.0f - 1.0f;
    }

    TEST (TuckReference, FewerThanTwoNodesGiveTheIdentityLine)
    {
        // An empty set and a single node leave no segment to draw; even the height 0.7 of the lone
        // node must not show in the result.
        for (const NodeSet& set : { NodeSet ({}, {}), NodeSet ({ 0.2f }, { 0.7f }) })
        {
            const auto out = referenceOf (set);

            for (int j = 0; j < tuckReferenceLength; ++j)
                ASSERT_EQ (out[(std::size_t) j], positionOf (j));
        }

        // A null output must be accepted without a write. The temporary NodeSet lives until the
        // call ends, so its view stays valid.
        buildTuckReference (NodeSet ({ -1.0f, 1.0f }, { -1.0f, 1.0f }).view(), nullptr, false);
    }

    TEST (TuckReference, WithoutRoundingItIsThePolylineThroughControlHeights)
    {
        NodeSet set ({ -1.0f, -0.5f, 0.25f, 1.0f }, { -0.8f, 0.1f, 0.2f, 0.9f });
        set.control = { -0.5f, 0.3f, -0.1f, 0.4f }; // the ends keep their evaluation heights
        const auto out = referenceOf (set);
        // The outer entries come from y and the inner ones from control, so mixing up the two
        // height arrays at any node would be noticed.
        const std::array<float, 4> heights{ -0.8f, 0.3f, -0.1f, 0.9f };

        for (int j = 0; j < tuckReferenceLength; ++j)
        {
            const float x = positionOf (j);
            // Finds the segment that holds x, stopping at the last one, index 2. For x = 0 it
            // gives s = 1 and t = 0.5 / 0.75, so the expected height is 0.3 - 0.4 * 2/3, about
            // 0.033.
            int s = 0;
            while (s < 2 && set.x[(std::size_t) s + 1] < x)
                ++s;
            const float t = (x - set.x[(std::size_t) s]) / (set.x[(std::size_t) s + 1] - set.x[(std::size_t) s]);
            const float expected =
                heights[(std::size_t) s] + t * (heights[(std::size_t) s + 1] - heights[(std::size_t) s]);
            ASSERT_NEAR (out[(std::size_t) j], expected, 1e-6f) << x;
        }

        EXPECT_EQ (out.front(), -0.8f) << "ends take the evaluation heights";
        EXPECT_EQ (out.back(), 0.9f);
    }

    TEST (TuckReference, OutsideTheEndNodesItIsFlat)
    {
        const NodeSet set ({ -0.5f, 0.0f, 0.5f }, { -0.3f, 0.0f, 0.6f });
        const auto out = referenceOf (set);
        EXPECT_EQ (out[0], -0.3f);
        // Index 200 lies at about x = -0.8, still left of the first node at -0.5, so it takes that
        // node's height.
        EXPECT_EQ (out[200], -0.3f);
        EXPECT_EQ (out[2048], 0.6f);
    }

    TEST (TuckReference, RoundedCornersAreContinuousAndStayInsideTheLines)
    {
        NodeSet set ({ -1.0f, -0.2f, 0.3f, 1.0f }, { -1.0f, 0.6f, -0.4f, 1.0f });
        set.smooth = { 0.0f, 0.3f, 0.4f, 0.0f };
        set.tilt = { 0.5f, 0.7f, 0.5f, 0.5f };
        set.skew = { 0.5f, 0.5f, 0.9f, 0.5f };
        const auto out = referenceOf (set, true);
        const auto sharp = referenceOf (NodeSet ({ -1.0f, -0.2f, 0.3f, 1.0f }, { -1.0f, 0.6f, -0.4f, 1.0f }));

        // Each straight part has a slope of 2 or -2, which is about 0.002 per sample. The 0.01
        // limit leaves room for rounding but catches a break at a corner's edge.
        for (int j = 1; j < tuckReferenceLength; ++j)
            ASSERT_LT (std::abs (out[(std::size_t) j] - out[(std::size_t) j - 1]), 0.01f) << "no jump at " << j;

        const int atFirstNode = 819; // x = -0.2
        EXPECT_LT (out[atFirstNode], sharp[atFirstNode] - 0.05f) << "the peak is rounded off";
        EXPECT_EQ (out[100], sharp[100]) << "far from the corners the reference is the line";
        EXPECT_EQ (out[2040], sharp[2040]);
    }

    TEST (TuckReference, WarmStartedCornerSolveMatchesAColdSolve)
    {
        // The corner sits at index 1, the index passed to each call; entry 0 stays zeroed.
        std::array<TuckCorner, 2> corners{};
        TuckCorner& c = corners[1];
        c.startX = -0.3f;
        c.endX = 0.2f;
        c.width = 0.5f;
        c.startY = -0.4f;
        c.endY = 0.1f;
        c.x1 = -0.1f;
        c.x2 = 0.05f;
        c.y1 = 0.2f;
        c.y2 = 0.3f;
        // The three lengths are differences of the x values above and add up to the width: 0.2 +
        // 0.15 + 0.15 = 0.5. They are not derived by the struct here, so moving a point means
        // computing them again.
        c.leadX = c.x1 - c.startX;
        c.middleX = c.x2 - c.x1;
        c.tailX = c.endX - c.x2;
        // This solver lives across the whole sweep and may start each solve from the last one,
        // while the cold solver below is new for every x. Both must agree, or the result would
        // depend on the order of the queries.
        TuckCornerSolver warm;

        for (float x = -0.3f; x <= 0.2f; x += 0.01f)
        {
            TuckCornerSolver cold;
            EXPECT_NEAR (tuckCornerValue (corners.data(), warm, 1, x), tuckCornerValue (corners.data(), cold, 1, x),
                         1e-5f)
                << x;
        }

        TuckCornerSolver fresh;
        EXPECT_NEAR (tuckCornerValue (corners.data(), fresh, 1, c.startX), c.startY, 1e-6f);
        EXPECT_NEAR (tuckCornerValue (corners.data(), fresh, 1, c.endX), c.endY, 1e-6f);
    }

    TEST (TuckReference, CloseInteriorNodesMergeWithWeightAQuarter)
    {
        const NodeSet set ({ -1.0f, -0.015f, 0.015f, 1.0f }, { -1.0f, -0.2f, 0.4f, 1.0f });
        // The merge writes into arrays supplied by the caller, sized for the largest node count;
        // only the first count entries are meaningful.
        std::array<float, maxTuckNodes> xs{}, ys{}, sm{};
        ASSERT_TRUE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), false));

        // Each node of the pair moves to a mean in which it weighs 1 and its partner 0.25. The
        // positions become -0.009 and 0.009, the heights -0.08 and 0.28. Both means use the
        // original values, so the first result does not feed the second.
        EXPECT_NEAR (xs[1], (-0.015f + 0.25f * 0.015f) / 1.25f, 1e-7f);
        EXPECT_NEAR (xs[2], (0.015f - 0.25f * 0.015f) / 1.25f, 1e-7f);
        EXPECT_NEAR (ys[1], (-0.2f + 0.25f * 0.4f) / 1.25f, 1e-7f) << "no smooth node: heights stay the means";
        EXPECT_NEAR (ys[2], (0.4f - 0.25f * 0.2f) / 1.25f, 1e-7f);
        EXPECT_EQ (xs[0], -1.0f);
        EXPECT_EQ (ys[3], 1.0f);

        // The return value tells whether nodes were merged. With merging off it is false, yet the
        // arrays are still filled.
        EXPECT_FALSE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), true));
        EXPECT_EQ (xs[1], -0.015f) << "no merge: the arrays are plain copies";
        // The flag changes the curve, so it has to change the key as well, or two different curves
        // would share one.
        EXPECT_NE (tuckReferenceKey (set.view(), 0.0f, false), tuckReferenceKey (set.view(), 0.0f, true));
        EXPECT_NE (referenceOf (set, false), referenceOf (set, true));
    }

    TEST (TuckReference, NodesExactlyTheMergeDistanceApartStay)
    {
        // One node sits at 0 so that the difference is exactly 0.06f. Two positions away from 0
        // could bring a rounding error that tips the comparison.
        const NodeSet set ({ -1.0f, 0.0f, 0.06f, 1.0f }, { -1.0f, -0.2f, 0.4f, 1.0f });
        std::array<float, maxTuckNodes> xs{}, ys{}, sm{};
        EXPECT_FALSE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), false));
        EXPECT_EQ (xs[2], 0.06f);

        // The gap of 0.01 is well under the merge distance, so the node count alone prevents the
        // merge here.
        const NodeSet three ({ -1.0f, 0.0f, 0.01f }, { -1.0f, 0.0f, 1.0f });
        EXPECT_FALSE (mergeTuckNodes (three.view(), xs.data(), ys.data(), sm.data(), false)) << "needs 4 nodes";
    }

    TEST (TuckReference, MergedSmoothNodesRelaxTowardTheirNeighbours)
    {
        // The pair merges to x = -0.006 and 0.006, both still at height 0.9. Relaxing must then
        // carry the heights all the way down to the chord, far from where they began.
        NodeSet set ({ -1.0f, -0.01f, 0.01f, 1.0f }, { -1.0f, 0.9f, 0.9f, 1.0f });
        set.smooth = { 0.0f, 1.0f, 1.0f, 0.0f };
        std::array<float, maxTuckNodes> xs{}, ys{}, sm{};
        ASSERT_TRUE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), false));

        // Smooth 1 puts every free height on the chord of its neighbours: here the line from
        // (-1, -1) to (1, 1).
        EXPECT_NEAR (ys[1], xs[1], 1e-5f);
        EXPECT_NEAR (ys[2], xs[2], 1e-5f);
    }

    TEST (TuckReference, MergedNodesAreSortedByPosition)
    {
        // The second and third nodes are given in reverse order. Merging yields (0.04, 0.26) and
        // (0.01, 0.14), so sorting has to swap the pairs and not just the positions.
        const NodeSet set ({ -1.0f, 0.05f, 0.0f, 0.5f, 1.0f }, { -1.0f, 0.3f, 0.1f, 0.5f, 1.0f });
        std::array<float, maxTuckNodes> xs{}, ys{}, sm{};
        ASSERT_TRUE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), false));
        EXPECT_LE (xs[1], xs[2]);
        EXPECT_LE (xs[2], xs[3]);
        EXPECT_LT (ys[1], ys[2]) << "heights travel with their nodes";
    }

    TEST (TuckReference, KeyChangesWithEveryInputAndIsNeverZero)
    {
        const NodeSet base ({ -1.0f, -0.3f, 0.4f, 1.0f }, { -1.0f, -0.1f, 0.5f, 1.0f });
        // The second argument is the symmetry weight, which enters the key although it is not part
        // of the nodes.
        const std::uint64_t baseKey = tuckReferenceKey (base.view(), 0.0f, false);
        EXPECT_NE (baseKey, 0u);
        EXPECT_EQ (baseKey, tuckReferenceKey (base.view(), 0.0f, false));

        const std::array<std::function<void (NodeSet&)>, 9> edits{ {
            [] (NodeSet& s) { s.x[1] = -0.31f; },
            [] (NodeSet& s) { s.y[2] = 0.51f; },
            [] (NodeSet& s) { s.control[1] = 0.0f; },
            [] (NodeSet& s) { s.smooth[2] = 0.3f; },
            [] (NodeSet& s) { s.hardness[1] = 0.8f; },
            [] (NodeSet& s) { s.tilt[2] = 0.6f; },
            [] (NodeSet& s) { s.skew[1] = 0.2f; },
            [] (NodeSet& s)
            {
                s.tilt[2] = 0.6f;
                s.skew[2] = 0.5f;
            },
            [] (NodeSet& s)
            {
                // A node is appended to all seven arrays, since the view takes its count from x
                // and the other arrays are read up to it.
                s.x.push_back (1.0f);
                s.y.push_back (1.0f);
                s.control.push_back (1.0f);
                s.smooth.push_back (0.0f);
                s.hardness.push_back (0.5f);
                s.tilt.push_back (0.5f);
                s.skew.push_back (0.5f);
            },
        } };

        std::set<std::uint64_t> keys{ baseKey };

        for (std::size_t i = 0; i < edits.size(); ++i)
        {
            // Editing a copy keeps each change alone against the same base.
            NodeSet edited = base;
            edits[i](edited);
            const std::uint64_t key = tuckReferenceKey (edited.view(), 0.0f, false);
            EXPECT_NE (key, baseKey) << "edit " << i;
            keys.insert (key);
        }

        EXPECT_NE (tuckReferenceKey (base.view(), 0.25f, false), baseKey) << "symmetry weight";
        // -0.0f equals 0.0f under ==, so a differing key shows that the bits of the weight are
        // used and not its value.
        EXPECT_NE (tuckReferenceKey (base.view(), -0.0f, false), baseKey) << "weights compare by bits";
        // Two of the edits leave the same nodes, with tilt[2] at 0.6 and all else as in the base,
        // so they share a key. At most nine of the ten keys can differ, and the bound of 8
        // tolerates one collision.
        EXPECT_GE (keys.size(), 8u);
    }

    TEST (TuckReference, TiltedSteepCornersStayInsideTheRange)
    {
        // Steep neighbours give the corner a middle slope that tilts of either sign turn toward
        // or past the vertical.
        for (float gap : { 0.05f, 0.2f })
            for (float smooth : { 0.3f, 0.75f })
                for (float tilt = 0.0f; tilt <= 1.0f; tilt += 0.125f)
                {
                    // The lines beside the middle node have a slope of 0.9 / gap, which is 18 for
                    // the narrow gap and 4.5 for the wide one.
                    NodeSet set ({ -1.0f, 0.1f - gap, 0.1f, 0.1f + gap, 1.0f }, { -1.0f, -0.9f, 0.0f, 0.9f, 1.0f });
                    set.smooth = { 0.0f, 0.0f, smooth, 0.0f, 0.0f };
                    set.tilt = { 0.5f, 0.5f, tilt, 0.5f, 0.5f };
                    // A gap of 0.05 is below the merge distance of 0.06, so merging must be off to
                    // keep these steep corners.
                    const auto out = referenceOf (set, true);
                    for (int j = 0; j < tuckReferenceLength; ++j)
                    {
                        ASSERT_TRUE (std::isfinite (out[(std::size_t) j])) << j;
                        ASSERT_LE (std::abs (out[(std::size_t) j]), 1.0f)
                            << "gap " << gap << " smooth " << smooth << " tilt " << tilt << " at " << j;
                    }
                }
    }

    TEST (TuckReference, CoincidentSmoothNodesRelaxToFiniteHeights)
    {
        // Two fully smoothed nodes at one x merge to one position; the relaxation stays solvable.
        NodeSet set ({ -1.0f, -0.4f, 0.3f, 0.3f, 1.0f }, { -1.0f, 0.2f, 0.7f, -0.6f, 1.0f });
        set.smooth = { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f };
        std::array<float, maxTuckNodes> xs{}, ys{}, sm{};
        // The shared position stays 0.3, while the mean heights become 0.44 and -0.34. The spacing
        // between the two is 0, so a relaxation that divided by it unguarded would give values
        // that are not finite.
        ASSERT_TRUE (mergeTuckNodes (set.view(), xs.data(), ys.data(), sm.data(), false));
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE (std::isfinite (ys[(std::size_t) k])) << k;
        // The height at x = 0.3 on the line from (-0.4, 0.2) to (1, 1): 0.2 + 0.8 * 0.7 / 1.4 =
        // 0.6. Both nodes must land there, although they start on opposite sides of zero.
        const float chord = 0.2f + (1.0f - 0.2f) * (0.3f + 0.4f) / (1.0f + 0.4f);
        EXPECT_NEAR (ys[2], chord, 1e-5f);
        EXPECT_NEAR (ys[3], chord, 1e-5f);
        // Builds the curve with merging on, so the relaxed heights pass through the sampling step
        // as well.
        for (float y : referenceOf (set))
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f);
    }
} // namespace
} // namespace shaper::algo
