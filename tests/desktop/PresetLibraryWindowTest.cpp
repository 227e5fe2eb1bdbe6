/*
 * Drives the preset menu and its dialogs through real alert windows. A test saves presets into the
 * library, chooses a menu entry by its id, answers the window that opens and then looks at the
 * files, the current preset path and the menu button. Answering pumps messages until the dialog is
 * gone, so the checks that follow see the finished action. After folders have changed, the menu is
 * built again before new entries are looked up in it.
 */
#include "editor/PresetLibraryRig.h"
#include "support/MessagePump.h"

#include "state/PresetFiles.h"

#include <sys/stat.h>

namespace shaper
{
namespace
{
    using test::deliverPosted;
    using test::deliverUntil;

    // The preset menu's and the organising entries' dialogs, opened as real windows.
    class PresetLibraryWindow : public test::PresetLibraryRig
    {
    protected:
        // Looks the window up on each call, as every action opens a new one. A missing dialog
        // fails the test but still yields a reference, so the remaining checks run without a null
        // pointer.
        juce::AlertWindow& dialog()
        {
            auto* window = dynamic_cast<juce::AlertWindow*> (editor->dialogs().getOpenDialog());
            EXPECT_NE (window, nullptr);
            if (window != nullptr)
                return *window;
            // A stand-in for a missing dialog, gone with the test (a static one would outlive JUCE).
            if (none == nullptr)
                none = std::make_unique<juce::AlertWindow> (juce::String(), juce::String(),
                                                            juce::MessageBoxIconType::NoIcon);
            return *none;
        }

        std::unique_ptr<juce::AlertWindow> none;

        /** Types the name into the open dialog's "name" field and answers it with the key. */
        void answer (const juce::String& name, int keyCode)
        {
            auto& window = dialog();
            // An empty name leaves the field as the dialog filled it, and lets this serve dialogs
            // that have no such field.
            if (name.isNotEmpty())
                window.getTextEditor ("name")->setText (name);
            // Called through Component, where keyPressed is public.
            EXPECT_TRUE (static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (keyCode)));
            // The dialog is gone only after messages have been delivered, so a check made straight
            // after the key could come too early.
            EXPECT_TRUE (deliverUntil ([this] { return editor->dialogs().getOpenDialog() == nullptr; }));
        }

        // Builds the menu anew, so the ticks are those of the present state.
        juce::StringArray ticks()
        {
            juce::StringArray found;
            collectTicks (build().menu, found);
            return found;
        }
    };

    TEST_F (PresetLibraryWindow, ChoosingAPresetAsksForPadsThenLoadsIt)
    {
        const auto file = savePreset ("Sub/Lead.quorvanelpreset");
        const auto built = build();
        // The preset in "Sub" is listed here by designer; the second half of the test reaches the
        // same file through its folder.
        choose (built, idAt (built.menu, { "By designer", "My presets", "Lead" }));
        EXPECT_EQ (dialog().getName(), "Load preset: Lead");
        // Choosing alone loads nothing; the answer decides.
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());

        answer ({}, juce::KeyPress::returnKey);
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), file.getFullPathName());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "Lead");

        // Without this the path of the first load would remain, and Escape could not be seen to
        // load nothing.
        clearCurrent();
        choose (built, idAt (built.menu, { "Sub", "Lead" }));
        answer ({}, juce::KeyPress::escapeKey);
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());
    }

    TEST_F (PresetLibraryWindow, AnImportStartsInDocumentsAndAsksForPadsWhileSteppingLoadsAtOnce)
    {
        const auto first = savePreset ("Lead.quorvanelpreset");
        const auto second = savePreset ("Pad.quorvanelpreset");
        choose (build(), 21);
        // Asserted, because the next check reads the first element.
        ASSERT_EQ (chooserCalls.size(), 1);
        // The recorded call holds the title, the starting folder and the file pattern, divided by
        // bars.
        EXPECT_EQ (chooserCalls[0],
                   "Load a QUORVANEL preset|" +
                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName() +
                       "|*.quorvanelpreset");
        ASSERT_TRUE (pendingChoice != nullptr);
        // Plays the user's pick in the file chooser.
        pendingChoice (first);
        EXPECT_EQ (dialog().getName(), "Load preset: Lead");
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty()) << "nothing loads before the answer";
        answer ({}, juce::KeyPress::returnKey);
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), first.getFullPathName());

        // One step on from "Lead" is "Pad", and no dialog may open on the way.
        editor->presetBar().stepPreset (1);
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), second.getFullPathName());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "Pad");
    }

    TEST_F (PresetLibraryWindow, RenamingTheCurrentPresetsFolderMovesTheTick)
    {
        const auto file = savePreset ("Old/Lead.quorvanelpreset");
        makeCurrent (file);
        auto built = build();
        choose (built, idAt (built.menu, { "Organize", "Old", "Rename folder..." }));
        EXPECT_EQ (dialog().getName(), "Rename");
        EXPECT_EQ (dialog().getTextEditorContents ("name"), "Old");
        answer ("New", juce::KeyPress::returnKey);

        const auto moved = library().getChildFile ("New/Lead.quorvanelpreset");
        EXPECT_TRUE (moved.existsAsFile());
        // The path has to follow the folder, or the bar would point to a file that is no longer
        // there.
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), moved.getFullPathName());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "Lead");
        built = build();
        EXPECT_TRUE (findItem (built.menu, { "New", "Lead" })->isTicked);
        // Counted over the whole menu, so a tick too many elsewhere would show.
        EXPECT_EQ (ticks().size(), 3);
    }

    TEST_F (PresetLibraryWindow, RenamingTheCurrentPresetRenamesItsMetadata)
    {
        const auto file = savePreset ("Lead.quorvanelpreset");
        makeCurrent (file);
        const auto built = build();
        choose (built, idAt (built.menu, { "Organize", "Lead", "Rename..." }));
        EXPECT_EQ (dialog().getTextEditorContents ("name"), "Lead");
        answer ("Solo", juce::KeyPress::returnKey);

        const auto renamed = library().getChildFile ("Solo.quorvanelpreset");
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "Solo");
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), renamed.getFullPathName());
        // Moving the file is not enough: the name read back from it has to be the new one.
        EXPECT_EQ (presets::readPresetInfo (renamed).name, "Solo");
    }

    TEST_F (PresetLibraryWindow, ANewFolderTakesTheTypedNameAndCancelMakesNone)
    {
        auto built = build();
        choose (built, 10000);
        EXPECT_EQ (dialog().getName(), "New folder");
        EXPECT_EQ (dialog().getTextEditorContents ("name"), "New Folder");
        // The field still holds "New Folder", so a cancel taken for a yes would create just the
        // folder looked for below.
        answer ({}, juce::KeyPress::escapeKey);
        EXPECT_FALSE (library().getChildFile ("New Folder").exists());

        // The cancel changed nothing, so the menu built above still serves.
        choose (built, 10000);
        answer ("Drums", juce::KeyPress::returnKey);
        EXPECT_TRUE (library().getChildFile ("Drums").isDirectory());

        // "Drums" did not exist when the first menu was built.
        built = build();
        choose (built, idAt (built.menu, { "Organize", "Drums", "New folder inside..." }));
        answer ("Kicks", juce::KeyPress::returnKey);
        EXPECT_TRUE (library().getChildFile ("Drums/Kicks").isDirectory());
    }

    // A trash on another file system refuses the move, so the permanent deletion is offered.
    TEST_F (PresetLibraryWindow, WhatTheTrashRefusesIsDeletedOnlyWhenConfirmed)
    {
        const juce::File shm ("/dev/shm");
        struct stat libraryStat
        {
        }, shmStat{};
        // Different device numbers mean different file systems, between which a plain rename
        // fails. Where both are the same, the trash would take the folder and the dialog would not
        // appear.
        if (!shm.isDirectory() || ::stat (library().getFullPathName().toRawUTF8(), &libraryStat) != 0 ||
            ::stat ("/dev/shm", &shmStat) != 0 || libraryStat.st_dev == shmStat.st_dev)
            GTEST_SKIP() << "no second file system for the trash";
        // A unique name keeps runs at the same time out of each other's way.
        const auto otherHome = shm.getChildFile ("quorvanel-trash-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (otherHome.createDirectory());
        ::setenv ("XDG_DATA_HOME", otherHome.getFullPathName().toRawUTF8(), 1);

        const auto file = savePreset ("Gone/Lead.quorvanelpreset");
        makeCurrent (file);
        const auto folder = library().getChildFile ("Gone");
        editor->presetBar().organizePresetEntry (folder, ui::PresetBar::organizeTrash);
        EXPECT_EQ (dialog().getName(), "Delete permanently?");
        // Return must not confirm a permanent deletion; the key goes unused and the dialog stays
        // open for Escape.
        EXPECT_FALSE (static_cast<juce::Component&> (dialog()).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        answer ({}, juce::KeyPress::escapeKey);
        EXPECT_TRUE (file.existsAsFile());

        editor->presetBar().organizePresetEntry (folder, ui::PresetBar::organizeTrash);
        // No key confirms here, so the button is looked up by its text and clicked.
        juce::TextButton* deleteButton = nullptr;
        for (auto* child : dialog().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == "DELETE")
                deleteButton = button;
        ASSERT_NE (deleteButton, nullptr);
        deleteButton->triggerClick();
        // triggerClick only posts the click, so messages have to be delivered before it takes
        // effect.
        EXPECT_TRUE (deliverUntil ([this] { return editor->dialogs().getOpenDialog() == nullptr; }));
        EXPECT_FALSE (folder.exists());
        // The current preset went with its folder, and the button shows it.
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "INIT");
        otherHome.deleteRecursively();
    }

} // namespace
} // namespace shaper
