/*
 * Moves an item into the trash in two steps: a record is created under a candidate name in "info",
 * then the item is renamed into "files" under that same name. The record comes first because its
 * exclusive creation claims the name. If the rename fails, the record is removed again, and the
 * next candidate is tried only when the name turned out to be taken.
 */
#include "state/Trash.h"

#include "state/NoReplaceMove.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shaper
{

namespace
{
    constexpr int maxNameTries = 10000;

    bool makeFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;
        // The trash holds other people's deleted files on shared machines: only its owner may look in.
        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
    }

    bool exists (const juce::File& item)
    {
        struct stat info
        {
        };
        // lstat looks at a link itself, so a link whose target is gone still counts as existing.
        return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0;
    }

    /** The n-th candidate name: the item's own, then "stem.n.ext" (a folder's whole name takes the number). */
    juce::String candidateName (const juce::File& item, bool isFolder, int n)
    {
        const auto name = item.getFileName();
        if (n == 1)
            return name;
        // For n = 2, "a.tar.gz" becomes "a.tar.2.gz", while a folder "v1.5" becomes "v1.5.2".
        if (isFolder || !item.getFileExtension().isNotEmpty())
            return name + "." + juce::String (n);
        return item.getFileNameWithoutExtension() + "." + juce::String (n) + item.getFileExtension();
    }

    bool writeAll (int fd, const juce::String& text)
    {
        const char* data = text.toRawUTF8();
        size_t left = text.getNumBytesAsUTF8();
        while (left > 0)
        {
            const auto written = ::write (fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            // A write may take only part of the data, so the loop goes on from the first unwritten
            // byte.
            data += written;
            left -= (size_t) written;
        }
        return true;
    }
} // namespace

juce::File homeTrashFolder()
{
    const auto* dataHome = ::getenv ("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (dataHome)).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String trashInfoPath (const juce::String& absolutePath)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    juce::String encoded;
    for (const char* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below. A space (0x20)
        // becomes "%20", and a two-byte UTF-8 character becomes two escapes.
        const auto byte = (unsigned char) *p;
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~' ||
                           byte == '/';
        if (plain)
            encoded += (char) byte;
        else
        {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

bool moveToTrash (const juce::File& item)
{
    if (item.getFullPathName().isEmpty() || !exists (item))
        return false;

    const auto trash = homeTrashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (!trash.getParentDirectory().createDirectory() || !makeFolder (trash) || !makeFolder (files) ||
        !makeFolder (info))
        return false;
    // Refuses the trash itself, any folder that contains it and anything already inside it.
    if (item == trash || trash.isAChildOf (item) || item.isAChildOf (trash))
        return false;

    // A link to a folder is named like a file, since the link itself is what moves.
    const bool isFolder = item.isDirectory() && !item.isSymbolicLink();
    const auto record = "[Trash Info]\nPath=" + trashInfoPath (item.getFullPathName()) +
                        "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    for (int n = 1; n <= maxNameTries; ++n)
    {
        const auto name = candidateName (item, isFolder, n);
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = writeAll (fd, record);
        const bool closed = ::close (fd) == 0;
        const auto target = files.getChildFile (name);
        // A file can lie in "files" without a record, so a claimed name still needs this check.
        if (written && closed && !exists (target) && moveWithoutReplacing (item, target))
            return true;

        // Tells a name collision, which is worth another number, from a failure that every other
        // name would meet too.
        const bool taken = exists (target);
        ::unlink (infoFile.getFullPathName().toRawUTF8());
        if (!written || !closed || !taken)
            return false; // another file system, no permission, or the item went away
    }
    return false;
}

} // namespace shaper
