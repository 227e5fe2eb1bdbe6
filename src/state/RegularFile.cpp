#include "state/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shaper
{

bool RegularFile::isRegular (const juce::File& file)
{
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<RegularFile> RegularFile::open (const juce::File& file)
{
    // The stat before opening keeps devices closed (opening some has effects); the non-blocking
    // open and the second check cover a FIFO put in place between the two.
    if (!isRegular (file))
        return std::nullopt;

    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;

    struct stat info
    {
    };
    if (::fstat (descriptor, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        return std::nullopt;
    }
    return RegularFile (descriptor, static_cast<std::int64_t> (info.st_size));
}

std::optional<juce::MemoryBlock> RegularFile::readWhole (const juce::File& file, std::int64_t maxBytes)
{
    auto handle = open (file);
    if (!handle || handle->size() > maxBytes)
        return std::nullopt;

    // Read one byte past the size seen at opening, so a file that grew past the cap meanwhile is
    // refused rather than cut.
    const auto limit = static_cast<std::size_t> (std::min (handle->size(), maxBytes));
    juce::MemoryBlock data (limit + 1);
    std::size_t total = 0;
    while (total < limit + 1)
    {
        const auto got = handle->readAt (static_cast<std::int64_t> (total), static_cast<char*> (data.getData()) + total,
                                         limit + 1 - total);
        if (got == 0)
            break;
        total += got;
    }
    if (total > static_cast<std::size_t> (maxBytes))
        return std::nullopt;

    data.setSize (total);
    return data;
}

RegularFile::RegularFile (RegularFile&& other) noexcept
    : fd (std::exchange (other.fd, -1))
    , sizeInBytes (other.sizeInBytes)
{
}

RegularFile& RegularFile::operator= (RegularFile&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
        sizeInBytes = other.sizeInBytes;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (fd >= 0)
        ::close (fd);
}

std::size_t RegularFile::readAt (std::int64_t offset, void* destination, std::size_t count) const noexcept
{
    if (fd < 0 || offset < 0)
        return 0;

    for (;;)
    {
        const auto got = ::pread (fd, destination, count, static_cast<off_t> (offset));
        if (got >= 0)
            return static_cast<std::size_t> (got);
        if (errno != EINTR)
            return 0;
    }
}

} // namespace shaper
