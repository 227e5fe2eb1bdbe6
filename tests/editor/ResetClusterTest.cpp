/*
 * Tests the three-part reset control of the stage panel, which resets the curve, the whole stage
 * or the EQ, and the menu that offers the same resets for one stage or for all. Each test opens an
 * editor, spoils some state in the processor, and then clicks a part or passes a menu id to the
 * panel. It reads the outcome back from the curve model, the EQ banks, the parameters and the undo
 * history. A reset is expected to make one named undo step however much it touches. Further tests
 * cover the hit areas, the fading flash and the gestures that a host sees.
 */
#include "editor/EditorFixture.h"
#include "editor/PixelProbe.h"
#include "ui/RepaintCounter.h"
#include "ui/SliderTestSupport.h"

#include "engine/StageId.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using ResetClusterTest = EditorFixture;
    using Part = ui::ResetCluster::Part;

    // The left button has to be part of the set, since these modifiers replace the plain left
    // button that click() uses by default.
    const juce::ModifierKeys ctrlShiftLeft{ juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier |
                                            juce::ModifierKeys::shiftModifier };

    /** Counts one parameter's gestures and value changes as a host would see them. */
    struct HostWatch : juce::AudioProcessorParameter::Listener
    {
        // Counting starts here, so a watch is created after the test has set its starting values.
        // It must be destroyed before the processor, because its destructor still uses the
        // parameter.
        explicit HostWatch (juce::AudioProcessorParameter& watched)
            : parameter (watched)
        {
            parameter.addListener (this);
        }
        ~HostWatch() override { parameter.removeListener (this); }

        // The open flag picks the counter: a change between the begin and the end of a gesture
        // counts as inside, any other as outside.
        void parameterValueChanged (int, float) override { ++(open ? valuesInGesture : valuesOutside); }
        void parameterGestureChanged (int, bool starting) override
        {
            open = starting;
            ++(starting ? begins : ends);
        }

        juce::AudioProcessorParameter& parameter;
        bool open = false;
        int begins = 0, ends = 0, valuesInGesture = 0, valuesOutside = 0;
    };

    juce::RangedAudioParameter& parameter (ShaperAudioProcessor& processor, const juce::String& id)
    {
        auto* found = processor.parameters().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Turns the stored 0 to 1 value into the parameter's own range; a mix set to 0.4 reads as 40
    // here.
    float plainOf (ShaperAudioProcessor& processor, const juce::String& id)
    {
        auto& p = parameter (processor, id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Counts the transactions that can be undone, so a reset that makes a single step raises the
    // number by exactly one.
    int undoSteps (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescriptions().size();
    }

    juce::String undoName (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    /** Gives a stage layer a fourth node, so that a reset shows. */
    void bendCurve (ShaperAudioProcessor& processor, int stage, int layer)
    {
        // The lock is held while the node goes in and is released at the end of the function,
        // before the test goes on to click.
        const ShaperAudioProcessor::EditLock lock (processor);
        processor.model().curveForEdit (stage, layer).insertNode (0.3f, 0.7f);
    }

    // A reset curve has 3 nodes and one that went through bendCurve has 4, which is how the tests
    // tell them apart.
    int nodesOf (ShaperAudioProcessor& processor, int stage, int layer)
    {
        return (int) processor.model().curveForEdit (stage, layer).nodes.size();
    }

    class ClusterRig : public ResetClusterTest
    {
    protected:
        // Needs an open editor. The bounds are set again on each call, so the coordinates in the
        // tests hold whatever layout the panel gave the control: 62 px less a frame of 1 px on
        // both sides leaves 60, or three parts of 20.
        ui::ResetCluster& cluster()
        {
            auto& c = editor->stagePanel().glyphs().getResetCluster();
            c.setBounds (0, 0, 62, 24); // parts of 20 px from x = 1
            return c;
        }

        void click (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
        {
            auto& c = cluster();
            const MouseScript script{ c, at, mods };
            c.mouseDown (script.press());
            // The release comes at the same point with the mouse buttons taken out of the
            // modifiers, while Ctrl and Shift stay down.
            c.mouseUp (script.event (at, mods.withoutMouseButtons(), false));
        }
    };

    TEST_F (ClusterRig, PartsSplitTheInnerAreaInThirdsAndTheFrameHitsNothing)
    {
        open();
        auto& c = cluster();
        const float t = 20.0f;
        struct Case
        {
            juce::Point<float> at;
            int part;
        };
        // A part owns its left edge but not its right one: x = 20.99 is still the curve part and x
        // = 21 is already the stage part. The inner area as a whole works the same way, so 60.9
        // hits and 61.0 misses, and downwards 22.9 hits and 23.0 misses. A miss gives -1.
        const Case cases[] = {
            { { 1.0f, 1.0f }, Part::curvePart },
            { { 1.0f + t - 0.01f, 12.0f }, Part::curvePart },
            { { 1.0f + t, 12.0f }, Part::stagePart },
            { { 1.0f + 2.0f * t - 0.01f, 22.9f }, Part::stagePart },
            { { 1.0f + 2.0f * t, 12.0f }, Part::eqPart },
            { { 60.9f, 12.0f }, Part::eqPart },
            { { 0.5f, 12.0f }, -1 },
            { { 30.0f, 0.5f }, -1 },
            { { 61.0f, 12.0f }, -1 },
            { { 30.0f, 23.0f }, -1 },
        };
        for (const auto& k : cases)
            EXPECT_EQ (c.partAt (k.at), k.part) << k.at.toString();

        // The stage part covers x 21 to 41 and y 1 to 23. Taking 1.5 px off every side gives a
        // left edge of 22.5, a top of 2.5, a width of 17 and a height of 19.
        EXPECT_EQ (c.flashBounds (Part::stagePart), juce::Rectangle<float> (22.5f, 2.5f, 17.0f, 19.0f));
        EXPECT_EQ (c.hoverBounds(), juce::Rectangle<float>()) << "no part under the pointer";
        // The point x = 45 lies in the last part, which runs from 41 to 61. Hovering swaps the
        // general tooltip for that of the part, and leaving brings the general one back.
        const MouseScript over{ c, { 45.0f, 10.0f }, {} };
        c.mouseMove (over.event (over.pressAt, {}, false));
        EXPECT_EQ (c.getHoverPart(), Part::eqPart);
        EXPECT_EQ (c.hoverBounds(), c.flashBounds (Part::eqPart));
        EXPECT_EQ (c.getTooltip(), ui::tooltipText ("resetCluster.eq.tooltip"));
        c.mouseExit (over.event (over.pressAt, {}, false));
        EXPECT_EQ (c.getHoverPart(), -1);
        EXPECT_EQ (c.getTooltip(), ui::tooltipText ("resetCluster.tooltip"));

        // A press on the frame does nothing: no flash, no step.
        const int steps = undoSteps (*processor);
        click ({ 0.5f, 12.0f });
        EXPECT_EQ (c.getFlash(), 0.0f);
        EXPECT_EQ (c.getPressedPart(), -1);
        EXPECT_EQ (undoSteps (*processor), steps);
    }

    TEST_F (ClusterRig, TheLeftThirdResetsTheEditedCurveAndSendsItsMixBackToItsDefaultAsOneHostGesture)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        const auto mixId = stagePrefixString (stage) + "mix";
        bendCurve (*processor, stage, 0);
        // Both layers are bent so that the test can see which of them the reset touches.
        bendCurve (*processor, stage, 1);
        parameter (*processor, mixId).setValueNotifyingHost (0.4f);
        // Closes the preparations as a step of their own; otherwise the reset could not be counted
        // as one step on top of them.
        processor->history().commitUndoTransaction ("Edit curve");
        const int steps = undoSteps (*processor);
        ASSERT_EQ (plainOf (*processor, mixId), 40.0f);

        // Created after the mix was set to 0.4, so that this change is not counted.
        HostWatch watch (parameter (*processor, mixId));
        click ({ 10.0f, 12.0f });

        EXPECT_EQ (nodesOf (*processor, stage, 0), 3) << "the edited layer is back on its line";
        EXPECT_EQ (nodesOf (*processor, stage, 1), 4) << "the other layer is left alone";
        EXPECT_EQ (plainOf (*processor, mixId), 100.0f) << "the whole reset curve is heard";
        EXPECT_EQ (shown.getCurveMixSlider().getValue(), 100.0) << "the bar follows the parameter";
        // A host records automation between the begin and the end of a gesture, so the new value
        // has to arrive inside one pair and not next to it.
        EXPECT_EQ (watch.begins, 1);
        EXPECT_EQ (watch.ends, 1);
        EXPECT_EQ (watch.valuesInGesture, 1) << "the gesture carries the value";
        EXPECT_EQ (watch.valuesOutside, 0);
        EXPECT_EQ (undoSteps (*processor), steps + 1);
        EXPECT_EQ (undoName (*processor), "Reset curve");
        EXPECT_EQ (cluster().getPressedPart(), Part::curvePart);

        EXPECT_EQ (shown.getCurveMixSlider().filledShare(), 1.0f);

        // One undo brings back both the bent curve and the mix of 40, which shows that the two
        // changes share a transaction.
        processor->history().undo();
        EXPECT_EQ (nodesOf (*processor, stage, 0), 4);
        EXPECT_EQ (plainOf (*processor, mixId), 40.0f);
    }

    TEST_F (ClusterRig, OnLayerBOnlyThatCurveResetsAndTheMixStays)
    {
        auto& shown = open();
        const int stage = shown.getEditorState().editedStage();
        const auto& prefix = stagePrefixString (stage);
        parameter (*processor, prefix + "chanInd").setValueNotifyingHost (1.0f);
        // Called by hand so that the panel takes in the changed parameter before the test switches
        // layers.
        shown.curvePanel().refreshEditTarget();
        auto& stereo = shown.stagePanel().getStereoClaim();
        ASSERT_TRUE (stereo.onClick);
        stereo.onClick();
        // The rest of the test means nothing unless the switch to layer B took effect, so it stops
        // here if it did not.
        ASSERT_TRUE (shown.getEditorState().editLayerB());
        bendCurve (*processor, stage, 0);
        bendCurve (*processor, stage, 1);
        parameter (*processor, prefix + "mix").setValueNotifyingHost (0.4f);

        HostWatch watch (parameter (*processor, prefix + "mix"));
        click ({ 10.0f, 12.0f });
        EXPECT_EQ (nodesOf (*processor, stage, 1), 3);
        EXPECT_EQ (nodesOf (*processor, stage, 0), 4);
        // The mix keeps its 0.4, and the host sees no gesture for it; only a reset of the first
        // layer moves the mix.
        EXPECT_EQ (parameter (*processor, prefix + "mix").getValue(), 0.4f);
        EXPECT_EQ (watch.begins, 0);
        EXPECT_EQ (undoName (*processor), "Reset curve");
    }

    TEST_F (ClusterRig, TheEqPartAndTheMenuResetEqsAsOneNamedStep)
    {
        auto& shown = open();
        // Runs at once and flattens the menu into pairs of id and text. A section header is given
        // the id -1 and a separator the text "--", so one comparison covers the order, the ids and
        // the grouping.
        const auto menuItems = [&shown]
        {
            std::vector<std::pair<int, juce::String>> items;
            const auto menu = shown.stagePanel().buildResetClusterMenu();
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                items.emplace_back (it.getItem().isSectionHeader ? -1 : it.getItem().itemID,
                                    it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);
            return items;
        }();
        // The ids are the numbers that handleResetClusterMenuResult takes: 1 to 3 act on the
        // selected stage, 4 to 6 on all stages.
        const std::vector<std::pair<int, juce::String>> expected{
            { -1, "Reset (selected stage)" },
            { 1, "Reset EQ" },
            { 2, "Reset curve" },
            { 3, "Reset stage" },
            { 0, "--" },
            { -1, "All stages" },
            { 4, "Reset all EQ" },
            { 5, "Reset all curves" },
            { 6, "Reset all stages" },
        };
        EXPECT_EQ (menuItems, expected);

        auto& eq = processor->eqNodes();
        // Taken from the field table, so the test still holds if the default changes; 6.0 serves
        // as the spoilt value.
        const float gainDefault = eq.getEqFieldTable().entry (2, 0).defaultValue;
        const auto bend = [&eq] (int stage) { eq.eqNodeBank (stage).store (2, 0, 6.0f); };
        const int edited = shown.getEditorState().editedStage();

        bend (edited);
        // A second stage is spoilt as well, to show that the click on the EQ part leaves it alone.
        bend (c1r1);
        click ({ 50.0f, 12.0f });
        EXPECT_EQ (eq.eqNodeBank (edited).load (2, 0), gainDefault);
        EXPECT_EQ (eq.eqNodeBank (c1r1).load (2, 0), 6.0f) << "only the edited stage";
        EXPECT_EQ (undoName (*processor), "Reset EQ");

        // All: the present stages and the edited one, though it is not present.
        ASSERT_TRUE (processor->grid().createCell (c1r1));
        ASSERT_TRUE (processor->grid().createCell (c3r2));
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            // Makes the edited stage absent while the editor still points to it. This is the case
            // in which going through the present stages alone would miss it.
            processor->grid().setCellCreated (edited, false);
        }
        ASSERT_FALSE (processor->grid().cellExists (edited));
        // The fourth stage is neither present nor edited and serves as the control. The casts give
        // the list a single type, as the stage names and the edited index differ in theirs.
        for (int stage : { (int) c1r1, (int) c3r2, edited, (int) c4r3 })
            bend (stage);
        const int steps = undoSteps (*processor);
        shown.stagePanel().handleResetClusterMenuResult (4);
        for (int stage : { (int) c1r1, (int) c3r2, edited })
            EXPECT_EQ (eq.eqNodeBank (stage).load (2, 0), gainDefault) << stage;
        EXPECT_EQ (eq.eqNodeBank (c4r3).load (2, 0), 6.0f) << "absent and not edited";
        EXPECT_EQ (undoSteps (*processor), steps + 1);
        EXPECT_EQ (undoName (*processor), "Reset all EQ");
        EXPECT_EQ (shown.getEditorState().editedStage(), edited);

        // A popup menu returns 0 when it is dismissed, and 7 is one past the last item; neither
        // may change anything or add an undo step.
        shown.stagePanel().handleResetClusterMenuResult (0);
        shown.stagePanel().handleResetClusterMenuResult (7);
        EXPECT_EQ (undoSteps (*processor), steps + 1) << "nothing chosen, nothing done";
    }

    TEST_F (ClusterRig, APressFlashesItsPartAndTheFrameTickFadesItInNineFrames)
    {
        auto& shown = open();
        auto& c = cluster();
        click ({ 30.0f, 12.0f }, leftButton);
        // The stage part was pressed: its reset ran and it flashes in the warning colour.
        EXPECT_EQ (c.getPressedPart(), Part::stagePart);
        EXPECT_EQ (c.getFlash(), 1.0f);

        auto image = blankImage (62, 24);
        {
            juce::Graphics g (image);
            c.paint (g);
        }
        // Between the X's strokes, the flash over the well: warn at alpha 140 composited on well.
        const auto expected = ui::colours::well.overlaidWith (ui::colours::warn.withAlpha ((juce::uint8) 140));
        const auto seen = image.getPixelAt (25, 12);
        EXPECT_NEAR (seen.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 2);

        // Counting begins after the press, so the repaint that the press itself asked for is left
        // out.
        auto& repaints = countRepaints (c);
        // Eight ticks of 33.3 ms come to about 267 ms and leave some of the flash; the ninth
        // reaches 300 ms and ends it, and the pressed part is cleared with it.
        for (int frame = 1; frame <= 8; ++frame)
            c.tickFlash (1000.0 / 30.0);
        EXPECT_GT (c.getFlash(), 0.0f);
        EXPECT_EQ (c.getPressedPart(), Part::stagePart);
        c.tickFlash (1000.0 / 30.0);
        EXPECT_EQ (c.getFlash(), 0.0f);
        EXPECT_EQ (c.getPressedPart(), -1);
        // The ninth tick has to repaint as well although the flash is then at 0, or its last faint
        // frame would stay on screen.
        EXPECT_EQ (repaints.areas.size(), 9u);
        c.tickFlash (1000.0 / 30.0);
        EXPECT_EQ (repaints.areas.size(), 9u) << "no repaint once the flash is gone";

        auto after = blankImage (62, 24);
        {
            juce::Graphics g (after);
            c.paint (g);
        }
        // The same pixel as before now shows the bare background, with no tolerance, since nothing
        // is blended over it any more.
        const auto well = after.getPixelAt (25, 12);
        EXPECT_EQ (well.getRed(), ui::colours::well.getRed());
        EXPECT_EQ (well.getGreen(), ui::colours::well.getGreen());
        (void) shown;
    }

    TEST_F (ClusterRig, CtrlShiftOnTheXResetsEveryPresentStageAndTheEditedOneAsOneStep)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        // The test depends on the edited stage being none of the three others it names, so the
        // starting stage is pinned down first.
        ASSERT_EQ (edited, c2r2);
        ASSERT_TRUE (processor->grid().createCell (c1r1));
        ASSERT_TRUE (processor->grid().createCell (c3r2));
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            processor->grid().setCellCreated (edited, false);
        }
        // Curve and drive are both spoilt on four stages: two present ones, the edited one that is
        // now absent, and c4r3, which should stay as it is.
        for (int stage : { (int) c1r1, (int) c3r2, edited, (int) c4r3 })
        {
            bendCurve (*processor, stage, 0);
            parameter (*processor, stagePrefixString (stage) + "drive").setValueNotifyingHost (0.9f);
        }
        // Ends the preparations as their own step, so that the reset of three stages can be seen
        // to add exactly one.
        processor->history().commitUndoTransaction ("Edit curve");
        const int steps = undoSteps (*processor);

        click ({ 30.0f, 12.0f }, ctrlShiftLeft);
        for (int stage : { (int) c1r1, (int) c3r2, edited })
        {
            EXPECT_EQ (nodesOf (*processor, stage, 0), 3) << stage;
            auto& drive = parameter (*processor, stagePrefixString (stage) + "drive");
            // Compared as stored 0 to 1 values, so the test needs no knowledge of the drive's
            // range.
            EXPECT_EQ (drive.getValue(), drive.getDefaultValue()) << stage;
        }
        EXPECT_EQ (nodesOf (*processor, c4r3, 0), 4) << "absent and not edited";
        EXPECT_EQ (shown.getEditorState().editedStage(), edited) << "the reset ends on the edited stage";
        EXPECT_EQ (undoSteps (*processor), steps + 1);
        EXPECT_EQ (undoName (*processor), "Reset all stages");
    }

    TEST_F (ClusterRig, MenuItemsResetTheStageOrEveryPresentCurve)
    {
        auto& shown = open();
        const int edited = shown.getEditorState().editedStage();
        const auto& prefix = stagePrefixString (edited);
        auto& eq = processor->eqNodes();
        // One item of each kind is spoilt, an EQ value, a curve and a parameter, because the stage
        // reset has to cover all three.
        eq.eqNodeBank (edited).store (2, 0, 6.0f);
        bendCurve (*processor, edited, 0);
        parameter (*processor, prefix + "drive").setValueNotifyingHost (0.9f);
        shown.stagePanel().handleResetClusterMenuResult (3);
        EXPECT_EQ (eq.eqNodeBank (edited).load (2, 0), eq.getEqFieldTable().entry (2, 0).defaultValue);
        EXPECT_EQ (nodesOf (*processor, edited, 0), 3);
        auto& drive = parameter (*processor, prefix + "drive");
        EXPECT_EQ (drive.getValue(), drive.getDefaultValue()) << "the stage, not only its EQ";
        EXPECT_EQ (undoName (*processor), "Reset stage");

        ASSERT_TRUE (processor->grid().createCell (c1r1));
        bendCurve (*processor, c1r1, 0);
        // Bent again, since the stage reset above has already put this curve back to 3 nodes.
        bendCurve (*processor, edited, 0);
        shown.stagePanel().handleResetClusterMenuResult (5);
        EXPECT_EQ (nodesOf (*processor, c1r1, 0), 3);
        EXPECT_EQ (nodesOf (*processor, edited, 0), 3);
        EXPECT_EQ (shown.getEditorState().editedStage(), edited);
        EXPECT_EQ (undoName (*processor), "Reset all curves");
    }

    TEST_F (ClusterRig, ACurveResetAndAStageResetBothLeaveTheMixAtItsDefault)
    {
        auto& shown = open();
        const auto mixId = stagePrefixString (shown.getEditorState().editedStage()) + "mix";
        // Makes sure that the slider is bound to the edited stage's mix before its text is used as
        // evidence for that parameter.
        ASSERT_EQ (shown.getCurveMixSlider().getProperties()["paramId"].toString(), mixId);
        click ({ 10.0f, 12.0f });
        ASSERT_EQ (plainOf (*processor, mixId), 100.0f);
        EXPECT_EQ (shown.getCurveMixSlider().valueText(), "100 %");
        // The second reset starts from a mix already at its default, so this checks that resetting
        // the stage does not move it away from 100.
        shown.stagePanel().handleResetClusterMenuResult (3);
        EXPECT_EQ (plainOf (*processor, mixId), 100.0f);
        EXPECT_EQ (shown.getCurveMixSlider().valueText(), "100 %");
    }
} // namespace
} // namespace shaper::test
