#include "PartTestFolder.h"
#include "ShapedCurve.h"
#include "support/Mutations.h"
#include "support/ProcessorFixture.h"

#include "params/ParamIds.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

#include <limits>

namespace shaper::parts
{
namespace
{
    /** A copy of the bytes with one to six random edits: a byte replaced, a bit flipped, the tail
        cut or three bytes inserted. */
    juce::MemoryBlock mutated (const juce::MemoryBlock& clean, juce::Random& random)
    {
        juce::MemoryBlock bytes (clean);
        const int edits = 1 + random.nextInt (6);
        for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
        {
            const auto at = static_cast<size_t> (random.nextInt (static_cast<int> (bytes.getSize())));
            switch (random.nextInt (4))
            {
            case 0:
                bytes[at] = static_cast<char> (random.nextInt (256));
                break;
            case 1:
                bytes[at] = static_cast<char> (bytes[at] ^ (1 << random.nextInt (8)));
                break;
            case 2:
                bytes.setSize (at);
                break;
            default:
                bytes.insert ("\xff\x7f\x00", 3, at);
                break;
            }
        }
        return bytes;
    }

    // Mutated part files of every kind go through the reader and, when one still reads as a part,
    // through applying on a live processor. Nothing may crash; a refused apply changes nothing.
    class PartFileFuzzTest : public test::ProcessorFixture
    {
    protected:
        /** One part of each kind: a captured payload when this build captures the kind, else a
            small payload tree of the kind's form. */
        juce::Array<juce::ValueTree> fixtures()
        {
            juce::Array<juce::ValueTree> parts;
            const char* roots[] = { "CURVE", "SEGMENT", "TAME", "STAGE", "WARP_PAD", "WARP_BANK" };
            for (int k = 0; k < kindCount; ++k)
            {
                Address address;
                address.stage = 2;
                auto captured = capturePartFromProcessor (*processor, k, address, "fuzz", "a, b");
                if (captured.getChildWithName ("PAYLOAD").getNumChildren() == 0)
                {
                    juce::ValueTree payload (roots[k]);
                    for (int pad = 0; pad < (k == warpBank ? 4 : 1); ++pad)
                        payload.appendChild (juce::ValueTree ("SLOT", { { "id", pad } }), nullptr);
                    juce::ValueTree values ("VALUES");
                    values.appendChild (juce::ValueTree ("V", { { "q", 0 }, { "v", 0.25 } }), nullptr);
                    payload.appendChild (values, nullptr);
                    captured = buildPartTree (k, "fuzz", "a, b", 2, payload);
                }
                parts.add (captured);
            }
            return parts;
        }

        /** Curve and segment parts captured from shaped layers (nodes, bends, folds, a fold ring,
            a base table and a saved frame), beside the neutral ones fixtures() captures. */
        void addShapedCurveFixtures (juce::Array<juce::ValueTree>& parts)
        {
            test::shapeCurve (*processor, 2, 0);
            test::shapeCurve (*processor, 2, 1, 0.125f);
            Address address;
            address.stage = 2;
            for (const int layer : { 0, 1 })
            {
                address.layer = layer;
                parts.add (capturePartFromProcessor (*processor, curve, address, "fuzz", {}));
            }
            address.layer = 0;
            for (const int segment : { 1, 2 })
            {
                address.segment = segment;
                parts.add (capturePartFromProcessor (*processor, parts::segment, address, "fuzz", {}));
            }
        }
    };

    TEST_F (PartFileFuzzTest, MutatedFilesNeverCrashAndRefusalsChangeNothing)
    {
        test::PartTestFolder folder;
        const auto file = folder.root().getChildFile ("fuzz.quorvanelpart");
        juce::Random random (20261227);
        int readAsPart = 0;

        auto all = fixtures();
        addShapedCurveFixtures (all);
        for (const auto& fixture : all)
        {
            const auto clean = treeToBlock (fixture);
            for (int round = 0; round < 60; ++round)
            {
                const auto bytes = mutated (clean, random);
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                const auto tree = readPartFile (file);
                if (!tree.isValid())
                    continue;
                ++readAsPart;
                const auto before = wholeState();
                Address address;
                address.stage = random.nextInt (14) - 1;
                address.layer = random.nextInt (2);
                address.pad = random.nextInt (8) - 1;
                if (random.nextBool())
                    address.segments = { random.nextInt (6) - 1, random.nextInt (6) - 1 };
                juce::String error;
                if (!applyPart (*processor, tree, address, &error))
                {
                    EXPECT_EQ (wholeState(), before) << error;
                }
            }
        }
        EXPECT_GT (readAsPart, 0); // some mutations leave a part that reaches applying
    }

    // Below the file layer: parsed curve and segment parts whose values and children are mutated
    // (numbers made NaN, infinite, huge or text, children removed or repeated) go through
    // applying, so that every mutation reaches the curve reader and the node replacement.
    TEST_F (PartFileFuzzTest, MutatedCurveAndSegmentTreesApplyOrChangeNothing)
    {
        juce::Array<juce::ValueTree> all;
        addShapedCurveFixtures (all);
        juce::Random random (20261228);
        const juce::var oddValues[] = { std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        1.0e300,
                                        -1.0e9,
                                        juce::var (juce::int64 (1) << 40),
                                        juce::var ("12 x"),
                                        juce::var(),
                                        -1,
                                        255 };

        const auto mutate = [&] (juce::ValueTree part)
        {
            // Every tree below PAYLOAD.
            const auto trees = test::treesBelow (part.getChildWithName ("PAYLOAD"));
            const int edits = 1 + random.nextInt (4);
            for (int e = 0; e < edits; ++e)
            {
                auto tree = trees[random.nextInt (trees.size())];
                const int edit = random.nextInt (3);
                test::editTree (tree, edit, random, oddValues, static_cast<int> (std::size (oddValues)));
            }
        };

        int applied = 0;
        for (int round = 0; round < 160; ++round)
        {
            auto part = all[round % all.size()].createCopy();
            mutate (part);
            Address address;
            address.stage = random.nextInt (12);
            address.layer = random.nextInt (2);
            if (random.nextBool())
                address.segments = { random.nextInt (6) - 1 };

            juce::MemoryBlock before;
            processor->stateCodec().captureWholeState (before);
            if (applyPart (*processor, part, address))
            {
                ++applied;
                continue;
            }
            juce::MemoryBlock after;
            processor->stateCodec().captureWholeState (after);
            EXPECT_EQ (after, before) << round;
        }
        EXPECT_GT (applied, 0);
    }

    TEST_F (PartFileFuzzTest, MutatedStagePartsNeverCrashAndARefusedOneChangesNothing)
    {
        // Stages that carry more than their defaults: a drive, an EQ node, a fourth curve node.
        for (const int stage : { 5, 8, 11 })
        {
            auto* drive = processor->parameters().getParameter (stagePrefixString (stage) + "drive");
            drive->setValueNotifyingHost (0.2f + 0.05f * static_cast<float> (stage));
            processor->eqNodes().setEqNodeField (stage, 1, 0, 3.0f, 1);
            processor->eqNodes().setEqNodeField (stage + 12, 2, 0, -2.0f, 1);
            processor->stageArea().stage (stage).layers[1].insertNode (0.25f, 0.6f);
            processor->model().commitCurveEdit (stage, 1, -1.0f);
        }

        test::PartTestFolder folder;
        const auto file = folder.root().getChildFile ("stage.quorvanelpart");
        juce::Random random (20261228);
        int applied = 0, refused = 0;
        for (const int source : { 5, 8, 11 })
        {
            Address from;
            from.stage = source;
            const auto captured = capturePartFromProcessor (*processor, stage, from, "fuzz", {});
            for (int round = 0; round < 60; ++round)
            {
                // Every fourth round one curve gets a node count the reader refuses (1 or 33).
                auto part = captured.createCopy();
                if (round % 4 == 0)
                    for (auto curve : part.getChildWithName ("PAYLOAD").getChild (0))
                    {
                        if (!curve.hasType ("CURVE") || random.nextBool())
                            continue;
                        curve.removeProperty ("neutral", nullptr);
                        curve.removeAllChildren (nullptr);
                        const int nodes = random.nextBool() ? 1 : 33;
                        for (int n = 0; n < nodes; ++n)
                            curve.appendChild (juce::ValueTree ("NODE", { { "x", n / 16.5 - 1.0 }, { "y", 0.0 } }),
                                               nullptr);
                        break;
                    }
                const auto clean = treeToBlock (part);
                const auto bytes = round % 2 == 0 ? clean : mutated (clean, random);
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                const auto tree = readPartFile (file);
                if (!tree.isValid())
                    continue;
                const auto before = wholeState();
                Address address;
                address.stage = random.nextInt (12);
                if (applyPart (*processor, tree, address))
                {
                    ++applied;
                    continue;
                }
                ++refused;
                EXPECT_EQ (wholeState(), before);
            }
        }
        EXPECT_GT (applied, 0);
        EXPECT_GT (refused, 0); // the refused curves reach the trial, and nothing changes
    }

} // namespace
} // namespace shaper::parts
