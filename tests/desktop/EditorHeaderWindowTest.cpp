/*
 * Clicks the header's save, undo and redo buttons in a real editor window and checks the dialog,
 * the icons and the step lists that follow. The fixture builds on the shared controls rig, which
 * finds components by key and records the menus shown, and adds a preset folder of its own.
 * History tests first fill the undo list with named curve edits, then compare the menu entries and
 * the top step after each action.
 */
#include "EditorControlsWindowRig.h"

#include "editor/MenuIconLnF.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "state/Settings.h"
#include "support/FreshTempFolder.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // The header's preset and history buttons clicked and right-clicked in a window of their own.
    class EditorHeaderWindow : public EditorControlsWindow
    {
    protected:
        // The base prepares its settings first; the preset folder is then pointed at a fresh
        // temporary one, so the test does not work in the user's own.
        void beforeOpen() override
        {
            EditorControlsWindow::beforeOpen();
            folder = makeFreshTempFolder ("header-presets");
            settings::setString ("presetFolder", folder.getFullPathName());
        }

        // Messages still waiting are delivered while the folder exists, and only then is it
        // deleted.
        void afterEditorGone() override
        {
            deliverPosted();
            folder.deleteRecursively();
        }

        // A key that belongs to something other than a button throws std::bad_cast here, which
        // fails the test at once.
        juce::Button& button (const char* key) { return dynamic_cast<juce::Button&> (keyed (key)); }

        /** Three named steps in the history, the last one on top. */
        void makeSteps()
        {
            // Each pass adds 0.15 before inserting, so the nodes land at x = 0.35, 0.50 and 0.65
            // and no two share a place.
            float x = 0.2f;
            for (const char* name : { "first", "second", "third" })
            {
                {
                    // The edit lock covers the insertion alone and is released before the step is
                    // committed.
                    const ShaperAudioProcessor::EditLock lock (*processor);
                    processor->model()
                        .curveForEdit (editor->getEditorState().editedStage(), 0)
                        .insertNode (x += 0.15f, 0.5f);
                }
                processor->history().commitUndoTransaction (name);
            }
            // The edits bypass the interface, so the buttons are told to catch up with the
            // history; the right-click test needs undo enabled.
            editor->history().refreshUndoButtons();
        }

        juce::File folder;
    };

    TEST_F (EditorHeaderWindow, SaveOpensTheSavePresetPrompt)
    {
        auto& save = button ("presetSaveBtn");
        EXPECT_EQ (save.getButtonText(), "SAVE");
        // With no dialog open beforehand, the one found after the click must come from it.
        ASSERT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        click (at (save, 0.5f, 0.5f));
        auto* dialog = dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
        ASSERT_NE (dialog, nullptr) << "the click asks for the preset's name";
        EXPECT_EQ (dialog->getName(), "Save preset");
        EXPECT_EQ (dialog->getTextEditorContents ("name"), "My Preset");
    }

    TEST_F (EditorHeaderWindow, UndoAndRedoDrawTheirArrowsNotTheirWords)
    {
        for (const char* key : { "undoBtn", "redoBtn" })
        {
            auto& history = dynamic_cast<juce::TextButton&> (button (key));
            EXPECT_EQ (history.getComponentID(), juce::String (key) == "undoBtn" ? "ico_undo" : "ico_redo");
            EXPECT_NE (dynamic_cast<ui::MenuIconLnF*> (&history.getLookAndFeel()), nullptr) << key;

            // Painted white on black at 46 x 22, the arrow's arc crosses the icon box and no text
            // lies outside it.
            history.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
            // The image starts fully transparent and only the text routine draws into it, so a
            // pixel's alpha alone tells whether something was drawn there.
            juce::Image image (juce::Image::ARGB, 46, 22, true);
            {
                // The inner block ends the graphics context before the pixels are read, so that
                // all drawing has reached the image.
                juce::Graphics g (image);
                auto& lookAndFeel = history.getLookAndFeel();
                // The button takes the image's size for the drawing and gets its real bounds back
                // afterwards, leaving the editor's layout as it was.
                const auto bounds = history.getBounds();
                history.setBounds (0, 0, 46, 22);
                lookAndFeel.drawButtonText (g, history, false, false);
                history.setBounds (bounds);
            }
            int lit = 0, litOutsideBox = 0;
            // One pixel of margin round the icon box allows for the soft edges of the stroke.
            const auto box = ui::undoRedoIconBox (46, 22).expanded (1.0f);
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 46; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 40)
                    {
                        ++lit;
                        // Tested at the pixel's centre: pixel (0, 0) counts as the point (0.5,
                        // 0.5). Alpha of 40 or less out of 255 is taken as unlit.
                        litOutsideBox += box.contains ((float) x + 0.5f, (float) y + 0.5f) ? 0 : 1;
                    }
            EXPECT_GT (lit, 10) << key << ": an arrow is drawn";
            EXPECT_EQ (litOutsideBox, 0) << key << ": nothing but the icon, no \"...\" or word";
        }
    }

    TEST_F (EditorHeaderWindow, ARightClickOnUndoListsTheStepsAndUndoesNothingUntilOneIsChosen)
    {
        makeSteps();
        auto& undo = button ("undoBtn");
        ASSERT_TRUE (undo.isEnabled());
        const auto nodes = processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).nodes.size();

        rightClick (at (undo, 0.5f, 0.5f));
        ASSERT_EQ (menusShown, 1);
        // The newest step comes first, so an entry's place in the list is the number of steps it
        // takes back.
        EXPECT_EQ (menuTexts, juce::StringArray ({ "third", "second", "first" }));
        EXPECT_EQ (processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).nodes.size(), nodes)
            << "the right-click undid nothing";
        EXPECT_EQ (lastStep(), "third");

        // Choosing the second entry takes two steps back; the redo list then starts there.
        editor->history().stepHistory (false, 2);
        EXPECT_EQ (lastStep(), "first");
        rightClick (at (button ("redoBtn"), 0.5f, 0.5f));
        // Redo lists the nearest step first too: with "first" on top, "second" is the next to
        // return.
        EXPECT_EQ (menuTexts, juce::StringArray ({ "second", "third" }));

        // A left click still steps once.
        click (at (undo, 0.5f, 0.5f));
        // Only "first" was left to undo, so a single step empties the undo list.
        EXPECT_FALSE (processor->history().undoManager().canUndo());
    }

} // namespace
} // namespace shaper::test
