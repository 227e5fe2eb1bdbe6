/*
 * Plays a musician's mouse on the curve area through the window's peer, then checks what arrived
 * in the model, on screen and in the undo history. A gesture does not take full effect at once:
 * values reach the curve on processor ticks and the view follows with a repaint, so the tests pump
 * messages with deliverUntil or deliverPosted before they compare. Pictures come from snapshots,
 * which paint the view themselves, so a check on the window's own repaint has to come before the
 * next picture. Undo checks rely on each preparation being committed as a step of its own.
 */
#include "EditorControlsWindowRig.h"

#include "editor/ShaperAudioProcessorEditor.h"
#include "editor/SpectrumOverlay.h"
#include "params/ParamIds.h"
#include "processor/StageEq.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/curve/MenuPresenter.h"
#include "zemra/DualXYPopup.h"

#include <gtest/gtest.h>

namespace shaper::test
{
namespace
{
    // The curve editor and what sits around it: TAME, the mini grid, the reset cluster, the
    // detail sections' PRESERVE switches and the spectrum overlay, pressed through the window.
    class EditorCurveAreaWindow : public EditorControlsWindow
    {
    protected:
        int stage() const { return editor->getEditorState().editedStage(); }
        // Looked up afresh at each call, so it follows the edited stage. It takes no lock itself:
        // the tests hold an EditLock around their writes to the curve.
        model::CurveModel& curve() { return processor->model().curveForEdit (stage(), 0); }

        /** The edited curve with a corner in it, so that smoothing shows. */
        void bendCurve()
        {
            {
                // The lock covers the insertion alone and is released before the panel and the
                // history are called.
                const ShaperAudioProcessor::EditLock lock (*processor);
                curve().insertNode (0.2f, 0.85f);
            }
            editor->curvePanel().refreshEditTarget();
            // Closes the insertion as its own undo step, so an undo after a later gesture takes
            // back that gesture and leaves the bend.
            processor->history().commitUndoTransaction ("Edit curve");
        }

        juce::Image curvePixels()
        {
            // The snapshot paints the view on the spot, so a call also brings the drawn layer up
            // to date, even when the picture is thrown away.
            auto& view = editor->curvePanel().area().getCurveEditor();
            return view.createComponentSnapshot (view.getLocalBounds(), false);
        }

        // Counts over the size of the first picture, so both should be snapshots of the view at
        // one size.
        static int differingPixels (const juce::Image& a, const juce::Image& b)
        {
            int count = 0;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            return count;
        }

        void doubleClick (juce::Point<float> point)
        {
            // The long gap keeps the pair apart from any earlier press. No time is added between
            // the two presses, so they count as one double click.
            timeMs += 2000;
            const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
            for (int i = 0; i < 2; ++i)
            {
                send (point, left);
                send (point, {});
            }
        }

        // Holds the callback of a captured menu. Calling it with an item's number stands for
        // choosing that item.
        std::function<void (int)> chosen;

        // Gives -1 when the curve has no "tame.slew" slot, so a missing slot satisfies neither a
        // wait for a value above 0 nor a wait for exactly 0.
        float tameValue (int control)
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            const int slot = curve().opSlotOfAlgo ("tame.slew");
            return slot >= 0 ? curve().opSlots[(size_t) slot].values[control] : -1.0f;
        }
    };

    // Compares three pictures of one curve: bent and at rest, smoothed by TAME, and reset. The
    // reset picture only has to be nearer to the rest picture than the smoothed one is, not
    // identical to it.
    TEST_F (EditorCurveAreaWindow, TheCurveEditorRepaintsAfterATameDragAndATameReset)
    {
        // The curve view's timed changes read this clock, a second later at every read, so each
        // picture below is of a settled view however slowly the machine runs (the sanitizers).
        editor->curvePanel().area().getCurveEditor().millisecondClock = [now = juce::uint32{ 0 }]() mutable
        { return now += 1000; };
        bendCurve();
        auto& glyph = editor->stagePanel().glyphs().getTameGlyph();
        const auto rest = curvePixels();
        EXPECT_EQ (differingPixels (rest, curvePixels()), 0) << "a still curve paints the same";

        // TAME's values reach the curve on the next processor tick; the window's own repaint
        // then draws them, without anything else asking for it.
        auto& view = editor->curvePanel().area().getCurveEditor();
        // Goes 40 to the right and 60 up in 12 steps, so each move is about 3.3 by 5 pixels.
        drag (at (glyph, 0.5f, 0.5f), at (glyph, 0.5f, 0.5f) + juce::Point<float> (40.0f, -60.0f), {}, 12);
        ASSERT_TRUE (deliverUntil ([this] { return tameValue (0) > 0.0f; }));
        // Has to come before the next picture: curvePixels paints the view itself and would hide a
        // repaint that never came.
        EXPECT_TRUE (deliverUntil ([&view] { return internals (view).layerShowsCurrentValues(); }))
            << "repainted after the drag";
        const auto tamed = curvePixels();
        EXPECT_GT (differingPixels (rest, tamed), 50) << "the drag smoothed the corner on screen";

        doubleClick (at (glyph, 0.5f, 0.5f));
        ASSERT_TRUE (deliverUntil ([this] { return tameValue (0) == 0.0f; }));
        EXPECT_TRUE (deliverUntil ([&view] { return internals (view).layerShowsCurrentValues(); }))
            << "repainted after the reset";
        const auto reset = curvePixels();
        EXPECT_GT (differingPixels (tamed, reset), 50) << "the reset shows at once";
        EXPECT_LT (differingPixels (rest, reset), differingPixels (rest, tamed));
    }

    TEST_F (EditorCurveAreaWindow, AControlValueReachingTheCurveOnItsOwnShowsAtTheNextRepaint)
    {
        bendCurve();
        auto& view = editor->curvePanel().area().getCurveEditor();
        // The picture is not needed. Painting once makes the layer current, so that the write
        // below is what puts it out of date.
        curvePixels();
        ASSERT_TRUE (internals (view).layerShowsCurrentValues());
        // As a live control's value arrives in the model a tick after its gesture, with no new
        // publication of the curves: the next repaint of the window draws it.
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            ASSERT_TRUE (curve().setOpSlotControl (curve().opSlotOfAlgo ("tame.slew"), 0, 0.5f));
        }
        // No message has been pumped since the write, so the layer must still hold the old value.
        // Without this check the wait below could pass with nothing repainted.
        EXPECT_FALSE (internals (view).layerShowsCurrentValues());
        EXPECT_TRUE (deliverUntil ([&view] { return internals (view).layerShowsCurrentValues(); }));
    }

    TEST_F (EditorCurveAreaWindow, ACtrlClickOnAMiniGridCellStoresItAndLeavesThePadsAndTameWhereTheyAre)
    {
        auto& pad1 = editor->padPanel().getWarpPads()[0];
        // Moves pad 1 from its centre to three quarters of its width, which takes the stretch
        // value off zero.
        drag (at (pad1, 0.5f, 0.5f), at (pad1, 0.75f, 0.5f));
        auto& glyph = editor->stagePanel().glyphs().getTameGlyph();
        drag (at (glyph, 0.5f, 0.5f), at (glyph, 0.5f, 0.5f) + juce::Point<float> (30.0f, -30.0f), {}, 10);
        ASSERT_TRUE (deliverUntil ([this] { return tameValue (0) > 0.0f; }));
        // The model's values glide towards what the pads hold on the processor's ticks, which this
        // window's clock does not run: let them arrive, as they have long before a user's next click.
        for (int tick = 0; tick < 200; ++tick)
            processor->tick (1.0f / 90.0f);
        // The 200 ticks above make about 2.2 seconds of processor time. What they posted is
        // delivered before the reference values are read, because the checks below ask for exact
        // equality.
        deliverPosted();
        const float tame = tameValue (0);
        const auto dot = pad1.view().sides[0].mainPos;
        const auto stretch = [this]
        {
            const ShaperAudioProcessor::EditLock lock (*processor);
            return curve().opSlots[(size_t) curve().opSlotOfAlgo ("xform.stretch")].values[0];
        };
        const float stretched = stretch();
        // With a stretch of zero, "pad 1 stays" would also hold for a click that had reset the
        // pad.
        ASSERT_NE (stretched, 0.0f);

        auto& grid = editor->padPanel().getMiniGrid();
        const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
        // The points are cell centres on a grid of four by four, counted row by row. (0.125,
        // 0.125) is column 0, row 0, so frame 0; (0.625, 0.375) is column 2, row 1, so frame 1 * 4
        // + 2 = 6.
        for (const auto& cell : { std::pair<float, float>{ 0.125f, 0.125f }, { 0.625f, 0.375f } })
        {
            const auto point = at (grid, cell.first, cell.second);
            auto* hit = editor->getComponentAt (point.roundToInt());
            // Anything lying over the grid would take the click instead, so the failure text names
            // the component that was hit and the notice's title.
            ASSERT_TRUE (reaches (grid, point)) << (hit != nullptr ? typeid (*hit).name() : "none") << " "
                                                << editor->overlays().getNoticePopup().getTitle();
            click (point, ctrl);
            deliverPosted();
            EXPECT_EQ (tameValue (0), tame) << "TAME stays";
            EXPECT_EQ (stretch(), stretched) << "pad 1 stays";
            EXPECT_EQ (pad1.view().sides[0].mainPos, dot) << "pad 1's dot stays";
        }
        const ShaperAudioProcessor::EditLock lock (*processor);
        EXPECT_TRUE (curve().hasFrame (0));
        EXPECT_TRUE (curve().hasFrame (6));
        EXPECT_EQ (lastStep(), "Save frame to cell");
    }

    TEST_F (EditorCurveAreaWindow, TheResetClustersCurvePartBringsTheCurveMixBackToItsDefaultNotToZero)
    {
        bendCurve();
        const auto mixId = stagePrefixString (stage()) + "mix";
        auto* mix = processor->findParameter (mixId);
        ASSERT_NE (mix, nullptr);
        // From 100 the reset must leave the mix alone, and from 40 it must bring it up. A reset to
        // zero would fail both.
        for (const float start : { 100.0f, 40.0f })
        {
            mix->setValueNotifyingHost (mix->convertTo0to1 (start));
            // Gives the mix change a step of its own, so that undoing the reset stops at this
            // start value.
            processor->history().commitUndoTransaction ("Mix");
            auto& cluster = editor->stagePanel().glyphs().getResetCluster();
            // The sixth of the width is the middle of the first of three equal parts.
            click (at (cluster, 1.0f / 6.0f, 0.5f));
            EXPECT_EQ (raw (mixId), 100.0f) << "from " << start;
            EXPECT_EQ (editor->stagePanel().controls().curveMixSlider().getValue(), 100.0);
            EXPECT_EQ (lastStep(), "Reset curve");
            EXPECT_EQ (curve().nodes.size(), (size_t) 3) << "the curve itself was reset";
        }
        // Takes back only the reset of the second round, so the mix returns to that round's 40.
        processor->history().undo();
        EXPECT_EQ (raw (mixId), 40.0f) << "one step brings the mix back with the curve";
    }

    TEST_F (EditorCurveAreaWindow, PreserveShowsItsDetailEqAndPressedAgainComesBackToTheStage)
    {
        const int edited = stage();
        for (const auto& [key, detail] : { std::pair<const char*, int>{ "dpOn", 12 }, { "outDpBtn", 13 } })
        {
            // The cast is to a reference, so a key that leads to no button throws here instead of
            // pressing the wrong thing.
            auto& button = dynamic_cast<juce::Button&> (keyed (key));
            ASSERT_EQ (editor->eqPanel().getOverlayTarget().stage, edited);
            click (at (button, 0.5f, 0.5f));
            EXPECT_TRUE (button.getToggleState()) << key;
            EXPECT_EQ (editor->eqPanel().getOverlayTarget().stage, detail) << key << " shows its detail EQ";
            click (at (button, 0.5f, 0.5f));
            EXPECT_FALSE (button.getToggleState()) << key;
            EXPECT_EQ (editor->eqPanel().getOverlayTarget().stage, edited) << key << " pressed again: the stage again";
            // PRESERVE moves only the EQ panel's target; the stage being edited stays the same
            // throughout.
            EXPECT_EQ (editor->getEditorState().editedStage(), edited);
        }
    }

    TEST_F (EditorCurveAreaWindow, ThePreViewDrawsThePostEqGhostedFlatOrNot)
    {
        auto& overlay = dynamic_cast<ui::SpectrumOverlay&> (editor->eqPanel().getSpectrumOverlay());
        auto& nodes = processor->eqNodes();
        // Sets up node 1 of the given EQ at 1000 with the given gain and switches it on. The side
        // is the stage number for the POST EQ and the stage number plus 12 for the PRE EQ.
        const auto boost = [&nodes] (int side, float db)
        {
            nodes.setEqNodeField (side, 1, StageEq::freq, 1000.0f, 0);
            nodes.setEqNodeField (side, 1, StageEq::gain, db, 0);
            nodes.setEqNodeField (side, 1, StageEq::enabled, 1.0f, 0);
        };
        boost (stage() + 12, 6.0f); // the PRE EQ of the stage has a node, its POST EQ none
        deliverPosted();

        click (editor->getLocalPoint (&overlay, overlay.sideChipRect (true).getCentre()));
        ASSERT_TRUE (editor->eqPanel().getOverlayTarget().pre) << "the PRE chip chose the PRE EQ";
        // Made for the painting, not the picture: the responses read below are those of the latest
        // paint.
        overlay.createComponentSnapshot (overlay.getLocalBounds(), false);
        ASSERT_EQ (overlay.responses().curveCount(), 2) << "the flat POST EQ is drawn as the ghost";
        EXPECT_GT (overlay.responses().curve (0).getBounds().getHeight(), 1.0f) << "beside the PRE EQ's bump";
        // A flat response is a straight horizontal line, so its bounds have no height. Curve 0 is
        // the chosen EQ, curve 1 the ghost.
        EXPECT_EQ (overlay.responses().curve (1).getBounds().getHeight(), 0.0f);

        boost (stage(), 9.0f);
        deliverPosted();
        overlay.createComponentSnapshot (overlay.getLocalBounds(), false);
        ASSERT_EQ (overlay.responses().curveCount(), 2);
        EXPECT_GT (overlay.responses().curve (1).getBounds().getHeight(), 1.0f) << "the ghost follows the POST EQ";
    }

    TEST_F (EditorCurveAreaWindow, SoftGravityFromTheNodeMenuIsAnUndoStepOfItsOwn)
    {
        bendCurve();
        // Keeps the menu's callback instead of showing the menu, so the test can choose an item
        // later.
        ui::MenuPresenter presenter = [this] (const juce::PopupMenu&, std::function<void (int)> done)
        { chosen = std::move (done); };
        ui::installMenuPresenter (&presenter);
        auto& view = editor->curvePanel().area().getCurveEditor();
        const auto& node = curve().nodes[1];
        rightClick (editor->getLocalPoint (&view, view.curveToScreen (node.x, node.y)));
        // The presenter was installed by the address of a local, so it is taken out again as soon
        // as the right-click is done.
        ui::installMenuPresenter (nullptr);
        ASSERT_TRUE (chosen) << "the node menu opened";
        const float before = curve().nodes[1].smooth;
        const int steps = undoSteps();
        chosen (3);
        EXPECT_EQ (curve().nodes[1].smooth, 0.85f);
        // The bend was committed under the name "Edit curve" too, so the name alone could not tell
        // a new step from one merged into it. The count can.
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (lastStep(), "Edit curve");
        processor->history().undo();
        EXPECT_EQ (curve().nodes[1].smooth, before) << "one undo takes the gravity back, nothing more";
        // Three nodes of the default curve and the inserted one. An undo that also took the bend
        // would leave three.
        EXPECT_EQ (curve().nodes.size(), (size_t) 4) << "the bend stays";
    }

    // Every press the window delivers to the editor's components, as they see it.
    struct PressLog final : juce::MouseListener
    {
        // The click count of each press in order: 1 for a first click, 2 for the second press of a
        // double click.
        std::vector<int> clicks;
        int doubleClicks = 0;

        void mouseDown (const juce::MouseEvent& event) override { clicks.push_back (event.getNumberOfClicks()); }
        void mouseDoubleClick (const juce::MouseEvent&) override { ++doubleClicks; }
    };

    // Presses one spot twice in quick succession, with a pop-up closing in between, and expects
    // two first clicks.
    TEST_F (EditorCurveAreaWindow, TheFirstClickAfterAPopUpClosesIsAClickOfItsOwn)
    {
        PressLog log;
        editor->addMouseListener (&log, true);
        const auto quickClick = [this] (juce::Point<float> point)
        {
            // Adds 60 ms before the press and 10 ms before the release, so two calls in a row
            // press 70 ms apart, quick enough for a double click. The rig's click adds 2000 ms and
            // could not show this.
            timeMs += 60;
            send (point, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            timeMs += 10;
            send (point, {});
        };

        // The pad pop-up's close cross lies over the scrolling scope, whose double click resets it.
        auto& pad = editor->padPanel().getWarpPads()[0];
        click (at (pad, 0.5f, 0.5f));
        ASSERT_TRUE (pad.isPopupOpen());
        // Worked out while the pop-up is open, since the point is needed again after it has
        // closed.
        const auto cross =
            editor->getLocalPoint (pad.view().popup.get(), pad.view().popup->layout().closeButtonRect().getCentre());
        // Drops the click that opened the pop-up, so the log starts with the one on the cross.
        log.clicks.clear();
        quickClick (cross);
        ASSERT_FALSE (pad.isPopupOpen());
        auto* under = editor->getComponentAt (cross.roundToInt());
        ASSERT_NE (under, nullptr);
        quickClick (cross);
        EXPECT_EQ (log.clicks, (std::vector<int>{ 1, 1 }))
            << "the click on " << typeid (*under).name() << " is a first click";
        EXPECT_EQ (log.doubleClicks, 0);

        // Right after it a real double click is still one.
        quickClick (cross);
        EXPECT_GE (log.clicks.back(), 2);
        EXPECT_EQ (log.doubleClicks, 1);

        // The notice's OK button and what lies under it alike.
        settings::setBool ("earlyAccessNoticeShown", false);
        editor->overlays().runStartupSequence();
        ASSERT_TRUE (editor->overlays().getNoticePopup().isOpen());
        juce::Component* ok = nullptr;
        for (auto* child : editor->overlays().getNoticePopup().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                ok = button;
        ASSERT_NE (ok, nullptr);
        const auto okCentre = at (*ok, 0.5f, 0.5f);
        // Sets the notice's clicks well apart from the double click above.
        timeMs += 2000;
        log.clicks.clear();
        log.doubleClicks = 0;
        quickClick (okCentre);
        ASSERT_FALSE (editor->overlays().getNoticePopup().isOpen());
        quickClick (okCentre);
        EXPECT_EQ (log.clicks, (std::vector<int>{ 1, 1 }));
        EXPECT_EQ (log.doubleClicks, 0);
        // The log is a local of this test, while the editor lives on until tear-down.
        editor->removeMouseListener (&log);
    }

} // namespace
} // namespace shaper::test
