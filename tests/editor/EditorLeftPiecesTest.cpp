/*
 * Drives an editor opened on a real processor through keyboard, mouse, wheel and direct parameter
 * writes, then reads back what the editor shows and what the processor stores. The fixture owns
 * both objects; a test calls open(), keeps references into that editor and acts through its
 * panels. Frame time advances through tick(), so it follows the script and not the wall clock.
 * Undo behaviour is read from the processor's history by step name and by count.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "editor/PadRoutingEdit.h"
#include "editor/SpectrumOverlayTestAccess.h"
#include "ui/SliderTestSupport.h"

#include "curve/CurveModel.h"
#include "editor/CometSlider.h"
#include "editor/CursorLock.h"
#include "editor/SpectrumOverlay.h"
#include "params/ParamIds.h"
#include "state/DefaultPadRoutes.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/skin/Palette.h"

#include <cmath>
#include <vector>

namespace shaper::test
{
namespace
{
    // The smaller pieces of the editor: the pads' see-through under Alt, the GLIDE knob's texts,
    // the OVER slider's wheel steps, the quadrant readout of an out-of-range value, the waterfall
    // when the window hides, the warp pads' drops onto each other, and the curve editor leaving a
    // curve the frames retire.
    class EditorLeftPieces : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            ui::installCursorLockSink (&sink);
        }
        void TearDown() override
        {
            // The installed pointer refers to a member of this fixture, so it has to be cleared
            // before the fixture is destroyed; left in place it would dangle into the next test.
            ui::installCursorLockSink (nullptr);
            EditorFixture::TearDown();
        }

        void tick()
        {
            // The clock moves before the frame runs, so the timestamp is later than the previous
            // one by exactly the elapsed time passed beside it: the first frame gets 33.3 and
            // 1033.3.
            nowMs += 33.3;
            editor->tickFrame (33.3, nowMs);
        }

        // Takes a value in the parameter's own units and normalises it, because
        // setValueNotifyingHost expects 0 to 1. An unknown id fails the assertion and returns from
        // this helper only; the calling test goes on.
        void setPlain (const juce::String& id, float plain)
        {
            auto* parameter = processor->parameters().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        juce::String lastStep() const { return processor->history().undoManager().getUndoDescription(); }
        // Compared with a count taken earlier in the test, not with a fixed number, so steps left
        // by opening or setup do not matter.
        int stepCount() const { return processor->history().undoManager().getUndoDescriptions().size(); }

        ui::CursorLockSink sink;
        double nowMs = 1000.0;
    };

    // Alt and a pointer within the reveal area have to hold in the same frame. Letting go does not
    // simply show both pads; it returns each to the state its own reveal gives.
    TEST_F (EditorLeftPieces, AltOverThePadsMakesThemSeeThroughUntilItIsLetGo)
    {
        FakeKeyboard keys;
        auto& shown = open();
        auto& morph = shown.padPanel().getMorphPad();
        auto& grid = shown.padPanel().getGridPad();
        // Only the morph pad is revealed, so the hidden grid pad can later show that the release
        // does not open it by mistake. The synchronous notification lets the slider's listeners
        // run before the tick.
        dynamic_cast<juce::Slider&> (keyed ("morphRevealSlider")).setValue (1.0, juce::sendNotificationSync);
        tick();
        ASSERT_TRUE (morph.isVisible());

        auto& content = shown.getContent();
        const auto inside = content.localPointToGlobal (shown.padPanel().padsRevealArea().getCentre());
        const auto outside =
            content.localPointToGlobal (shown.padPanel().padsRevealArea().getBottomRight().translated (20, 20));
        const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

        // Alt away from the pads, or over them without Alt, changes nothing.
        keys.pointer = outside;
        keys.mods = alt;
        tick();
        EXPECT_TRUE (morph.isVisible());
        keys.pointer = inside;
        keys.mods = {};
        tick();
        EXPECT_TRUE (morph.isVisible());

        keys.mods = alt;
        tick();
        EXPECT_FALSE (morph.isVisible());
        EXPECT_FALSE (grid.isVisible());
        EXPECT_TRUE (internals (shown.curvePanel().area().getCurveEditor()).padsSeeThrough());
        tick();
        EXPECT_FALSE (morph.isVisible()) << "the frame's own pad sync keeps them hidden";

        keys.mods = {};
        tick();
        EXPECT_TRUE (morph.isVisible()) << "the morph pad shows again with its reveal";
        EXPECT_FALSE (grid.isVisible()) << "the frame-grid pad keeps its own (hidden) reveal";
        EXPECT_FALSE (internals (shown.curvePanel().area().getCurveEditor()).padsSeeThrough());
    }

    // Unsynced, the text has one decimal below 1000 ms and none from there on. The choice has to
    // follow the rounding: 999.94 gives 999.9 ms, while 999.96 rounds up and is written as 1000
    // ms, not 1000.0 ms.
    TEST_F (EditorLeftPieces, TheGlideKnobNamesTheSyncedNoteOrTheTimeInMilliseconds)
    {
        auto& shown = open();
        auto& knob = shown.dock().glide().knob();
        struct Case
        {
            double ms;
            const char* text;
        };
        for (const auto c : { Case{ 1000.0, "1000 ms" }, Case{ 12.34, "12.3 ms" }, Case{ 999.94, "999.9 ms" },
                              Case{ 999.96, "1000 ms" }, Case{ 50.0, "50.0 ms" } })
            EXPECT_EQ (knob.getTextFromValue (c.ms), c.text) << c.ms;
        // The comet head has a shorter form of its own: 1500 ms is drawn as 1.5, in seconds and
        // without a unit.
        EXPECT_EQ (ui::CometSlider::headText (knob.getTextFromValue (1500.0), 1500.0), "1.5");

        // Synced, the knob and its comet head name the note length.
        setPlain ("smoothSync", 7.0f); // "1/8."
        EXPECT_EQ (knob.getTextFromValue (50.0), "1/8.");
        EXPECT_EQ (ui::CometSlider::headText (knob.getTextFromValue (50.0), 50.0), "1/8.");
        EXPECT_TRUE (knob.getTooltip().contains ("1/8.")) << knob.getTooltip();
    }

    TEST_F (EditorLeftPieces, TwoOverNotchesWithinTheWindowAreOneStepAndADragItsOwn)
    {
        auto& shown = open();
        std::uint32_t clockMs = 5000;
        // A counter replaces the undo clock, so the gap between the notches is 200 ms however long
        // the machine takes.
        processor->history().setUndoClock ([&clockMs] { return clockMs; });
        juce::Slider& slider = shown.stagePanel().controls().overSlopeSlider();
        const auto id = stagePrefixString (shown.getEditorState().editedStage()) + "overSlope";
        auto* raw = processor->parameters().getRawParameterValue (id);
        ASSERT_NE (raw, nullptr);
        const float before = raw->load();
        const int steps = stepCount();

        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 0.25f;
        const MouseScript mouse{ slider, slider.getLocalBounds().getCentre().toFloat(), {} };
        for (int notch = 0; notch < 2; ++notch)
        {
            slider.mouseWheelMove (mouse.event (mouse.pressAt, {}, false), wheel);
            clockMs += 200;
        }
        ASSERT_NE (raw->load(), before);
        EXPECT_EQ (lastStep(), "Adjust OVER");
        EXPECT_EQ (stepCount(), steps + 1) << "two notches 200 ms apart are one step";
        EXPECT_TRUE (processor->model().edits().stages[(size_t) shown.getEditorState().editedStage()].overSlopeManual)
            << "a hand-set OVER leaves the curve's";
        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (raw->load(), before) << "both notches undo as one step";
    }

    // The readout clamps for itself instead of relying on the parameter's range: 120 appears as
    // 100 %, inside the caption string.
    TEST_F (EditorLeftPieces, AnOutOfRangeSymmetryReadsAsItsClampedPercent)
    {
        auto& shown = open();
        auto* raw = processor->parameters().getRawParameterValue (
            stagePrefixString (shown.getEditorState().editedStage()) + "symWarp");
        ASSERT_NE (raw, nullptr);
        // Writing the raw atomic goes round the parameter's own conversion, which would have
        // limited the value before the readout saw it.
        raw->store (120.0f); // as a host may leave it, outside the parameter's range
        auto* quad = shown.dock().findDockClaim ("quad");
        ASSERT_NE (quad, nullptr);
        juce::String caption, value;
        quad->readoutText (0, caption, value);
        EXPECT_EQ (caption, "SYM 100 %");
    }

    TEST_F (EditorLeftPieces, HidingTheWindowEmptiesTheWaterfall)
    {
        auto& shown = open();
        // A component reports a visibility change only when its state differs, so the editor is
        // made visible first; otherwise the later hide could go unnoticed.
        shown.setVisible (true);
        auto& overlay = dynamic_cast<ui::SpectrumOverlay&> (shown.eqPanel().getSpectrumOverlay());
        auto& history = ui::SpectrumOverlayTestAccess::history (overlay);
        std::vector<float> levels (ui::SpectrumHistory::columns, -20.0f);
        const ui::skin::Palette palette;
        // One row is captured by hand, so the empty history at the end comes from hiding and not
        // from never having been filled.
        ASSERT_TRUE (history.capture (200.0, levels.data(), (int) levels.size(), 12.0f, palette));
        ASSERT_GT (history.rowCount(), 0);
        shown.setVisible (false);
        EXPECT_EQ (history.rowCount(), 0);
        EXPECT_EQ (history.headRow(), 0);
        EXPECT_EQ (history.pendingMs(), 0.0);
    }
    // What a drop does depends on the target and on Ctrl: an empty pad receives a move, an
    // occupied one a swap, and Ctrl makes it a copy. Pads are counted from 0, so PAD 4 is index 3.
    TEST_F (EditorLeftPieces, AWarpPadDraggedByItsButtonOntoAnotherMovesCopiesOrSwapsIt)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        // PAD 4 empty: a drop onto it is a move.
        editRoutings (*processor, stage,
                      [] (slot::Slot& route)
                      {
                          // The default route brings its own id along, so the id is set back to 3
                          // after the assignment; otherwise the fourth pad's route would lose its
                          // identity.
                          if (route.id == 3)
                              route = defaultPadRoute (slot::Slot::macroHostId), route.id = 3;
                      });
        shown.curvePanel().slotClaims().resyncSlotTable();
        // Closes the setup as its own undo step, apart from the first drop.
        processor->history().commitUndoTransaction ("Set up");
        auto& pads = shown.padPanel().getWarpPads();
        // Plays press, drag and release on the source pad through its button callbacks. During the
        // drag the pad under the pointer is highlighted unless it is the source itself, and the
        // release clears the highlight.
        const auto drop = [&] (int from, int to, juce::ModifierKeys mods)
        {
            auto& source = pads[(size_t) from];
            // The events belong to the source pad, so the target's centre is converted to the
            // source's coordinates.
            const auto target =
                source.getLocalPoint (&pads[(size_t) to], pads[(size_t) to].getLocalBounds().getCentre()).toFloat();
            const MouseScript mouse{ source, { 4.0f, 4.0f }, leftButton.withFlags (mods.getRawFlags()) };
            ASSERT_TRUE (source.callbacks().onButtonPress && source.callbacks().onButtonDrag &&
                         source.callbacks().onButtonRelease);
            source.callbacks().onButtonPress (mouse.press());
            source.callbacks().onButtonDrag (mouse.event (target, mouse.pressMods));
            for (int pad = 0; pad < 4; ++pad)
                EXPECT_EQ (pads[(size_t) pad].options().highlight, pad == to && to != from) << "while over pad " << to;
            source.callbacks().onButtonRelease (mouse.event (target, {}));
            for (int pad = 0; pad < 4; ++pad)
                EXPECT_FALSE (pads[(size_t) pad].options().highlight);
        };
        // Reads the stored pad slot rather than the pad component. An empty string means that the
        // pad has no slot or that the slot has no instances.
        const auto firstAlgorithm = [&] (int pad)
        {
            const auto stored = shown.keyRouter().storedPadSlot (pad);
            return stored.has_value() && !stored->main.instances.isEmpty()
                       ? stored->main.instances.getReference (0).algoId
                       : juce::String();
        };

        const int steps = stepCount();
        drop (1, 1, {});
        EXPECT_EQ (stepCount(), steps) << "a drop on itself does nothing";

        drop (0, 3, {});
        EXPECT_EQ (lastStep(), "Move pad");
        EXPECT_EQ (firstAlgorithm (3), "xform.stretch");
        EXPECT_EQ (shown.getEditorState().selectedPad(), 3);

        // Index 3 now holds xform.stretch from the move, so the two trade places: warp.sync goes
        // to index 3 and xform.stretch to index 1.
        drop (1, 3, {});
        EXPECT_EQ (lastStep(), "Swap pads");
        EXPECT_EQ (firstAlgorithm (3), "warp.sync");
        EXPECT_EQ (firstAlgorithm (1), "xform.stretch");

        drop (2, 0, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        EXPECT_EQ (lastStep(), "Copy pad");
        EXPECT_EQ (firstAlgorithm (0), firstAlgorithm (2));
    }

    // The curve editor holds a pointer to the curve it edits, and a ghost can be destroyed under
    // it. deleteGhost has to move that pointer back to the layer within the same call; no tick or
    // refresh runs in between.
    TEST_F (EditorLeftPieces, TheCurveEditorLeavesAGhostTheFramesRetire)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        shown.padPanel().saveFrameToGrid(); // a saved frame at cell 0, where the grid position sits
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->frames().captureGhost (stage, 0);
        }
        shown.curvePanel().refreshEditTarget();
        model::CurveModel* ghost = nullptr;
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            ghost = &processor->model().curveForEdit (stage, 0);
        }
        ASSERT_NE (ghost, &processor->stageArea().stage (stage).layers[0]) << "the edits go to the ghost";
        ASSERT_EQ (internals (shown.curvePanel().area().getCurveEditor()).model(), ghost);

        processor->frames().deleteGhost (stage);
        // From here on the local ghost pointer must not be followed; only the editor's pointer and
        // the layer's address are compared.
        EXPECT_EQ (internals (shown.curvePanel().area().getCurveEditor()).model(),
                   &processor->stageArea().stage (stage).layers[0])
            << "the editor moved to the layer before the ghost was destroyed";
    }

    TEST_F (EditorLeftPieces, AStageResetKeepsTheSavedFramesAndDropsTheGhostAndThePosition)
    {
        // Saved frames are the user's grid, not the stage's settings: a reset leaves them.
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        shown.padPanel().saveFrameToGrid();
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->frames().captureGhost (stage, 0);
        }
        setPlain (stagePrefixString (stage) + "framePos", 1.0f);
        shown.stagePanel().stageBinding().resetStage (stage);
        // Taken after the reset has returned and held to the end of the test, so the model is read
        // under one lock.
        ShaperAudioProcessor::EditLock lock (*processor);
        EXPECT_TRUE (processor->frames().layerCurve (stage, 0)->hasFrame (0));
        EXPECT_EQ (processor->model().edits().stages[(size_t) stage].ghost, nullptr);
        EXPECT_EQ (processor->parameters().getRawParameterValue (stagePrefixString (stage) + "framePos")->load(), 0.0f);
    }

} // namespace
} // namespace shaper::test
