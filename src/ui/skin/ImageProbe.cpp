/*
 * Finds out the format and pixel size of an image from its headers alone, without decoding it. The
 * two public functions differ only in how they fetch bytes, from an open file or from memory; each
 * wraps that in a ReadAt callback and passes it to probe. That function checks the byte size and
 * signature, then hands over to a PNG chunk walk or a JPEG marker walk, both with a bounded number
 * of steps. Either walk ends in checkedSize, which applies the side limits, or in a refusal with a
 * reason.
 */
#include "ui/skin/ImageProbe.h"

#include "state/RegularFile.h"

#include <algorithm>
#include <cstring>

namespace shaper::ui::skin
{
namespace
{
    // A PNG side is capped before the checks, so a huge IHDR value reads as a plain number.
    constexpr std::uint32_t pngSideCap = 1'000'000;
    constexpr int maxPngChunks = 64;
    constexpr int maxJpegSteps = 256;

    // Reads bytes at an offset from wherever the image lives; returns how many it got.
    using ReadAt = std::function<std::size_t (std::int64_t, void*, std::size_t)>;

    // Takes at most four bytes, most significant first: 00 00 01 00 gives 256.
    std::uint32_t bigEndian (const unsigned char* bytes, int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    ImageProbe refused (const char* reason)
    {
        ImageProbe probe;
        probe.reason = reason;
        return probe;
    }

    // The limit is inclusive: 4096 passes and 4097 is refused. Sides arrive as 64-bit values and
    // are narrowed to int only after the check.
    ImageProbe checkedSize (std::int64_t width, std::int64_t height)
    {
        if (width <= 0 || height <= 0)
            return refused ("empty");
        if (width > maxImageSide || height > maxImageSide)
        {
            ImageProbe probe;
            probe.reason = juce::String (width) + "x" + juce::String (height) + " is over " +
                           juce::String (maxImageSide) + " px a side";
            return probe;
        }
        ImageProbe probe;
        probe.ok = true;
        probe.width = static_cast<int> (width);
        probe.height = static_cast<int> (height);
        return probe;
    }

    ImageProbe probePng (const ReadAt& readAt, std::int64_t size)
    {
        // The first chunk follows the eight signature bytes.
        std::int64_t position = 8;
        bool haveHeader = false;
        std::int64_t width = 0, height = 0;

        for (int chunk = 0; chunk < maxPngChunks; ++chunk)
        {
            if (position >= size)
                break;
            unsigned char head[8] = {};
            const auto got = readAt (position, head, sizeof (head));
            if (got < 8)
                break;
            // Widened to 64 bits so that even the largest 32-bit length can be added to the
            // position without overflow.
            const auto length = static_cast<std::int64_t> (bigEndian (head, 4));
            const char* type = reinterpret_cast<const char*> (head + 4);

            // The first chunk has to be IHDR, whose data opens with width and height. After it the
            // walk only looks for acTL, the mark of an animation, which must come before the image
            // data; so the first IDAT ends the search.
            if (!haveHeader)
            {
                if (std::memcmp (type, "IHDR", 4) != 0)
                    return refused ("no IHDR");
                unsigned char sides[8] = {};
                if (readAt (position + 8, sides, sizeof (sides)) < sizeof (sides))
                    break;
                width = std::min (bigEndian (sides, 4), pngSideCap);
                height = std::min (bigEndian (sides + 4, 4), pngSideCap);
                haveHeader = true;
            }
            else if (std::memcmp (type, "acTL", 4) == 0)
                return refused ("animated PNG");
            else if (std::memcmp (type, "IDAT", 4) == 0)
                break;

            // Steps over the length and type, the data and the checksum. IHDR with 13 data bytes
            // at position 8 leads to 33.
            position += 8 + length + 4;
        }

        // A walk cut short before IHDR was read has no size to report; one cut short later still
        // uses the size it found.
        if (!haveHeader)
            return refused ("truncated");
        return checkedSize (width, height);
    }

    ImageProbe probeJpeg (const ReadAt& readAt, std::int64_t size)
    {
        const auto noFrame = [] { return refused ("no JPEG frame header"); };
        const auto readByte = [&] (std::int64_t& position, unsigned char& byte)
        {
            if (position >= size || readAt (position, &byte, 1) != 1)
                return false;
            ++position;
            return true;
        };

        // Skips the two-byte start marker that probe has already matched.
        std::int64_t position = 2;
        for (int step = 0; step < maxJpegSteps; ++step)
        {
            unsigned char byte = 0;
            if (!readByte (position, byte))
                return noFrame();
            // A byte outside any marker costs one step, so long runs of stray data use up the step
            // limit.
            if (byte != 0xff)
                continue;

            // Any number of 0xFF fill bytes may precede the marker code. Starting at 0xff makes
            // the loop read at least once.
            unsigned char marker = 0xff;
            while (marker == 0xff)
                if (!readByte (position, marker))
                    return noFrame();

            // C4, C8 and CC fall within the frame range but do not start a frame, so they are
            // skipped by length like other segments.
            const bool isFrameHeader =
                marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (isFrameHeader)
            {
                unsigned char sides[4] = {};
                // Skips the two length bytes and the precision byte. Height comes before width: 04
                // 38 07 80 means 1920 by 1080.
                if (readAt (position + 3, sides, sizeof (sides)) < sizeof (sides))
                    return noFrame();
                return checkedSize (bigEndian (sides + 2, 2), bigEndian (sides, 2));
            }

            // 0x00 after 0xFF is a stuffed byte, not a marker: the decoder skips it as garbage, so the
            // probe must too, or a length read here could hide from the probe the frame header the
            // decoder then finds.
            if ((marker >= 0xd0 && marker <= 0xd8) || marker == 0x01 || marker == 0x00)
                continue;

            unsigned char lengthBytes[2] = {};
            if (position >= size || readAt (position, lengthBytes, 2) < 2)
                return noFrame();
            position += 2;
            const auto length = static_cast<std::int64_t> (bigEndian (lengthBytes, 2));
            // The length counts its own two bytes, already passed: 16 skips 14 more. A value of 2
            // or less skips nothing.
            if (length > 2)
                position += length - 2;
        }
        return noFrame();
    }

    ImageProbe probe (const ReadAt& readAt, std::int64_t size)
    {
        // Checked before any read; a file of exactly the limit is still accepted.
        if (size > maxImageFileBytes)
            return refused ("file over 32 MB");

        unsigned char signature[8] = {};
        if (readAt (0, signature, sizeof (signature)) < sizeof (signature))
            return refused ("truncated");

        static const unsigned char pngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        if (std::memcmp (signature, pngSignature, sizeof (pngSignature)) == 0)
            return probePng (readAt, size);
        if (signature[0] == 0xff && signature[1] == 0xd8)
            return probeJpeg (readAt, size);
        return refused ("not a PNG or JPEG");
    }
} // namespace

ImageProbe probeImageHeader (const juce::File& file)
{
    const auto handle = RegularFile::open (file);
    if (!handle)
        return refused ("cannot open");

    // Captures the handle by reference, so the callback must not outlive this function.
    const ReadAt readAt = [&handle] (std::int64_t offset, void* destination, std::size_t count)
    { return handle->readAt (offset, destination, count); };
    return probe (readAt, handle->size());
}

ImageProbe probeImageBytes (const void* data, std::size_t size)
{
    const ReadAt readAt = [data, size] (std::int64_t offset, void* destination, std::size_t count) -> std::size_t
    {
        // Rejecting offsets at or past the end keeps the subtraction below from wrapping. A read
        // across the end is shortened: offset 8 of 10 bytes yields 2, which the callers detect by
        // the count.
        if (offset < 0 || static_cast<std::uint64_t> (offset) >= size)
            return 0;
        const auto available = std::min (count, size - static_cast<std::size_t> (offset));
        std::memcpy (destination, static_cast<const char*> (data) + offset, available);
        return available;
    };
    return probe (readAt, static_cast<std::int64_t> (size));
}

} // namespace shaper::ui::skin
