/*
 * Drives an opened editor through its slot claims and checks what the user would see and what the
 * undo history records. Most tests rewrite the edited stage's routing, resync the slot table, then
 * call callbacks of a claim, pad or bridge directly, with no real gesture. The results are read
 * back through the same claims object, the selected pad, the glyph or the undo descriptions. The
 * order matters: the resync has to come before claims and entries are read, and a drive change has
 * to be pending where a test wants a commit to leave a step.
 */
#include "editor/EditorFixture.h"
#include "editor/PadRoutingEdit.h"
#include "ui/SliderTestSupport.h"

#include "chain/algo/AlgoRegistry.h"
#include "params/ParamIds.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "ui/AlgoQuadPanel.h"
#include "ui/SlotWindow.h"
#include "ui/help/TooltipTable.h"

#include <vector>

namespace shaper::test
{
namespace
{
    using SlotClaims = EditorFixture;
    using slot::makeInstance;
    using slot::makeSingleSide;

    // Counts the undoable steps by their descriptions, so a test compares the count before and
    // after an action instead of relying on an absolute number.
    int stepCount (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescriptions().size();
    }

    // Gives the name of the step that an undo would revert next, which is how the tests tell which
    // commit made it.
    juce::String lastStep (ShaperAudioProcessor& processor)
    {
        return processor.history().undoManager().getUndoDescription();
    }

    // Leaves an unrecorded parameter change behind, so that the next commit has something to
    // store. The ASSERT returns from this helper alone; the calling test carries on after a
    // missing parameter, though it is marked as failed.
    void nudgeDrive (ShaperAudioProcessor& processor, int stage)
    {
        auto* drive = processor.findParameter (stagePrefixString (stage) + "drive");
        ASSERT_NE (drive, nullptr);
        // Every call a value not held before, so no two nudges cancel out.
        static int calls = 0;
        // The counter is shared by the tests of one run and wraps at 12: the first call sets 0.25,
        // the eleventh 0.75, the twelfth 0.2. Two calls in a row therefore always differ, and the
        // value stays within 0.2 to 0.75.
        drive->setValueNotifyingHost (0.2f + 0.05f * (float) (++calls % 12));
    }

    // Builds a side with two instances, each tied to its own assign through the uid. The uids must
    // differ within a side, because assigns and wheel bindings refer to an instance by uid and not
    // by its position.
    slot::Slot::Side pairSide (const char* first, std::int32_t firstUid, const char* second, std::int32_t secondUid)
    {
        slot::Slot::Side side;
        side.instances.add (makeInstance (firstUid, first, 0));
        side.instances.add (makeInstance (secondUid, second, 1));
        side.appendAssign (0, firstUid, 0);
        side.appendAssign (1, secondUid, 0);
        return side;
    }

    // The category merges the slot's instances: flags can come from a later one, while the caption
    // stays with the first instance that has a known category. With xform.stretch before warp.sync
    // the result is 3 and "Transform curve"; with unknown.thing before fold.sine the unknown id is
    // passed over and "Fold curve" wins.
    TEST_F (SlotClaims, TheCategoryIsTheLongestPrefixsRowAndTheFirstCaptionWins)
    {
        struct Row
        {
            std::vector<const char*> ids; // main side in order
            // Expected flags of the merged category. In the gesture test below, the slot whose
            // category has flags 3 commits on a bare move, and the one with bend.s, flags 0, does
            // not.
            int flags;
            const char* caption;
        };
        const Row rows[]{ { { "tame.squeeze" }, 0, "Tame curve" },
                          { { "tame.squeeze", "quantize.steps" }, 0, "Tame curve" },
                          { { "bend.s" }, 0, "Edit pad" },
                          { {}, 0, "Edit pad" },
                          { { "xform.stretch", "warp.sync" }, 3, "Transform curve" },
                          { { "warp.quantize" }, 2, "Warp curve" },
                          { { "filter.vowel", "xform.skew" }, 3, "Tame curve" },
                          { { "noise.breath" }, 2, "Texture curve" },
                          { { "unknown.thing", "fold.sine" }, 2, "Fold curve" } };
        for (const auto& row : rows)
        {
            slot::Slot entry;
            // Uids count up from 1 within a row so that no two instances of the entry share one.
            // The row without ids leaves the entry empty, which must fall back to flags 0 and
            // "Edit pad".
            int uid = 1;
            for (const char* id : row.ids)
                entry.main.instances.add (makeInstance (uid++, id, 0));
            const auto category = ui::SlotClaims::editCategoryOf (entry);
            // The message guards against the empty row, where reading ids[0] would be out of
            // bounds.
            EXPECT_EQ (category.flags, row.flags) << (row.ids.empty() ? "" : row.ids[0]);
            EXPECT_EQ (category.caption, row.caption) << (row.ids.empty() ? "" : row.ids[0]);
        }
        // The second side counts too.
        slot::Slot twoSided;
        twoSided.main.instances.add (makeInstance (1, "tame.slew", 0));
        twoSided.alt.instances.add (makeInstance (2, "win.hann", 0));
        // The alt side's win.hann is taken into account here, yet the caption below still comes
        // from the main side, which is looked at first.
        EXPECT_EQ (ui::SlotClaims::editCategoryOf (twoSided).flags, 2);
        EXPECT_EQ (ui::SlotClaims::editCategoryOf (twoSided).caption, "Tame curve");
    }

    // Runs the same gesture on three slots of different category. Inside a gesture no move
    // commits, not even for a curve slot; the end of the gesture makes the single step. Outside a
    // gesture, only the slot with curve flags commits on a move.
    TEST_F (SlotClaims, MovesCommitTheCurveOnlyForCurveCategoriesAndGestureEndsNameTheirStep)
    {
        auto& shown = open();
        // The routing edits and the drive nudges have to go to the stage the editor is showing,
        // since its slots are the ones behind the claims.
        const int s = shown.getEditorState().editedStage();
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 0)
                              route.main = pairSide ("xform.stretch", 41, "warp.sync", 42);
                          if (route.id == 2)
                          {
                              route.main = makeSingleSide ("bend.s", 43);
                              // Instances on the second side would count toward the category too,
                              // so this slot is cut down to its main side.
                              route.hasAlt = false;
                          }
                          if (route.id == 6)
                          {
                              route.main = makeSingleSide ("tame.squeeze", 44);
                              route.alt = makeSingleSide ("tame.pull", 45);
                          }
                      });
        // Brings the slot table in line with the edited routing, so that the claims fetched below
        // carry the new categories and captions.
        shown.curvePanel().slotClaims().resyncSlotTable();
        // Closes the setup as a step of its own; otherwise the routing edit could end up in the
        // first step that the loop counts.
        processor->history().commitUndoTransaction ("Set up");

        struct Row
        {
            int pad;            // 0-3, 4 the TAME claim
            bool commitsOnMove; // outside a gesture
            const char* step;
        };
        const Row rows[]{ { 4, false, "Tame curve" }, { 2, false, "Edit pad" }, { 0, true, "Transform curve" } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.step);
            // TAME has a getter of its own and is no warp pad index, so the value 4 must never
            // reach getWarpPadClaim here.
            const auto& claim = row.pad == 4 ? shown.curvePanel().slotClaims().getTameClaim()
                                             : shown.curvePanel().slotClaims().getWarpPadClaim (row.pad);
            // The callbacks are called directly below, so an unset one has to end the test first.
            ASSERT_TRUE (claim.onMainMoved);
            ASSERT_TRUE (claim.onGestureBegin);
            ASSERT_TRUE (claim.onGestureEnd);
            const int before = stepCount (*processor);
            claim.onGestureBegin();
            EXPECT_TRUE (shown.curvePanel().slotClaims().isPadDragging());
            // A changed stage knob makes each commit leave a step that carries the commit's name.
            nudgeDrive (*processor, s);
            claim.onMainMoved (0.8f, 0.7f);
            claim.onMainMoved (0.3f, 0.9f);
            EXPECT_EQ (stepCount (*processor), before) << "a drag is one step, made at its end";
            // A fresh change right before the end makes sure that the closing commit has something
            // to record, whatever the two moves did to the slot.
            nudgeDrive (*processor, s);
            claim.onGestureEnd();
            EXPECT_FALSE (shown.curvePanel().slotClaims().isPadDragging());
            EXPECT_EQ (lastStep (*processor), row.step);
            // Two nudges, two moves and one gesture end add up to exactly one step.
            EXPECT_EQ (stepCount (*processor), before + 1);

            // A move outside a gesture (a key nudge) is a step of its own when it changes the curve.
            const int after = stepCount (*processor);
            // With this change pending, any commit would show up as a new step. An unchanged count
            // for pads 4 and 2 therefore proves that the move did not commit at all, not merely
            // that it had nothing to store.
            nudgeDrive (*processor, s);
            claim.onMainMoved (0.6f, 0.2f);
            if (row.commitsOnMove)
                EXPECT_EQ (lastStep (*processor), row.step);
            else
                EXPECT_EQ (stepCount (*processor), after) << "a move that leaves the curve records nothing";
        }
    }

    // Exercises the bridge between a slot and its algorithm page: which controls count as switches
    // or sliders, what a toggle records, and what happens with a foreign instance, an unknown
    // algorithm or a control index out of range.
    TEST_F (SlotClaims, AToggleChipAlwaysRecordsWarpCurve)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 0)
                              route.main = pairSide ("xform.stretch", 41, "warp.sync", 42);
                      });
        shown.curvePanel().slotClaims().resyncSlotTable();
        const auto* entry = shown.curvePanel().slotClaims().slotEntry (0);
        ASSERT_NE (entry, nullptr);
        // Index 1 is the second instance pairSide adds, here warp.sync with uid 42.
        const auto& sync = entry->main.instances[1];
        const auto bridge =
            shown.curvePanel().slotClaims().slotClaimBridge (0, ui::SlotClaims::editCategoryOf (*entry));
        constexpr int fold = 3; // warp.sync's FOLD switch
        // A control is offered as a switch or as a slider, never both: control 3 is a switch,
        // control 0 a slider, and index 9 is not a switch because the algorithm has no such
        // control.
        ASSERT_TRUE (bridge.showSwitch (sync, fold));
        EXPECT_FALSE (bridge.showSlider (sync, fold));
        EXPECT_TRUE (bridge.showSlider (sync, 0));
        EXPECT_FALSE (bridge.showSwitch (sync, 0));
        EXPECT_FALSE (bridge.showSwitch (sync, 9)) << "no such control";
        EXPECT_FALSE (bridge.isOn (sync, fold));

        bridge.setOn (sync, fold, true);
        // The slot's own caption would be "Transform curve", as xform.stretch comes first. The
        // toggle ignores it and uses a fixed name.
        EXPECT_EQ (lastStep (*processor), "Warp curve");
        EXPECT_TRUE (bridge.isOn (sync, fold));
        // A switch is stored as an ordinary control value, with 1 for on.
        EXPECT_EQ (shown.curvePanel().slotClaims().padControlValue (0, sync, fold, false), 1.0f);

        // Whatever the slot's category, the chip's step is the same.
        const auto tameBridge = shown.curvePanel().slotClaims().slotClaimBridge (0, { 0, "Tame curve" });
        // The last step is already called "Warp curve" from the first toggle. Without a
        // differently named step in between, the check after the next toggle would pass even if
        // that toggle recorded nothing. The nudge gives the "Set up" commit something to store.
        nudgeDrive (*processor, s);
        processor->history().commitUndoTransaction ("Set up");
        ASSERT_EQ (lastStep (*processor), "Set up");
        nudgeDrive (*processor, s); // so the chip's commit leaves a step carrying its name
        tameBridge.setOn (sync, fold, false);
        EXPECT_EQ (lastStep (*processor), "Warp curve");
        // Read through the first bridge although the second one wrote it: both work on the same
        // slot and keep no state of their own for the switch.
        EXPECT_FALSE (bridge.isOn (sync, fold));

        // A control that is no switch is left alone.
        const int before = stepCount (*processor);
        bridge.setOn (sync, 0, true);
        EXPECT_EQ (stepCount (*processor), before);

        // The home value is the default from the algorithm's registry entry; an index past its
        // controls, such as 12, gives 0 instead of reading beyond the list.
        EXPECT_EQ (bridge.homeValue (sync, 0), algo::find ("warp.sync")->controls[0].def);
        EXPECT_EQ (bridge.homeValue (sync, 12), 0.0f);

        // An instance the curve lacks sets the control of its algorithm's operation in the chain.
        const auto& range = algo::find ("warp.sync")->controls[0];
        // Three quarters of the way from min to max, so a range of 0 to 1 would give 0.75. The
        // ASSERT below makes sure the control is not there already, as the write would then prove
        // nothing.
        const float target = 0.25f * range.min + 0.75f * range.max;
        ASSERT_NE (shown.curvePanel().slotClaims().padControlValue (0, sync, 0, false), target);
        // Uid 999 is not in the slot, so the write is matched by algorithm id and lands on the
        // warp.sync with uid 42.
        bridge.setValue (makeInstance (999, "warp.sync", 1), 0, target);
        EXPECT_FLOAT_EQ (shown.curvePanel().slotClaims().padControlValue (0, sync, 0, false), target);

        // An id the registry does not know has no controls, so reads answer 0 and off instead of
        // failing.
        auto unknown = makeInstance (7, "no.such", 0);
        EXPECT_EQ (bridge.value (unknown, 0), 0.0f);
        EXPECT_FALSE (bridge.isOn (unknown, 0));
        EXPECT_TRUE (bridge.offered().empty()) << "the page shows no algorithm";
    }

    // Each wheel binding names an instance uid and a control. No modifier uses wheel[0], Alt uses
    // wheel[1] and Ctrl uses wheel[2]; Ctrl wins when both keys are held. Using the wheel also
    // selects the pad.
    TEST_F (SlotClaims, TheWheelPicksCtrlsBindingThenAltsAndTouchesMakeAWarpPadActive)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 2)
                          {
                              route.main = pairSide ("xform.stretch", 41, "xform.skew", 42);
                              route.wheel[0] = { 41, 0, true };
                              route.wheel[1] = { 42, 0, true };
                              route.wheel[2] = { 41, 1, true };
                          }
                      });
        shown.curvePanel().slotClaims().resyncSlotTable();
        const auto* entry = shown.curvePanel().slotClaims().slotEntry (2);
        ASSERT_NE (entry, nullptr);
        // The instances are copied, so the rows can point at them without depending on the table
        // entry while the wheel changes values.
        const auto stretch = entry->main.instances[0];
        const auto skew = entry->main.instances[1];
        auto& pad = shown.padPanel().getWarpPads()[2];
        ASSERT_TRUE (pad.callbacks().onWheel);

        struct Row
        {
            juce::ModifierKeys keys;
            const slot::AlgoInstance* instance;
            int control;
        };
        // Ctrl and Alt together must reach stretch's control 1, which is bound to wheel[2], and
        // not skew's control 0, which Alt alone reaches.
        const Row rows[]{ { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier),
                            &stretch, 1 },
                          { juce::ModifierKeys (juce::ModifierKeys::altModifier), &skew, 0 },
                          { juce::ModifierKeys(), &stretch, 0 } };
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.control);
            // Starts from another pad, so that finding pad 2 selected afterwards can only come
            // from this row's wheel turn.
            shown.getEditorState().setSelectedPad (0);
            // Stands in for the real keyboard state. The keys are captured by value because the
            // reader stays installed on the pad after this pass of the loop ends.
            pad.options().modifierReader = [keys = row.keys] { return keys; };
            // Holds four values in the order stretch 0, stretch 1, skew 0, skew 1; the loop after
            // the wheel turn must walk in the same order for its index to match.
            std::vector<float> before;
            for (const auto* instance : { &stretch, &skew })
                for (int c = 0; c < 2; ++c)
                    before.push_back (shown.curvePanel().slotClaims().padControlValue (2, *instance, c, false));
            juce::MouseWheelDetails wheel{};
            wheel.deltaX = 0.5f; // only horizontal: that one is the step
            EXPECT_TRUE (pad.callbacks().onWheel (wheel));
            size_t i = 0;
            for (const auto* instance : { &stretch, &skew })
                for (int c = 0; c < 2; ++c, ++i)
                {
                    // True for one of the four values in each row: index 1 for Ctrl with Alt, 2
                    // for Alt, 0 without keys. The comparison below thus demands that the bound
                    // control changes and that the other three stay put.
                    const bool bound = instance == row.instance && c == row.control;
                    EXPECT_EQ (shown.curvePanel().slotClaims().padControlValue (2, *instance, c, false) != before[i],
                               bound)
                        << i;
                }
            EXPECT_EQ (shown.getEditorState().selectedPad(), 2);
        }

        // A move of pad 3 or a press on pad 1 makes it the active pad; TAME's moves never do.
        shown.padPanel().getWarpPads()[3].callbacks().onMainMoved (0.2f, 0.2f);
        EXPECT_EQ (shown.getEditorState().selectedPad(), 3);
        auto& first = shown.padPanel().getWarpPads()[1];
        ASSERT_TRUE (first.callbacks().onPress);
        // The callback takes a mouse event, so a scripted left press inside the pad supplies one.
        MouseScript script{ first, { 5.0f, 5.0f }, leftButton };
        EXPECT_FALSE (first.callbacks().onPress (script.press())) << "the control goes on with the press";
        EXPECT_EQ (shown.getEditorState().selectedPad(), 1);
        ASSERT_TRUE (shown.curvePanel().slotClaims().getTameClaim().onMainMoved);
        // Pad 1 was made active by the press just before, so a selection still at 1 shows that
        // TAME's move left it alone.
        shown.curvePanel().slotClaims().getTameClaim().onMainMoved (0.4f, 0.6f);
        EXPECT_EQ (shown.getEditorState().selectedPad(), 1);
    }

    // Follows one claim into the places that use it: its faces and drag config, the pop-up panels,
    // the glyph on the stage panel and the docked control.
    TEST_F (SlotClaims, TameReadsTameAndTuckAndItsMovesReachTheGlyph)
    {
        auto& shown = open();
        shown.curvePanel().slotClaims().resyncSlotTable();
        auto& claim = shown.curvePanel().slotClaims().getTameClaim();
        EXPECT_EQ (claim.title, "tame");
        EXPECT_EQ (claim.mainFace.name, "TAME");
        ASSERT_FALSE (claim.singleFace);
        EXPECT_EQ (claim.altFace.name, "TUCK");
        // Compares addresses: TAME has to share the dock's own config object, so an equal copy
        // would not do. The warp pads carry no config, hence the null check below.
        EXPECT_EQ (claim.config, &shown.dock().getDragConfig (ui::DockedControl::DragConfig::tame));
        EXPECT_EQ (shown.curvePanel().slotClaims().getWarpPadClaim (1).title, "pad2");
        EXPECT_EQ (shown.curvePanel().slotClaims().getWarpPadClaim (1).config, nullptr);
        // Every slot's pad opens the full-size pop-up.
        EXPECT_TRUE (claim.popupMode);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (shown.curvePanel().slotClaims().getWarpPadClaim (i).popupMode) << i;
            EXPECT_TRUE (shown.padPanel().getWarpPads()[(size_t) i].popupSetup().popupMode) << i;
        }

        // The pop-ups show the slot's algorithm page in a quad panel; the faces paint the slot's backdrop.
        for (auto* factory : { &claim.panelFactory, &shown.padPanel().getWarpPads()[2].popupSetup().panelFactory })
        {
            // The loop holds pointers to the factories, so this tests whether the factory itself
            // is set, not the pointer.
            ASSERT_TRUE (*factory);
            const auto panel = (*factory)();
            EXPECT_NE (dynamic_cast<AlgoQuadPanel*> (panel.get()), nullptr);
        }
        EXPECT_TRUE (claim.padBackdrop);
        EXPECT_TRUE (shown.curvePanel().slotClaims().getWarpPadClaim (2).padBackdrop);
        EXPECT_TRUE (shown.padPanel().getWarpPads()[2].callbacks().padBackdrop);

        // The glyph shows the claim's handle, which a move through the claim carries along.
        auto& glyph = shown.stagePanel().glyphs().getTameGlyph();
        // Taken before the move as the reference, since the check only asks that the glyph's
        // values change, not where they end up.
        const auto before = glyph.currentValues();
        claim.onMainMoved (0.9f, 0.1f);
        EXPECT_NE (glyph.currentValues(), before);

        // Installed on the docked control, the claim takes its faces and handles there.
        shown.dock().getDockBroker().install (&claim);
        // The docked title starts with the main face's name "TAME", not with the claim's
        // lower-case title "tame".
        EXPECT_TRUE (shown.dock().getDockedControl().view().title.startsWith ("TAME"));
        const auto at = claim.facePosition (0);
        EXPECT_EQ (shown.dock().getDockedControl().view().sides[0].mainPos, at);
    }

    // Rebuilds the expected text from the same face data the slot yields, so the test pins the
    // layout of the summary and not the wording of the captions.
    TEST_F (SlotClaims, TheSummaryNamesTheAxesTheCustomMarkAndTheWheels)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 0)
                              route.main = makeSingleSide ("xform.stretch", 41);
                          if (route.id == 1)
                          {
                              route.main = pairSide ("xform.stretch", 41, "xform.skew", 42);
                              // This third assign puts skew's control 1 on face 1. That gives the
                              // summary its "Ctrl X" line, which slot 0 with its empty face 1 does
                              // not get.
                              route.main.appendAssign (2, 42, 1);
                              route.main.custom = true;
                              route.wheel[1] = { 42, 0, true };
                              route.wheel[2] = { 41, 99, true }; // no such control: left out
                          }
                      });
        shown.curvePanel().slotClaims().resyncSlotTable();

        const auto* single = shown.curvePanel().slotClaims().slotEntry (0);
        ASSERT_NE (single, nullptr);
        const auto face = slotwin::faceFromSlot (single->main, 2, 0);
        // Joins prefix and caption with a space, but an empty caption stays empty even if there is
        // a prefix. orDash then turns that into "-", so an unassigned axis still shows up in the
        // line.
        const auto label = [] (const juce::String& prefix, const juce::String& caption)
        { return prefix.isNotEmpty() && caption.isNotEmpty() ? prefix + " " + caption : caption; };
        const auto orDash = [] (const juce::String& text) { return text.isEmpty() ? juce::String ("-") : text; };
        EXPECT_EQ (shown.curvePanel().slotClaims().warpPadSummary (0),
                   "X: " + orDash (label (face.xPrefix, face.xCaption)) +
                       "   Y: " + orDash (label (face.yPrefix, face.yCaption)));
        EXPECT_FALSE (shown.curvePanel().slotClaims().warpPadSummary (0).containsChar ('\n'))
            << "an empty face 1 gives one line";

        const auto* custom = shown.curvePanel().slotClaims().slotEntry (1);
        ASSERT_NE (custom, nullptr);
        const auto front = slotwin::faceFromSlot (custom->main, 2, 0);
        const auto back = slotwin::faceFromSlot (custom->main, 2, 1);
        const auto lines = juce::StringArray::fromLines (shown.curvePanel().slotClaims().warpPadSummary (1));
        // One line for each of the two faces and one for the wheels. The binding to control 99
        // adds nothing, so the last line names the Alt wheel alone.
        ASSERT_EQ (lines.size(), 3);
        EXPECT_EQ (lines[0], "X: " + orDash (label (front.xPrefix, front.xCaption)) +
                                 "   Y: " + orDash (label (front.yPrefix, front.yCaption)));
        EXPECT_EQ (lines[1], "Ctrl X: " + orDash (label (back.xPrefix, back.xCaption)) +
                                 "   Ctrl Y: " + orDash (label (back.yPrefix, back.yCaption)) + "   (custom)");
        EXPECT_EQ (lines[2], "Alt-wheel: " + juce::String (algo::find ("xform.skew")->controls[0].name));
        // The pop-up's help text has to be the same summary, so the resync must have refreshed the
        // pad as well as the claims.
        EXPECT_EQ (shown.padPanel().getWarpPads()[1].popupSetup().helpText,
                   shown.curvePanel().slotClaims().warpPadSummary (1));
    }

    // The tooltip depends on the side on show: slot 3 has xform.stretch on its main side and
    // warp.wiggle on the other, so the same pad gives an empty text first and the preview text
    // after the face changes.
    TEST_F (SlotClaims, TheTooltipNamesAMotionWarpOnTheShownSideAndAnAbsentSlotKeepsItsClaim)
    {
        auto& shown = open();
        const int s = shown.getEditorState().editedStage();
        editRoutings (*processor, s,
                      [] (slot::Slot& route)
                      {
                          if (route.id == 3)
                          {
                              route.main = makeSingleSide ("xform.stretch", 41);
                              route.alt = makeSingleSide ("warp.wiggle", 42);
                          }
                      });
        shown.curvePanel().slotClaims().resyncSlotTable();
        auto& pad = shown.padPanel().getWarpPads()[3];
        ASSERT_TRUE (pad.callbacks().tooltipText);
        EXPECT_EQ (pad.callbacks().tooltipText(), "") << "the main side holds no motion warp";
        // Both options are needed to bring up the alt side; the ASSERT on the active face confirms
        // it before the tooltip is read again.
        pad.options().altKey = true;
        pad.options().altForFace = true;
        ASSERT_EQ (pad.activeFace(), 1);
        EXPECT_EQ (pad.callbacks().tooltipText(), ui::tooltipText ("warpPad.preview.tooltip"));
        // Rules out that the check above passed only because both texts were empty.
        EXPECT_NE (pad.callbacks().tooltipText(), "");

        // Pad 2 (warp.sync) shows the preview text on its main side; a slot the table lacks keeps
        // its previous claim.
        EXPECT_EQ (shown.padPanel().getWarpPads()[1].callbacks().tooltipText(),
                   ui::tooltipText ("warpPad.preview.tooltip"));
        const auto title = shown.curvePanel().slotClaims().getWarpPadClaim (0).title;
        ASSERT_EQ (title, "pad1");
        // Index 7 has no entry in the slot table, and both queries answer with an empty string.
        EXPECT_EQ (shown.curvePanel().slotClaims().warpPadTooltip (7), "");
        EXPECT_EQ (shown.curvePanel().slotClaims().warpPadSummary (7), "");
    }
} // namespace
} // namespace shaper::test
