/*
 * Builds the curve panel's popup menu in an open editor, checks the ids, texts, enabled and ticked
 * states of its items, and passes ids to handleCurveMenuResult as if a user had picked them. The
 * menu itself is never shown; helpers flatten one level of it into plain items. Effects are read
 * back from the processor's stage layers, undo history and randomizer, from the editor's
 * components, or from files in a temporary folder. A built menu is a snapshot of the state at that
 * moment, so the tests build a new one after a change.
 */
#include "editor/EditorFixture.h"

#include "curve/CurveModel.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "parts/WavFile.h"
#include "support/ConstantCurveTable.h"
#include "support/FreshTempFolder.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using CurveMenu = EditorFixture;

    // A copy of the compared fields, so a list stays usable after its menu is gone, as when
    // subItems is given a temporary menu.
    struct Item
    {
        int id;
        juce::String text;
        bool enabled;
        bool ticked;
    };

    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Only this level's own entries are kept, so indexes into the result don't count
            // separators or submenu headings.
            if (!item.isSeparator && item.subMenu == nullptr)
                items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
        }
        return items;
    }

    // The pointer leads into the menu's own item list, so it is valid only while that menu lives
    // unchanged; callers that keep it hold the menu in a local. Gives nullptr when no submenu has
    // that text.
    const juce::PopupMenu::Item* subMenuItem (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == name)
                return &it.getItem();
        return nullptr;
    }

    std::vector<Item> subItems (const juce::PopupMenu& menu, const juce::String& name)
    {
        const auto* item = subMenuItem (menu, name);
        // A missing submenu fails the test here and then yields an empty list instead of a null
        // dereference. The fatal ASSERT form works only in functions returning void.
        EXPECT_NE (item, nullptr) << name;
        return item != nullptr ? itemsOf (*item->subMenu) : std::vector<Item>{};
    }

    /** Gives the edited stage's layer A a frame list of the given set flags. */
    void setFrames (ShaperAudioProcessor& processor, int stage, const std::vector<bool>& flags)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& layer = processor.stageArea().stage (stage).layers[0];
        // Every frame is stored first and the unwanted ones are cleared afterwards, so the list
        // gets its full length even where a flag is false. For { true, false, true, true } four
        // frames are stored and index 1 is then unset, which leaves a gap inside the list.
        for (int i = 0; i < (int) flags.size(); ++i)
            ASSERT_TRUE (layer.storeFrame (i, constantTable (0.5f)));
        for (int i = 0; i < (int) flags.size(); ++i)
            if (!flags[(size_t) i])
                layer.frames[(size_t) i].set = false;
        // A fatal failure in here returns from this helper only; the calling test runs on.
        ASSERT_EQ ((int) layer.frames.size(), (int) flags.size());
    }

    TEST_F (CurveMenu, WithoutFramesTheCurrentCellIsCellOneAndExportIsDisabled)
    {
        auto& shown = open();
        const auto menu = shown.curvePanel().buildCurveMenu();
        const auto top = itemsOf (menu);
        ASSERT_GE (top.size(), 2u);
        EXPECT_EQ (top[0].id, 500);
        EXPECT_EQ (top[0].text, "Bounce curve  (flatten to base)");

        const auto grid = subItems (menu, "Save curve to frame grid");
        // Two shortcuts followed by the 16 cells, which is why cell i sits at index i + 2.
        ASSERT_EQ (grid.size(), 18u);
        EXPECT_EQ (grid[0].id, 100);
        EXPECT_EQ (grid[0].text, "Current cell (cell 1)");
        // A shortcut carries the id of the cell it stands for. With nothing stored, both shortcuts
        // and the "Cell 1" entry share id 100.
        EXPECT_EQ (grid[1].id, 100);
        EXPECT_EQ (grid[1].text, "First empty (cell 1)");
        EXPECT_TRUE (grid[1].enabled);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ (grid[(size_t) i + 2].id, 100 + i);
            EXPECT_EQ (grid[(size_t) i + 2].text, "Cell " + juce::String (i + 1));
        }

        const auto* exports = subMenuItem (menu, "Export wavetable...");
        ASSERT_NE (exports, nullptr);
        EXPECT_FALSE (exports->isEnabled);
        const auto roll = subItems (menu, "Randomize curve");
        // The hold entry is the last of the six; the hold test below relies on that when it takes
        // the back of this list.
        ASSERT_EQ (roll.size(), 6u);
        EXPECT_EQ (roll[0].text, "Roll shape");
        EXPECT_EQ (roll[5].id, 700004);
        EXPECT_EQ (roll[5].text, "Hold this curve (rolls skip it)");
        EXPECT_TRUE (roll[5].enabled);
    }

    TEST_F (CurveMenu, TheFirstEmptyCellFollowsTheFrameList)
    {
        struct Case
        {
            std::vector<bool> frames;
            int firstEmptyId; // 999: none
        };
        // Three set frames make the next cell past the list the first empty one: index 3, id 103.
        // A gap inside the list wins over the end, so an unset index 1 gives 101. Sixteen set
        // frames leave no cell.
        const std::vector<Case> cases{ { { true, true, true }, 103 },
                                       { { true, false, true, true }, 101 },
                                       { std::vector<bool> (16, true), 999 } };
        for (const auto& c : cases)
        {
            // The editor goes first because it is attached to the processor that the next line
            // replaces. The new processor keeps the previous case's frames out of this one.
            editor.reset();
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            auto& shown = open();
            setFrames (*processor, shown.getEditorState().editedStage(), c.frames);
            const auto menu = shown.curvePanel().buildCurveMenu();
            const auto grid = subItems (menu, "Save curve to frame grid");
            ASSERT_EQ (grid.size(), 18u);
            EXPECT_EQ (grid[1].id, c.firstEmptyId) << c.frames.size();
            EXPECT_EQ (grid[1].enabled, c.firstEmptyId != 999);
            if (c.firstEmptyId == 999)
            {
                EXPECT_EQ (grid[1].text, "First empty (none)");
            }
            for (int i = 0; i < 16; ++i)
            {
                // Cells beyond the end of the list count as empty, and the size check has to come
                // first to keep the index in range. With three frames, cells 4 to 16 show no
                // overwrite mark.
                const bool set = i < (int) c.frames.size() && c.frames[(size_t) i];
                EXPECT_EQ (grid[(size_t) i + 2].text, "Cell " + juce::String (i + 1) + (set ? "  (overwrite)" : ""))
                    << i;
            }
            const auto* exports = subMenuItem (menu, "Export wavetable...");
            ASSERT_NE (exports, nullptr);
            EXPECT_TRUE (exports->isEnabled);
        }
    }

    TEST_F (CurveMenu, ChoosingACellSavesTheFrameAsOneStep)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // Id 102 is 100 + 2, so the frame lands at index 2, the entry shown as "Cell 3".
        shown.curvePanel().handleCurveMenuResult (102);
        ShaperAudioProcessor::EditLock lock (*processor);
        const auto& layer = processor->stageArea().stage (stage).layers[0];
        EXPECT_TRUE (layer.hasFrame (2));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Save frame to cell");
    }

    TEST_F (CurveMenu, TheHoldTickFollowsTheEditedLayerAndChoosingItTogglesTheHold)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        auto& randomizer = processor->editorSide().randomizer();
        // Layer B's hold is set while layer A is edited, which shows that the tick belongs to one
        // layer and not to the whole stage.
        randomizer.setCurveHeld (stage, 1, true);
        auto holdItem = [&shown]
        {
            // The menu is built again on each call, because an earlier one would still show the
            // old tick. The empty check matters since back() on an empty vector is undefined.
            const auto roll = subItems (shown.curvePanel().buildCurveMenu(), "Randomize curve");
            return roll.empty() ? Item{} : roll.back();
        };
        EXPECT_FALSE (holdItem().ticked) << "layer A is edited";

        // The same id is sent twice: the first call sets layer A's hold, the second clears it.
        // Layer B's hold must survive the first.
        shown.curvePanel().handleCurveMenuResult (700004);
        EXPECT_TRUE (randomizer.isCurveHeld (stage, 0));
        EXPECT_TRUE (randomizer.isCurveHeld (stage, 1));
        EXPECT_TRUE (holdItem().ticked);
        shown.curvePanel().handleCurveMenuResult (700004);
        EXPECT_FALSE (randomizer.isCurveHeld (stage, 0));
        EXPECT_FALSE (holdItem().ticked);
    }

    TEST_F (CurveMenu, EveryMorphSlotSetOffersNoFirstEmptySlot)
    {
        auto& shown = open();
        // A reference into the processor's own cells, so the writes below are seen by the next
        // menu that is built.
        auto& cells = processor->morph().cells().hasState;
        cells.fill (1);
        const auto morpher = subItems (shown.curvePanel().buildCurveMenu(), "Save preset to morpher");
        // One shortcut and 16 slots, so slot i is at index i + 1; unlike the frame grid there is
        // no "current" entry.
        ASSERT_EQ (morpher.size(), 17u);
        EXPECT_EQ (morpher[0].id, 999);
        EXPECT_EQ (morpher[0].text, "First empty (none)");
        EXPECT_FALSE (morpher[0].enabled);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ (morpher[(size_t) i + 1].id, 200 + i);
            EXPECT_EQ (morpher[(size_t) i + 1].text, "Slot " + juce::String (i + 1) + "  (overwrite)");
        }
        // With only slot index 0 taken, the first empty one is index 1, and 200 + 1 gives id 201.
        cells.fill (0);
        cells[0] = 1;
        EXPECT_EQ (subItems (shown.curvePanel().buildCurveMenu(), "Save preset to morpher")[0].id, 201);
    }

    TEST_F (CurveMenu, RollsRecordOneStepAndTheHistoryStepsBackAndForward)
    {
        auto& shown = open();
        auto& history = processor->history().undoManager();
        // Looks an entry up by id in a newly built menu, so its position doesn't matter. An id
        // that isn't there gives a value-initialized Item, whose enabled is false.
        auto item = [&shown] (int id)
        {
            for (const auto& it : subItems (shown.curvePanel().buildCurveMenu(), "Randomize curve"))
                if (it.id == id)
                    return it;
            return Item{};
        };
        EXPECT_FALSE (item (700002).enabled) << "no history yet";
        EXPECT_FALSE (item (700003).enabled);

        auto& randomizer = processor->editorSide().randomizer();
        const auto target = shown.curvePanel().curveRollTarget (0);
        // Each of the three roll entries must leave the same undo name and lengthen the snapshot
        // history. Only growth is required, not a fixed number of snapshots per roll.
        for (const int id : { 520, 521, 522 })
        {
            const int before = randomizer.historyInfo (target).count;
            shown.curvePanel().handleCurveMenuResult (id);
            EXPECT_EQ (history.getUndoDescription(), "Randomize curve") << id;
            EXPECT_GT (randomizer.historyInfo (target).count, before) << id;
        }
        const auto rolled = randomizer.historyInfo (target);
        // The index counts from zero, so the newest snapshot is at count - 1. With a count of 4
        // that is index 3: stepping back leads to 2, and there is nothing to step forward to.
        EXPECT_EQ (rolled.index, rolled.count - 1);
        EXPECT_TRUE (item (700002).enabled);
        EXPECT_FALSE (item (700003).enabled) << "at the newest snapshot";

        // 700002 steps back and 700003 forward. The first step back is what makes the forward
        // entry available.
        shown.curvePanel().handleCurveMenuResult (700002);
        EXPECT_EQ (randomizer.historyInfo (target).index, rolled.index - 1);
        EXPECT_TRUE (item (700003).enabled);
        shown.curvePanel().handleCurveMenuResult (700003);
        EXPECT_EQ (randomizer.historyInfo (target).index, rolled.index);

        // A preview of another stage hides the edited curve: no stepping then.
        shown.curvePanel().handleCurveMenuResult (700002);
        // Three growing rolls give at least three snapshots, so after the step back just above
        // there is one on either side. Both entries would be enabled without the preview.
        shown.peekStage (c1r1);
        EXPECT_FALSE (item (700002).enabled);
        EXPECT_FALSE (item (700003).enabled);
    }

    TEST_F (CurveMenu, RollingAHeldCurveChangesNothingAndRecordsNoStep)
    {
        auto& shown = open();
        auto& history = processor->history().undoManager();
        processor->editorSide().randomizer().setCurveHeld (shown.getEditorState().editedStage(), 0, true);
        const auto before = history.getUndoDescription();
        // The description alone would not reveal an action added to the current transaction under
        // the same name, so the number of actions is compared as well.
        const int steps = history.getNumActionsInCurrentTransaction();
        shown.curvePanel().handleCurveMenuResult (520);
        EXPECT_EQ (history.getUndoDescription(), before);
        EXPECT_NE (history.getUndoDescription(), "Randomize curve");
        EXPECT_EQ (history.getNumActionsInCurrentTransaction(), steps);
        // The roll must not leave a snapshot either, or the back and forward entries would have
        // something to step through.
        EXPECT_EQ (processor->editorSide().randomizer().historyInfo (shown.curvePanel().curveRollTarget (0)).count, 0);
    }

    TEST_F (CurveMenu, CurveAndSegmentPartEntriesReachThePartHandlerBeforeEverythingElse)
    {
        const auto base = makeFreshTempFolder ("curve-menu-parts");
        // The lists below are expected to hold exactly one saved curve part and no segment part,
        // so the preset folder is pointed at a fresh folder before the editor opens.
        settings::setString ("presetFolder", base.getFullPathName());
        auto& shown = open();
        const auto target = shown.curvePanel().slotClaims().partAddressFor (parts::curve);
        // Captured before the curve is touched, so applying the part later has to bring back the
        // original node count.
        const auto part = parts::capturePartFromProcessor (*processor, parts::curve, target, "Warm", {});
        ASSERT_TRUE (parts::savePartFile (parts::newPartFile (parts::curve, "Warm"), part, nullptr));

        const auto menu = shown.curvePanel().buildCurveMenu();
        std::vector<std::pair<int, juce::String>> saves;
        // The part entries are told apart from the rest of the top level by their id range.
        for (const auto& item : itemsOf (menu))
            if (item.id >= 800000)
                saves.emplace_back (item.id, item.text);
        EXPECT_EQ (saves, (std::vector<std::pair<int, juce::String>>{ { 800000, "Save curve part..." },
                                                                      { 800002, "Save segment part..." } }));
        const auto curves = subItems (menu, "Apply curve part");
        ASSERT_EQ (curves.size(), 1u);
        // Ids run on in menu order: 800000 saves a curve part, 800001 applies "Warm", 800002 saves
        // a segment part and 800003 is the segment list's entry. They depend on how many parts are
        // listed, so these numbers hold for a folder with a single curve part.
        EXPECT_EQ (curves[0].id, 800001);
        EXPECT_EQ (curves[0].text, "Warm");
        const auto segments = subItems (menu, "Apply segment part");
        // With no segment part saved, the submenu still has one entry, a disabled placeholder.
        ASSERT_EQ (segments.size(), 1u);
        EXPECT_EQ (segments[0].id, 800003) << "the segment entries count on from the curve ones";
        EXPECT_FALSE (segments[0].enabled);

        // The saved curve comes back over a changed one as the part's step.
        auto* curve = shown.curvePanel().area().getCurveEditor().curveModel();
        ASSERT_NE (curve, nullptr);
        const auto nodes = curve->nodes.size();
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            // One more node is enough to make the curve differ in the count that is compared
            // below. The lock covers just the insertion and is let go before the commits.
            curve->insertNode (0.37f, 0.8f);
        }
        processor->model().commitCurveEdit (shown.getEditorState().editedStage(), 0, -1.0f);
        // Closes the change as a step with its own name, so the description read after the apply
        // can't be left over from this edit.
        processor->history().commitUndoTransaction ("Edit");
        // The model is fetched again here and after the apply instead of going through the earlier
        // pointer, so the check reads whatever model the editor holds by then.
        ASSERT_NE (shown.curvePanel().area().getCurveEditor().curveModel()->nodes.size(), nodes);
        shown.curvePanel().handleCurveMenuResult (800001);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Curve part");
        EXPECT_EQ (shown.curvePanel().area().getCurveEditor().curveModel()->nodes.size(), nodes);

        // The placeholder's id is swallowed: nothing else reads it.
        shown.curvePanel().handleCurveMenuResult (800003);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Curve part");
        base.deleteRecursively();
    }

    TEST_F (CurveMenu, TheWavetableEditorItemOpensTheFrameGridEditorOnTheEditedStage)
    {
        auto& shown = open();
        auto* grid = shown.curvePanel().area().getFrameGridEditor();
        ASSERT_NE (grid, nullptr);
        // Checked beforehand so that the open state further down can only come from the menu
        // choice.
        ASSERT_FALSE (grid->isEditorOpen());
        const auto menu = shown.curvePanel().buildCurveMenu();
        const auto top = itemsOf (menu);
        // Found by id, since its place among the top entries isn't fixed by this test. The end
        // check has to pass before the iterator is dereferenced.
        const auto item = std::find_if (top.begin(), top.end(), [] (const Item& i) { return i.id == 450; });
        ASSERT_NE (item, top.end());
        EXPECT_EQ (item->text, "Wavetable editor...");
        shown.curvePanel().handleCurveMenuResult (450);
        EXPECT_TRUE (grid->isEditorOpen());
        EXPECT_EQ (grid->getBounds(), shown.frameGridEditorArea());
    }

    TEST_F (CurveMenu, TheExportItemsWriteTheEditedStagesFramesAsThatManyFrames)
    {
        const auto folder = makeFreshTempFolder ("curve-menu-export");
        setDisplayArea ({}); // the export's notice opens no window off the desktop
        auto& shown = open();
        // The frames must be in place before the menu is built: without frames the export submenu
        // is disabled, as the first test shows.
        setFrames (*processor, shown.getEditorState().editedStage(), { true, true, true });
        const auto menu = shown.curvePanel().buildCurveMenu();
        const auto* exports = subMenuItem (menu, "Export wavetable...");
        ASSERT_NE (exports, nullptr);
        EXPECT_TRUE (exports->isEnabled);
        const auto items = itemsOf (*exports->subMenu);
        ASSERT_EQ (items.size(), 3u);

        // The same three stored frames must come out as 256, 64 and 16, so the length of the file
        // follows the chosen item and not the number of stored frames.
        const struct
        {
            int id, frames;
            const char* text;
        } cases[] = { { 400, 256, "256 frames  (the field's expectation)" },
                      { 401, 64, "64 frames" },
                      { 402, 16, "16 frames  (one per cell, no fill)" } };
        for (size_t i = 0; i < 3; ++i)
        {
            const auto& c = cases[i];
            EXPECT_EQ (items[i].id, c.id);
            EXPECT_EQ (items[i].text, c.text);
            const auto target = folder.getChildFile ("t" + juce::String (c.frames) + ".wav");
            int asked = 0;
            // Stands in for the save dialog and answers at once, so the file is already written
            // when the menu call returns and can be read right after it. The lambda refers to this
            // turn's counter, so a new chooser is installed in each turn before the menu is used.
            shown.dialogs().setSaveChooser (
                [&asked, target] (const juce::String&, const juce::File&, const juce::String&,
                                  std::function<void (const juce::File&)> done)
                {
                    ++asked;
                    done (target);
                });
            shown.curvePanel().handleCurveMenuResult (c.id);
            EXPECT_EQ (asked, 1) << c.id;
            wt::WavImage image;
            ASSERT_EQ (wt::readWavFile (target, image), 0) << c.id;
            // The frame size is the divisor in the next check, so zero has to stop the test first.
            ASSERT_GT (image.frameSize, 0) << c.id;
            // The sample total divided by the frame size gives the number of frames: with 2048
            // samples per frame, 131072 samples would be 64 frames.
            EXPECT_EQ ((int) image.samples.size() / image.frameSize, c.frames) << c.id;
        }
        folder.deleteRecursively();
    }
} // namespace
} // namespace shaper::test
