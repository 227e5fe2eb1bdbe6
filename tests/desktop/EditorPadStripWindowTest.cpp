/*
 * Checks the pad strip from the right press that opens its menu to the parts saved and applied
 * through it. Commands go through the editor's own panels, and their effect is read back from the
 * dialogs, the undo history, the part files and the handle positions on display. Dialogs follow
 * one another through the message queue, so a test pumps messages before it looks for the next
 * one. Movement needs time as well: after a drag or an applied part, frames() steps the processor
 * and the editor by hand until the display has caught up. The last fixture takes a curve segment
 * through the same save, change and apply cycle using mouse drags.
 */
#include "DesktopEditor.h"

#include "editor/PadBase.h"

#include "chain/algo/AlgoRegistry.h"
#include "curve/CurveModel.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "parts/WarpValues.h"
#include "state/Slot.h"
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"
#include "ui/AlgoPage.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "ui/help/WhatsNew.h"

namespace shaper::test
{
namespace
{
    // The pad strip below the curve editor, on a real display (the strip is where pads show),
    // with the part library in a fresh preset folder.
    class EditorPadStrip : public DesktopEditor
    {
    protected:
        void beforeOpen() override
        {
            // Tests count on starting without parts: one expects exactly one tame file, another
            // applies the first segment file listed.
            folder = makeFreshTempFolder ("pad-strip");
            settings::setString ("presetFolder", folder.getFullPathName());
            // A returning user: the frames some tests tick show no first-run notice over the editor.
            settings::setBool ("earlyAccessNoticeShown", true);
            settings::setBool ("tourShown", true);
            // Taken from the constant, so a new version number does not bring the notice back into
            // these tests.
            settings::setString ("lastSeenVersion", ui::currentVersion);
        }

        // Queued messages run before the folder is deleted, so one that still uses a part file
        // does not find it gone.
        void afterEditorGone() override
        {
            deliverPosted();
            folder.deleteRecursively();
        }

        int stage() const { return editor->getEditorState().editedStage(); }
        // The number of steps that can be undone; the tests compare it before and after a command.
        int undoSteps() const { return processor->history().undoManager().getUndoDescriptions().size(); }

        /** Whether a right press at the content point opened the menu. */
        bool rightPressOpens (juce::Point<int> at)
        {
            bool opened = false;
            editor->menus().setMenuCapture ([&opened] (const juce::StringArray&) { opened = true; });
            auto& content = editor->getContent();
            // Calls the content's handler directly, without JUCE's search for the component under
            // the mouse. What is tested is the content's own decision about a point in its
            // coordinates.
            content.mouseDown (MouseScript{ content, at.toFloat(), rightButton }.press());
            // The capture refers to the local flag above, so it must be removed before this method
            // returns.
            editor->menus().setMenuCapture (nullptr);
            return opened;
        }

        // Gives the pad's bounds in the content's coordinates, the same space rightPressOpens()
        // takes its point in.
        juce::Rectangle<int> padArea (int pad)
        {
            auto& shown = editor->padPanel().getWarpPads()[(size_t) pad];
            return editor->getContent().getLocalArea (&shown, shown.getLocalBounds());
        }

        struct Item
        {
            int id = 0;
            juce::String text;
            bool enabled = false;
            // Borrowed from the menu, which owns its submenus: an Item must not be followed into
            // sub after its menu is gone.
            const juce::PopupMenu* sub = nullptr;
        };

        // Leaves out separators and section headers and does not descend into submenus, so the
        // result lines up with the entries a user can read at this level.
        static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
        {
            std::vector<Item> items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (const auto& item = it.getItem(); !item.isSeparator && !item.isSectionHeader)
                    items.push_back ({ item.itemID, item.text, item.isEnabled, item.subMenu.get() });
            return items;
        }

        // Matches the whole text and returns the first hit. A missing entry records a failure but
        // does not stop the test: the caller gets id 0, disabled and without a submenu.
        static Item named (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (const auto& item : itemsOf (menu))
                if (item.text == text)
                    return item;
            ADD_FAILURE() << "no item " << text;
            return {};
        }

        /** The four stage randomiser entries as id, text and enabled. */
        static std::vector<std::tuple<int, juce::String, bool>> rollEntries (const juce::PopupMenu& menu)
        {
            std::vector<std::tuple<int, juce::String, bool>> entries;
            const auto roll = named (menu, "Randomize stage");
            EXPECT_TRUE (roll.enabled);
            // sub is null when the entry was not found. The list then stays empty and the caller's
            // comparison fails instead of crashing.
            if (roll.sub != nullptr)
                for (const auto& item : itemsOf (*roll.sub))
                    entries.emplace_back (item.id, item.text, item.enabled);
            return entries;
        }

        /** Moves one warp control of the edited stage's layer A away from its default. */
        void moveAWarpValue()
        {
            for (const auto& entry : parts::listWarpControls (*processor, stage(), 0))
            {
                const auto& control =
                    algo::find (entry.algoId.toRawUTF8())->controls[static_cast<size_t> (entry.control)];
                // A control whose range is a single value cannot be moved, so the search goes on
                // to the next one.
                if (control.max > control.min && entry.uid != 0)
                {
                    // Goes to the maximum, or to the minimum if the default is the maximum. With a
                    // range of 0 to 1, a default of 0.5 moves to 1 and a default of 1 moves to 0,
                    // so the value always leaves its default.
                    processor->model()
                        .curveForEdit (stage(), 0)
                        .setOpControl (entry.uid, entry.control,
                                       control.def == control.max ? control.min : control.max);
                    return;
                }
            }
            ADD_FAILURE() << "no warp control to move";
        }

        // Null when nothing is open, but also when the open dialog is not an AlertWindow.
        juce::AlertWindow* dialog() const
        {
            return dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
        }

        /** A pad's handle moved as a drag of it moves it, then the frames that follow. */
        void dragPad (int pad, float x, float y)
        {
            const auto& claim = editor->curvePanel().slotClaims().getWarpPadClaim (pad);
            // The callbacks run right below, so they have to be set. A failed assertion here
            // leaves just this helper, and the calling test carries on.
            ASSERT_TRUE ((bool) claim.onGestureBegin && (bool) claim.onMainMoved && (bool) claim.onGestureEnd);
            // The move is bracketed by begin and end, as in a real drag, so the claim sees one
            // complete gesture.
            claim.onGestureBegin();
            claim.onMainMoved (x, y);
            claim.onGestureEnd();
            frames (60); // the sound has followed the handle when the musician goes on
        }

        juce::Point<float> padAt (int pad)
        {
            return editor->curvePanel().slotClaims().getWarpPadClaim (pad).facePosition (0);
        }

        /** Frames of the editor, with the processor's tick that the render clock pumps. */
        void frames (int count = 6)
        {
            // Messages posted earlier are delivered first, so the frames below already show their
            // effect.
            deliverPosted();
            for (int frame = 0; frame < count; ++frame)
            {
                // The processor's tick comes before the editor's, so a frame draws the state of
                // its own step. A frame lasts a thirtieth of a second: the default 6 cover 200 ms,
                // and the 60 after a drag cover two seconds.
                editor->getAutomationPump().renderClockTick (1000.0 / 30.0);
                editor->tickFrame (1000.0 / 30.0, nowMs += 1000.0 / 30.0);
            }
        }

        /** Saves the running sound's part of that kind under the name, addressed as the editor does. */
        void savePart (int kind, const juce::String& name, int segment = -1)
        {
            auto target = editor->curvePanel().slotClaims().partAddressFor (kind);
            // The default of -1 keeps the address as the editor built it. For a given segment both
            // fields are set, so the single number and the list agree.
            if (segment >= 0)
            {
                target.segment = segment;
                target.segments = { segment };
            }
            const auto tree = parts::capturePartFromProcessor (*processor, kind, target, name, {});
            ASSERT_TRUE (parts::savePartFile (parts::newPartFile (kind, name), tree, nullptr)) << name;
        }

        static void expectNear (juce::Point<float> actual, juce::Point<float> expected, const char* what)
        {
            // The tolerance of a thousandth allows for a handle that is still settling or was
            // rounded on its way through the file.
            EXPECT_NEAR (actual.x, expected.x, 1.0e-3f) << what;
            EXPECT_NEAR (actual.y, expected.y, 1.0e-3f) << what;
        }

        juce::File folder;
        // The clock handed to tickFrame. It runs on across calls to frames(), so the editor never
        // sees time go backwards.
        double nowMs = 0.0;
    };

    TEST_F (EditorPadStrip, APressOpensTheMenuUpToEightPixelsFromTheShowingPads)
    {
        // The strip's area is made up of the showing pads, so the measurements below need all four
        // visible.
        for (int pad = 0; pad < 4; ++pad)
            ASSERT_TRUE (editor->padPanel().getWarpPads()[(size_t) pad].isShowing()) << pad;
        // The leftmost pad, at its own height.
        auto first = padArea (0);
        // Searches for the leftmost pad rather than trusting pad 0 to be it, because the left
        // margin is measured from the strip's outer edge.
        for (int pad = 1; pad < 4; ++pad)
            if (padArea (pad).getX() < first.getX())
                first = padArea (pad);
        const int y = first.getCentreY();
        // The left edge of a rectangle belongs to it, so with a margin of 8 the column at X - 8 is
        // the first one inside and X - 9 is outside.
        EXPECT_TRUE (rightPressOpens ({ first.getX() - 8, y }));
        EXPECT_FALSE (rightPressOpens ({ first.getX() - 9, y }));
        const auto strip = editor->padPanel().padStripArea();
        // The bottom edge of a rectangle is exclusive. If the strip ended at 460, the margin would
        // take it to 468, making row 467 the last one inside, which is bottom + 7.
        EXPECT_TRUE (rightPressOpens ({ strip.getCentreX(), strip.getBottom() + 7 })) << "the last row inside";
        EXPECT_FALSE (rightPressOpens ({ strip.getCentreX(), strip.getBottom() + 8 }));

        // Two pads showing: the hit area is their union.
        editor->padPanel().getWarpPads()[2].setVisible (false);
        editor->padPanel().getWarpPads()[3].setVisible (false);
        const auto two = padArea (0).getUnion (padArea (1));
        EXPECT_EQ (editor->padPanel().padStripArea(), two);
        const auto hidden = padArea (3);
        // Makes sure the hidden pad lies beyond the margin of the two showing ones; otherwise a
        // press on it could open the menu for a good reason.
        ASSERT_FALSE (two.expanded (8).contains (hidden.getCentre()));
        EXPECT_FALSE (rightPressOpens (hidden.getCentre()));
        EXPECT_TRUE (rightPressOpens (padArea (1).getCentre()));

        for (auto& pad : editor->padPanel().getWarpPads())
            pad.setVisible (false);
        // With no pad left the area must be empty, and the margin must not bring it back to life.
        EXPECT_TRUE (editor->padPanel().padStripArea().isEmpty());
        EXPECT_FALSE (rightPressOpens (first.getCentre())) << "no pad showing: no strip";
    }

    TEST_F (EditorPadStrip, TheMenuOffersBankPartsTheResetTheBankClipboardAndTheStageRandomiser)
    {
        auto menu = editor->padPanel().buildPadStripMenu();
        juce::StringArray top;
        for (const auto& item : itemsOf (menu))
            top.add (item.text);
        // Compares the whole list, so the order of the entries and the absence of others are
        // checked too.
        EXPECT_EQ (top, juce::StringArray ({ "Save warp bank part...", "Apply warp bank part", "Reset all warp values",
                                             "Pad bank", "Randomize stage" }));
        const auto save = named (menu, "Save warp bank part...");
        // Building the menu also files a request in the preset bar under the entry's id. That
        // request decides what a click on the entry will save.
        ASSERT_TRUE (editor->presetBar().getPartMenuRequests().count (save.id) == 1);
        const auto& request = editor->presetBar().getPartMenuRequests().at (save.id);
        EXPECT_EQ (request.kind, parts::warpBank);
        EXPECT_EQ (request.target.stage, stage());
        EXPECT_EQ (request.target.layoutPads, 15u);
        EXPECT_EQ (request.target.valuePads, 15u);
        EXPECT_TRUE (request.target.segments.empty());

        using Entry = std::tuple<int, juce::String, bool>;
        // The ids are written out because the tests also send 700032 as a command; renumbering the
        // entries means changing them here as well.
        EXPECT_EQ (rollEntries (menu), (std::vector<Entry>{ { 700032, "Randomize stage", true },
                                                            { 700033, "Randomize stage + new algorithms", true },
                                                            { 700034, "Back", false },
                                                            { 700035, "Forward", false } }))
            << "no history yet";

        // Three entries with the position at the last: back, not forward.
        const auto target = editor->padPanel().rollTarget (2, 0, stage(), 0);
        auto& randomizer = processor->editorSide().randomizer();
        // Allows up to eight rolls to reach three entries, so the test does not depend on every
        // roll adding one.
        for (int roll = 0; roll < 8 && randomizer.historyInfo (target).count < 3; ++roll)
            ASSERT_TRUE (editor->padPanel().runRollCommand (700032, stage(), 0));
        ASSERT_EQ (randomizer.historyInfo (target).count, 3);
        // The index counts from zero: of three entries, 2 is the last. Two lie behind it and none
        // ahead, which is why Back is on and Forward is off below.
        ASSERT_EQ (randomizer.historyInfo (target).index, 2);
        auto rolled = editor->padPanel().buildPadStripMenu();
        EXPECT_EQ (rollEntries (rolled), (std::vector<Entry>{ { 700032, "Randomize stage", true },
                                                              { 700033, "Randomize stage + new algorithms", true },
                                                              { 700034, "Back", true },
                                                              { 700035, "Forward", false } }));
    }

    TEST_F (EditorPadStrip, WhilePeekingTheRandomiserIsOffButTheResetAndThePartsAreNot)
    {
        // Gives the reset something to do; at the defaults its entry would be off whether or not a
        // stage is peeked.
        moveAWarpValue();
        // Peeks a stage other than the edited one: stage 1 if 0 is being edited, otherwise stage
        // 0.
        editor->peekStage (stage() == 0 ? 1 : 0);
        ASSERT_GE (editor->getEditorState().peekedStage(), 0);
        auto menu = editor->padPanel().buildPadStripMenu();
        for (const auto& [id, text, enabled] : rollEntries (menu))
            EXPECT_FALSE (enabled) << text;
        EXPECT_TRUE (named (menu, "Reset all warp values").enabled);
        EXPECT_TRUE (named (menu, "Save warp bank part...").enabled);
        EXPECT_TRUE (named (menu, "Apply warp bank part").enabled);
    }

    TEST_F (EditorPadStrip, ResetIsOffAtTheDefaultsAndOneStepAfterAnEdit)
    {
        ASSERT_TRUE (parts::warpValuesAreDefault (*processor, stage()));
        auto menu = editor->padPanel().buildPadStripMenu();
        EXPECT_FALSE (named (menu, "Reset all warp values").enabled);
        // Id 1 is the reset. It is sent although the entry is off, to show that the handler itself
        // records nothing at the defaults.
        editor->padPanel().handlePadStripMenuResult (stage(), 1);
        EXPECT_EQ (undoSteps(), 0) << "nothing to reset: no step";

        // Edits the model directly, which adds no undo step; the count of 1 after the reset
        // belongs to the reset alone.
        moveAWarpValue();
        auto moved = editor->padPanel().buildPadStripMenu();
        EXPECT_TRUE (named (moved, "Reset all warp values").enabled);
        editor->padPanel().handlePadStripMenuResult (stage(), 1);
        EXPECT_TRUE (parts::warpValuesAreDefault (*processor, stage()));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Reset warp values");
        EXPECT_EQ (undoSteps(), 1);

        // Other ids go to the pad commands: the stage randomiser records its roll.
        editor->padPanel().handlePadStripMenuResult (stage(), 700032);
        EXPECT_EQ (undoSteps(), 2);
        // JUCE reports 0 when a menu is dismissed without a choice, so this must change nothing.
        editor->padPanel().handlePadStripMenuResult (stage(), 0);
        EXPECT_EQ (undoSteps(), 2);
    }

    TEST_F (EditorPadStrip, WholeBankOpensTheBankNamingDialogButNotOnceTheEditorClosed)
    {
        const struct
        {
            const char* button;
            const char* title;
        } cases[] = { { "WHOLE BANK", "Save warp bank part" }, { "THIS PAD", "Save warp pad part" } };
        for (const auto& c : cases)
        {
            // In the second case the naming dialog of the first is still open, and the question
            // has to take its place.
            editor->padPanel().promptSavePadOrBank (editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
            ASSERT_NE (dialog(), nullptr);
            EXPECT_EQ (dialog()->getName(), "Save");
            EXPECT_EQ (dialog()->getDescription(), "Save this pad, or the whole bank (all four pads)?");
            EXPECT_EQ (dialog()->getNumButtons(), 3);
            dialog()->triggerButtonClick (c.button);
            // Waits for a dialog with another name, because for a moment the question may still be
            // there or nothing may be open.
            ASSERT_TRUE (deliverUntil ([this] { return dialog() != nullptr && dialog()->getName() != "Save"; }))
                << c.button;
            EXPECT_EQ (dialog()->getName(), c.title);
        }

        editor->padPanel().promptSavePadOrBank (editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
        // A SafePointer turns null when its component is deleted, so the test can wait for the
        // window to go without keeping a dangling pointer.
        juce::Component::SafePointer<juce::Component> question (dialog());
        dialog()->triggerButtonClick ("CANCEL");
        ASSERT_TRUE (deliverUntil ([&question] { return question == nullptr; }));
        // One more delivery gives a dialog that was wrongly queued the chance to open before the
        // check.
        deliverPosted();
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr) << "CANCEL saves nothing";

        // Closed between the answer and the naming dialog: nothing opens.
        editor->padPanel().promptSavePadOrBank (editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
        question = dialog();
        dialog()->triggerButtonClick ("WHOLE BANK");
        // Stops as soon as the question is gone. The editor is then destroyed before the naming
        // dialog can be delivered, which is the gap under test.
        ASSERT_TRUE (deliverUntil ([&question] { return question == nullptr; }));
        editor.reset();
        deliverPosted();
        auto& desktop = juce::Desktop::getInstance();
        // The editor can no longer be asked for its dialog, so the top-level windows of the
        // desktop are searched instead.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)), nullptr);
    }

    TEST_F (EditorPadStrip, ThePagesSaveAsksAboutAWarpPadAndNamesATamePartDirectly)
    {
        const auto tame = editor->curvePanel().slotClaims().partAddressFor (parts::tame);
        // Not one of the warp pads, whose indices here run from 0 to 3.
        EXPECT_EQ (tame.pad, 6);
        editor->padPanel().savePartFromPage (parts::tame, tame);
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Save tame part");
        dialog()->getTextEditor ("name")->setText ("Calm");
        dialog()->triggerButtonClick ("SAVE");
        ASSERT_TRUE (deliverUntil ([this] { return dialog() == nullptr; }));
        // Reads the result back from disk, so both the file's place in the library and the kind
        // stored inside it are checked.
        const auto saved = parts::listPartFiles (parts::tame);
        ASSERT_EQ (saved.size(), 1);
        EXPECT_EQ (parts::kindOf (parts::readPartFile (saved[0])), parts::tame);

        editor->padPanel().savePartFromPage (parts::warpPad,
                                             editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Save");
    }

    TEST_F (EditorPadStrip, TheTamePagesSaveButtonNamesATamePartWithoutThePadQuestion)
    {
        // Starts on a pad that neither page stands for. The tame page must leave 2 selected, while
        // the page of slot 1 must change it to 1, so the tame case has to run first.
        editor->getEditorState().setSelectedPad (2);
        const struct
        {
            int slotId;
            const char* title;
            int selected;
        } cases[] = { { slot::Slot::tameId, "Save tame part", 2 }, { 1, "Save", 1 } };
        for (const auto& c : cases)
        {
            auto built = editor->padPanel().algoPages().makeAlgoPage (c.slotId);
            auto* page = dynamic_cast<ui::AlgoPage*> (built.get());
            ASSERT_NE (page, nullptr) << c.slotId;
            ASSERT_TRUE (static_cast<bool> (page->onSavePad)) << c.slotId;
            page->onSavePad();
            EXPECT_EQ (dialog(), nullptr) << "posted, not opened at once";
            // The page's callback posts the dialog, so it appears once messages are delivered.
            ASSERT_TRUE (deliverUntil ([this] { return dialog() != nullptr; })) << c.slotId;
            EXPECT_EQ (dialog()->getName(), c.title) << c.slotId;
            EXPECT_EQ (editor->getEditorState().selectedPad(), c.selected)
                << "a warp pad's page makes its pad the selected one";
            // The dialog is closed and the queue drained before the next case, which begins by
            // expecting no dialog.
            juce::Component::SafePointer<juce::Component> shown (dialog());
            dialog()->triggerButtonClick ("CANCEL");
            ASSERT_TRUE (deliverUntil ([&shown] { return shown == nullptr; }));
            deliverPosted();
        }
    }

    TEST_F (EditorPadStrip, AWarpBankAppliedFromTheStripMenuGivesEveryPadItsSavedHandle)
    {
        const juce::Point<float> saved[]{ { 0.8f, 0.25f }, { 0.3f, 0.9f }, { 0.7f, 0.6f }, { 0.15f, 0.35f } };
        std::array<juce::Point<float>, 4> atSave;
        for (int pad = 0; pad < 4; ++pad)
        {
            dragPad (pad, saved[pad].x, saved[pad].y);
            // Remembers the position the pad really shows after the drag, not the one asked for,
            // so the later comparison is against what was saved.
            atSave[(size_t) pad] = padAt (pad);
        }
        savePart (parts::warpBank, "Four");
        // Mirrors every handle about the centre: pad 0 goes from (0.8, 0.25) to (0.2, 0.75). Its x
        // changes by about 0.6, well over the 0.3 required below, so an apply that did nothing
        // could not pass.
        for (int pad = 0; pad < 4; ++pad)
            dragPad (pad, 1.0f - saved[pad].x, 1.0f - saved[pad].y);
        ASSERT_GT (std::abs (padAt (0).x - atSave[0].x), 0.3f);

        const auto menu = editor->padPanel().buildPadStripMenu();
        const auto apply = named (menu, "Apply warp bank part");
        // sub points into menu, which therefore has to stay alive until the id has been looked up.
        ASSERT_NE (apply.sub, nullptr);
        ASSERT_TRUE (editor->presetBar().handlePartMenuItem (named (*apply.sub, "Four").id));
        ASSERT_NE (dialog(), nullptr);
        dialog()->triggerButtonClick ("APPLY"); // every row ticked, as a fresh pad choice has them
        ASSERT_TRUE (deliverUntil ([this] { return dialog() == nullptr; }));
        frames();
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Warp bank part");
        // The temporary String lives until the end of the statement, so its characters remain
        // valid during the call.
        for (int pad = 0; pad < 4; ++pad)
            expectNear (padAt (pad), atSave[(size_t) pad], juce::String ("pad " + juce::String (pad + 1)).toRawUTF8());
    }

    TEST_F (EditorPadStrip, ASavedPadClickedInThePagesBrowserGivesThePadItsSavedHandle)
    {
        dragPad (0, 0.8f, 0.25f);
        const auto atSave = padAt (0);
        savePart (parts::warpPad, "Lean");
        dragPad (0, 0.2f, 0.75f);
        ASSERT_GT (std::abs (padAt (0).x - atSave.x), 0.3f);

        auto built = editor->padPanel().algoPages().makeAlgoPage (0);
        auto* page = dynamic_cast<ui::AlgoPage*> (built.get());
        ASSERT_NE (page, nullptr);
        page->showBrowser (true);
        int row = -1;
        // Finds the row by its text, since the position of a saved part among the browser's items
        // is not fixed here; row stays -1 if it is missing.
        for (int i = 0; i < (int) page->state().browserItems.size(); ++i)
            if (page->state().browserItems[(size_t) i].text == "Lean")
                row = i;
        ASSERT_GE (row, 0);
        ASSERT_TRUE (page->loadBrowserItem (row)); // what a click on the row runs
        // The page is closed before the frames run, so the handle must return without the page's
        // help.
        built.reset();
        frames();
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Warp pad part");
        expectNear (padAt (0), atSave, "pad 1");
    }

    // A segment bent by a drag of its middle, saved as a part, bent back most of the way and the
    // part applied onto it again: the segment shows and holds the bend it was saved with.
    class EditorSegmentPart : public EditorPadStrip
    {
    protected:
        // Asked for anew at each use, so no reference to the curve is kept across a drag or an
        // applied part.
        model::CurveModel& edited() { return processor->model().curveForEdit (stage(), 0); }

        void bendSavesAndComesBack()
        {
            auto& curveEditor = editor->curvePanel().area().getCurveEditor();
            ASSERT_GE (edited().nodes.size(), 2u);
            // Segment i runs from node i to node i + 1, so the last of n segments' nodes is left
            // out: 2 nodes give segment 0. The check above keeps the index from going negative.
            const int segment = (int) edited().nodes.size() - 2; // the last one, straight so far
            const float middleX = (edited().nodes[(size_t) segment].x + edited().nodes[(size_t) segment + 1].x) / 2.0f;
            const auto bend = [&] (float dy)
            {
                // Starts from the curve as displayed at that x, so the press lands on the line
                // even when an earlier drag has already bent it.
                const auto middle =
                    curveEditor.curveToScreen (middleX, internals (curveEditor).displayedCurveAt (middleX));
                ASSERT_EQ (curveEditor.segmentAt (middle), segment);
                const auto from = editor->getLocalPoint (&curveEditor, middle);
                // The drag goes through the editor's window, so no other component may cover the
                // point where it begins.
                ASSERT_EQ (editor->getComponentAt (from.roundToInt()), &curveEditor);
                // Leaves two seconds between drags, so a press is not taken as a double click with
                // the one before.
                timeMs += 2000;
                const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
                send (from, held);
                // Moves in five equal steps while the button is held: for -60 the offsets are -12,
                // -24, -36, -48 and -60. The send after the loop has no button down and is the
                // release.
                for (int step = 1; step <= 5; ++step)
                    send (from + juce::Point<float> (0.0f, dy * (float) step / 5.0f), held);
                send (from + juce::Point<float> (0.0f, dy), {});
                frames (60);
            };
            // The bend values stored at the segment's first node, as opposed to the shape
            // currently drawn.
            const auto recipe = [&] {
                return std::make_pair (edited().nodes[(size_t) segment].bendS, edited().nodes[(size_t) segment].bendEL);
            };

            bend (-60.0f);
            const auto saved = recipe();
            const float shownAtSave = internals (curveEditor).displayedCurveAt (middleX);
            ASSERT_GT (std::abs (saved.first) + std::abs (saved.second), 0.2f) << "the drag bent the segment";
            savePart (parts::segment, "Arc", segment);
            // Goes back 40 of the 60 pixels, far enough that the part has a visible difference to
            // undo.
            bend (40.0f);
            ASSERT_GT (std::abs (internals (curveEditor).displayedCurveAt (middleX) - shownAtSave), 0.05f)
                << "bent back";

            // Builds the same address as savePart() does for a segment, so the part lands on the
            // segment it came from.
            auto target = editor->curvePanel().slotClaims().partAddressFor (parts::segment);
            target.segments = { segment };
            target.segment = segment;
            editor->presetBar().applyPartFile (parts::listPartFiles (parts::segment)[0], target);
            frames (60);
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Segment part");
            // The stored bend must return as it was saved, while the drawn curve gets a small
            // tolerance because it arrives there over several frames.
            EXPECT_FLOAT_EQ (recipe().first, saved.first);
            EXPECT_FLOAT_EQ (recipe().second, saved.second);
            EXPECT_NEAR (internals (curveEditor).displayedCurveAt (middleX), shownAtSave, 1.0e-4f);
        }
    };

    TEST_F (EditorSegmentPart, OnAPlainStage)
    {
        bendSavesAndComesBack();
    }

    TEST_F (EditorSegmentPart, OnAStageWithSavedFramesWhereTheGhostTakesTheEdits)
    {
        // The numbers count from zero, so cell 1 is index 0 here. It is saved last because the
        // position stays with the latest save.
        for (const int cell : { 3, 0 }) // the position ends on cell 1, which holds a frame
            processor->frames().saveFrameToCell (stage(), cell);
        // The frames were saved through the processor, past the pad panel, so its grid has to be
        // brought up to date.
        editor->padPanel().syncFrameGrid();
        // The two pads have different types, so they are listed as components and cast to the base
        // they share; the reference cast throws if a pad does not have it.
        for (juce::Component* pad : std::initializer_list<juce::Component*>{ &editor->padPanel().getGridPad(),
                                                                             &editor->padPanel().getMorphPad() })
            dynamic_cast<ui::PadBase&> (*pad).setOpacity (-1.0f);
        frames();
        bendSavesAndComesBack();
        // Confirms that the drags and the applied part really took the ghost's path and not that
        // of a plain stage.
        EXPECT_TRUE (processor->frames().hasGhost (stage()));
    }

} // namespace
} // namespace shaper::test
