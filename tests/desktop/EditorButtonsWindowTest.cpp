/*
 * Clicks the header's buttons and the warp pads through the editor's window and checks the dialog,
 * the menus and the undo history that result. The fixture finds a button by its key, turns its
 * centre into a point of the editor and sends a press and a release there. Menus arrive as text
 * through a capture callback set once the editor exists, so a test compares strings.
 */
#include "DesktopEditor.h"

#include "state/TuneKeys.h"
#include "support/MessagePump.h"

namespace shaper::test
{
namespace
{
    // The header's SAVE, UNDO and REDO buttons and the warp pads, clicked in a real window as a
    // musician clicks them, with the menus they open captured as texts.
    class EditorButtonsWindow : public DesktopEditor
    {
    protected:
        void beforeOpen() override { skipFirstRunNotices(); }

        void SetUp() override
        {
            // Has to come first: the next statement already uses the editor.
            DesktopEditor::SetUp();
            // One entry per menu, its item texts joined with a bar, so the size of the list is the
            // number of menus opened.
            editor->menus().setMenuCapture ([this] (const juce::StringArray& texts)
                                            { menus.add (texts.joinIntoString ("|")); });
        }

        juce::Component& keyed (const char* key)
        {
            auto* component = ui::tuneComponentForKey (key);
            EXPECT_NE (component, nullptr) << key;
            // A missing key is recorded as a failure, yet a reference must still be returned, so
            // the editor's content stands in.
            return component != nullptr ? *component : editor->getContent();
        }

        /** A press and release at the component's centre with the given button. */
        void clickOn (juce::Component& target, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
        {
            const auto at = editor->getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
            timeMs += 1000; // its own click, never the second of a double click
            send (at, button);
            send (at, {});
        }

        /** Two undoable steps: a node added to the edited curve twice, each committed under its name. */
        void makeTwoSteps()
        {
            for (const auto& [name, x] : { std::pair{ "First step", -0.4f }, std::pair{ "Second step", 0.4f } })
            {
                {
                    // The inner braces release the lock before the step is committed.
                    const ShaperAudioProcessor::EditLock lock (*processor);
                    ASSERT_GE (processor->model()
                                   .curveForEdit (editor->getEditorState().editedStage(), 0)
                                   .insertNode (x, 0.2f),
                               0);
                }
                processor->history().commitUndoTransaction (name);
            }
        }

        juce::StringArray menus;
    };

    TEST_F (EditorButtonsWindow, SaveAsksForThePresetsName)
    {
        clickOn (keyed ("presetSaveBtn"));
        auto* dialog = dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
        ASSERT_NE (dialog, nullptr) << "SAVE opens the save dialog";
        EXPECT_EQ (dialog->getName(), "Save preset");
        dialog->exitModalState (0);
        // The dialog closes through the message loop, so messages are delivered until it is gone.
        EXPECT_TRUE (deliverUntil ([this] { return editor->dialogs().getOpenDialog() == nullptr; }));
    }

    TEST_F (EditorButtonsWindow, ARightClickOnUndoListsTheStepsAndUndoesNothing)
    {
        makeTwoSteps();
        auto& manager = processor->history().undoManager();
        // Newest first. This also stops the test if makeTwoSteps gave up early, as a failed ASSERT
        // there returns only from that function.
        ASSERT_EQ (manager.getUndoDescriptions(), juce::StringArray ({ "Second step", "First step" }));
        editor->history().refreshUndoButtons();

        clickOn (keyed ("undoBtn"), juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (menus, juce::StringArray ("Second step|First step"));
        EXPECT_EQ (manager.getUndoDescriptions().size(), 2) << "a right click steps nothing back";

        clickOn (keyed ("undoBtn"));
        EXPECT_EQ (manager.getUndoDescriptions(), juce::StringArray ("First step")) << "a left click undoes";
        editor->history().refreshUndoButtons();
        clickOn (keyed ("redoBtn"), juce::ModifierKeys::rightButtonModifier);
        // Index 1 holds the redo menu only because the left click on undo opened no menu.
        EXPECT_EQ (menus[1], "Second step");
        EXPECT_EQ (manager.getRedoDescriptions().size(), 1);
    }

    TEST_F (EditorButtonsWindow, ARightClickOnAWarpPadOpensItsMenu)
    {
        for (int pad = 0; pad < 4; ++pad)
        {
            SCOPED_TRACE (pad);
            // Emptied for each pad, so the size of 1 below counts this pad's menu alone.
            menus.clear();
            clickOn (editor->padPanel().getWarpPads()[(size_t) pad], juce::ModifierKeys::rightButtonModifier);
            ASSERT_EQ (menus.size(), 1);
            EXPECT_TRUE (menus[0].startsWith ("Copy pad|Paste pad")) << menus[0];
            EXPECT_TRUE (menus[0].contains ("|Randomize|")) << menus[0];
        }
    }

} // namespace
} // namespace shaper::test
