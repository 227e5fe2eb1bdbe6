/*
 * Checks how the editor builds its algorithm pages and what their callbacks do to pads, part
 * files, menus and the undo history. The fixture replaces the part actions with fakes that write
 * one line of text, so a test compares what would be loaded or saved, onto which pad and in which
 * order. Loads, saves and menus are posted: they take effect only when deliverPosted() runs, and
 * the tests check both sides of that call.
 */
#include "editor/EditorFixture.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "parts/PartFiles.h"
#include "parts/PartTestFolder.h"
#include "parts/SlotAlgoSummary.h"
#include "support/MessagePump.h"
#include "ui/AlgoPage.h"
#include "ui/AlgoPageTestAccess.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <memory>

namespace shaper::test
{
namespace
{
    // The editor's page builders, with a fresh part library and the part actions recorded instead
    // of applied: the load and save actions are posted and run on a later turn of the loop.
    class AlgoPageWiring : public EditorFixture
    {
    protected:
        // The part folder is made before the editor opens, so the editor starts on an empty
        // library. The fakes come last because they are installed in the opened editor's pages.
        void SetUp() override
        {
            EditorFixture::SetUp();
            folder = std::make_unique<PartTestFolder>();
            open();
            ui::AlgoPages::Actions fakes;
            fakes.applyFile = [this] (const juce::File& file, const parts::Address& target)
            { record ("file " + file.getFileNameWithoutExtension(), target); };
            fakes.applyTree = [this] (const juce::ValueTree& tree, const parts::Address& target)
            { record ("tree " + parts::partName (tree) + " kind " + juce::String (parts::kindOf (tree)), target); };
            fakes.applyBank = [this] (const juce::File& file, const parts::Address& target)
            { record ("bank " + file.getFileNameWithoutExtension(), target); };
            fakes.savePad = [this] (int kind, const parts::Address& target)
            { record ("save kind " + juce::String (kind), target); };
            editor->padPanel().algoPages().setAlgoPageActions (std::move (fakes));
        }

        // The editor goes before the part folder it browses, and both go before the base fixture
        // is torn down.
        void TearDown() override
        {
            editor.reset();
            folder.reset();
            EditorFixture::TearDown();
        }

        // Notes the target pad and the pad selected at the moment the action runs, for example
        // "file Smooth on 6 current 0". It reads the editor, so it must not run after the editor
        // is gone.
        void record (const juce::String& what, const parts::Address& target)
        {
            actions.add (what + " on " + juce::String (target.pad) + " current " +
                         juce::String (editor->getEditorState().selectedPad()));
        }

        // Builds the page of a slot and hands over its ownership. The built component is released
        // only once the cast has succeeded; otherwise it is destroyed here and the result is null,
        // which also covers a slot without a page.
        std::unique_ptr<ui::AlgoPage> page (int slotId)
        {
            auto built = editor->padPanel().algoPages().makeAlgoPage (slotId);
            auto* algoPage = dynamic_cast<ui::AlgoPage*> (built.get());
            if (algoPage != nullptr)
                built.release();
            return std::unique_ptr<ui::AlgoPage> (algoPage);
        }

        // Saves the processor's present content for the given pad as a part file in the temporary
        // library. The assertions leave only this helper when they fail, not the test that called
        // it.
        void savePart (int kind, const juce::String& name, int pad)
        {
            auto target = editor->curvePanel().slotClaims().partAddressFor (kind);
            target.pad = pad;
            const auto tree = parts::capturePartFromProcessor (*processor, kind, target, name, {});
            ASSERT_TRUE (parts::savePartFile (parts::newPartFile (kind, name), tree, nullptr)) << name;
        }

        // The texts of the browser rows in order. Headings and placeholders count as rows, so the
        // row indices used in the tests include them.
        static juce::StringArray rows (const ui::AlgoPage& shown)
        {
            juce::StringArray texts;
            for (const auto& item : shown.state().browserItems)
                texts.add (item.text);
            return texts;
        }

        std::unique_ptr<PartTestFolder> folder;
        juce::StringArray actions;
    };

    TEST_F (AlgoPageWiring, TheTamePageOffersTameOnlyAndBrowsesItsOwnPadsFirst)
    {
        auto tame = page (slot::Slot::tameId);
        ASSERT_NE (tame, nullptr);
        EXPECT_TRUE (tame->caption().startsWith ("TAME ")) << tame->caption();
        EXPECT_EQ (tame->state().categories, (std::vector<int>{ 0, 3 }));
        for (const auto& entry : tame->state().paletteEntries)
        {
            EXPECT_EQ (entry.category, 3);
        }
        ASSERT_TRUE (tame->canBrowse());

        tame->showBrowser (true);
        // Row 0 leads up and row 1 is the heading, so the first saved pad will take row 2, where
        // the placeholder is now.
        EXPECT_EQ (rows (*tame), juce::StringArray ({ "..", "TAME PADS", "No saved pads yet" }));
        EXPECT_EQ (tame->state().browserItems[0].detail, "Up to all pads");

        // A saved TAME pad shows at the next refresh, with its summary, and loads onto TAME.
        savePart (parts::tame, "Smooth", slot::Slot::tameId);
        tame->refreshBrowserIfStale();
        ASSERT_EQ (rows (*tame), juce::StringArray ({ "..", "TAME PADS", "Smooth" }));
        const auto files = parts::listPartFiles (parts::tame);
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (tame->state().browserItems[2].detail, parts::slotAlgoSummary (parts::readPartFile (files[0])));
        // Checked separately because two empty summaries would also be equal.
        EXPECT_NE (tame->state().browserItems[2].detail, "");

        ASSERT_TRUE (tame->loadBrowserItem (2));
        EXPECT_TRUE (actions.isEmpty()) << "posted, not run at once";
        deliverPosted();
        // The TAME slot is the target while pad 0 stays selected.
        EXPECT_EQ (actions, juce::StringArray ("file Smooth on 6 current 0"));

        // An unreadable part file is listed with an empty summary.
        const auto broken =
            parts::partFolder (parts::tame).getChildFile (juce::String ("Broken") + parts::partFileExtension);
        ASSERT_TRUE (broken.replaceWithText ("not a part file"));
        // The file was written directly rather than through savePartFile, so the revision is
        // raised by hand; the refresh rebuilds the rows only when they are stale.
        ++parts::libraryRevision;
        tame->refreshBrowserIfStale();
        // Broken sorts ahead of Smooth, so row 2 is now the unreadable file.
        ASSERT_EQ (rows (*tame), juce::StringArray ({ "..", "TAME PADS", "Broken", "Smooth" }));
        EXPECT_EQ (tame->state().browserItems[2].detail, "");

        // The other folder holds every warp pad and the banks.
        tame->showOtherFolder (true);
        // The TAME part saved above does not appear under PADS, because this folder lists only the
        // warp kinds.
        EXPECT_EQ (rows (*tame),
                   juce::StringArray ({ "TAME", "PADS", "No saved pads yet", "BANKS", "No saved banks yet" }));
        EXPECT_EQ (tame->state().browserItems[0].detail, "Back to TAME pads");
    }

    // Loads a pad, one pad out of a bank and a whole bank, then saves, all on the page of pad
    // index 2. Pads are counted from zero in the code and from one in the captions, so this page
    // is PAD 3.
    TEST_F (AlgoPageWiring, AWarpPadPageLoadsPadsBankPadsAndBanksOntoItsPad)
    {
        savePart (parts::warpPad, "Lead", 0);
        savePart (parts::warpBank, "Set", 0);
        auto pad = page (2);
        ASSERT_NE (pad, nullptr);
        EXPECT_TRUE (pad->caption().startsWith ("PAD 3 ")) << pad->caption();
        EXPECT_TRUE (pad->state().categories.size() > 2);

        pad->showBrowser (true);
        EXPECT_EQ (rows (*pad), juce::StringArray ({ "PADS", "Lead", "BANKS", "Set" })) << "no navigation row";
        EXPECT_EQ (pad->state().browserItems[3].detail, "");

        // Banks are expanded by name. The change shows only after the rows are rebuilt, which puts
        // the four pads of the bank below it as rows 4 to 7.
        shaper::ui::AlgoPageTestAccess::state (*pad).expandedBanks.add ("Set");
        pad->rebuildBrowser();
        ASSERT_EQ (rows (*pad),
                   juce::StringArray ({ "PADS", "Lead", "BANKS", "Set", "PAD 1", "PAD 2", "PAD 3", "PAD 4" }));
        const auto bank = parts::readPartFile (parts::listPartFiles (parts::warpBank)[0]);
        // Row 6 is the third pad of the bank: 6 less the four rows before the pads gives sub-part
        // 2.
        EXPECT_EQ (pad->state().browserItems[6].detail, parts::slotAlgoSummary (parts::extractSubPart (bank, 2)));

        ASSERT_TRUE (pad->loadBrowserItem (1));
        ASSERT_TRUE (pad->loadBrowserItem (6));
        // This index counts banks, not browser rows, so 0 is Set although it stands in row 3.
        pad->ownFolder().loadBank (0);
        pad->onSavePad();
        deliverPosted();
        const juce::String bankPad =
            "tree " + parts::partName (parts::extractSubPart (bank, 2)) + " kind 4 on 2 current 2";
        // All four actions were queued before any ran, so the joined text also checks that they
        // run in the order they were asked for.
        EXPECT_EQ (actions.joinIntoString ("|"),
                   "file Lead on 2 current 2|" + bankPad + "|bank Set on 2 current 2|save kind 4 on 2 current 2");

        // Files gone by the time the load runs: nothing happens.
        actions.clear();
        // Index 5 is past the single saved pad, and 9 is past the four pads of bank 0. The
        // messages are still delivered before the check, so the empty list shows that the loads
        // ran and did nothing.
        pad->ownFolder().loadPad (5);
        pad->ownFolder().loadBankPad (0, 9);
        deliverPosted();
        EXPECT_TRUE (actions.isEmpty());
    }

    TEST_F (AlgoPageWiring, PagesWithoutFoldersAndSlotsWithoutAPage)
    {
        auto bender = page (slot::Slot::benderId);
        ASSERT_NE (bender, nullptr);
        EXPECT_FALSE (bender->canBrowse());
        // A page without folders leaves these callbacks empty, so code that calls them has to test
        // them first.
        EXPECT_FALSE (static_cast<bool> (bender->onSavePad));
        EXPECT_FALSE (static_cast<bool> (bender->partsGeneration));

        // The macro host's page has no folders either; nothing lies past the TAME pad.
        auto macro = page (slot::Slot::macroHostId);
        ASSERT_NE (macro, nullptr);
        EXPECT_FALSE (macro->canBrowse());
        EXPECT_FALSE (static_cast<bool> (macro->onSavePad));
        // Asked of the builder directly, because page() would also return null for a component of
        // another type.
        EXPECT_EQ (editor->padPanel().algoPages().makeAlgoPage (7), nullptr);
        EXPECT_EQ (editor->padPanel().algoPages().makeAlgoPage (-1), nullptr);
    }

    TEST_F (AlgoPageWiring, TheSegmentPageNamesItsSegmentAndTheRingSide)
    {
        auto& curveEditor = editor->curvePanel().area().getCurveEditor();
        // An index of -1 stands for no selected segment, and the builder then returns no page.
        internals (curveEditor).currentSegment() = -1;
        EXPECT_EQ (editor->padPanel().algoPages().makeSegmentAlgoPage(), nullptr) << "no segment selected";

        const int stage = editor->getEditorState().editedStage();
        {
            // The lock covers only the edit of the curve and is released at the end of this block,
            // before the page is built. The inserted node is given its uid under the same lock.
            ShaperAudioProcessor::EditLock lock (*processor);
            auto& curve = processor->model().curveForEdit (stage, 0);
            curve.insertNode (0.3f, 0.2f);
            curve.ensureNodeUids();
        }
        // The index is set first and then published, so the editor has the new selection before
        // the page is built from it.
        internals (curveEditor).currentSegment() = 1;
        curveEditor.publishSegment (1);

        auto built = editor->padPanel().algoPages().makeSegmentAlgoPage();
        auto* segment = dynamic_cast<ui::AlgoPage*> (built.get());
        ASSERT_NE (segment, nullptr);
        // Segment index 1 is shown as segment 2, running from node 2 to node 3. The literal
        // contains UTF-8 bytes beyond ASCII, so it goes through CharPointer_UTF8 instead of the
        // plain character constructor.
        EXPECT_EQ (shaper::ui::AlgoPageTestAccess::title (*segment),
                   juce::String (juce::CharPointer_UTF8 ("SEGMENT 2 PAD \xc2\xb7 node 2 \xe2\x86\x92 3")));
        EXPECT_EQ (shaper::ui::AlgoPageTestAccess::altTitle (*segment),
                   juce::String (juce::CharPointer_UTF8 ("SEGMENT RING \xc2\xb7 every segment")));
        EXPECT_TRUE (segment->state().segmentMode);
        EXPECT_FALSE (segment->canBrowse());
        int free = -1;
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            // The expected count is read from the curve, so the caption is checked against the
            // model; with two free slots it would end in "W 2/4".
            free = processor->model().curveForEdit (stage, 0).freeSegmentSlots();
        }
        EXPECT_TRUE (segment->caption().endsWith ("   W " + juce::String (free) + "/4")) << segment->caption();
        EXPECT_FALSE (static_cast<bool> (segment->onWheelMenu));
    }

    TEST_F (AlgoPageWiring, TheShownAlgorithmBecomesThePadsPreviewAndEditsCommitNamedSteps)
    {
        auto pad = page (1);
        ASSERT_NE (pad, nullptr);
        const auto* gamma = algo::find ("warp.gamma");
        ASSERT_NE (gamma, nullptr);
        // Sets the pending algorithm directly, in place of a choice on the page. The preview
        // changes only when notifyShownAlgo() passes it on, and a null algorithm clears it.
        shaper::ui::AlgoPageTestAccess::state (*pad).pendingAlgo = gamma;
        pad->notifyShownAlgo();
        EXPECT_EQ (editor->padPanel().algoPages().padPreviewId (1), "warp.gamma");
        EXPECT_EQ (editor->padPanel().algoPages().padPreviewId (0), "");
        shaper::ui::AlgoPageTestAccess::state (*pad).pendingAlgo = nullptr;
        pad->notifyShownAlgo();
        EXPECT_EQ (editor->padPanel().algoPages().padPreviewId (1), "");

        // The preview is set once more so that the new page has something to clear; without it the
        // next check would pass on an already empty preview.
        shaper::ui::AlgoPageTestAccess::state (*pad).pendingAlgo = gamma;
        pad->notifyShownAlgo();
        auto again = page (1);
        EXPECT_EQ (editor->padPanel().algoPages().padPreviewId (1), "") << "a new page starts without a preview";

        // PAD 2 carries two algorithms by default; removing one is stored as one named step.
        const auto before = editor->keyRouter().storedPadSlot (1);
        ASSERT_TRUE (before.has_value());
        // Two instances are needed here: the first is removed, and the second is compared with
        // what remains.
        ASSERT_EQ (before->main.instances.size(), 2);
        again->removeAlgorithm (0);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Remove algorithm");
        const auto after = editor->keyRouter().storedPadSlot (1);
        ASSERT_TRUE (after.has_value());
        EXPECT_EQ (after->main.instances.size(), 1);
        // The survivor must be the former second instance, which shows that index 0 was removed
        // and not just that the count fell.
        EXPECT_EQ (after->main.instances.getReference (0).algoId, before->main.instances.getReference (1).algoId);
    }

    TEST_F (AlgoPageWiring, TheWheelMenuIsPostedAndAPostAfterTheEditorClosedDoesNothing)
    {
        // Shared with the capture callback, which holds its own reference, so the list stays valid
        // for as long as the editor keeps the callback.
        auto shownTexts = std::make_shared<juce::StringArray>();
        editor->menus().setMenuCapture ([shownTexts] (const juce::StringArray& texts) { *shownTexts = texts; });
        auto pad = page (1);
        ASSERT_NE (pad, nullptr);

        // PAD 2's SYNC is instance 3.
        pad->onWheelMenu (3, 0);
        EXPECT_TRUE (shownTexts->isEmpty());
        deliverPosted();
        EXPECT_EQ (shownTexts->size(), 3);

        shownTexts->clear();
        pad->onWheelMenu (3, 0);
        pad.reset();
        // The menu request is still queued when the page and then the editor are destroyed.
        // Delivering it afterwards must find the editor gone and open nothing. TearDown resets the
        // editor again, which does nothing on an empty pointer.
        editor.reset();
        deliverPosted();
        EXPECT_TRUE (shownTexts->isEmpty());
    }
} // namespace
} // namespace shaper::test
