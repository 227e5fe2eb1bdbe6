#include "PartTestFolder.h"
#include "ShapedCurve.h"
#include "support/Mutations.h"
#include "support/ProcessorFixture.h"

#include "params/ParamIds.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>

namespace shaper::parts
{
namespace
{
    // Parts as outside files bring them, applied to a live processor: an applied part is one
    // step whose undo gives back the bytes before it and whose redo the very bytes it left, and the
    // session it leaves saves, restores and saves again to the same bytes.
    class PartRoundTripTest : public test::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            test::shapeCurve (*processor, 0, 0);
            test::shapeCurve (*processor, 0, 1, 0.125f);
            test::shapeCurve (*processor, 4, 0, 0.375f);
            auto* drive = processor->parameters().getParameter (stagePrefixString (0) + "drive");
            ASSERT_NE (drive, nullptr);
            drive->setValueNotifyingHost (0.75f);
            processor->eqNodes().setEqNodeField (0, 1, 0, 3.0f, 1);
            processor->history().undoManager().clearUndoHistory();
        }

        static Address at (int stage, int layer = 0, int pad = 0, int segment = 0)
        {
            Address address;
            address.stage = stage;
            address.layer = layer;
            address.pad = pad;
            address.segment = segment;
            return address;
        }

        /** One part of each kind with something in it, and the shaped curve and segment parts. */
        juce::Array<juce::ValueTree> captured()
        {
            juce::Array<juce::ValueTree> parts;
            const Address from[] = { at (0, 0), at (0, 0, 0, 1), at (0, 0, 6), at (0), at (0, 0, 1), at (0) };
            for (int kind = 0; kind < kindCount; ++kind)
                parts.add (capturePartFromProcessor (*processor, kind, from[kind], "round trip", "a, b"));
            parts.add (capturePartFromProcessor (*processor, curve, at (4, 0), "shaped", {}));
            parts.add (capturePartFromProcessor (*processor, segment, at (0, 1, 0, 2), "folded", {}));
            return parts;
        }

        juce::MemoryBlock session()
        {
            juce::MemoryBlock bytes;
            processor->getStateInformation (bytes);
            return bytes;
        }

        /** The part as a file brings it: its bytes through the reader of part files. */
        juce::ValueTree throughFile (const juce::ValueTree& part) { return throughFile (treeToBlock (part)); }

        juce::ValueTree throughFile (const juce::MemoryBlock& bytes)
        {
            const auto file = folder.root().getChildFile ("door.quorvanelpart");
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return readPartFile (file);
        }

        /** Applies the part; when it applies and changes something, checks its step. */
        bool applyExactly (const juce::ValueTree& part, const Address& address, const juce::String& label)
        {
            processor->history().undoManager().clearUndoHistory();
            const auto before = wholeState();
            if (!applyPart (*processor, part, address))
            {
                EXPECT_EQ (wholeState(), before) << label;
                return false;
            }
            const auto applied = wholeState();
            if (!processor->history().undoManager().canUndo())
            {
                // A part that changes nothing records no step.
                EXPECT_EQ (applied, before) << label;
                return false;
            }
            EXPECT_TRUE (processor->history().undo()) << label;
            EXPECT_EQ (wholeState(), before) << label << ": undo";
            EXPECT_TRUE (processor->history().redo()) << label;
            EXPECT_EQ (wholeState(), applied) << label << ": redo";
            return true;
        }

        void expectSessionRestoresExactly (const juce::String& label)
        {
            const auto saved = session();
            processor->setStateInformation (saved.getData(), (int) saved.getSize());
            const auto again = session();
            EXPECT_EQ (again.getSize(), saved.getSize()) << label;
            EXPECT_EQ (again, saved) << label << ": save, restore, save";
        }

        static juce::Array<juce::ValueTree> instancesIn (const juce::ValueTree& tree)
        {
            juce::Array<juce::ValueTree> found;
            juce::Array<juce::ValueTree> pending{ tree };
            while (!pending.isEmpty())
            {
                const auto node = pending.removeAndReturn (pending.size() - 1);
                for (const auto& child : node)
                {
                    if (node.hasType ("SIDE") && child.hasType ("INST"))
                        found.add (child);
                    pending.add (child);
                }
            }
            return found;
        }

        test::PartTestFolder folder;
    };

    // An algorithm instance without "key" once became a chain op with an empty id, which the
    // chain reader drops, so every restore minted it a new uid and no two saves agreed.
    TEST_F (PartRoundTripTest, AnInstanceWithoutAUsableKeyIsDroppedAtTheDoor)
    {
        struct Case
        {
            const char* label;
            int kind;
            Address from;
            Address to;
            std::function<void (juce::ValueTree&)> damage;
        };
        const auto removeKey = [] (juce::ValueTree& instance) { instance.removeProperty ("key", nullptr); };
        const Case cases[] = {
            { "stage part, no key", stage, at (0), at (3), removeKey },
            { "tame part, no key", tame, at (0, 0, 6), at (5, 0, 6), removeKey },
            { "warp pad part, empty key", warpPad, at (0, 0, 1), at (6, 0, 2),
              [] (juce::ValueTree& instance) { instance.setProperty ("key", "", nullptr); } },
            { "stage part, number key", stage, at (0), at (7),
              [] (juce::ValueTree& instance) { instance.setProperty ("key", 17, nullptr); } },
            // A chain writes an id's bytes as ASCII and splits its header at blanks.
            { "warp pad part, key that is no ASCII", warpPad, at (0, 0, 1), at (9, 0, 3),
              [] (juce::ValueTree& instance)
              { instance.setProperty ("key", juce::String::fromUTF8 ("\xc3\xa9 \xf0\x9f\x98\x80"), nullptr); } },
            { "tame part, key with a blank", tame, at (0, 0, 6), at (10, 0, 6),
              [] (juce::ValueTree& instance) { instance.setProperty ("key", "warp sync", nullptr); } },
            // 26 letters and a two-byte character: an op keeps 27 bytes, which would cut it.
            { "warp bank part, key cut inside a character", warpBank, at (0), at (8),
              [] (juce::ValueTree& instance)
              {
                  instance.setProperty (
                      "key", juce::String::repeatedString ("k", 26) + juce::String::fromUTF8 ("\xc3\xa9"), nullptr);
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            auto part = capturePartFromProcessor (*processor, c.kind, c.from, "keyless", {});
            auto instances = instancesIn (part);
            ASSERT_FALSE (instances.isEmpty());
            c.damage (instances.getReference (0));

            const auto read = throughFile (part);
            ASSERT_TRUE (read.isValid());
            EXPECT_EQ (instancesIn (read).size(), instances.size() - 1) << "the instance is dropped, the rest kept";
            ASSERT_TRUE (applyExactly (read, c.to, c.label));
            expectSessionRestoresExactly (c.label);

            // A session that holds such an instance (saved by an older build) is mended at the door.
            auto state = processor->stateCodec().readStateBlob (session().getData(), session().getSize());
            auto slots = state.getChildWithName ("SLOTS");
            ASSERT_TRUE (slots.isValid());
            auto sessionInstances = instancesIn (slots);
            ASSERT_FALSE (sessionInstances.isEmpty());
            c.damage (sessionInstances.getReference (0));
            const auto damaged = treeToBlock (state);
            EXPECT_EQ (
                instancesIn (processor->stateCodec().readStateBlob (damaged.getData(), damaged.getSize())).size(),
                instancesIn (state).size() - 1);
        }
    }

    // A frame snapshot whose chain holds no op (its header no text) read as an empty chain, which
    // the writer leaves out and the reader then fills with every algorithm: redo after the apply
    // gave other bytes than the apply left.
    TEST_F (PartRoundTripTest, AFrameWhoseChainHoldsNoOpRedoesExactly)
    {
        int target = 6;
        for (const auto& header : { juce::var (-1.0e9), juce::var(), juce::var ("") })
        {
            auto part = capturePartFromProcessor (*processor, curve, at (4, 0), "empty chain", {});
            auto frameCurve = part.getChildWithName ("PAYLOAD")
                                  .getChild (0)
                                  .getChild (0)
                                  .getChildWithName ("FRAMES")
                                  .getChild (0)
                                  .getChild (0);
            auto chainTree = frameCurve.getChildWithName ("CHAIN");
            ASSERT_TRUE (chainTree.isValid());
            chainTree.removeAllChildren (nullptr);
            if (header.isVoid())
                chainTree.removeProperty ("h", nullptr);
            else
                chainTree.setProperty ("h", header, nullptr);

            const auto read = throughFile (part);
            ASSERT_TRUE (read.isValid());
            ASSERT_TRUE (applyExactly (read, at (target++), "header " + header.toString()));
            expectSessionRestoresExactly ("header " + header.toString());
        }
    }

    // A stage part without its routings keeps the target's; its curves' chains, made for the
    // source's routings, once stayed as they came, so that redo (which rebuilds the chains from
    // the routings) gave other bytes than the apply left.
    TEST_F (PartRoundTripTest, AStagePartWithoutItsRoutingsRedoesExactly)
    {
        ASSERT_TRUE (applyPart (*processor, capturePartFromProcessor (*processor, warpPad, at (0, 0, 1), "pad", {}),
                                at (0, 0, 2)));
        auto part = capturePartFromProcessor (*processor, stage, at (0), "no routings", {});
        auto payload = part.getChildWithName ("PAYLOAD").getChild (0);
        ASSERT_TRUE (payload.getChildWithName ("SLOTS").isValid());
        payload.removeChild (payload.getChildWithName ("SLOTS"), nullptr);

        const auto read = throughFile (part);
        ASSERT_TRUE (read.isValid());
        ASSERT_TRUE (applyExactly (read, at (3), "stage part without routings"));
        expectSessionRestoresExactly ("stage part without routings");
    }

    // Parts of every kind, varied where outside files vary them, applied at varied places.
    TEST_F (PartRoundTripTest, MutatedPartsApplyUndoRedoAndRestoreExactly)
    {
        const auto parts = captured();
        juce::Random random (0x94c);
        const juce::var oddValues[] = { std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        1.0e300,
                                        -1.0e9,
                                        juce::var (juce::int64 (1) << 40),
                                        juce::var ("12 x"),
                                        juce::var (juce::String::fromUTF8 ("\xc3\xa9 \xf0\x9f\x98\x80")),
                                        juce::var(),
                                        -1,
                                        0,
                                        7,
                                        255 };

        const auto mutate = [&] (juce::ValueTree part)
        {
            const auto trees = test::treesBelow (part.getChildWithName ("PAYLOAD"));
            for (int e = 0, edits = 1 + random.nextInt (3); e < edits; ++e)
            {
                const int edit = random.nextInt (5);
                if (edit < 4)
                {
                    test::editTree (trees[random.nextInt (trees.size())], edit, random, oddValues,
                                    (int) std::size (oddValues));
                }
                else if (auto instances = instancesIn (part); !instances.isEmpty())
                {
                    // An algorithm instance whose key the door must drop.
                    auto instance = instances[random.nextInt (instances.size())];
                    const char* keys[] = { "", "nope", "kxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" };
                    if (random.nextBool())
                        instance.removeProperty ("key", nullptr);
                    else
                        instance.setProperty ("key", keys[random.nextInt (3)], nullptr);
                }
            }
        };

        // QUORVANEL_FUZZ_ROUNDS runs a longer campaign by hand; the suite keeps to a few seconds.
        const auto* longer = std::getenv ("QUORVANEL_FUZZ_ROUNDS");
        const int rounds = longer != nullptr ? std::atoi (longer) : 40;
        int applied = 0;
        for (int round = 0; round < rounds; ++round)
        {
            auto part = parts[round % parts.size()].createCopy();
            if (round >= parts.size())
                mutate (part);
            auto bytes = treeToBlock (part);
            if (round % 4 == 3)
                static_cast<std::uint8_t*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] ^=
                    (std::uint8_t) (1 << random.nextInt (8));
            const auto read = throughFile (bytes);
            if (!read.isValid())
                continue;

            // The writer's promise: what the reader took is written again as the same bytes.
            const auto first = folder.root().getChildFile ("first.quorvanelpart");
            const auto second = folder.root().getChildFile ("second.quorvanelpart");
            ASSERT_TRUE (savePartFile (first, read, nullptr));
            ASSERT_TRUE (savePartFile (second, readPartFile (first), nullptr));
            EXPECT_EQ (first.loadFileAsString().length(), second.loadFileAsString().length());
            juce::MemoryBlock a, b;
            first.loadFileAsData (a);
            second.loadFileAsData (b);
            EXPECT_EQ (a, b) << round;

            auto address = at (random.nextInt (12), random.nextInt (2), random.nextBool() ? 6 : random.nextInt (4),
                               random.nextInt (4));
            if (random.nextBool())
                address.segments = { random.nextInt (4) };
            if (applyExactly (read, address, "round " + juce::String (round)))
            {
                ++applied;
                if (round % 3 == 0)
                    expectSessionRestoresExactly ("round " + juce::String (round));
            }
        }
        EXPECT_GT (applied, rounds / 4);
    }

} // namespace
} // namespace shaper::parts
