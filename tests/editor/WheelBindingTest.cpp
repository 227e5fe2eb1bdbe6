/*
 * Checks how mouse wheel notches are bound to pad controls and what one notch does to each kind of
 * control. A binding is addressed by slot, wheel kind (0 plain, 1 Alt, 2 Ctrl), algorithm instance
 * and control index, and a notch names only the slot, the kind and a delta. The tests bind through
 * the key router, send notches, then read the control's value back from the processor. Undo step
 * names and the captured context menu show whether a binding was made, replaced or removed.
 */
#include "editor/EditorFixture.h"

#include <cstdint>

namespace shaper::test
{
namespace
{
    // PAD 2 carries SYNC (instance 3: SYNC, ANCHOR, SKEW, FOLD) and STEP (instance 4) by default.
    constexpr int pad2 = 1;
    // Instance numbers identify an algorithm on a pad, while the control numbers below are
    // positions in its list, counted from 0: SYNC is 0 and FOLD is 3.
    constexpr int syncInstance = 3;
    constexpr int stepInstance = 4;
    constexpr int syncControl = 0;
    constexpr int foldControl = 3;
    constexpr int stepControl = 0;

    class WheelBinding : public EditorFixture
    {
    protected:
        // The clock goes in after the editor has opened. It reads the member at each call, so time
        // stands still unless a test raises it.
        ShaperAudioProcessorEditor& openWithClock()
        {
            auto& shown = open();
            processor->history().setUndoClock ([this] { return now; });
            return shown;
        }

        juce::String undoName() { return processor->history().undoManager().getUndoDescription(); }

        // Reads a control by algorithm id in the edited stage, holding the edit lock for the read.
        // It is independent of the binding, so it shows what a notch really changed.
        float value (const char* algoId, int control)
        {
            ShaperAudioProcessor::EditLock lock (*processor);
            return processor->pads().algoControlValue (editor->getEditorState().editedStage(), 0, algoId, control);
        }

        // Returns the texts the wheel menu would show. If no menu is built, the capture never runs
        // and the list stays empty, which is how the tests recognise unknown ids.
        juce::StringArray wheelMenu (int instance, int control)
        {
            juce::StringArray texts;
            editor->menus().setMenuCapture ([&texts] (const juce::StringArray& items) { texts = items; });
            editor->keyRouter().showWheelMenu (pad2, instance, control);
            // The capture refers to a local list, so it is removed before that list goes out of
            // scope.
            editor->menus().setMenuCapture (nullptr);
            return texts;
        }

        std::uint32_t now = 1000;
    };

    TEST_F (WheelBinding, BindingTwiceUnbindsAndARebindNamesTheOldControl)
    {
        auto& shown = openWithClock();
        // One entry per kind, in kind order, so index 1 in the checks below is the Alt-wheel
        // entry.
        EXPECT_EQ (wheelMenu (syncInstance, syncControl),
                   juce::StringArray ({ "Wheel moves this", "Alt-wheel moves this", "Ctrl-wheel moves this" }));

        shown.keyRouter().setWheelBinding (pad2, 1, syncInstance, syncControl);
        EXPECT_EQ (undoName(), "Bind wheel");
        // Asked from another control, the entry names the current holder. Asked from the holder
        // itself, as in the next check, it carries no name.
        EXPECT_EQ (wheelMenu (stepInstance, stepControl)[1], "Alt-wheel moves this  (now SYNC SYNC)");
        EXPECT_EQ (wheelMenu (syncInstance, syncControl)[1], "Alt-wheel moves this") << "ticked, not named";

        // Binding another control to the same kind replaces the old one without an unbind first.
        shown.keyRouter().setWheelBinding (pad2, 1, stepInstance, stepControl);
        EXPECT_EQ (wheelMenu (syncInstance, syncControl)[1], "Alt-wheel moves this  (now STEP STEP)")
            << "one control per kind";
        // Exactly the same call as the one before; the repetition is what turns it into an unbind.
        shown.keyRouter().setWheelBinding (pad2, 1, stepInstance, stepControl);
        EXPECT_EQ (undoName(), "Unbind wheel");
        EXPECT_EQ (wheelMenu (syncInstance, syncControl)[1], "Alt-wheel moves this");
        EXPECT_FALSE (shown.keyRouter().applyWheelStep (pad2, 1, 1.0f)) << "nothing bound";

        // Unknown instances and controls give no menu; unknown kinds bind nothing.
        EXPECT_TRUE (wheelMenu (99, 0).isEmpty());
        // Control 8 lies beyond the four controls of this instance.
        EXPECT_TRUE (wheelMenu (syncInstance, 8).isEmpty());
        // Kinds run from 0 to 2. The last step is still the earlier unbind, so this call committed
        // nothing.
        shown.keyRouter().setWheelBinding (pad2, 3, syncInstance, syncControl);
        EXPECT_EQ (undoName(), "Unbind wheel");
    }

    TEST_F (WheelBinding, EachControlKindStepsByItsOwnRule)
    {
        auto& shown = openWithClock();
        // Three wheel kinds on one pad, each holding a control of a different type, so no binding
        // disturbs another.
        shown.keyRouter().setWheelBinding (pad2, 0, stepInstance, stepControl);
        shown.keyRouter().setWheelBinding (pad2, 1, syncInstance, foldControl);
        shown.keyRouter().setWheelBinding (pad2, 2, syncInstance, syncControl);

        // Binary: flips on every notch, whatever the direction.
        for (const float expected : { 1.0f, 0.0f, 1.0f })
        {
            // The delta stays at -1 while the value goes 1, 0, 1: direction plays no part for a
            // binary control.
            EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 1, -1.0f));
            EXPECT_EQ (value ("warp.sync", foldControl), expected);
        }

        // Stepped: one step per notch, stopping at the ends (still consumed).
        EXPECT_EQ (value ("warp.quantize", stepControl), 0.0f);
        // Already at the lowest value, so nothing moves, yet the notch still counts as handled.
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 0, -3.0f));
        EXPECT_EQ (value ("warp.quantize", stepControl), 0.0f);
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 0, 0.5f));
        // The size of the delta does not multiply the step: 0.5 and then 120 count as one notch
        // each, taking the value from 0 to 1 and on to 2.
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 0, 120.0f));
        EXPECT_EQ (value ("warp.quantize", stepControl), 2.0f);
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 0, 0.0f)) << "a zero delta is consumed";
        EXPECT_EQ (value ("warp.quantize", stepControl), 2.0f);

        // Continuous: a fiftieth of the pad travel (SYNC runs 1 to 16), stopping at the top.
        EXPECT_EQ (value ("warp.sync", syncControl), 1.0f);
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 2, 1.0f));
        // The range is 15 wide, so one notch is 0.3 and the value goes from 1 to 1.3.
        EXPECT_NEAR (value ("warp.sync", syncControl), 1.0f + 15.0f / 50.0f, 1.0e-4f);
        // From 1.3 it takes 49 notches of 0.3 to cover the remaining 14.7. Sixty overshoot on
        // purpose, to show that the value stops at 16.
        for (int i = 0; i < 60; ++i)
            EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 2, 1.0f));
        EXPECT_FLOAT_EQ (value ("warp.sync", syncControl), 16.0f);
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 2, 1.0f));
        EXPECT_FLOAT_EQ (value ("warp.sync", syncControl), 16.0f);
    }

    TEST_F (WheelBinding, TheTamePadsAltFaceTakesNotchesOnACurveHeldControl)
    {
        // SQUEEZE on the TAME pad's ALT face: a control the curve itself holds, 0.02 a notch.
        constexpr int tameSlot = 6;
        // The instance number of SQUEEZE, bound by its control 0 under the plain wheel.
        constexpr int squeezeInstance = 20;
        auto& shown = openWithClock();
        shown.keyRouter().setWheelBinding (tameSlot, 0, squeezeInstance, 0);
        ASSERT_EQ (undoName(), "Bind wheel");
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_TRUE (shown.keyRouter().applyWheelStep (tameSlot, 0, 1.0f));
            now += 45;
        }
        // Ten notches of 0.02 give 0.2, within a small tolerance for the rounding that adds up.
        EXPECT_NEAR (value ("tame.squeeze", 0), 0.2f, 1.0e-5f);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (shown.keyRouter().applyWheelStep (tameSlot, 0, -1.0f));
        // The way back has to end on exactly 0, with no rounding left over.
        EXPECT_EQ (value ("tame.squeeze", 0), 0.0f);
    }

    TEST_F (WheelBinding, WhilePeekedTheWheelIsNotConsumedAndNothingBinds)
    {
        auto& shown = openWithClock();
        shown.keyRouter().setWheelBinding (pad2, 0, stepInstance, stepControl);
        // Peeking shows another stage without making it the edited one; the binding made above
        // stays in place but must not act.
        shown.peekStage (c1r1);
        ASSERT_GE (shown.getEditorState().peekedStage(), 0);
        // False means the notch was not taken, although this kind is bound.
        EXPECT_FALSE (shown.keyRouter().applyWheelStep (pad2, 0, 1.0f));
        shown.keyRouter().setWheelBinding (pad2, 1, stepInstance, stepControl);
        EXPECT_EQ (undoName(), "Bind wheel");
        shown.peekStage (-1);
        EXPECT_TRUE (shown.keyRouter().applyWheelStep (pad2, 0, 1.0f));
        // One step from 0, not two, so the notch sent during the peek left no trace.
        EXPECT_EQ (value ("warp.quantize", stepControl), 1.0f);
    }

    TEST_F (WheelBinding, SlotsMapToPadIndicesAndKindsToNames)
    {
        // Slot ids and pad indices part after 3: slots 4 and 5 have no pad, and slot 6, the TAME
        // pad, is index 4. Ids without a pad give -1.
        for (const auto& [slotId, index] : { std::pair{ 0, 0 }, { 3, 3 }, { 4, -1 }, { 5, -1 }, { 6, 4 }, { -1, -1 } })
            EXPECT_EQ (ui::SlotClaims::padIndexOfSlot (slotId), index) << slotId;
        // Kinds outside 0 to 2 take the nearest name: -3 reads as kind 0 and 7 as kind 2.
        EXPECT_EQ (ui::KeyRouter::wheelKindName (-3), "Wheel");
        EXPECT_EQ (ui::KeyRouter::wheelKindName (1), "Alt-wheel");
        EXPECT_EQ (ui::KeyRouter::wheelKindName (7), "Ctrl-wheel");
    }
} // namespace
} // namespace shaper::test
