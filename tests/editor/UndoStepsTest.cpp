/*
 * Drives the editor through its own controls and proves that each edit commits exactly one named
 * undo step whose undo and redo restore the saved state byte for byte. The fixture replaces the
 * history's clock with a counter the tests move by hand, so whether two edits fall into one step
 * depends on numbers and not on real time. Most checks go through expectExactStep, which snapshots
 * the settled state, runs the edit as a lambda, snapshots again, then undoes and redoes. Steps
 * inside a test share one processor, so each starts from the state the previous redo left, and
 * several rely on what an earlier step set up.
 */
#include "editor/EditorFixture.h"
#include "editor/PadRoutingEdit.h"
#include "ui/SliderTestSupport.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/CursorLock.h"
#include "editor/NoGlide.h"
#include "params/ParamIds.h"
#include "state/DefaultPadRoutes.h"
#include "ui/AlgoPage.h"
#include "ui/FullAreaPage.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace shaper::test
{
namespace
{
    // Every named step the editor commits, made through the control a musician uses: after the
    // step, undo gives back the state bytes from before it and redo the bytes from after it.
    class UndoSteps : public EditorFixture
    {
    protected:
        // Handed out by address in SetUp, so it has to stay a fixture member that lives until
        // TearDown replaces the pointer with null.
        ui::CursorLockSink sink;

        // The order matters: the base fixture provides the processor, the sink and the clock go in
        // next, and the editor opens last, so it already finds all of them in place.
        void SetUp() override
        {
            EditorFixture::SetUp();
            ui::installCursorLockSink (&sink);
            // The lambda reads clockMs at every call, so raising the member is enough to move time
            // for the history. Nothing else advances it.
            processor->history().setUndoClock ([this] { return clockMs; });
            // A host prepares the instance before anyone edits it; until then the quality preset
            // waits, and its writes on the first later tick would land inside a step under test.
            processor->prepareToPlay (48000.0, 512);
            open();
        }

        // Undoes SetUp in reverse: the sink pointer is cleared while the sink still exists, and
        // only then does the base fixture take down what it built.
        void TearDown() override
        {
            ui::installCursorLockSink (nullptr);
            EditorFixture::TearDown();
        }

        /** The processor's ticks until every glide has come to rest (the tick runs at about 90 per
            second; the slowest glide here ends well inside two seconds). */
        void settle()
        {
            // 200 ticks of 1/90 s make about 2.2 s of processor time, just over the two seconds
            // allowed for the slowest glide. A longer glide would need more ticks here, or
            // snapshots would catch values still moving.
            for (int tick = 0; tick < 200; ++tick)
                processor->tick (1.0f / 90.0f);
        }

        // Snapshot used for every byte comparison. It is not a pure read: it runs 200 ticks first,
        // so calling it also moves the processor forward.
        juce::MemoryBlock state()
        {
            // Without settling first, two snapshots of the same logical state could differ just
            // because a glide had got further in one of them.
            settle();
            juce::MemoryBlock bytes;
            processor->getStateInformation (bytes);
            return bytes;
        }

        /** Where two states differ: the first lines of their trees that do not match. */
        static std::string difference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        {
            // Turns the saved bytes back into a ValueTree and splits its XML into lines, so a
            // mismatch can be read as text. The pass or fail verdict itself comes from comparing
            // the raw bytes, not from this.
            const auto lines = [] (const juce::MemoryBlock& bytes)
            {
                juce::StringArray text;
                text.addLines (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).toXmlString());
                return text;
            };
            const auto x = lines (a);
            const auto y = lines (b);
            std::string out;
            // The loop runs to the longer of the two texts. StringArray gives an empty string for
            // an index past its end, so extra lines on one side show up as differences against
            // nothing. At most six pairs are reported, to keep the failure message readable.
            for (int i = 0, shown = 0; i < std::max (x.size(), y.size()) && shown < 6; ++i)
                if (x[i] != y[i])
                {
                    // The minus line comes from the first argument and the plus line from the
                    // second; each is cut to 200 characters.
                    out += "\n- " + x[i].trim().substring (0, 200).toStdString() + "\n+ " +
                           y[i].trim().substring (0, 200).toStdString();
                    ++shown;
                }
            return out;
        }

        // The description of the step that the next undo would take back, which is the newest one
        // as long as nothing has been undone.
        juce::String lastStep() const { return processor->history().undoManager().getUndoDescription(); }
        // Counts the steps that can still be undone, so it falls after an undo and rises again
        // after a redo.
        int stepCount() const { return processor->history().undoManager().getUndoDescriptions().size(); }

        /** The edit makes the named step; undo and redo give the bytes on either side of it. */
        void expectExactStep (const juce::String& name, const std::function<void()>& edit)
        {
            // Tags every failure below with the step's name, since many calls in one test share
            // these same assertion lines.
            SCOPED_TRACE (name.toStdString());
            clockMs += 10000; // never within the coalescing window of the step before
            // Taken after the clock jump and before the edit; this is the state that undo has to
            // reproduce.
            const auto before = state();
            // Read after state(), so anything the settling ticks might commit is already counted
            // and cannot be mistaken for the edit's own step.
            const int steps = stepCount();
            edit();
            // A fatal assertion leaves only this helper. The calling test goes on with its next
            // step, which then starts from whatever state was left.
            ASSERT_EQ (lastStep(), name);
            // A count of steps + 2 would mean the edit was split, and an unchanged count that it
            // was merged into the step before, even if the name matched.
            EXPECT_EQ (stepCount(), steps + 1) << "one step";
            const auto after = state();
            // An edit with no effect would pass both comparisons below trivially, so the step must
            // be seen to change the bytes first.
            ASSERT_NE (before, after) << "the edit changed nothing";
            ASSERT_TRUE (processor->history().undo());
            const auto undone = state();
            EXPECT_TRUE (undone == before)
                << "undo gives the state from before the step" << difference (before, undone);
            // Redo also leaves the edit applied, which is what lets later steps in the same test
            // build on it.
            ASSERT_TRUE (processor->history().redo());
            const auto redone = state();
            EXPECT_TRUE (redone == after) << "redo gives the state the step left" << difference (after, redone);
        }

        /** A gesture on a dock claim: begin, the moves, end. */
        static void moveClaim (const ui::DockClaim& claim, std::vector<juce::Point<float>> points, bool alt = false)
        {
            // Checks that the callback is set before it is called, so an unwired claim fails the
            // test instead of breaking the run.
            ASSERT_TRUE (claim.onGestureBegin);
            claim.onGestureBegin();
            for (const auto p : points)
            {
                // The flag picks one mover for the entire gesture: either all points go to the
                // main face or all go to the alt face.
                const auto& mover = alt ? claim.onAltMoved : claim.onMainMoved;
                ASSERT_TRUE (mover);
                mover (p.x, p.y);
            }
            claim.onGestureEnd();
        }

        // Looks a claim up by its dock title. It has to return a reference, so a fatal assertion,
        // which needs a void function, cannot be used.
        ui::DockClaim& claim (const char* title)
        {
            auto* found = editor->dock().findDockClaim (title);
            EXPECT_NE (found, nullptr) << title;
            // A missing title has already been recorded as a failure; the TAME claim only serves
            // as something valid to refer to so the run can continue.
            return found != nullptr ? *found : editor->curvePanel().slotClaims().getTameClaim();
        }

        // Milliseconds as the history sees them. The first expectExactStep moves it from 100000 to
        // 110000.
        std::uint32_t clockMs = 100000;
    };

    // The first three steps carry the same name, so only the count shows that they stay separate;
    // the 10 s jump between them keeps them from coalescing.
    TEST_F (UndoSteps, GlobalKnobsGlideAndLookaheadUndoExactly)
    {
        expectExactStep ("Adjust knob", [this] { dragUp (keyed ("inGain"), 40.0f); });
        expectExactStep ("Adjust knob", [this] { dragUp (keyed ("dpAmount"), 30.0f); });
        expectExactStep ("Adjust knob", [this] { dragUp (keyed ("kneeKnob"), 30.0f); });
        // Two moves between one begin and one end must still add up to a single step.
        expectExactStep ("Glide", [this] { moveClaim (claim ("smooth"), { { 0.6f, 0.2f }, { 0.7f, 0.45f } }); });
        expectExactStep ("Lookahead", [this] { editor->stagePanel().stepLookahead (1.0f); });
    }

    TEST_F (UndoSteps, StageKnobsAndClaimsUndoExactly)
    {
        expectExactStep ("Adjust band drive", [this] { dragUp (keyed ("bandInStrip"), 30.0f); });
        expectExactStep ("Adjust band output", [this] { dragUp (keyed ("bandOutStrip"), 30.0f); });
        expectExactStep ("Adjust OVER", [this] { dragUp (editor->stagePanel().controls().overSlopeSlider(), 20.0f); });
        expectExactStep ("Quadrant clip", [this] { moveClaim (claim ("quad"), { { 0.3f, 0.6f }, { 0.5f, 0.4f } }); });
        expectExactStep ("Compressor", [this] { moveClaim (claim ("ctc"), { { 0.4f, 0.3f }, { 0.6f, 0.5f } }); });
        // The same step name as the OVER slider above, reached here through the dock claim
        // instead.
        expectExactStep ("Adjust OVER", [this] { moveClaim (claim ("over"), { { 0.3f, 0.0f }, { 0.45f, 0.0f } }); });
    }
    TEST_F (UndoSteps, StageResetsStereoAndNoGlideUndoExactly)
    {
        const int stage = editor->getEditorState().editedStage();
        const auto prefix = stagePrefixString (stage);
        expectExactStep ("Stereo routing",
                         [this] {
                             // The trailing true sends both points to onAltMoved; the other
                             // gestures in these tests use the main face.
                             moveClaim (claim ("ring"), { { 1.5f, 0.6f }, { 2.5f, 1.0f } }, true);
                         });
        expectExactStep ("Stereo spread", [this] { editor->stagePanel().nudgeStereoSpread (1.0f); });
        expectExactStep ("No glide", [this, prefix] { ui::noglide::toggle (*processor, prefix + "drive"); });
        // A reset can only be tested if there is something to reset. The value is normalised, so
        // 0.7 is 70 percent of the parameter's range.
        processor->parameters().getParameter (prefix + "overSlope")->setValueNotifyingHost (0.7f);
        // Closes the preparation under its own name, so that undoing the reset returns to the 0.7
        // setting and not to the state before it.
        processor->history().commitUndoTransaction ("Set up");
        expectExactStep ("Reset OVER", [this] { editor->stagePanel().resetOverSlope(); });
        {
            // The curve is written with the edit lock held. The braces end the lock before the
            // commit and the reset run.
            ShaperAudioProcessor::EditLock lock (*processor);
            processor->model().curveForEdit (stage, 0).nodes[1].y = 0.4f;
        }
        processor->history().commitUndoTransaction ("Set up");
        expectExactStep ("Reset curve", [this, stage] { editor->stagePanel().resetCurveOf (stage); });
        // Moves drive away from where it was, so that resetting the stage has a change to make and
        // to undo.
        processor->parameters().getParameter (prefix + "drive")->setValueNotifyingHost (0.8f);
        processor->history().commitUndoTransaction ("Set up");
        expectExactStep ("Reset stage", [this, stage] { editor->stagePanel().stageBinding().resetStage (stage); });
    }

    TEST_F (UndoSteps, PadGesturesTogglesWheelsAndPagesUndoExactly)
    {
        // PAD 1's STRETCH bends the curve: one drag of its handle is one step.
        expectExactStep (
            "Transform curve",
            [this] {
                // The claim comes from the curve panel by warp pad index, not from the dock by
                // title.
                moveClaim (editor->curvePanel().slotClaims().getWarpPadClaim (0), { { 0.2f, 0.1f }, { 0.5f, 0.4f } });
            });
        // A move outside a gesture (a key nudge) is its own step at once, not at the next tick.
        expectExactStep ("Transform curve",
                         [this] { editor->curvePanel().slotClaims().getWarpPadClaim (0).onMainMoved (-0.3f, 0.25f); });
        expectExactStep (
            "Tame curve",
            [this] {
                moveClaim (editor->curvePanel().slotClaims().getTameClaim(), { { 0.3f, 0.2f }, { 0.6f, 0.5f } });
            });
        // Pad index 1, wheel kind 0, instance 3, control 0. The step after this one needs the
        // binding, which is still there because the helper ends with a redo.
        expectExactStep ("Bind wheel", [this] { editor->keyRouter().setWheelBinding (1, 0, 3, 0); });
        // The assertion sits in a lambda, so a failure leaves the lambda only; the helper then
        // checks the step name as usual.
        expectExactStep ("Wheel", [this] { ASSERT_TRUE (editor->keyRouter().applyWheelStep (1, 0, 1.0f)); });
        expectExactStep ("Remove algorithm",
                         [this]
                         {
                             // The local page owns the object and algoPage only points into it, so
                             // removal has to happen before the lambda ends.
                             auto page = editor->padPanel().algoPages().makeAlgoPage (1);
                             auto* algoPage = dynamic_cast<ui::AlgoPage*> (page.get());
                             ASSERT_NE (algoPage, nullptr);
                             algoPage->removeAlgorithm (1);
                         });
        expectExactStep ("Swap pads", [this]
                         { editor->padPanel().movePadOnto (editor->getEditorState().editedStage(), 0, 2, false); });
        // The last argument decides the outcome: false above swaps two pads, true here copies.
        // This runs after the swap, so pad 2 already holds what the swap put there.
        expectExactStep ("Copy pad", [this]
                         { editor->padPanel().movePadOnto (editor->getEditorState().editedStage(), 2, 3, true); });
    }

    TEST_F (UndoSteps, TheRadialKnobsTransformIsOneExactStep)
    {
        // RADIAL drives "xform.radial" where a pad places it.
        const int stage = editor->getEditorState().editedStage();
        // Rewrites the routing directly in the model: the route with id 3 gets a main side only,
        // so the knob has a placed transform to drive.
        editRoutings (*processor, stage,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 3)
                          {
                              route.main = slot::makeSingleSide ("xform.radial", 61);
                              route.hasAlt = false;
                          }
                      });
        // The routing was changed behind the editor's back, so its slot table is brought in line
        // before the knob is looked up and dragged.
        editor->curvePanel().slotClaims().resyncSlotTable();
        processor->history().commitUndoTransaction ("Set up");
        auto& radial = keyed ("tR");
        expectExactStep ("Transform curve", [&radial] { dragUp (radial, 30.0f); });
    }

    TEST_F (UndoSteps, CurveEditsAndHostSlotsUndoExactly)
    {
        auto& curve = editor->curvePanel().area().getCurveEditor();
        const int stage = editor->getEditorState().editedStage();
        expectExactStep ("Edit curve",
                         [this, &curve, stage]
                         {
                             {
                                 // The lock covers the node write alone and is gone before
                                 // onEditFinished runs, which is the call that commits the step.
                                 ShaperAudioProcessor::EditLock lock (*processor);
                                 processor->model().curveForEdit (stage, 0).nodes[1].y = -0.3f;
                             }
                             ASSERT_TRUE (curve.onEditFinished);
                             curve.onEditFinished();
                         });
        expectExactStep (ui::CurvePanel::hostSlotStep,
                         [&curve]
                         {
                             ASSERT_TRUE (curve.assignSlot);
                             curve.assignSlot (0, 1, 4);
                         });
        // Slot -1 takes the assignment away under the same step name. It depends on the assignment
        // just made: with slot 4 not set, the bytes would not change and the helper would fail.
        expectExactStep (ui::CurvePanel::hostSlotStep, [&curve] { curve.assignSlot (0, 1, -1); });
    }

    TEST_F (UndoSteps, TenWheelNotchesOnAPadControlWithinTheWindowAreOneWheelStep)
    {
        editor->keyRouter().setWheelBinding (1, 0, 3, 0);
        // Puts the binding step well outside the coalescing window, so the first notch cannot join
        // it.
        clockMs += 10000;
        const auto before = state();
        const int steps = stepCount();
        for (int notch = 0; notch < 10; ++notch)
        {
            ASSERT_TRUE (editor->keyRouter().applyWheelStep (1, 0, 1.0f));
            // The first and last notch are 2700 ms apart, far beyond 450 ms, so the notches merge
            // only if the window is measured from the latest notch and not from the first.
            clockMs += 300;
        }
        EXPECT_EQ (lastStep(), "Wheel");
        EXPECT_EQ (stepCount(), steps + 1) << "ten notches, each within 450 ms of the last";
        const auto after = state();
        ASSERT_TRUE (processor->history().undo());
        EXPECT_TRUE (state() == before);
        ASSERT_TRUE (processor->history().redo());
        EXPECT_TRUE (state() == after);
    }

    TEST_F (UndoSteps, OneDragOfAWarpPadIsOneStepAndRedoLandsWhereItLeft)
    {
        const auto& claim = editor->curvePanel().slotClaims().getWarpPadClaim (0);
        // The clock stands still during the whole drag, and the ticks in the loop run between
        // begin and end. Neither may split the gesture.
        const int steps = stepCount();
        claim.onGestureBegin();
        for (int move = 1; move <= 30; ++move)
        {
            claim.onMainMoved (0.02f * (float) move, 0.01f * (float) move);
            processor->tick (1.0f / 90.0f); // the lanes and glides run while the hand moves
        }
        claim.onGestureEnd();
        EXPECT_EQ (stepCount(), steps + 1) << "the whole drag is one step";
        // Read before state() lets anything settle: this is the value at the moment the hand let
        // go.
        const float left = editor->curvePanel().slotClaims().padControlValue (
            0, *editor->curvePanel().slotClaims().slotEntry (0)->main.findInstance (1), 0, false);
        const auto after = state();
        ASSERT_TRUE (processor->history().undo());
        ASSERT_TRUE (processor->history().redo());
        // The instance is looked up again instead of being kept from before the undo. The
        // comparison is exact, with no tolerance, and no ticks run between the redo and this read.
        EXPECT_EQ (editor->curvePanel().slotClaims().padControlValue (
                       0, *editor->curvePanel().slotClaims().slotEntry (0)->main.findInstance (1), 0, false),
                   left);
        EXPECT_TRUE (state() == after);
    }

} // namespace
} // namespace shaper::test
