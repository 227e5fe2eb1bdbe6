#pragma once

#include <juce_core/juce_core.h>

namespace shaper
{

/** The user's trash folder: "Trash" in $XDG_DATA_HOME when that is an absolute path, else in
    ~/.local/share. */
juce::File homeTrashFolder();

/** Moves a file or folder (a link as the link itself) into the home trash so the desktop's trash can
    show and restore it: the item goes to "files" under a free name, with an "info" record holding
    its original path and the deletion time. The name is claimed by creating its record
    exclusively, so two processes never pick the same one. Only a rename is used: an item on another
    file system than the trash is refused (false) and left in place, as is every item the rename
    cannot move; on failure no record is left behind. Any thread. */
bool moveToTrash (const juce::File& item);

/** The record's Path value: the absolute path with every byte but unreserved characters and "/"
    percent-encoded. */
juce::String trashInfoPath (const juce::String& absolutePath);

} // namespace shaper
