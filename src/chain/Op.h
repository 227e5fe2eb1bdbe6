#pragma once

#include <cstdint>
#include <cstring>

namespace shaper::chain
{

// One algorithm operation of a curve's chain: which algorithm, where it sits (a pad, a segment
// between two nodes, or nowhere in particular) and its stored control values. A plain value type;
// ops are built on the message thread and read, inside immutable chains, from any thread.
struct Op
{
    static constexpr int idLength = 28;
    static constexpr int controlCount = 8;
    static constexpr std::uint8_t noPad = 255;

    // The window a pad lane sweeps for one control, as fractions of the control's range.
    struct Range
    {
        float lo = 0.0f;
        float hi = 1.0f;
        std::uint8_t mode = 0;
        bool enabled = false;
    };

    std::uint32_t uid = 0;
    char algoId[idLength]{};
    std::uint8_t padSlot = noPad;
    std::uint8_t laneMask = 0;
    std::int8_t laneRank[8]{ -1, -1, -1, -1, -1, -1, -1, -1 };
    std::int32_t instanceId = 0;
    float values[controlCount]{};
    Range ranges[controlCount]{};
    std::uint32_t leftNodeUid = 0;
    std::uint32_t rightNodeUid = 0;
    float edge = 0.1f;
    std::int16_t leftNodeIndex = -1;
    std::int16_t rightNodeIndex = -1;

    /** Bound to the segment between two nodes, by uid or by stored index. */
    bool isNodeBound() const noexcept { return leftNodeUid != 0 || leftNodeIndex >= 0; }

    /** An id as an op stores it: at most 27 bytes, NUL-padded to 28. Padding once lets a search
        over many ops compare each with one memcmp. */
    struct PaddedId
    {
        explicit PaddedId (const char* id) noexcept { copyId (bytes, id); }
        char bytes[idLength]{};
    };

    /** Compares the id over all 28 bytes, as the id text stored in the op. */
    bool hasAlgoId (const PaddedId& id) const noexcept { return std::memcmp (algoId, id.bytes, idLength) == 0; }
    bool hasAlgoId (const char* id) const noexcept { return hasAlgoId (PaddedId (id)); }

    /** An id the stored chain writes and reads back whole: 1 to 27 bytes of printable ASCII
        without a blank (a chain's header is a list of "uid:id" tokens between blanks, and its
        texts are written from the id's bytes as ASCII). Every registered id is one. */
    static bool isStorableId (const char* id) noexcept
    {
        if (id == nullptr)
            return false;
        const auto length = ::strnlen (id, idLength);
        if (length == 0 || length >= (std::size_t) idLength)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (id[i] <= ' ' || id[i] > '~')
                return false;
        return true;
    }

    void setAlgoId (const char* id) noexcept
    {
        std::memset (algoId, 0, idLength);
        copyId (algoId, id);
    }

private:
    // At most 27 bytes, so the stored id always ends in NUL.
    static void copyId (char* destination, const char* id) noexcept
    {
        if (id != nullptr)
            std::memcpy (destination, id, ::strnlen (id, idLength - 1));
    }
};

} // namespace shaper::chain
