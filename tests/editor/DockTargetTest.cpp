/*
 * Opens the whole editor on a live processor and checks what the dock control drives, what it
 * writes and what it displays. The target depends on shared state: the reveal sliders of the two
 * pads, the docked node and whether the curve's background was touched. The tests set that state,
 * then ask for the target number: 0 is the morph pad, 1 the grid pad, 2 the segment, 3 the view
 * and 4 a node. Where titles, captions or handle positions matter, installCurveTarget has to run
 * after the state changes and before the control is read.
 */
#include "editor/EditorFixture.h"
#include "editor/FakeKeyboard.h"

#include "curve/CurveModel.h"
#include "ui/curve/CurveEditorTestAccess.h"

namespace shaper::test
{
namespace
{
    class DockTarget : public EditorFixture
    {
    protected:
        ShaperAudioProcessorEditor& openEditor()
        {
            auto& e = open();
            e.setSize (e.getWidth(), e.getHeight());
            return e;
        }

        // Moves a slider found by its key and notifies synchronously, so its listeners have run by
        // the time this returns. A failed assertion leaves only this helper, and the calling test
        // goes on.
        void setReveal (const char* key, double value)
        {
            auto* slider = dynamic_cast<juce::Slider*> (&keyed (key));
            ASSERT_NE (slider, nullptr) << key;
            slider->setValue (value, juce::sendNotificationSync);
        }

        // Reads a parameter's current value by id. An unknown id fails the test and yields -99,
        // which none of the expected values equals; a fatal assertion cannot be used in a function
        // that returns a value.
        float raw (const juce::String& id)
        {
            const auto* value = processor->parameters().getRawParameterValue (id);
            EXPECT_NE (value, nullptr) << id;
            return value != nullptr ? value->load() : -99.0f;
        }

        /** A curve of three nodes on the edited stage with one of them docked. */
        void dockNode (ShaperAudioProcessorEditor& e, int node)
        {
            auto& curveEditor = e.curvePanel().area().getCurveEditor();
            auto* model = curveEditor.curveModel();
            ASSERT_NE (model, nullptr);
            {
                // The lock covers just the change to the node list and is released before the
                // editor is told which node is active.
                ShaperAudioProcessor::EditLock lock (*processor);
                // Adds at most one node: a curve of two becomes three, while a longer one is left
                // as it is. The assertion below catches a shorter one.
                if (model->nodes.size() < 3)
                    model->insertNode (0.5f, 0.5f);
                model->ensureNodeUids();
            }
            ASSERT_GE ((int) model->nodes.size(), 3);
            // A touched background would make the view the target even with a node docked, so the
            // flag is cleared before the node is chosen.
            internals (curveEditor).backgroundTouched() = false;
            // A negative number asks for the last node: with three nodes, -1 becomes index 2, an
            // end node, while 1 is an inner one.
            internals (curveEditor).setActiveNode (node < 0 ? (int) model->nodes.size() - 1 : node);
            ASSERT_GE (curveEditor.dockedNode().index(), 0);
        }

        // Gives the tests the curve's claim itself, so they can call its double-click directly and
        // read whether it took the click.
        ui::DockClaim& curveClaim (ShaperAudioProcessorEditor& e)
        {
            auto* claim = e.dock().findDockClaim ("curve");
            EXPECT_NE (claim, nullptr);
            return *claim;
        }
    };

    TEST_F (DockTarget, TheLayerThatTakesPressesFollowsTheOverlaysAndAlt)
    {
        auto& e = openEditor();
        FakeKeyboard keys;
        struct Case
        {
            double morph, grid;
            bool alt, pinned;
            // The layer that takes a press and the target that the dock drives are separate
            // answers. They part when Alt is held, while a pad fades in and while the overview is
            // pinned.
            int owner, target;
        };
        // The rows share one editor, so each row sets all four inputs and nothing carries over. A
        // reveal of -0.5 already changes the target but not the owner, which changes by 0.5. With
        // both pads at 0.5, the morph pad wins both answers.
        for (const auto c : {
                 Case{ -1.0, -1.0, false, false, 5, 2 },
                 Case{ 0.5, -1.0, false, false, 3, 0 },
                 // Alt over a live pad reaches the curve, while the dock still drives the pad.
                 Case{ 0.5, -1.0, true, false, 5, 0 },
                 // A pad fading in takes no presses but is the target already.
                 Case{ -0.5, -1.0, false, false, 5, 0 },
                 Case{ -1.0, 0.5, false, false, 4, 1 },
                 Case{ 0.5, 0.5, false, false, 3, 0 },
                 Case{ 0.5, -1.0, false, true, 2, 0 },
             })
        {
            setReveal ("morphRevealSlider", c.morph);
            setReveal ("gridRevealSlider", c.grid);
            keys.mods = c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
            e.stagePanel().overview().getStageOverview().setPinned (c.pinned);
            EXPECT_EQ (e.scopePanel().fullScopeMode().padHitOwner(), c.owner)
                << c.morph << " " << c.grid << " " << c.alt << " " << c.pinned;
            EXPECT_EQ (e.curvePanel().dockGizmoTarget(), c.target) << c.morph << " " << c.grid;
        }
        // Undoes the last row, so that the curve owns presses again and full scope alone accounts
        // for the change from 5 to 1 and back.
        e.stagePanel().overview().getStageOverview().setPinned (false);
        setReveal ("morphRevealSlider", -1.0);
        setReveal ("gridRevealSlider", -1.0);

        e.scopePanel().fullScopeMode().setFullScope (true);
        EXPECT_EQ (e.scopePanel().fullScopeMode().padHitOwner(), 1);
        e.scopePanel().fullScopeMode().setFullScope (false);
        EXPECT_EQ (e.scopePanel().fullScopeMode().padHitOwner(), 5);
    }

    TEST_F (DockTarget, TheTargetIsTheNodeTheViewOrTheSegment)
    {
        auto& e = openEditor();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        EXPECT_EQ (e.curvePanel().dockGizmoTarget(), 2); // no node, view untouched: the segment, even with none
        dockNode (e, 1);
        EXPECT_EQ (e.curvePanel().dockGizmoTarget(), 4);
        // The node is still docked, so this shows that a touched view goes before a node.
        internals (curveEditor).backgroundTouched() = true;
        EXPECT_EQ (e.curvePanel().dockGizmoTarget(), 3);
    }

    TEST_F (DockTarget, DrivingTheMorphTargetWritesTheGridPosition)
    {
        auto& e = openEditor();
        setReveal ("morphRevealSlider", 1.0);
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 0);
        struct Case
        {
            float x, y, morphPos, morphY;
        };
        // The handle's -1 to 1 becomes 0 to 3 on both axes, as (v + 1) * 1.5: -1 gives 0, 0 gives
        // 1.5 and 1 gives 3. The vertical axis is not turned over.
        for (const auto c :
             { Case{ -1.0f, 1.0f, 0.0f, 3.0f }, Case{ 1.0f, -1.0f, 3.0f, 0.0f }, Case{ 0.0f, 0.0f, 1.5f, 1.5f } })
        {
            e.dock().getDockedControl().callbacks().onMainMoved (c.x, c.y);
            EXPECT_FLOAT_EQ (raw ("morphPos"), c.morphPos) << c.x << " " << c.y;
            EXPECT_FLOAT_EQ (raw ("morphY"), c.morphY) << c.x << " " << c.y;
        }
    }

    TEST_F (DockTarget, DrivingTheFrameTargetWritesTheEditedStagesPosition)
    {
        auto& e = openEditor();
        setReveal ("gridRevealSlider", 1.0);
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 1);
        // The frame position exists once per stage, so the id is put together from the stage being
        // edited.
        const juce::String prefix (stagePrefix (e.getEditorState().editedStage()));
        e.curvePanel().driveDockGizmo (1.0f, 1.0f);
        EXPECT_FLOAT_EQ (raw (prefix + "framePos"), 3.0f);
        EXPECT_FLOAT_EQ (raw (prefix + "framePosY"), 3.0f);
        // The pad's vertical axis runs against the parameter's: framePosY is at its top value of 3
        // and the pad reports 0.
        EXPECT_EQ (e.curvePanel().framePadPosition(), juce::Point<float> (3.0f, 0.0f));
        // The claim's install puts the handle back where it drove it from.
        e.curvePanel().installCurveTarget();
        // The reverse of the mapping used for driving: a stored 3 comes back as 3 / 1.5 - 1 = 1.
        // Were the two out of step, the handle would jump at each install.
        EXPECT_EQ (e.dock().getDockedControl().view().sides[0].mainPos, juce::Point<float> (1.0f, 1.0f));
        EXPECT_EQ (e.dock().getDockedControl().view().title, "GRID");
    }

    TEST_F (DockTarget, TheMorphTitleNamesTheOneCellAtThePosition)
    {
        auto& e = openEditor();
        // Cells are stored by an index from zero but titled from one, so index 1, at position 1,
        // is "CELL 2".
        processor->morph().storeMorphCell (0);
        processor->morph().storeMorphCell (1);
        setReveal ("morphRevealSlider", 1.0);
        processor->morph().setMorphPosition (1.0f, 0.0f); // exactly on cell 2
        e.curvePanel().installCurveTarget();
        EXPECT_EQ (e.dock().getDockedControl().view().title, "CELL 2");
        processor->morph().setMorphPosition (0.5f, 0.0f); // between cells 1 and 2
        e.curvePanel().installCurveTarget();
        EXPECT_EQ (e.dock().getDockedControl().view().title, "MORPH");
    }

    TEST_F (DockTarget, NodeReadoutsNameEachFaceAndAnEndNodeOnEveryFace)
    {
        auto& e = openEditor();
        dockNode (e, -1);
        // An end node shows the same pair of values on all four surfaces, whichever modifier face
        // is up.
        for (int surface = 0; surface < 4; ++surface)
        {
            juce::String line1, line2;
            e.curvePanel().dockNodeReadout (surface, line1, line2);
            EXPECT_TRUE (line1.startsWith ("END TILT ") && line1.endsWith (" deg")) << surface << " " << line1;
            EXPECT_TRUE (line2.startsWith ("Y ") && line2.endsWith (" %")) << surface << " " << line2;
        }

        dockNode (e, 1);
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        // Tilt, skew and squeeze are read out from a centre of 0.5: skew 1.0 is 100 % and squeeze
        // 0.25 is (0.25 - 0.5) * 2, or -50 %. Hardness and gravity are read out directly, so 0.25
        // is 25 %.
        curveEditor.dockedNode().setTilt (0.75f);
        curveEditor.dockedNode().setBypass (2);
        curveEditor.dockedNode().setHardnessSmooth (0.25f, 0.5f);
        curveEditor.dockedNode().setSkewSqueeze (1.0f, 0.25f);
        struct Case
        {
            int surface;
            const char *line1, *line2;
        };
        for (const auto c : { Case{ 1, "HARDNESS 25 %", "GRAVITY 50 %" }, Case{ 2, "TILT 15 deg", "BYPASS Aura only" },
                              Case{ 3, "SKEW 100 %", "SQUEEZE -50 %" } })
        {
            juce::String line1, line2;
            e.curvePanel().dockNodeReadout (c.surface, line1, line2);
            EXPECT_EQ (line1, c.line1) << c.surface;
            EXPECT_EQ (line2, c.line2) << c.surface;
        }
        juce::String x, y;
        e.curvePanel().dockNodeReadout (0, x, y);
        // Only the prefixes are compared, because the numbers follow from where the node lies on
        // the curve, which this test does not set.
        EXPECT_TRUE (x.startsWith ("X ") && y.startsWith ("Y ")) << x << " " << y;
    }

    TEST_F (DockTarget, TheBypassHandleStepsAtAQuarterAndThreeQuarters)
    {
        auto& e = openEditor();
        dockNode (e, 1);
        e.curvePanel().installCurveTarget();
        auto& docked = e.dock().getDockedControl();
        ASSERT_TRUE (docked.callbacks().onCtrlMainMoved);
        struct Case
        {
            float y;
            int bypass;
        };
        // A step belongs to the range above it: 0.24 is still 0 while 0.25 is 1, and 0.74 is still
        // 1 while 0.75 is 2. The last row goes back down, so a handle that could only step upwards
        // would fail.
        for (const auto c : { Case{ 0.24f, 0 }, Case{ 0.25f, 1 }, Case{ 0.74f, 1 }, Case{ 0.75f, 2 }, Case{ 0.1f, 0 } })
        {
            docked.callbacks().onCtrlMainMoved (0.75f, c.y);
            EXPECT_EQ (e.curvePanel().area().getCurveEditor().dockedNode().bypass(), c.bypass) << c.y;
        }
        // The same move carries the tilt on its horizontal axis, and the value arrives unchanged.
        EXPECT_FLOAT_EQ (e.curvePanel().area().getCurveEditor().dockedNode().tilt(), 0.75f);
        EXPECT_EQ (docked.view().title, "NODE");
        EXPECT_EQ (docked.view().sides[1].main.xCaption, "TILT");
        EXPECT_EQ (docked.view().sides[1].alt.xCaption, "SKEW");
    }

    TEST_F (DockTarget, TheViewTargetTitlesTheZoomAndFramesTheVisiblePart)
    {
        auto& e = openEditor();
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        internals (curveEditor).backgroundTouched() = true;
        curveEditor.setMirroredDomain (true);
        curveEditor.resetView();
        // Taken right after the reset, so the double-click below is compared with the editor's own
        // home zoom and not with a fixed number.
        const float home = curveEditor.getView().targetZoom;
        curveEditor.setView (2.0f, 0.75f, 0.75f);
        ASSERT_EQ (e.curvePanel().dockGizmoTarget(), 3);
        e.curvePanel().installCurveTarget();
        auto& docked = e.dock().getDockedControl();
        // The percentage is half the zoom factor here: zoom 2 reads 100 % and zoom 4 reads 200 %.
        EXPECT_EQ (docked.view().title, "100 %");
        EXPECT_EQ (docked.view().handleBox, juce::Point<float> (1.0f, 1.0f));
        EXPECT_TRUE (e.curvePanel().dockViewFrameSet());

        // A double-click with the frame set brings the view home.
        curveEditor.setView (4.0f, 0.75f, 0.75f);
        e.curvePanel().installCurveTarget();
        EXPECT_EQ (docked.view().title, "200 %");
        // If home were 4 as well, the double-click could do nothing and the check below would
        // still pass.
        ASSERT_NE (home, 4.0f);
        EXPECT_TRUE (curveClaim (e).onDoubleClick());
        EXPECT_FLOAT_EQ (curveEditor.getView().targetZoom, home);
    }

    TEST_F (DockTarget, DoubleClickingAnEndNodeResetsItsTilt)
    {
        auto& e = openEditor();
        dockNode (e, -1);
        auto& curveEditor = e.curvePanel().area().getCurveEditor();
        curveEditor.dockedNode().setTilt (0.9f);
        e.curvePanel().installCurveTarget();
        EXPECT_EQ (e.dock().getDockedControl().view().title, "END NODE");
        // Counted just before the double-click, so that the reset must register as exactly one
        // edit.
        const auto edits = internals (curveEditor).getExternalEditCount();
        EXPECT_TRUE (curveClaim (e).onDoubleClick());
        EXPECT_FLOAT_EQ (curveEditor.dockedNode().tilt(), 0.5f);
        EXPECT_EQ (curveEditor.dockedNode().bypass(), 0);
        EXPECT_EQ (internals (curveEditor).getExternalEditCount(), edits + 1);

        // A pad target leaves the double-click to the control.
        setReveal ("morphRevealSlider", 1.0);
        // The end node is still docked, but a revealed pad goes before it as the target, so the
        // claim declines the click.
        EXPECT_FALSE (curveClaim (e).onDoubleClick());
    }

    TEST_F (DockTarget, TheTooltipNamesTheTargetsAxesWhenTheFaceHasNone)
    {
        auto& e = openEditor();
        auto& docked = e.dock().getDockedControl();
        ASSERT_TRUE (docked.callbacks().tooltipText);
        setReveal ("morphRevealSlider", 1.0);
        e.curvePanel().installCurveTarget();
        const auto morph = docked.callbacks().tooltipText();
        EXPECT_TRUE (morph.contains ("MORPH X") && morph.contains ("MORPH Y")) << morph;
        // The pad has to be hidden first, or it would stay the target in spite of the docked node.
        setReveal ("morphRevealSlider", -1.0);
        dockNode (e, 1);
        e.curvePanel().installCurveTarget();
        const auto node = docked.callbacks().tooltipText();
        // The node's face has a caption of its own, "X", and that one is used in place of the
        // target's longer axis name.
        EXPECT_TRUE (node.contains ("X across") && !node.contains ("NODE X")) << node;
    }
} // namespace
} // namespace shaper::test
