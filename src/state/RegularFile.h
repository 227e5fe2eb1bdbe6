#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace shaper
{

// A read-only handle on a regular file, for files that come from outside (skins, themes, the
// settings file). JUCE's existsAsFile is also true for FIFOs and devices, and opening a FIFO waits
// for a writer; this handle refuses anything that is not a regular file before and after opening,
// and never blocks. Owned by the caller; any thread, one thread at a time per handle.
class RegularFile
{
public:
    /** Opens the file when it is a regular file; nothing otherwise. */
    static std::optional<RegularFile> open (const juce::File& file);

    /** True when the path names a regular file (links followed); never opens it. */
    static bool isRegular (const juce::File& file);

    /** The whole file when it is a regular file of at most maxBytes; nothing otherwise. */
    static std::optional<juce::MemoryBlock> readWhole (const juce::File& file, std::int64_t maxBytes);

    RegularFile (RegularFile&& other) noexcept;
    RegularFile& operator= (RegularFile&& other) noexcept;
    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;
    ~RegularFile();

    /** The size the file had when it was opened. */
    std::int64_t size() const noexcept { return sizeInBytes; }

    /** Reads up to count bytes at the offset; returns how many were read (0 at the end or on error). */
    std::size_t readAt (std::int64_t offset, void* destination, std::size_t count) const noexcept;

private:
    RegularFile (int descriptor, std::int64_t size) noexcept
        : fd (descriptor)
        , sizeInBytes (size)
    {
    }

    int fd = -1;
    std::int64_t sizeInBytes = 0;
};

} // namespace shaper
