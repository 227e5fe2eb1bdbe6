/*
 * Checks which stage the open editor edits, shows and overlays while stages are selected,
 * previewed by a peek or replaced by a detail EQ. The tests act through panel calls, parameter
 * changes or button clicks, then compare the editor state, the curve editor's model and the EQ
 * panel's overlay target, which have to agree. A peek changes what is shown but leaves the edited
 * stage alone, so the target from before it is kept until the peek ends. Curve models are compared
 * by address, so an equal curve of another stage or layer would not pass. Clicks are posted
 * messages and must be delivered before their effect is checked.
 */
#include "editor/EditorFixture.h"
#include "support/MessagePump.h"

#include "curve/CurveModel.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    using StageSelection = EditorFixture;

    // Takes the value in the parameter's own units and normalises it, because the host call
    // expects 0 to 1. A failed ASSERT leaves this helper alone; the calling test runs on.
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
        auto* button = dynamic_cast<juce::Button*> (&component);
        ASSERT_NE (button, nullptr);
        // triggerClick posts the click instead of running it, so an expectation placed straight
        // after it would still see the old state.
        button->triggerClick();
        deliverUntil (done);
    }

    TEST_F (StageSelection, APeekMovedBetweenStagesGivesBackTheOverlayTargetAndTheSelectionWhenItEnds)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        shown.selectStage (c4r3);
        // A selection that isn't empty is needed here: the peek must clear it and then bring back
        // exactly this one.
        curveEditor.setSelection ({ 0 });
        auto& own = processor->model().curveForEdit (c4r3, 0);
        ASSERT_EQ (curveEditor.curveModel(), &own);
        ASSERT_EQ (shown.eqPanel().getOverlayTarget().stage, c4r3);

        // The second peek starts while the first still runs. If it saved the current target again,
        // the saved stage would be c1r1 instead of c4r3.
        for (const int stage : { c1r1, c2r2 })
        {
            shown.peekStage (stage);
            EXPECT_TRUE (shown.getEditorState().peeking()) << stage;
            EXPECT_EQ (shown.getEditorState().peekedStage(), stage);
            EXPECT_EQ (shown.getEditorState().shownStage(), stage);
            EXPECT_FALSE (shown.getEditorState().shownLayerB());
            EXPECT_EQ (shown.getEditorState().editedStage(), c4r3) << "a preview selects nothing";
            // Half opacity falls between two steps: 0.5 * 255 is 127.5, stored as 127 (0.498) or
            // 128 (0.502), so an exact comparison would fail.
            EXPECT_NEAR (curveEditor.getAlpha(), 0.5f, 1.0f / 255.0f); // stored in eight bits
            EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (stage, 0));
            EXPECT_TRUE (curveEditor.getSelection().empty());
            EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, stage);
            EXPECT_EQ (shown.getEditorState().overlayBand(), shown.curvePanel().overlayBandOf (stage));
            EXPECT_EQ (shown.eqPanel().getSavedOverlayTarget().stage, c4r3) << "kept from before the first peek";
        }

        // -1 names no stage, which is how a peek is ended without selecting anything.
        shown.peekStage (-1);
        EXPECT_FALSE (shown.getEditorState().peeking());
        EXPECT_EQ (shown.getEditorState().peekedStage(), -1);
        EXPECT_EQ (shown.getEditorState().shownStage(), c4r3);
        EXPECT_FLOAT_EQ (curveEditor.getAlpha(), 1.0f);
        EXPECT_EQ (curveEditor.curveModel(), &own);
        EXPECT_EQ (curveEditor.getSelection(), std::vector<int> ({ 0 }));
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c4r3);
        EXPECT_EQ (shown.getEditorState().overlayBand(), shown.curvePanel().overlayBandOf (c4r3));
    }

    TEST_F (StageSelection, PeekingTheEditedStageOrNoStageEndsAPeekAndNeverDims)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        // The four ways to ask for no preview: the stage already edited, the "none" value, the
        // first index past the stages and one far outside.
        for (const int ending : { edited, -1, (int) numStages, 99 })
        {
            // Sent first with no peek running, where it must not start one, and again below with
            // c1r1 peeked, where it must end that one.
            shown.peekStage (ending);
            EXPECT_FALSE (shown.getEditorState().peeking()) << ending;
            EXPECT_FLOAT_EQ (curveEditor.getAlpha(), 1.0f) << ending;

            shown.peekStage (c1r1);
            ASSERT_TRUE (shown.getEditorState().peeking());
            shown.peekStage (ending);
            EXPECT_FALSE (shown.getEditorState().peeking()) << ending;
            EXPECT_EQ (shown.getEditorState().peekedStage(), -1) << ending;
            EXPECT_FLOAT_EQ (curveEditor.getAlpha(), 1.0f) << ending;
            EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (edited, 0)) << ending;
        }
    }

    TEST_F (StageSelection, APeekedStageShowsItsOtherLayerOnlyWhileItsCurveSplitIsOn)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const juce::String prefix (stagePrefix (c1r1));
        // Off comes before on, and the peek is ended in between, so each round reads the parameter
        // afresh when its peek begins.
        for (const float split : { 0.0f, 1.0f })
        {
            setRaw (*processor, prefix + "chanInd", split);
            shown.peekStage (c1r1);
            // Layer index 1 is the second curve of the stage. With the split off there is no other
            // layer to draw, hence the null.
            auto* expected = split > 0.0f ? &processor->model().curveForEdit (c1r1, 1) : nullptr;
            EXPECT_EQ (internals (curveEditor).otherLayer(), expected) << split;
            EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (c1r1, 0)) << split;
            shown.peekStage (-1);
        }
    }

    TEST_F (StageSelection, ASelectionEndsThePeekAndPointsTheViewsAtTheStage)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        // The peek is left running on purpose, so the selection has to undo the dimming as well as
        // move the views.
        shown.peekStage (c1r1);
        shown.selectStage (c3r2);
        EXPECT_FALSE (shown.getEditorState().peeking());
        EXPECT_FLOAT_EQ (curveEditor.getAlpha(), 1.0f);
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r2);
        EXPECT_EQ (shown.getEditorState().shownStage(), c3r2);
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (c3r2, 0));
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c3r2);
        EXPECT_EQ (shown.getEditorState().overlayBand(), shown.curvePanel().overlayBandOf (c3r2));

        // 12 and 13 are valid overlay targets of the EQ panel, yet as stage selections they must
        // be ignored just like -1.
        for (const int outside : { -1, (int) numStages, 12, 13 })
        {
            shown.selectStage (outside);
            EXPECT_EQ (shown.getEditorState().editedStage(), c3r2) << outside;
        }
    }

    TEST_F (StageSelection, TheDetailEqButtonAskedTwiceGoesBackToTheEditedStage)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        // A button under test, the one that must stay off meanwhile, and the overlay target number
        // that the first button switches to.
        struct Case
        {
            const char* key;
            const char* otherKey;
            int target;
        };
        for (const auto c : { Case{ "dpEqBtn", "outDpEqBtn", 12 }, Case{ "outDpEqBtn", "dpEqBtn", 13 } })
        {
            auto& button = dynamic_cast<juce::Button&> (keyed (c.key));
            auto& other = dynamic_cast<juce::Button&> (keyed (c.otherKey));
            // The predicate ends the wait as soon as the target changes; the expectation after it
            // reports a click that had no effect.
            clickAndDeliver (button, [&] { return shown.eqPanel().getOverlayTarget().stage == c.target; });
            EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c.target) << c.key;
            EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre);
            EXPECT_TRUE (button.getToggleState()) << c.key;
            EXPECT_FALSE (other.getToggleState()) << c.key;
            EXPECT_EQ (shown.getEditorState().editedStage(), edited);

            // The same button is clicked again with its target showing, so it acts as a toggle.
            // Leaving the edited stage as the target also gives the next case its starting point.
            clickAndDeliver (button, [&] { return shown.eqPanel().getOverlayTarget().stage == edited; });
            EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, edited) << c.key;
            EXPECT_FALSE (button.getToggleState()) << c.key;
            EXPECT_FALSE (other.getToggleState()) << c.key;
        }
    }

    TEST_F (StageSelection, ThePreEqViewTargetsAStagesPreEqButNeverADetailEq)
    {
        auto& shown = open();
        shown.eqPanel().setPreEqView (true);
        EXPECT_TRUE (shown.eqPanel().isPreEqView());
        EXPECT_TRUE (shown.eqPanel().getOverlayTarget().pre);

        shown.selectStage (c1r2);
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c1r2);
        EXPECT_TRUE (shown.eqPanel().getOverlayTarget().pre);

        // 13 is a detail EQ, so pre drops to false although the view setting itself has not been
        // switched off.
        shown.eqPanel().showOverlayTarget (13);
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, 13);
        EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre);
        // Asking for the pre view again while the detail EQ is the target must not force pre on.
        shown.eqPanel().setPreEqView (true);
        EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre) << "a detail EQ has no pre side";

        // Given a stage number, showOverlayTarget also selects that stage. Pre is true again
        // because the view setting outlived the visit to target 13.
        shown.eqPanel().showOverlayTarget (c3r1);
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r1);
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c3r1);
        EXPECT_TRUE (shown.eqPanel().getOverlayTarget().pre);

        // Switched during a peek, the target the peek gives back switches too.
        shown.peekStage (c4r1);
        // Two targets exist at this point, c4r1 on show and c3r1 saved. Were just the shown one
        // switched, ending the peek would bring back a pre target in a view that is no longer pre.
        shown.eqPanel().setPreEqView (false);
        EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre);
        EXPECT_FALSE (shown.eqPanel().getSavedOverlayTarget().pre);
        shown.peekStage (-1);
        EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c3r1);
        EXPECT_FALSE (shown.eqPanel().getOverlayTarget().pre);

        // 14 is the first number after the two detail EQs 12 and 13.
        for (const int ignored : { -1, 14, 99 })
        {
            shown.eqPanel().showOverlayTarget (ignored);
            EXPECT_EQ (shown.eqPanel().getOverlayTarget().stage, c3r1) << ignored;
        }
    }

    TEST_F (StageSelection, TheLayerButtonsReTargetTheCurveEditor)
    {
        auto& shown = open();
        auto& curveEditor = shown.curvePanel().area().getCurveEditor();
        const int edited = shown.getEditorState().editedStage();
        // The split is switched on first, since without it the curve editor has no other layer to
        // show.
        setRaw (*processor, juce::String (stagePrefix (edited)) + "chanInd", 1.0f);

        clickAndDeliver (keyed ("editBButton"), [&] { return shown.getEditorState().editLayerB(); });
        EXPECT_TRUE (shown.getEditorState().editLayerB());
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (edited, 1));
        // The layers trade places: B is now the edited curve and A the one behind it.
        EXPECT_EQ (internals (curveEditor).otherLayer(), &processor->model().curveForEdit (edited, 0));
        EXPECT_TRUE (internals (curveEditor).linkAvailable());

        clickAndDeliver (keyed ("editAButton"), [&] { return !shown.getEditorState().editLayerB(); });
        EXPECT_FALSE (shown.getEditorState().editLayerB());
        EXPECT_EQ (curveEditor.curveModel(), &processor->model().curveForEdit (edited, 0));
    }

    TEST_F (StageSelection, TheCurveMixSliderSetsTheCurveEditorsDisplayMix)
    {
        auto& shown = open();
        auto& slider = dynamic_cast<juce::Slider&> (keyed ("curveMixSlider"));
        // Percent becomes a fraction, so 50 must arrive as 0.5. The synchronous notification runs
        // the slider's listeners inside setValue, so no messages need delivering.
        for (const double percent : { 50.0, 0.0, 100.0 })
        {
            slider.setValue (percent, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (internals (shown.curvePanel().area().getCurveEditor()).getDisplayMix(),
                             (float) (percent * 0.01))
                << percent;
        }
    }
} // namespace
} // namespace shaper::test
