/*
 * Checks that keys typed into a text field stay out of the editor's shortcuts, and that the same
 * keys work once the focus is elsewhere. The fixture puts a text field into the editor's content,
 * and each test moves the keyboard focus between the two. Delete and the arrows are handed
 * straight to the editor's key handling, while the draw key is read from a replaced key-state
 * source during frame ticks.
 */
#include "DesktopEditor.h"

#include "editor/KeyState.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// An editor in a window of its own with a text field in its content, which can hold the keyboard
// focus as it does on a real desktop.
class EditorKeysWindow : public shaper::test::DesktopEditor
{
protected:
    // The field can only be added once the base has opened the editor, since its parent is the
    // editor's content.
    void SetUp() override
    {
        DesktopEditor::SetUp();
        editor->getContent().addAndMakeVisible (field);
        field.setBounds (20, 20, 120, 24);
    }

    // The field belongs to the fixture, not to the content, and is taken out while the editor
    // still exists.
    void TearDown() override
    {
        editor->getContent().removeChildComponent (&field);
        DesktopEditor::TearDown();
    }

    int nodeCount()
    {
        // The lock keeps the curve from being edited while its nodes are counted.
        const ShaperAudioProcessor::EditLock lock (*processor);
        return (int) processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).nodes.size();
    }

    juce::TextEditor field;
};

TEST_F (EditorKeysWindow, DeleteWhileATextFieldHasTheFocusLeavesTheCurveAlone)
{
    {
        // The lock is held for the insertion only; nodeCount() takes its own. An index below 0
        // would mean that no node was added.
        const ShaperAudioProcessor::EditLock lock (*processor);
        ASSERT_GE (processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).insertNode (0.4f, 0.2f),
                   0);
    }
    const int before = nodeCount();
    editor->curvePanel().area().getCurveEditor().setSelection ({ 1 });

    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    // False means the editor did not consume the key, and the node count shows that the selected
    // node is still there.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (nodeCount(), before);

    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (nodeCount(), before - 1) << "with the focus on the editor the curve editor takes the key";
}

TEST_F (EditorKeysWindow, TheDrawKeyDoesNothingWhileATextFieldHasTheFocus)
{
    // The key-state source reads this list by reference, so filling or clearing it between ticks
    // acts as a press or a release.
    std::vector<int> down;
    auto& curve = editor->curvePanel().area().getCurveEditor();
    shaper::ui::setKeyStateSource ({ {},
                                     [&down] (int code)
                                     { return std::find (down.begin(), down.end(), code) != down.end(); },
                                     [] { return juce::ModifierKeys(); },
                                     [&curve] { return &curve; } });
    double now = juce::Time::getMillisecondCounterHiRes();
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    down = { shaper::ui::drawKeyCode() };
    // The editor sees the keys only when a frame runs, so the press and the release each get a
    // tick, 33.3 ms apart.
    editor->tickFrame (33.3, now += 33.3);
    down.clear();
    editor->tickFrame (33.3, now += 33.3);
    EXPECT_FALSE (curve.isDrawMode());

    // Only the focus differs from the first half; the key code and the frame step are the same.
    editor->grabKeyboardFocus();
    down = { shaper::ui::drawKeyCode() };
    editor->tickFrame (33.3, now += 33.3);
    EXPECT_TRUE (curve.isDrawMode()) << "the same key with the focus off the text field";
    down.clear();
    editor->tickFrame (33.3, now += 33.3);
}

TEST_F (EditorKeysWindow, ArrowsWhileTypingReachTheTextField)
{
    const int stage = editor->getEditorState().editedStage();
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    for (const int key :
         { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey, juce::KeyPress::downKey })
    {
        // The pair's second value matches what keyPressed() returns below: false, so the editor
        // does not consume the arrow.
        EXPECT_EQ (editor->keyRouter().handleNavigationKey (juce::KeyPress (key)), std::make_pair (true, false)) << key;
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (key))) << key;
    }
    EXPECT_EQ (editor->getEditorState().editedStage(), stage);

    // Tab is the exception among the keys tried here: the editor consumes it even while the field
    // has the focus, and the field loses it.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_FALSE (field.hasKeyboardFocus (false)) << "Tab leaves the field";
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_NE (editor->getEditorState().editedStage(), stage) << "out of the field the arrows walk the grid again";
}

} // namespace
