#include "state/CheckedReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shaper
{
namespace
{
    // The new file beside the target is hidden and ends in ".tmp", so no listing takes it for a
    // library file while it is written.
    constexpr int maxNameAttempts = 64;
    constexpr mode_t newFileMode = 0666; // the umask decides, as for any other new file

    bool writeAll (int descriptor, const char* bytes, std::size_t size) noexcept
    {
        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (written == 0)
                return false;
            bytes += written;
            size -= static_cast<std::size_t> (written);
        }
        return true;
    }

    int createBeside (const juce::File& target, juce::String& path)
    {
        const auto folder = target.getParentDirectory();
        juce::Random random;
        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            path = folder.getChildFile (".zemra-save-" + juce::String::toHexString (random.nextInt64()) + ".tmp")
                       .getFullPathName();
            const int descriptor =
                ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newFileMode);
            if (descriptor >= 0 || errno != EEXIST)
                return descriptor;
        }
        return -1;
    }

    void syncFolder (const juce::File& folder) noexcept
    {
        // Makes the rename itself durable; a folder that cannot be opened or synced changes nothing
        // about whether the new content is in place.
        const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            ::fsync (descriptor);
            ::close (descriptor);
        }
    }
} // namespace

bool replaceFileChecked (const juce::File& target, const void* data, std::size_t sizeInBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory() || (data == nullptr && sizeInBytes > 0))
        return false;

    juce::String temporary;
    const int descriptor = createBeside (target, temporary);
    if (descriptor < 0)
        return false;

    bool ok = writeAll (descriptor, static_cast<const char*> (data), sizeInBytes);
    ok = (::fsync (descriptor) == 0) && ok;
    ok = (::close (descriptor) == 0) && ok;
    ok = ok && ::rename (temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
    {
        ::unlink (temporary.toRawUTF8());
        return false;
    }
    syncFolder (target.getParentDirectory());
    return true;
}

bool replaceFileChecked (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return replaceFileChecked (target, bytes.getData(), bytes.getSize());
}

} // namespace shaper
