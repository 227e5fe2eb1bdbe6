#include "DesktopEditor.h"
#include "support/MessagePump.h"

#include "curve/CurveModel.h"
#include "editor/MiniGrid.h"
#include "editor/PadBase.h"
#include "editor/ShaperAudioProcessorEditor.h"
#include "editor/TameGlyph.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "ui/CurveEditor.h"
#include "ui/help/WhatsNew.h"

#include <gtest/gtest.h>

namespace
{
using shaper::ShaperAudioProcessor;
namespace settings = shaper::settings;

// A stage with saved frames in an editor of its own window: the ghost a curve edit leaves, the
// presses that make and delete it and what the docked control does meanwhile, pressed through the
// window's peer at the places a musician presses (in the editor's design coordinates).
class EditorGhostWindow : public shaper::test::DesktopEditor
{
protected:
    void beforeOpen() override
    {
        // A returning user: the frames ticked below show no first-run notice over the editor.
        settings::setBool ("earlyAccessNoticeShown", true);
        settings::setBool ("tourShown", true);
        settings::setString ("lastSeenVersion", shaper::ui::currentVersion);
    }

    void SetUp() override
    {
        DesktopEditor::SetUp();
        ASSERT_NE (editor->getPeer(), nullptr);
        stage = editor->getEditorState().editedStage();
        for (const int cell : { 5, 1, 0 }) // the last one saved is where the position sits
            processor->frames().saveFrameToCell (stage, cell);
        editor->padPanel().syncFrameGrid();
        // The big pads fade out of the curve area, so that presses there reach the curve.
        for (juce::Component* pad : std::initializer_list<juce::Component*>{ &editor->padPanel().getGridPad(),
                                                                             &editor->padPanel().getMorphPad() })
            dynamic_cast<shaper::ui::PadBase&> (*pad).setOpacity (-1.0f);
        tick();
        ASSERT_FALSE (processor->frames().hasGhost (stage));
    }

    /** A point of the 911 x 944 design in the editor's own coordinates. */
    juce::Point<float> design (float x, float y)
    {
        return editor->getLocalPoint (&editor->getContent(), juce::Point<float> (x, y));
    }

    bool reaches (juce::Component& target, juce::Point<float> at)
    {
        auto* hit = editor->getComponentAt (at.roundToInt());
        return hit == &target || target.isParentOf (hit);
    }

    /** One press, an optional drag in a few steps and a release, far enough in time from the last
        press never to count as a double click. */
    void gesture (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods, juce::ModifierKeys button)
    {
        timeMs += 2000;
        // The peer reads the keys held from the global state, as the windowing system sets it.
        juce::ModifierKeys::currentModifiers = mods;
        const auto held = mods.withFlags (button.getRawFlags());
        send (from, held);
        for (int step = 1; step <= 4 && to != from; ++step)
            send (from + (to - from) * ((float) step / 4.0f), held);
        send (to, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        gesture (at, at, mods, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    /** Messages posted meanwhile are delivered, then a few frames of the editor run. */
    void tick()
    {
        shaper::test::deliverPosted();
        for (int frame = 0; frame < 3; ++frame)
        {
            editor->tickFrame (1000.0 / 30.0, nowMs += 1000.0 / 30.0);
            editor->renderClockTick (1000.0 / 30.0);
        }
    }

    /** Docks TAME with a click on its glyph, opens its pop-up from the docked control and closes
        it with Escape. */
    void openAndEscapeTame()
    {
        auto& tame = editor->stagePanel().glyphs().getTameGlyph();
        const auto at = design (779.0f, 848.0f);
        ASSERT_TRUE (reaches (tame, at));
        gesture (at, at, {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        tick();
        auto& docked = editor->dock().getDockedControl();
        ASSERT_EQ (editor->dock().getDockBroker().activeClaim(), &editor->curvePanel().slotClaims().getTameClaim());
        docked.openPopupAt (docked.getScreenBounds().getCentre(), false);
        tick();
        ASSERT_TRUE (docked.isPopupOpen());
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        tick();
        ASSERT_FALSE (docked.isPopupOpen());
    }

    /** A Ctrl+click on the mini grid's first cell, where a ghost of position 0 shows its diamond. */
    void ctrlClickFirstCell()
    {
        const auto at = design (760.0f, 651.0f);
        ASSERT_TRUE (reaches (editor->padPanel().getMiniGrid(), at));
        click (at, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        tick();
    }

    int steps() { return processor->history().undoManager().getUndoDescriptions().size(); }

    int stage = 0;
    double nowMs = 100000.0;
};

TEST_F (EditorGhostWindow, ABoxSelectOnTheCurveBackgroundCapturesNoGhost)
{
    openAndEscapeTame();
    const int before = steps();
    const auto from = design (600.0f, 300.0f);
    ASSERT_TRUE (reaches (editor->curvePanel().area().getCurveEditor(), from));
    gesture (from, design (640.0f, 330.0f), {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    tick();
    EXPECT_FALSE (processor->frames().hasGhost (stage)) << "a selection is no edit of the curve";
    EXPECT_EQ (steps(), before) << "nor an undo step";

    // The Ctrl+click there then reaches the saved frame of cell 1, which it deletes.
    ctrlClickFirstCell();
    ShaperAudioProcessor::EditLock lock (*processor);
    EXPECT_FALSE (processor->frames().layerCurve (stage, 0)->hasFrame (0));
}

TEST_F (EditorGhostWindow, DeletingTheGhostWhileTameHoldsTheDockLeavesNothingPointingAtIt)
{
    openAndEscapeTame();
    // A click on empty curve background adds a node: a curve edit, which leaves a ghost on cell 1.
    const auto at = design (600.0f, 300.0f);
    ASSERT_TRUE (reaches (editor->curvePanel().area().getCurveEditor(), at));
    click (at);
    tick();
    ASSERT_TRUE (processor->frames().hasGhost (stage));
    ASSERT_EQ (processor->frames().ghostCellIndex (stage), 0);

    // TAME holds the docked control again, as after a right click on it, when the ghost goes.
    editor->dock().getDockBroker().install (&editor->curvePanel().slotClaims().getTameClaim());
    ctrlClickFirstCell();
    EXPECT_FALSE (processor->frames().hasGhost (stage));
    EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Delete ghost");

    // Everything the editor shows of the stage reads the curve that stands for it now.
    editor->stagePanel().glyphs().getTameGlyph().repaint();
    editor->curvePanel().area().getCurveEditor().repaint();
    editor->dock().getDockedControl().repaint();
    tick();
    editor->curvePanel().slotClaims().getTameClaim().onInstall();
    editor->repaint();
    tick();
}

} // namespace
