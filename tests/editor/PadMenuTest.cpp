/*
 * Builds the pads' popup menus, reads their entries without showing them, and feeds result ids
 * back to the pad panel as if the user had chosen them. Pads 0 to 3 are the warp pads and 6 is the
 * TAME pad. Id 1 copies a pad, 2 pastes it and 3 copies the bank, while ids from 1000 send one pad
 * and ids from 3000 send a whole bank. Effects are checked through pad summaries, the clipboard's
 * source text and the name of the last undo step.
 */
#include "editor/EditorFixture.h"
#include "editor/PadRoutingEdit.h"

#include "parts/PartKinds.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using PadMenu = EditorFixture;

    struct Item
    {
        int id = 0;
        juce::String text;
        bool enabled = false;
    };

    // The item is copied, but sub points into the menu it was read from. It may be followed only
    // while that menu lives and is not reassigned.
    struct Entry
    {
        Item item;
        const juce::PopupMenu* sub = nullptr;
    };

    // Lists one level of a menu in order, leaving out separators and section headers. Submenus are
    // not entered; their pointer is kept, so that a caller can list them in turn.
    std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator && !item.isSectionHeader)
                entries.push_back ({ { item.itemID, item.text, item.isEnabled }, item.subMenu.get() });
        }
        return entries;
    }

    // Takes the first entry with exactly this text. If there is none, the test is marked as failed
    // and the returned entry has a null sub.
    Entry entryNamed (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (const auto& entry : entriesOf (menu))
            if (entry.item.text == text)
                return entry;
        ADD_FAILURE() << "no entry " << text;
        return {};
    }

    // Entries that open a submenu are passed over, so only something that can be chosen matches. A
    // missing id gives a disabled item, which would satisfy a check for a disabled entry; the
    // recorded failure is what reveals it.
    Item itemWithId (const juce::PopupMenu& menu, int id)
    {
        for (const auto& entry : entriesOf (menu))
            if (entry.item.id == id && entry.sub == nullptr)
                return entry.item;
        ADD_FAILURE() << "no item " << id;
        return {};
    }

    // Accepts null and then returns an empty array, so an entry's sub can be passed in directly.
    juce::StringArray textsOf (const juce::PopupMenu* menu)
    {
        juce::StringArray texts;
        if (menu != nullptr)
            for (const auto& entry : entriesOf (*menu))
                texts.add (entry.item.text);
        return texts;
    }

    // The name of the step that undo would take back. A command that does nothing leaves it as it
    // was, which the tests use to prove a refusal.
    juce::String undoName (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    TEST_F (PadMenu, TheHeaderCopyAndPasteFollowThePadFamily)
    {
        auto& shown = open();
        const auto warpMenu = shown.padPanel().buildPadObjectMenu (1);
        // The raw iterator is used because entriesOf drops section headers, and the header is what
        // is checked here. Pad index 1 reads as PAD 2.
        juce::PopupMenu::MenuItemIterator first (warpMenu);
        ASSERT_TRUE (first.next());
        EXPECT_TRUE (first.getItem().isSectionHeader);
        EXPECT_EQ (first.getItem().text,
                   "PAD 2: " + shown.padPanel().padSummary (shown.getEditorState().editedStage(), 1));
        EXPECT_EQ (itemWithId (warpMenu, 2).text, "Paste pad");
        EXPECT_FALSE (itemWithId (warpMenu, 2).enabled) << "nothing copied";

        // Chooses Copy on pad 0. Clipboard 0 holds single pads and remembers where the copy came
        // from.
        shown.padPanel().onPadMenuResult (0, 1);
        const auto source =
            "PAD 1 of c2r2_ (" + shown.padPanel().padSummary (shown.getEditorState().editedStage(), 0) + ")";
        EXPECT_EQ (shown.padPanel().getPadClipboard (0).source, source);
        struct Case
        {
            int pad;
            bool pasteEnabled;
        };
        // Both menus name the copied pad, but only the warp pad may take it; on the TAME pad the
        // entry stays visible and disabled.
        for (const auto& c : { Case{ 6, false }, Case{ 2, true } })
        {
            const auto paste = itemWithId (shown.padPanel().buildPadObjectMenu (c.pad), 2);
            EXPECT_EQ (paste.text, "Paste pad (" + source + ")") << c.pad;
            EXPECT_EQ (paste.enabled, c.pasteEnabled) << c.pad;
        }

        // The TAME copy replaces the warp copy, so the two menus change places: paste is now off
        // for pad 0 and on for pad 6.
        shown.padPanel().onPadMenuResult (6, 1);
        EXPECT_FALSE (itemWithId (shown.padPanel().buildPadObjectMenu (0), 2).enabled) << "a TAME copy on a warp pad";
        EXPECT_TRUE (itemWithId (shown.padPanel().buildPadObjectMenu (6), 2).enabled);

        // With c1r1 peeked, copy and paste are both disabled, although the clipboard still holds a
        // TAME copy.
        shown.peekStage (c1r1);
        for (const int id : { 1, 2 })
            EXPECT_FALSE (itemWithId (shown.padPanel().buildPadObjectMenu (6), id).enabled) << id;
    }

    TEST_F (PadMenu, SendACopyListsTheOtherPadsHereAndAllFourElsewhereAndKeepsTheClipboard)
    {
        // A second stage has to exist, or the submenu would have only the edited stage to offer.
        ASSERT_TRUE (processor->grid().createCell (c2r1));
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        const auto menu = shown.padPanel().buildPadObjectMenu (1);
        const auto send = entryNamed (menu, "Send a copy to");
        ASSERT_NE (send.sub, nullptr);
        const auto stages = entriesOf (*send.sub);
        ASSERT_EQ (stages.size(), 2u);
        EXPECT_EQ (stages[0].item.text, "c2r2_  (this stage)") << "the edited stage first";
        EXPECT_EQ (stages[1].item.text, "c2r1_");
        juce::StringArray here;
        // Pad 1 is missing from the list because the menu belongs to it, and a pad is not offered
        // to itself.
        for (const int pad : { 0, 2, 3 })
            here.add (ui::PadPanel::padHostLabel (pad) + "  (" + shown.padPanel().padSummary (stage, pad) + ")");
        EXPECT_EQ (textsOf (stages[0].sub), here);
        ASSERT_EQ (entriesOf (*stages[1].sub).size(), 4u);
        // Each stage takes a block of eight ids, with the pad as the offset: pad 2 of c2r1 is 1000
        // + 8 * c2r1 + 2, the id sent further down.
        for (int pad = 0; pad < 4; ++pad)
            EXPECT_EQ (entriesOf (*stages[1].sub)[(size_t) pad].item.id, 1000 + 8 * c2r1 + pad);

        // The TAME pad has no other TAME pad on its own stage.
        const auto tameMenu = shown.padPanel().buildPadObjectMenu (6);
        const auto tameSend = entryNamed (tameMenu, "Send a copy to");
        ASSERT_NE (tameSend.sub, nullptr);
        // The TAME submenu names the stage directly, with no level of pads beneath it.
        EXPECT_EQ (textsOf (tameSend.sub), juce::StringArray ("c2r1_"));

        // Sending takes a fresh copy: the clipboard keeps what it held.
        shown.padPanel().onPadMenuResult (3, 1);
        const auto held = shown.padPanel().getPadClipboard (0).source;
        // Empties the main face of pad 1 after the clipboard was filled from pad 3. The send must
        // therefore deliver pad 1 as it is now, and the clipboard must still name pad 3.
        editRoutings (*processor, stage,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 1)
                              route.main.instances.clear();
                      });
        shown.padPanel().onPadMenuResult (1, 1000 + 8 * c2r1 + 2);
        EXPECT_EQ (undoName (*processor), "Send pad to c2r1_");
        EXPECT_EQ (shown.padPanel().padSummary (c2r1, 2), shown.padPanel().padSummary (stage, 1));
        EXPECT_EQ (shown.padPanel().getPadClipboard (0).source, held);
    }

    TEST_F (PadMenu, SendIdsReachTheirStageAndPadAndRefuseOtherKinds)
    {
        ASSERT_TRUE (processor->grid().createCell (c2r1));
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // Shortens the TAME pad of the edited stage so that it differs from the one on c2r1; with
        // equal pads a send would leave no trace in the summaries.
        editRoutings (*processor, stage,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 6)
                              route.main.instances.removeLast();
                      });
        // Closes the preparation under a known name. As long as undo still reads "Set up", no
        // later command has made a step of its own.
        processor->history().commitUndoTransaction ("Set up");
        const auto before = shown.padPanel().padSummary (c2r1, 6);
        ASSERT_NE (before, shown.padPanel().padSummary (stage, 6));

        shown.padPanel().onPadMenuResult (6, 1005);
        EXPECT_EQ (undoName (*processor), "Set up") << "slot 5 is no pad";
        shown.padPanel().onPadMenuResult (0, 1004);
        EXPECT_EQ (undoName (*processor), "Set up") << "a warp pad onto a TAME pad";
        EXPECT_EQ (shown.padPanel().padSummary (c2r1, 6), before);

        // The id just refused for warp pad 0 is accepted from the TAME pad, so the refusal depends
        // on the kind of the source pad as well as on the id.
        shown.padPanel().onPadMenuResult (6, 1004);
        EXPECT_EQ (undoName (*processor), "Send pad to c2r1_");
        EXPECT_EQ (shown.padPanel().padSummary (c2r1, 6), shown.padPanel().padSummary (stage, 6));
    }

    TEST_F (PadMenu, DroppingAPadMovesOntoAnEmptyPadAndSwapsWithAFilledOne)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // Both faces are cleared, since the test needs a pad whose summary reads "empty".
        editRoutings (*processor, stage,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 2)
                          {
                              route.main.instances.clear();
                              route.alt.instances.clear();
                          }
                      });
        const auto first = shown.padPanel().padSummary (stage, 0);
        ASSERT_EQ (shown.padPanel().padSummary (stage, 2), "empty");

        // The target is empty, so this is a move: pad 2 gets the content and pad 0 is left empty.
        shown.padPanel().movePadOnto (stage, 0, 2, false);
        EXPECT_EQ (undoName (*processor), "Move pad");
        EXPECT_EQ (shown.padPanel().padSummary (stage, 2), first);
        EXPECT_EQ (shown.padPanel().padSummary (stage, 0), "empty");

        const auto second = shown.padPanel().padSummary (stage, 1);
        // Pad 2 is now filled, so the same call swaps. Pad 1 receives what came from pad 0 at the
        // start.
        shown.padPanel().movePadOnto (stage, 1, 2, false);
        EXPECT_EQ (undoName (*processor), "Swap pads");
        EXPECT_EQ (shown.padPanel().padSummary (stage, 2), second);
        EXPECT_EQ (shown.padPanel().padSummary (stage, 1), first);

        shown.padPanel().movePadOnto (stage, 1, 1, false);
        shown.padPanel().movePadOnto (stage, 1, 6, false);
        EXPECT_EQ (undoName (*processor), "Swap pads") << "the same pad and the TAME pad do nothing";
    }

    TEST_F (PadMenu, TheBankSubmenusNeedAnotherStageAndABankPastesWhole)
    {
        auto& shown = open();
        juce::PopupMenu menu;
        // Stores the menu in the outer variable before returning an entry, because the entry's sub
        // points into it; a local menu would be gone by then. Every call replaces that menu, so a
        // sub from an earlier call must no longer be followed.
        const auto bankOf = [&shown, &menu] (int pad)
        {
            menu = shown.padPanel().buildPadObjectMenu (pad);
            return entryNamed (menu, "Pad bank");
        };
        ASSERT_NE (bankOf (0).sub, nullptr);
        EXPECT_FALSE (entryNamed (*bankOf (0).sub, "Send pad bank to stage").item.enabled) << "one stage only";
        EXPECT_FALSE (entryNamed (*bankOf (0).sub, "Load pad bank from stage").item.enabled);
        EXPECT_EQ (textsOf (bankOf (0).sub)[1], "Paste pad bank");
        EXPECT_TRUE (entryNamed (shown.padPanel().buildPadObjectMenu (1), "Send a copy to").item.enabled)
            << "the other pads of the edited stage remain";

        // The stage is added while the editor is open. The next bankOf builds a new menu, which
        // has to list it.
        ASSERT_TRUE (processor->grid().createCell (c2r1));
        const auto sendTo = entryNamed (*bankOf (0).sub, "Send pad bank to stage");
        EXPECT_TRUE (sendTo.item.enabled);
        EXPECT_EQ (textsOf (sendTo.sub), juce::StringArray ("c2r1_"));
        EXPECT_EQ (entriesOf (*sendTo.sub)[0].item.id, 3000 + c2r1);

        const int stage = shown.getEditorState().editedStage();
        // Clears the main face of every routing on the edited stage, so that its bank differs from
        // the one on c2r1 before it is sent.
        editRoutings (*processor, stage, [] (slot::Slot& route) { route.main.instances.clear(); });
        shown.padPanel().onPadMenuResult (0, 3000 + c2r1);
        EXPECT_EQ (undoName (*processor), "Send pad bank to c2r1_");
        // A bank is the four warp pads together with the TAME pad.
        for (const int pad : { 0, 1, 2, 3, 6 })
            EXPECT_EQ (shown.padPanel().padSummary (c2r1, pad), shown.padPanel().padSummary (stage, pad)) << pad;

        // Id 3 copies the whole bank into clipboard 1, apart from the single pad in clipboard 0,
        // and the paste entry then names its source.
        shown.padPanel().onPadMenuResult (0, 3);
        EXPECT_EQ (shown.padPanel().getPadClipboard (1).source, "the pads of c2r2_");
        EXPECT_EQ (textsOf (bankOf (0).sub)[1], "Paste pad bank (the pads of c2r2_)");
    }

    TEST_F (PadMenu, AWarpPadsMenuMakesItTheCurrentPadAndTheTameMenuLeavesIt)
    {
        auto& shown = open();
        juce::StringArray captured;
        // The capture receives the texts of a shown menu, so a filled array proves that one was
        // offered. It is emptied between the calls, or the first menu would vouch for the second.
        shown.menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured = texts; });
        ASSERT_EQ (shown.getEditorState().selectedPad(), 0);
        shown.padPanel().showPadObjectMenu (2, {});
        EXPECT_FALSE (captured.isEmpty());
        EXPECT_EQ (shown.getEditorState().selectedPad(), 2);
        EXPECT_EQ (shown.curvePanel().slotClaims().partAddressFor (parts::warpPad).pad, 2)
            << "the pad's part actions go to it";
        captured.clear();
        shown.padPanel().showPadObjectMenu (6, {});
        EXPECT_FALSE (captured.isEmpty());
        EXPECT_EQ (shown.getEditorState().selectedPad(), 2);
        // 9 is no pad, so the call must leave the selection on pad 2.
        shown.padPanel().showPadObjectMenu (9, {});
        EXPECT_EQ (shown.getEditorState().selectedPad(), 2);
    }
} // namespace
} // namespace shaper::test
