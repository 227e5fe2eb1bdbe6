/*
 * Opens the plugin editor through the shared fixture and checks how the wavetable frame grid
 * editor is tied into it: its parent, its look, the undo history, the file chooser and the presses
 * that close it. The grid is reached through the curve panel's area, so a test calls open() before
 * it asks for the grid. The fixture's processor outlives the editor, which lets one test destroy
 * the editor and then read the undo list.
 */
#include "editor/EditorFixture.h"
#include "parts/WavetableCells.h"
#include "ui/SliderTestSupport.h"

#include <vector>

namespace shaper::test
{
namespace
{
    class FrameGridEditorWiring : public EditorFixture
    {
    protected:
        static constexpr int stage = 2;

        void keepSource (int frames)
        {
            // The fill value is overwritten at once. Each 64-sample frame holds the same ramp,
            // from -32/40 = -0.8 up to 31/40 = 0.775.
            std::vector<float> samples ((size_t) (64 * frames), 0.25f);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = (float) ((int) (i % 64) - 32) / 40.0f;
            auto& kept = processor->frames().stageSource (stage);
            kept.source = wt::makeSource (samples.data(), samples.size(), 64, frames, false);
            ASSERT_TRUE (kept.hasSource());
            // The source was written straight into the stage, so the history takes a new baseline
            // with that source already in it.
            processor->history().recaptureBaseline();
        }
    };

    TEST_F (FrameGridEditorWiring, TheEditorMakesItHiddenInThePopupLayer)
    {
        auto& shown = open();
        auto* grid = shown.curvePanel().area().getFrameGridEditor();
        ASSERT_NE (grid, nullptr);
        EXPECT_FALSE (grid->isVisible());
        EXPECT_FALSE (grid->isEditorOpen());
        EXPECT_EQ (grid->getParentComponent(), &shown.getPopupLayer());
        EXPECT_EQ (&grid->getLookAndFeel(), &shown.getMainLookAndFeel());
        EXPECT_EQ (grid->getWidth(), 559);
    }

    TEST_F (FrameGridEditorWiring, ClosingTheEditorRecordsAPendingSelection)
    {
        keepSource (30);
        auto& shown = open();
        auto* grid = shown.curvePanel().area().getFrameGridEditor();
        grid->open (stage);
        ASSERT_TRUE (grid->isVisible());
        const juce::Point<float> from (grid->frameX (3.5), 130.0f);
        const MouseScript mouse{ *grid, from, leftButton };
        grid->mouseDown (mouse.press());
        // The press lands at frame coordinate 3.5 and the drag runs 120 px to the right. No
        // mouseUp follows, so the selection is still pending when the editor goes away.
        grid->mouseDrag (mouse.event (from + juce::Point<float> (120.0f, 0.0f), leftButton));
        ASSERT_TRUE (grid->isCommitPending());
        const int before = processor->history().undoManager().getUndoDescriptions().size();
        // Destroying the editor must flush the pending selection as one undo step. The grid
        // pointer dangles from here on, so the checks below read the processor alone.
        this->editor.reset();
        EXPECT_EQ (processor->history().undoManager().getUndoDescriptions().size(), before + 1);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Select wavetable frames");
    }

    TEST_F (FrameGridEditorWiring, ItsImportAsksForAWavetableAndTheMiniGridKeepsItOpen)
    {
        auto& shown = open();
        juce::StringArray asked;
        // The chooser records its request and never calls the callback, so no file gets loaded.
        // The lambda holds a reference to the local list.
        shown.dialogs().setFileChooser ([&asked] (const juce::String& title, const juce::File&,
                                                  const juce::String& patterns, std::function<void (const juce::File&)>)
                                        { asked.add (title + "|" + patterns); });
        auto* grid = shown.curvePanel().area().getFrameGridEditor();
        shown.padPanel().openFrameGridEditor();
        ASSERT_TRUE (grid->isEditorOpen());

        auto& importButton = grid->button (ui::FrameGridEditor::importButton);
        const auto centre = importButton.getLocalBounds().getCentre().toFloat();
        const MouseScript onImport{ importButton, centre, leftButton };
        // JUCE's Button keeps its mouse handlers protected, so the call goes through the public
        // ones of Component.
        static_cast<juce::Component&> (importButton).mouseDown (onImport.press());
        static_cast<juce::Component&> (importButton).mouseUp (onImport.event (centre, {}));
        EXPECT_EQ (asked, juce::StringArray ("Load a wavetable|*.wav;*.WAV"));

        const auto pressOn = [grid] (juce::Component& c) {
            // Hands the watcher a press whose component is c, as if the user had pressed there,
            // without going through the desktop's mouse handling.
            grid->outsideWatcher().mouseDown (MouseScript{ c, { 4.0f, 4.0f }, leftButton }.press());
        };
        pressOn (shown.padPanel().getMiniGrid());
        EXPECT_TRUE (grid->isEditorOpen()) << "the mini grid's LOAD and IMPORT chips serve the open editor";
        pressOn (shown.dock().getDockedControl());
        EXPECT_FALSE (grid->isEditorOpen()) << "a press anywhere else closes it";
    }

} // namespace
} // namespace shaper::test
