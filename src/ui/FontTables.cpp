#include "ui/FontTables.h"

#include <cstring>

namespace shaper::ui
{
namespace
{
    // The sfnt layout: a 12-byte offset table (the table count at byte 4), then 16-byte table
    // records (tag, checksum, offset, length).
    constexpr std::size_t offsetTableBytes = 12;
    constexpr std::size_t tableCountOffset = 4;
    constexpr std::size_t tableRecordBytes = 16;
    constexpr std::size_t recordOffsetField = 8;
    constexpr std::size_t recordLengthField = 12;
    // "head": unitsPerEm at byte 18; "hhea": ascender at 4 and descender at 6.
    constexpr std::size_t unitsPerEmField = 18;
    constexpr std::size_t ascenderField = 4;
    constexpr std::size_t descenderField = 6;

    struct Bytes
    {
        const unsigned char* data;
        std::size_t size;

        bool has (std::size_t offset, std::size_t count) const noexcept
        {
            return offset <= size && count <= size - offset;
        }

        std::uint32_t u16 (std::size_t at) const noexcept { return (std::uint32_t (data[at]) << 8) | data[at + 1]; }

        std::uint32_t u32 (std::size_t at) const noexcept { return (u16 (at) << 16) | u16 (at + 2); }

        int s16 (std::size_t at) const noexcept { return int (std::int16_t (std::uint16_t (u16 (at)))); }
    };

    /** The offset of the table with the tag when its whole length lies inside the file and holds at
        least minimumBytes; empty otherwise. */
    std::optional<std::size_t> findTable (const Bytes& file, const char* tag, std::size_t minimumBytes)
    {
        const auto count = std::size_t (file.u16 (tableCountOffset));
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto record = offsetTableBytes + i * tableRecordBytes;
            if (!file.has (record, tableRecordBytes))
                return std::nullopt;
            if (std::memcmp (file.data + record, tag, 4) != 0)
                continue;
            const auto offset = std::size_t (file.u32 (record + recordOffsetField));
            const auto length = std::size_t (file.u32 (record + recordLengthField));
            if (length < minimumBytes || !file.has (offset, length))
                return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }
} // namespace

std::optional<FontLineMetrics> readFontLineMetrics (const void* data, std::size_t sizeInBytes)
{
    if (data == nullptr)
        return std::nullopt;
    const Bytes file{ static_cast<const unsigned char*> (data), sizeInBytes };
    if (!file.has (0, offsetTableBytes))
        return std::nullopt;
    const auto head = findTable (file, "head", unitsPerEmField + 2);
    const auto hhea = findTable (file, "hhea", descenderField + 2);
    if (!head || !hhea)
        return std::nullopt;

    FontLineMetrics metrics;
    metrics.unitsPerEm = int (file.u16 (*head + unitsPerEmField));
    metrics.ascender = file.s16 (*hhea + ascenderField);
    metrics.descender = file.s16 (*hhea + descenderField);
    if (metrics.unitsPerEm <= 0 || metrics.ascender - metrics.descender <= 0)
        return std::nullopt;
    return metrics;
}

} // namespace shaper::ui
