#include "state/LibraryOperations.h"

#include "state/FileNames.h"
#include "state/LibraryPaths.h"
#include "state/NoReplaceMove.h"

#include <sys/stat.h>

namespace shaper::presets
{
namespace
{
    bool anythingAt (const juce::File& path)
    {
        struct stat info
        {
        };
        return ::lstat (path.getFullPathName().toRawUTF8(), &info) == 0; // links count, dangling or not
    }

    bool sameItem (const juce::File& a, const juce::File& b)
    {
        struct stat first
        {
        }, second{};
        return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 &&
               ::stat (b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    }

    // A name that differs only in letter case on a file system that ignores case: the item is
    // moved to a free temporary sibling and from there to its new name, and back when that fails.
    juce::File renameCaseOnly (const juce::File& item, const juce::File& target)
    {
        const auto temporary = item.getParentDirectory().getNonexistentChildFile (".zemra-rename", ".tmp", false);
        if (!moveWithoutReplacing (item, temporary))
            return {};
        if (moveWithoutReplacing (temporary, target))
            return target;
        moveWithoutReplacing (temporary, item);
        return {};
    }
} // namespace

juce::File createSubfolder (const juce::File& parent, const juce::String& typedName, bool createParent)
{
    const auto name = sanitizeFileName (typedName.trim(), {});
    if (name.isEmpty())
        return {};

    if (!parent.isDirectory())
    {
        if (!createParent || !parent.createDirectory().wasOk())
            return {};
    }

    const auto target = parent.getChildFile (name);
    if (anythingAt (target))
        return {};
    // mkdir itself refuses an existing path, so a folder that appears after the check is kept.
    if (::mkdir (target.getFullPathName().toRawUTF8(), 0777) != 0)
        return {};
    return target;
}

juce::File renameItem (const juce::File& item, const juce::String& typedName, const juce::File& libraryRoot)
{
    if (!isInsideByRealPath (item, libraryRoot))
        return {};

    const auto name = sanitizeFileName (typedName.trim(), {});
    if (name.isEmpty())
        return {};

    const auto leaf = item.isDirectory() ? name : name + item.getFileExtension();
    const auto target = item.getParentDirectory().getChildFile (leaf);
    const auto itemPath = item.getFullPathName();
    const auto targetPath = target.getFullPathName();
    if (targetPath == itemPath)
        return item;

    if (targetPath.equalsIgnoreCase (itemPath) && sameItem (item, target))
        return renameCaseOnly (item, target);

    if (anythingAt (target))
        return {};
    return moveWithoutReplacing (item, target) ? target : juce::File();
}

} // namespace shaper::presets
