#include "editor/EditorFixture.h"

#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"

namespace shaper::test
{
namespace
{
    // An editor whose part library lies in a fresh preset folder.
    class PageParts : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // No display area: the editor's notices open no window here (the desktop tests show them).
            setDisplayArea ({});
            folder = makeFreshTempFolder ("page-parts");
            settings::setString ("presetFolder", folder.getFullPathName());
            open();
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            folder.deleteRecursively();
        }

        int stage() const { return editor->getEditedStage(); }

        juce::File save (int kind, const juce::String& name, int pad = 0)
        {
            parts::Address address;
            address.stage = stage();
            address.pad = kind == parts::tame ? 6 : pad;
            const auto part = parts::capturePartFromProcessor (*processor, kind, address, name, {});
            const auto file = parts::newPartFile (kind, name);
            EXPECT_TRUE (parts::savePartFile (file, part, nullptr));
            return file;
        }

        juce::File folder;
    };

    TEST_F (PageParts, TheListsNameTheFilesAndABanksPads)
    {
        save (parts::warpPad, "Beta");
        save (parts::warpPad, "alpha");
        save (parts::tame, "Smooth");
        save (parts::warpBank, "Bank");

        const auto pads = editor->savedParts (parts::warpPad);
        ASSERT_EQ (pads.size(), 2u);
        EXPECT_EQ (pads[0].name, "alpha");
        EXPECT_EQ (pads[1].name, "Beta");
        EXPECT_EQ (parts::kindOf (pads[0].part), parts::warpPad);
        const auto tames = editor->savedParts (parts::tame);
        ASSERT_EQ (tames.size(), 1u);
        EXPECT_EQ (tames[0].name, "Smooth");

        const auto bankPads = editor->savedBankPads (0);
        ASSERT_EQ (bankPads.size(), 4u);
        for (int pad = 0; pad < 4; ++pad)
        {
            EXPECT_EQ (bankPads[(size_t) pad].name, "PAD " + juce::String (pad + 1));
            EXPECT_EQ (parts::kindOf (bankPads[(size_t) pad].part), parts::warpPad);
        }
        EXPECT_TRUE (editor->savedBankPads (1).empty());
        EXPECT_TRUE (editor->savedBankPads (-1).empty());
    }

    TEST_F (PageParts, PadTwoOfABankLoadedOntoPadFourLandsThereAndSelectsIt)
    {
        const auto padTwo = editor->padSummary (stage(), 1);
        ASSERT_NE (editor->padSummary (stage(), 3), padTwo) << "the pads must differ to show the move";
        save (parts::warpBank, "Bank");
        const auto stepsBefore = processor->history().undoManager().getUndoDescriptions().size();

        editor->applySavedBankPad (3, 0, 1);
        EXPECT_NE (editor->getSelectedPad(), 3) << "the action runs later";
        deliverPosted();
        EXPECT_EQ (editor->padSummary (stage(), 3), padTwo);
        EXPECT_EQ (editor->getSelectedPad(), 3);
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), stepsBefore + 1);

        // Indices beyond the lists do nothing.
        for (const auto& late : { std::function<void()> ([this] { editor->applySavedBankPad (0, 1, 0); }),
                                  std::function<void()> ([this] { editor->applySavedPart (0, parts::warpPad, 0); }),
                                  std::function<void()> ([this] { editor->loadSavedBank (3); }) })
        {
            late();
            deliverPosted();
        }
        EXPECT_EQ (editor->getSelectedPad(), 3);
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), stepsBefore + 1);
    }

    TEST_F (PageParts, ASavedPadAppliesToThePagesPadAndAnActionAfterTheEditorClosedDoesNothing)
    {
        const auto padOne = editor->padSummary (stage(), 0);
        ASSERT_NE (editor->padSummary (stage(), 2), padOne);
        save (parts::warpPad, "First", 0);

        editor->applySavedPart (2, parts::warpPad, 0);
        deliverPosted();
        EXPECT_EQ (editor->padSummary (stage(), 2), padOne);
        EXPECT_EQ (editor->getSelectedPad(), 2);

        const auto steps = processor->history().undoManager().getUndoDescriptions().size();
        editor->applySavedPart (1, parts::warpPad, 0);
        editor.reset();
        deliverPosted();
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), steps);
    }

} // namespace
} // namespace shaper::test
