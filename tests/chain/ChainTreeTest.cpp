/*
 * Checks how a list of ops is written to a tree and read back, and how the uids in a saved state
 * are renewed. Small builders make free, pad and segment ops; the tests send them through
 * writeTree and readTree, or build trees by hand to give the reader odd values. New uids come from
 * a counter that outlives a single test, so expectations compare with a uid minted in the same
 * test or ask only that a uid has changed. The fuzz test checks general limits instead of exact
 * results.
 */
#include "chain/ChainTree.h"
#include "chain/OpUid.h"
#include "support/OtherKindValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace shaper::chain
{
namespace
{
    // "warp.coil" is a catalogue algorithm whose defaults are 0, 1, 3, 1, 1, 0, 0, 0.
    constexpr const char* knownId = "warp.coil";

    // Free means that neither a pad nor nodes are set, so those fields keep what a new Op holds.
    // The same eight values go in whatever the id; they are known to be the defaults for knownId
    // only, so a test that needs an unchanged op must use that id.
    Op freeOp (const char* id, std::uint32_t uid)
    {
        Op op;
        op.uid = uid;
        op.setAlgoId (id);
        const float defaults[8] = { 0, 1, 3, 1, 1, 0, 0, 0 };
        std::copy (defaults, defaults + 8, op.values);
        return op;
    }

    // Mask 0x05 selects lanes 0 and 2, the two lanes that also get a rank. The ranks 2 and 0
    // differ from their lane numbers, so a reader that mixed up the two would be noticed.
    Op padOp (const char* id, std::uint32_t uid, std::uint8_t pad)
    {
        Op op = freeOp (id, uid);
        op.padSlot = pad;
        op.laneMask = 0x05;
        op.laneRank[0] = 2;
        op.laneRank[2] = 0;
        op.instanceId = 17;
        return op;
    }

    // The edge of 0.25 lies between 0.1 and 0.5, the values that missing and too large edges read
    // as further down, so a round trip must return it exactly.
    Op segmentOp (const char* id, std::uint32_t uid)
    {
        Op op = freeOp (id, uid);
        op.leftNodeUid = 11;
        op.rightNodeUid = 12;
        op.edge = 0.25f;
        return op;
    }

    // Packs each float as four bytes, lowest first, whatever the byte order of the machine: 1.0f
    // has the bits 0x3f800000 and becomes 00 00 80 3f. Shifting the bits instead of copying the
    // float's memory is what makes the block the same everywhere.
    juce::MemoryBlock floats (std::initializer_list<float> values)
    {
        juce::MemoryBlock block;
        for (float value : values)
        {
            char bytes[4];
            std::uint32_t bits;
            std::memcpy (&bits, &value, 4);
            for (int b = 0; b < 4; ++b)
                bytes[b] = (char) ((bits >> (8 * b)) & 0xffu);
            block.append (bytes, 4);
        }
        return block;
    }

    // Observing a uid moves the counter past it, so after first + 500 the next one minted is first
    // + 501. Observing 3 afterwards must not move the counter back, or uids already handed out
    // would come up again.
    TEST (OpUid, MintAndObserveNeverHandOutAStoredUid)
    {
        const auto first = mintOpUid();
        observeOpUid (first + 500);
        EXPECT_EQ (mintOpUid(), first + 501);
        observeOpUid (3);
        EXPECT_EQ (mintOpUid(), first + 502);

        // A crafted uid at the top of the range is not accepted and cannot wrap the counter.
        observeOpUid (0xffffffffu);
        // The refused uid left the counter where it was, hence the plain next number. A stored
        // number wider than 32 bits keeps its low half, so 0x100000007 reads as 7, while the
        // refused top value reads as 0.
        EXPECT_EQ (mintOpUid(), first + 503);
        EXPECT_EQ (storedOpUid (0xffffffffll), 0u);
        EXPECT_EQ (storedOpUid (0x1'0000'0007ll), 7u);
    }

    // An op whose values are all defaults needs no child of its own: its uid and id in the header
    // text are enough.
    TEST (ChainTree, DefaultFreeOpsWriteOnlyTheHeader)
    {
        const std::vector<Op> ops{ freeOp (knownId, 41), freeOp (knownId, 42) };
        const auto tree = writeTree (ops);
        EXPECT_EQ (tree.getNumChildren(), 0);
        EXPECT_EQ (tree["h"].toString(), "41:warp.coil 42:warp.coil");

        const auto back = readTree (tree);
        ASSERT_EQ (back.size(), 2u);
        EXPECT_EQ (back[0].uid, 41u);
        EXPECT_EQ (back[1].uid, 42u);
        // The tree holds no values here, so the reader has to fill in the algorithm's defaults.
        // Index 2 is a telling one to check, because its default of 3 cannot come from zeroed
        // memory.
        EXPECT_EQ (back[1].values[2], 3.0f);
    }

    TEST (ChainTree, ChangedFreeOpGetsAnEntryThatLandsOnItsHeaderOp)
    {
        auto op = freeOp (knownId, 50);
        op.values[0] = 0.5f;
        const auto tree = writeTree ({ op });
        ASSERT_EQ (tree.getNumChildren(), 1);
        const auto entry = tree.getChild (0);
        EXPECT_TRUE (entry.hasType ("E"));
        // Pad -1 marks the entry as free. The properties checked below are left out because this
        // op has nothing to store in them, which keeps the saved tree small.
        EXPECT_EQ ((int) entry["p"], -1);
        EXPECT_FALSE (entry.hasProperty ("i") || entry.hasProperty ("s") || entry.hasProperty ("r"));
        EXPECT_FALSE (entry.hasProperty ("o"));

        const auto back = readTree (tree);
        // One op and not two: the entry's values go to the op of the same uid that the header
        // already names.
        ASSERT_EQ (back.size(), 1u);
        EXPECT_EQ (back[0].values[0], 0.5f);
        EXPECT_EQ (back[0].uid, 50u);

        // The two zeros are equal under ==, so a writer comparing that way would leave the entry
        // out and lose the sign.
        auto negativeZero = freeOp (knownId, 51);
        negativeZero.values[0] = -0.0f;
        EXPECT_EQ (writeTree ({ negativeZero }).getNumChildren(), 1) << "-0.0 is not the default 0.0";
    }

    // The ops go in as segment, free, pad and must come back in the opposite order, so a reader or
    // writer that just kept the given order fails. The uids 60, 62 and 61 tell the three apart.
    TEST (ChainTree, RoundTripOrdersPadThenFreeThenSegmentOps)
    {
        auto pad = padOp (knownId, 61, 2);
        pad.ranges[1] = { 0.2f, 0.7f, 2, true };
        const std::vector<Op> ops{ segmentOp (knownId, 60), freeOp ("warp.sync", 62), pad };
        const auto back = readTree (writeTree (ops));

        ASSERT_EQ (back.size(), 3u);
        EXPECT_EQ (back[0].uid, 61u);
        EXPECT_EQ (back[0].padSlot, 2);
        EXPECT_EQ (back[0].laneMask, 0x05);
        EXPECT_EQ (back[0].laneRank[0], 2);
        // Lane 1 was given no rank, and -1 is how that reads back.
        EXPECT_EQ (back[0].laneRank[1], -1);
        EXPECT_EQ (back[0].instanceId, 17);
        EXPECT_TRUE (back[0].ranges[1].enabled);
        EXPECT_EQ (back[0].ranges[1].hi, 0.7f);
        EXPECT_EQ (back[0].ranges[1].mode, 2);
        EXPECT_EQ (back[1].uid, 62u);
        EXPECT_EQ (back[2].uid, 60u);
        EXPECT_EQ (back[2].leftNodeUid, 11u);
        EXPECT_EQ (back[2].rightNodeUid, 12u);
        EXPECT_EQ (back[2].edge, 0.25f);
        EXPECT_EQ (back[2].padSlot, Op::noPad);
    }

    TEST (ChainTree, ReadsClampAndSkipAsStored)
    {
        juce::ValueTree tree ("CHAIN");
        // Of these four tokens two count: "7:warp.coil", and ":tame.round" with uid 0 for the
        // missing number. A token without a colon and one without an id are skipped.
        tree.setProperty ("h", "7:warp.coil nocolon 8: :tame.round", nullptr);

        auto addEntry = [&tree] (const char* id, juce::var pad, const char* ranks)
        {
            juce::ValueTree entry ("E");
            entry.setProperty ("u", 90, nullptr);
            entry.setProperty ("k", id, nullptr);
            entry.setProperty ("p", pad, nullptr);
            entry.setProperty ("r", ranks, nullptr);
            tree.appendChild (entry, nullptr);
        };
        // Pad 9 is clamped to 4, and ranks 9 and -5 to 7 and -1. A negative pad makes the second
        // entry a free op, and the empty id drops the third. The first two share uid 90 and still
        // stay separate ops.
        addEntry ("warp.sync", 9, "3 9 -5");
        addEntry ("tame.soften", -7, "");
        addEntry ("", 1, "");

        // Two more segments than the 32 that are kept. The first three each carry one special
        // case: a node index that is too large, an edge that is too large, and a value block one
        // float short.
        for (int i = 0; i < 34; ++i)
        {
            juce::ValueTree segment ("S");
            segment.setProperty ("u", 200 + i, nullptr);
            segment.setProperty ("k", knownId, nullptr);
            segment.setProperty ("li", i == 0 ? 5000 : 1, nullptr);
            if (i == 1)
                segment.setProperty ("e", 0.9, nullptr);
            if (i == 2)
                segment.setProperty ("v", floats ({ 1, 2, 3, 4, 5, 6, 7 }), nullptr);
            tree.appendChild (segment, nullptr);
        }
        // Names no node on either side, so it is skipped. It is placed first on purpose: if it
        // used up one of the 32 places, the last op would have uid 230 and not 231.
        juce::ValueTree unbound ("S");
        unbound.setProperty ("k", knownId, nullptr);
        tree.addChild (unbound, 0, nullptr);

        const auto ops = readTree (tree);
        // pad op, then header ops (7, uid-0 tame.round), the free E child, then 32 segment ops
        ASSERT_EQ (ops.size(), 1u + 2u + 1u + 32u);
        // Positions follow from the order of the groups: the pad op is 0, the header ops 1 and 2,
        // the free entry 3, and the segments start at 4.
        EXPECT_EQ (ops[0].padSlot, 4);
        const std::int8_t ranks[8] = { 3, 7, -1, -1, -1, -1, -1, -1 };
        EXPECT_EQ (std::memcmp (ops[0].laneRank, ranks, 8), 0);
        EXPECT_EQ (ops[1].uid, 7u);
        EXPECT_EQ (ops[2].uid, 0u);
        EXPECT_STREQ (ops[2].algoId, "tame.round");
        EXPECT_STREQ (ops[3].algoId, "tame.soften");
        EXPECT_EQ (ops[3].padSlot, Op::noPad);

        EXPECT_EQ (ops[4].leftNodeIndex, 1000);
        // The first segment stores no edge and gets 0.1; the second stores 0.9 and is held at 0.5.
        EXPECT_EQ (ops[4].edge, 0.1f);
        EXPECT_EQ (ops[5].edge, 0.5f);
        EXPECT_EQ (ops[6].values[2], 3.0f) << "a 28-byte value block is ignored";
        EXPECT_EQ (ops.back().uid, 231u) << "the 33rd accepted segment op is dropped";
    }

    // Each non-finite number must give way to a usable one, while finite neighbours in the same
    // block survive. The defaults at the first three places are 0, 1 and 3, so the expected values
    // show that each place gets its own default and not a common zero.
    TEST (ChainTree, NonFiniteStoredValuesNeverReachAnOp)
    {
        juce::ValueTree tree ("CHAIN");
        juce::ValueTree entry ("E");
        entry.setProperty ("u", 5, nullptr);
        entry.setProperty ("k", knownId, nullptr);
        entry.setProperty ("p", 0, nullptr);
        const float nan = std::nanf ("");
        const float inf = INFINITY;
        entry.setProperty ("v", floats ({ nan, inf, -inf, 0.25f, 1, 0, 0, 0 }), nullptr);
        // Four floats for the first range and 28 for the other seven make 32 floats, or 128 bytes.
        // The size has to be right, or the test would no longer reach the handling of single
        // numbers.
        juce::MemoryBlock ranges = floats ({ nan, nan, inf, nan });
        ranges.append (
            floats ({ 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 }).getData(),
            112);
        entry.setProperty ("o", ranges, nullptr);
        tree.appendChild (entry, nullptr);
        juce::ValueTree segment ("S");
        segment.setProperty ("k", knownId, nullptr);
        // A valid node uid ties the segment to the curve, so it is kept although its edge and node
        // index are not numbers.
        segment.setProperty ("l", 3, nullptr);
        segment.setProperty ("e", std::sqrt (-1.0), nullptr);
        segment.setProperty ("li", std::nan (""), nullptr);
        tree.appendChild (segment, nullptr);

        const auto ops = readTree (tree);
        ASSERT_EQ (ops.size(), 2u);
        EXPECT_EQ (ops[0].values[0], 0.0f);
        EXPECT_EQ (ops[0].values[1], 1.0f);
        EXPECT_EQ (ops[0].values[2], 3.0f);
        EXPECT_EQ (ops[0].values[3], 0.25f);
        // The first range is made of non-finite floats alone and still reads as enabled, with the
        // full span 0 to 1 and mode 0. The second is all zeros and reads as disabled.
        EXPECT_TRUE (ops[0].ranges[0].enabled);
        EXPECT_EQ (ops[0].ranges[0].lo, 0.0f);
        EXPECT_EQ (ops[0].ranges[0].hi, 1.0f);
        EXPECT_EQ (ops[0].ranges[0].mode, 0);
        EXPECT_FALSE (ops[0].ranges[1].enabled);
        EXPECT_EQ (ops[1].edge, 0.1f);
        EXPECT_EQ (ops[1].leftNodeIndex, -1);
    }

    /** Values a file may hold where a value of another kind belongs. */
    std::vector<juce::var> valuesOfEveryKind()
    {
        juce::Array<juce::var> array;
        array.add (juce::String (knownId));
        array.add (3);
        // Adds values that a loose conversion could take for the right kind: texts that look like
        // numbers, a binary block with the bytes of a real id, and an array whose first element is
        // that id.
        return test::valuesOfEveryKind ({ juce::String ("12"), juce::String ("0.3"), juce::String ("nan"),
                                          juce::var (juce::MemoryBlock (knownId, std::strlen (knownId))),
                                          juce::var (array) });
    }

    /** The ops read from a tree, as the tree they write: comparable with isEquivalentTo. */
    juce::ValueTree readBack (const juce::ValueTree& tree)
    {
        return writeTree (readTree (tree));
    }

    // A text property holding anything but a string, or a number property holding anything but a
    // number, reads exactly as if it were absent.
    TEST (ChainTree, PropertiesOfAnotherKindReadAsAbsent)
    {
        // The value 0.5 makes this op differ from its defaults, so that it gets a child of its
        // own. The segment is given node indices and an instance id for a similar reason: a
        // property has to be written before the test can replace it.
        Op changedFree = freeOp ("tame.round", 5);
        changedFree.values[0] = 0.5f;
        Op segment = segmentOp (knownId, 3);
        segment.leftNodeIndex = 1;
        segment.rightNodeIndex = 2;
        segment.instanceId = 9;
        const auto source = writeTree ({ padOp ("warp.sync", 4, 1), freeOp (knownId, 6), changedFree, segment });
        ASSERT_TRUE (source.hasProperty ("h"));
        ASSERT_EQ (source.getNumChildren(), 3); // pad "E", free "E", "S"

        // Each row names a child (-1 for the tree itself), a property and whether it should hold
        // text. The property "r" is in the list twice with different kinds: text with the ranks in
        // a pad entry, a number in a segment.
        const std::vector<test::TreeField> fields{ { -1, "h", true }, { 0, "k", true },   { 0, "r", true },
                                                   { 1, "k", true },  { 2, "k", true },   { 0, "u", false },
                                                   { 0, "p", false }, { 0, "i", false },  { 0, "s", false },
                                                   { 1, "p", false }, { 2, "u", false },  { 2, "l", false },
                                                   { 2, "r", false }, { 2, "li", false }, { 2, "ri", false },
                                                   { 2, "e", false }, { 2, "i", false } };
        test::expectOtherKindsReadAsAbsent (source, fields, valuesOfEveryKind(), readBack);

        auto odd = source.createCopy();
        // A number turned into text could still be split into ranks, so the reader must look at
        // the kind first. All eight ranks then stay unset.
        odd.getChild (0).setProperty ("r", std::numeric_limits<double>::quiet_NaN(), nullptr);
        const auto ops = readTree (odd);
        ASSERT_FALSE (ops.empty());
        for (auto rank : ops[0].laneRank)
            EXPECT_EQ (rank, -1);
    }

    // The limits that hold for whatever tree was read: an id that fits its buffer with the closing
    // zero, finite numbers, and uids, modes and ranks in range. A failed ASSERT leaves only this
    // function, so the caller has to ask whether one failed.
    void expectSane (const std::vector<Op>& ops)
    {
        for (const auto& op : ops)
        {
            ASSERT_LT (std::strlen (op.algoId), (size_t) Op::idLength);
            ASSERT_TRUE (std::isfinite (op.edge));
            ASSERT_LE (op.uid, maxStoredOpUid);
            for (int i = 0; i < 8; ++i)
            {
                ASSERT_TRUE (std::isfinite (op.values[i]));
                ASSERT_TRUE (std::isfinite (op.ranges[i].lo) && std::isfinite (op.ranges[i].hi));
                ASSERT_LE (op.ranges[i].mode, 2);
                ASSERT_GE (op.laneRank[i], -1);
                ASSERT_LE (op.laneRank[i], 7);
            }
        }
    }

    // Draws from ten kinds of value, with equal chances. Several sit right at a limit, since those
    // are the ones that a conversion or a size check gets wrong.
    juce::var randomValue (std::mt19937& random)
    {
        switch (random() % 10)
        {
        case 0:
            return (int) random();
        case 1:
            return juce::var ((juce::int64) (((std::uint64_t) random() << 32) | random()));
        case 2:
        {
            // 1e300 is finite as a double but too large for a float, so a check made before
            // narrowing is not enough.
            const double specials[] = { std::nan (""), INFINITY, -INFINITY, 1e300, -0.0, 0.5 };
            return specials[random() % 6];
        }
        case 3:
            // Half of these texts go on with " 9 x -3", a list with a word among its numbers, like
            // a damaged rank list.
            return juce::String ((int) (random() % 2000) - 1000) + (random() % 2 ? " 9 x -3" : "");
        case 4:
        {
            juce::MemoryBlock block;
            // 32 and 128 bytes are the full sizes of eight values and eight ranges, so random bits
            // get through to the floats. The others are empty, one float short and one byte too
            // long.
            const size_t sizes[] = { 0, 28, 32, 128, 129 };
            block.setSize (sizes[random() % 5]);
            for (size_t i = 0; i < block.getSize(); ++i)
                static_cast<char*> (block.getData())[i] = (char) random();
            return block;
        }
        case 5:
            return juce::String ("warp.coil");
        case 6:
        {
            juce::Array<juce::var> array;
            array.add (std::nan (""));
            array.add (juce::String ("warp.coil"));
            return array;
        }
        case 7:
            return juce::var (random() % 2 ? std::numeric_limits<juce::int64>::max()
                                           : std::numeric_limits<juce::int64>::min());
        case 8:
            return random() % 2 == 0;
        // Case 9 ends up here and gives an empty var.
        default:
            return {};
        }
    }

    // Random and mutated trees: the reader must never crash, hang or hand out a non-finite value.
    TEST (ChainTree, FuzzedTreesReadSafely)
    {
        // A fixed seed repeats the same random sequence on each run, so a failing round can be
        // reached again.
        std::mt19937 random (20261222);
        const char* types[] = { "E", "S", "X", "FRAMES" };
        const char* keys[] = { "u", "k", "l", "r", "li", "ri", "e", "i", "v", "o", "p", "s" };

        for (int round = 0; round < 2000; ++round)
        {
            // Even rounds damage a tree the writer made, which gets deep into the reader; odd
            // rounds start from nothing and consist of random parts alone.
            juce::ValueTree tree =
                round % 2 == 0 ? writeTree ({ segmentOp (knownId, 3), padOp ("warp.sync", 4, 1), freeOp (knownId, 5) })
                               : juce::ValueTree ("CHAIN");
            if (random() % 3 == 0)
            {
                juce::String header;
                // The limit is drawn again on each pass, so short headers are more frequent and
                // five tokens are the most. Uids can exceed 32 bits, and colons, ids and
                // separators may be missing or doubled.
                for (int t = 0; t < (int) (random() % 6); ++t)
                    header << (random() % 2 ? juce::String ((juce::int64) random() * 3) : juce::String())
                           << (random() % 3 ? ":" : "") << (random() % 2 ? knownId : "") << (random() % 4 ? " " : "  ");
                tree.setProperty ("h", header, nullptr);
            }
            if (random() % 4 == 0)
                tree.setProperty ("h", randomValue (random), nullptr); // a header of any kind

            for (int c = 0; c < (int) (random() % 6); ++c)
                tree.appendChild (juce::ValueTree (types[random() % 4]), nullptr);

            // A ValueTree is a handle on shared data, so setting a property on this copy changes
            // the tree itself.
            for (auto child : tree)
                for (int m = 0; m < (int) (random() % 5); ++m)
                    child.setProperty (keys[random() % 12], randomValue (random), nullptr);

            expectSane (readTree (tree));
            // Stops at the first bad round; otherwise the remaining rounds could repeat the same
            // failure up to 2000 times.
            if (HasFatalFailure())
                return;
        }
    }

    // Uid 77 stands in two curves and must stay one shared uid after the change. The result counts
    // distinct uids and not places, hence 1 for two entries.
    TEST (RemintTreeUids, SharedUidsGetOneNewUidAndHeaderTokensAreRebuilt)
    {
        juce::ValueTree state ("ZEMRA");
        for (int stage = 0; stage < 2; ++stage)
        {
            juce::ValueTree curve ("CURVE");
            juce::ValueTree chain ("CHAIN");
            juce::ValueTree entry ("E");
            entry.setProperty ("u", 77, nullptr);
            chain.appendChild (entry, nullptr);
            curve.appendChild (chain, nullptr);
            state.appendChild (curve, nullptr);
        }
        EXPECT_EQ (remintTreeUids (state), 1);
        // Read through 64 bits, because a uid is an unsigned 32-bit number and its upper half
        // would turn negative in an int.
        const auto first = (juce::int64) state.getChild (0).getChild (0).getChild (0)["u"];
        const auto second = (juce::int64) state.getChild (1).getChild (0).getChild (0)["u"];
        EXPECT_EQ (first, second);
        EXPECT_NE (first, 77);

        juce::ValueTree headerState ("ZEMRA");
        juce::ValueTree curve ("CURVE");
        juce::ValueTree chain ("CHAIN");
        // Splits into four tokens, as the double space leaves an empty one: uid 0 with an id, a
        // bare 12, nothing, and uid 5 with an id.
        chain.setProperty ("h", "0:warp.coil 12  5:tame.round", nullptr);
        curve.appendChild (chain, nullptr);
        // A frame snapshot whose curve has no chain of its own, and one that shares uid 5.
        juce::ValueTree frames ("FRAMES");
        juce::ValueTree frame ("FRAME");
        juce::ValueTree frameCurve ("CURVE");
        juce::ValueTree frameChain ("CHAIN");
        juce::ValueTree segment ("S");
        segment.setProperty ("u", 5, nullptr);
        frameChain.appendChild (segment, nullptr);
        frameCurve.appendChild (frameChain, nullptr);
        frame.appendChild (frameCurve, nullptr);
        frames.appendChild (frame, nullptr);
        curve.appendChild (frames, nullptr);
        headerState.appendChild (curve, nullptr);

        // Counts 12 and 5; the zeros stand for no uid and are not renewed.
        EXPECT_EQ (remintTreeUids (headerState), 2);
        juce::StringArray tokens;
        // The local handles still point into the changed state, so the new header can be read
        // through chain.
        tokens.addTokens (chain["h"].toString(), " ", {});
        ASSERT_EQ (tokens.size(), 4);
        EXPECT_EQ (tokens[0], "0:warp.coil");
        // The bare number gets a new uid and the colon it lacked, and the empty token becomes
        // "0:", so the number of tokens stays the same.
        EXPECT_TRUE (tokens[1].endsWith (":") && tokens[1] != "12:");
        EXPECT_EQ (tokens[2], "0:");
        // The two fives sit at different depths, one in the curve's own header and one in a frame
        // snapshot, and must still agree afterwards.
        EXPECT_EQ (tokens[3].upToFirstOccurrenceOf (":", false, false).getLargeIntValue(), (juce::int64) segment["u"]);
    }

    TEST (RemintTreeUids, HeaderThatIsNoTextIsLeftAlone)
    {
        for (const auto& header : valuesOfEveryKind())
        {
            // Texts are left out because they are valid headers and would be rebuilt.
            if (header.isString())
                continue;
            juce::ValueTree state ("ZEMRA");
            juce::ValueTree curve ("CURVE");
            juce::ValueTree chain ("CHAIN");
            chain.setProperty ("h", header, nullptr);
            juce::ValueTree entry ("E");
            entry.setProperty ("u", 77, nullptr);
            entry.setProperty ("k", knownId, nullptr);
            chain.appendChild (entry, nullptr);
            curve.appendChild (chain, nullptr);
            state.appendChild (curve, nullptr);

            // Only the entry's uid counts, so the odd header neither adds to the result nor stops
            // the walk to the children.
            EXPECT_EQ (remintTreeUids (state), 1);
            EXPECT_FALSE (chain["h"].isString()) << "never turned into a text";
            const auto ops = readTree (chain);
            // The single op comes from the entry; the header must not add another.
            ASSERT_EQ (ops.size(), 1u);
            EXPECT_NE (ops[0].uid, 77u);
        }
    }

} // namespace
} // namespace shaper::chain
