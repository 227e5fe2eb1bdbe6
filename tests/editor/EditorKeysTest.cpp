/*
 * Sends key presses to a real editor and checks both the answer and the state that changed: true
 * means the editor used the key, false leaves it to the host. Who gets a key depends on what is
 * open or selected: an open tour takes Escape and the arrows, selected nodes take Delete, and a
 * slider chosen as key target takes the arrows that otherwise walk the stage grid. Each test that
 * calls keyPressed puts a FakeKeyboard in place first. The others work on the key router, the
 * tracker or the panels directly.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/help/TooltipTable.h"
#include "ui/help/TourText.h"

namespace shaper::test
{
namespace
{
    const juce::KeyPress escape{ juce::KeyPress::escapeKey };

    // The character serves as key code and as text, and its case does not imply Shift: ctrlKey
    // ('Z') is Ctrl+Z, and only the flag makes it Ctrl+Shift+Z.
    juce::KeyPress ctrlKey (int character, bool shift = false)
    {
        const int flags = juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        return juce::KeyPress (character, juce::ModifierKeys (flags), (juce::juce_wchar) character);
    }

    class EditorKeys : public EditorFixture
    {
    protected:
        // Follows the edited stage, so two counts can be compared only if the stage was not
        // changed in between. The size is copied out before the lock is released.
        int nodeCount()
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            return (int) processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).nodes.size();
        }

        // The inner scope releases the edit lock before the commit is made. A negative result from
        // the model fails the test and leaves this helper early, so nothing is committed then.
        void insertNode (float x)
        {
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                ASSERT_GE (
                    processor->model().curveForEdit (editor->getEditorState().editedStage(), 0).insertNode (x, 0.2f),
                    0);
            }
            // Each commit becomes an undo step of its own; the undo test relies on this to take
            // back one node per key press.
            editor->curvePanel().commitCurveEdit ("Edit curve");
        }
    };

    TEST_F (EditorKeys, EscapeIsPassedOnWhenNothingIsOpenAndClosesWhatIs)
    {
        FakeKeyboard keys;
        auto& shown = open();
        EXPECT_FALSE (shown.keyPressed (escape)) << "nothing open: the host may use the key";

        // The overview is both shown and pinned, because one Escape has to clear the two states
        // together.
        shown.stagePanel().overview().getStageOverview().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setPinned (true);
        EXPECT_TRUE (shown.keyPressed (escape));
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isPinned());
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isVisible());

        shown.scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_TRUE (shown.keyRouter().anyTransientOpen());
        EXPECT_TRUE (shown.keyPressed (escape)) << "a full-size scope open on its own";
        EXPECT_FALSE (shown.getEditorState().fullScope());

        EXPECT_FALSE (shown.keyPressed (escape)) << "everything is closed again";
    }

    TEST_F (EditorKeys, EscapeArmsTheLatchBeforeItCloses)
    {
        FakeKeyboard keys;
        // The hold has to begin before the editor opens: a key already down at that time is not
        // reported as pressed. The later key press is taken as proof that the key had been up, so
        // escapePressed turns true although the fake key was never let go.
        keys.holdEscape();
        auto& shown = open();
        ASSERT_FALSE (ui::escapePressed()) << "held since the editor opened";
        shown.scopePanel().fullScopeMode().setFullScope (true);
        ASSERT_TRUE (shown.keyPressed (escape));
        EXPECT_TRUE (ui::escapePressed()) << "the key press counts as Escape seen up";
    }

    TEST_F (EditorKeys, WhileTheTourIsOpenEscapeRightAndLeftSteerOnlyTheTour)
    {
        FakeKeyboard keys;
        auto& shown = open();
        auto& tour = shown.overlays().getTourOverlay();
        const int stage = shown.getEditorState().editedStage();
        // Right and then Left bring the stage back to where it began, so the comparison at the end
        // of the tour part can hold only if the tour kept the arrows to itself.
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_NE (shown.getEditorState().editedStage(), stage) << "without the tour Right steps the stage";
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        ASSERT_EQ (shown.getEditorState().editedStage(), stage);

        ASSERT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
        ASSERT_TRUE (tour.isOpen());
        // Page and step are compared as a pair, so a move to another page with the same step
        // number still counts as a move.
        const auto at = [&tour] { return std::make_pair (tour.getPageIndex(), tour.getStepIndex()); };
        const auto first = at();
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        const auto second = at();
        EXPECT_NE (second, first);
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
        EXPECT_NE (at(), second);
        EXPECT_TRUE (tour.isRightHeld());
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        // The walk so far is first, second, third and back to second, which shows that Left undoes
        // exactly one Right.
        EXPECT_EQ (at(), second);
        EXPECT_TRUE (tour.isLeftHeld());
        EXPECT_EQ (shown.getEditorState().editedStage(), stage) << "the arrows did not step the stage";

        // With two surfaces open, a single Escape shows which one is served first. Without the
        // tour the same key would have closed the full scope.
        shown.scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_TRUE (shown.keyPressed (escape));
        EXPECT_FALSE (tour.isOpen());
        EXPECT_TRUE (shown.getEditorState().fullScope()) << "Escape reached only the tour";
    }

    TEST_F (EditorKeys, DeleteWithANodeSelectionIsTheCurveEditorsKey)
    {
        FakeKeyboard keys;
        auto& shown = open();
        insertNode (0.4f);
        const int before = nodeCount();
        shown.curvePanel().area().getCurveEditor().setSelection ({ 1 });
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (nodeCount(), before - 1);

        // The selection is set again because the node it named has just been deleted. Without one,
        // the refusal that follows would say nothing about Alt.
        shown.curvePanel().area().getCurveEditor().setSelection ({ 1 });
        const juce::KeyPress altDelete (juce::KeyPress::deleteKey, juce::ModifierKeys::altModifier, 0);
        EXPECT_FALSE (shown.keyPressed (altDelete)) << "Alt+Delete is not used";
        EXPECT_EQ (nodeCount(), before - 1);
    }

    TEST_F (EditorKeys, DeleteWithNothingForTheCurveEditorDeletesTheEditedStage)
    {
        FakeKeyboard keys;
        auto& shown = open();
        // The label is built before the key press, so it names the stage that was being edited
        // then, whatever the deletion does to the edited stage.
        const auto name = "Delete " + stageLabel (shown.getEditorState().editedStage());
        // Backspace stands in for Delete here; both keys lead to the same deletion. The result is
        // read from the newest undo step, which carries the stage's name.
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), name);
        const juce::KeyPress ctrlDelete (juce::KeyPress::deleteKey, juce::ModifierKeys::ctrlModifier, 0);
        EXPECT_FALSE (shown.keyPressed (ctrlDelete)) << "Ctrl+Delete is not used";
    }

    TEST_F (EditorKeys, PressingAPeakReadoutRestartsItsHold)
    {
        auto& shown = open();
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> loud (processor->getTotalNumInputChannels(), 256);
        // Samples alternate between 0.8 and -0.8 in all input channels, so one block is enough to
        // lift the peak hold above the 0.5 asked for below.
        for (int channel = 0; channel < loud.getNumChannels(); ++channel)
            for (int i = 0; i < loud.getNumSamples(); ++i)
                loud.setSample (channel, i, (i % 2) == 0 ? 0.8f : -0.8f);
        juce::MidiBuffer events;
        processor->processBlock (loud, events);
        ASSERT_GT (processor->peakHold(), 0.5f);

        // Names the label as the event's component although the event is handed to the editor
        // itself; that is how the editor can tell which of the two readouts was pressed.
        auto press = [] (juce::Component& on)
        {
            const auto time = juce::Time (1000);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &on, &on, time, {}, time, 1, false);
        };
        auto& input = shown.globalStrip().getPeakLabel (false);
        auto& output = shown.globalStrip().getPeakLabel (true);
        // A level is written in by hand so that the change to "-inf" can be seen; a label that
        // already read "-inf" would pass without any reset.
        output.setText ("-3.0 dB", juce::dontSendNotification);
        shown.mouseDown (press (output));
        EXPECT_EQ (output.getText(), "-inf") << "at once";
        // The output is pressed first on purpose: the input hold must survive that press and fall
        // to zero only with the next one.
        EXPECT_GT (processor->peakHold(), 0.5f) << "the output readout leaves the input hold";
        shown.mouseDown (press (input));
        EXPECT_EQ (processor->peakHold(), 0.0f);
    }

    TEST_F (EditorKeys, CtrlZUndoesCtrlShiftZAndCtrlYRedo)
    {
        FakeKeyboard keys;
        auto& shown = open();
        const int before = nodeCount();
        insertNode (0.3f);
        insertNode (0.7f);
        ASSERT_EQ (nodeCount(), before + 2);

        struct Case
        {
            juce::KeyPress key;
            int nodes;
        };
        // Each row starts from the result of the one before, so their order matters. With two
        // nodes added, the counts above the start go from 2 to 1, 0, 1 and back to 2: two undos,
        // then a redo by each of its shortcuts. The lower-case row shows that the letter's case
        // makes no difference to undo.
        for (const auto& c : { Case{ ctrlKey ('Z'), before + 1 }, Case{ ctrlKey ('z'), before },
                               Case{ ctrlKey ('Z', true), before + 1 }, Case{ ctrlKey ('Y'), before + 2 } })
        {
            EXPECT_TRUE (shown.keyPressed (c.key)) << c.key.getTextDescription();
            EXPECT_EQ (nodeCount(), c.nodes) << c.key.getTextDescription();
        }
        EXPECT_FALSE (shown.keyPressed (ctrlKey ('X'))) << "Ctrl with other keys is not used";
        EXPECT_FALSE (shown.keyPressed (juce::KeyPress ('z'))) << "Z without Ctrl";
        EXPECT_EQ (nodeCount(), before + 2);
    }

    TEST_F (EditorKeys, TheArrowsWalkTheStageGridAndAreTakenAtItsEdge)
    {
        FakeKeyboard keys;
        auto& shown = open();
        ASSERT_EQ (shown.getEditorState().editedStage(), c2r2);
        struct Case
        {
            int key;
            int stage;
        };
        // The rows form one continuous walk from c2r2, so they cannot be reordered: c3r2, c4r2,
        // held at c4r2, c4r1, held at c4r1, c3r1, c3r2. At an edge the stage stays, yet the key is
        // still reported as used, so the host does not act on it.
        for (const auto& c : { Case{ juce::KeyPress::rightKey, c3r2 }, Case{ juce::KeyPress::rightKey, c4r2 },
                               Case{ juce::KeyPress::rightKey, c4r2 }, Case{ juce::KeyPress::upKey, c4r1 },
                               Case{ juce::KeyPress::upKey, c4r1 }, Case{ juce::KeyPress::leftKey, c3r1 },
                               Case{ juce::KeyPress::downKey, c3r2 } })
        {
            EXPECT_TRUE (shown.keyPressed (juce::KeyPress (c.key)));
            EXPECT_EQ (shown.getEditorState().editedStage(), c.stage) << c.key;
        }
        // Shift with an arrow is the fine step of a slider target. With no target set it has no
        // meaning, and it must not fall back to walking the grid.
        const juce::KeyPress shiftLeft (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);
        EXPECT_FALSE (shown.keyPressed (shiftLeft)) << "a modifier without a key target";
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r2);
        // From c3r2 a plain Left would have led to c2r2, so the unchanged stage shows that an open
        // full scope stops the walk.
        shown.scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_FALSE (shown.keyPressed (juce::KeyPress (juce::KeyPress::leftKey))) << "busy";
        EXPECT_EQ (shown.getEditorState().editedStage(), c3r2);
    }

    TEST_F (EditorKeys, TheArrowsStepASliderKeyTargetUpAndDown)
    {
        FakeKeyboard keys;
        auto& shown = open();
        juce::Slider slider;
        shown.getContent().addAndMakeVisible (slider);
        struct Case
        {
            double interval;
            int key;
            bool shift;
            double expected;
        };
        // Without an interval a step on this range of 100 is 1, and Shift cuts it to a tenth: 50
        // becomes 51 or 50.1. With an interval of 5 the slider moves by that interval, and Shift
        // does not make it finer: 50 goes to 45. Up and Right add, Down and Left subtract.
        for (const auto& c :
             { Case{ 0.0, juce::KeyPress::upKey, false, 51.0 }, Case{ 0.0, juce::KeyPress::downKey, false, 49.0 },
               Case{ 0.0, juce::KeyPress::rightKey, true, 50.1 }, Case{ 0.0, juce::KeyPress::leftKey, true, 49.9 },
               Case{ 5.0, juce::KeyPress::upKey, false, 55.0 }, Case{ 5.0, juce::KeyPress::downKey, true, 45.0 } })
        {
            slider.setRange (0.0, 100.0, c.interval);
            slider.setValue (50.0, juce::dontSendNotification);
            shown.keyRouter().setKeyTarget (&slider);
            const int flags = c.shift ? juce::ModifierKeys::shiftModifier : 0;
            EXPECT_TRUE (shown.keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (flags), 0)));
            EXPECT_NEAR (slider.getValue(), c.expected, 1.0e-9) << c.key << " " << c.interval << " " << c.shift;
        }
        slider.setValue (100.0, juce::dontSendNotification);
        // At the top of the range the key is still used up, as at the edge of the stage grid,
        // though the value cannot move.
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (slider.getValue(), 100.0) << "held at the end of its range";
        // The slider is a local and dies before TearDown closes the editor, so it is taken out of
        // the content first.
        shown.getContent().removeChildComponent (&slider);
    }

    TEST_F (EditorKeys, TabLendsTheDockedControlToTheStereoRing)
    {
        FakeKeyboard keys;
        auto& shown = open();
        // Rules out that the ring is the active claim from the start, in which case the check
        // after Tab would prove nothing.
        ASSERT_NE (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("ring"));
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("ring"));
    }

    // Ties the wording to the behaviour: first the key is pressed and its effect checked, then the
    // tooltips and the tour are searched for the right description and for one that speaks of
    // switching.
    TEST_F (EditorKeys, TheTextsThatNameTabSayWhatItDoes)
    {
        FakeKeyboard keys;
        auto& shown = open();
        const bool layerB = shown.getEditorState().editLayerB();
        EXPECT_TRUE (shown.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (shown.dock().getDockBroker().activeClaim(), shown.dock().findDockClaim ("ring"));
        EXPECT_EQ (shown.getEditorState().editLayerB(), layerB) << "Tab leaves the edited curve alone";

        const auto glyphTip = shown.stagePanel().overview().getStageGlyph().getTooltip();
        EXPECT_TRUE (glyphTip.contains ("Tab: the stereo ring on the docked widget.")) << glyphTip;
        for (const auto* key : { "stageGlyph.tooltip", "editAButton.tooltip", "editBButton.tooltip" })
            EXPECT_FALSE (ui::tooltipText (key).contains ("Tab switch")) << key;

        // Gathers all the tour steps that mention Tab into one string, so a failing check prints
        // them together and shows which step has the wrong text.
        juce::String tabSteps;
        for (const auto& page : ui::parseTour (ui::tourText()))
            for (const auto& step : page.steps)
                if (step.body.contains ("Tab"))
                    tabSteps << step.title << ": " << step.body << "\n";
        EXPECT_TRUE (tabSteps.contains ("Tab opens it on the docked widget")) << tabSteps;
        EXPECT_FALSE (tabSteps.contains ("Tab switches")) << tabSteps;
    }

    TEST_F (EditorKeys, APressChoosesTheKeyTarget)
    {
        auto& shown = open();
        auto& content = shown.getContent();
        juce::Slider slider;
        content.addAndMakeVisible (slider);
        slider.setBounds (10, 10, 60, 20);
        juce::Component panel;
        content.addAndMakeVisible (panel);
        juce::Slider inPanel;
        panel.addAndMakeVisible (inPanel);
        juce::TextEditor field;
        content.addAndMakeVisible (field);

        // Choosing a target takes two calls: keyTargetFor turns the pressed component into a
        // target, and setKeyTarget applies it. A component may map to itself, to another control,
        // to the present target or to null.
        shown.keyRouter().setKeyTarget (shown.keyRouter().keyTargetFor (&slider));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), &slider);
        shown.keyRouter().setKeyTarget (shown.keyRouter().keyTargetFor (&field));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), &slider) << "a text field keeps the target";
        shown.keyRouter().setKeyTarget (shown.keyRouter().keyTargetFor (&keyed ("stereoRingIcon")));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), &shown.dock().getDockedControl())
            << "the ring icon opens its pad on the dock";

        // The slider itself stays enabled; only its parent is disabled, so the lookup has to take
        // the parents into account. The target was the docked control until now, so the null
        // result is a real change.
        panel.setEnabled (false);
        shown.keyRouter().setKeyTarget (shown.keyRouter().keyTargetFor (&inPanel));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), nullptr) << "a slider in a disabled panel clears the target";
        shown.keyRouter().setKeyTarget (shown.keyRouter().keyTargetFor (&content));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), nullptr) << "nothing to step";

        content.removeChildComponent (&slider);
        content.removeChildComponent (&panel);
        content.removeChildComponent (&field);
    }

    TEST_F (EditorKeys, TheTrackerSetsTheTargetFromThePressedComponent)
    {
        auto& shown = open();
        juce::Slider slider;
        shown.getContent().addAndMakeVisible (slider);
        ui::KeyTracker tracker (shown.keyRouter());
        const auto time = juce::Time (1000);
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &slider, &slider, time, {}, time, 1, false);
        // The same event is sent twice and only the slider's enabled state differs, so the tracker
        // has to judge the component at the moment of each press.
        tracker.mouseDown (press);
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), &slider);
        slider.setEnabled (false);
        tracker.mouseDown (press);
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), nullptr);
        shown.getContent().removeChildComponent (&slider);
    }

    TEST_F (EditorKeys, TheRingSitsTwoPixelsOutsideTheTargetAndGoesWithAHiddenPanel)
    {
        auto& shown = open();
        auto& content = shown.getContent();
        juce::Component panel;
        content.addAndMakeVisible (panel);
        panel.setBounds (100, 200, 300, 100);
        juce::Slider slider;
        panel.addAndMakeVisible (slider);
        slider.setBounds (20, 10, 80, 30);

        shown.keyRouter().setKeyTarget (&slider);
        auto& ring = shown.keyRouter().getKeyRing();
        EXPECT_TRUE (ring.isVisible());
        // In content coordinates the slider starts at 100 + 20 and 200 + 10, that is at (120,
        // 210). Two pixels more on each side give (118, 208) and a size of 80 + 4 by 30 + 4.
        EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (118, 208, 84, 34));
        EXPECT_GT (content.getIndexOfChildComponent (&ring), content.getIndexOfChildComponent (&panel)) << "in front";
        // Both start as true, so clicks can become false only if the ring really lets the mouse
        // through to the control it surrounds.
        bool clicks = true, childClicks = true;
        ring.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);

        // Hiding the panel leaves the slider's own visible flag set. The router therefore has to
        // notice the hidden parent, and it does so in updateKeyRing, not at the moment of hiding.
        panel.setVisible (false);
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), &slider) << "dropped only when the ring is updated";
        shown.keyRouter().updateKeyRing();
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), nullptr);
        EXPECT_FALSE (ring.isVisible());
        content.removeChildComponent (&panel);
    }

    TEST_F (EditorKeys, EscapeDropsALiveKeyTarget)
    {
        FakeKeyboard keys;
        auto& shown = open();
        juce::Slider slider;
        shown.getContent().addAndMakeVisible (slider);
        shown.keyRouter().setKeyTarget (&slider);
        // Dropping the target counts as a use of the key, so the host does not get this press. The
        // second Escape finds nothing left to close and is passed on.
        EXPECT_TRUE (shown.keyPressed (escape));
        EXPECT_EQ (shown.keyRouter().getKeyTarget(), nullptr);
        EXPECT_FALSE (shown.keyPressed (escape));
        shown.getContent().removeChildComponent (&slider);
    }

    TEST_F (EditorKeys, ClosingTheTransientSurfacesClosesThemAllAtOnce)
    {
        FakeKeyboard keys;
        auto& shown = open();
        // Opens several surfaces at once, the tour among them. Escape would reach only the tour
        // here, whereas closeTransientSurfaces has to close all of them in one call.
        shown.overlays().getTourOverlay().start();
        shown.scopePanel().fullScopeMode().setFullScope (true);
        shown.padPanel().getMorphPad().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setVisible (true);
        shown.stagePanel().overview().getStageOverview().setPinned (true);
        shown.curvePanel().area().getCurveEditor().setDrawMode (true);
        // Makes sure that draw mode really came on; otherwise the last check of the test would
        // pass without anything having been switched off.
        ASSERT_TRUE (shown.curvePanel().area().getCurveEditor().isDrawMode());
        ASSERT_TRUE (shown.keyRouter().anyTransientOpen());

        shown.keyRouter().closeTransientSurfaces();
        EXPECT_FALSE (shown.keyRouter().anyTransientOpen());
        EXPECT_FALSE (shown.overlays().getTourOverlay().isOpen());
        EXPECT_FALSE (shown.getEditorState().fullScope());
        EXPECT_FALSE (shown.padPanel().getMorphPad().isVisible());
        EXPECT_FALSE (shown.stagePanel().overview().getStageOverview().isPinned());
        EXPECT_FALSE (shown.curvePanel().area().getCurveEditor().isDrawMode());
    }

    TEST_F (EditorKeys, OneEscapeClosesTheFullScopeAndACallOutBoxTogether)
    {
        FakeKeyboard keys;
        auto& shown = open();
        shown.scopePanel().fullScopeMode().setFullScope (true);
        shown.stagePanel().openStageColourPicker (shown.getEditorState().editedStage());
        // Searches the editor's children anew at each call and keeps no pointer, because a
        // dismissed box may be deleted between two calls. A box that is hidden but still a child
        // counts as gone.
        const auto box = [&shown]() -> juce::CallOutBox*
        {
            for (auto* child : shown.getChildren())
                if (auto* callOut = dynamic_cast<juce::CallOutBox*> (child); callOut != nullptr && callOut->isVisible())
                    return callOut;
            return nullptr;
        };
        ASSERT_NE (box(), nullptr);
        EXPECT_TRUE (shown.keyPressed (escape));
        EXPECT_FALSE (shown.getEditorState().fullScope());
        // The box goes away through the message queue and not inside keyPressed, so messages have
        // to be delivered before its absence can be checked.
        EXPECT_TRUE (deliverUntil ([&box] { return box() == nullptr; })) << "the box went with the same press";
        EXPECT_FALSE (shown.keyPressed (escape)) << "nothing left for a second press";
    }

    TEST_F (EditorKeys, TheSymmetryMarkNeedsTheResetMarkAndFullSymmetry)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        auto* symWarp = processor->parameterSet().findParameter (stagePrefixString (stage) + "symWarp");
        ASSERT_NE (symWarp, nullptr);
        struct Case
        {
            bool mark;
            float value;
            bool full;
        };
        // The first row meets both conditions; each of the others breaks just one. A value of 99
        // is not enough even with the mark set, so there is no rounding up to full symmetry.
        for (const auto& c : { Case{ true, 100.0f, true }, Case{ false, 100.0f, false }, Case{ true, 99.0f, false } })
        {
            shown.curvePanel().setSymResetMark (stage, c.mark);
            // The host side of a parameter works with 0 to 1, so the value is converted from the
            // parameter's own range first.
            symWarp->setValueNotifyingHost (symWarp->convertTo0to1 (c.value));
            // The curve editor's mark is derived from the reset mark and the parameter together,
            // so the sync has to come after both are set.
            shown.curvePanel().syncSymWarpFull();
            EXPECT_EQ (internals (shown.curvePanel().area().getCurveEditor()).symmetryMark(), c.full)
                << c.mark << " " << c.value;
        }
        // Stage numbers that the marks do not cover, below and above, are ignored when set and
        // read back as unmarked.
        shown.curvePanel().setSymResetMark (-1, true);
        shown.curvePanel().setSymResetMark (12, true);
        EXPECT_FALSE (shown.curvePanel().hasSymResetMark (-1));
        EXPECT_FALSE (shown.curvePanel().hasSymResetMark (12));
    }
} // namespace
} // namespace shaper::test
