/*
 * Checks the Copy to, Link and Pads submenus of a stage, both as built menus and as commands. The
 * helpers flatten a JUCE menu into plain entries, so a test can compare texts, ids, ticks and
 * enabled states without opening it. Commands are sent as bare ids to onStageMenuCommand, and
 * their effect is read from the undo history, the parameters, the link state or the pad routing.
 * An id packs its meaning into one number: 100 + 16 * group + target copies, 200 + 16 * group +
 * target links, and pad pairs use steps of 4 from 400 and 420. Cells must be created before the
 * menus are built, because the lists offer just the cells that exist.
 */
#include "editor/EditorFixture.h"
#include "editor/PadRoutingEdit.h"

#include "chain/CurveTable.h"
#include "chain/algo/AlgoRegistry.h"
#include "params/LinkState.h"
#include "params/ParamIds.h"
#include "processor/StageEq.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using StageSubmenus = EditorFixture;

    // The position is the group number used in the ids, so reordering these names would break the
    // id checks. Copy adds a sixth group, 5, for the whole stage.
    const char* const groupNames[]{ "GAIN", "CURVE", "DYN", "STEREO", "EQ" };

    // The defaults double as the "not found" result: id 0, empty text and no submenu.
    struct Entry
    {
        int id = 0;
        juce::String text;
        bool enabled = false;
        bool ticked = false;
        bool separator = false;
        bool header = false;
        // Borrowed from the menu, so it is valid only while that menu lives. Tests that follow it
        // keep the menu in a local variable.
        const juce::PopupMenu* sub = nullptr;
    };

    /** The menu's own entries in order, separators and headers included. */
    std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;
        // Without the second argument the iterator stays on this level and does not descend into
        // submenus.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator,
                                 item.isSectionHeader, item.subMenu.get() });
        }
        return entries;
    }

    /** The texts of the menu's own items and submenus; a separator reads "--". */
    juce::StringArray textsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        // Headers are left out, so a test that cares about one has to look at entriesOf instead.
        for (const auto& entry : entriesOf (menu))
            if (!entry.header)
                texts.add (entry.separator ? juce::String ("--") : entry.text);
        return texts;
    }

    // The first entry with this text wins. A miss gives an entry whose sub is null, so callers
    // assert on sub before they dereference it.
    Entry entryNamed (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (const auto& entry : entriesOf (menu))
            if (entry.text == text)
                return entry;
        return {};
    }

    /** The item with the id anywhere in the menu or its submenus. */
    Entry itemWithId (const juce::PopupMenu& menu, int id)
    {
        // The flag makes the iterator descend into submenus as well.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            // Entries that open a submenu are passed over, so the result is a command item. A miss
            // returns id 0, which the tests use to show that an item is absent.
            if (item.itemID == id && item.subMenu == nullptr)
                return { item.itemID, item.text, item.isEnabled, item.isTicked };
        }
        return {};
    }

    // Turns an item's text, such as "c2r1_", back into its stage number, so the expected id can be
    // worked out from the label. Gives -1 when no stage has that prefix.
    int stageOfPrefix (const juce::String& prefix)
    {
        for (int stage = 0; stage < numStages; ++stage)
            if (stagePrefixString (stage) == prefix)
                return stage;
        return -1;
    }

    // JUCE lists the newest step first, so index 0 is the last thing done.
    juce::StringArray undoSteps (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescriptions();
    }

    // The description of the step that the next undo would take back; it stays unchanged when a
    // command records nothing.
    juce::String lastStep (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    // The value is in the parameter's own units, such as 40 for "mix", and the name comes without
    // the stage prefix.
    void setPlain (ShaperAudioProcessor& processor, int stage, const char* name, float value)
    {
        auto* parameter = processor.findParameter (stagePrefixString (stage) + name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float plain (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        auto* parameter = processor.findParameter (stagePrefixString (stage) + name);
        // The number for a missing parameter lies far outside the values used here, so a
        // comparison with an expected value fails instead of passing by chance.
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : -1.0e9f;
    }

    // A cell that can't be created ends this helper at that stage, and the test carries on without
    // the rest.
    void createCells (ShaperAudioProcessor& processor, const std::vector<int>& stages)
    {
        for (const int stage : stages)
            ASSERT_TRUE (processor.grid().createCell (stage)) << stage;
    }

    //==============================================================================
    // Copy to

    TEST_F (StageSubmenus, CopyToListsTheOtherCellsColumnByColumnWithAllStagesFromTwo)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        ASSERT_EQ (s, c2r2);
        struct Row
        {
            std::vector<int> created;
            juce::StringArray targets; // each group's list after the created cells exist
        };
        // The rows build on each other, since created cells stay: the last one has four targets.
        // They are created out of order on purpose, to show that the list follows the stage order
        // and not the order of creation.
        const Row rows[]{ { {}, {} },
                          { { c2r1 }, { "c2r1_" } },
                          { { c4r3, c1r2, c1r1 }, { "c1r1_", "c1r2_", "c2r1_", "c4r3_", "--", "All stages" } } };
        for (const auto& row : rows)
        {
            createCells (*processor, row.created);
            const auto menu = shown.stagePanel().buildCopyToMenu (s);
            EXPECT_EQ (textsOf (menu),
                       juce::StringArray ({ "Everything", "--", "GAIN", "CURVE", "DYN", "STEREO", "EQ" }));
            // "Everything" stands first in the menu but has the last group number, 5.
            for (int g = 0; g <= 5; ++g)
            {
                SCOPED_TRACE (g);
                const auto sub = entryNamed (menu, g == 5 ? "Everything" : groupNames[g]);
                ASSERT_NE (sub.sub, nullptr);
                // The first row has no other cell, so its submenus exist but are empty and
                // disabled.
                EXPECT_EQ (sub.enabled, !row.targets.isEmpty()) << "JUCE disables an empty submenu";
                EXPECT_EQ (textsOf (*sub.sub), row.targets);
                for (const auto& entry : entriesOf (*sub.sub))
                {
                    if (entry.separator)
                        continue;
                    // 15 is the target number for all stages, the highest that fits in a step of
                    // 16. Under "Everything" that makes 100 + 16 * 5 + 15 = 195.
                    const int t = entry.text == "All stages" ? 15 : stageOfPrefix (entry.text);
                    EXPECT_EQ (entry.id, 100 + 16 * g + t) << entry.text;
                    EXPECT_TRUE (entry.enabled);
                    EXPECT_FALSE (entry.ticked);
                }
            }
        }
    }

    TEST_F (StageSubmenus, AllStagesRecordsOneCopyPerChangedTargetAndEverythingCopiesTheStage)
    {
        createCells (*processor, { c1r1, c2r1, c3r1 });
        auto& shown = open();
        setPlain (*processor, c2r2, "mix", 40.0f);
        // The equal value makes c2r1 a target that the copy leaves unchanged, and so one without
        // an undo step.
        setPlain (*processor, c2r1, "mix", 40.0f); // already what c2r2 holds
        // Closes the edits made so far into a step of their own, so they can't run into the copies
        // counted below.
        processor->history().commitUndoTransaction ("Set up");
        const int before = undoSteps (*processor).size();

        // 100 + 16 + 15 = 131, which is group 1 (CURVE) to all stages.
        shown.stagePanel().onStageMenuCommand (c2r2, 100 + 16 * 1 + 15);
        const auto steps = undoSteps (*processor);
        ASSERT_EQ (steps.size(), before + 2) << "c1r1 and c3r1 changed, c2r1 did not";
        EXPECT_EQ (steps[0], "Copy CURVE");
        EXPECT_EQ (steps[1], "Copy CURVE");
        for (const int t : { c1r1, c2r1, c3r1 })
            EXPECT_FLOAT_EQ (plain (*processor, t, "mix"), 40.0f) << t;

        // Drive and time belong to different groups, GAIN and DYN, so both arriving at c3r1 shows
        // that the copy went beyond one group.
        setPlain (*processor, c2r2, "drive", 7.0f);
        setPlain (*processor, c2r2, "time", 123.0f);
        shown.stagePanel().onStageMenuCommand (c2r2, 100 + 16 * 5 + c3r1);
        EXPECT_EQ (lastStep (*processor), "Copy stage");
        EXPECT_FLOAT_EQ (plain (*processor, c3r1, "drive"), plain (*processor, c2r2, "drive"));
        EXPECT_FLOAT_EQ (plain (*processor, c3r1, "time"), plain (*processor, c2r2, "time"));
        EXPECT_NE (plain (*processor, c1r1, "drive"), plain (*processor, c2r2, "drive")) << "one target only";
    }

    TEST_F (StageSubmenus, CopyIdsDecodeTheirGroupAndTargetAndOthersDoNothing)
    {
        createCells (*processor, { c2r1 });
        auto& shown = open();
        // One row for each group number. Changing a value of that group first ensures that the
        // copy has something to record.
        struct Row
        {
            int group;
            const char* name; // the group's parameter changed on the source; null: an EQ node
            float value;
            const char* step;
        };
        const Row rows[]{ { 0, "drive", 9.0f, "Copy GAIN" }, { 1, "mix", 30.0f, "Copy CURVE" },
                          { 2, "time", 250.0f, "Copy DYN" }, { 3, "chanAng", 0.4f, "Copy STEREO" },
                          { 4, nullptr, 5.0f, "Copy EQ" },   { 5, "outGain", -3.0f, "Copy stage" } };
        auto& eqNodes = processor->eqNodes();
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.step);
            if (row.name != nullptr)
                setPlain (*processor, c2r2, row.name, row.value);
            else
                eqNodes.setEqNodeField (c2r2, 0, StageEq::gain, row.value, 0);
            shown.stagePanel().onStageMenuCommand (c2r2, 100 + 16 * row.group + c2r1);
            EXPECT_EQ (lastStep (*processor), row.step);
            if (row.name != nullptr)
            {
                EXPECT_FLOAT_EQ (plain (*processor, c2r1, row.name), plain (*processor, c2r2, row.name));
            }
            else
            {
                EXPECT_FLOAT_EQ (eqNodes.eqNodeBank (c2r1).value (0, StageEq::gain), row.value);
            }
        }

        // Targets 12-14, the seventh group and a copy onto itself change nothing.
        setPlain (*processor, c2r2, "drive", 3.0f);
        processor->history().commitUndoTransaction ("Set up");
        const int before = undoSteps (*processor).size();
        // 112 to 114 are GAIN with targets 12 to 14, and 100 + 48 + 13 = 161 is STEREO with target
        // 13. 196 to 199 would be group 6, as 100 + 16 * 6 = 196, and end just below the link ids.
        // The last id names c2r2 as its own target.
        for (const int id : { 112, 113, 114, 100 + 16 * 3 + 13, 196, 197, 198, 199, 100 + c2r2 })
            shown.stagePanel().onStageMenuCommand (c2r2, id);
        EXPECT_EQ (undoSteps (*processor).size(), before);
        EXPECT_NE (plain (*processor, c2r1, "drive"), 3.0f);
    }

    //==============================================================================
    // Link

    TEST_F (StageSubmenus, LinkTicksTargetsLinkedTogetherAndAlwaysOffersAllStages)
    {
        createCells (*processor, { c1r1, c2r1, c3r1 });
        auto& shown = open();
        auto& links = processor->links();
        // Two separate pairs in group 2 (DYN). The menu is built for c2r2, so c2r1 and c3r1 must
        // stay unticked although they are linked to each other.
        links.linkStages (2, c2r2, c1r1, true);
        links.linkStages (2, c2r1, c3r1, true);

        const auto menu = shown.stagePanel().buildLinkMenu (c2r2);
        EXPECT_EQ (textsOf (menu), juce::StringArray ({ "GAIN", "CURVE", "DYN", "STEREO", "EQ", "--", "Curve parts" }));
        for (int g = 0; g < 5; ++g)
        {
            SCOPED_TRACE (g);
            const auto sub = entryNamed (menu, groupNames[g]);
            ASSERT_NE (sub.sub, nullptr);
            EXPECT_TRUE (sub.enabled);
            EXPECT_EQ (textsOf (*sub.sub), juce::StringArray ({ "c1r1_", "c2r1_", "c3r1_", "--", "All stages" }));
            for (const int t : { c1r1, c2r1, c3r1 })
            {
                const auto item = itemWithId (*sub.sub, 200 + 16 * g + t);
                EXPECT_TRUE (item.enabled) << t;
                // The tick is expected in one place out of fifteen: the DYN list, at the stage
                // that shares a link with c2r2.
                EXPECT_EQ (item.ticked, g == 2 && t == c1r1) << t;
            }
            const auto all = itemWithId (*sub.sub, 200 + 16 * g + 15);
            EXPECT_TRUE (all.enabled);
            EXPECT_FALSE (all.ticked);
        }

        // With a single other cell the list still ends in "All stages".
        processor->grid().deleteCell (c1r1);
        processor->grid().deleteCell (c3r1);
        const auto single = shown.stagePanel().buildLinkMenu (c2r2);
        const auto sub = entryNamed (single, "GAIN");
        ASSERT_NE (sub.sub, nullptr);
        EXPECT_EQ (textsOf (*sub.sub), juce::StringArray ({ "c2r1_", "--", "All stages" }));
    }

    TEST_F (StageSubmenus, ATickedTargetUnlinksAndAnUntickedOneLinksEvenWhenBothAreLinkedElsewhere)
    {
        createCells (*processor, { c1r1, c2r1, c3r1 });
        auto& shown = open();
        auto& links = processor->links();
        // Both stages of the first command are already linked, but to different partners. The
        // command must still link them and not take "linked" for "linked together".
        links.linkStages (2, c2r2, c1r1, true);
        links.linkStages (2, c2r1, c3r1, true);

        shown.stagePanel().onStageMenuCommand (c2r2, 200 + 16 * 2 + c2r1);
        EXPECT_EQ (lastStep (*processor), "Link DYN");
        // Sharing a link id is what makes two stages partners within a group.
        EXPECT_EQ (links.state().linkIdOf (2, c2r1), links.state().linkIdOf (2, c2r2));
        EXPECT_TRUE (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 200 + 16 * 2 + c2r1).ticked);

        shown.stagePanel().onStageMenuCommand (c2r2, 200 + 16 * 2 + c1r1);
        EXPECT_EQ (lastStep (*processor), "Unlink DYN");
        // Id 0 stands for a stage without a link in that group.
        EXPECT_EQ (links.state().linkIdOf (2, c1r1), 0);
        EXPECT_FALSE (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 200 + 16 * 2 + c1r1).ticked);

        // 200 + 48 + 15 = 263, STEREO to all stages.
        shown.stagePanel().onStageMenuCommand (c2r2, 200 + 16 * 3 + 15);
        EXPECT_EQ (lastStep (*processor), "Link all STEREO");
        // The loop runs over each stage number, so stages without a cell must have joined the link
        // too.
        for (int stage = 0; stage < numStages; ++stage)
            EXPECT_EQ (links.state().linkIdOf (3, stage), 1) << stage;

        processor->history().commitUndoTransaction ("Set up");
        const int before = undoSteps (*processor).size();
        // These are 212, 229 and 278: GAIN with target 12, CURVE with 13 and EQ with 14.
        for (const int id : { 200 + 12, 200 + 16 + 13, 200 + 16 * 4 + 14 })
            shown.stagePanel().onStageMenuCommand (c2r2, id);
        EXPECT_EQ (undoSteps (*processor).size(), before) << "targets 12-14";
    }

    // The part flags mark what is left out of the curve link. A value of 0 therefore means that
    // the four parts are linked, which is why the items start out ticked.
    TEST_F (StageSubmenus, CurvePartsNeedACurvePartnerAndTheirIdsToggleTheirBit)
    {
        createCells (*processor, { c2r1 });
        auto& shown = open();
        auto& links = processor->links();

        const auto alone = shown.stagePanel().buildLinkMenu (c2r2);
        const auto parts = entryNamed (alone, "Curve parts");
        ASSERT_NE (parts.sub, nullptr);
        // Without a partner in the CURVE group the parts have nothing to act on. They are disabled
        // but keep showing their ticks.
        EXPECT_FALSE (parts.enabled);
        EXPECT_EQ (textsOf (*parts.sub), juce::StringArray ({ "Scalars", "Nodes", "Segments", "Warps" }));
        for (int id = 280; id <= 283; ++id)
        {
            EXPECT_FALSE (itemWithId (alone, id).enabled) << id;
            EXPECT_TRUE (itemWithId (alone, id).ticked) << id;
        }
        EXPECT_EQ (itemWithId (alone, 290).id, 0) << "no re-sync item";

        // Group 1 is CURVE, the link that enables the parts.
        links.linkStages (1, c2r2, c2r1, true);
        EXPECT_TRUE (entryNamed (shown.stagePanel().buildLinkMenu (c2r2), "Curve parts").enabled);
        for (int bit = 0; bit < 4; ++bit)
        {
            SCOPED_TRACE (bit);
            const int id = 280 + bit;
            shown.stagePanel().onStageMenuCommand (c2r2, id);
            EXPECT_EQ (lastStep (*processor), "Unlink curve part");
            // The bit is set when the part is unlinked. Id 280 gives 1 for Scalars and 283 gives 8
            // for Warps; the second click below clears the bit again, so each round starts from 0.
            EXPECT_EQ (links.state().partFlags[curveGroup][c2r2], (std::uint8_t) (1 << bit));
            const auto item = itemWithId (shown.stagePanel().buildLinkMenu (c2r2), id);
            EXPECT_TRUE (item.enabled);
            EXPECT_FALSE (item.ticked);
            shown.stagePanel().onStageMenuCommand (c2r2, id);
            EXPECT_EQ (lastStep (*processor), "Link curve part");
            EXPECT_EQ (links.state().partFlags[curveGroup][c2r2], 0);
            EXPECT_TRUE (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), id).ticked);
        }
    }

    TEST_F (StageSubmenus, TheResyncItemShowsForSavedFramesOrDifferingPadsAndResyncs)
    {
        createCells (*processor, { c2r1 });
        auto& shown = open();
        auto& links = processor->links();
        links.linkStages (1, c2r2, c2r1, true);
        // A fresh link has to start with equal pads, or the missing item below would prove
        // nothing.
        ASSERT_FALSE (links.padsDifferFromPartners (c2r2));
        EXPECT_EQ (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 290).id, 0) << "in sync: no item";
        EXPECT_EQ (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 283).text, "Warps");

        // A saved frame on a linked stage keeps it out of sync.
        CurveTable table;
        // A saved frame alone is enough to bring the item up, with the pads still equal. The
        // item's text then speaks of the curve and leaves out the pads.
        ASSERT_TRUE (processor->stageArea().stage (c2r2).layers[0].storeFrame (0, table));
        auto item = itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 290);
        EXPECT_EQ (item.text, "Re-sync curve from this stage");
        EXPECT_TRUE (item.enabled);
        EXPECT_FALSE (item.ticked);
        // The frame is taken away again so that the next part tests the pads on their own.
        processor->stageArea().stage (c2r2).layers[0].clearFrame (0);
        ASSERT_EQ (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 290).id, 0);

        // The partner's pads go their own way.
        editRoutings (*processor, c2r1,
                      [] (slot::Slot& route)
                      {
                          // Slot id 1 loses its main instances on c2r1 alone, so the two linked
                          // stages no longer match.
                          if (route.id == 1)
                              route.main.instances.clear();
                      });
        ASSERT_TRUE (links.padsDifferFromPartners (c2r2));
        const auto menu = shown.stagePanel().buildLinkMenu (c2r2);
        EXPECT_EQ (itemWithId (menu, 283).text, "Warps  (not linked: the pads differ)");
        EXPECT_EQ (itemWithId (menu, 290).text, "Re-sync curve and pads from this stage");

        // The stage whose menu was used is the source: c2r2 keeps its pads and c2r1 takes them
        // over.
        shown.stagePanel().onStageMenuCommand (c2r2, 290);
        EXPECT_EQ (lastStep (*processor), "Re-sync CURVE");
        EXPECT_FALSE (links.padsDifferFromPartners (c2r2));
        EXPECT_EQ (itemWithId (shown.stagePanel().buildLinkMenu (c2r2), 290).id, 0);

        // Warps left out of the link: the pads no longer count.
        editRoutings (*processor, c2r1,
                      [] (slot::Slot& route)
                      {
                          // The pads are made to differ once more, this time in slot id 2, because
                          // the re-sync has just evened them out.
                          if (route.id == 2)
                              route.main.instances.clear();
                      });
        // 283 toggles the Warps part off. The pads still differ, but both the note on the item and
        // the re-sync item must go.
        shown.stagePanel().onStageMenuCommand (c2r2, 283);
        const auto unlinked = shown.stagePanel().buildLinkMenu (c2r2);
        EXPECT_EQ (itemWithId (unlinked, 283).text, "Warps");
        EXPECT_EQ (itemWithId (unlinked, 290).id, 0);
    }

    //==============================================================================
    // Pads

    TEST_F (StageSubmenus, PadsListsTheSwapsInOrderAndNamesTheInaudibleOnes)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        // Slots 0 and 1 are emptied in main and alt, so swapping them can't change the sound. That
        // gives at least one pair whose label must carry the note.
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 0 || route.id == 1)
                          {
                              route.main.instances.clear();
                              route.alt.instances.clear();
                          }
                      });
        const auto menu = shown.stagePanel().buildPadsMenu (s);
        const auto entries = entriesOf (menu);
        ASSERT_FALSE (entries.empty());
        EXPECT_TRUE (entries[0].header);
        EXPECT_EQ (entries[0].text, "Order: Pad 1 runs first, TAME last");

        // Each unordered pair is offered once, lower pad first, in this order.
        const int pairs[][2]{ { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
        for (size_t i = 0; i < 6; ++i)
        {
            const int a = pairs[i][0], b = pairs[i][1];
            // The header takes index 0, so the six swaps sit at 1 to 6 and the separator at 7.
            const auto& entry = entries[i + 1];
            juce::String label = "Swap Pad " + juce::String (a + 1) + " and Pad " + juce::String (b + 1);
            // The expected label asks the same question of the pads as the menu should; the fixed
            // text checked after the loop keeps the two from being wrong together.
            if (!processor->pads().padSwapChangesCurve (s, a, b))
                label << "  (no audible change)";
            // Pads count from 0 in the id and from 1 in the label: pads 1 and 2 give 401, pads 3
            // and 4 give 400 + 8 + 3 = 411.
            EXPECT_EQ (entry.id, 400 + 4 * a + b);
            EXPECT_EQ (entry.text, label);
            EXPECT_TRUE (entry.enabled);
        }
        EXPECT_EQ (entries[1].text, "Swap Pad 1 and Pad 2  (no audible change)");
        EXPECT_TRUE (entries[7].separator);

        for (int a = 0; a < 4; ++a)
        {
            SCOPED_TRACE (a);
            const auto sub = entryNamed (menu, "Copy Pad " + juce::String (a + 1) + " to");
            ASSERT_NE (sub.sub, nullptr);
            EXPECT_TRUE (sub.enabled);
            juce::StringArray names;
            for (int b = 0; b < 4; ++b)
                if (b != a)
                {
                    names.add ("Pad " + juce::String (b + 1));
                    // Pad 1 to Pad 4 is 420 + 0 + 3 = 423. The pad itself is left out of its own
                    // list, so that id is not offered.
                    EXPECT_EQ (itemWithId (*sub.sub, 420 + 4 * a + b).text, "Pad " + juce::String (b + 1));
                }
            EXPECT_EQ (textsOf (*sub.sub), names);
        }
        EXPECT_EQ (textsOf (*entryNamed (menu, "Copy Pad 1 to").sub),
                   juce::StringArray ({ "Pad 2", "Pad 3", "Pad 4" }));
    }

    TEST_F (StageSubmenus, SwapAndCopyCommandsActOnTheStageAndWaitForAPeekToEnd)
    {
        createCells (*processor, { c2r1 });
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        // Pad 1 is emptied so that the swap with Pad 2 can be told from no swap at all.
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 0)
                          {
                              route.main.instances.clear();
                              route.alt.instances.clear();
                          }
                      });
        // The edit above went straight to the routing, so the panel's slot table has to be read
        // again before it can be compared.
        shown.curvePanel().slotClaims().resyncSlotTable();
        // Reads the panel's slot table, not the model, so it notices a command that changes one
        // but leaves the other stale. A missing entry or an empty pad gives an empty string.
        const auto padOneAlgo = [&shown]
        {
            auto* entry = shown.curvePanel().slotClaims().slotEntry (0);
            return entry != nullptr && !entry->main.instances.isEmpty() ? entry->main.instances[0].algoId
                                                                        : juce::String();
        };
        ASSERT_TRUE (padOneAlgo().isEmpty());
        // What Pad 2 holds before the swap; both commands below are traced by this algorithm.
        const auto second = slot::readStageSlots (processor->model().slotRoutingTree(), s)[1].main.instances[0].algoId;

        // While another stage is peeked every pad item is disabled and the ids do nothing.
        processor->history().commitUndoTransaction ("Set up");
        shown.peekStage (c2r1);
        ASSERT_TRUE (shown.getEditorState().peeking());
        const auto peeked = shown.stagePanel().buildPadsMenu (s);
        for (juce::PopupMenu::MenuItemIterator it (peeked, true); it.next();)
            if (!it.getItem().isSectionHeader && !it.getItem().isSeparator)
            {
                EXPECT_FALSE (it.getItem().isEnabled) << it.getItem().text;
            }
        // 401 and 402 are swaps and 421 is a copy from Pad 1 to Pad 2, each of which would work
        // without the peek. 415 and 435 name Pad 4 twice.
        for (const int id : { 401, 402, 415, 421, 435 })
            shown.stagePanel().onStageMenuCommand (s, id);
        EXPECT_EQ (lastStep (*processor), "Set up");
        shown.peekStage (-1);

        // The same id that was ignored during the peek now runs.
        shown.stagePanel().onStageMenuCommand (s, 401);
        EXPECT_EQ (lastStep (*processor), "Swap pads");
        EXPECT_EQ (padOneAlgo(), second) << "the slot table was read again";
        // Pad 2 has received the emptiness of Pad 1, so this was an exchange and not a copy.
        EXPECT_EQ (slot::readStageSlots (processor->model().slotRoutingTree(), s)[1].main.instances.size(), 0);

        // 423 copies Pad 1 to Pad 4. Pad 1 holds the algorithm that came from Pad 2 in the swap,
        // so that is what must arrive.
        shown.stagePanel().onStageMenuCommand (s, 420 + 4 * 0 + 3);
        EXPECT_EQ (lastStep (*processor), "Copy pad");
        EXPECT_EQ (slot::readStageSlots (processor->model().slotRoutingTree(), s)[3].main.instances[0].algoId, second);
        const auto* copied = shown.curvePanel().slotClaims().slotEntry (3);
        ASSERT_NE (copied, nullptr);
        ASSERT_FALSE (copied->main.instances.isEmpty());
        EXPECT_EQ (copied->main.instances[0].algoId, second) << "the slot table was read again";
    }

    //==============================================================================
    // Dispatch

    TEST_F (StageSubmenus, TheStageMenuCarriesTheThreeSubmenusAfterTheCompressor)
    {
        auto& shown = open();
        const auto menu = shown.stagePanel().buildStageMenu (c2r2);
        const auto entries = entriesOf (menu);
        // The place is found by text, so items added above the compressor don't disturb the check.
        // It stays -1 when the text is missing.
        int at = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text == "Compressor...")
                at = (int) i;
        ASSERT_GE (at, 0);
        // Guards the four entries read below, the separator and the three submenus.
        ASSERT_LT ((size_t) at + 4, entries.size());
        EXPECT_TRUE (entries[(size_t) at + 1].separator);
        EXPECT_EQ (entries[(size_t) at + 2].text, "Copy to");
        EXPECT_EQ (entries[(size_t) at + 3].text, "Link");
        EXPECT_EQ (entries[(size_t) at + 4].text, "Pads");
        // Each submenu must list the same texts as its own builder, whose details the tests above
        // cover.
        EXPECT_EQ (textsOf (*entries[(size_t) at + 2].sub), textsOf (shown.stagePanel().buildCopyToMenu (c2r2)));
        EXPECT_EQ (textsOf (*entries[(size_t) at + 3].sub), textsOf (shown.stagePanel().buildLinkMenu (c2r2)));
        EXPECT_EQ (textsOf (*entries[(size_t) at + 4].sub), textsOf (shown.stagePanel().buildPadsMenu (c2r2)));
    }

    TEST_F (StageSubmenus, PartAndRollIdsGoToTheirOwnersBeforeTheTable)
    {
        createCells (*processor, { c2r1 });
        auto& shown = open();
        const int before = undoSteps (*processor).size();
        // An id from 800000 on is the part menu's even when it names no item; none reaches the table.
        shown.stagePanel().onStageMenuCommand (c2r2, 800000 + 100 + c2r1);
        EXPECT_EQ (undoSteps (*processor).size(), before);
        shown.stagePanel().onStageMenuCommand (c2r2, 700032);
        EXPECT_EQ (lastStep (*processor), "Randomize stage");
        // An ordinary id, 180 + c2r1, still reaches the table after the other two. The randomised
        // stage differs from c2r1, so the copy has something to record.
        shown.stagePanel().onStageMenuCommand (c2r2, 100 + 16 * 5 + c2r1);
        EXPECT_EQ (lastStep (*processor), "Copy stage");
    }
} // namespace
} // namespace shaper::test
