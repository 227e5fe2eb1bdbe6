#include "state/ValueTreeCheck.h"

#include "state/ValidText.h"

#include <cstdint>

namespace shaper
{

namespace
{
    // Deeper than any state this program writes (a stage part nests twelve trees), shallow enough
    // for the reader's recursion.
    constexpr int maxDepth = 64;

    // Far more trees than the largest state holds; a file of tiny trees would otherwise make the
    // reader build millions of nodes, each many times larger than its bytes.
    constexpr std::uint64_t maxTrees = 1u << 20;

    // The fewest bytes that one child tree, one property and one array item take: a tree a
    // one-letter type with its end and two empty counts, a property a one-letter name with its end
    // and a value-size byte, an item its value-size byte. A declared count must fit in what is left
    // at these sizes, so the reader never reserves for more items than the bytes can hold.
    constexpr std::uint64_t minTreeSize = 2 + 1 + 1;
    constexpr std::uint64_t minPropertySize = 2 + 1;
    constexpr std::uint64_t minItemSize = 1;

    // The type bytes JUCE writes in front of each stored value, and the sizes of the fixed ones
    // (their type byte included).
    enum class ValueMarker : std::uint8_t
    {
        intValue = 1,
        boolTrue = 2,
        boolFalse = 3,
        doubleValue = 4,
        text = 5,
        int64Value = 6,
        array = 7,
        binary = 8,
        undefined = 9
    };
    constexpr int int32ValueSize = 1 + 4;
    constexpr int wideValueSize = 1 + 8;
    constexpr int markerOnlySize = 1;
    constexpr int maxCompressedIntBytes = 4;
    constexpr std::uint8_t negativeCompressedInt = 0x80;

    // Walks the bytes the way juce::ValueTree::readFromStream reads them, refusing at the first
    // place where that reader would run past the end or guess.
    class TreeWalker
    {
    public:
        TreeWalker (const void* data, std::size_t sizeInBytes) noexcept
            : bytes (static_cast<const std::uint8_t*> (data))
            , end (sizeInBytes)
        {
        }

        bool walkWhole() noexcept { return walkTree (0) && position == end; }

    private:
        std::size_t remaining() const noexcept { return end - position; }

        /** Reads a count of items of which each takes at least minSize bytes; refuses one that
            cannot fit. Checked in 64 bits, so a count near 2^31 times a size cannot wrap. */
        bool readCount (int& count, std::uint64_t minSize) noexcept
        {
            if (remaining() < 1)
                return false;
            const std::uint8_t sizeByte = bytes[position++];
            const int numBytes = sizeByte & ~negativeCompressedInt;
            if (numBytes > maxCompressedIntBytes || remaining() < (std::size_t) numBytes)
                return false;

            std::uint32_t value = 0;
            for (int i = 0; i < numBytes; ++i)
                value |= (std::uint32_t) bytes[position++] << (8 * i);

            // Counts and lengths are never negative when written; a negative one is damage.
            if ((sizeByte & negativeCompressedInt) != 0 && value != 0)
                return false;
            if (value > (std::uint32_t) INT32_MAX || (std::uint64_t) value * minSize > (std::uint64_t) remaining())
                return false;
            count = (int) value;
            return true;
        }

        bool skipName() noexcept
        {
            for (std::size_t i = position; i < end; ++i)
                if (bytes[i] == 0)
                {
                    const bool usable = i > position && isValidUtf8 (bytes + position, i - position);
                    position = i + 1;
                    return usable;
                }
            return false;
        }

        /** A text value as JUCE writes one: its UTF-8 bytes and one NUL. Anything else would read
            as a string whose bytes JUCE's own functions walk differently, or as other text than the
            file holds. */
        bool skipText (std::size_t valueEnd) noexcept
        {
            if (valueEnd > end || valueEnd <= position || bytes[valueEnd - 1] != 0 ||
                !isValidUtf8 (bytes + position, valueEnd - 1 - position))
                return false;
            position = valueEnd;
            return true;
        }

        bool walkValue (int depth) noexcept
        {
            int size = 0;
            if (depth > maxDepth || !readCount (size, 1))
                return false;
            if (size == 0)
                return true;

            const std::size_t valueEnd = position + (std::size_t) size;
            switch ((ValueMarker) bytes[position++])
            {
            case ValueMarker::intValue:
                return size == int32ValueSize && skipTo (valueEnd);
            case ValueMarker::int64Value:
            case ValueMarker::doubleValue:
                return size == wideValueSize && skipTo (valueEnd);
            case ValueMarker::boolTrue:
            case ValueMarker::boolFalse:
            case ValueMarker::undefined:
                return size == markerOnlySize;
            case ValueMarker::array:
            {
                int count = 0;
                if (!readCount (count, minItemSize))
                    return false;
                for (int i = 0; i < count; ++i)
                    if (!walkValue (depth + 1) || position > valueEnd)
                        return false;
                return position == valueEnd;
            }
            case ValueMarker::text:
                return skipText (valueEnd);
            case ValueMarker::binary:
            default:
                return skipTo (valueEnd);
            }
        }

        bool skipTo (std::size_t newPosition) noexcept
        {
            if (newPosition > end || newPosition < position)
                return false;
            position = newPosition;
            return true;
        }

        bool walkTree (int depth) noexcept
        {
            int properties = 0;
            if (depth > maxDepth || ++trees > maxTrees || !skipName() || !readCount (properties, minPropertySize))
                return false;
            for (int i = 0; i < properties; ++i)
                if (!skipName() || !walkValue (depth))
                    return false;

            int children = 0;
            if (!readCount (children, minTreeSize))
                return false;
            for (int i = 0; i < children; ++i)
                if (!walkTree (depth + 1))
                    return false;
            return true;
        }

        const std::uint8_t* bytes;
        std::size_t end;
        std::size_t position = 0;
        std::uint64_t trees = 0;
    };
} // namespace

bool isWholeValueTree (const void* data, std::size_t sizeInBytes) noexcept
{
    return data != nullptr && TreeWalker (data, sizeInBytes).walkWhole();
}

} // namespace shaper
