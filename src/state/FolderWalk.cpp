/*
 * Lists accepted files depth first. regularFiles checks the start folder and passes its path and
 * stat result to Walk::enter, which calls itself for subfolders. One list of results and one set
 * of entered folders serve the whole recursion.
 */
#include "state/FolderWalk.h"

#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace shaper
{
namespace
{
    using FolderKey = std::pair<dev_t, ino_t>;

    struct Walk
    {
        // Held by reference, so the filter has to outlive the Walk; regularFiles keeps its Walk
        // local for that reason.
        const std::function<bool (const juce::String&)>& accept;
        int maxDepth;
        std::set<FolderKey> entered;
        std::vector<juce::File> found;

        void enter (const juce::String& folderPath, const struct stat& folderInfo, int depth)
        {
            // The depth test comes first, so a folder refused as too deep is not recorded and can
            // still be entered later by a shorter path. A maxDepth of 0 lists only the start
            // folder's own files.
            if (depth > maxDepth || !entered.insert ({ folderInfo.st_dev, folderInfo.st_ino }).second)
                return;

            DIR* folder = ::opendir (folderPath.toRawUTF8());
            if (folder == nullptr)
                return;

            // The names are taken first and the folder closed before going deeper, so a deep tree
            // holds one open folder at a time.
            juce::StringArray names;
            while (const auto* entry = ::readdir (folder))
            {
                const auto name = juce::String::fromUTF8 (entry->d_name);
                if (name != "." && name != "..")
                    names.add (name);
            }
            ::closedir (folder);

            for (const auto& name : names)
            {
                // The root folder "/" already ends in a slash; adding another would give paths
                // such as "//name".
                const auto path = folderPath.endsWithChar ('/') ? folderPath + name : folderPath + "/" + name;
                struct stat info
                {
                };
                if (::stat (path.toRawUTF8(), &info) != 0) // links followed; a dangling one is skipped
                    continue;
                // The stat result goes down with the path, as enter takes the device and inode
                // from it. The filter sees the bare name, not the path.
                if (S_ISDIR (info.st_mode))
                    enter (path, info, depth + 1);
                else if (S_ISREG (info.st_mode) && accept (name))
                    found.emplace_back (path);
            }
        }
    };
} // namespace

std::vector<juce::File> FolderWalk::regularFiles (const juce::File& folder,
                                                  const std::function<bool (const juce::String&)>& accept, int maxDepth)
{
    const auto path = folder.getFullPathName();
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || !S_ISDIR (info.st_mode))
        return {};

    Walk walk{ accept, maxDepth, {}, {} };
    walk.enter (path, info, 0);
    // A member of a local is not moved implicitly on return; without std::move the list would be
    // copied.
    return std::move (walk.found);
}

} // namespace shaper
