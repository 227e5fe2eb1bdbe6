/*
 * Checks what a CurveModel keeps and what it repairs when it is written to a juce::ValueTree and
 * read back. Small builders make trees by hand, randomCurve makes full models, and the tests pass
 * them through toTree and fromTree, then compare fields, a second written tree or the baked table.
 * Trees made by hand carry crowded, non-finite, oversized or mistyped input that the writer would
 * not produce from a valid curve. The last test mutates written trees at random and asks for a
 * refusal or a finite bake. The tests share no state: each builds its own models, and the random
 * ones use fixed seeds.
 */
#include "chain/Chain.h"
#include "chain/CurveTable.h"
#include "curve/CurveModel.h"
#include "curve/NodeShaping.h"

#include "CurveTestNodes.h"
#include "support/OtherKindValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace shaper::model
{
namespace
{
    using test::nodesAt;

    // The number of floats in a base table and in a frame table. A stored block counts as readable
    // at exactly this many floats, four bytes each.
    constexpr int tableSize = CurveModel::baseTableSize;

    // Sets x and y and nothing else, so the reader must supply its default for each other field.
    // The null arguments mean that no undo manager records the edits.
    juce::ValueTree nodeTree (float x, float y)
    {
        juce::ValueTree node ("NODE");
        node.setProperty ("x", x, nullptr);
        node.setProperty ("y", y, nullptr);
        return node;
    }

    // Node heights are half their x, so a height tells which input node it came from after the
    // reader has sorted or moved x: a node given at 0.9 still has y 0.45. Halving a float is exact
    // here, which lets tests compare with EXPECT_EQ.
    juce::ValueTree curveTree (std::initializer_list<float> xs)
    {
        juce::ValueTree tree ("CURVE");
        for (float x : xs)
            tree.appendChild (nodeTree (x, x * 0.5f), nullptr);
        return tree;
    }

    // Packs floats as little-endian bytes whatever the byte order of the host. For example 1.0f
    // has the bits 0x3F800000 and is stored as 00 00 80 3F.
    juce::var floatBlock (const std::vector<float>& values)
    {
        juce::MemoryBlock block (values.size() * 4);
        auto* bytes = static_cast<std::uint8_t*> (block.getData());
        for (size_t i = 0; i < values.size(); ++i)
        {
            std::uint32_t bits = 0;
            // Copying the bits, not converting the value, keeps NaN payloads and infinities as
            // they are, which the tests for bad floats rely on.
            std::memcpy (&bits, &values[i], 4);
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + size_t (b)] = std::uint8_t (bits >> (8 * b));
        }
        return juce::var (std::move (block));
    }

    // Bakes into a table that was blanked first, so that no result depends on what the new
    // allocation held. The table lives on the heap and belongs to the caller.
    std::unique_ptr<CurveTable> bakeOf (CurveModel& curve)
    {
        auto table = std::make_unique<CurveTable>();
        CurveTable::makeBlank (*table);
        curve.bake (*table, nullptr);
        return table;
    }

    // Looks for NaN and infinity at each table point; it does not check that values lie within
    // [-1, 1].
    bool tableIsFinite (const CurveTable& table)
    {
        for (int i = 0; i < tableSize; ++i)
            if (!std::isfinite (table.point (i)))
                return false;
        return true;
    }

    // The standard fixes the output of mt19937 but not that of the distributions, so one seed
    // repeats exactly with one standard library and may give other curves with another.
    float uniform (std::mt19937& random, float lo, float hi)
    {
        return std::uniform_real_distribution<float> (lo, hi) (random);
    }

    /** A curve with every node field off its default, a fold bank, a base table and two frames. */
    std::unique_ptr<CurveModel> randomCurve (std::mt19937& random)
    {
        auto curve = std::make_unique<CurveModel>();
        // Both bounds are included, so curves range from the two end nodes alone to 32 nodes.
        const int count = std::uniform_int_distribution<int> (2, 32) (random);
        // Spaced as an edited curve is (the reader spreads nodes closer than the margin).
        std::vector<float> xs;
        // Reads xs as it stands at the call, because it is captured by reference. The test adds
        // the margin to the left node in float arithmetic; a set that failed it could be moved by
        // the reader and would then not round-trip exactly.
        const auto spaced = [&xs]
        {
            for (size_t i = 1; i < xs.size(); ++i)
                if (xs[i] < xs[i - 1] + nodeGapMargin)
                    return false;
            return true;
        };
        // Rejection sampling: the node count stays fixed and all positions are drawn again until
        // every gap is wide enough. The ends are pinned before the check, so the gaps next to -1
        // and 1 are judged at their final places. With two nodes the first draw passes, since only
        // -1 and 1 remain.
        do
        {
            xs.clear();
            for (int i = 0; i < count; ++i)
                xs.push_back (uniform (random, -1.0f, 1.0f));
            std::sort (xs.begin(), xs.end());
            xs.front() = -1.0f;
            xs.back() = 1.0f;
        } while (!spaced());

        std::vector<CurveNode> nodes;
        for (float x : xs)
        {
            CurveNode n;
            n.x = x;
            n.y = uniform (random, -1.0f, 1.0f);
            n.type = std::uint8_t (random() % 8);
            n.tension = uniform (random, -1.0f, 1.0f);
            n.count = int (1 + random() % 16);
            n.smooth = uniform (random, 0.0f, 1.0f);
            n.hardness = uniform (random, 0.0f, 1.0f);
            n.tilt = uniform (random, 0.0f, 1.0f);
            n.skew = uniform (random, 0.0f, 1.0f);
            n.squeeze = uniform (random, 0.0f, 1.0f);
            n.bypass = std::uint8_t (random() % 3);
            n.link = int (random() % 5);
            n.xlock = std::uint8_t (random() % 2);
            n.bendS = uniform (random, -1.0f, 1.0f);
            n.bendEL = uniform (random, -1.0f, 1.0f);
            // foldShape and foldSpan stay within the ring of three entries set below. Larger
            // values would be wrapped or clamped on read, and the exact round trip would fail.
            n.foldShape = uniform (random, 0.0f, 3.0f);
            n.foldCount = uniform (random, 0.0f, 16.0f);
            n.foldSpan = uniform (random, -3.0f, 3.0f);
            n.foldHeight = uniform (random, -1.0f, 1.0f);
            n.foldTaper = uniform (random, -1.0f, 1.0f);
            n.foldNodeTaper = uniform (random, 0.0f, 1.0f);
            // The two ranges do not overlap, so shapeW0 is below shapeW1 in every node. A reversed
            // pair is replaced by 0 and 1 on read, as NodeFieldsAreClampedOnRead shows.
            n.shapeW0 = uniform (random, 0.0f, 0.4f);
            n.shapeW1 = uniform (random, 0.6f, 1.0f);
            n.shapeRev = std::uint8_t (random() % 2);
            n.shapeStay = std::uint8_t (random() % 2);
            nodes.push_back (n);
        }
        EXPECT_TRUE (curve->setNodes (std::move (nodes)));

        // This must differ from the default bank, because a default bank is not written and the
        // property would go untested.
        const std::uint8_t bank[] = { 3, 0, 4 };
        curve->setFoldBank (bank, 3);
        curve->symW = uniform (random, 0.0f, 1.0f);
        curve->qcColl = uniform (random, 0.0f, 1.0f);
        curve->symSeed = random() % 2 == 0;
        curve->baseTable.resize (size_t (tableSize));
        for (auto& v : curve->baseTable)
            v = uniform (random, -1.0f, 1.0f);

        // One bake serves both frames. Frame 0 gets a snapshot curve as well, frame 2 gets a table
        // alone, and index 1 is skipped to leave an empty slot between them.
        auto table = bakeOf (*curve);
        auto snapshot = std::make_unique<CurveModel>();
        curve->setFrame (0, *snapshot, *table);
        curve->storeFrame (2, *table);
        curve->syncMirrors();
        return curve;
    }

    // Compares in two ways: the restored model is written again and must give an equivalent tree,
    // and then it must equal the source model itself. Uids are written, since without them the
    // read would hand out fresh ones and the trees would differ.
    TEST (CurveTree, RandomCurvesRoundTripExactly)
    {
        std::mt19937 random (1234);
        for (int round = 0; round < 40; ++round)
        {
            auto curve = randomCurve (random);
            juce::ValueTree tree;
            curve->toTree (tree, true);

            // Through the binary stream, as states and presets store it.
            juce::MemoryOutputStream out;
            tree.writeToStream (out);
            const auto restored = juce::ValueTree::readFromData (out.getData(), out.getDataSize());

            CurveModel back;
            ASSERT_TRUE (back.fromTree (restored));

            // The chain read back is a new object: its content is checked by writing the tree again.
            juce::ValueTree again;
            back.toTree (again, true);
            EXPECT_TRUE (again.isEquivalentTo (tree)) << "round " << round;

            back.setChain (curve->chain);
            EXPECT_TRUE (back.equals (*curve)) << "round " << round;
            // The highest stored index is 2, so there must be three slots, and the empty slot 1
            // must not be closed up by the round trip.
            ASSERT_EQ (back.frames.size(), 3u);
            EXPECT_TRUE (back.hasFrame (0) && !back.hasFrame (1) && back.hasFrame (2));
            EXPECT_EQ (back.frames[0].table, curve->frames[0].table);
            ASSERT_NE (back.frameCurve (0), nullptr);
            EXPECT_EQ (back.frameCurve (2), nullptr);
        }
    }

    // The op is tied to nodes 1 and 2 through their uids. Writing without uids drops those, so the
    // link can survive only through node positions, and after the read it must point at the new
    // uids of the same two nodes.
    TEST (CurveTree, WithoutUidsSegmentOpsRebindByIndex)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -1.0f }, { -0.2f, 0.1f }, { 0.4f, 0.3f }, { 1.0f, 1.0f } })));
        chain::Op op;
        op.setAlgoId ("seg.test");
        op.uid = 77;
        op.leftNodeUid = curve.nodes[1].uid;
        op.rightNodeUid = curve.nodes[2].uid;
        curve.setChain (chain::makeChain (std::vector<chain::Op>{ op }));

        juce::ValueTree tree;
        curve.toTree (tree, false);
        for (const auto& node : tree)
            EXPECT_FALSE (node.hasProperty ("uid"));

        CurveModel back;
        ASSERT_TRUE (back.fromTree (tree));
        ASSERT_EQ (back.nodes.size(), 4u);
        ASSERT_NE (back.chain, nullptr);
        ASSERT_EQ (back.chain->ops.size(), 1u);
        EXPECT_TRUE (back.chainFromTree);
        const auto& read = back.chain->ops[0];
        EXPECT_EQ (read.leftNodeUid, back.nodes[1].uid);
        EXPECT_EQ (read.rightNodeUid, back.nodes[2].uid);
        // Gives the two checks above their meaning: if each uid read back as 0, they would match
        // without any rebinding.
        EXPECT_NE (back.nodes[1].uid, 0u);
    }

    // Traces x 0.2, -0.5, 0.9 with heights 0.1, -0.25, 0.45. Sorting gives -0.5, 0.2, 0.9, then
    // the first and last x are moved to -1 and 1 while the middle one stays.
    TEST (CurveTree, ReadSortsAndPinsTheEnds)
    {
        CurveModel curve;
        ASSERT_TRUE (curve.fromTree (curveTree ({ 0.2f, -0.5f, 0.9f })));
        ASSERT_EQ (curve.nodes.size(), 3u);
        EXPECT_EQ (curve.nodes[0].x, -1.0f);
        EXPECT_EQ (curve.nodes[0].y, -0.25f); // y stays with its node
        EXPECT_EQ (curve.nodes[1].x, 0.2f);
        EXPECT_EQ (curve.nodes[2].x, 1.0f);
        EXPECT_EQ (curve.nodes[2].y, 0.45f);

        // Equal x keep their tree order.
        auto tree = curveTree ({ -1.0f, 0.3f, 1.0f });
        auto twin = nodeTree (0.3f, -0.9f);
        // Index 2 puts the twin after the first node at 0.3 and before the right end. A sort that
        // is not stable could swap the heights 0.15 and -0.9.
        tree.addChild (twin, 2, nullptr);
        ASSERT_TRUE (curve.fromTree (tree));
        EXPECT_EQ (curve.nodes[1].y, 0.15f);
        EXPECT_EQ (curve.nodes[2].y, -0.9f);
    }

    /** The node list reads back in [-1, 1] with the ends pinned, every neighbour at least the
        margin apart (to float rounding) and the curve finite everywhere. */
    void expectSpacedAndFinite (CurveModel& curve, const std::string& label)
    {
        // A failed ASSERT here leaves this helper and not the test that called it. It comes first
        // because front and back need a filled list.
        ASSERT_GE (curve.nodes.size(), 2u) << label;
        EXPECT_EQ (curve.nodes.front().x, -1.0f) << label;
        EXPECT_EQ (curve.nodes.back().x, 1.0f) << label;
        // The gap is taken in double so that the subtraction adds no rounding of its own. Floats
        // just below 1 are about 6e-8 apart, so a stored x plus margin can fall short by about
        // that much, and 1e-7 covers it.
        constexpr double roundingSlack = 1.0e-7;
        for (size_t i = 1; i < curve.nodes.size(); ++i)
        {
            const double gap = double (curve.nodes[i].x) - double (curve.nodes[i - 1].x);
            EXPECT_GE (gap, double (nodeGapMargin) - roundingSlack) << label << " node " << i;
            EXPECT_GE (curve.nodes[i].x, -1.0f) << label;
            EXPECT_LE (curve.nodes[i].x, 1.0f) << label;
        }
        // 257 probes give 256 steps of 1/128, so k = 0, 128 and 256 land exactly on -1, 0 and 1,
        // and both ends are probed.
        constexpr int probes = 257;
        for (int k = 0; k < probes; ++k)
        {
            const float x = -1.0f + 2.0f * float (k) / float (probes - 1);
            const float y = curve.evaluate (x);
            ASSERT_TRUE (std::isfinite (y)) << label << " at " << x;
            EXPECT_GE (y, -1.0f) << label << " at " << x;
            EXPECT_LE (y, 1.0f) << label << " at " << x;
        }
    }

    /** A tree of nodes at the given x, node k with y = k / 64 so that the read order shows. */
    juce::ValueTree crowdedTree (const std::vector<float>& xs, const char* key = nullptr, double value = 0.0)
    {
        juce::ValueTree tree ("CURVE");
        for (size_t k = 0; k < xs.size(); ++k)
        {
            // k / 64 is exact in float, and the largest list used here, 32 nodes, ends at 31 / 64,
            // so heights stay under 0.5 and can be compared exactly.
            auto node = nodeTree (xs[k], float (k) / 64.0f);
            // The same value goes on every node; a null key leaves them all at the reader's
            // defaults.
            if (key != nullptr)
                node.setProperty (key, value, nullptr);
            tree.appendChild (node, nullptr);
        }
        return tree;
    }

    // Nodes at one x would make a segment of zero width, so the read must move them apart. Each
    // case is checked for spacing and finite output, then one is checked for exact positions.
    TEST (CurveTree, CoincidentInteriorNodesAreSpreadByTheMargin)
    {
        struct Case
        {
            const char* label;
            std::vector<float> xs;
            const char* key;
            double value;
        };
        // With four nodes at 0 the outer two are pinned to -1 and 1, so the middle two are the
        // ones left coincident.
        const Case cases[] = {
            { "two at 0.3, smooth 1", { -1.0f, 0.3f, 0.3f, 1.0f }, "smooth", 1.0 },
            { "four at 0, bypass 2", { 0.0f, 0.0f, 0.0f, 0.0f }, "bypass", 2.0 },
            { "four at 0, default smooth", { 0.0f, 0.0f, 0.0f, 0.0f }, nullptr, 0.0 },
        };
        for (const auto& c : cases)
        {
            CurveModel curve;
            ASSERT_TRUE (curve.fromTree (crowdedTree (c.xs, c.key, c.value))) << c.label;
            ASSERT_EQ (curve.nodes.size(), c.xs.size()) << c.label;
            expectSpacedAndFinite (curve, c.label);
        }

        // The first of two equal nodes stays, the second moves right by the margin: order and
        // heights are those of the tree.
        CurveModel curve;
        ASSERT_TRUE (curve.fromTree (crowdedTree ({ -1.0f, 0.3f, 0.3f, 1.0f }, "smooth", 1.0)));
        EXPECT_EQ (curve.nodes[1].x, 0.3f);
        // The expected value is formed by the same float addition, so equality can be exact.
        EXPECT_EQ (curve.nodes[2].x, 0.3f + nodeGapMargin);
        EXPECT_EQ (curve.nodes[1].y, 1.0f / 64.0f);
        EXPECT_EQ (curve.nodes[2].y, 2.0f / 64.0f);
    }

    // Extends the spreading test to crowds that have little or no room on one side, so nodes must
    // be able to move left as well as right. For a crowd at the right end, every node but the last
    // has to go left of 1.
    TEST (CurveTree, CrowdedNodeSetsReadSpacedInTheirOrder)
    {
        // Expands (count, x) runs into a flat list: { 1, -1 }, { 10, 0.3 }, { 1, 1 } becomes
        // twelve positions with 0.3 ten times in the middle.
        const auto repeated = [] (std::initializer_list<std::pair<int, float>> runs)
        {
            std::vector<float> xs;
            for (const auto& [count, x] : runs)
                xs.insert (xs.end(), size_t (count), x);
            return xs;
        };
        // Floats just above 0.5 are about 6e-8 apart, so steps of 1e-7 give twelve distinct
        // values. That covers nodes which are crowded without being equal.
        std::vector<float> hairApart;
        for (int k = 0; k < 12; ++k)
            hairApart.push_back (0.5f + float (k) * 1.0e-7f);
        const float nan = std::numeric_limits<float>::quiet_NaN();

        struct Case
        {
            const char* label;
            std::vector<float> xs;
        };
        const Case cases[] = {
            { "ten at one x", repeated ({ { 1, -1.0f }, { 10, 0.3f }, { 1, 1.0f } }) },
            { "the most nodes at 0", repeated ({ { CurveModel::maxNodes, 0.0f } }) },
            { "the most nodes at the right end", repeated ({ { CurveModel::maxNodes, 1.0f } }) },
            { "the most nodes at the left end", repeated ({ { CurveModel::maxNodes, -1.0f } }) },
            { "half at each end", repeated ({ { 16, -1.0f }, { 16, 1.0f } }) },
            { "just inside the right end", repeated ({ { 1, -1.0f }, { 20, 0.9999f }, { 1, 1.0f } }) },
            { "just inside the left end", repeated ({ { 1, -1.0f }, { 20, -0.9999f }, { 1, 1.0f } }) },
            { "a hair apart", hairApart },
            { "two crowds", repeated ({ { 8, -0.2f }, { 8, -0.199f }, { 8, 0.7f } }) },
            { "unreadable x is 0", repeated ({ { 1, -1.0f }, { 6, nan }, { 1, 1.0f } }) },
            { "a node pressed on each end", { -1.0f, -1.0f + 1.0e-4f, 1.0f - 1.0e-4f, 1.0f } },
        };
        for (const auto& c : cases)
        {
            // Every layout is read twice, once with smooth 1 and once with bypass 2 on all nodes,
            // since evaluate has to stay finite under both.
            for (const char* key : { "smooth", "bypass" })
            {
                const auto label = std::string (c.label) + ", " + key;
                CurveModel curve;
                ASSERT_TRUE (curve.fromTree (crowdedTree (c.xs, key, std::strcmp (key, "smooth") == 0 ? 1.0 : 2.0)))
                    << label;
                // Guards the height loop below, which indexes nodes by the size of the input.
                ASSERT_EQ (curve.nodes.size(), c.xs.size()) << label;
                expectSpacedAndFinite (curve, label);

                // Sorting is stable and spreading never passes a node: heights keep the order the
                // sort gave them.
                std::vector<std::pair<float, float>> expected;
                // Models the read order on its own. An unreadable x becomes 0 before the sort, as
                // in the reader; leaving NaN in would also break the ordering that stable_sort
                // requires of its comparison.
                for (size_t k = 0; k < c.xs.size(); ++k)
                    expected.emplace_back (std::isfinite (c.xs[k]) ? c.xs[k] : 0.0f, float (k) / 64.0f);
                std::stable_sort (expected.begin(), expected.end(),
                                  [] (const auto& a, const auto& b) { return a.first < b.first; });
                for (size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ (curve.nodes[k].y, expected[k].second) << label << " node " << k;
            }
        }
    }

    TEST (CurveTree, SpacedCurvesReadBackBitForBit)
    {
        // Nodes pressed against their neighbours by the setters sit exactly at the margin, from
        // either side. Just above -0.25 the margin taken off a node rounds into the binade below,
        // where adding it back lands one ulp past the node: the gap still counts as kept.
        CurveModel curve;
        // The hexadecimal literal fixes the exact bits of node 4, about -0.24983. Its distance
        // from -0.25 is smaller than the margin, so subtracting the margin crosses into the next
        // binade.
        ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -1.0f },
                                                { -0.5f, 0.2f },
                                                { -0.4f, 0.1f },
                                                { -0.26f, -0.3f },
                                                { -0x1.ffa4e2p-3f, 0.3f },
                                                { 0.4f, 0.5f },
                                                { 0.6f, 0.6f },
                                                { 1.0f, 1.0f } })));
        // The order of these moves matters, since each node stops at its neighbour's current
        // place. Node 1 must move before node 2, and node 6 before node 5; otherwise the later
        // neighbour would move away and the pair would no longer touch. The targets 2 and -2 lie
        // outside the range, so it is the limit that decides where a node stops.
        ASSERT_TRUE (curve.setNodePosition (1, -2.0f, 0.2f)); // onto -1 + margin
        ASSERT_TRUE (curve.setNodePosition (2, -2.0f, 0.1f)); // onto node 1 + margin
        ASSERT_TRUE (curve.setNodePosition (3, 2.0f, -0.3f)); // onto node 4 - margin, below -0.25
        ASSERT_TRUE (curve.setNodePosition (6, 2.0f, 0.6f));  // onto 1 - margin
        ASSERT_TRUE (curve.setNodePosition (5, 2.0f, 0.5f));  // onto node 6 - margin
        ASSERT_EQ (curve.nodes[1].x, -1.0f + nodeGapMargin);
        ASSERT_EQ (curve.nodes[6].x, 1.0f - nodeGapMargin);
        // Confirms that the case is still the one wanted. If the margin or the literal changes,
        // this fails instead of the test quietly losing its rounding case.
        ASSERT_LT (curve.nodes[4].x, curve.nodes[3].x + nodeGapMargin); // the rounding case

        juce::ValueTree tree;
        // Uids are included so that the second tree, written from the restored model, can match
        // this one in every property.
        curve.toTree (tree, true);
        CurveModel back;
        ASSERT_TRUE (back.fromTree (tree));
        ASSERT_EQ (back.nodes.size(), curve.nodes.size());
        for (size_t i = 0; i < curve.nodes.size(); ++i)
        {
            // Comparing bit patterns is stricter than comparing floats, which treat 0 and -0 as
            // equal.
            std::uint32_t written = 0, read = 0;
            std::memcpy (&written, &curve.nodes[i].x, 4);
            std::memcpy (&read, &back.nodes[i].x, 4);
            EXPECT_EQ (read, written) << "node " << i;
        }
        juce::ValueTree again;
        back.toTree (again, true);
        EXPECT_TRUE (again.isEquivalentTo (tree));
    }

    // Finite values outside the range are limited or wrapped, while NaN and infinity fall back to
    // a fixed value: foldCount 99 becomes 16, but an infinite tension becomes 0 and not its upper
    // limit.
    TEST (CurveTree, NodeFieldsAreClampedOnRead)
    {
        struct Case
        {
            const char* key;
            juce::var value;
            const char* bank; // "foldBank" of the tree, or null
            // A pointer to member lets one loop check a different float field for each case; the
            // integer fields are checked separately below.
            float CurveNode::*floatField;
            float expected;
        };
        // foldSpan is clamped to the ring size, 5 by default and 8 with the bank given here, so
        // -12 becomes -8. foldShape wraps round the ring instead: in the ring of five 6.5 becomes
        // 1.5 and -0.5 becomes 4.5, while in the ring of eight 6.5 stays.
        const Case cases[] = {
            { "foldSpan", 9.0, nullptr, &CurveNode::foldSpan, 5.0f },
            { "foldSpan", 7.5, "0 1 2 3 4 0 1 2", &CurveNode::foldSpan, 7.5f }, // the setter's range: the ring size
            { "foldSpan", -12.0, "0 1 2 3 4 0 1 2", &CurveNode::foldSpan, -8.0f },
            { "foldShape", 6.5, "0 1 2 3 4 0 1 2", &CurveNode::foldShape, 6.5f },
            { "foldShape", 6.5, nullptr, &CurveNode::foldShape, 1.5f },
            { "foldShape", -0.5, nullptr, &CurveNode::foldShape, 4.5f },
            { "smooth", std::numeric_limits<double>::quiet_NaN(), nullptr, &CurveNode::smooth, 0.5f },
            { "tension", std::numeric_limits<double>::infinity(), nullptr, &CurveNode::tension, 0.0f },
            { "foldCount", 99.0, nullptr, &CurveNode::foldCount, 16.0f },
        };
        for (const auto& c : cases)
        {
            auto tree = curveTree ({ -1.0f, 0.0f, 1.0f });
            if (c.bank != nullptr)
                tree.setProperty ("foldBank", c.bank, nullptr);
            // A ValueTree is a handle to shared data, so setting a property on the temporary
            // returned by getChild changes the tree itself.
            tree.getChild (1).setProperty (c.key, c.value, nullptr);
            CurveModel curve;
            ASSERT_TRUE (curve.fromTree (tree));
            EXPECT_EQ (curve.nodes[1].*c.floatField, c.expected) << c.key << " " << c.value.toString();
        }

        auto tree = curveTree ({ -1.0f, 0.0f, 1.0f });
        auto middle = tree.getChild (1);
        middle.setProperty ("count", 40, nullptr);
        middle.setProperty ("type", -3, nullptr);
        // The pair is reversed on purpose. Both widths must return to 0 and 1; they are neither
        // swapped nor clamped against each other.
        middle.setProperty ("shapeW0", 0.7, nullptr);
        middle.setProperty ("shapeW1", 0.3, nullptr);
        CurveModel curve;
        ASSERT_TRUE (curve.fromTree (tree));
        EXPECT_EQ (curve.nodes[1].count, 16);
        EXPECT_EQ (curve.nodes[1].type, 0);
        EXPECT_EQ (curve.nodes[1].shapeW0, 0.0f);
        EXPECT_EQ (curve.nodes[1].shapeW1, 1.0f);
    }

    /** Values a file may hold where a value of another kind belongs. */
    std::vector<juce::var> valuesOfEveryKind()
    {
        // The array mixes text with NaN, neither of which may be picked out as the property's
        // value. The numeric strings matter too, because a juce::var holding "0.25" converts to a
        // number when asked, so a reader that converts without checking the kind would accept it.
        juce::Array<juce::var> array;
        array.add ("0 1 2");
        array.add (std::numeric_limits<double>::quiet_NaN());
        return test::valuesOfEveryKind ({ juce::String ("0.25"), juce::String ("3"), juce::String ("inf"),
                                          floatBlock (std::vector<float> (3, 0.5f)), juce::var (array) });
    }

    // A text property holding anything but a string, or a number property holding anything but a
    // number, reads exactly as if it were absent.
    TEST (CurveTree, PropertiesOfAnotherKindReadAsAbsent)
    {
        // Starts from a written curve, so each property to be replaced is present in the source.
        // The shared helper then puts values of other kinds in place of each field and compares
        // through readBack.
        CurveModel curve;
        ASSERT_TRUE (curve.setNodes (nodesAt ({ { -1.0f, -0.5f }, { 0.25f, 0.75f }, { 1.0f, 0.5f } })));
        const std::uint8_t bank[] = { 0, 1, 2 };
        curve.setFoldBank (bank, 3);
        curve.symW = 0.25f;
        curve.qcColl = 0.5f;
        curve.symSeed = true;
        auto& middle = curve.nodes[1];
        middle.type = 3;
        middle.count = 7;
        middle.bypass = 1;
        middle.link = 4;
        middle.xlock = 1;
        middle.shapeRev = 1;
        middle.shapeStay = 1;
        middle.foldShape = 2.5f;
        middle.hardness = 0.25f;
        juce::ValueTree source;
        curve.toTree (source, true);
        // These checks guard the set-up: foldBank is written only for a bank other than the
        // default, and child 1 must really be the middle node with its uid, or the field list
        // below would address properties that do not exist.
        ASSERT_TRUE (source.hasProperty ("foldBank"));
        const int nodeChild = 1;
        ASSERT_TRUE (source.getChild (nodeChild).hasType ("NODE"));
        ASSERT_TRUE (source.getChild (nodeChild).hasProperty ("uid"));

        // Reduces a read to the tree it writes, so that two reads can be compared as trees. EXPECT
        // is used because a failing ASSERT returns without a value, which a lambda that returns a
        // tree cannot do.
        const auto readBack = [] (const juce::ValueTree& tree)
        {
            CurveModel read;
            EXPECT_TRUE (read.fromTree (tree));
            juce::ValueTree written;
            read.toTree (written, false); // fresh uids differ from read to read
            return written;
        };

        const char* curveNumbers[] = { "symW", "symSeed", "qcColl" };
        const char* nodeNumbers[] = { "x",          "y",         "type",          "tension",   "count",     "smooth",
                                      "hardness",   "tilt",      "skew",          "squeeze",   "bypass",    "link",
                                      "xlock",      "bendS",     "bendEL",        "foldShape", "foldCount", "foldSpan",
                                      "foldHeight", "foldTaper", "foldNodeTaper", "shapeW0",   "shapeW1",   "shapeRev",
                                      "shapeStay",  "uid" };
        // Child index -1 stands for the curve tree itself and 1 for the middle node. The flag is
        // true for foldBank, the one property here that holds text.
        std::vector<test::TreeField> fields{ { -1, "foldBank", true } };
        for (const char* key : curveNumbers)
            fields.push_back ({ -1, key, false });
        for (const char* key : nodeNumbers)
            fields.push_back ({ nodeChild, key, false });
        test::expectOtherKindsReadAsAbsent (source, fields, valuesOfEveryKind(), readBack);

        // The fold bank that is no text is the default ring.
        auto odd = source.createCopy();
        odd.setProperty ("foldBank", std::numeric_limits<double>::quiet_NaN(), nullptr);
        CurveModel read;
        ASSERT_TRUE (read.fromTree (odd));
        // The form with four iterators also compares lengths, so a bank that is merely a prefix of
        // the default one fails.
        EXPECT_TRUE (std::equal (read.foldBank.begin(), read.foldBank.end(), std::begin (defaultFoldBank),
                                 std::end (defaultFoldBank)));
    }

    // A span of 7.25 is valid only in the ring of eight. Clamped against the default ring of five
    // it would come back as 5, so the read must know the bank before it limits the span.
    TEST (CurveTree, SavedFoldSpanReadsBackAsItWas)
    {
        CurveModel curve;
        const std::uint8_t bank[] = { 0, 1, 2, 3, 4, 0, 1, 2 };
        curve.setFoldBank (bank, 8);
        ASSERT_TRUE (curve.setSegmentFoldSpan (0, 7.25f, true));
        // Makes sure the setter kept the value; had it been limited here already, the read would
        // prove nothing.
        ASSERT_EQ (curve.nodes[0].foldSpan, 7.25f);

        juce::ValueTree tree;
        curve.toTree (tree, false);
        CurveModel back;
        ASSERT_TRUE (back.fromTree (tree));
        EXPECT_EQ (back.nodes[0].foldSpan, 7.25f);
    }

    TEST (CurveTree, BadTreesAreRefused)
    {
        CurveModel curve;
        // Refused trees are told apart by loadRevision: an invalid tree, a wrong type and a single
        // node leave it alone.
        const int revision = curve.loadRevision;
        EXPECT_FALSE (curve.fromTree (juce::ValueTree()));
        EXPECT_FALSE (curve.fromTree (juce::ValueTree ("CURVX")));
        EXPECT_FALSE (curve.fromTree (curveTree ({ 0.0f })));
        EXPECT_EQ (curve.loadRevision, revision);

        juce::ValueTree many ("CURVE");
        // One node more than the 32 that randomCurve may use.
        for (int i = 0; i < 33; ++i)
            many.appendChild (nodeTree (float (i) / 33.0f, 0.0f), nullptr);
        const auto nodesBefore = curve.nodes.size();
        EXPECT_FALSE (curve.fromTree (many));
        // Too many nodes are refused as well, yet the revision has moved on by one while the nodes
        // are unchanged. A changed revision is therefore no proof that a read succeeded.
        EXPECT_EQ (curve.loadRevision, revision + 1);
        EXPECT_EQ (curve.nodes.size(), nodesBefore);
    }

    TEST (CurveTree, BlocksOfTheWrongSizeAreIgnoredAndBadFloatsMadeFinite)
    {
        auto tree = curveTree ({ -1.0f, 1.0f });
        // 2049 floats are not tableSize, so the block is skipped. That is not an error for the
        // tree as a whole: the read succeeds and the base table stays empty.
        tree.setProperty ("base", floatBlock (std::vector<float> (2049, 0.5f)), nullptr); // 8196 bytes
        CurveModel curve;
        ASSERT_TRUE (curve.fromTree (tree));
        EXPECT_TRUE (curve.baseTable.empty());

        std::vector<float> values (size_t (tableSize), 0.25f);
        values[5] = std::numeric_limits<float>::quiet_NaN();
        values[3075] = std::numeric_limits<float>::infinity();
        values[4000] = 3.0f;
        tree.setProperty ("base", floatBlock (values), nullptr);
        juce::ValueTree frames ("FRAMES");
        juce::ValueTree frame ("FRAME");
        frame.setProperty ("data", floatBlock (values), nullptr);
        frames.appendChild (frame, nullptr);
        // A block of 400 bytes makes this frame unreadable, but it must still hold slot 1, so that
        // the frame after it stays at index 2.
        juce::ValueTree shortFrame ("FRAME");
        shortFrame.setProperty ("data", floatBlock (std::vector<float> (100, 0.0f)), nullptr);
        frames.appendChild (shortFrame, nullptr);
        // A ValueTree node can have one parent at a time, so the same frame needs a copy to appear
        // twice.
        frames.appendChild (frame.createCopy(), nullptr);
        tree.appendChild (frames, nullptr);

        ASSERT_TRUE (curve.fromTree (tree));
        ASSERT_EQ (curve.baseTable.size(), size_t (tableSize));
        ASSERT_EQ (curve.frames.size(), 3u);
        EXPECT_FALSE (curve.hasFrame (1));
        for (const float* table : { static_cast<const float*> (&curve.baseTable[0]), curve.frameTable (0) })
            for (int i = 0; i < tableSize; ++i)
                ASSERT_TRUE (std::isfinite (table[i])) << i;
        // Bad floats are replaced differently in the two places: a base point falls back to its
        // own input value, while the infinity in the frame becomes 0.
        EXPECT_EQ (curve.baseTable[5], CurveTable::pointInput (5));
        EXPECT_EQ (curve.baseTable[4000], 3.0f); // finite values read back as stored
        EXPECT_EQ (curve.frameTable (0)[3075], 0.0f);
        EXPECT_EQ (curve.frameTable (0)[4000], 1.0f); // a frame holds a baked table, within [-1, 1]
    }

    TEST (CurveTree, FrameSnapshotsAreReadWithoutFramesOfTheirOwn)
    {
        // A snapshot nested as deep as a crafted file likes must neither recurse nor survive.
        juce::ValueTree innermost = curveTree ({ -1.0f, 1.0f });
        const std::vector<float> values (size_t (tableSize), 0.0f);
        // Builds from the inside out: each pass wraps the tree so far as the snapshot of frame 0
        // in a new curve. After the loop, innermost holds the outermost curve.
        for (int depth = 0; depth < 600; ++depth)
        {
            auto outer = curveTree ({ -1.0f, 1.0f });
            juce::ValueTree frames ("FRAMES");
            juce::ValueTree frame ("FRAME");
            // Only the three outermost levels carry data. The snapshot of the curve that is read
            // therefore has a frame with a valid table of its own, and the empty list expected
            // below shows that it was left out on purpose and not for want of data.
            if (depth >= 597)
                frame.setProperty ("data", floatBlock (values), nullptr);
            frame.appendChild (innermost, nullptr);
            frames.appendChild (frame, nullptr);
            outer.appendChild (frames, nullptr);
            innermost = outer;
        }
        CurveModel curve;
        ASSERT_TRUE (curve.fromTree (innermost));
        ASSERT_TRUE (curve.hasFrame (0));
        ASSERT_NE (curve.frameCurve (0), nullptr);
        EXPECT_TRUE (curve.frameCurve (0)->frames.empty());
        EXPECT_EQ (curve.frameCurve (0)->framesRevision, 0);
    }

    TEST (CurveTree, DefaultFoldBankIsNeverWritten)
    {
        CurveModel curve;
        juce::ValueTree tree;
        curve.toTree (tree, false);
        EXPECT_FALSE (tree.hasProperty ("foldBank"));
        const std::uint8_t bank[] = { 2, 0 };
        curve.setFoldBank (bank, 2);
        // Writes into the same tree again: the property that was absent now appears, as the bank's
        // numbers separated by a space.
        curve.toTree (tree, false);
        EXPECT_EQ (tree["foldBank"].toString(), "2 0");
    }

    TEST (CurveTree, TreeWithoutChainKeepsTheChainAndResetsItsValues)
    {
        CurveModel curve;
        chain::Op op;
        op.setAlgoId ("free.test");
        op.values[0] = 0.7f;
        curve.setChain (chain::makeChain (std::vector<chain::Op>{ op }));
        // Keeps the handle, so the comparison below asks for the very same chain object and not
        // for one with equal content.
        const auto before = curve.chain;
        ASSERT_TRUE (curve.fromTree (curveTree ({ -1.0f, 0.0f, 1.0f })));
        EXPECT_EQ (curve.chain, before);
        EXPECT_FALSE (curve.chainFromTree);
    }

    // Mutated trees: every read either fails cleanly or leaves a curve whose bake is finite.
    TEST (CurveTree, FuzzedTreesNeverCrashAndAlwaysBakeFinite)
    {
        // Drives the mutations; the source curves have a generator of their own below, so a change
        // in how many values the mutations draw leaves those curves as they were.
        std::mt19937 random (987);
        const char* keys[] = {
            "x",        "y",         "type",      "tension",   "count",      "smooth",    "hardness",
            "tilt",     "skew",      "squeeze",   "bypass",    "link",       "xlock",     "bendS",
            "bendEL",   "foldShape", "foldCount", "foldSpan",  "foldHeight", "foldTaper", "foldNodeTaper",
            "shapeW0",  "shapeW1",   "shapeRev",  "shapeStay", "uid",        "symW",      "qcColl",
            "foldBank", "base",      "data",      "symSeed",   "h",          "k",         "r",
            "u",        "p",         "e"
        };
        // Cases 0 to 9 each give one awkward kind of value. The default takes the remaining two of
        // twelve draws and gives a plain number, often beyond a field's range.
        const auto randomValue = [&]() -> juce::var
        {
            switch (random() % 12)
            {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -1.0e300;
            case 3:
                return juce::String ("  -7 x 3 9999999999999999999 ");
            case 4:
                return (juce::int64) (((std::uint64_t) random() << 32) | random()); // any 64-bit pattern
            case 5:
            {
                // Half of the blocks have exactly the table size, so that their contents get read;
                // the rest have 0 to 4999 floats and mostly test the size check.
                std::vector<float> v (random() % 2 == 0 ? size_t (tableSize) : size_t (random() % 5000));
                for (auto& f : v)
                {
                    // Random bit patterns include NaN, infinities and denormal values, which a
                    // uniform distribution would not give.
                    std::uint32_t bits = random();
                    std::memcpy (&f, &bits, 4);
                }
                return floatBlock (v);
            }
            case 6:
                return true;
            case 7:
            {
                juce::Array<juce::var> array;
                array.add (std::numeric_limits<double>::quiet_NaN());
                array.add ("1 2");
                return array;
            }
            case 8:
                return juce::var (random() % 2 ? std::numeric_limits<juce::int64>::max()
                                               : std::numeric_limits<juce::int64>::min());
            case 9:
                return juce::String ("0.3");
            default:
                return double (uniform (random, -40.0f, 40.0f));
            }
        };

        std::mt19937 shapes (55);
        for (int round = 0; round < 300; ++round)
        {
            auto source = randomCurve (shapes);
            juce::ValueTree tree;
            source->toTree (tree, round % 2 == 0);

            const int mutations = 1 + int (random() % 12);
            for (int m = 0; m < mutations; ++m)
            {
                juce::ValueTree target = tree;
                // Walks down from the root, stopping at each level with a chance of one in three,
                // so the root, nodes, frames and snapshots can all be hit. Assigning to target
                // moves the handle and copies no data.
                while (target.getNumChildren() > 0 && random() % 3 != 0)
                    target = target.getChild (int (random() % (unsigned) target.getNumChildren()));
                switch (random() % 5)
                {
                case 0:
                case 1:
                    // Any key may land on any kind of tree, so properties also turn up where they
                    // do not belong.
                    target.setProperty (keys[random() % std::size (keys)], randomValue(), nullptr);
                    break;
                case 2:
                    if (target.getNumChildren() > 0)
                        target.removeChild (int (random() % (unsigned) target.getNumChildren()), nullptr);
                    break;
                case 3:
                    target.appendChild (juce::ValueTree (random() % 2 ? "NODE" : "FRAME"), nullptr);
                    break;
                default:
                    if (target.getNumProperties() > 0)
                        target.removeProperty (
                            target.getPropertyName (int (random() % (unsigned) target.getNumProperties())), nullptr);
                    break;
                }
            }

            // The text properties of a curve and its chain, holding a value of any kind.
            if (random() % 2 == 0)
                tree.setProperty ("foldBank", randomValue(), nullptr);
            if (random() % 2 == 0)
            {
                juce::ValueTree chainTree ("CHAIN");
                // Fixed text and random values alternate for "h" and "k", so about a quarter of
                // these chains have both as fixed text and differ only in the other fields.
                chainTree.setProperty ("h", random() % 2 ? randomValue() : juce::var ("5:warp.coil 6:"), nullptr);
                juce::ValueTree entry (random() % 2 ? "E" : "S");
                entry.setProperty ("k", random() % 2 ? randomValue() : juce::var ("warp.coil"), nullptr);
                entry.setProperty ("r", randomValue(), nullptr);
                entry.setProperty ("p", randomValue(), nullptr);
                entry.setProperty ("li", randomValue(), nullptr);
                chainTree.appendChild (entry, nullptr);
                tree.appendChild (chainTree, nullptr);
            }

            CurveModel curve;
            // A refusal is a valid outcome, for example when the mutations leave fewer than two
            // nodes.
            if (!curve.fromTree (tree))
                continue;
            // Nodes are checked before the bake, so a failure shows whether the read or the bake
            // let a bad value through.
            ASSERT_TRUE (test::curveIsFinite (curve)) << round;
            auto table = bakeOf (curve);
            ASSERT_TRUE (tableIsFinite (*table)) << round;
            for (int f = 0; f < int (curve.frames.size()); ++f)
            {
                const float* values = curve.frameTable (f);
                // An empty frame slot has no table, and the null check in the loop condition skips
                // it.
                for (int i = 0; values != nullptr && i < tableSize; ++i)
                    ASSERT_TRUE (std::isfinite (values[i])) << round << " frame " << f;
            }
        }
    }

} // namespace
} // namespace shaper::model
