/*
 * Feeds damaged routing trees to the slot readers and checks that each field they give is finite
 * and in range, and that the tree passed in keeps its bytes. A seed tree is written from moved
 * routings, mutated at random, then read as a whole, node by node and by stage and segment. A
 * second test damages one property at a time and expects the same result as if it were absent. All
 * random choices come from one generator with a fixed seed, so an added or removed draw changes
 * every choice after it.
 */
#include "state/SlotFunctions.h"
#include "state/SlotSections.h"
#include "state/SlotTestTrees.h"

#include "chain/algo/AlgoRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace shaper::slot
{
namespace
{
    using Random = std::mt19937;

    // A third of the texts come from the list of awkward ones: not finite, too large for the type,
    // empty, or holding the separator itself. The others run from -1000 to 1000, half of them with
    // a fraction. The remainder is cast to int before 1000 is taken off, since the generator's
    // numbers are unsigned and would wrap.
    juce::String randomNumberText (Random& random)
    {
        const char* specials[] = { "nan",         "inf",        "-inf", "1e39", "-1e400", "99999999999999999999999",
                                   "-2147483648", "2147483648", "0x1f", "",     "-",      "1.5e-45",
                                   "3:",          ":",          "::",   " " };
        if (random() % 3 == 0)
            return specials[random() % std::size (specials)];
        return juce::String ((int) (random() % 2001) - 1000) +
               (random() % 2 ? "." + juce::String ((int) (random() % 1000)) : "");
    }

    /** A text of number-like tokens with stray colons and spaces; sometimes very long. */
    juce::String randomNumberList (Random& random)
    {
        juce::String text;
        // One list in eight has 3000 tokens, far more than any algorithm has controls. The others
        // have none to six.
        const int tokens = random() % 8 == 0 ? 3000 : (int) (random() % 7);
        for (int t = 0; t < tokens; ++t)
        {
            // No parts at all leaves just the space, and a quarter of the parts get no colon, so
            // neighbours run together: "12" and "-5" become "12-5".
            const int parts = (int) (random() % 6);
            for (int p = 0; p < parts; ++p)
                text << randomNumberText (random) << (random() % 4 != 0 ? ":" : "");
            text << (random() % 5 == 0 ? "  " : " ");
        }
        return text;
    }

    // Draws from the kinds of value a property can hold: whole numbers, doubles, text, binary
    // data, an array, a bool and, in the last case, nothing. A reader that expects one kind is
    // thus handed all the others too.
    juce::var randomValue (Random& random)
    {
        switch (random() % 11)
        {
        case 0:
            return (int) random();
        case 1:
            // Two draws make up the 64 bits. The first is widened before the shift, because
            // shifting a 32-bit number by 32 is undefined.
            return juce::var ((juce::int64) (((std::uint64_t) random() << 32) | random()));
        case 2:
        {
            // 1e300 and -1e39 are finite as doubles but too large for a float, so a reader that
            // tests only the double would let them through.
            const double specials[] = { std::nan (""), INFINITY, -INFINITY, 1e300, -1e39, -0.0, 0.5, 2.0, 6.0 };
            return specials[random() % std::size (specials)];
        }
        case 3:
            return randomNumberList (random);
        case 4:
        {
            juce::MemoryBlock block;
            // The size may be 0. Setting it does not clear new memory, so each byte is filled
            // below.
            block.setSize (random() % 40);
            for (size_t i = 0; i < block.getSize(); ++i)
                static_cast<char*> (block.getData())[i] = (char) random();
            return block;
        }
        case 5:
        {
            // Mixes algorithms for both kinds of face with side names, an id that is not
            // registered and an empty text, so a valid word also turns up where it has no meaning.
            const char* ids[] = { "warp.sync", "bend.s", "fold.saw", "tame.soften", "alt", "main", "", "x.y" };
            return juce::String (ids[random() % std::size (ids)]);
        }
        case 6:
        {
            juce::Array<juce::var> array;
            array.add (std::nan (""));
            array.add (juce::String ("alt"));
            return array;
        }
        case 7:
            return juce::var (random() % 2 ? std::numeric_limits<juce::int64>::max()
                                           : std::numeric_limits<juce::int64>::min());
        case 8:
            return random() % 2 == 0;
        case 9:
            // Gives -1 to 7, which lies around the limits of the small fields such as axis, kind
            // and slot id, so values just inside and just outside both come up often.
            return (int) (random() % 9) - 1;
        default:
            return {};
        }
    }

    const char* const keys[] = { "id",    "hasAlt", "wheel", "which", "kind",  "mix",  "custom", "key",  "bind", "seg",
                                 "win",   "pos",    "sdLo",  "sdHi",  "cross", "p",    "ov",     "axis", "inst", "rank",
                                 "bound", "dk",     "dsl",   "din",   "drk",   "dpid", "wa",     "wb",   "wc",   "wd",
                                 "wr",    "wf",     "oLo",   "oHi",   "dep",   "on",   "n",      "l",    "r" };
    const char* const types[] = { "SLOT", "SIDE", "INST", "ASSIGN", "MACRO", "ROUTE", "STAGE", "SEGSLOT", "X" };

    /** One of the properties the node's type has, so that most edits reach a reader. */
    const char* keyOf (const juce::ValueTree& node, Random& random)
    {
        // The two list properties of an instance, "p" and "ov", stand twice in its row and are
        // picked in 4 of 13 draws, as their text takes the most parsing.
        static const std::map<juce::String, std::vector<const char*>> keysOfType{
            { "SLOT", { "id", "hasAlt", "wheel" } },
            { "SIDE", { "which", "kind", "mix", "custom" } },
            { "INST", { "id", "key", "bind", "seg", "win", "pos", "sdLo", "sdHi", "cross", "p", "ov", "p", "ov" } },
            { "ASSIGN", { "axis", "inst", "rank", "bound" } },
            { "MACRO", { "axis" } },
            { "ROUTE",
              { "dk", "dsl", "din", "drk", "dpid", "wa", "wb", "wc", "wd", "wr", "wf", "oLo", "oHi", "dep", "on" } },
            { "STAGE", { "n" } },
            { "SEGSLOT", { "l", "r" } },
        };
        // A type without a row, such as "X", gets any of the known keys.
        const auto found = keysOfType.find (node.getType().toString());
        if (found == keysOfType.end())
            return keys[random() % std::size (keys)];
        return found->second[random() % found->second.size()];
    }

    /** Every node of the tree, the root first. */
    void collect (const juce::ValueTree& tree, std::vector<juce::ValueTree>& nodes)
    {
        // Value trees are handles to shared nodes, so an edit through the list changes the tree
        // itself. The order depends on the shape alone, so index n means the same node in a tree
        // and in its unedited copy.
        nodes.push_back (tree);
        for (const auto& child : tree)
            collect (child, nodes);
    }

    // Makes 1 to 24 edits in place: sets any key or a fitting one, removes a child, adds an empty
    // node, doubles a node, or removes a property.
    void mutate (juce::ValueTree& root, Random& random)
    {
        const int edits = 1 + (int) (random() % 24);
        for (int e = 0; e < edits; ++e)
        {
            // Collected anew for each edit, because the one before may have added nodes or cut
            // some off.
            std::vector<juce::ValueTree> nodes;
            collect (root, nodes);
            auto target = nodes[random() % nodes.size()];
            switch (random() % 6)
            {
            case 0:
                target.setProperty (keys[random() % std::size (keys)], randomValue (random), nullptr);
                break;
            case 1:
                target.setProperty (keyOf (target, random), randomValue (random), nullptr);
                break;
            case 2:
                // Without children the remainder would be a division by zero.
                if (target.getNumChildren() > 0)
                    target.removeChild ((int) (random() % (unsigned) target.getNumChildren()), nullptr);
                break;
            case 3:
                target.appendChild (juce::ValueTree (types[random() % std::size (types)]), nullptr);
                break;
            case 4:
                // The root has no parent to take the copy. The limit on nodes is needed because
                // copying a large branch again and again could double the tree with each edit.
                if (target != root && nodes.size() < 4000)
                    target.getParent().appendChild (target.createCopy(), nullptr);
                break;
            default:
                target.removeProperty (keys[random() % std::size (keys)], nullptr);
                break;
            }
        }
    }

    /** The tree's bytes: value-tree equivalence would call a tree holding NaN unequal to itself. */
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    bool finite (float value)
    {
        return std::isfinite (value);
    }

    // Holds the promises a reader makes whatever the tree contained. A failed ASSERT leaves only
    // this helper, so the calling test has to ask for fatal failures itself.
    void expectSaneSide (const Slot::Side& side)
    {
        EXPECT_TRUE (side.kind == padFace || side.kind == ringFace) << side.kind;
        EXPECT_TRUE (finite (side.mix));
        for (const auto& instance : side.instances)
        {
            EXPECT_TRUE (instance.bind >= 0 && instance.bind <= 2) << instance.bind;
            for (const float value : instance.values)
                ASSERT_TRUE (finite (value));
            for (const auto& range : instance.overrides)
            {
                ASSERT_TRUE (finite (range.lo) && finite (range.hi));
                ASSERT_TRUE (range.skew >= 0 && range.skew <= 2) << range.skew;
            }
            const auto* desc = instance.descriptor();
            // The flag must agree with the registry in both directions, as a registered instance
            // marked unknown would be wrong too.
            EXPECT_EQ (instance.unknown, desc == nullptr);
            if (desc != nullptr)
            {
                // There must be an entry for each control, or code that indexes by control would
                // read past the end. More entries than controls are accepted, so this is not a
                // test for equality.
                EXPECT_GE (instance.overrides.size(), desc->controlCount);
                if (desc->valueHolding != 0)
                    EXPECT_GE (instance.values.size(), desc->controlCount);
                else
                    EXPECT_TRUE (instance.values.isEmpty());
            }
            else
            {
                // The control count of an unregistered algorithm is not known, so the values set
                // the least number of overrides.
                EXPECT_GE (instance.overrides.size(), instance.values.size());
            }
        }
        // Just the axis is checked here, not whether the named instance exists.
        for (const auto& assign : side.assigns)
            EXPECT_TRUE (isAxis (assign.axis)) << assign.axis;
        for (const auto& macro : side.macros)
        {
            EXPECT_TRUE (isAxis (macro.axis));
            for (const auto& route : macro.routes)
            {
                EXPECT_TRUE (route.dk == 0 || route.dk == 1);
                EXPECT_TRUE (route.wr >= 0 && route.wr <= 3 && route.wf >= 0 && route.wf <= 3);
                for (const float value : { route.wa, route.wb, route.wc, route.wd, route.oLo, route.oHi, route.dep })
                    ASSERT_TRUE (finite (value));
            }
        }
    }

    void expectSaneSlot (const Slot& slot)
    {
        EXPECT_TRUE (slot.id >= 0 && slot.id <= 6) << slot.id;
        // Uid 0 names no instance, so a binding to it must not read as bound, and a binding that
        // is not bound must not keep a uid.
        for (const auto& binding : slot.wheel)
            EXPECT_EQ (binding.bound, binding.inst != 0);
        expectSaneSide (slot.main);
        expectSaneSide (slot.alt);
    }

    /** A full routing tree: plugin-wide routings, then sections of moved pads and segment entries. */
    juce::ValueTree seedTree (Random& random)
    {
        auto tree = writeSlotList ({ test::movedSlot (5), test::movedSlot (4) });
        // Steps of 1 to 4 fill between 3 and 12 of the twelve stages. A stage picked later may
        // therefore have no section, which the readers have to cope with as well.
        for (int stage = 0; stage < 12; stage += 1 + (int) (random() % 4))
        {
            tree = replaceStageSlots (tree, stage, writeSlotList ({ test::movedSlot (1), test::movedSlot (6) }));
            auto segment = test::movedSlot (4);
            // Adds a third instance that a pad does not admit. Reading the segment back has to
            // remove it, which the test checks against the face.
            segment.main.instances.add (makeInstance (60, "fold.sqr", 2));
            // The entry is stored under 100 plus the stage, and the test uses the same sum to find
            // it again. Change both together.
            tree = replaceSegmentSlot (tree, stage, 100 + (std::uint32_t) stage, 200, segment);
        }
        return tree;
    }

    // Mutated routing trees: the readers never crash and every field they give is in its range and
    // finite; no section function changes the tree it is given. Runs under ASan and UBSan in CI.
    TEST (SlotTreeFuzz, MutatedTreesReadSafelyAndStayUntouched)
    {
        // With the seed fixed, the same build goes through the same rounds, so the round printed
        // on failure can be reached again.
        Random random (20261227);
        for (int round = 0; round < 300; ++round)
        {
            auto tree = seedTree (random);
            mutate (tree, random);
            // Taken after the mutation and before the first reader, so that any later difference
            // comes from the functions under test.
            const auto before = bytesOf (tree);

            for (const auto& slot : readSlotList (tree))
                expectSaneSlot (slot);
            // Every node read as what its type says, wherever it sits.
            std::vector<juce::ValueTree> nodes;
            collect (tree, nodes);
            // Instances, assigns and macros are read as part of a side, and routes as part of a
            // macro, so each gets the parents it needs. The copy matters: putting the node itself
            // under a new parent would take it out of the tree whose bytes are compared below.
            for (const auto& node : nodes)
            {
                if (node.hasType ("SLOT"))
                    expectSaneSlot (readSlot (node));
                else if (node.hasType ("SIDE"))
                    expectSaneSide (readSide (node));
                else if (node.hasType ("INST") || node.hasType ("ASSIGN") || node.hasType ("MACRO"))
                    expectSaneSide (readSide (test::node ("SIDE", {}, { node.createCopy() })));
                else if (node.hasType ("ROUTE"))
                    expectSaneSide (
                        readSide (test::node ("SIDE", {}, { test::node ("MACRO", {}, { node.createCopy() }) })));
            }

            const int stage = (int) (random() % 12);
            for (const auto& slot : readStageSlots (tree, stage))
                expectSaneSlot (slot);
            std::uint32_t right = 0;
            // The entry may be missing or damaged. The result must still be a complete bender
            // routing with both sides present.
            const auto segment = readSegmentSlot (tree, stage, 100 + (std::uint32_t) stage, &right);
            expectSaneSlot (segment);
            EXPECT_EQ (segment.id, Slot::benderId);
            EXPECT_TRUE (segment.hasAlt);
            for (const auto& instance : segment.main.instances)
            {
                // An unregistered instance has no descriptor to ask and may stay on any face. A
                // registered one must be allowed on the face it was read for.
                if (const auto* desc = instance.descriptor())
                {
                    EXPECT_TRUE (admitsOnFace (*desc, segment.main.kind)) << instance.algoId;
                }
            }

            // The results from here on matter little. The calls must not crash and must build
            // their result apart from the tree, even when the tree itself is passed as the new
            // slots or an instance list comes from the same stage.
            const auto list = copyStageSlotsTree (tree, stage);
            const auto pads = stageSlotsTree (tree, stage);
            (void) replaceStageSlots (tree, (stage + 1) % 12, tree);
            (void) replaceStageSection (tree, (stage + 5) % 12, findStageSection (tree, stage));
            (void) mergeSlotList (tree, stage, list);
            (void) replaceSegmentSlot (tree, stage, 100 + (std::uint32_t) stage, 7, segment);
            (void) replaceSegmentSlot (tree, stage, 100 + (std::uint32_t) stage, 7, defaultPadRoute (4));
            (void) stageSection (tree, stage);
            (void) readWarpPads (tree, stage);
            (void) isDefaultSlotTree (tree.getChild (0));
            (void) pads;
            // One comparison covers every call of the round, so a failure says that one of them
            // wrote to its input but not which.
            ASSERT_TRUE (bytesOf (tree) == before) << "round " << round;

            // Catches the fatal failures inside the helpers, which did not end the test there.
            // Without it the remaining rounds would run on and bury the first message.
            if (HasFatalFailure())
                return;
        }
    }

    // Every property of a written routing, holding a value of another kind, reads as if absent.
    TEST (SlotTreeFuzz, ValuesOfOtherKindsReadAsAbsent)
    {
        const auto source = writeSlot (test::movedSlot (1));
        // None of these can pass for a number or a text: nothing, eight bytes of binary data, an
        // array, and two doubles that are not finite.
        const juce::var values[] = { juce::var(), juce::var (juce::MemoryBlock (8)),
                                     juce::var (juce::Array<juce::var>{ 1 }), juce::var (std::nan ("")),
                                     juce::var (-INFINITY) };
        std::vector<juce::ValueTree> nodes;
        collect (source, nodes);
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            for (int p = 0; p < nodes[n].getNumProperties(); ++p)
            {
                const auto key = nodes[n].getPropertyName (p);
                const bool isText = nodes[n][key].isString();
                // The reference is the same routing with the property removed. It goes through
                // reading and writing, so both sides of the comparison hold what the reader
                // settled on, and no NaN is left that would make equal trees look different.
                auto absent = source.createCopy();
                std::vector<juce::ValueTree> absentNodes;
                collect (absent, absentNodes);
                absentNodes[n].removeProperty (key, nullptr);
                const auto expected = writeSlot (readSlot (absent));
                for (const auto& value : values)
                {
                    if (value.isDouble() && isText)
                        continue; // a number in a text field is a value of another kind too, tested below
                    auto odd = source.createCopy();
                    std::vector<juce::ValueTree> oddNodes;
                    collect (odd, oddNodes);
                    // The nodes come from a fresh copy in the same order, so index n is the node
                    // whose property was removed for the reference. A fresh copy per value keeps
                    // exactly one property odd at a time.
                    oddNodes[n].setProperty (key, value, nullptr);
                    EXPECT_TRUE (writeSlot (readSlot (odd)).isEquivalentTo (expected)) << key.toString();
                }
                if (isText)
                {
                    auto odd = source.createCopy();
                    std::vector<juce::ValueTree> oddNodes;
                    collect (odd, oddNodes);
                    // A number in a text field must read as absent too and not turn into the text
                    // "12".
                    oddNodes[n].setProperty (key, 12, nullptr);
                    EXPECT_TRUE (writeSlot (readSlot (odd)).isEquivalentTo (expected)) << key.toString();
                }
            }
        }
    }

} // namespace
} // namespace shaper::slot
