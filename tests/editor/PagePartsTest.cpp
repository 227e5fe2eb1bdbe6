/*
 * Saves parts from the running processor, applies them to another pad of the edited stage and
 * compares pad summaries to see where they landed. The fixture opens an editor on a fresh preset
 * folder, and save() writes the part file that the tests then read back, load through the fourth
 * pad's page or hand to the preset bar. Pad indices count from zero, so pad two is index 1 and pad
 * four is index 3.
 */
#include "editor/EditorFixture.h"

#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"
#include "ui/AlgoPage.h"

namespace shaper::test
{
namespace
{
    // What a load from the algorithm page runs on the editor, on real part files in a fresh
    // preset folder: the page's pad made the selected pad, then the part applied at that pad's
    // address.
    class PageParts : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            setDisplayArea ({}); // no notice windows
            folder = makeFreshTempFolder ("page-parts");
            // Set before open(), so the editor starts with the fresh folder as its preset folder.
            settings::setString ("presetFolder", folder.getFullPathName());
            open();
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            folder.deleteRecursively();
        }

        int stage() const { return editor->getEditorState().editedStage(); }
        // Counts the steps that undo could still take back, so an expected 1 means the load went
        // in as a single step.
        int undoSteps() const { return processor->history().undoManager().getUndoDescriptions().size(); }

        juce::File save (int kind, const juce::String& name, int pad = 0)
        {
            parts::Address address;
            address.stage = stage();
            address.pad = pad;
            const auto part = parts::capturePartFromProcessor (*processor, kind, address, name, {});
            const auto file = parts::newPartFile (kind, name);
            // EXPECT_TRUE records a failed write but does not stop, so the file is returned either
            // way.
            EXPECT_TRUE (parts::savePartFile (file, part, nullptr));
            return file;
        }

        juce::File folder;
    };

    TEST_F (PageParts, PadTwoOfASavedBankLoadedOntoPadFourLandsThereAndSelectsIt)
    {
        // Read before the load, because pad index 3 is overwritten and the live state is compared
        // with these summaries afterwards.
        const auto padTwo = editor->padPanel().padSummary (stage(), 1);
        const auto padOne = editor->padPanel().padSummary (stage(), 0);
        ASSERT_NE (editor->padPanel().padSummary (stage(), 3), padTwo) << "the pads must differ to show the load";
        const auto bank = parts::readPartFile (save (parts::warpBank, "Bank"));
        ASSERT_EQ (parts::subPartCount (bank), 4);

        // The address follows the selection, so the pad is selected before partAddressFor is
        // asked; the answer is then pad 3 of the edited stage.
        editor->getEditorState().setSelectedPad (3);
        const auto target = editor->curvePanel().slotClaims().partAddressFor (parts::warpPad);
        EXPECT_EQ (target.pad, 3);
        EXPECT_EQ (target.stage, stage());
        editor->presetBar().applyPartTree (parts::extractSubPart (bank, 1), target);
        EXPECT_EQ (editor->padPanel().padSummary (stage(), 3), padTwo);
        EXPECT_EQ (editor->getEditorState().selectedPad(), 3);
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (editor->padPanel().padSummary (stage(), 0), padOne) << "the other pads stay";
    }

    TEST_F (PageParts, TheFourthPadsPageLoadsPadTwoOfASavedBankOntoItAndSelectsIt)
    {
        const auto padTwo = editor->padPanel().padSummary (stage(), 1);
        const auto padOne = editor->padPanel().padSummary (stage(), 0);
        ASSERT_NE (editor->padPanel().padSummary (stage(), 3), padTwo) << "the pads must differ to show the load";
        save (parts::warpBank, "Bank");
        ASSERT_EQ (editor->getEditorState().selectedPad(), 0);

        // The page is built for index 3 while pad 0 is still selected, so a selection of 3 at the
        // end can only come from the load.
        auto built = editor->padPanel().algoPages().makeAlgoPage (3);
        auto* page = dynamic_cast<ui::AlgoPage*> (built.get());
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (static_cast<bool> (page->ownFolder().loadBankPad));
        page->ownFolder().loadBankPad (0, 1);
        EXPECT_EQ (undoSteps(), 0) << "posted, not run at once";
        // Runs the posted load; until this call the history is still empty.
        deliverPosted();
        EXPECT_EQ (editor->getEditorState().selectedPad(), 3);
        EXPECT_EQ (editor->padPanel().padSummary (stage(), 3), padTwo);
        EXPECT_EQ (editor->padPanel().padSummary (stage(), 0), padOne) << "the other pads stay";
        EXPECT_EQ (undoSteps(), 1);
    }

    TEST_F (PageParts, ASavedPadLoadedOntoAnotherPadLandsThere)
    {
        const auto padOne = editor->padPanel().padSummary (stage(), 0);
        ASSERT_NE (editor->padPanel().padSummary (stage(), 2), padOne);
        const auto file = save (parts::warpPad, "First", 0);

        editor->getEditorState().setSelectedPad (2);
        editor->presetBar().applyPartFile (file, editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
        EXPECT_EQ (editor->padPanel().padSummary (stage(), 2), padOne);
        EXPECT_EQ (undoSteps(), 1);
    }

} // namespace
} // namespace shaper::test
