/*
 * Presses, moves and releases the mouse on two stage glyphs through the window's peer and checks
 * what reaches the parameters and the undo history. The fixture installs a counting cursor-lock
 * sink before the editor opens, finds a glyph's centre in editor coordinates and looks parameters
 * up under the prefix of the edited stage. One test sends two quick clicks, the other a drag in
 * small moves.
 */
#include "DesktopEditor.h"

#include "editor/CursorLock.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/DisplayArea.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaper::ShaperAudioProcessor;
using shaper::ShaperAudioProcessorEditor;

// The editor's glyphs in a window of their own, driven through the peer as the windowing system
// would, so the framework decides what is a click, a drag and a double click.
class EditorGlyphWindow : public shaper::test::DesktopEditor
{
protected:
    void beforeOpen() override { shaper::ui::installCursorLockSink (&sink); }

    // The sink is a member of the fixture, so it stays installed while the base closes the editor
    // and is taken out before the fixture itself goes.
    void TearDown() override
    {
        DesktopEditor::TearDown();
        shaper::ui::installCursorLockSink (nullptr);
    }

    /** The glyph's centre in the editor, when a press there reaches it. */
    juce::Point<float> centreOf (juce::Component& glyph)
    {
        const auto at = editor->getLocalPoint (&glyph, glyph.getLocalBounds().getCentre());
        EXPECT_EQ (editor->getComponentAt (at), &glyph);
        return at.toFloat();
    }

    juce::RangedAudioParameter& parameter (const char* name)
    {
        return *processor->parameters().getParameter (
            shaper::stagePrefixString (editor->getEditorState().editedStage()) + name);
    }

    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    shaper::ui::CursorLockSink sink;
};

TEST_F (EditorGlyphWindow, ADoubleClickOnTheTransferShapeGlyphLeavesOnlyTheReset)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    auto& symWarp = parameter ("symWarp");
    symWarp.setValueNotifyingHost (symWarp.convertTo0to1 (50.0f));
    // Closing the change to 50 as a step of its own keeps it out of the steps the clicks make, and
    // the count below includes it.
    processor->history().commitUndoTransaction ("Setup");
    auto& undo = processor->history().undoManager();
    const int before = undo.getUndoDescriptions().size();

    const auto at = centreOf (editor->stagePanel().glyphs().getBipolarGlyph());
    send (at, left);
    send (at, {});
    EXPECT_EQ (undo.getUndoDescription(), "Symmetry"); // the first click snaps
    send (at, left);
    send (at, {});

    // Two clicks leave one step more than before: the "Symmetry" step of the first is no longer
    // there, and the value is 100, not the 50 set above.
    EXPECT_EQ (undo.getUndoDescriptions().size(), before + 1);
    EXPECT_EQ (undo.getUndoDescription(), "Quadrant clip");
    EXPECT_FLOAT_EQ (symWarp.convertFrom0to1 (symWarp.getValue()), 100.0f);
}

TEST_F (EditorGlyphWindow, ADragOnTheCompressorGlyphIsOneCompressorStep)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    const auto at = centreOf (editor->stagePanel().glyphs().getCompGlyph());
    send (at, left);
    // Two pixels are still within a click's tolerance; at four the drag begins and the glyph's
    // claim takes the dock.
    send (at + juce::Point<float> (2.0f, 0.0f), left);
    EXPECT_FALSE (editor->stagePanel().glyphs().getCompGlyph().isDragging());
    send (at + juce::Point<float> (4.0f, 0.0f), left);
    EXPECT_TRUE (editor->stagePanel().glyphs().getCompGlyph().isDragging());
    EXPECT_EQ (editor->dock().getDockBroker().activeClaim(), editor->dock().findDockClaim ("ctc"));
    send (at + juce::Point<float> (39.0f, 0.0f), left);
    send (at + juce::Point<float> (39.0f, 0.0f), {});

    // The glyph measures the drag in its own (scaled) pixels, from where the drag began.
    auto& glyph = editor->stagePanel().glyphs().getCompGlyph();
    // The drag counts from the 4 pixel point, so 35 editor pixels remain; were the glyph unscaled,
    // the value would be 35 / 140 = 0.25.
    const float travel = glyph.getLocalPoint (editor.get(), at + juce::Point<float> (39.0f, 0.0f)).x -
                         glyph.getLocalPoint (editor.get(), at + juce::Point<float> (4.0f, 0.0f)).x;
    EXPECT_GT (travel, 30.0f);
    EXPECT_NEAR (parameter ("atk").getValue(), travel / 140.0f, 1.0e-4f);
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Compressor");
    EXPECT_EQ (sink.engageCount, 1);
    EXPECT_EQ (sink.releaseCount, 1);
}

} // namespace
