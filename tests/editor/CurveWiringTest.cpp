/*
 * Checks that the curve editor and its panel are wired to the processor: what a user does in the
 * editor must reach the right stage, layer and undo history, and what the processor holds must
 * come back to the view. A test typically opens the editor through the fixture, drives the curve
 * editor's callbacks or the panel, and reads the result from the processor's model, pools, history
 * or meters. Three notions of stage run through the tests: the edited one, the one peeked at, and
 * the one shown, which is the peeked stage during a peek. Direct writes to a layer's nodes or
 * frames are made under the edit lock, in a scope that closes before the editor is asked for its
 * answer.
 */
#include "editor/EditorFixture.h"
#include "support/MessagePump.h"

#include "curve/CurveModel.h"
#include "support/ConstantCurveTable.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace shaper::test
{
namespace
{
    using CurveWiring = EditorFixture;

    constexpr int stage = c2r2;

    // Takes the value in the parameter's own units, such as 1.0 for a switch that is on, and
    // normalises it because the host-facing setter expects 0 to 1. A missing parameter fails the
    // test, but the fatal assertion only leaves this helper, so the calling test carries on.
    void setRaw (ShaperAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Delivers messages until a posted button click has run (the hang guard ends the wait). */
    template <typename Done>
    void clickAndDeliver (juce::Component& component, Done done)
    {
        // A component that is not a button gives null here and fails the assertion instead of
        // being clicked.
        auto* button = dynamic_cast<juce::Button*> (&component);
        ASSERT_NE (button, nullptr);
        // triggerClick posts the click to the message queue and returns at once, so nothing has
        // changed until the messages are delivered. The caller's condition must therefore describe
        // the effect of the click.
        button->triggerClick();
        deliverUntil (done);
    }

    TEST_F (CurveWiring, EveryModelAccessOfTheCurveEditorRunsUnderTheEditLock)
    {
        auto& shown = open();
        EXPECT_FALSE (processor->editGate().holdsLock());
        // Filled in from within the scope and checked outside it. As it starts false, a callback
        // that never ran would fail the test as well.
        bool held = false;
        shown.curvePanel().area().getCurveEditor().inModelScope ([&] { held = processor->editGate().holdsLock(); });
        EXPECT_TRUE (held);
        // Leaving the scope must release the lock again.
        EXPECT_FALSE (processor->editGate().holdsLock());
    }

    TEST_F (CurveWiring, ASettingCycledOnTheSegmentPadIsKeptAsAPreference)
    {
        auto& shown = open();
        auto& pad = shown.curvePanel().area().getCurveEditor().getSegmentPad();
        const int before = shown.curvePanel().area().getCurveEditor().dragConfig().shiftX;
        pad.cycleShiftMode (false, false);
        const int after = shown.curvePanel().area().getCurveEditor().dragConfig().shiftX;
        // Without a real change the preference check below would prove nothing, since it could
        // pass on a value that was there already.
        ASSERT_NE (after, before);

        // The preferences hold a child per face, found by its "face" property. The curve's child
        // must carry the same shift mode the editor now uses.
        const auto tree = processor->editorSide().uiPreferencesTree();
        const auto curve = tree.getChildWithProperty ("face", "curve");
        ASSERT_TRUE (curve.isValid());
        EXPECT_EQ ((int) curve["padXShift"], after);
    }

    TEST_F (CurveWiring, ARetiredModelIsReplacedWhereShownAndIgnoredElsewhere)
    {
        auto& editorShown = open();
        auto& curveEditor = editorShown.curvePanel().area().getCurveEditor();
        // The stage and layer come from the editor state, so this is the very model the view
        // should be showing. Layer index 0 is A and 1 is B.
        auto& shown = processor->model().curveForEdit (editorShown.getEditorState().shownStage(),
                                                       editorShown.getEditorState().shownLayerB() ? 1 : 0);
        ASSERT_EQ (curveEditor.curveModel(), &shown);

        struct Case
        {
            bool retireTheShownModel;
            bool selectionKept;
        };
        // First the editor shows the retiring model: it must switch to the live one and drop its
        // selection, whose indices belonged to the old nodes. Then it shows the live model while
        // an unrelated one retires: model and selection of one node must both stay.
        for (const auto c : { Case{ true, false }, Case{ false, true } })
        {
            // Both models die at the end of the round. In the first case the editor points at one
            // of them, so the switch to the live model has to happen before then.
            model::CurveModel retiring;
            model::CurveModel unrelated;
            curveEditor.setModel (c.retireTheShownModel ? &retiring : &shown);
            curveEditor.setSelection ({ 0 });

            processor->editorSide().notifyModelReplaced (c.retireTheShownModel ? retiring : unrelated, stage);

            EXPECT_EQ (curveEditor.curveModel(), &shown) << c.retireTheShownModel;
            EXPECT_EQ (curveEditor.getSelection().size(), c.selectionKept ? 1u : 0u) << c.retireTheShownModel;
        }
    }

    // With no stage using independent channels, edited and shown stage coincide, both layer flags
    // are off, and the curve editor has no second layer to draw behind the first.
    TEST_F (CurveWiring, WithoutCurveSplitTheEditorShowsLayerAWithNoGhost)
    {
        auto& shown = open();
        EXPECT_FALSE (processor->model().anyStageUsesChanInd());
        EXPECT_FALSE (shown.getEditorState().editLayerB());
        EXPECT_FALSE (shown.getEditorState().shownLayerB());
        EXPECT_EQ (shown.getEditorState().shownStage(), shown.getEditorState().editedStage());
        EXPECT_EQ (shown.curvePanel().area().getCurveEditor().curveModel(),
                   &processor->model().curveForEdit (shown.getEditorState().editedStage(), 0));
        EXPECT_EQ (internals (shown.curvePanel().area().getCurveEditor()).otherLayer(), nullptr);
    }

    // Bands are counted from row 3 towards row 1: with three bands the rows give 2, 1, 0, and with
    // two bands row 1 has none, giving -1, 1, 0. A column with a single band has no overlay band
    // in any row.
    TEST_F (CurveWiring, OverlayBandsFollowTheRowsOfAColumnOfTwoOrThreeBands)
    {
        auto& shown = open();
        struct Case
        {
            float bandsValue; // the raw value of "col2_bands": band count minus one
            int row1, row2, row3;
        };
        for (const auto c : { Case{ 0.0f, -1, -1, -1 }, Case{ 1.0f, -1, 1, 0 }, Case{ 2.0f, 2, 1, 0 } })
        {
            auto* bands = processor->parameters().getParameter ("col2_bands");
            ASSERT_NE (bands, nullptr);
            bands->setValueNotifyingHost (bands->convertTo0to1 (c.bandsValue));
            // The grid counts columns from zero, so column 1 is the one that "col2_bands"
            // controls. A raw value of 2 means three bands.
            EXPECT_EQ (processor->grid().columnBandCount (1), (int) c.bandsValue + 1);
            EXPECT_EQ (shown.curvePanel().overlayBandOf (c2r1), c.row1) << c.bandsValue;
            EXPECT_EQ (shown.curvePanel().overlayBandOf (c2r2), c.row2) << c.bandsValue;
            EXPECT_EQ (shown.curvePanel().overlayBandOf (c2r3), c.row3) << c.bandsValue;
        }
        // Stage numbers just outside the valid range, on either side, also answer -1.
        EXPECT_EQ (shown.curvePanel().overlayBandOf (-1), -1);
        EXPECT_EQ (shown.curvePanel().overlayBandOf (numStages), -1);
    }

    TEST_F (CurveWiring, SegmentTouchesRaiseTheDragDepthUntilTheirGestureEnds)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // A reference, so the checks below read the live counter, while the copy taken next keeps
        // the starting value.
        auto& depth = processor->model().edits().nodeDragDepth;
        const int before = depth;
        // The same segment is touched three times, and each touch counts: the depth rises by 3,
        // not by 1.
        for (int segment = 0; segment < 3; ++segment)
            curveEditor.onSegmentTouched (0);
        EXPECT_EQ (depth, before + 3);
        EXPECT_EQ (shown.curvePanel().getSegmentTouchCount(), 3);
        // One gesture end takes back all three touches at once. The panel keeps its own count for
        // this, so a repeated end finds zero and cannot push the shared depth below its starting
        // value.
        curveEditor.onSegmentGestureEnd();
        EXPECT_EQ (depth, before);
        EXPECT_EQ (shown.curvePanel().getSegmentTouchCount(), 0);
        curveEditor.onSegmentGestureEnd();
        EXPECT_EQ (depth, before) << "nothing open, nothing lowered";
    }

    TEST_F (CurveWiring, DrawModeWaitsForMorphBlendingAndLayerAWithSavedFramesKeepsTheDrawing)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        EXPECT_TRUE (curveEditor.canEnterDrawMode());
        // Blending is switched on and off again to show that the refusal lasts only as long as the
        // blending does.
        processor->morph().setMorphBlending (true);
        EXPECT_FALSE (curveEditor.canEnterDrawMode());
        processor->morph().setMorphBlending (false);
        EXPECT_TRUE (curveEditor.canEnterDrawMode());

        EXPECT_TRUE (curveEditor.canReplaceBaseCurve()) << "no saved frames";
        {
            // The lock guards the write to the layer and is released with this block, before the
            // editor is asked again.
            ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_TRUE (processor->stageArea()
                             .stage (shown.getEditorState().shownStage())
                             .layers[0]
                             .storeFrame (3, constantTable (0.5f)));
        }
        EXPECT_FALSE (curveEditor.canReplaceBaseCurve()) << "layer A with a saved frame";
    }

    // The count selects the wording: with 1 both noun and verbs are singular, with 2 they are
    // plural. The texts are compared whole, so changed wording or line breaks must be changed here
    // too.
    TEST_F (CurveWiring, StaleFrameTextsForOneAndForTwoFrames)
    {
        EXPECT_EQ (ui::CurvePanel::staleFramesMessage (1),
                   "1 saved frame was made with this stage's previous pad algorithms. It keeps its stored sound, "
                   "but it is now stale: a re-bake will render differently.\n\nUndo reverts the change.");
        EXPECT_EQ (ui::CurvePanel::staleFramesMessage (2),
                   "2 saved frames were made with this stage's previous pad algorithms. They keep their stored "
                   "sound, but they are now stale: a re-bake will render differently.\n\nUndo reverts the change.");
    }

    TEST_F (CurveWiring, DuringARadialDragACurveCommitOnlyRepaints)
    {
        auto& shown = open();
        auto& history = processor->history().undoManager();
        // The dragging round has to come first: it compares with a history that holds no
        // "Transform curve" step yet, which the second round then adds.
        for (const bool dragging : { true, false })
        {
            {
                ShaperAudioProcessor::EditLock lock (*processor);
                // Each round adds a node at a new position, x 0.3 and then 0.6, so that there is a
                // real change to commit. A negative index would mean that nothing was inserted.
                ASSERT_GE (processor->model()
                               .curveForEdit (shown.getEditorState().editedStage(), 0)
                               .insertNode (dragging ? 0.3f : 0.6f, 0.2f),
                           0);
            }
            const auto before = history.getUndoDescription();
            // The description alone could hide an action slipped into the current transaction
            // under the same name, so the number of actions is compared too.
            const int steps = history.getNumActionsInCurrentTransaction();
            shown.curvePanel().setTransformDrag (dragging);
            shown.curvePanel().commitCurveEdit ("Transform curve");
            if (dragging)
            {
                EXPECT_EQ (history.getUndoDescription(), before);
                EXPECT_EQ (history.getNumActionsInCurrentTransaction(), steps);
            }
            else
            {
                EXPECT_EQ (history.getUndoDescription(), "Transform curve");
            }
        }
    }

    TEST_F (CurveWiring, SlotCallbacksAddressTheEditedStageLayer)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // The two kinds have pools of different size, 16 slots for kind 0 and 8 for kind 1. The
        // processor's pools tell them apart by a flag that is true for kind 0.
        EXPECT_EQ (curveEditor.slotCount (0), 16);
        EXPECT_EQ (curveEditor.slotCount (1), 8);
        const int edited = shown.getEditorState().editedStage();
        auto& pools = processor->pools();
        for (const int kind : { 0, 1 })
        {
            // -1 stands for no slot, both as an answer here and as the value that clears an
            // assignment below.
            EXPECT_EQ (curveEditor.slotOf (kind, 0), -1) << kind;
            curveEditor.assignSlot (kind, 0, 2);
            // Read from the pools directly, so the check does not rest on the callback that reads
            // the slot back. Together they show that writing and reading use the same address.
            EXPECT_EQ (pools.curveSlotOf (kind == 0, edited, 0, 0), 2) << kind;
            EXPECT_EQ (curveEditor.slotOf (kind, 0), 2) << kind;
            EXPECT_EQ (curveEditor.slotName (kind, 2), pools.curveSlotLabel (kind == 0, 2)) << kind;
            curveEditor.assignSlot (kind, 0, -1);
            EXPECT_EQ (curveEditor.slotOf (kind, 0), -1) << kind;
        }
    }

    TEST_F (CurveWiring, GlideInformationNamesTheStageLayerOfACurve)
    {
        auto& shown = open();
        auto& edit = processor->model().stageEditState (c3r2);
        // Index 1 is layer B. The query below passes only the address of that layer's curve, from
        // which the panel must find both stage and layer.
        edit.pendingGlide[1].store (0.25f);
        edit.glideCounter[1].store (5);
        // A value no glide would have, so the check shows that the call wrote the output. It is
        // set again before the unknown curve, where the call must write 0 rather than leave -1 in
        // place.
        float seconds = -1.0f;
        EXPECT_EQ (shown.curvePanel().glideInformation (&processor->stageArea().stage (c3r2).layers[1], seconds), 5u);
        EXPECT_FLOAT_EQ (seconds, 0.25f);

        model::CurveModel elsewhere;
        seconds = -1.0f;
        EXPECT_EQ (shown.curvePanel().glideInformation (&elsewhere, seconds), 0u);
        EXPECT_FLOAT_EQ (seconds, 0.0f);
        // Null counts as an unknown curve and gives 0. Only the returned count is checked here.
        EXPECT_EQ (shown.curvePanel().glideInformation (nullptr, seconds), 0u);
    }

    TEST_F (CurveWiring, InputDensityReadsTheShownStagesBinsAgainstTheDisplayPeak)
    {
        auto& shown = open();
        auto& levels = processor->model().getLevelMeters();
        const int edited = shown.getEditorState().editedStage();
        // The bins are stored per stage, so the display stage is set to the same stage whose bins
        // are filled below.
        processor->editorSide().setDisplayStage (edited);
        auto& bins = levels.display[(size_t) edited];
        for (auto& bin : bins)
            bin.store (0.0f);
        // With bins and peak both at zero a plain division would be 0/0, which is not a number.
        // The expected answer is 0.
        levels.displayPeak[(size_t) edited].store (0.0f);
        EXPECT_EQ (shown.curvePanel().inputDensity (0.0f, 1.0f), 0.0f) << "no peak";

        levels.displayPeak[(size_t) edited].store (4.0f);
        // Positions run from -1 to 1 over the bins, so x = 0 reads bin 128 and x = 1 reads bin
        // 255. Bin 129 is set above the peak on purpose, to test the upper limit.
        bins[128].store (1.0f);
        bins[255].store (4.0f);
        bins[129].store (9.0f);
        struct Case
        {
            float x, halfWidth, density;
        };
        // Bin 128 holds 1 against a peak of 4, and the expected 0.5 is the square root of 1/4.
        // Around 0.004 the span reaches bin 129, where 9/4 is limited to 1. Around -0.5 the bins
        // are empty. The negative half-width counts by its size: 0.9 with 0.2 to either side
        // passes the right edge and still finds bin 255.
        for (const auto c : { Case{ 0.0f, 0.0f, 0.5f }, Case{ 1.0f, 0.0f, 1.0f }, Case{ 0.004f, 0.004f, 1.0f },
                              Case{ -0.5f, 0.1f, 0.0f }, Case{ 0.9f, -0.2f, 1.0f } })
            EXPECT_FLOAT_EQ (shown.curvePanel().inputDensity (c.x, c.halfWidth), c.density)
                << c.x << " " << c.halfWidth;
    }

    TEST_F (CurveWiring, WithoutADisplayANoticeIsDropped)
    {
        auto& shown = open();
        setDisplayArea ({}); // whether or not this machine has a display, there is no usable area
        shown.dialogs().showNotice ("Title", "message");
        EXPECT_EQ (shown.dialogs().getOpenDialog(), nullptr);
    }

    TEST_F (CurveWiring, WhilePeekingANodeDragBindsThePeekedStageAndASlotPickAssignsTheEditedOne)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        auto& bindings = processor->model().edits().bindings;
        ASSERT_TRUE (bindings.empty());

        shown.peekStage (c1r1);
        // A drag acts on the curve in view, so the binding names the peeked stage, while the slot
        // pick further down goes to the edited one.
        curveEditor.onNodeGestureBegin (0);
        ASSERT_EQ (bindings.size(), 1u);
        EXPECT_EQ (bindings[0].stage, c1r1);
        EXPECT_EQ ((int) bindings[0].layer, 0);
        EXPECT_EQ (bindings[0].node, 0);
        // The change report for the dragged node uses up its binding, so none is left over for a
        // later gesture.
        curveEditor.onNodeChanged (0);
        EXPECT_TRUE (bindings.empty());

        curveEditor.assignSlot (0, 0, 3);
        EXPECT_EQ (processor->pools().curveSlotOf (true, edited, 0, 0), 3);
        // The peeked stage must not have received the slot as well. This relies on the edited
        // stage being a different one from c1r1.
        EXPECT_NE (processor->pools().curveSlotOf (true, c1r1, 0, 0), 3);
    }

    TEST_F (CurveWiring, AModelReplacedDuringAPeekIsWhatTheEndOfThePeekShows)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        model::CurveModel retiring;
        // The retiring model is put in place before the peek, so it is the one the editor would go
        // back to if the replacement were missed.
        curveEditor.setModel (&retiring);
        shown.peekStage (c1r1);

        processor->editorSide().notifyModelReplaced (retiring, edited);
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (c1r1, 0)) << "the preview stays";
        // Ending the peek must look up the edited stage's current curve and not restore a
        // remembered pointer, since the replaced model may no longer exist.
        shown.peekStage (-1);
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (edited, 0));
    }

    TEST_F (CurveWiring, AnEditTargetRefreshedDuringAPeekKeepsThePeekAndChangesWhatItGivesBack)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        // Layer B can only be edited on a stage whose channels are independent, so this is
        // switched on for the edited stage before its button is clicked.
        setRaw (*processor, juce::String (stagePrefix (edited)) + "chanInd", 1.0f);
        shown.peekStage (c1r1);

        // The click changes the edit target to layer B underneath the peek. The preview keeps its
        // stage, its layer A curve and its half transparency.
        clickAndDeliver (keyed ("editBButton"), [&] { return shown.getEditorState().editLayerB(); });
        ASSERT_TRUE (shown.getEditorState().editLayerB());
        EXPECT_TRUE (shown.getEditorState().peeking());
        EXPECT_EQ (shown.getEditorState().peekedStage(), c1r1);
        EXPECT_EQ (shown.getEditorState().shownStage(), c1r1);
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (c1r1, 0));
        EXPECT_NEAR (curveEditor.getAlpha(), 0.5f, 1.0f / 255.0f); // stored in eight bits

        shown.peekStage (-1);
        // Only now does the new target come into view: layer B is the curve being edited and layer
        // A becomes the other layer behind it.
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (edited, 1));
        EXPECT_EQ (internals (curveEditor).otherLayer(), &processor->model().curveForEdit (edited, 0));
        EXPECT_TRUE (shown.getEditorState().shownLayerB());
    }

    TEST_F (CurveWiring, TheDrawButtonTogglesDrawModeAndShowsIt)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // A cast to a reference throws when the component is not a button, so the test stops here
        // rather than going on with null.
        auto& button = dynamic_cast<juce::Button&> (keyed ("drawModeBtn"));
        clickAndDeliver (button, [&] { return curveEditor.isDrawMode(); });
        EXPECT_TRUE (curveEditor.isDrawMode());
        EXPECT_TRUE (button.getToggleState());
        clickAndDeliver (button, [&] { return !curveEditor.isDrawMode(); });
        EXPECT_FALSE (curveEditor.isDrawMode());
        EXPECT_FALSE (button.getToggleState());

        // Refused while morph cells blend: the button stays off.
        processor->morph().setMorphBlending (true);
        // Set directly instead of by a click, so the refusal is shown to lie in the curve editor
        // and not just in the button.
        curveEditor.setDrawMode (true);
        EXPECT_FALSE (curveEditor.isDrawMode());
        EXPECT_FALSE (button.getToggleState());
        processor->morph().setMorphBlending (false);

        // Draw mode entered by other means (the B key) shows on the button too.
        curveEditor.setDrawMode (true);
        EXPECT_TRUE (button.getToggleState());
    }

    TEST_F (CurveWiring, DrawModeEndsWhenTheStageTheLayerOrThePreviewChanges)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        auto& button = dynamic_cast<juce::Button&> (keyed ("drawModeBtn"));
        // Prepared for the stage that the first change selects, because the layer change after it
        // clicks the layer B button on that stage.
        setRaw (*processor, juce::String (stagePrefix (c1r2)) + "chanInd", 1.0f);
        // The changes build on one another: c1r2 is selected, then its layer B, then c3r3 is
        // previewed from there. Their order matters.
        const std::vector<std::pair<const char*, std::function<void()>>> changes{
            { "stage", [&] { shown.selectStage (c1r2); } },
            { "layer", [&] { clickAndDeliver (keyed ("editBButton"), [&] { return !curveEditor.isDrawMode(); }); } },
            { "preview", [&] { shown.peekStage (c3r3); } },
        };
        for (const auto& [name, change] : changes)
        {
            // Entered afresh for each change, since the one before has just ended it.
            curveEditor.setDrawMode (true);
            ASSERT_TRUE (curveEditor.isDrawMode()) << name;
            change();
            EXPECT_FALSE (curveEditor.isDrawMode()) << name;
            EXPECT_FALSE (button.getToggleState()) << name;
        }

        // The same curve shown again keeps it.
        shown.peekStage (-1);
        curveEditor.setDrawMode (true);
        // The refresh finds the same curve as before. If it ended draw mode regardless, any
        // refresh could break off a drawing.
        shown.curvePanel().refreshEditTarget();
        EXPECT_TRUE (curveEditor.isDrawMode());
    }

    TEST_F (CurveWiring, DrawModesPartnerHooksUnlinkAcrossLayersAndRelinkOnlyTheFreePartner)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        auto& record = processor->stageArea().stage (edited);
        auto& own = record.layers[0];
        auto& other = record.layers[1];

        // -1 means there is no partner. A node without a link and indices outside the nodes on
        // either side all give this answer.
        EXPECT_EQ (curveEditor.unlinkPartner (0), -1) << "not linked";
        EXPECT_EQ (curveEditor.unlinkPartner (-1), -1);
        EXPECT_EQ (curveEditor.unlinkPartner (99), -1);

        const int last = (int) own.nodes.size() - 1;
        processor->model().setNodeLayerLink (edited, last, true, 0);
        // Linked nodes on the two layers carry the same number, and 0 means not linked. The
        // partner is found by looking for that number on the other layer.
        const int link = own.nodes[(size_t) last].link;
        ASSERT_NE (link, 0);
        const int partner = other.nodeWithLink (link);
        ASSERT_GE (partner, 0);

        // Unlinking clears the number on both nodes, so the caller has to keep the link and the
        // returned index in order to restore the partner later.
        EXPECT_EQ (curveEditor.unlinkPartner (last), partner);
        EXPECT_EQ (own.nodes[(size_t) last].link, 0);
        EXPECT_EQ (other.nodes[(size_t) partner].link, 0);

        curveEditor.relinkPartner (partner, link);
        EXPECT_EQ (other.nodes[(size_t) partner].link, link);
        EXPECT_EQ (own.nodes[(size_t) last].link, 0) << "only the partner is linked again";
        // A different number is offered to show that an existing link is not overwritten.
        curveEditor.relinkPartner (partner, link + 1);
        EXPECT_EQ (other.nodes[(size_t) partner].link, link) << "a linked partner keeps its link";
        curveEditor.relinkPartner (99, link); // outside the nodes: nothing

        // Linked without a partner on the other layer: unlinked, and no partner to name.
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            // A number that no node on the other layer carries, as the only link made so far has
            // been put back there as the plain value of link.
            own.setNodeLink (0, link + 5);
        }
        EXPECT_EQ (curveEditor.unlinkPartner (0), -1);
        EXPECT_EQ (own.nodes[0].link, 0);
    }

    TEST_F (CurveWiring, ThePaintKeyCountsTheProcessorsCurvePublications)
    {
        auto& shown = open();
        // Calling an empty std::function throws, so its presence is asserted before it is used.
        ASSERT_TRUE ((bool) shown.curvePanel().area().getCurveEditor().paintKeySource);
        EXPECT_EQ (shown.curvePanel().area().getCurveEditor().paintKeySource(),
                   (unsigned) processor->curveBridge().getCurvesRevision());
    }

    TEST_F (CurveWiring, TheSmoothedMarkerReadsTheTargetStagesDynamicsActivity)
    {
        auto& shown = open();
        auto& meters = processor->audioEngine().frameState().meters;
        const int edited = shown.getEditorState().editedStage();
        // Three different levels make a mix-up visible: 0.25 is right for the edited stage, 0.75
        // for the peeked one, and 0.5 would mean that the wrong meter was read. The edited stage
        // must not be c1r1, or the second store would overwrite the first.
        meters.stages[(size_t) edited].stageDetectorLevel.store (0.25f);
        meters.stages[(size_t) c1r1].stageDetectorLevel.store (0.75f);
        meters.stages[(size_t) edited].stageDrivenPeak.store (0.5f); // the drive glow's, not the marker's
        auto& source = shown.curvePanel().area().getCurveEditor().markerSource;
        ASSERT_TRUE ((bool) source);
        EXPECT_FLOAT_EQ (source(), 0.25f);
        shown.peekStage (c1r1);
        EXPECT_FLOAT_EQ (source(), 0.75f) << "the previewed stage";
        shown.peekStage (-1);
        EXPECT_FLOAT_EQ (source(), 0.25f);
    }

    TEST_F (CurveWiring, AStrokeAndItsWheelStepsAreOneEditCurveStep)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // A fixed size and an unmirrored domain make the conversion from curve to screen positions
        // the same on every run.
        curveEditor.setBounds (0, 0, 500, 500);
        curveEditor.setMirroredDomain (false);
        double ms = 1000.0;
        curveEditor.gestureClock = [&ms] { return ms; };
        // Both clocks share one variable, and this one moves on by 1 ms whenever it is read. Work
        // measured against it sees time pass without depending on the speed of the machine.
        curveEditor.drawBudgetClock = [&ms] { return ms += 1.0; };
        auto& history = processor->history().undoManager();
        const int stepsBefore = history.getUndoDescriptions().size();

        curveEditor.setDrawMode (true);
        const auto at = [&] (float x) { return curveEditor.curveToScreen (x, 0.6f * std::sin (9.0f * x)); };
        MouseScript mouse{ curveEditor, at (-0.6f), leftButton };
        internals (curveEditor).mouseDown (mouse.press());
        // 120 moves of 0.01 each take the stroke from x = -0.6 to 0.6. At 9 radians per unit the
        // sine runs through about 1.7 periods, so the drawing has several bends.
        for (int i = 1; i <= 120; ++i)
        {
            ms += 1.0;
            internals (curveEditor).mouseDrag (mouse.event (at (-0.6f + 1.2f * (float) i / 120.0f), leftButton));
        }
        internals (curveEditor).mouseUp (mouse.event (at (0.6f), leftButton));
        // The wheel turns after the button is up, with no button held. The steps must still join
        // the stroke's edit instead of each adding one of its own.
        for (const float notch : { -0.5f, -0.5f, 0.5f })
        {
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = notch;
            internals (curveEditor).mouseWheelMove (mouse.event (at (0.0f), {}, false), wheel);
        }
        internals (curveEditor).keyPressed (juce::KeyPress ('x')); // ends the refining, which finishes the edit

        const auto steps = history.getUndoDescriptions();
        // One more entry than before covers the press, the 120 moves, the release and the three
        // wheel steps, so a single undo takes back the whole drawing.
        EXPECT_EQ (steps.size(), stepsBefore + 1);
        EXPECT_EQ (history.getUndoDescription(), "Edit curve");
    }
} // namespace
} // namespace shaper::test
