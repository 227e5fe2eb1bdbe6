/*
 * Tests the claims that can occupy the editor's docked control. install() finds a claim by title
 * and hands it to the broker, after which the tests call the control's callbacks in the order a
 * gesture would and compare parameters, readouts, view state and undo steps. Which stage is
 * touched depends on the claim: OVER drags edit the peeked stage, while compressor and quadrant
 * show the peeked stage but edit the edited one. Moves belong between the begin and end callbacks,
 * which drag() supplies.
 */
#include "EditorFixture.h"

#include "editor/GlideClaim.h"
#include "editor/OverGlyphSlider.h"
#include "params/ParamIds.h"
#include "params/ValueTexts.h"
#include "support/ChildProcess.h"
#include "ui/PanelGraphics.h"

#include <cstdio>
#include <cstdlib>

#include <cmath>

namespace shaper::test
{
namespace
{
    // The OVER, glide, compressor, quadrant and stereo-ring claims, driven through the callbacks the
    // docked control adopts when a claim is installed (the ones its gestures call).
    class ClaimControls : public EditorFixture
    {
    protected:
        // The helpers reach the dock through the editor, so it is opened before any test body
        // runs.
        void SetUp() override
        {
            EditorFixture::SetUp();
            open();
        }

        zemra::DualXYControl& docked() { return editor->dock().getDockedControl(); }

        // Returns the docked control after the change of claim. Its view and callbacks are those
        // of the claim installed last.
        zemra::DualXYControl& install (const char* title)
        {
            auto* claim = editor->dock().findDockClaim (title);
            EXPECT_NE (claim, nullptr) << title;
            editor->dock().getDockBroker().install (claim);
            return docked();
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* found = processor->parameters().getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        juce::String stageId (int stage, const char* suffix) { return stagePrefixString (stage) + suffix; }
        // The edited stage is looked up on each call, so the id follows a change of stage.
        juce::String editedId (const char* suffix) { return stageId (editor->getEditorState().editedStage(), suffix); }

        void setPlain (const juce::String& id, float plain)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }
        // Goes back through the parameter's range, so the result is in plain units and shows any
        // rounding the range applied.
        float plain (const juce::String& id)
        {
            auto& p = parameter (id);
            return p.convertFrom0to1 (p.getValue());
        }

        // The callback fills both strings by reference. Face 0 is the default, and the compressor
        // has a second readout on face 1.
        std::pair<juce::String, juce::String> readout (int face = 0)
        {
            juce::String caption, value;
            docked().callbacks().readoutText (face, caption, value);
            return { caption, value };
        }

        // The description of the step an undo would take back next, used to check what name an
        // edit was recorded under.
        juce::String lastStep() { return processor->history().undoManager().getUndoDescription(); }
        int stepCount() { return processor->history().undoManager().getUndoDescriptions().size(); }

        // The bracket matters: the ring claim, for one, ignores a move that comes without a begin.
        void drag (std::function<void()> moves)
        {
            docked().callbacks().onGestureBegin();
            moves();
            docked().callbacks().onGestureEnd();
        }

        /** A plain double click in the middle of the docked control, as the framework delivers it. */
        void doubleClickDocked()
        {
            auto& control = docked();
            const auto at = control.getLocalBounds().getCentre().toFloat();
            const auto time = juce::Time (1000);
            const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at,
                                          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, &control, &control, time, at, time, 2, false);
            control.mouseDoubleClick (event);
        }

        /** A stage other than the edited one, for the peek cases. */
        int otherStage() { return editor->getEditorState().editedStage() == 0 ? 1 : 0; }
    };

    // Counts the change gestures a parameter reports.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // The conditional yields one of the two counters itself, not a copy, so the increment
        // lands in the member.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int begins = 0, ends = 0;
    };

    //==============================================================================================
    // OVER

    TEST_F (ClaimControls, OverReadsItsValueAsARatioAndPlacesTheHandle)
    {
        const struct
        {
            // The ratio is 1 / value: 0.25 reads 4.0:1 and 0.5 reads 2.0:1. Zero has no such ratio
            // and reads CLIP.
            float value;
            const char* text;
        } cases[] = { { 0.0f, "OVER CLIP" }, { 0.25f, "OVER 4.0:1" }, { 0.5f, "OVER 2.0:1" }, { 1.0f, "OVER 1.00:1" } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            setPlain (editedId ("overSlope"), c.value);
            auto& control = install ("over");
            EXPECT_EQ (readout().first, c.text);
            EXPECT_EQ (readout().second, "");
            EXPECT_FLOAT_EQ (control.view().sides[0].mainPos.x, c.value);
            EXPECT_EQ (control.view().title, "");
            // Puts another claim in between, so the next pass really changes the claim instead of
            // installing the same one twice.
            editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
        }
    }

    TEST_F (ClaimControls, OverDragsEditThePeekedStageAndOnlyHorizontally)
    {
        const int edited = editor->getEditorState().editedStage();
        const int peeked = otherStage();
        // The two stages start at different values, neither of them the 0.4 dragged to, so a write
        // to the wrong stage would show.
        setPlain (stageId (peeked, "overSlope"), 0.2f);
        setPlain (stageId (edited, "overSlope"), 0.6f);
        editor->peekStage (peeked);
        // If the peek had not taken hold, the drag would be testing the edited stage instead.
        ASSERT_EQ (editor->getEditorState().peekedStage(), peeked);
        install ("over");

        drag ([this] { docked().callbacks().onMainMoved (0.4f, 0.9f); });
        EXPECT_FLOAT_EQ (plain (stageId (peeked, "overSlope")), 0.4f);
        EXPECT_FLOAT_EQ (plain (stageId (edited, "overSlope")), 0.6f);
        EXPECT_EQ (lastStep(), "Adjust OVER");
        // Dragging also marks the slope as set by hand, the flag a double click has to clear.
        EXPECT_TRUE (processor->model().stageEditState (peeked).overSlopeManual);

        // Only x is the value: a move straight up or down leaves it where it was.
        drag ([this] { docked().callbacks().onMainMoved (0.4f, 0.1f); });
        EXPECT_FLOAT_EQ (plain (stageId (peeked, "overSlope")), 0.4f);
    }

    TEST_F (ClaimControls, OverDoubleClickHandsTheSlopeBackToTheCurve)
    {
        const int stage = editor->getEditorState().editedStage();
        auto& control = install ("over");
        // The drag raises the hand-set flag first, so the double click has something to undo.
        drag ([&control] { control.callbacks().onMainMoved (0.7f, 0.0f); });
        ASSERT_TRUE (processor->model().stageEditState (stage).overSlopeManual);

        ASSERT_TRUE (control.callbacks().onDoubleClick);
        EXPECT_TRUE (control.callbacks().onDoubleClick());
        EXPECT_FALSE (processor->model().stageEditState (stage).overSlopeManual);
        auto& over = parameter (editedId ("overSlope"));
        // The curve's own slope, pushed once the hand-set flag is gone (the default when it has none).
        const float fromCurve = processor->model().curveForEdit (stage, 0).lastNodeSlope();
        // The slope is converted to 0 to 1 and back, so the expected value gets the same limits
        // and rounding as the stored one. A negative slope counts as none and selects the default.
        EXPECT_FLOAT_EQ (plain (editedId ("overSlope")), fromCurve >= 0.0f
                                                             ? over.convertFrom0to1 (over.convertTo0to1 (fromCurve))
                                                             : over.convertFrom0to1 (over.getDefaultValue()));
        EXPECT_EQ (lastStep(), "Reset OVER");
    }

    // Without the over-slope lane the stage has no "overSlope": the switch is read once per process,
    // so that case runs in a child process of this program.
    constexpr const char* overChildMarker = "SHAPER_OVER_CHILD";

    TEST_F (ClaimControls, OverResetWithoutItsParameterChild)
    {
        // In a normal run the marker is absent and this case skips itself. Only the command built
        // by the parent test sets it.
        if (std::getenv (overChildMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of OverResetWithoutItsParameter";
        const int stage = editor->getEditorState().editedStage();
        // Set directly in the model, as this process has no parameter for a drag to move.
        processor->model().stageEditState (stage).overSlopeManual = true;
        auto& control = install ("over");
        const bool handled = control.callbacks().onDoubleClick();
        // The parent looks for a line starting with "OVER " and compares the rest word for word,
        // so this format and the parent's expected text have to change together.
        std::printf ("OVER parameter=%d handled=%d manual=%d readout=%s\n",
                     processor->parameters().getParameter (editedId ("overSlope")) != nullptr ? 1 : 0, handled ? 1 : 0,
                     processor->model().stageEditState (stage).overSlopeManual ? 1 : 0, readout().first.toRawUTF8());
    }

    TEST_F (ClaimControls, OverResetWithoutItsParameter)
    {
        // env sets both variables for the child alone, leaving this process as it is. The quotes
        // keep a path with spaces in one piece, and the filter limits the child to the single case
        // above.
        const juce::String command = juce::String ("env ") + overChildMarker + "=1 ZEMRA_HIDE_OVER_SLOPE_LANE=1 '" +
                                     thisExecutable() +
                                     "' --gtest_filter=ClaimControls.OverResetWithoutItsParameterChild 2>&1";
        // Without the parameter the double click must still report itself as handled and clear the
        // flag, and the readout falls back to CLIP.
        EXPECT_EQ (runChildReport (command, "OVER "), "parameter=0 handled=1 manual=0 readout=OVER CLIP");
    }

    TEST_F (ClaimControls, OverSliderPictureSamplesTheCurveAsTheCurveEditorDrawsIt)
    {
        auto& slider = editor->stagePanel().controls().overSlopeSlider();
        ASSERT_TRUE (slider.getSampler());
        // The slider runs from -1 to 1 and the curve editor from 0 to 1, so -0.3 is looked up at
        // 0.35. Exact equality is wanted because both pictures should come from the same value.
        for (const float x : { -1.0f, -0.3f, 0.0f, 0.8f, 1.0f })
            EXPECT_EQ (slider.getSampler() (x),
                       editor->curvePanel().area().getCurveEditor().displayedValueAt ((x + 1.0f) / 2.0f))
                << x;
    }

    //==============================================================================================
    // Glide

    TEST_F (ClaimControls, GlideTimesReadInTheirUnits)
    {
        const struct
        {
            // Below 10 ms there is one decimal, so 9.99 rounds to "10.0 ms" while 10.0 itself
            // reads "10 ms". The change to seconds falls between 999.94 and 999.96.
            double ms;
            const char* text;
        } cases[] = {
            { 9.94, "9.9 ms" }, { 9.99, "10.0 ms" }, { 10.0, "10 ms" }, { 999.94, "1000 ms" }, { 999.96, "1.00 s" }
        };
        for (const auto& c : cases)
            EXPECT_EQ (ui::GlideClaim::glideTimeText (c.ms), c.text) << c.ms;
    }

    TEST_F (ClaimControls, GlidePadHeightPicksTheSyncChoiceInMenuOrder)
    {
        install ("smooth");
        const struct
        {
            // Height runs through the sync choices from Off at the bottom to the longest at the
            // top, with 1/8. halfway.
            float y;
            const char* name;
        } cases[] = { { 0.0f, "Off" }, { 0.5f, "1/8." }, { 1.0f, "4 bars" } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            drag ([this, &c] { docked().callbacks().onMainMoved (0.3f, c.y); });
            // The parameter holds an index into the note names, so the check goes through that
            // list and not through the menu position.
            EXPECT_EQ (syncNoteNames()[(int) plain ("smoothSync")], c.name);
            auto& glide = parameter ("smoothMs");
            // The range may round the dragged 0.3, so the expected value is sent through the same
            // conversion before comparing.
            EXPECT_FLOAT_EQ (glide.getValue(), glide.convertTo0to1 (glide.convertFrom0to1 (0.3f)));
            const auto shown = readout();
            // The expected text comes from the knob itself, so pad and knob must word the glide
            // time alike.
            EXPECT_EQ (shown.first, "GLIDE " + editor->dock().glide().knob().getTextFromValue (
                                                   editor->dock().glide().knob().getValue()));
            EXPECT_EQ (shown.second, c.y == 0.0f ? juce::String ("SYNC OFF") : "SYNC " + juce::String (c.name));
        }
    }

    TEST_F (ClaimControls, GlideDoubleClickSendsTheHandleHome)
    {
        // Both values are moved away from home first, because the double click has to reset the
        // time and the sync choice together.
        setPlain ("smoothMs", 400.0f);
        setPlain ("smoothSync", 5.0f);
        processor->history().commitUndoTransaction ("Setup");
        install ("smooth");
        doubleClickDocked();
        EXPECT_FLOAT_EQ (parameter ("smoothMs").getValue(), parameter ("smoothMs").getDefaultValue());
        EXPECT_EQ (plain ("smoothSync"), 0.0f);
    }

    TEST_F (ClaimControls, GlideSyncStepsNeverReachOff)
    {
        auto& knob = editor->dock().glide().knob();
        // Both are callables that can be empty, so they are checked before the loop calls them.
        ASSERT_TRUE (knob.stepSync && knob.isSynced);
        const struct
        {
            const char* from;
            int delta;
            // Off steps as if it were 1/32: one up gives 1/16 and one down gives 1/32, never Off
            // again. At the far end, one up from 4 bars stays there.
            const char* to;
        } cases[] = { { "Off", 1, "1/16" },
                      { "Off", -1, "1/32" },
                      { "1/32", 1, "1/16" },
                      { "1/8", 1, "1/8T" },
                      { "4 bars", 1, "4 bars" } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.delta));
            setPlain ("smoothSync", (float) syncNoteNames().indexOf (c.from));
            knob.stepSync (c.delta);
            EXPECT_EQ (syncNoteNames()[(int) plain ("smoothSync")], c.to);
            EXPECT_TRUE (knob.isSynced());
        }
        // Index 0 is Off, the one value tested here that does not count as synced.
        setPlain ("smoothSync", 0.0f);
        EXPECT_FALSE (knob.isSynced());
    }

    TEST_F (ClaimControls, GlideBackdropNamesTheTimeConstantAndTheSquareWave)
    {
        setPlain ("smoothMs", 50.0f);
        setPlain ("smoothSync", 0.0f);
        install ("smooth");
        EXPECT_EQ (readout().second, "SYNC OFF");
        const auto [big, sub] = editor->dock().glide().glideReadoutLines();
        EXPECT_EQ (big, "50 ms");
        // The 300 ms shown is six times the 50 ms glide time.
        EXPECT_EQ (sub, "glide time constant   square wave 300 ms");

        setPlain ("smoothSync", (float) syncNoteNames().indexOf ("1/4"));
        EXPECT_EQ (editor->dock().glide().glideReadoutLines().first, "1/4");
        // Only the start of the line is checked, as what follows the sign is not fixed by this
        // test.
        EXPECT_TRUE (editor->dock().glide().glideReadoutLines().second.startsWith ("= "))
            << editor->dock().glide().glideReadoutLines().second;
    }

    TEST_F (ClaimControls, GlideSyncMenuListsTheChoicesInMenuOrderAndWritesWithoutAStep)
    {
        std::vector<juce::StringArray> captured;
        // Each menu shown adds one list of item texts, so the size of captured counts the menus
        // opened.
        editor->menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        editor->dock().glide().showSmoothSyncMenu();
        ASSERT_EQ (captured.size(), 1u);
        juce::StringArray expected;
        // Menu order differs from parameter order, so the expected list is built by looking up
        // each index in the note names.
        for (const int index : ui::GlideClaim::syncDivisionMenuOrder())
            expected.add (syncNoteNames()[index]);
        EXPECT_EQ (captured[0], expected);

        // The ticked item chosen again still writes, in one gesture, and records no step.
        setPlain ("smoothSync", 3.0f);
        processor->history().commitUndoTransaction ("Setup");
        const int steps = stepCount();
        const auto menu = editor->dock().glide().buildSmoothSyncMenu(); // the iterator reads the menu it is given
        juce::PopupMenu::MenuItemIterator items (menu);
        int ticked = 0;
        while (items.next())
            if (items.getItem().isTicked)
                ticked = items.getItem().itemID;
        // Item ids are the parameter index plus one, so choice 3 has id 4. JUCE reports 0 for a
        // dismissed menu, which leaves that id unusable for Off.
        EXPECT_EQ (ticked, 4);

        GestureCounter counter;
        // Added after the setup write, so only gestures from the menu handler are counted. It is
        // removed again before the checks because the counter is a local.
        parameter ("smoothSync").addListener (&counter);
        editor->dock().glide().handleSmoothSyncMenuResult (ticked);
        editor->dock().glide().handleSmoothSyncMenuResult (0); // dismissed
        parameter ("smoothSync").removeListener (&counter);
        // Two results were handled but one gesture is counted: the dismissal must not touch the
        // parameter.
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 1);
        EXPECT_FLOAT_EQ (plain ("smoothSync"), 3.0f);
        // A write still waiting to be recorded would become a step with this commit. An unchanged
        // count shows that none was pending.
        processor->history().commitUndoTransaction ("Probe");
        EXPECT_EQ (stepCount(), steps);

        // A right click on the docked pad opens the same menu.
        install ("smooth");
        ASSERT_TRUE (docked().callbacks().onContextClick);
        EXPECT_TRUE (docked().callbacks().onContextClick ({}, false));
        ASSERT_EQ (captured.size(), 2u);
        EXPECT_EQ (captured[1], expected);
    }

    //==============================================================================================
    // Compressor

    TEST_F (ClaimControls, CompressorReadoutNamesAttackAndRelease)
    {
        const struct
        {
            // Each text depends on the other time as well. An attack of 0 reads "--" only while
            // the release is 0 too, and a release of 0 reads OFF without an attack but INST with
            // one.
            float attack, release;
            const char* caption;
            const char* value;
        } cases[] = { { 0.0f, 0.0f, "ATK --", "REL OFF" },
                      { 0.0f, 100.0f, "ATK 0 ms", "REL 100 ms" },
                      { 5.0f, 0.0f, "ATK 5.00 ms", "REL INST" } };
        // Installed once, before the parameters change, so the readout has to be built from the
        // current values on each call.
        install ("ctc");
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.caption);
            setPlain (editedId ("atk"), c.attack);
            setPlain (editedId ("time"), c.release);
            EXPECT_EQ (readout (0), std::make_pair (juce::String (c.caption), juce::String (c.value)));
        }
        // Lookahead and asymmetry belong to the second face, so they are read with index 1.
        setPlain (editedId ("look"), 2.5f);
        setPlain (editedId ("asym"), 50.0f);
        EXPECT_EQ (readout (1), std::make_pair (juce::String ("LOOK 2.50 ms"), juce::String ("ASYM 50 %")));
    }

    TEST_F (ClaimControls, CompressorStepWindowIsClampedToEightSeconds)
    {
        const auto traces = ui::dynamicsTraces (10.0, 3000.0);
        // A release of 3000 ms would ask for a longer window than this, so the result is the upper
        // limit and not a scaled value.
        EXPECT_EQ (traces.windowMs, 8000.0);
        EXPECT_EQ ("STEP " + ui::StagePanel::compressorTimeText (traces.windowMs), "STEP 8000 ms");
        EXPECT_EQ (ui::StagePanel::compressorTimeText (0.0), "0 ms");
    }

    TEST_F (ClaimControls, CompressorWheelStepsTheLookaheadUpToItsEnd)
    {
        // Just below the end of 10 ms, so a single notch reaches the limit whatever is left over
        // of its step.
        setPlain (editedId ("look"), 9.9f);
        processor->history().commitUndoTransaction ("Setup");
        auto& control = install ("ctc");
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 0.1f;
        ASSERT_TRUE (control.callbacks().onWheel);
        EXPECT_TRUE (control.callbacks().onWheel (wheel));
        EXPECT_FLOAT_EQ (plain (editedId ("look")), 10.0f);
        // At the end the next notch begins no gesture at all.
        GestureCounter counter;
        parameter (editedId ("look")).addListener (&counter);
        // The wheel event is still reported as handled at the end of the range, although nothing
        // is written.
        EXPECT_TRUE (control.callbacks().onWheel (wheel));
        parameter (editedId ("look")).removeListener (&counter);
        EXPECT_EQ (counter.begins, 0);
        // A notch without movement is treated the same way: handled, with the value left alone.
        wheel.deltaY = 0.0f;
        EXPECT_TRUE (control.callbacks().onWheel (wheel));
        EXPECT_FLOAT_EQ (plain (editedId ("look")), 10.0f);
    }

    TEST_F (ClaimControls, CompressorAsymmetryItemReadsANearZeroAmountAsOff)
    {
        // Written in the 0 to 1 form to get a value that is above zero yet too small to count as
        // on.
        parameter (editedId ("asym")).setValueNotifyingHost (0.0004f);
        juce::PopupMenu menu;
        // The second argument is the action behind "More controls...". Left empty, it removes that
        // item from the menu.
        editor->stagePanel().buildCompressorMenu (menu, {});
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().text, "Asymmetric detector (A-SYM)");
        EXPECT_FALSE (items.getItem().isTicked);
        EXPECT_FALSE (items.next()) << "no More controls... without an action";
        // The first iterator has run past the only item, so a new one is needed to reach it again.
        juce::PopupMenu::MenuItemIterator again (menu);
        ASSERT_TRUE (again.next());
        // Calls the action as choosing the item would. From almost zero it goes to the full
        // amount, not to zero.
        again.getItem().action();
        EXPECT_FLOAT_EQ (parameter (editedId ("asym")).getValue(), 1.0f);
        EXPECT_EQ (lastStep(), "A-SYM");
    }

    TEST_F (ClaimControls, CompressorChipAndRightClickMenu)
    {
        auto& control = install ("ctc");
        auto chips = control.callbacks().chipsProvider (0);
        ASSERT_EQ (chips.size(), 1u);
        EXPECT_EQ (chips[0].label, "SIDECH");
        EXPECT_FALSE (chips[0].isOn());
        // The chip reads and writes the parameter live: the same object reports the new state
        // straight after it was set.
        chips[0].setOn (true);
        EXPECT_EQ (parameter (scSrcParamId (editor->getEditorState().editedStage())).getValue(), 1.0f);
        EXPECT_TRUE (chips[0].isOn());

        std::vector<juce::StringArray> captured;
        editor->menus().setMenuCapture ([&captured] (const juce::StringArray& texts) { captured.push_back (texts); });
        EXPECT_TRUE (control.callbacks().onContextClick ({ 10, 10 }, true));
        ASSERT_EQ (captured.size(), 1u);
        // Opened from the control, the menu does carry the second item, unlike the one built
        // without an action above.
        EXPECT_EQ (captured[0], (juce::StringArray{ "Asymmetric detector (A-SYM)", "More controls..." }));
    }

    TEST_F (ClaimControls, CompressorShowsThePeekedStageButEditsTheEditedOne)
    {
        const int edited = editor->getEditorState().editedStage();
        const int peeked = otherStage();
        // 5 ms against 0 ms tells the two stages apart in both the handle's position and the
        // readout.
        setPlain (stageId (peeked, "atk"), 5.0f);
        setPlain (stageId (edited, "atk"), 0.0f);
        editor->peekStage (peeked);
        auto& control = install ("ctc");
        EXPECT_FLOAT_EQ (control.view().sides[0].mainPos.x, parameter (stageId (peeked, "atk")).getValue());
        EXPECT_EQ (readout (0).first, "ATK 5.00 ms");

        // The same control that shows the peeked stage writes to the edited one, so the peeked
        // attack has to stay at 5 ms.
        drag ([&control] { control.callbacks().onMainMoved (0.5f, 0.5f); });
        EXPECT_FLOAT_EQ (parameter (stageId (edited, "atk")).getValue(), 0.5f);
        EXPECT_FLOAT_EQ (plain (stageId (peeked, "atk")), 5.0f);
        EXPECT_EQ (lastStep(), "Compressor");
    }

    //==============================================================================================
    // Quadrant

    TEST_F (ClaimControls, QuadrantCornersSetBothAmounts)
    {
        const struct
        {
            // Collapse grows to the right and symmetry grows downwards, so the top left corner is
            // 0 % for both and the bottom right corner is 100 % for both.
            float x, y, percent;
        } cases[] = { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 100.0f } };
        auto& control = install ("quad");
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.percent);
            drag ([&] { control.callbacks().onMainMoved (c.x, c.y); });
            EXPECT_FLOAT_EQ (plain (editedId ("symWarp")), c.percent);
            EXPECT_FLOAT_EQ (plain (editedId ("qcCollapse")), c.percent);
            EXPECT_EQ (lastStep(), "Quadrant clip");
            const auto percent = juce::String (juce::roundToInt (c.percent));
            EXPECT_EQ (readout(), std::make_pair ("SYM " + percent + " %", "COLL " + percent + " %"));
        }
    }

    TEST_F (ClaimControls, QuadrantDoubleClickIsOneStepBackToTheDefaults)
    {
        setPlain (editedId ("symWarp"), 30.0f);
        setPlain (editedId ("qcCollapse"), 60.0f);
        // Closes the setup writes as a step of their own. The count taken next then grows only
        // through the double click.
        processor->history().commitUndoTransaction ("Setup");
        const int steps = stepCount();
        install ("quad");
        doubleClickDocked();
        EXPECT_EQ (parameter (editedId ("symWarp")).getValue(), parameter (editedId ("symWarp")).getDefaultValue());
        EXPECT_EQ (parameter (editedId ("qcCollapse")).getValue(),
                   parameter (editedId ("qcCollapse")).getDefaultValue());
        EXPECT_EQ (lastStep(), "Quadrant clip");
        // Two parameters change, yet a single undo has to bring both back.
        EXPECT_EQ (stepCount(), steps + 1);
    }

    TEST_F (ClaimControls, QuadrantTitleNamesThePeekedStageWhileDragsEditTheEditedOne)
    {
        const int edited = editor->getEditorState().editedStage();
        const int peeked = otherStage();
        setPlain (stageId (peeked, "qcCollapse"), 40.0f);
        setPlain (stageId (peeked, "symWarp"), 25.0f);
        editor->peekStage (peeked);
        auto& control = install ("quad");
        EXPECT_EQ (control.view().title, "CLIP " + stageLabel (peeked));
        // x is the collapse, 40 % giving 0.4. y is one minus the symmetry, 25 % giving 0.75.
        EXPECT_NEAR (control.view().sides[0].mainPos.x, 0.4f, 1.0e-6f);
        EXPECT_NEAR (control.view().sides[0].mainPos.y, 0.75f, 1.0e-6f);

        drag ([&control] { control.callbacks().onMainMoved (1.0f, 0.0f); });
        EXPECT_FLOAT_EQ (plain (stageId (edited, "qcCollapse")), 100.0f);
        EXPECT_FLOAT_EQ (plain (stageId (peeked, "qcCollapse")), 40.0f);
    }

    //==============================================================================================
    // Stereo ring

    TEST_F (ClaimControls, RingAngleWrapsAtEightAndRadiusZeroLeavesLayerB)
    {
        // The click below can only switch to layer B while the curves are independent, so this
        // must not be 0.
        setPlain (editedId ("chanInd"), 0.5f);
        auto& control = install ("ring");
        control.callbacks().onClick(); // to layer B
        ASSERT_TRUE (editor->getEditorState().editLayerB());
        // The first argument is the angle and the second the radius. The angle is taken round a
        // circle of eight, so 8.1 becomes 0.1, and a radius above zero keeps layer B.
        drag ([&control] { control.callbacks().onAltMoved (8.1f, 0.5f); });
        EXPECT_NEAR (plain (editedId ("chanAng")), 0.1f, 1.0e-4f);
        EXPECT_EQ (lastStep(), "Stereo routing");
        EXPECT_TRUE (editor->getEditorState().editLayerB());

        // The angle is still written at radius 0, and the 2.0 stored here is what the last check
        // finds unchanged.
        drag ([&control] { control.callbacks().onAltMoved (2.0f, 0.0f); });
        EXPECT_FALSE (editor->getEditorState().editLayerB());

        // Outside a drag nothing is held, so nothing is written.
        control.callbacks().onAltMoved (5.0f, 0.7f);
        EXPECT_NEAR (plain (editedId ("chanAng")), 2.0f, 1.0e-4f);
    }

    TEST_F (ClaimControls, RingTapSwitchesLayersOnlyWhileTheCurvesRunApart)
    {
        auto& control = install ("ring");
        // With no independence the tap must leave layer A selected. At 0.4 each tap goes to the
        // other layer.
        setPlain (editedId ("chanInd"), 0.0f);
        control.callbacks().onClick();
        EXPECT_FALSE (editor->getEditorState().editLayerB());
        setPlain (editedId ("chanInd"), 0.4f);
        control.callbacks().onClick();
        EXPECT_TRUE (editor->getEditorState().editLayerB());
        control.callbacks().onClick();
        EXPECT_FALSE (editor->getEditorState().editLayerB());
    }

    TEST_F (ClaimControls, RingCaptionsNameTheChannelsAndTheirSeparation)
    {
        const struct
        {
            // A null caption means that it is not checked for that row. The letter at the end of
            // the split value is the layer being edited, and it is dropped when the channels are
            // linked.
            float angle, independence;
            const char* title;
            std::array<const char*, 4> captions;
            const char* value;
        } cases[] = {
            { 0.0f, 0.5f, "L/R", { "A = L", "B = R", "SPREAD 50 %", "90\xc2\xb0" }, "SPLIT 50 % A" },
            // A tie rounds to even: 2.5 is the third routing.
            { 2.5f, 0.5f, "SWAP", { nullptr, nullptr, "SPREAD 50 %", "90\xc2\xb0" }, "SPLIT 50 % A" },
            { 0.0f, 0.0f, "L/R", { "A = L", "B = R", "LINKED", "90\xc2\xb0" }, "SPLIT 0 %" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.title);
            setPlain (editedId ("chanAng"), c.angle);
            setPlain (editedId ("chanInd"), c.independence);
            // A separation of 0.5 is what the rows show as 90 degrees.
            setPlain (editedId ("chanSep"), 0.5f);
            auto& control = install ("ring");
            EXPECT_EQ (control.view().title, c.title);
            for (size_t i = 0; i < 4; ++i)
            {
                if (c.captions[i] != nullptr)
                {
                    // The degree sign is stored as UTF-8 bytes, so the string has to be built as
                    // UTF-8 and not from a plain char pointer.
                    EXPECT_EQ (control.view().ringCaptions[i], juce::String (juce::CharPointer_UTF8 (c.captions[i])))
                        << i;
                }
            }
            EXPECT_EQ (readout().second, c.value);
            // The caption is the parameter's own text for its current value, limited to 24
            // characters, so the ring adds no wording of its own.
            EXPECT_EQ (readout().first,
                       parameter (editedId ("chanAng")).getText (parameter (editedId ("chanAng")).getValue(), 24));
            editor->dock().getDockBroker().install (editor->dock().findDockClaim ("curve"));
        }
    }

    TEST_F (ClaimControls, RingMarkersDrawOnlyWhileTheChannelsAreSplit)
    {
        auto& control = install ("ring");
        ASSERT_TRUE (control.callbacks().ringOverlay);
        const auto drawnPixels = [&control]
        {
            // The image starts fully transparent, so a pixel with any alpha was drawn by the
            // overlay. A radius of 50 around the centre at 60 fits inside it.
            juce::Image image (juce::Image::ARGB, 120, 120, true);
            juce::Graphics g (image);
            control.callbacks().ringOverlay (g, { 60.0f, 60.0f }, 50.0f);
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            return count;
        };
        setPlain (editedId ("chanInd"), 0.0f);
        EXPECT_EQ (drawnPixels(), 0);
        setPlain (editedId ("chanInd"), 0.5f);
        EXPECT_GT (drawnPixels(), 100);
    }

    TEST_F (ClaimControls, TheDockedControlMarksItsOwnParametersThatDoNotGlide)
    {
        // The docked control has no slider to carry the mark: the quadrant and ring faces draw it
        // themselves, in the top-right corner of the pad square or of the ring's square.
        struct Case
        {
            const char* claim;
            const char* suffix;
        };
        setPlain (editedId ("chanInd"), 0.0f); // no channel markers on the ring
        for (const auto c : { Case{ "quad", "symWarp" }, Case{ "quad", "qcCollapse" }, Case{ "ring", "chanAng" },
                              Case{ "ring", "chanSep" } })
        {
            auto& control = install (c.claim);
            // The quadrant face draws its mark in the pad backdrop and the ring in its overlay, so
            // the flag decides which callback is painted.
            const bool onPad = juce::String (c.claim) == "quad";
            // The two callbacks are converted to bool before the choice, so that both branches
            // have one type.
            ASSERT_TRUE (onPad ? bool (control.callbacks().padBackdrop) : bool (control.callbacks().ringOverlay))
                << c.claim;
            const auto markPixels = [&control, onPad]
            {
                juce::Image image (juce::Image::ARGB, 80, 80, true);
                {
                    // The graphics context ends with this block, so the drawing is finished before
                    // the pixels are read.
                    juce::Graphics g (image);
                    if (onPad)
                        control.callbacks().padBackdrop (g, { 0.0f, 0.0f, 80.0f, 80.0f });
                    else
                        control.callbacks().ringOverlay (g, { 40.0f, 40.0f }, 40.0f);
                }
                int count = 0;
                // The top right 10 by 10 pixels. The ring's square fills the image, but its circle
                // of radius 40 does not reach this corner: the nearest pixel lies about 43 from
                // the centre.
                for (int y = 0; y < 10; ++y)
                    for (int x = 70; x < 80; ++x)
                        count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                return count;
            };
            // Counted before the mark is switched on, so the pixels found afterwards come from the
            // mark alone.
            EXPECT_EQ (markPixels(), 0) << c.claim << " " << c.suffix;
            processor->model().setNoGlide (editedId (c.suffix), true);
            EXPECT_GT (markPixels(), 5) << c.claim << " " << c.suffix;
            // Two cases share each claim, so the mark is taken off again or the next count would
            // not start at zero.
            processor->model().setNoGlide (editedId (c.suffix), false);
        }
    }
} // namespace
} // namespace shaper::test
