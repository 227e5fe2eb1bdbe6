/*
 * Checks the randomizer's popup commands: which items each scope's menu offers, and what running
 * an id does to the holds, the history and the generator. An id is 700000 plus 16 times the scope
 * plus an offset, so 700018 is scope 1, offset 2, Back. The tests run ids through runRollCommand,
 * then read the result from the randomizer or rebuild the menu with rollItems to see which items
 * are enabled or ticked.
 */
#include "editor/EditorFixture.h"

#include <cstdint>
#include <vector>

namespace shaper::test
{
namespace
{
    using RollCommand = EditorFixture;

    struct Item
    {
        int id;
        juce::String text;
        bool enabled;
        bool ticked;
    };

    // Fills a new menu on each call, so the enabled and ticked flags are those of the moment. They
    // are copied into Item because the menu is destroyed on return.
    std::vector<Item> rollItems (ShaperAudioProcessorEditor& editor, int scope, int stage, int pad)
    {
        juce::PopupMenu menu;
        editor.padPanel().addRollItems (menu, scope, stage, pad);
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return items;
    }

    /** One step of a 48-bit linear congruential generator. */
    std::uint64_t lcgStep (std::uint64_t state)
    {
        // The product may wrap at 64 bits, but the mask keeps only the low 48, which wrapping
        // leaves exact.
        return (state * 0x5DEECE66DULL + 11) & ((std::uint64_t{ 1 } << 48) - 1);
    }

    TEST_F (RollCommand, EachScopeOffersItsItemsUnderItsIds)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        struct Case
        {
            int scope;
            std::vector<std::pair<int, const char*>> items;
        };
        const Case cases[] = {
            { 0, { { 700002, "Back" }, { 700003, "Forward" }, { 700004, "Hold this curve (rolls skip it)" } } },
            { 1,
              { { 700016, "Randomize this pad" },
                { 700017, "Randomize this pad + new algorithms" },
                { 700018, "Back" },
                { 700019, "Forward" },
                { 700020, "Hold this pad (rolls skip it)" } } },
            { 2,
              { { 700032, "Randomize stage" },
                { 700033, "Randomize stage + new algorithms" },
                { 700034, "Back" },
                { 700035, "Forward" } } },
            { 3,
              { { 700048, "Randomize all stages" },
                { 700049, "Randomize all stages + new algorithms" },
                { 700050, "Back (all stages)" },
                { 700051, "Forward (all stages)" } } },
        };
        for (const auto& c : cases)
        {
            const auto items = rollItems (shown, c.scope, stage, 0);
            // Ends the test on a size mismatch, since the loop indexes both lists with the same i.
            ASSERT_EQ (items.size(), c.items.size()) << c.scope;
            for (size_t i = 0; i < items.size(); ++i)
            {
                EXPECT_EQ (items[i].id, c.items[i].first) << c.scope;
                EXPECT_EQ (items[i].text, c.items[i].second) << c.scope;
                // 700000 is a multiple of 16, so the remainder is the offset within the scope: 2
                // is Back, 3 is Forward.
                const bool history = items[i].id % 16 == 2 || items[i].id % 16 == 3;
                EXPECT_EQ (items[i].enabled, !history) << items[i].id << ": no history yet";
            }
        }
    }

    TEST_F (RollCommand, HoldsFlipTheirBitAndTheStageScopesHaveNone)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        auto& randomizer = processor->editorSide().randomizer();

        EXPECT_TRUE (shown.padPanel().runRollCommand (700004, stage, -1));
        EXPECT_TRUE (randomizer.isCurveHeld (stage, 0));
        EXPECT_TRUE (shown.padPanel().runRollCommand (700004, stage, -1));
        EXPECT_FALSE (randomizer.isCurveHeld (stage, 0)) << "twice leaves the hold as it was";

        struct Case
        {
            int pad;
            int bit;
        };
        // Pad numbers are mapped to a bit, not clamped: 6 gives bit 4 but 9 gives bit 3, and -1
        // gives bit 0. The stage shifts the result by five, so pad 6 on stage 2 flips bit 5 * 2 +
        // 4 = 14.
        for (const auto& c : { Case{ 6, 4 }, Case{ 1, 1 }, Case{ -1, 0 }, Case{ 9, 3 } })
        {
            const auto before = randomizer.holds().pads;
            EXPECT_TRUE (shown.padPanel().runRollCommand (700020, stage, c.pad));
            // The exclusive or leaves just the bits that changed, so this also fails if a second
            // hold moved along.
            EXPECT_EQ (randomizer.holds().pads ^ before, std::uint64_t{ 1 } << (5 * stage + c.bit)) << c.pad;
            const auto ticked = rollItems (shown, 1, stage, c.pad).back();
            EXPECT_TRUE (ticked.ticked) << c.pad;
            // Flips the bit back, which the checks for zero holds after this loop rely on.
            shown.padPanel().runRollCommand (700020, stage, c.pad);
        }

        const auto undo = processor->history().undoManager().getUndoDescription();
        // Offset 4 in scopes 2 and 3 (700000 + 32 + 4 and 700000 + 48 + 4). The ids are accepted
        // and return true, yet set no hold and leave the undo description alone.
        for (const int id : { 700036, 700052 })
        {
            EXPECT_TRUE (shown.padPanel().runRollCommand (id, stage, 0)) << id;
            EXPECT_EQ (randomizer.holds().pads, 0u) << id;
            EXPECT_EQ (randomizer.holds().curves, 0u) << id;
        }
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), undo);
        // 700064 would be scope 4 and 699999 lies just below the first id; both are refused.
        EXPECT_FALSE (shown.padPanel().runRollCommand (700064, stage, 0));
        EXPECT_FALSE (shown.padPanel().runRollCommand (699999, stage, 0));
    }

    TEST_F (RollCommand, ASeedTakesTwoGeneratorStepsAndEachRollDrawsItsOwn)
    {
        auto& shown = open();
        auto& generator = processor->editorSide().randomizer().rollGenerator();
        const std::uint64_t start = 0x123456789ULL;
        generator.setSeed ((juce::int64) start);

        const auto s1 = lcgStep (start);
        const auto s2 = lcgStep (s1);
        // Each step yields the top 32 bits of its 48-bit state. The first step fills the seed's
        // high half and the second its low half, so swapping the draws would change the seed.
        EXPECT_EQ (shown.padPanel().drawRollSeed(), (s1 >> 16) << 32 | (s2 >> 16));
        EXPECT_EQ ((std::uint64_t) generator.getSeed(), s2);

        // A pad roll draws one seed (two steps); two rolls give two snapshots.
        const int stage = shown.getEditorState().editedStage();
        const auto target = shown.padPanel().rollTarget (1, 0, stage, 0);
        generator.setSeed ((juce::int64) start);
        EXPECT_TRUE (shown.padPanel().runRollCommand (700016, stage, 0));
        EXPECT_EQ ((std::uint64_t) generator.getSeed(), s2);
        const auto afterOne = processor->editorSide().randomizer().historyInfo (target);
        EXPECT_TRUE (shown.padPanel().runRollCommand (700016, stage, 0));
        // The second roll goes on from s2, so the generator is now four steps past start.
        EXPECT_EQ ((std::uint64_t) generator.getSeed(), lcgStep (lcgStep (s2)));
        const auto afterTwo = processor->editorSide().randomizer().historyInfo (target);
        EXPECT_GE (afterOne.count, 1);
        EXPECT_EQ (afterTwo.count, afterOne.count + 1) << "the second seed rolled new values";

        // Positions 2 and 3 in scope 1's list are Back and Forward, in the order the first test
        // fixes.
        EXPECT_TRUE (rollItems (shown, 1, stage, 0)[2].enabled) << "back has a snapshot to go to";
        EXPECT_TRUE (shown.padPanel().runRollCommand (700018, stage, 0));
        EXPECT_EQ (processor->editorSide().randomizer().historyInfo (target).index, afterTwo.index - 1);
        EXPECT_TRUE (rollItems (shown, 1, stage, 0)[3].enabled) << "forward again";
    }

    TEST_F (RollCommand, WhilePeekedOnlyTheHoldsStayEnabled)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // Rolls first so that Back has a snapshot; without one it would be disabled anyway and the
        // check on peeking would prove less.
        shown.padPanel().runRollCommand (700016, stage, 0);
        shown.peekStage (c1r1);
        ASSERT_GE (shown.getEditorState().peekedStage(), 0);
        for (const int scope : { 0, 1, 2, 3 })
            for (const auto& item : rollItems (shown, scope, stage, 0))
                EXPECT_EQ (item.enabled, item.id % 16 == 4) << item.id;
    }
} // namespace
} // namespace shaper::test
