/*
 * Drives the two large cell pads and the small map with scripted mouse events, then reads the
 * outcome from the processor, the undo history, painted images and captured menu texts. The
 * fixture opens an editor and gives both pads a fixed size, so a pixel position stands for a known
 * cell. Modifier keys reach the code in two ways: inside the mouse event, or through a fake
 * keyboard that the views consult themselves. Several tests change the state first and then need a
 * tick or a sync call before the view follows, so the order of those calls matters.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "editor/FramePreviewLevel.h"
#include "editor/GridPad.h"
#include "editor/MiniGrid.h"
#include "editor/MorphPad.h"
#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"
#include "ui/SliderTestSupport.h"
#include "ui/help/TooltipTable.h"

#include "curve/CurveModel.h"
#include "state/Settings.h"

#include <algorithm>
#include <map>

namespace shaper::test
{
namespace
{
    constexpr float side = 400.0f; // the pads are laid out 400 x 400 here: a cell is 100 px

    // Cells are indexed row by row from the top left, index = row * 4 + column, while menus and
    // comments number them from 1. A press at (250, 50) is column 2 of row 0, so index 2, shown to
    // the user as cell 3.
    class PadOverlays : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first and open() second, because morph() and grid()
            // reach the pads through the open editor. The sizes are set last, by hand, so the
            // pixel positions in the tests do not depend on the editor's own layout.
            EditorFixture::SetUp();
            open();
            morph().setBounds (0, 0, (int) side, (int) side);
            grid().setBounds (0, 0, (int) side, (int) side);
        }

        // The panel hands out a more general type. A cast to a reference throws std::bad_cast if
        // the component is of another class, so a wrong type ends the test instead of passing a
        // null pointer on.
        ui::MorphPad& morph() { return dynamic_cast<ui::MorphPad&> (editor->padPanel().getMorphPad()); }
        ui::GridPad& grid() { return dynamic_cast<ui::GridPad&> (editor->padPanel().getGridPad()); }

        // Reads the parameter in its own range, not scaled to 0..1, which is why the tests can
        // compare it with cell positions such as 3.0.
        float raw (const juce::String& id) { return processor->parameterSet().rawParameterValue (id)->load(); }
        juce::String stageId (const char* name)
        {
            return juce::String (stagePrefix (editor->getEditorState().editedStage())) + name;
        }
        bool morphFilled (int cell) { return processor->morph().cellBlobs().filled[(size_t) cell]; }
        // Looks at the first layer of the edited stage only. The edit lock is held while the curve
        // is read and is released when the function returns, so callers need no lock of their own.
        bool frameHeld (int cell)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            return processor->frames().layerCurve (editor->getEditorState().editedStage(), 0)->hasFrame (cell);
        }
        // Names the step that undo would take back next. The tests use it to tell which action was
        // recorded last.
        juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }

        // One press, an optional drag and a release, each sent to the pad.
        static void gesture (juce::Component& pad, juce::Point<float> from, juce::Point<float> to,
                             juce::ModifierKeys mods = {})
        {
            // The left button is held for the press and the drag but not for the release, which
            // carries just the modifier keys.
            const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
            const MouseScript script{ pad, from, held };
            pad.mouseDown (script.press());
            // With equal points no drag event is sent and the release is marked as not moved, so
            // the same helper makes a plain click.
            if (to != from)
                pad.mouseDrag (script.event (to, held));
            pad.mouseUp (script.event (to, mods, to != from));
        }

        // Sends the double-click event alone, without the presses and releases that would surround
        // it on a real desktop.
        static void doubleClick (juce::Component& pad, juce::Point<float> at)
        {
            const MouseScript script{ pad, at, leftButton };
            pad.mouseDoubleClick (script.press());
        }

        // Runs the action and returns the texts of the menu it brought up, or an empty list if
        // there was none. If the action brings up several menus, the last one wins, since each
        // capture overwrites the list.
        juce::StringArray captureMenu (std::function<void()> open)
        {
            juce::StringArray texts;
            editor->menus().setMenuCapture ([&texts] (const juce::StringArray& items) { texts = items; });
            open();
            // The callback refers to the local list, so it has to be removed before that list goes
            // out of scope; a later menu would otherwise write through a dangling reference.
            editor->menus().setMenuCapture (nullptr);
            return texts;
        }

        // Pairs each item's text with its enabled state. The iterator is not asked to recurse, so
        // a submenu counts as one item and its contents are left out; separators are skipped too.
        static std::vector<std::pair<juce::String, bool>> topItems (const juce::PopupMenu& menu)
        {
            std::vector<std::pair<juce::String, bool>> items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (!it.getItem().isSeparator)
                    items.emplace_back (it.getItem().text, it.getItem().isEnabled);
            return items;
        }
    };

    TEST_F (PadOverlays, OpacityClampsIgnoresTinyMovesAndSplitsPresenceFromBackdrop)
    {
        auto& pad = morph();
        // The scale ends at -1, where the pad is hidden, so -5 is stored as -1.
        pad.setOpacity (-5.0f);
        EXPECT_FLOAT_EQ (pad.getOpacity(), -1.0f);
        EXPECT_FALSE (pad.isShown());

        pad.setOpacity (0.0f);
        EXPECT_TRUE (pad.isVisible()) << "the sync shows a pad at 0";
        // A step of 0.0004 is too small to count and the stored value stays 0, while the step of
        // 0.0006 below is taken. The pad is hidden by hand in between, so its return shows that
        // the accepted change ran the sync again.
        pad.setOpacity (0.0004f);
        EXPECT_FLOAT_EQ (pad.getOpacity(), 0.0f);
        pad.setVisible (false);
        pad.setOpacity (0.0006f);
        EXPECT_FLOAT_EQ (pad.getOpacity(), 0.0006f);
        EXPECT_TRUE (pad.isVisible()) << "a real change resyncs";

        // Below 0 the pad is drawn without a backdrop and takes no mouse input. Above 0 it takes
        // input, unless Alt is held.
        pad.setOpacity (-0.5f);
        EXPECT_FLOAT_EQ (pad.presence(), 0.5f);
        EXPECT_FLOAT_EQ (pad.backdrop(), 0.0f);
        EXPECT_FALSE (pad.wantsHits()) << "presses fall through to the curve";
        EXPECT_FALSE (pad.hitTest (200, 200));

        pad.setOpacity (0.5f);
        EXPECT_TRUE (pad.wantsHits());
        FakeKeyboard keys;
        // wantsHits() is given no modifiers, so the pad learns of Alt through the fake keyboard.
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        EXPECT_FALSE (pad.wantsHits()) << "Alt reaches the curve under a live pad";
    }

    TEST_F (PadOverlays, HalfStrengthPaintsOutlinesWithoutTheBackdrop)
    {
        auto& pad = morph();
        // Puts the marker in the bottom right cell, centred on (350, 350), well away from the two
        // points sampled along the top edge.
        processor->morph().setMorphPosition (3.0f, 3.0f);
        pad.setOpacity (-0.5f);
        auto half = blankImage ((int) side, (int) side);
        {
            // The graphics context lives in its own block so that drawing is finished before any
            // pixel is read.
            juce::Graphics g (half);
            pad.paint (g);
        }
        EXPECT_EQ (alphaAt (half, 10, 10), 0) << "no backdrop inside a cell";
        // Cells are 100 px wide, so x = 100 is the border between the first two columns, whereas
        // (10, 10) is inside the first cell.
        EXPECT_GT (alphaAt (half, 100, 10), 0) << "the outline between two cells";

        pad.setOpacity (1.0f);
        auto full = blankImage ((int) side, (int) side);
        {
            juce::Graphics g (full);
            pad.paint (g);
        }
        EXPECT_GT (alphaAt (full, 10, 10), 200) << "the backdrop at full strength";
    }

    TEST_F (PadOverlays, TheMorphMarkerFollowsDragsToTheCornersAndJumpsOnFreeArea)
    {
        auto& pad = morph();
        pad.setOpacity (1.0f);
        processor->morph().setMorphPosition (1.0f, 1.0f);
        struct Case
        {
            juce::Point<float> to;
            float pos, y;
        };
        // The parameter morphY counts rows from the bottom, while setMorphPosition() counts them
        // from the top: morphY = 3 - row. The bottom left corner is row 3 and gives 0, the top
        // right corner is row 0 and gives 3. Both targets lie 1 px inside the pad, beyond the
        // centres of the outer cells, so the result also shows the clamp to 0..3.
        for (const auto c : { Case{ { 1.0f, side - 1.0f }, 0.0f, 0.0f }, Case{ { side - 1.0f, 1.0f }, 3.0f, 3.0f } })
        {
            // The marker goes back to the centre of its cell, (150, 150), before each drag,
            // because the press has to land on it again.
            processor->morph().setMorphPosition (1.0f, 1.0f);
            gesture (pad, { 150.0f, 150.0f }, c.to);
            EXPECT_FLOAT_EQ (raw ("morphPos"), c.pos);
            EXPECT_FLOAT_EQ (raw ("morphY"), c.y);
            EXPECT_FALSE (pad.isMarkerDragging());
        }

        // The free rim of cell 16, far from the marker, takes the marker there.
        processor->morph().setMorphPosition (0.0f, 0.0f);
        // No drag is sent, so the press alone moves the marker. The point is in column 3 of row 3,
        // hence position 3 and morphY 3 - 3 = 0.
        gesture (pad, { 395.0f, 395.0f }, { 395.0f, 395.0f });
        EXPECT_FLOAT_EQ (raw ("morphPos"), 3.0f);
        EXPECT_FLOAT_EQ (raw ("morphY"), 0.0f);
    }

    TEST_F (PadOverlays, AMarkerOnAFilledCellIsDraggedAndShiftOnAnEmptyCellDoesNothing)
    {
        auto& pad = morph();
        pad.setOpacity (1.0f);
        ASSERT_TRUE (processor->morph().storeMorphCell (5));
        // The marker now sits on the filled cell 5, so the press at (150, 150) could mean either
        // the marker or the cell. The marker must win.
        processor->morph().setMorphPosition (1.0f, 1.0f);
        const MouseScript script{ pad, { 150.0f, 150.0f }, leftButton };
        pad.mouseDown (script.press());
        EXPECT_TRUE (pad.isMarkerDragging());
        EXPECT_EQ (pad.getMoveSource(), -1) << "the marker test comes before the grab box";
        pad.mouseUp (script.event ({ 150.0f, 150.0f }, {}, false));

        // Moves the marker away so that the next press cannot land on it. (320, 120) is column 3
        // of row 1, index 7, which holds nothing that Shift could pick up.
        processor->morph().setMorphPosition (0.0f, 0.0f);
        const MouseScript shifted{ pad,
                                   { 320.0f, 120.0f },
                                   juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                       juce::ModifierKeys::shiftModifier) };
        pad.mouseDown (shifted.press());
        // A move source of -1 means that no cell is being carried.
        EXPECT_EQ (pad.getMoveSource(), -1);
        EXPECT_FALSE (pad.isMarkerDragging());
        pad.mouseUp (shifted.event ({ 320.0f, 120.0f }, {}, false));
        EXPECT_FLOAT_EQ (raw ("morphPos"), 0.0f) << "nothing moved";
    }

    TEST_F (PadOverlays, DoubleClickCtrlClickAndShiftDragOnTheMorphPad)
    {
        auto& pad = morph();
        pad.setOpacity (1.0f);
        doubleClick (pad, { 250.0f, 250.0f }); // the grab box of the cell numbered 11
        // (250, 250) is column 2 of row 2, so the position is 2 and morphY is 3 - 2 = 1.
        EXPECT_FLOAT_EQ (raw ("morphPos"), 2.0f);
        EXPECT_FLOAT_EQ (raw ("morphY"), 1.0f);
        EXPECT_FALSE (processor->morph().bookkeeping().gestureActive) << "one gesture, ended";

        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        // Ctrl and a click toggle the cell: the first stores the current state in index 5, the
        // second deletes it again.
        gesture (pad, { 150.0f, 150.0f }, { 150.0f, 150.0f }, ctrl); // the cell numbered 6
        EXPECT_TRUE (morphFilled (5));
        gesture (pad, { 150.0f, 150.0f }, { 150.0f, 150.0f }, ctrl);
        EXPECT_FALSE (morphFilled (5));

        ASSERT_TRUE (processor->morph().storeMorphCell (0));
        // The marker is placed on the cell that is about to move, which lets the test see whether
        // it goes along.
        processor->morph().setMorphPosition (0.0f, 0.0f);
        // Starts in cell 0 but near its lower left corner, about 42 px from the marker's centre at
        // (50, 50), and ends in cell 15. The marker then stands in column 3 of row 3, so morphY is
        // 0.
        gesture (pad, { 20.0f, 80.0f }, { 350.0f, 350.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        EXPECT_TRUE (morphFilled (15));
        EXPECT_FALSE (morphFilled (0));
        EXPECT_FLOAT_EQ (raw ("morphPos"), 3.0f) << "the marker follows its cell";
        EXPECT_FLOAT_EQ (raw ("morphY"), 0.0f);
        EXPECT_EQ (pad.getMoveSource(), -1);
    }

    TEST_F (PadOverlays, FramePadCellPressesAreTheirOwnUndoSteps)
    {
        auto& pad = grid();
        pad.setOpacity (1.0f);
        EXPECT_TRUE (pad.isVisible());
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
        // Saving and deleting with the same click leave different undo descriptions, which is how
        // the test sees that each press made a step of its own.
        gesture (pad, { 250.0f, 50.0f }, { 250.0f, 50.0f }, ctrl); // empty cell 3
        EXPECT_TRUE (frameHeld (2));
        EXPECT_EQ (lastStep(), "Save frame to cell");
        gesture (pad, { 250.0f, 50.0f }, { 250.0f, 50.0f }, ctrl);
        EXPECT_FALSE (frameHeld (2));
        EXPECT_EQ (lastStep(), "Delete frame");

        // The cell was just emptied, so it is filled again to give the Shift drag something to
        // carry from index 2 to index 15.
        gesture (pad, { 250.0f, 50.0f }, { 250.0f, 50.0f }, ctrl);
        gesture (pad, { 220.0f, 20.0f }, { 350.0f, 350.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        EXPECT_TRUE (frameHeld (15));
        EXPECT_FALSE (frameHeld (2));
        EXPECT_EQ (lastStep(), "Arrange grid");
    }

    TEST_F (PadOverlays, CtrlOnTheGhostDiamondDeletesOnlyTheGhost)
    {
        const int stage = editor->getEditorState().editedStage();
        auto& frames = processor->frames();
        ASSERT_TRUE (frames.saveFrameToCell (stage, 5));
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            // Changes the live curve after the save, so it no longer equals the frame in cell 5
            // when the ghost is captured. A negative result would mean that no node was inserted.
            // The lock covers this direct edit and is released before the ghost is captured.
            ASSERT_GE (processor->stageArea().stage (stage).layers[0].insertNode (0.3f, 0.6f), 0);
        }
        frames.captureGhost (stage, 0);
        float gx = 0.0f, gy = 0.0f;
        ASSERT_TRUE (frames.ghostPosition (stage, gx, gy));
        auto& pad = grid();
        pad.setOpacity (1.0f);
        // The ghost position is in cell units, with whole numbers at cell centres. Adding a half
        // and multiplying by the cell size gives pixels: 1.0 becomes 150.
        const juce::Point<float> diamond ((gx + 0.5f) * 100.0f, (gy + 0.5f) * 100.0f);
        const int under = pad.cellAt (diamond);
        // The diamond may lie over any cell, filled or empty, so the test records what that cell
        // holds beforehand and compares, rather than expecting a fixed answer.
        const bool heldBefore = frameHeld (under);
        gesture (pad, diamond, diamond, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (frames.hasGhost (stage));
        EXPECT_EQ (lastStep(), "Delete ghost");
        EXPECT_EQ (frameHeld (under), heldBefore) << "the cell under the diamond is left alone";
        EXPECT_TRUE (frameHeld (5));
    }

    TEST_F (PadOverlays, AFullGridAnswersSaveWithItsHintAndSavesNothing)
    {
        const int stage = editor->getEditorState().editedStage();
        for (int cell = 0; cell < 16; ++cell)
            ASSERT_TRUE (processor->frames().saveFrameToCell (stage, cell));
        // Counted after the 16 saves, so a difference at the end could come only from the attempt
        // on the full grid.
        const int steps = processor->history().undoManager().getUndoDescriptions().size();
        // The hint comes through the same capture as a menu, as a list with one text.
        const auto texts = captureMenu ([this] { editor->padPanel().saveFrameToGrid(); });
        EXPECT_EQ (texts, juce::StringArray ("Right-click a cell on the grid to clear it"));
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), steps);
    }

    TEST_F (PadOverlays, FramesBesideTheMarkerPreviewAtEqualStrength)
    {
        const int stage = editor->getEditorState().editedStage();
        ASSERT_TRUE (processor->frames().saveFrameToCell (stage, 0));
        ASSERT_TRUE (processor->frames().saveFrameToCell (stage, 1));
        // Halfway between the first two cells of the top row. Both are filled, so both must show a
        // preview path, while the empty cell 2 has none.
        processor->frames().setFramePosition (stage, 0.5f, 0.0f);
        EXPECT_EQ (processor->frames().nearestSavedFrame (stage), 1) << "0.5 rounds up to cell 2";
        auto& pad = grid();
        pad.setOpacity (1.0f);
        auto image = blankImage ((int) side, (int) side);
        {
            juce::Graphics g (image);
            pad.paint (g);
        }
        EXPECT_FALSE (pad.previewPath (0).isEmpty());
        EXPECT_FALSE (pad.previewPath (1).isEmpty());
        EXPECT_TRUE (pad.previewPath (2).isEmpty());
        const juce::Point<float> between (0.5f, 0.0f);
        // Cells 0 and 1 are each half a cell from the marker and get 0.8 * 0.65 = 0.52. Cell 5, in
        // the row below, drops to 0.8 * 0.35 = 0.28. With the flag off, cell 1 gets 0.224 although
        // it is one of the two neighbours.
        EXPECT_FLOAT_EQ (ui::framePreviewLevel (0.8f, true, between, 0), 0.8f * 0.65f);
        EXPECT_FLOAT_EQ (ui::framePreviewLevel (0.8f, true, between, 1), 0.8f * 0.65f);
        EXPECT_FLOAT_EQ (ui::framePreviewLevel (0.8f, true, between, 5), 0.8f * 0.35f);
        EXPECT_FLOAT_EQ (ui::framePreviewLevel (0.8f, false, between, 1), 0.8f * 0.28f);
        // Where the trace of cell 1 runs, away from the marker, the accent shows over the backdrop.
        const auto at = pad.previewPath (0).getPointAlongPath (pad.previewPath (0).getLength() * 0.1f).roundToInt();
        const auto traced = image.getPixelAt (at.x, at.y);
        // Picks a point of the same column 45 px away that stays inside the 100 px cell: from y =
        // 30 it goes down to 75, from y = 60 up to 15. The two pixels then differ by the trace and
        // not by the cell they are in.
        const auto bare = image.getPixelAt (at.x, at.y + 50 > 95 ? at.y - 45 : at.y + 45);
        EXPECT_GT (traced.getRed(), bare.getRed() + 40);
    }

    TEST_F (PadOverlays, CellMenusNameTheirCellAndEnableByContent)
    {
        using Items = std::vector<std::pair<juce::String, bool>>;
        // The builder takes this map by reference and fills it with the files behind the load
        // items.
        std::map<int, juce::File> files;
        const auto empty = topItems (editor->padPanel().buildMorphCellMenu (2, files));
        // Whether the load item is enabled depends on the presets found on the machine, so the
        // expected list repeats the value it was given; only its text is checked. The size test
        // keeps a shorter menu from being read past its end.
        EXPECT_EQ (empty,
                   (Items{ { "Save the current state to cell 3", true },
                           { "Clear cell 3", false },
                           { "Load preset into cell 3", empty.size() > 2 && empty[2].second },
                           { juce::String::fromUTF8 ("Clear grid (all cells \xe2\x80\x94 back to single-preset mode)"),
                             false } }));

        ASSERT_TRUE (processor->frames().saveFrameToCell (editor->getEditorState().editedStage(), 15));
        EXPECT_EQ (topItems (editor->padPanel().buildFrameCellMenu (15)),
                   (Items{ { "Save current curve here (overwrite cell 16)", true }, { "Clear cell 16", true } }));
        EXPECT_EQ (topItems (editor->padPanel().buildFrameCellMenu (4)),
                   (Items{ { "Save current curve here (cell 5)", true }, { "Clear cell 5", false } }));

        // Goes through the call that shows the menu, where the checks above looked at the built
        // menu. Both must give the same texts.
        const auto texts = captureMenu ([this] { editor->padPanel().showFrameCellMenu (15); });
        EXPECT_EQ (texts, juce::StringArray ("Save current curve here (overwrite cell 16)", "Clear cell 16"));
        // Id 1 is the clear item. Choosing it leaves the same undo description as deleting the
        // frame with a Ctrl click.
        editor->padPanel().handleFrameCellMenu (15, 1);
        EXPECT_FALSE (frameHeld (15));
        EXPECT_EQ (lastStep(), "Delete frame");
    }

    TEST_F (PadOverlays, ARightPressOnEachPadOpensItsOwnCellMenu)
    {
        // (150, 250) lies in column 1, row 2 of the 4 x 4 cells: the tenth cell, empty on both pads.
        struct Case
        {
            juce::Component* pad;
            const char* firstItem;
        };
        for (const auto& c : { Case{ &grid(), "Save current curve here (cell 10)" },
                               Case{ &morph(), "Save the current state to cell 10" } })
        {
            const MouseScript script{ *c.pad, { 150.0f, 250.0f }, rightButton };
            // The event goes straight to the component's mouseDown(), so the menu has to open on
            // the press; no release is sent.
            const auto texts = captureMenu ([&c, &script] { c.pad->mouseDown (script.press()); });
            // Must stop the test here, because the next line reads the first text.
            ASSERT_FALSE (texts.isEmpty()) << c.firstItem;
            EXPECT_EQ (texts[0], c.firstItem);
        }
    }

    TEST_F (PadOverlays, TheLoadSubmenuListsPresetsByNameAndSkipsEmptyFolders)
    {
        juce::TemporaryFile folderFile;
        const auto folder = folderFile.getFile();
        // TemporaryFile supplies an unused path, and the test makes a folder there instead of a
        // file. Its own clean-up does not remove a folder with contents, hence the recursive
        // delete at the end.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("empty").createDirectory());
        // Written before the other preset and sorting after it, so the expected order cannot come
        // from the order of creation. Its content is not a state, which the load attempt below
        // relies on.
        ASSERT_TRUE (folder.getChildFile ("b.quorvanelpreset").replaceWithText ("not a state"));
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        ASSERT_TRUE (folder.getChildFile ("A.quorvanelpreset").replaceWithData (state.getData(), state.getSize()));
        settings::setString ("presetFolder", folder.getFullPathName());

        std::map<int, juce::File> files;
        const auto texts = captureMenu (
            [&]
            {
                auto menu = editor->padPanel().buildMorphCellMenu (0, files);
                editor->menus().showEditorMenu (menu, editor->padPanel().getMorphPad());
            });
        // The capture flattens the menu: the submenu's presets follow their parent item, named
        // without the file extension. The folder called empty adds no entry.
        juce::StringArray expected ("Save the current state to cell 1", "Clear cell 1", "Load preset into cell 1", "A",
                                    "b");
        expected.add (juce::String::fromUTF8 ("Clear grid (all cells \xe2\x80\x94 back to single-preset mode)"));
        EXPECT_EQ (texts, expected);
        // Checked before the lookups, since operator[] on a map adds a missing key and would
        // change the count.
        ASSERT_EQ (files.size(), 2u);
        EXPECT_EQ (files[100].getFileName(), "A.quorvanelpreset");
        EXPECT_EQ (files[101].getFileName(), "b.quorvanelpreset");

        // Ids from 100 upwards pick a file from the map, in menu order. The three calls cover a
        // file that cannot be loaded, an id that is not in the map and a real state; only the last
        // fills the cell.
        editor->padPanel().handleMorphCellMenu (0, 101, files);
        EXPECT_FALSE (morphFilled (0)) << "a file that is no state leaves the cell";
        editor->padPanel().handleMorphCellMenu (0, 999, files);
        EXPECT_FALSE (morphFilled (0)) << "an unknown id does nothing";
        editor->padPanel().handleMorphCellMenu (0, 100, files);
        EXPECT_TRUE (morphFilled (0));
        EXPECT_EQ (topItems (editor->padPanel().buildMorphCellMenu (0, files)).back().second, true)
            << "clear grid enabled";
        // Id 3 clears the whole grid, not just the cell whose menu was opened.
        editor->padPanel().handleMorphCellMenu (0, 3, files);
        EXPECT_EQ (processor->morph().countMorphCells(), 0);
        folder.deleteRecursively();
    }

    TEST_F (PadOverlays, TheFrameSyncFollowsTuneHidesAndRepaintsOnlyOnChange)
    {
        auto& pad = grid();
        pad.setOpacity (1.0f);
        auto& repaints = countRepaints (pad);
        // The first sync settles whatever the set-up left pending. The list is cleared after it,
        // so the second sync is measured alone.
        editor->padPanel().syncFrameGrid();
        repaints.areas.clear();
        editor->padPanel().syncFrameGrid();
        EXPECT_TRUE (repaints.areas.empty()) << "nothing moved";
        processor->frames().setFramePosition (editor->getEditorState().editedStage(), 2.0f, 1.0f);
        editor->padPanel().syncFrameGrid();
        EXPECT_FALSE (repaints.areas.empty());

        auto& saveButton = keyed ("saveFrameBtn");
        ui::tuneRegistry().entry ("saveFrameBtn").hidden = true;
        editor->padPanel().syncFrameGrid();
        EXPECT_FALSE (saveButton.isVisible());
        // Puts the flag back, which also shows that the sync brings the button back and does not
        // just hide it.
        ui::tuneRegistry().entry ("saveFrameBtn").hidden = false;
        editor->padPanel().syncFrameGrid();
        EXPECT_TRUE (saveButton.isVisible());
    }

    TEST_F (PadOverlays, TooltipsAndHitOwnersNameEachPad)
    {
        EXPECT_TRUE (morph().getTooltip().contains ("MORPH PAD:"));
        EXPECT_TRUE (grid().getTooltip().contains ("FRAME GRID:"));
        EXPECT_TRUE (grid().getTooltip().contains ("on the ghost diamond: delete the ghost."));

        FakeKeyboard keys;
        // The owner is 5 while neither pad takes the mouse, 4 once the frame pad does and 3 once
        // the morph pad above it does.
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 5);
        grid().setOpacity (0.2f);
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 4);
        EXPECT_TRUE (grid().hitTest (10, 10));
        morph().setOpacity (0.2f);
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 3) << "the morph pad lies over the frame pad";
        // The frame pad is still at 0.2 here; it gives up the hit solely because the morph pad now
        // covers it.
        EXPECT_FALSE (grid().hitTest (10, 10));
        EXPECT_TRUE (morph().hitTest (10, 10));
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 5) << "Alt reaches the curve; the pads stay up";
        EXPECT_TRUE (morph().isVisible());
        keys.mods = {};
        editor->padPanel().openFrameGridEditor();
        // With the frame grid editor open the owner becomes 0, although both pads still have an
        // opacity above 0.
        EXPECT_EQ (editor->scopePanel().fullScopeMode().padHitOwner(), 0);
    }

    TEST_F (PadOverlays, EachPadsTooltipReadsItsLinesInOrder)
    {
        struct Case
        {
            const char* key;
            juce::StringArray lines;
            juce::String shown;
        };
        // Neighbouring string literals without a comma join into one line, as in the Ctrl click
        // text of the frame grid. A comma between them would make an extra line and break the
        // comparison.
        const Case cases[] = {
            { "morphPad.tooltip",
              { "**MORPH PAD:** the saved presets, one per cell, every stage at once - the puck blends between them.",
                "drag: move the puck; the sound morphs between the presets near it.",
                "{cmd}+click a cell: save the current state there, or delete it.",
                "right-click a cell: save here, clear, or load a preset into it." },
              morph().getTooltip() },
            { "gridPad.tooltip",
              { "**FRAME GRID:** this stage's saved shapes, one per cell - the puck blends between them.",
                "drag: move the puck; the curve morphs between the cells near it.",
                "{cmd}+click a cell: save the current curve there, or delete it; on the ghost diamond: delete the "
                "ghost.",
                "Shift+drag a cell onto another: swap them. right-click a cell: save here, or clear it." },
              grid().getTooltip() },
            { "miniGrid.tooltip",
              { "**MORPHER:** morph curves (red) or entire presets (teal, {alt}).",
                "{cmd}+click: add/delete current state to square; on the ghost diamond it deletes the ghost.",
                "right-click: the wavetable editor or the full editor.",
                "While the wavetable editor is open: LOAD a QUORVANEL preset, IMPORT a .wav." },
              editor->padPanel().getMiniGrid().getTooltip() },
        };
        for (const auto& c : cases)
        {
            const auto row = std::find_if (ui::tooltipTable.begin(), ui::tooltipTable.end(),
                                           [&c] (const ui::TooltipRow& r) { return juce::String (r.id) == c.key; });
            ASSERT_NE (row, ui::tooltipTable.end()) << c.key;
            // The table is compared in its raw form, with placeholders such as {cmd} still in it.
            // The next check compares what the pad shows with the text produced for its key, so a
            // pad that uses another pad's entry fails there.
            EXPECT_EQ (juce::String::fromUTF8 (row->text), c.lines.joinIntoString ("\n")) << c.key;
            EXPECT_EQ (c.shown, ui::tooltipText (c.key)) << c.key;
        }
    }

    // Adds a fixed size for the small map. The large pads keep their 400 px layout, so a test can
    // press the map and look at the pads.
    class MiniGridTest : public PadOverlays
    {
    protected:
        void SetUp() override
        {
            PadOverlays::SetUp();
            mini().setBounds (0, 0, 160, 160);
        }
        ui::MiniGrid& mini() { return editor->padPanel().getMiniGrid(); }
        // A click on the map: the release carries no buttons or modifiers and is marked as not
        // moved.
        void press (juce::Point<float> at, juce::ModifierKeys mods)
        {
            const MouseScript script{ mini(), at, mods };
            mini().mouseDown (script.press());
            mini().mouseUp (script.event (at, {}, false));
        }
        juce::Colour gridLineColour()
        {
            auto image = blankImage (160, 160);
            {
                juce::Graphics g (image);
                mini().paint (g);
            }
            // A 160 px map with four columns has a line every 40 px, so x = 40 samples the first
            // inner line, down in the bottom row.
            return image.getPixelAt (40, 150);
        }
    };

    TEST_F (MiniGridTest, AltSwitchesTheClosedMapToTheTealMorphGridWithinAFrame)
    {
        FakeKeyboard keys;
        // The tick is what makes the map look at the keyboard, so one is needed after each change
        // of the modifiers and before painting.
        mini().tick();
        const auto frameLine = gridLineColour();
        EXPECT_GT (frameLine.getRed(), frameLine.getGreen()) << "the accent colour";
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        mini().tick();
        EXPECT_TRUE (mini().shownMode());
        const auto morphLine = gridLineColour();
        // A tolerance of 2 per channel allows for rounding when the line is blended into the
        // image.
        EXPECT_NEAR (morphLine.getRed(), 0x3f, 2);
        EXPECT_NEAR (morphLine.getGreen(), 0xc9, 2);
        EXPECT_NEAR (morphLine.getBlue(), 0xa8, 2);
    }

    TEST_F (MiniGridTest, RightClicksOfferTheBigGridsOpenTheMorphPadAndClose)
    {
        const auto texts = captureMenu ([this] { press ({ 80.0f, 80.0f }, rightButton); });
        EXPECT_EQ (texts, juce::StringArray ("Wavetable editor...", "Frame grid (big)"));
        EXPECT_FALSE (mini().isOpen());

        // Alt comes with the press itself here, without a tick. It opens the map on the morph pad
        // at 0.5 and leaves the frame pad hidden.
        press ({ 80.0f, 80.0f }, rightButton.withFlags (juce::ModifierKeys::altModifier));
        EXPECT_TRUE (mini().isOpen());
        EXPECT_FLOAT_EQ (morph().getOpacity(), 0.5f);
        EXPECT_FLOAT_EQ (grid().getOpacity(), -1.0f);

        // The same press that brought up a menu on the closed map now closes the open one and
        // hides both pads.
        press ({ 80.0f, 80.0f }, rightButton);
        EXPECT_FALSE (mini().isOpen());
        EXPECT_FLOAT_EQ (morph().getOpacity(), -1.0f);
        EXPECT_FLOAT_EQ (grid().getOpacity(), -1.0f);
    }

    TEST_F (MiniGridTest, TheOpacityStripsLeftEndHidesThePadButKeepsThePanel)
    {
        mini().open();
        ASSERT_FLOAT_EQ (grid().getOpacity(), 0.5f);
        const auto strip = mini().opacityStrip();
        // The left edge of the strip stands for -1, fully hidden, and not for 0, where a pad would
        // still be visible.
        press ({ strip.getX(), strip.getCentreY() }, leftButton);
        EXPECT_FLOAT_EQ (grid().getOpacity(), -1.0f);
        EXPECT_FALSE (grid().isVisible());
        EXPECT_TRUE (mini().isOpen());
    }

    TEST_F (MiniGridTest, SaveBetweenCellsStoresTheRoundedCell)
    {
        FakeKeyboard keys;
        keys.mods = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        // Alt has to be seen by a tick before open(), so the map opens on the morph grid. Alt is
        // then released, yet the press on the chip still stores a morph cell.
        mini().tick();
        mini().open();
        keys.mods = {};
        // Rounds to column 1 and row 1, so index 1 * 4 + 1 = 5. The count of one shows that no
        // neighbouring cell was stored as well.
        processor->morph().setMorphPosition (1.4f, 0.6f);
        press (mini().chipRect (0).getCentre(), leftButton);
        EXPECT_TRUE (morphFilled (5));
        EXPECT_EQ (processor->morph().countMorphCells(), 1);
    }

    TEST_F (MiniGridTest, WhileTheFrameGridEditorIsOpenOnlyLoadAndImportAct)
    {
        editor->padPanel().openFrameGridEditor();
        ASSERT_TRUE (editor->curvePanel().area().getFrameGridEditor()->isEditorOpen());
        juce::StringArray titles;
        editor->dialogs().setFileChooser (
            [&titles] (const juce::String& title, const juce::File&, const juce::String&,
                       std::function<void (const juce::File&)> done)
            {
                titles.add (title);
                // Answers at once with an empty file, as a chooser does when it is cancelled; the
                // test needs only the titles.
                done ({});
            });
        const auto texts = captureMenu ([this] { press ({ 80.0f, 150.0f }, rightButton); });
        EXPECT_TRUE (texts.isEmpty());
        EXPECT_FALSE (mini().isOpen());
        // A left press on the same spot must do nothing either, so the list of titles is still
        // empty before the chips are tried.
        press ({ 80.0f, 150.0f }, leftButton);
        EXPECT_TRUE (titles.isEmpty());
        press (mini().wavetableChipRect (1).getCentre(), leftButton);
        EXPECT_EQ (titles, juce::StringArray ("Load a wavetable")) << "IMPORT opens the wavetable chooser";

        press (mini().wavetableChipRect (0).getCentre(), leftButton);
        EXPECT_EQ (titles, juce::StringArray ("Load a wavetable", "Load a QUORVANEL preset"))
            << "LOAD opens the preset chooser";
    }

} // namespace
} // namespace shaper::test
