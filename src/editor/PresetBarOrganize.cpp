/*
 * Builds the popup menu that manages the preset folder on disk and carries out what was chosen in
 * it. buildOrganizeMenu walks the folder tree and stores the file or folder and the operation
 * behind each item id in the caller's map; organizePresetEntry takes one such pair and trashes,
 * creates or renames. Renaming and removing end with a check whether the loaded preset was that
 * entry or lay inside it, so that its path, name and button follow the disk. Dialog answers arrive
 * later in callbacks, so these hold copies of the files, and a SafePointer where they touch the
 * bar.
 */
#include "editor/PresetBar.h"
#include "state/LibraryOperations.h"
#include "state/LibraryPaths.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"
#include "state/Trash.h"

#include <algorithm>
#include <set>

namespace shaper::ui
{
namespace
{
    // Each build counts its ids up from here. Zero has to stay unused, because a JUCE popup menu
    // returns it when nothing was chosen.
    constexpr int firstOrganizeId = 10000;

    // The library's own files; the extension is matched as written.
    bool isLibraryFile (const juce::File& file)
    {
        const auto name = file.getFileName();
        // The last dot decides: "Lead.v2.quorvanelgrid" gives ".quorvanelgrid".
        const int dot = name.lastIndexOfChar ('.');
        if (dot < 0)
            return false;
        const auto extension = name.substring (dot);
        return extension == ".quorvanelpreset" || extension == ".quorvanelgrid" || extension == ".quorvanelpart";
    }

    // One level only, since listFolder does the descending itself. The order in which a file
    // system returns entries is not fixed, so they are sorted by path without regard to case.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind)
    {
        auto children = folder.findChildFiles (whatToFind, false, "*", juce::File::FollowSymlinks::yes);
        std::sort (children.begin(), children.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        return children;
    }

    struct OrganizeBuild
    {
        PresetBar::PresetOperationMap& operations;
        int nextId = firstOrganizeId;
        // Real paths of the folders the walk stands in at this moment, from the root down, not of
        // all it has seen.
        std::set<juce::String> openFolders;

        void add (juce::PopupMenu& menu, const juce::String& text, const juce::File& entry, int operation)
        {
            // Stored before the increment below, so that map entry and menu item share one id.
            operations[nextId] = { entry, operation };
            menu.addItem (nextId++, text);
        }

        // A folder link is listed like a folder, but never entered while the walk is inside the
        // folder it leads to.
        void listFolder (juce::PopupMenu& menu, const juce::File& folder)
        {
            // Compared by real path, because the written path of a looping link keeps growing
            // (A/link/link) and would never repeat. A link back to an open folder still gets its
            // three commands, but nothing below them.
            const auto real = presets::realPath (folder).getFullPathName();
            if (!openFolders.insert (real).second)
                return;
            for (const auto& child : sortedChildren (folder, juce::File::findDirectories))
            {
                juce::PopupMenu sub;
                add (sub, "New folder inside...", child, PresetBar::organizeNewFolder);
                add (sub, "Rename folder...", child, PresetBar::organizeRename);
                add (sub, "Move folder to trash", child, PresetBar::organizeTrash);
                sub.addSeparator();
                listFolder (sub, child);
                // Added only once it is filled: addSubMenu takes the menu by value, so later
                // additions to sub would not show.
                menu.addSubMenu (child.getFileName(), sub);
            }
            for (const auto& file : sortedChildren (folder, juce::File::findFiles))
            {
                if (!isLibraryFile (file))
                    continue;
                juce::PopupMenu sub;
                add (sub, "Rename...", file, PresetBar::organizeRename);
                add (sub, "Move to trash", file, PresetBar::organizeTrash);
                menu.addSubMenu (file.getFileNameWithoutExtension(), sub);
            }
            // Taken out on the way back up, so two sibling links to the same folder are both
            // listed in full; only a folder still open blocks.
            openFolders.erase (real);
        }
    };
} // namespace

// The ids start over with each call, so a menu belongs with the map filled by the same call. The
// preset folder itself can only receive a new folder here, not be renamed or trashed, and that
// item is offered even while the folder does not exist.
juce::PopupMenu PresetBar::buildOrganizeMenu (const juce::File& presetFolder, PresetOperationMap& operations)
{
    juce::PopupMenu menu;
    OrganizeBuild build{ operations };
    build.add (menu, "New folder...", presetFolder, organizeNewFolder);
    menu.addSeparator();
    if (presetFolder.isDirectory())
        build.listFolder (menu, presetFolder);
    return menu;
}

void PresetBar::organizePresetEntry (const juce::File& entry, int operation)
{
    const auto root = settings::presetFolder();
    // Trashing happens without a question; the user is asked only when the move to the trash
    // fails.
    if (operation == organizeTrash)
    {
        if (!presets::isInsideByRealPath (entry, root))
            return;
        if (moveToTrash (entry))
        {
            afterPresetRemoval (entry);
            return;
        }
        confirmPermanentDelete (entry, root);
        return;
    }
    // The dialogs keep the root they opened with, whatever the setting says by the time they end.
    juce::Component::SafePointer<PresetBar> self (this);
    if (operation == organizeNewFolder)
    {
        dialogs.open ("New folder", "Name the new folder:", { { "name", "New Folder", {} } }, "CREATE", "CANCEL",
                      [entry, root] (int result, juce::AlertWindow& dialog)
                      {
                          // Works on the disk alone, so it needs no SafePointer and still
                          // completes if the bar has gone. The last argument is true for the
                          // menu's top item, whose entry is the preset folder itself.
                          if (result == 1)
                              presets::createSubfolder (entry, dialog.getTextEditorContents ("name"), entry == root);
                      });
        return;
    }
    if (operation == organizeRename)
    {
        // A folder's name is shown whole, since a dot in it starts no extension: "Bass v1.2" would
        // otherwise appear as "Bass v1".
        const auto shown = entry.isDirectory() ? entry.getFileName() : entry.getFileNameWithoutExtension();
        dialogs.open ("Rename", "New name:", { { "name", shown, {} } }, "RENAME", "CANCEL",
                      [self, entry, root] (int result, juce::AlertWindow& dialog)
                      {
                          if (result != 1 || self == nullptr)
                              return;
                          self->finishRename (entry,
                                              presets::renameItem (entry, dialog.getTextEditorContents ("name"), root));
                      });
    }
}

// entry is the path before the rename and renamed the one after it; an empty File means nothing
// was renamed, so nothing is updated.
void PresetBar::finishRename (const juce::File& entry, const juce::File& renamed)
{
    if (renamed == juce::File())
        return;
    // Done for any renamed file, loaded or not; folders skip it.
    if (renamed.existsAsFile())
        presets::renameInMeta (renamed, renamed.getFileNameWithoutExtension());
    if (currentPresetPath.isEmpty() || !presets::isSameOrInside (entry, juce::File (currentPresetPath)))
        return;
    // The loaded preset may lie deeper than the renamed entry: when folder Bass becomes Low,
    // Bass/Sub.quorvanelpreset has to be tracked as Low/Sub.quorvanelpreset.
    const auto moved = presets::rebasePath (juce::File (currentPresetPath), entry, renamed);
    currentPresetPath = moved.getFullPathName();
    currentPresetName = moved.getFileNameWithoutExtension();
    refreshPresetButton();
}

void PresetBar::confirmPermanentDelete (const juce::File& entry, const juce::File& root)
{
    juce::Component::SafePointer<PresetBar> self (this);
    auto* dialog = dialogs.open (
        "Delete permanently?",
        "\"" + entry.getFileName() + "\" cannot be moved to the trash. Delete it permanently? This cannot be undone.",
        {}, "DELETE", "CANCEL",
        [self, entry, root] (int result, juce::AlertWindow&)
        {
            // Checked again on the answer, because the disk may have changed while the dialog was
            // open.
            if (result != 1 || self == nullptr || !presets::isInsideByRealPath (entry, root))
                return;
            // A link goes as the link itself: nothing it leads to is touched.
            const bool removed = entry.isSymbolicLink() ? entry.deleteFile() : entry.deleteRecursively (false);
            if (removed)
                self->afterPresetRemoval (entry);
        });
    // Deleting for good is never the Return key's answer.
    if (dialog == nullptr)
        return;
    // The buttons exist only after the dialog has opened, and are found by their text, so "DELETE"
    // must match the label passed above.
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "DELETE")
            button->clearShortcuts();
}

// Also applies when a removed folder held the loaded preset. An empty path means no file is being
// tracked, so there is nothing to forget.
void PresetBar::afterPresetRemoval (const juce::File& removed)
{
    if (currentPresetPath.isEmpty() || !presets::isSameOrInside (removed, juce::File (currentPresetPath)))
        return;
    currentPresetName.clear();
    currentPresetPath.clear();
    refreshPresetButton();
}

} // namespace shaper::ui
