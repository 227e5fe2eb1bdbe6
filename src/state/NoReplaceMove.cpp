#include "state/NoReplaceMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shaper
{

std::function<void()> beforeNoReplaceMove;

namespace
{
    // Where the flag is refused, a file is linked at the target (link never replaces) and then
    // unlinked from its old name. A folder cannot be linked; rename still refuses a target that is
    // a file or a folder with content, so only an empty folder appearing in that instant could be
    // replaced.
    bool moveByLink (const char* from, const char* to)
    {
        struct stat info
        {
        };
        if (::lstat (from, &info) != 0)
            return false;

        if (S_ISDIR (info.st_mode))
        {
            struct stat existing
            {
            };
            return ::lstat (to, &existing) != 0 && errno == ENOENT && ::rename (from, to) == 0;
        }

        if (::link (from, to) != 0)
            return false;
        if (::unlink (from) != 0)
        {
            ::unlink (to);
            return false;
        }
        return true;
    }
} // namespace

bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto fromPath = from.getFullPathName();
    const auto toPath = to.getFullPathName();
    if (fromPath.isEmpty() || toPath.isEmpty())
        return false;

    if (beforeNoReplaceMove)
        beforeNoReplaceMove();

    if (::renameat2 (AT_FDCWD, fromPath.toRawUTF8(), AT_FDCWD, toPath.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    return moveByLink (fromPath.toRawUTF8(), toPath.toRawUTF8());
}

} // namespace shaper
