/*
 * Opens the dialogs of a real editor for presets, grid banks, parts, exports and the author name,
 * and checks what confirming or cancelling them leaves in files, settings and the processor. A
 * test usually asks the preset bar for a dialog, fills its fields by name, sends Return or Escape
 * straight to it and waits until it has gone. Settings and the display area are shared outside the
 * fixture, so they are set before the processor and editor are built and reset after both are
 * gone. Results arrive through posted messages, which have to be delivered before the outcome is
 * read. The pad masks kept by the processor carry a choice from one dialog to the next.
 */
#include "editor/ShaperAudioProcessorEditor.h"
#include "parts/PadApply.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/FileNames.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"
#include "state/SlotTree.h"
#include "state/TuneKeys.h"
#include "support/FreshTempFolder.h"
#include "support/MessagePump.h"
#include "ui/DisplayArea.h"
#include "ui/ImportToggles.h"

#include <gtest/gtest.h>

#include <memory>

// JUCE's factory function for the plugin. It is declared outside the namespaces because a
// declaration inside one would name a different function and fail to link.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace shaper::test
{
namespace
{

    // An editor on a real display whose preset folder is a fresh temporary folder.
    class EditorPresetDialogs : public ::testing::Test
    {
    protected:
        // The preset folder is written to the settings before the processor and editor exist, so
        // both are built with it in place. If creating the folder fails, the assertion leaves
        // SetUp early and GoogleTest skips the test body, but TearDown still runs, with both
        // pointers null.
        void SetUp() override
        {
            // Deleting the settings here as well as in TearDown keeps an author or folder left by
            // an interrupted run from changing the defaults the tests expect.
            settings::settingsFile().deleteFile();
            ui::setDisplayAreaForTesting ([] { return juce::Rectangle<int> (0, 0, 1280, 800); });
            base = makeFreshTempFolder ("preset-dialogs");
            folder = base.getChildFile ("Presets");
            ASSERT_TRUE (folder.createDirectory());
            settings::setString ("presetFolder", folder.getFullPathName());
            // The factory hands over a raw pointer that the fixture now owns. The cast is
            // unchecked and relies on the factory making a ShaperAudioProcessor.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            editor = std::make_unique<ShaperAudioProcessorEditor> (*processor);
        }

        void TearDown() override
        {
            // The editor holds a reference to the processor, so it goes first. Messages it left
            // behind are delivered while the processor is still alive, and only then is the
            // processor destroyed.
            editor.reset();
            deliverPosted();
            processor.reset();
            ui::setDisplayAreaForTesting ({});
            settings::settingsFile().deleteFile();
            base.deleteRecursively();
        }

        juce::AlertWindow* dialog() const
        {
            // Gives null both when nothing is open and when the open component is no AlertWindow.
            // Checks that nothing is open therefore ask getOpenDialog() itself.
            return dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
        }

        /** Types into a field of the open dialog. */
        void type (const juce::String& field, const juce::String& text) const
        {
            // A failed assertion here leaves only this helper. The test is marked as failed but
            // its body goes on with the next line.
            ASSERT_NE (dialog(), nullptr);
            auto* editorField = dialog()->getTextEditor (field);
            ASSERT_NE (editorField, nullptr) << field;
            editorField->setText (text);
        }

        /** Presses a key on the open dialog and delivers its result. */
        void press (int key) const
        {
            juce::Component* open = dialog();
            ASSERT_NE (open, nullptr);
            // The dialog may be deleted while messages are delivered. The safe pointer turns null
            // then, so the wait ends on deletion as well as on the dialog being closed or
            // replaced, without touching a dead component.
            juce::Component::SafePointer<juce::Component> shown (open);
            // The key goes straight to the dialog's handler, so the test does not depend on the
            // window having keyboard focus.
            EXPECT_TRUE (open->keyPressed (juce::KeyPress (key)));
            ASSERT_TRUE (deliverUntil ([this, &shown]
                                       { return shown == nullptr || editor->dialogs().getOpenDialog() != shown; }));
        }

        /** The texts of the open dialog's buttons, in the order they were added. */
        juce::StringArray buttonTexts() const
        {
            // Stays empty when no dialog is open, so a comparison with the expected texts fails
            // instead of crashing.
            juce::StringArray texts;
            if (dialog() != nullptr)
                for (auto* child : dialog()->getChildren())
                    if (auto* button = dynamic_cast<juce::TextButton*> (child))
                        texts.add (button->getButtonText());
            return texts;
        }

        juce::String caption() const
        {
            auto* button = dynamic_cast<juce::TextButton*> (ui::tuneComponentForKey ("presetMenuBtn"));
            return button != nullptr ? button->getButtonText() : juce::String ("<no button>");
        }

        juce::Array<juce::File> presetFiles() const
        {
            // Looks only at files directly in the folder. Banks in the Grids sub-folder are left
            // out, and so is a directory that happens to carry the preset extension.
            return folder.findChildFiles (juce::File::findFiles, false, "*.quorvanelpreset");
        }

        juce::File base, folder;
        std::unique_ptr<ShaperAudioProcessor> processor;
        // Declared after the processor it refers to, so that even plain member destruction, which
        // runs in reverse order, removes the editor first.
        std::unique_ptr<ShaperAudioProcessorEditor> editor;
    };

    TEST_F (EditorPresetDialogs, SavingAPresetNamesTheFileSanitisedAndKeepsTheTypedNameInItsMetadata)
    {
        editor->presetBar().promptSavePreset();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Save preset");
        EXPECT_EQ (dialog()->getDescription(), "Name your preset:");
        EXPECT_EQ (dialog()->getTextEditorContents ("name"), "My Preset");
        for (const auto* field : { "author", "pack", "description", "tags" })
            EXPECT_NE (dialog()->getTextEditor (field), nullptr) << field;
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "SAVE", "CANCEL" }));
        EXPECT_EQ (&dialog()->getLookAndFeel(), &editor->getLookAndFeel());

        const juce::String typed ("Bass: one?");
        const auto fileName = presets::sanitizeFileName (typed, {});
        // If sanitising left the name alone, the later checks could not tell the typed name from
        // the file name.
        ASSERT_NE (fileName, typed);
        // The added spaces have to be gone from both the metadata and the file name, which shows
        // that the input is trimmed first.
        type ("name", "  " + typed + "  ");
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        const auto saved = folder.getChildFile (fileName + ".quorvanelpreset");
        ASSERT_TRUE (saved.existsAsFile());
        EXPECT_EQ (presets::readPresetInfo (saved).name, typed);
        // The caption follows the file name, while the metadata above keeps the name as typed.
        EXPECT_EQ (caption(), fileName);
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), saved.getFullPathName());

        // Saved again under the name it now starts with: the same file, replaced.
        editor->presetBar().promptSavePreset();
        EXPECT_EQ (dialog()->getTextEditorContents ("name"), fileName);
        type ("description", "second");
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (presetFiles().size(), 1);
        EXPECT_EQ (presets::readPresetInfo (saved).description, "second");

        // Escape cancels, and a name that sanitises to nothing is no name: nothing written.
        editor->presetBar().promptSavePreset();
        type ("name", "Other");
        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        EXPECT_EQ (presetFiles().size(), 1);
        editor->presetBar().promptSavePreset();
        type ("name", "...");
        press (juce::KeyPress::returnKey);
        // Counts files of any name, so one written under an empty name or another extension would
        // show as well. The one file is the preset saved earlier.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);
        EXPECT_EQ (caption(), fileName);
    }

    TEST_F (EditorPresetDialogs, ASaveThatCannotBeWrittenShowsNothingAndKeepsTheCurrentPreset)
    {
        // A folder where the file would go: the write cannot take its place.
        const auto blocker = folder.getChildFile ("Lost.quorvanelpreset");
        // Creating the inner file also creates the folder around it. Being non-empty, that folder
        // cannot be cleared away by a plain delete to make room for the preset.
        ASSERT_TRUE (blocker.getChildFile ("inside").create());
        editor->presetBar().promptSavePreset();
        type ("name", "Lost");
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        // INIT is the caption while no preset is current, so the failed save must not have put
        // "Lost" in its place.
        EXPECT_EQ (caption(), "INIT");
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());
        EXPECT_TRUE (blocker.getChildFile ("inside").existsAsFile());
    }

    TEST_F (EditorPresetDialogs, ASaveStartsWithTheCurrentPresetsPackOnlyWhileTheDefaultAuthorIsItsOwn)
    {
        editor->presetBar().promptSavePreset();
        // This first save makes "Theirs" by "Other" the current preset, from which the prompts
        // below take their starting texts.
        type ("name", "Theirs");
        type ("author", "Other");
        type ("pack", "Pack P");
        type ("description", "Warm");
        type ("tags", "t1, t2");
        press (juce::KeyPress::returnKey);
        ASSERT_EQ (caption(), "Theirs");

        struct Case
        {
            // The author name held in the settings when the dialog opens. The other two members
            // are the texts expected in its author and pack fields.
            const char* setting;
            const char* author;
            const char* pack;
        };
        // "Me" differs from the preset's "Other", so the pack starts empty. "other" counts as the
        // same author because case is ignored, and the field keeps the spelling of the setting.
        // With an empty setting the preset's own author is offered, so its pack stays too.
        for (const auto c :
             { Case{ "Me", "Me", "" }, Case{ "other", "other", "Pack P" }, Case{ "", "Other", "Pack P" } })
        {
            settings::setString ("presetAuthor", c.setting);
            editor->presetBar().promptSavePreset();
            ASSERT_NE (dialog(), nullptr);
            EXPECT_EQ (dialog()->getTextEditorContents ("author"), c.author) << c.setting;
            EXPECT_EQ (dialog()->getTextEditorContents ("pack"), c.pack) << c.setting;
            EXPECT_EQ (dialog()->getTextEditorContents ("description"), "Warm") << c.setting;
            EXPECT_EQ (dialog()->getTextEditorContents ("tags"), "t1, t2") << c.setting;
            // Cancelling keeps "Theirs" as the current preset, so each case starts from the same
            // one.
            press (juce::KeyPress::escapeKey);
        }
    }

    TEST_F (EditorPresetDialogs, TagsSplitAtCommasOutsideQuotesAndDropEmptyPieces)
    {
        struct Case
        {
            const char* text;
            juce::StringArray tags;
        };
        // In the first case the comma inside the quotes does not split, the quotes stay part of
        // the tag, and the blank piece between two commas is dropped: three tags from four pieces.
        // Spaces around a piece are trimmed.
        for (const auto& c : { Case{ "a, \"b,c\", , d", { "a", "\"b,c\"", "d" } }, Case{ "", {} }, Case{ " , ,", {} },
                               Case{ " solo ", { "solo" } } })
            EXPECT_EQ (ui::PresetBar::splitTags (c.text), c.tags) << c.text;
    }

    TEST_F (EditorPresetDialogs, AGridBankNamedOnlyDotsIsNotWrittenAndANamedOneCarriesTheMorphCells)
    {
        // The bank checked at the end should contain a MORPH child, so a cell is stored before any
        // bank is saved.
        ASSERT_TRUE (processor->morph().storeMorphCell (3));
        const auto grids = folder.getChildFile ("Grids");
        editor->presetBar().promptSaveGrid();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Save grid bank");
        EXPECT_EQ (dialog()->getDescription(), "Name this bank of sixteen:");
        EXPECT_EQ (dialog()->getTextEditorContents ("name"), "My Grid Bank");
        type ("name", "...");
        press (juce::KeyPress::returnKey);
        // This also holds when the Grids folder does not exist, because JUCE finds no files in a
        // missing folder.
        EXPECT_TRUE (grids.findChildFiles (juce::File::findFiles, false).isEmpty());

        editor->presetBar().promptSaveGrid();
        type ("name", "Bank");
        press (juce::KeyPress::returnKey);
        const auto bank = grids.getChildFile ("Bank.quorvanelgrid");
        ASSERT_TRUE (bank.existsAsFile());
        EXPECT_TRUE (presets::readLibraryTree (bank).getChildWithName ("MORPH").isValid());
        EXPECT_EQ (caption(), "INIT") << "a bank is not the current preset";
    }

    TEST_F (EditorPresetDialogs, TheAuthorDialogStoresTheTrimmedNameAndAnEmptyOneRemovesIt)
    {
        editor->presetBar().promptPresetAuthor();
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Preset author name");
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "OK", "CANCEL" }));
        type ("author", "  Ann  ");
        press (juce::KeyPress::returnKey);
        // The fallback "absent" tells a missing entry from one stored as an empty text, which the
        // last check of this test depends on.
        EXPECT_EQ (settings::getString ("presetAuthor", "absent"), "Ann");

        editor->presetBar().promptPresetAuthor();
        EXPECT_EQ (dialog()->getTextEditorContents ("author"), "Ann");
        type ("author", "Zed");
        press (juce::KeyPress::escapeKey);
        EXPECT_EQ (settings::getString ("presetAuthor", "absent"), "Ann");

        editor->presetBar().promptPresetAuthor();
        // Spaces alone trim to nothing, and that removes the entry instead of storing an empty
        // name.
        type ("author", "   ");
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (settings::getString ("presetAuthor", "absent"), "absent");
    }

    TEST_F (EditorPresetDialogs, AnExportTakesThePresetExtensionAndReportsItsOutcome)
    {
        juce::String title, pattern;
        juce::File initial;
        std::function<void (const juce::File&)> done;
        // Takes the place of the file chooser: it records what was asked for and keeps the
        // callback, so no native window opens. The test can then answer the one request three
        // times, with a good path, an unwritable one and a cancel.
        editor->dialogs().setSaveChooser (
            [&] (const juce::String& t, const juce::File& i, const juce::String& p,
                 std::function<void (const juce::File&)> d)
            {
                title = t;
                initial = i;
                pattern = p;
                done = std::move (d);
            });
        editor->presetBar().exportPresetToFile();
        ASSERT_TRUE (done != nullptr);
        EXPECT_EQ (title, "Export a QUORVANEL preset");
        EXPECT_EQ (pattern, "*.quorvanelpreset");
        EXPECT_EQ (initial, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("My Preset.quorvanelpreset"));

        // The foreign extension is replaced, not extended: x.txt becomes x.quorvanelpreset, and
        // the name in the metadata is "x".
        done (base.getChildFile ("x.txt"));
        const auto exported = base.getChildFile ("x.quorvanelpreset");
        EXPECT_TRUE (exported.existsAsFile());
        EXPECT_FALSE (base.getChildFile ("x.txt").exists());
        EXPECT_EQ (presets::readPresetInfo (exported).name, "x");
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Preset exported");
        EXPECT_EQ (dialog()->getDescription(), "x.quorvanelpreset\n\nSaved where you chose.");
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "OK" }));
        EXPECT_EQ (caption(), "INIT") << "an export leaves the current preset";

        // A file stands where the target's parent folder would have to be, so the write fails
        // without any change to access rights.
        const auto blocker = base.getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
        done (blocker.getChildFile ("x.quorvanelpreset"));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Export failed");
        EXPECT_EQ (dialog()->getDescription(), "Couldn't write x.quorvanelpreset. Check that the folder is writable.");

        done (juce::File()); // cancelled: nothing replaces the notice
        EXPECT_EQ (dialog()->getName(), "Export failed");
    }

    TEST_F (EditorPresetDialogs, ASecondDialogDeletesTheFirstWhoseLateResultChangesNothing)
    {
        editor->presetBar().promptPresetAuthor();
        // The safe pointer lets the test see that the first dialog was really deleted, not just
        // hidden.
        juce::Component::SafePointer<juce::Component> first (editor->dialogs().getOpenDialog());
        ASSERT_NE (first, nullptr);
        type ("author", "Late");
        // JUCE delivers a modal result later through the message queue. No messages are delivered
        // before the next prompt, so the second dialog opens while this result is still pending.
        first->exitModalState (1); // confirmed: its result is on its way

        editor->presetBar().promptSavePreset();
        // The first dialog is already gone when the prompt returns, before any message is
        // delivered.
        EXPECT_EQ (first, nullptr);
        auto* second = editor->dialogs().getOpenDialog();
        ASSERT_NE (second, nullptr);
        // Now the pending result would arrive. "Late" must not reach the settings, and the second
        // dialog has to stay open.
        deliverPosted();
        EXPECT_EQ (settings::getString ("presetAuthor", "absent"), "absent");
        EXPECT_EQ (editor->dialogs().getOpenDialog(), second);

        editor->curvePanel().warnFramesBroken (2); // the stale-frames notice replaces no dialog
        deliverPosted();
        EXPECT_EQ (editor->dialogs().getOpenDialog(), second);
        EXPECT_EQ (second->getName(), "Save preset");
    }

    /** The items of a menu with their sub-menus' items after them, as id and text. */
    void collect (const juce::PopupMenu& menu, std::vector<std::pair<int, juce::String>>& items,
                  std::vector<bool>* enabled = nullptr)
    {
        // An item that has a sub-menu is listed as a heading, followed at once by the items found
        // by recursion. When the second list is passed it grows in step with the first, so entry n
        // of both describes the same item.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
            {
                // The heading gets a fixed 0 instead of its own id, because only the entries
                // inside are numbered.
                items.emplace_back (0, item.text);
                if (enabled != nullptr)
                    enabled->push_back (item.isEnabled);
                collect (*item.subMenu, items, enabled);
                continue;
            }
            items.emplace_back (item.itemID, item.text);
            if (enabled != nullptr)
                enabled->push_back (item.isEnabled);
        }
    }

    TEST_F (EditorPresetDialogs, PartEntriesNumberOnFrom800000AndTheirIdsDispatch)
    {
        const auto target = editor->curvePanel().slotClaims().partAddressFor (parts::warpBank);
        // Saved in the order B, A, so a menu that simply kept the order of saving would fail the
        // comparison below.
        for (const auto* name : { "B", "A" })
        {
            const auto part = parts::capturePartFromProcessor (*processor, parts::warpBank, target, name, {});
            ASSERT_TRUE (parts::savePartFile (parts::newPartFile (parts::warpBank, name), part, nullptr));
        }

        // Clearing starts the numbering again at 800000. The two calls after it share one run of
        // ids: the warp bank takes 800000 to 800002 and the curve goes on from 800003.
        editor->presetBar().clearPartMenuItems();
        juce::PopupMenu menu;
        editor->presetBar().addPartsSubmenu (menu, parts::warpBank, target);
        editor->presetBar().addPartsSubmenu (menu, parts::curve,
                                             editor->curvePanel().slotClaims().partAddressFor (parts::curve));
        std::vector<std::pair<int, juce::String>> items;
        std::vector<bool> enabled;
        collect (menu, items, &enabled);
        const std::vector<std::pair<int, juce::String>> expected{ { 800000, "Save warp bank part..." },
                                                                  { 0, "Apply warp bank part" },
                                                                  { 800001, "A" },
                                                                  { 800002, "B" },
                                                                  { 800003, "Save curve part..." },
                                                                  { 0, "Apply curve part" },
                                                                  { 800004, "(no curve parts saved yet)" } };
        EXPECT_EQ (items, expected);
        EXPECT_EQ (enabled, (std::vector<bool>{ true, true, true, true, true, true, false }));
        // Five ids appear in the menu but only 800000 to 800003 have a request behind them. The
        // disabled placeholder uses up 800004 without one.
        EXPECT_EQ (editor->presetBar().getPartMenuRequests().size(), 4u) << "the placeholder takes no entry";
        EXPECT_EQ (editor->presetBar().getPartMenuRequests().at (800001).file.getFileNameWithoutExtension(), "A");

        EXPECT_FALSE (editor->presetBar().handlePartMenuItem (799999));
        // The placeholder's id and one that was never given out are both reported as handled
        // although nothing opens. Only the id below 800000 is refused, which leaves it to other
        // handlers.
        for (const int id : { 800004, 800007 })
        {
            EXPECT_TRUE (editor->presetBar().handlePartMenuItem (id)) << id;
            EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr) << id;
        }

        // After clearing, 800000 is given out again and now stands for saving a warp pad part. An
        // id is valid only for the menu built since the last clear.
        editor->presetBar().clearPartMenuItems();
        juce::PopupMenu padMenu;
        editor->presetBar().addPartsSubmenu (padMenu, parts::warpPad,
                                             editor->curvePanel().slotClaims().partAddressFor (parts::warpPad));
        EXPECT_TRUE (editor->presetBar().handlePartMenuItem (800000));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Save warp pad part");
        EXPECT_EQ (dialog()->getDescription(), "Name this warp pad part:");
        EXPECT_EQ (dialog()->getTextEditorContents ("name"), "My Warp pad");
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "SAVE", "CANCEL" }));
        for (const auto* field : { "author", "pack", "description", "tags" })
        {
            EXPECT_NE (dialog()->getTextEditor (field), nullptr) << field;
        }
        // A blank name is refused when Return is pressed: the dialog closes and no part file
        // appears.
        type ("name", "   ");
        press (juce::KeyPress::returnKey);
        EXPECT_TRUE (parts::listPartFiles (parts::warpPad).isEmpty());

        EXPECT_TRUE (editor->presetBar().handlePartMenuItem (800000));
        type ("name", "Pad one");
        press (juce::KeyPress::returnKey);
        const auto saved = parts::listPartFiles (parts::warpPad);
        ASSERT_EQ (saved.size(), 1);
        EXPECT_EQ (parts::kindOf (parts::readPartFile (saved[0])), parts::warpPad);
    }

    TEST_F (EditorPresetDialogs, ASegmentTargetWithoutSelectionIsTheSegmentUnderThePointer)
    {
        auto& curveEditor = editor->curvePanel().area().getCurveEditor();
        {
            // The lock covers only the change to the curve and is released at the end of this
            // block, before the editor is asked for positions.
            ShaperAudioProcessor::EditLock lock (*processor);
            auto* curve = curveEditor.curveModel();
            ASSERT_NE (curve, nullptr);
            // Four nodes give three segments, so the middle one has neighbours on both sides. Each
            // new x depends on the current count: from two nodes, the additions go in at 0.6 and
            // 0.8.
            while (curve->nodes.size() < 4)
                curve->insertNode (0.2f + 0.2f * (float) curve->nodes.size(), 0.5f);
        }
        // The pointer is only consulted when nothing is selected, so a leftover selection would
        // make the test check something else.
        ASSERT_TRUE (curveEditor.selectedSegments().empty());
        // Nodes count from 0, so nodes 1 and 2 bound segment 1, the second one.
        const float middle = 0.5f * (curveEditor.displayedNodeX (1) + curveEditor.displayedNodeX (2));
        // The pointer over the second segment: the screen point whose curve x is its middle.
        juce::Point<float> pointer;
        // Steps through the pixel columns from the left and stops at the first whose curve x
        // reaches the middle. Going through the editor's own conversion avoids assumptions about
        // its margins or zoom.
        for (int x = 0; x < curveEditor.getWidth(); ++x)
        {
            pointer = { (float) x, curveEditor.getHeight() * 0.5f };
            if (curveEditor.screenToCurve (pointer).x >= middle)
                break;
        }
        // The point is captured by value, so the reader stays valid after this test's local
        // variables are gone.
        editor->curvePanel().area().setCurvePointerReader ([pointer] { return pointer; });
        const auto address = editor->curvePanel().slotClaims().partAddressFor (parts::segment);
        EXPECT_EQ (address.segments, std::vector<int>{ 1 });
        EXPECT_EQ (address.segment, 1);
        EXPECT_EQ (address.stage, editor->getEditorState().editedStage());
        EXPECT_EQ (editor->curvePanel().slotClaims().partAddressFor (parts::tame).pad, 6);
        // The pointer still rests over a segment, yet an address for the whole curve must not
        // carry one.
        EXPECT_TRUE (editor->curvePanel().slotClaims().partAddressFor (parts::curve).segments.empty());

        // An applied part refreshes the pad widgets and leaves the curve editor where it is.
        const auto bounds = curveEditor.getBounds();
        // If the editor sat at the origin, a wrong move to (0, 0) would leave its bounds unchanged
        // and the check at the end would prove nothing.
        ASSERT_NE (bounds.getPosition(), juce::Point<int>()) << "a move to the corner would go unseen";
        const auto target = editor->curvePanel().slotClaims().partAddressFor (parts::curve);
        const auto part = parts::capturePartFromProcessor (*processor, parts::curve, target, "C", {});
        editor->presetBar().applyPartTree (part, target);
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Curve part");
        EXPECT_EQ (curveEditor.getBounds(), bounds);
    }

    TEST_F (EditorPresetDialogs, ThePadDialogStoresTheChosenMasksOnApplyAndNothingOnCancel)
    {
        // Collects one entry per call of the callback, so it shows both the masks passed on and
        // whether the callback ran at all.
        std::vector<std::pair<unsigned, unsigned>> applied;
        editor->presetBar().askImportToggles ("Apply warp bank: A", [&applied] (unsigned layout, unsigned values)
                                              { applied.emplace_back (layout, values); });
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Apply warp bank: A");
        EXPECT_EQ (dialog()->getDescription(), "Which pads to load:");
        EXPECT_EQ (buttonTexts(), juce::StringArray ({ "APPLY", "CANCEL" }));
        auto* toggles = dynamic_cast<ui::ImportToggles*> (dialog()->getCustomComponent (0));
        ASSERT_NE (toggles, nullptr);
        // The size follows from the grid checked below: 100 for the label plus two columns of 80
        // make 260, and four rows of 24 make 96.
        EXPECT_EQ (toggles->getWidth(), 260);
        EXPECT_EQ (toggles->getHeight(), 96);
        for (int row = 0; row < 4; ++row)
        {
            EXPECT_EQ (toggles->rowLabel (row).getText(), "PAD " + juce::String (row + 1));
            EXPECT_EQ (toggles->layoutToggle (row).getButtonText(), "LAYOUT");
            EXPECT_EQ (toggles->valuesToggle (row).getButtonText(), "VALUES");
            EXPECT_EQ (toggles->layoutToggle (row).getBounds(), juce::Rectangle<int> (100, 24 * row, 80, 24));
            EXPECT_EQ (toggles->valuesToggle (row).getBounds(), juce::Rectangle<int> (180, 24 * row, 80, 24));
            EXPECT_TRUE (toggles->layoutToggle (row).getToggleState());
            EXPECT_TRUE (toggles->valuesToggle (row).isVisible());
        }

        // LAYOUT on rows 1 and 3, VALUES on row 1 only.
        for (const int row : { 1, 2, 3 })
            toggles->valuesToggle (row).triggerClick();
        // Rows count from 0 here, so these are PAD 2 and PAD 4. Their VALUES toggles are clicked
        // beforehand, because switching LAYOUT off hides and disables them.
        for (const int row : { 1, 3 })
            toggles->layoutToggle (row).triggerClick();
        // triggerClick() only posts the click, so the toggles change state once the messages are
        // delivered.
        deliverPosted();
        for (const int row : { 1, 3 })
        {
            EXPECT_FALSE (toggles->valuesToggle (row).isVisible()) << row;
            EXPECT_FALSE (toggles->valuesToggle (row).isEnabled()) << row;
        }
        EXPECT_TRUE (toggles->valuesToggle (2).isVisible());
        // Row n is bit n of a mask. LAYOUT on rows 0 and 2 gives 1 + 4 = 5, and VALUES on row 0
        // alone gives 1.
        EXPECT_EQ (toggles->layoutMask(), 5u);
        EXPECT_EQ (toggles->valuesMask(), 1u);
        press (juce::KeyPress::returnKey);
        // The values mask passed on differs from the one the toggles report. A row without LAYOUT
        // gets its VALUES bit whatever its hidden toggle says: 1 for row 0, plus 2 and 8 for rows
        // 1 and 3, makes 11. Row 2 has LAYOUT on and VALUES off, so its bit 4 stays clear.
        EXPECT_EQ (applied, (std::vector<std::pair<unsigned, unsigned>>{ { 5u, 11u } }));
        EXPECT_EQ (processor->lastLayoutPads(), 5u);
        EXPECT_EQ (processor->lastValuePads(), 11u);

        // The next dialog starts from that choice; cancelling it keeps both.
        editor->presetBar().askImportToggles ("Again", [&applied] (unsigned layout, unsigned values)
                                              { applied.emplace_back (layout, values); });
        toggles = dynamic_cast<ui::ImportToggles*> (dialog()->getCustomComponent (0));
        ASSERT_NE (toggles, nullptr);
        EXPECT_EQ (toggles->layoutMask(), 5u);
        EXPECT_EQ (toggles->valuesMask(), 11u);
        // Row 1 has its bit in the values mask 11 but not in the layout mask 5, so its VALUES
        // toggle is ticked and hidden at the same time.
        EXPECT_FALSE (toggles->valuesToggle (1).isVisible());
        toggles->layoutToggle (1).triggerClick();
        deliverPosted();
        EXPECT_TRUE (toggles->valuesToggle (1).isVisible()) << "its VALUES shows ticked again";
        EXPECT_TRUE (toggles->valuesToggle (1).getToggleState());
        press (juce::KeyPress::escapeKey);
        // Still the single entry from the first dialog: Escape closes without running the
        // callback.
        EXPECT_EQ (applied.size(), 1u);
        EXPECT_EQ (processor->lastLayoutPads(), 5u);
        EXPECT_EQ (processor->lastValuePads(), 11u);
    }

    TEST_F (EditorPresetDialogs, AWarpBankFileAsksForItsPadsFirstAndAnUnreadableFileChangesNothing)
    {
        const auto target = editor->curvePanel().slotClaims().partAddressFor (parts::warpBank);
        const auto file = parts::newPartFile (parts::warpBank, "A");
        ASSERT_TRUE (parts::savePartFile (
            file, parts::capturePartFromProcessor (*processor, parts::warpBank, target, "A", {}), nullptr));
        auto& history = processor->history().undoManager();
        // Stores a choice directly, without a dialog, as the starting point for both openings
        // below.
        processor->setLastPadChoice (5u, 11u);

        editor->presetBar().applyPartFileAsking (file, target);
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Apply warp bank: A");
        auto* toggles = dynamic_cast<ui::ImportToggles*> (dialog()->getCustomComponent (0));
        ASSERT_NE (toggles, nullptr);
        EXPECT_EQ (toggles->layoutMask(), 5u) << "the dialog starts from the last choice";
        toggles->layoutToggle (1).triggerClick();
        deliverPosted();
        press (juce::KeyPress::escapeKey);
        // Had the click been taken over, the layout mask would now be 5 + 2 = 7.
        EXPECT_EQ (processor->lastLayoutPads(), 5u) << "cancelled";

        editor->presetBar().applyPartFileAsking (file, target);
        toggles = dynamic_cast<ui::ImportToggles*> (dialog()->getCustomComponent (0));
        ASSERT_NE (toggles, nullptr);
        toggles->layoutToggle (1).triggerClick();
        deliverPosted();
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        EXPECT_EQ (processor->lastLayoutPads(), 7u);
        // Bit 8 is already part of 11, so the expected mask is 11. Rows 0 and 1 contribute 1 and 2
        // through their ticked VALUES, and row 3 contributes 8 because its LAYOUT is off.
        EXPECT_EQ (processor->lastValuePads(), 11u | 8u);

        // Any other kind applies at once; an unreadable file changes nothing and shows nothing.
        const auto junk = base.getChildFile ("junk.quorvanelpart");
        ASSERT_TRUE (junk.replaceWithText ("not a part"));
        // Steps recorded so far are dropped, so canUndo() below answers only for the unreadable
        // file.
        history.clearUndoHistory();
        editor->presetBar().applyPartFileAsking (junk, target);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        EXPECT_FALSE (history.canUndo());
    }

    TEST_F (EditorPresetDialogs, AWarpBankAppliedUnderTheStoredMasksChangesOnlyThePadsTheyLetThrough)
    {
        // A bank whose four pads each carry a mix of their own, so every pad it installs shows.
        auto target = editor->curvePanel().slotClaims().partAddressFor (parts::warpBank);
        auto bank = parts::capturePartFromProcessor (*processor, parts::warpBank, target, "Mixes", {});
        // A ValueTree refers to shared data, so the changes made through the payload show in the
        // bank that is saved afterwards.
        auto payload = bank.getChildWithName ("PAYLOAD").getChild (0);
        for (int pad = 0; pad < 4; ++pad)
        {
            auto routing = slot::readSlot (payload.getChild (pad));
            routing.main.mix = 0.1f * (float) (pad + 1);
            // The old child is removed and the new one goes in at the same index. Pads are told
            // apart by their position, so adding at the end would mix them up.
            payload.removeChild (pad, nullptr);
            payload.addChild (slot::writeSlot (routing), pad, nullptr);
        }
        const auto file = parts::newPartFile (parts::warpBank, "Mixes");
        ASSERT_TRUE (parts::savePartFile (file, bank, nullptr));

        // Reads the mix of each pad's main slot afresh from the processor on each call, so the
        // states before and after an apply can be compared.
        const auto mixes = [this, &target]
        {
            const auto slots = parts::effectiveStageSlots (*processor, target.stage);
            std::vector<float> shown;
            for (int pad = 0; pad < 4; ++pad)
                shown.push_back (slots[(size_t) pad].main.mix);
            return shown;
        };
        const auto before = mixes();
        // A pad that already had its bank value could not show whether the apply had reached it,
        // so each one has to differ beforehand.
        for (int pad = 0; pad < 4; ++pad)
            ASSERT_NE (before[(size_t) pad], 0.1f * (float) (pad + 1)) << pad;

        // The dialog offers the stored choice, LAYOUT on pads 1 and 3; APPLY takes it as it is.
        processor->setLastPadChoice (5u, 11u);
        editor->presetBar().applyPartFileAsking (file, target);
        ASSERT_NE (dialog(), nullptr);
        press (juce::KeyPress::returnKey);
        const auto after = mixes();
        // The mix follows the LAYOUT mask here. Mask 5 lets pads 1 and 3 through, and pad 3 takes
        // 0.3 although its bit 4 is missing from the values mask 11. Pads 2 and 4 have their bits
        // in that mask and still keep their mix.
        EXPECT_FLOAT_EQ (after[0], 0.1f);
        EXPECT_FLOAT_EQ (after[2], 0.3f);
        EXPECT_EQ (after[1], before[1]) << "pad 2 is left as it was";
        EXPECT_EQ (after[3], before[3]) << "pad 4 is left as it was";
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Apply Warp bank part");

        // A second apply with every pad ticked brings the other two as well.
        processor->setLastPadChoice (15u, 15u);
        editor->presetBar().applyPartFileAsking (file, target);
        press (juce::KeyPress::returnKey);
        const auto all = mixes();
        for (int pad = 0; pad < 4; ++pad)
            EXPECT_FLOAT_EQ (all[(size_t) pad], 0.1f * (float) (pad + 1)) << pad;
    }
} // namespace
} // namespace shaper::test
