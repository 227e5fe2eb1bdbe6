/*
 * Builds the stage context menu and checks its texts, ids, ticks and enabled states, then sends
 * ids to the command handler and checks what they change. The texts and states are fixed when a
 * menu is built, so the tests build a new one after each change of state. Commands that alter the
 * grid or its parameters are judged by the name of the newest undo step, while colours are written
 * straight to the UI properties and must leave that name alone. The colour picker lives in a
 * call-out box that closes asynchronously, so its tests deliver messages until the content is gone
 * before they check what was stored.
 */
#include "ColourPopupProbe.h"
#include "editor/EditorFixture.h"
#include "editor/MenuItemTexts.h"
#include "support/FreshTempFolder.h"
#include "ui/DefaultStageColour.h"
#include "ui/StageColourPopupContent.h"

#include <cstdint>

namespace shaper::test
{
namespace
{
    using StageMenu = EditorFixture;
    using Content = ui::StageColourPopupContent;

    // Copies of one item's properties, so the result stays valid after the menu it came from,
    // often a temporary, is destroyed.
    struct ItemState
    {
        bool found = false;
        bool enabled = false;
        bool ticked = false;
        juce::Colour colour;
    };

    // Walks the menu and, through the iterator's true argument, its submenus as well, and returns
    // the first match.
    ItemState itemWithId (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            // An entry that opens a submenu is passed over even if its id matches, as only an
            // entry that can be chosen itself counts.
            if (item.itemID == id && item.subMenu == nullptr)
                return { true, item.isEnabled, item.isTicked, item.colour };
        }
        // An absent item also reads as not enabled and not ticked, so a test for false must make
        // sure by other means that the item is there.
        return {};
    }

    // Gives the name of the step that the next undo would take back, which is the newest one
    // committed.
    juce::String undoName (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    TEST_F (StageMenu, APresentCellOffersNoCreateAndTheCaptureGetsTheSameTexts)
    {
        // An empty folder of its own keeps the list at its "none saved" text, whatever parts the
        // machine running the test holds.
        const auto library = test::makeFreshTempFolder ("stage-menu"); // no stage parts saved
        settings::setString ("presetFolder", library.getFullPathName());
        auto& shown = open();
        ASSERT_TRUE (processor->grid().cellExists (c2r2));
        ASSERT_FALSE (processor->grid().cellExists (c1r1));
        const juce::StringArray colours{
            "Colour", "Red",    "Orange", "Yellow",         "Green",           "Teal",
            "Blue",   "Violet", "Pink",   "Default colour", "More colours...", "Compressor..."
        };
        // The copy, link and pad submenus, whose own texts their tests pin.
        const auto submenus = [&shown] (int stage)
        {
            // The flat list puts a submenu's entries straight after the entry that opens it, so
            // the expected texts are assembled in the same order.
            juce::StringArray texts{ "Copy to" };
            texts.addArray (menuItemTexts (shown.stagePanel().buildCopyToMenu (stage)));
            texts.add ("Link");
            texts.addArray (menuItemTexts (shown.stagePanel().buildLinkMenu (stage)));
            texts.add ("Pads");
            texts.addArray (menuItemTexts (shown.stagePanel().buildPadsMenu (stage)));
            return texts;
        };
        const juce::StringArray tail{ "Save stage part...",
                                      "Apply stage part",
                                      "(no stage parts saved yet)",
                                      "Randomize stage",
                                      "Randomize stage",
                                      "Randomize stage + new algorithms",
                                      "Back",
                                      "Forward",
                                      "Randomize all stages",
                                      "Randomize all stages + new algorithms",
                                      "Back (all stages)",
                                      "Forward (all stages)" };
        const juce::StringArray upper{ "Reset stage", "Delete", "Split column into 2 bands",
                                       "Split column into 3 bands" };
        juce::StringArray present (upper);
        present.addArray (colours);
        present.addArray (submenus (c2r2));
        present.addArray (tail);
        // An absent cell gets Create in front and still lists everything a present one does, Reset
        // and Delete included.
        juce::StringArray absent{ "Create" };
        absent.addArray (upper);
        absent.addArray (colours);
        absent.addArray (submenus (c1r1));
        absent.addArray (tail);

        std::vector<juce::StringArray> captured;
        shown.menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        shown.stagePanel().showStageContextMenu (c2r2, false);
        shown.stagePanel().showStageContextMenu (c1r1, true);
        shown.stagePanel().showStageContextMenu (12, false);
        // An ASSERT, because the lines below index the first two entries. The third call, for 12,
        // must have added none.
        ASSERT_EQ (captured.size(), 2u) << "no menu for a number that is no stage";
        EXPECT_EQ (captured[0], present);
        EXPECT_EQ (captured[1], absent);
        // The capture and the builder must agree, so that tests which only build a menu also speak
        // for the one that is shown.
        EXPECT_EQ (captured[1], menuItemTexts (shown.stagePanel().buildStageMenu (c1r1)));
        // 323 is the id that creates the cell when it is sent as a command, so it may only be
        // found while the cell is absent.
        EXPECT_TRUE (itemWithId (shown.stagePanel().buildStageMenu (c1r1), 323).found);
        EXPECT_FALSE (itemWithId (shown.stagePanel().buildStageMenu (c2r2), 323).found);
        EXPECT_TRUE (itemWithId (shown.stagePanel().buildStageMenu (c2r2), 800000).found)
            << "the stage part entries restart";
        library.deleteRecursively();
    }

    TEST_F (StageMenu, TheBandItemsFollowTheColumnsBandCount)
    {
        auto& shown = open();
        struct Row
        {
            int bands;
            juce::StringArray items;
        };
        // The rows must run upwards in band count: the loop below can only add bands, and the
        // column keeps its bands from one row to the next.
        const Row rows[]{ { 1, { "Split column into 2 bands", "Split column into 3 bands" } },
                          { 2, { "Unsplit column", "Add third band" } },
                          { 3, { "Unsplit column" } } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.bands);
            while (shown.stagePanel().stageBinding().columnBandCount (2) < row.bands)
                shown.stagePanel().stageBinding().addBandAndSelect (c2r2);
            ASSERT_EQ (shown.stagePanel().stageBinding().columnBandCount (2), row.bands);
            auto texts = menuItemTexts (shown.stagePanel().buildStageMenu (c2r2));
            // Cuts out what stands between Delete and Colour. With one band Delete is at 1 and
            // Colour at 4, which leaves items 2 and 3. indexOf gives -1 for a missing text:
            // without Delete the cut would start at 0, without Colour it would be empty, and
            // either way the comparison fails.
            const int start = texts.indexOf ("Delete") + 1;
            const int end = texts.indexOf ("Colour");
            juce::StringArray between;
            for (int i = start; i < end; ++i)
                between.add (texts[i]);
            EXPECT_EQ (between, row.items);
        }
    }

    TEST_F (StageMenu, TheColourItemsTickTheStagesColour)
    {
        auto& shown = open();
        struct Row
        {
            std::uint32_t word;
            int ticked; // -1 none of the named ones
            bool defaultTicked;
            bool defaultEnabled;
        };
        // Three cases: no colour stored ticks the default entry and disables it, as there is
        // nothing to clear. A stored palette colour ticks its own entry, here Blue at 300 + 5. Any
        // other colour ticks neither, but can still be cleared.
        const Row rows[]{ { 0, -1, true, false }, { 0xff4a8dff, 305, false, true }, { 0xff123456, -1, false, true } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << std::hex << row.word);
            processor->editorSide().uiProperties().stageColours[c3r1] = row.word;
            const auto menu = shown.stagePanel().buildStageMenu (c3r1);
            for (int id = 300; id <= 307; ++id)
            {
                const auto item = itemWithId (menu, id);
                // An ASSERT, because a missing item reads as unticked and would pass the next
                // check for the ids that should not be ticked.
                ASSERT_TRUE (item.found) << id;
                EXPECT_EQ (item.ticked, id == row.ticked) << id;
                EXPECT_TRUE (item.enabled) << id;
            }
            EXPECT_EQ (itemWithId (menu, 300).colour.getARGB(), 0xffe0574fu) << "drawn in its colour";
            EXPECT_EQ (itemWithId (menu, 307).colour.getARGB(), 0xffff6fb5u);
            const auto fallback = itemWithId (menu, 320);
            EXPECT_EQ (fallback.ticked, row.defaultTicked);
            EXPECT_EQ (fallback.enabled, row.defaultEnabled);
        }
    }

    TEST_F (StageMenu, TheColourIdsSetTheColourWordWithoutAnUndoStep)
    {
        auto& shown = open();
        const auto before = undoName (*processor);
        // A reference to the stored word itself, so each command's effect is seen without fetching
        // it again.
        auto& word = processor->editorSide().uiProperties().stageColours[c4r3];
        struct Row
        {
            int id;
            std::uint32_t word;
        };
        // 320 clears what 306 stored. Then 0 and 308, which name no colour entry, must leave the
        // cleared word at 0.
        for (const auto& row : { Row{ 300, 0xffe0574f }, Row{ 302, 0xfff2d04b }, Row{ 306, 0xffb478ff }, Row{ 320, 0 },
                                 Row{ 0, 0 }, Row{ 308, 0 } })
        {
            shown.stagePanel().onStageMenuCommand (c4r3, row.id);
            EXPECT_EQ (word, row.word) << row.id;
        }
        EXPECT_EQ (undoName (*processor), before);
        EXPECT_EQ (shown.stagePanel().stageColour (c4r3), ui::defaultStageColour (c4r3));
    }

    TEST_F (StageMenu, CreateResetAndDeleteAreNamedStepsAndResetKeepsTheEditedStage)
    {
        auto& shown = open();
        ASSERT_EQ (shown.getEditorState().editedStage(), c2r2);
        shown.stagePanel().onStageMenuCommand (c1r1, 323);
        EXPECT_TRUE (processor->grid().cellExists (c1r1));
        EXPECT_EQ (undoName (*processor), "Create cell");

        auto* drive = processor->parameters().getParameter (stagePrefixString (c1r1) + "drive");
        ASSERT_NE (drive, nullptr);
        // Moves the drive at least 0.4 away from its default, whatever that is: a default of 0.7
        // gives 0.1, one of 0.2 gives 0.9. Otherwise the check after the reset could pass without
        // the reset doing anything.
        drive->setValueNotifyingHost (drive->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
        // Closes the drive change as a step of its own, so the name read after the reset can only
        // come from the reset.
        processor->history().commitUndoTransaction ("Drive");
        shown.stagePanel().onStageMenuCommand (c1r1, 1);
        EXPECT_EQ (drive->getValue(), drive->getDefaultValue());
        EXPECT_EQ (undoName (*processor), "Reset stage");
        EXPECT_EQ (shown.getEditorState().editedStage(), c2r2) << "the menu's reset leaves the edited stage";

        shown.stagePanel().onStageMenuCommand (c1r1, 2);
        EXPECT_FALSE (processor->grid().cellExists (c1r1));
        EXPECT_EQ (undoName (*processor), "Delete " + stageDisplayName (c1r1));
    }

    TEST_F (StageMenu, SplittingIntoThreeAndUnsplittingAreOneStepEach)
    {
        auto& shown = open();
        // Selects a stage outside column 3, so that finding the edited stage in that column
        // afterwards proves that the command moved it.
        shown.selectStage (c1r1);
        shown.stagePanel().onStageMenuCommand (c3r2, 324);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3);
        EXPECT_EQ (stageColumnDigit (shown.getEditorState().editedStage()), 3) << "the column's stage is edited";
        EXPECT_EQ (undoName (*processor), "Change bands");
        // A single undo has to go from three bands to one. Had each split been its own step, the
        // count would stop at 2.
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 1) << "both splits went with one undo";
        // Redo brings back the three bands that the unsplit below starts from.
        ASSERT_TRUE (processor->history().redo());
        ASSERT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3);

        // Moves the edited stage out of the column again, for the same reason as before the split.
        shown.selectStage (c1r1);
        shown.stagePanel().onStageMenuCommand (c3r1, 321);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 1);
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r1);
        EXPECT_EQ (undoName (*processor), "Change bands");
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3) << "both removals went with one undo";

        shown.stagePanel().onStageMenuCommand (c3r1, 322);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 3) << "no fourth band";
        // Takes the column back to one band. The command sent next then gives 2, which shows that
        // 322 adds a single band and does not set the count to three.
        shown.stagePanel().removeBandSplits (3);
        shown.stagePanel().onStageMenuCommand (c3r1, 322);
        EXPECT_EQ (shown.stagePanel().stageBinding().columnBandCount (3), 2);
    }

    TEST_F (StageMenu, TheRandomiserItemsWaitForAPeekAndFollowTheHistory)
    {
        auto& shown = open();
        const int ids[]{ 700032, 700033, 700034, 700035, 700048, 700049, 700050, 700051 };
        // Builds the menu again on each call, since a menu built before a roll or a peek would
        // still show the old states.
        const auto enabled = [&shown] (int id)
        { return itemWithId (shown.stagePanel().buildStageMenu (c2r2), id).enabled; };
        // These two must be true at first. They also show that the ids exist, which the false
        // checks below cannot tell.
        EXPECT_TRUE (enabled (700032));
        EXPECT_TRUE (enabled (700048));
        EXPECT_FALSE (enabled (700034)) << "no history yet";
        EXPECT_FALSE (enabled (700035));

        shown.stagePanel().onStageMenuCommand (c2r2, 700032);
        EXPECT_TRUE (enabled (700034)) << "the roll left an entry to go back to";
        EXPECT_FALSE (enabled (700035)) << "nothing ahead of the newest entry";

        shown.peekStage (c3r1);
        ASSERT_TRUE (shown.getEditorState().peeking());
        // 700034 was enabled just before the peek, so here the peek alone switches it off.
        for (const int id : ids)
            EXPECT_FALSE (enabled (id)) << id;
    }

    TEST_F (StageMenu, ThePickerShowsLiveAndClosedUnchangedStoresNothing)
    {
        auto& shown = open();
        // A reference to the tree held by the processor, so the checks after the second picker see
        // what was written since.
        auto& prefs = processor->editorSide().uiPreferencesTree();
        auto& word = processor->editorSide().uiProperties().stageColours[c3r2];
        shown.stagePanel().onStageMenuCommand (c3r2, 325);
        // A SafePointer turns null when the component is deleted, and that is how deliverUntilGone
        // can tell that the box has really closed.
        juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
        ASSERT_NE (content, nullptr);
        // The content keeps 0 for "no own colour" while the pane shows the default. If the two
        // were mixed up, closing untouched would store the default as the stage's own colour.
        EXPECT_EQ (content->getColour(), 0u);
        EXPECT_EQ (content->getPane().getColour(), ui::defaultStageColour (c3r2)) << "starts at the position colour";
        openCallOutBox (shown)->dismiss();
        // dismiss only asks the box to close, so messages must be delivered before the stored
        // values mean anything.
        EXPECT_TRUE (deliverUntilGone (content));
        EXPECT_EQ (word, 0u);
        EXPECT_FALSE (prefs.isValid() && prefs.hasProperty ("recentColours"));

        // Gives another stage a colour before the picker opens. Swatch 0 then hands that same word
        // to c3r2.
        processor->editorSide().uiProperties().stageColours[c1r1] = 0xff4a8dff;
        shown.stagePanel().openStageColourPicker (c3r2);
        content = colourContentOf (openCallOutBox (shown));
        ASSERT_NE (content, nullptr);
        content->selectSwatch (0);
        EXPECT_EQ (word, 0xff4a8dffu) << "a pick shows at once";
        openCallOutBox (shown)->dismiss();
        EXPECT_TRUE (deliverUntilGone (content));
        ASSERT_TRUE (prefs.isValid());
        // The list is one string of eight comma-separated hex words without a prefix, with 0 in
        // the unused places.
        EXPECT_EQ (prefs["recentColours"].toString(), "ff4a8dff,0,0,0,0,0,0,0");
    }

    TEST_F (StageMenu, AnEditorDeletedUnderAChangedPickerIsNotCalledBack)
    {
        auto& shown = open();
        auto& prefs = processor->editorSide().uiPreferencesTree();
        shown.stagePanel().openStageColourPicker (c2r2);
        juce::Component::SafePointer<Content> content (colourContentOf (openCallOutBox (shown)));
        ASSERT_NE (content, nullptr);
        // Calling an empty std::function would throw, so the callback is checked first.
        ASSERT_TRUE (content->getPane().onColourChanged);
        content->getPane().onColourChanged (0xff00ff00);
        EXPECT_EQ (processor->editorSide().uiProperties().stageColours[c2r2], 0xff00ff00u);
        // A deep copy is needed: a plain ValueTree copy shares its data with the original and
        // would compare equal whatever was written later.
        const auto prefsBefore = prefs.createCopy();

        // From here on shown refers to a destroyed editor, so only the processor, the preferences
        // and the content pointer are used.
        editor.reset();
        ASSERT_NE (content, nullptr) << "the box's content outlives the editor until the loop runs";
        EXPECT_TRUE (deliverUntilGone (content));
        EXPECT_TRUE (prefs.isEquivalentTo (prefsBefore)) << "the gone editor remembered nothing";
    }

    TEST_F (StageMenu, CompressorSelectsTheStageAndDocksItsPad)
    {
        auto& shown = open();
        // The stage is not the edited one beforehand, so the command has to select it as well as
        // claim the dock and open the popup.
        shown.stagePanel().onStageMenuCommand (c4r1, 3);
        EXPECT_EQ (shown.getEditorState().editedStage(), c4r1);
        EXPECT_NE (shown.dock().getDockBroker().activeClaim(), nullptr);
        EXPECT_TRUE (shown.dock().getDockedControl().isPopupOpen());
    }
} // namespace
} // namespace shaper::test
