/*
 * Checks the Organize submenu of the preset menu and the file operations behind it against files
 * written into a test library. The listing tests fill the library first and then call build(),
 * which yields a menu together with a map from item id to a pair of target file and operation
 * number. The trash tests reach the operation either by choosing a menu id or by calling
 * organizePresetEntry directly. They then look at the library, the trash folder, the open dialog
 * and the preset bar's current path, which the bar has to keep in step with the files.
 */
#include "PresetLibraryRig.h"

#include "state/PresetFiles.h"

namespace shaper
{
namespace
{
    using Rig = test::PresetLibraryRig;

    class PresetOrganize : public Rig
    {
    protected:
        /** The organising entry at the path inside "Organize", with its file and operation. */
        std::pair<juce::File, int> operationAt (const Built& built, juce::StringArray path)
        {
            // The path arrives by value, so the prefix goes into a local copy and the caller's
            // list stays as it was.
            path.insert (0, "Organize");
            const int id = idAt (built.menu, path);
            const auto found = built.operations->find (id);
            EXPECT_NE (found, built.operations->end()) << path.joinIntoString (" > ");
            // A missing id gives an empty file with operation 0, so the test fails on its
            // comparison instead of reading past the end of the map.
            return found != built.operations->end() ? found->second : std::pair<juce::File, int>{};
        }
    };

    TEST_F (PresetOrganize, AnEmptySubfolderHasItsEntriesButNoListing)
    {
        library().getChildFile ("Empty").createDirectory();
        const auto built = build();

        EXPECT_EQ (describe (subMenu (built.menu, { "Organize" })),
                   juce::StringArray ({ "New folder... [10000]", "-", "Empty >" }));
        EXPECT_EQ (describe (subMenu (built.menu, { "Organize", "Empty" })),
                   juce::StringArray ({ "New folder inside... [10001]", "Rename folder... [10002]",
                                        "Move folder to trash [10003]", "-" }));
        const auto folder = library().getChildFile ("Empty");
        // Ids run in menu order from 10000, and the operation numbers are 2 for a new folder, 0
        // for a rename and 1 for the trash. Both new-folder entries share operation 2 and differ
        // only in the folder they act on.
        EXPECT_EQ (built.operations->at (10000), std::make_pair (library(), 2));
        EXPECT_EQ (built.operations->at (10001), std::make_pair (folder, 2));
        EXPECT_EQ (built.operations->at (10002), std::make_pair (folder, 0));
        EXPECT_EQ (built.operations->at (10003), std::make_pair (folder, 1));
        // The preset listings leave out a folder without presets; only Organize shows it, so that
        // it can still be renamed or removed.
        EXPECT_EQ (findItem (built.menu, { "Empty" }), nullptr);
        EXPECT_EQ (findItem (built.menu, { "By designer", "My presets" }), nullptr);
    }

    TEST_F (PresetOrganize, LibraryFilesAreListedByExactExtension)
    {
        savePreset ("P.quorvanelpreset");
        ASSERT_TRUE (processor->stateCodec().saveGridBankFile (library().getChildFile ("P.quorvanelgrid"), {}));
        library().getChildFile ("Q.QUORVANELPRESET").replaceWithData ("", 0);
        library().getChildFile ("notes.txt").replaceWithText ("x");
        savePreset ("Upper.QUORVANELPRESET");
        const auto built = build();

        // The two P entries are two files with the same base name, one preset and one grid bank.
        // The upper-case extensions and the text file get no entry.
        EXPECT_EQ (describe (subMenu (built.menu, { "Organize" })),
                   juce::StringArray ({ "New folder... [10000]", "-", "P >", "P >" }));
        // The preset lists take the extension in any case.
        EXPECT_NE (findItem (built.menu, { "Upper" }), nullptr);
        EXPECT_EQ (describe (subMenu (built.menu, { "Organize", "P" })),
                   juce::StringArray ({ "Rename... [10001]", "Move to trash [10002]" }));
        juce::StringArray files;
        // Walking the map shows which P comes first: ids 10001 and 10002 belong to the grid bank,
        // 10003 and 10004 to the preset.
        for (const auto& [id, entry] : *built.operations)
            files.add (entry.first.getFileName() + ":" + juce::String (entry.second));
        EXPECT_EQ (files, juce::StringArray ({ "lib:2", "P.quorvanelgrid:0", "P.quorvanelgrid:1", "P.quorvanelpreset:0",
                                               "P.quorvanelpreset:1" }));
    }

    TEST_F (PresetOrganize, TrashingTheCurrentPresetResetsTheCaption)
    {
        const auto file = savePreset ("Sub/Lead.quorvanelpreset");
        makeCurrent (file);
        const auto built = build();
        EXPECT_EQ (operationAt (built, { "Sub", "Lead", "Move to trash" }), std::make_pair (file, 1));

        choose (built, idAt (built.menu, { "Organize", "Sub", "Lead", "Move to trash" }));
        EXPECT_FALSE (file.exists());
        // The trash follows the freedesktop layout: the file itself lies under files, and a record
        // with the added ending .trashinfo lies under info.
        EXPECT_TRUE (trash().getChildFile ("files/Lead.quorvanelpreset").existsAsFile());
        EXPECT_TRUE (trash().getChildFile ("info/Lead.quorvanelpreset.trashinfo").existsAsFile());
        EXPECT_EQ (button ("presetMenuBtn").getButtonText(), "INIT");
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
    }

    TEST_F (PresetOrganize, TrashingAFolderClearsOnlyAPresetInsideIt)
    {
        const auto inside = savePreset ("Sub/Lead.quorvanelpreset");
        // The name starts with the folder's name on purpose. A plain text comparison of the paths
        // would take Subway.quorvanelpreset for something inside Sub and clear the current preset.
        const auto outside = savePreset ("Subway.quorvanelpreset");
        makeCurrent (outside);
        editor->presetBar().organizePresetEntry (library().getChildFile ("Sub"), ui::PresetBar::organizeTrash);
        EXPECT_FALSE (inside.exists());
        EXPECT_EQ (editor->presetBar().getCurrentPresetPath(), outside.getFullPathName());

        // Trashing the current file itself does clear the path, which shows that the earlier
        // result came from the location and not from a path that never changes.
        editor->presetBar().organizePresetEntry (outside, ui::PresetBar::organizeTrash);
        EXPECT_TRUE (editor->presetBar().getCurrentPresetPath().isEmpty());
    }

    TEST_F (PresetOrganize, ALinkLeadingOutOfTheLibraryStays)
    {
        const auto outsideFolder = base.getChildFile ("elsewhere");
        outsideFolder.createDirectory();
        const auto target = outsideFolder.getChildFile ("Far.quorvanelpreset");
        target.replaceWithText ("x");
        const auto link = library().getChildFile ("Far.quorvanelpreset");
        ASSERT_TRUE (target.createSymbolicLink (link, false));
        const auto folderLink = library().getChildFile ("Away");
        ASSERT_TRUE (outsideFolder.createSymbolicLink (folderLink, false));

        // Both links sit inside the library but resolve to places beside it, one to a file and one
        // to a folder; the request is dropped for both.
        for (const auto& entry : { link, folderLink })
            editor->presetBar().organizePresetEntry (entry, ui::PresetBar::organizeTrash);
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (folderLink.isSymbolicLink());
        EXPECT_TRUE (target.existsAsFile());
        // Not even the trash's files folder has been created, so nothing was moved there and put
        // back.
        EXPECT_FALSE (trash().getChildFile ("files").exists());
        EXPECT_EQ (editor->dialogs().getOpenDialog(), nullptr);
    }

} // namespace
} // namespace shaper
