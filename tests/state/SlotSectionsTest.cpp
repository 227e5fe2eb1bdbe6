/*
 * Checks how routings are kept in a ValueTree, where a STAGE section holds the pads and segment
 * entries of one stage and plugin-wide routings sit beside the sections. The cases build their
 * trees with the replace calls, feeding the tree returned by one into the next, and then read
 * routings back or look at the children directly. A recurring rule is that built-in routings are
 * not stored: replacing with them removes entries, and an emptied section or tree goes too. The
 * cases form a table of named functions that one test runs in turn.
 */
#include "state/SlotSections.h"
#include "state/SlotTestTrees.h"

#include <gtest/gtest.h>

#include <functional>

namespace shaper::slot
{
namespace
{
    using test::node;

    // Changes nothing but the mix, which is enough to make the routing differ from the built-in
    // one and so be stored. The mixes used here are exact in binary, so the cases can compare
    // floats for equality.
    Slot movedPad (Slot::Id id, float mix = 0.25f)
    {
        auto routing = defaultPadRoute (id);
        routing.main.mix = mix;
        return routing;
    }

    // Its usual mix of 0.5 differs from the 0.25 of movedPad, so a mix read back tells which
    // helper it came from.
    Slot movedBender (float mix = 0.5f)
    {
        auto routing = defaultPadRoute (Slot::benderId);
        routing.main.mix = mix;
        return routing;
    }

    juce::ValueTree listOf (std::initializer_list<Slot> routings)
    {
        return writeSlotList (juce::Array<Slot> (routings));
    }

    // Gives the stage number of each top-level child in tree order, with -100 for a child that is
    // not a section. A plugin-wide routing followed by stages 0 and 3 gives -100, 0, 3.
    std::vector<int> sectionOrder (const juce::ValueTree& tree)
    {
        std::vector<int> order;
        for (const auto& child : tree)
            order.push_back (child.hasType ("STAGE") ? (int) child["n"] : -100);
        return order;
    }

    // Compares the written forms, so a difference counts when it would reach the stored tree.
    bool samePads (const PadBank& a, const PadBank& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (!writeSlot (a[i]).isEquivalentTo (writeSlot (b[i])))
                return false;
        return true;
    }

    using Case = std::pair<const char*, std::function<void()>>;

    const std::vector<Case> sectionCases{
        { "an empty tree reads the built-in pads and the bender",
          []
          {
              const juce::ValueTree empty;
              const auto bank = readStageSlots (empty, 3);
              // The place in the bank is not the id: the fifth place holds pad 6, because 4 is the
              // bender, which is read per segment.
              const int ids[] = { 0, 1, 2, 3, 6 };
              for (size_t i = 0; i < bank.size(); ++i)
                  EXPECT_TRUE (writeSlot (bank[i]).isEquivalentTo (writeSlot (defaultPadRoute (ids[i])))) << i;
              // Starts at 77 to show that the read sets it to 0 when there is no entry, and does
              // not leave it alone.
              std::uint32_t right = 77;
              const auto bender = readSegmentSlot (node ("SLOTS"), 3, 5, &right);
              EXPECT_EQ (right, 0u);
              EXPECT_TRUE (writeSlot (bender).isEquivalentTo (writeSlot (defaultPadRoute (4))));
          } },
        { "stored pads read back; the last of an id wins; other ids are ignored",
          []
          {
              auto tree = replaceStageSlots ({}, 2, listOf ({ movedPad (1), movedPad (6, 0.75f) }));
              auto section = findStageSection (tree, 2);
              // Appended directly, as replaceStageSlots would replace the pads and not add a
              // second 1. A ValueTree is a shared handle, so this changes tree as well.
              section.appendChild (writeSlot (movedPad (1, 0.125f)), nullptr);
              section.appendChild (writeSlot (movedPad (4)), nullptr);
              const auto bank = readStageSlots (tree, 2);
              // Pad 1 is stored with 0.25 and then with 0.125, and the later one counts.
              EXPECT_EQ (bank[1].main.mix, 0.125f);
              EXPECT_EQ (bank[4].id, 6);
              EXPECT_EQ (bank[4].main.mix, 0.75f);
              EXPECT_EQ (bank[0].main.mix, 1.0f);
              EXPECT_EQ (readWarpPads (tree, 2)[1].main.mix, 0.125f);
              // Stage 3 has no section, so its pad 1 is the built-in one with a mix of 1.
              EXPECT_EQ (readStageSlots (tree, 3)[1].main.mix, 1.0f);
          } },
        { "all-default pads remove the stage's pads, then the section, then the tree",
          []
          {
              auto tree = replaceStageSlots ({}, 1, listOf ({ movedPad (0), movedPad (2) }));
              tree = replaceStageSlots (tree, 4, listOf ({ movedPad (3) }));
              tree = replaceSegmentSlot (tree, 4, 11, 12, movedBender());
              ASSERT_EQ (sectionOrder (tree), (std::vector<int>{ 1, 4 }));
              EXPECT_EQ (findStageSection (tree, 1).getNumChildren(), 2);

              const auto defaults = listOf ({ defaultPadRoute (0), defaultPadRoute (2) });
              // Pad 3 is not in the list and stage 4 still loses it: the call replaces the pads as
              // a set and does not go by id. The section stays because of its segment entry.
              const auto noPads = replaceStageSlots (tree, 4, defaults);
              ASSERT_EQ (sectionOrder (noPads), (std::vector<int>{ 1, 4 }));
              EXPECT_EQ (findStageSection (noPads, 4).getNumChildren(), 1);
              EXPECT_TRUE (findStageSection (noPads, 4).getChild (0).hasType ("SEGSLOT"));

              // Stage 1 has no segment entry to hold its section, so the section goes along with
              // the pads.
              const auto noSection = replaceStageSlots (tree, 1, defaults);
              EXPECT_EQ (sectionOrder (noSection), (std::vector<int>{ 4 }));

              const auto lone = replaceStageSlots ({}, 1, listOf ({ movedPad (0) }));
              // The last section takes the tree with it, so callers get an invalid tree and not an
              // empty one.
              EXPECT_FALSE (replaceStageSlots (lone, 1, defaults).isValid());
          } },
        { "segment entries stay after the new pads",
          []
          {
              auto tree = replaceSegmentSlot ({}, 7, 21, 22, movedBender());
              // The segment entry was there first, yet it ends up behind the pads. The built-in
              // pad 2 is left out, which makes three children and not four.
              tree = replaceStageSlots (tree, 7, listOf ({ movedPad (1), defaultPadRoute (2), movedPad (3) }));
              const auto section = findStageSection (tree, 7);
              ASSERT_EQ (section.getNumChildren(), 3);
              EXPECT_EQ ((int) section.getChild (0)["id"], 1);
              EXPECT_EQ ((int) section.getChild (1)["id"], 3);
              EXPECT_TRUE (section.getChild (2).hasType ("SEGSLOT"));
              EXPECT_EQ (readSegmentSlot (tree, 7, 21).main.mix, 0.5f);
          } },
        { "new sections go in stage order",
          []
          {
              auto tree = replaceStageSlots ({}, 3, listOf ({ movedPad (0) }));
              tree.addChild (writeSlot (movedPad (5)), 0, nullptr); // a plugin-wide routing first
              // The stages arrive as 3, 7, 5, 11, 0 and 6, which covers adding at the end, in the
              // middle and at the front.
              tree = replaceStageSlots (tree, 7, listOf ({ movedPad (0) }));
              tree = replaceStageSlots (tree, 5, listOf ({ movedPad (0) }));
              tree = replaceStageSlots (tree, 11, listOf ({ movedPad (0) }));
              // Stage 0 goes ahead of stage 3 but stays behind the plugin-wide routing.
              tree = replaceSegmentSlot (tree, 0, 3, 4, movedBender());
              tree = replaceStageSection (tree, 6, stageSection (tree, 3));
              EXPECT_EQ (sectionOrder (tree), (std::vector<int>{ -100, 0, 3, 5, 6, 7, 11 }));
          } },
        { "the built-in bender removes a segment entry and a lone section; uid 0 changes nothing",
          []
          {
              auto tree = replaceSegmentSlot ({}, 2, 8, 9, movedBender());
              tree = replaceSegmentSlot (tree, 2, 10, 11, movedBender (0.75f));
              // The old entry for 8 is removed and the new one appended, so the order turns from
              // 8, 10 into 10, 8.
              tree = replaceSegmentSlot (tree, 2, 8, 9, movedBender (0.25f)); // replaces, at the end
              auto section = findStageSection (tree, 2);
              ASSERT_EQ (section.getNumChildren(), 2);
              EXPECT_EQ ((juce::int64) section.getChild (1)["l"], 8);
              // A 64-bit value holds any unsigned 32-bit uid without turning it negative.
              EXPECT_TRUE (section.getChild (1)["l"].isInt64());
              std::uint32_t right = 0;
              EXPECT_EQ (readSegmentSlot (tree, 2, 8, &right).main.mix, 0.25f);
              EXPECT_EQ (right, 9u);

              tree = replaceSegmentSlot (tree, 2, 8, 9, defaultPadRoute (Slot::benderId));
              EXPECT_EQ (findStageSection (tree, 2).getNumChildren(), 1);
              const auto same = replaceSegmentSlot (tree, 2, 0, 0, movedBender());
              EXPECT_TRUE (same.isEquivalentTo (tree));
              // Entry 10 is the last one, so removing it removes the section and then the tree.
              EXPECT_FALSE (replaceSegmentSlot (tree, 2, 10, 11, defaultPadRoute (Slot::benderId)).isValid());
              EXPECT_FALSE (replaceSegmentSlot ({}, 2, 5, 6, defaultPadRoute (Slot::benderId)).isValid());
          } },
        { "a stored alt side reads back as the built-in ring; id and hasAlt are forced",
          []
          {
              auto edited = movedBender();
              // These three edits must not survive: a segment entry is written with the bender's
              // id, and its alt side is not the caller's to choose.
              edited.id = 2;
              edited.hasAlt = false;
              edited.alt = makeSingleSide ("warp.sync", 50);
              const auto tree = replaceSegmentSlot ({}, 1, 4, 5, edited);
              const auto stored = segmentSlotTree (tree, 1, 4);
              EXPECT_EQ ((int) stored["id"], 4);
              // The copy keeps the edit below out of tree, since ValueTree handles share their
              // data.
              auto withAltEdited = tree.createCopy();
              auto storedAlt = segmentSlotTree (withAltEdited, 1, 4).getChild (1);
              // Alters the alt side in the stored data itself, past the writer, to show that the
              // reader does not take it from there.
              storedAlt.getChild (0).setProperty ("key", "warp.sync", nullptr);
              const auto read = readSegmentSlot (withAltEdited, 1, 4);
              EXPECT_EQ (read.id, 4);
              EXPECT_TRUE (read.hasAlt);
              EXPECT_TRUE (writeSide (read.alt, "alt").isEquivalentTo (writeSide (defaultPadRoute (4).alt, "alt")));
          } },
        { "main-side algorithms not admitted on a pad become the bends by index or go",
          []
          {
              // Traced by index: fold.saw at 0 becomes bend.s and fold.tri at 1 becomes bend.el,
              // while fold.step at 2 and fold.sqr at 4 have no bend to become and go. warp.sync is
              // admitted and stays, but its position closes up from 3 to 2. A replaced instance
              // keeps its uid, as 40 shows.
              auto stored = movedBender();
              stored.main.instances.clearQuick();
              stored.main.instances.add (makeInstance (40, "fold.saw", 0));
              stored.main.instances.add (makeInstance (41, "fold.tri", 1));
              stored.main.instances.add (makeInstance (42, "fold.step", 2));
              stored.main.instances.add (makeInstance (43, "warp.sync", 3));
              stored.main.instances.add (makeInstance (44, "fold.sqr", 4));
              const auto tree = replaceSegmentSlot ({}, 0, 1, 2, stored);
              const auto read = readSegmentSlot (tree, 0, 1);
              ASSERT_EQ (read.main.instances.size(), 3);
              EXPECT_EQ (read.main.instances.getReference (0).algoId, "bend.s");
              EXPECT_EQ (read.main.instances.getReference (0).uid, 40);
              EXPECT_EQ (read.main.instances.getReference (1).algoId, "bend.el");
              EXPECT_EQ (read.main.instances.getReference (2).algoId, "warp.sync");
              EXPECT_EQ (read.main.instances.getReference (2).pos, 2);
          } },
        { "copy then merge reproduces one stage and leaves the others alone",
          []
          {
              auto tree = writeSlotList ({ movedPad (5) });
              tree = replaceStageSlots (tree, 2, listOf ({ movedPad (0), movedPad (6) }));
              tree = replaceStageSlots (tree, 9, listOf ({ movedPad (3) }));
              tree = replaceSegmentSlot (tree, 2, 30, 31, movedBender());
              tree = replaceSegmentSlot (tree, 9, 32, 33, movedBender (0.125f));

              const auto clipboard = copyStageSlotsTree (tree, 2);
              // The plugin-wide routing 5 comes first, then pads 0 and 6 of stage 2. Segment
              // entries and other stages are not copied.
              ASSERT_EQ (clipboard.getNumChildren(), 3);
              EXPECT_EQ ((int) clipboard.getChild (0)["id"], 5);

              // An empty list clears the pads of stage 2. Its section survives because of segment
              // entry 30, which the merge must then leave in place.
              const auto emptied = replaceStageSlots (tree, 2, node ("SLOTS"));
              const auto merged = mergeSlotList (emptied, 2, clipboard);
              EXPECT_TRUE (samePads (readStageSlots (merged, 2), readStageSlots (tree, 2)));
              EXPECT_TRUE (findStageSection (merged, 9).isEquivalentTo (findStageSection (tree, 9)));
              EXPECT_EQ (readSegmentSlot (merged, 2, 30).main.mix, 0.5f);
              EXPECT_EQ (readSegmentSlot (merged, 9, 32).main.mix, 0.125f);
              EXPECT_TRUE (merged.getChild (0).isEquivalentTo (tree.getChild (0)));
              // Equality of whole trees also covers the order of the children.
              EXPECT_TRUE (merged.isEquivalentTo (tree)) << merged.toXmlString() << tree.toXmlString();

              // The list's plugin-wide routings replace the tree's.
              const auto replaced = mergeSlotList (tree, 2, listOf ({ movedPad (5, 0.875f), movedPad (0) }));
              EXPECT_EQ (readSlotList (replaced).size(), 1);
              EXPECT_EQ (readSlotList (replaced).getReference (0).main.mix, 0.875f);
              // Pad 6 was stored in tree but is not in the merged list, so it falls back to the
              // built-in mix.
              EXPECT_EQ (readStageSlots (replaced, 2)[4].main.mix, 1.0f);
          } },
        { "replaceStageSection renumbers; an empty section only removes",
          []
          {
              auto tree = replaceStageSlots ({}, 1, listOf ({ movedPad (0) }));
              tree = replaceStageSlots (tree, 8, listOf ({ movedPad (2) }));
              // The copy carries the number 1 and has to be given 8, or the tree would hold stage
              // 1 twice.
              const auto copied = replaceStageSection (tree, 8, stageSection (tree, 1));
              EXPECT_EQ (sectionOrder (copied), (std::vector<int>{ 1, 8 }));
              EXPECT_EQ (readStageSlots (copied, 8)[0].main.mix, 0.25f);
              // The pad 2 that stage 8 had before is gone: the section is replaced whole and not
              // merged.
              EXPECT_EQ (readStageSlots (copied, 8)[2].main.mix, 1.0f);
              EXPECT_EQ (sectionOrder (replaceStageSection (tree, 1, node ("STAGE", { { "n", 1 } }))),
                         (std::vector<int>{ 8 }));
              EXPECT_EQ (sectionOrder (replaceStageSection (tree, 1, {})), (std::vector<int>{ 8 }));
              EXPECT_FALSE (stageSlotsTree (tree, 4).isValid());
              // No segment has uid 0, so looking it up finds nothing.
              EXPECT_FALSE (segmentSlotTree (tree, 1, 0).isValid());
              // The lookup expects the whole tree; handed a single section, it finds no stage
              // inside.
              EXPECT_FALSE (segmentSlotTree (findStageSection (tree, 1), 1, 5).isValid());
          } },
    };

    TEST (SlotSections, Cases)
    {
        for (const auto& [name, check] : sectionCases)
        {
            SCOPED_TRACE (name);
            // A failed ASSERT leaves only this function, so the remaining cases still run, and the
            // trace names the one that failed.
            check();
        }
    }

} // namespace
} // namespace shaper::slot
