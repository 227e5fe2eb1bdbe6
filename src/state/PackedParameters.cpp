/*
 * Packs the parameter values that differ from their defaults into a compact binary block and turns
 * such a block back into a parameter tree. The block is a 24-byte header, a bitmap with one bit
 * per registry entry and then the stored floats in registry order. The header carries a hash of
 * the layout the writer knew, and the decoder hashes the same leading entries of its own registry
 * before it uses any position. Parameters can therefore be appended to the registry, while
 * renaming or reordering earlier ones changes the hash and is refused.
 */
#include "state/PackedParameters.h"
#include "state/StateTreeKeys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace shaper
{

namespace
{
    constexpr std::uint32_t blockMagic = 0x31425046; // "FPB1"
    constexpr std::uint16_t blockVersion = 2;
    // Magic 4, version 2, two zero bytes, fingerprint 8, entry count 4 and stored count 4 make 24;
    // the decoder's offsets 4, 8, 16 and 20 follow from this order.
    constexpr std::size_t headerSize = 24;
    constexpr std::uint64_t hashSeed = 0x14650fb0739d0383ull;
    constexpr std::uint64_t hashPrime = 0x100000001b3ull;
    constexpr int defaultTextDigits = 5;

    // Copies the bits unchanged, so -0.0 and 0.0 count as different values and a NaN equals itself
    // when its pattern is the same.
    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    float floatOf (std::uint32_t bits) noexcept
    {
        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    std::size_t bitmapSize (std::uint64_t count) noexcept
    {
        return (std::size_t) ((count + 7) / 8);
    }

    struct Hash
    {
        std::uint64_t h = hashSeed;

        void byte (std::uint8_t b) noexcept { h = (h ^ b) * hashPrime; }
        void bytes (const char* text, std::size_t size) noexcept
        {
            for (std::size_t i = 0; i < size; ++i)
                byte ((std::uint8_t) text[i]);
        }
        // Feeds the low byte first whatever the machine's byte order, so a fingerprint in a file
        // means the same everywhere.
        void word (std::uint32_t w) noexcept
        {
            for (int i = 0; i < 4; ++i)
                byte ((std::uint8_t) (w >> (8 * i)));
        }
    };

    // Little-endian reads inside the block; every caller checks the size first.
    std::uint16_t read16 (const std::uint8_t* p) noexcept
    {
        return (std::uint16_t) (p[0] | (p[1] << 8));
    }
    std::uint32_t read32 (const std::uint8_t* p) noexcept
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
               ((std::uint32_t) p[3] << 24);
    }
    std::uint64_t read64 (const std::uint8_t* p) noexcept
    {
        return (std::uint64_t) read32 (p) | ((std::uint64_t) read32 (p + 4) << 32);
    }
} // namespace

namespace
{
    using DefaultText = std::array<char, 48>;

    /** Spells the default into text without allocating; returns its length. */
    std::size_t spellDefault (float defaultValue, DefaultText& text) noexcept
    {
        text.fill (0);
        std::snprintf (text.data(), text.size(), "%.*g", defaultTextDigits, (double) defaultValue);
        std::size_t length = 0;
        for (; length < text.size() && text[length] != 0; ++length)
        {
            // A locale may print 0.5 as "0,5"; turning the comma into a point keeps the
            // fingerprint the same there.
            const char c = text[length];
            const bool kept = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'a' || c == 'e' || c == 'f' ||
                              c == 'i' || c == 'n';
            if (!kept)
                text[length] = '.';
        }
        return length;
    }
} // namespace

juce::String fingerprintDefaultText (float defaultValue)
{
    DefaultText text;
    const auto length = spellDefault (defaultValue, text);
    return juce::String (text.data(), length);
}

std::uint64_t parameterLayoutHash (const ParameterRegistry& registry, std::uint64_t count)
{
    const std::size_t entries = (std::size_t) std::min<std::uint64_t> (count, registry.size());
    // A layout has few distinct defaults (0, 1, 100...): each is spelled once per fingerprint,
    // the formatting being most of a fingerprint's cost.
    struct Spelled
    {
        DefaultText text;
        std::size_t length = 0;
    };
    std::unordered_map<std::uint32_t, Spelled> spelled;
    Hash hash;
    for (std::size_t i = 0; i < entries; ++i)
    {
        const auto& entry = registry[i];
        const auto id = entry.id.toUTF8();
        hash.bytes (id.getAddress(), std::strlen (id.getAddress()));
        // The separator keeps neighbouring texts apart: without it, identifier "a1" with default
        // "0" would hash like "a" with "10".
        hash.byte (0x0a);
        const auto [found, isNew] = spelled.try_emplace (bitsOf (entry.defaultValue));
        if (isNew)
            found->second.length = spellDefault (entry.defaultValue, found->second.text);
        hash.bytes (found->second.text.data(), found->second.length);
        hash.byte (0x0a);
        hash.word (bitsOf (entry.rangeStart));
        hash.word (bitsOf (entry.rangeEnd));
    }
    return hash.h;
}

juce::MemoryBlock encodePackedParameters (const ParameterRegistry& registry, const std::vector<float>& values)
{
    const std::size_t count = registry.size();
    std::vector<std::uint8_t> bitmap (bitmapSize (count), 0);
    std::vector<std::uint32_t> stored;
    stored.reserve (count / 8 + 8);

    for (std::size_t i = 0; i < count; ++i)
    {
        // A values list shorter than the registry leaves the remaining entries at their defaults,
        // and values beyond the registry are ignored.
        const float value = i < values.size() ? values[i] : registry[i].defaultValue;
        if (bitsOf (value) != bitsOf (registry[i].defaultValue))
        {
            // Entry 10 sets bit 2 of byte 1. The values carry no index, so they must be pushed in
            // the same order as the bits are set.
            bitmap[i / 8] = (std::uint8_t) (bitmap[i / 8] | (1u << (i % 8)));
            stored.push_back (bitsOf (value));
        }
    }

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) blockMagic);
    out.writeShort ((short) blockVersion);
    out.writeShort (0);
    out.writeInt64 ((juce::int64) parameterLayoutHash (registry, ~std::uint64_t{ 0 }));
    out.writeInt ((int) count);
    out.writeInt ((int) stored.size());
    out.write (bitmap.data(), bitmap.size());
    for (auto bits : stored)
        out.writeInt ((int) bits);
    // JUCE lets the block grow beyond what was written; flushing trims it to the exact size before
    // it is returned.
    out.flush();
    return block;
}

juce::ValueTree decodePackedParameters (const ParameterRegistry& registry, const juce::MemoryBlock& block,
                                        const juce::Identifier& treeType, const juce::Identifier& childType, int& code)
{
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const std::size_t size = block.getSize();
    code = packedBlockOk;

    if (size < headerSize || read32 (bytes) != blockMagic)
    {
        code = packedBlockNotABlock;
        return {};
    }
    if (read16 (bytes + 4) != blockVersion)
    {
        code = packedBlockWrongVersion;
        return {};
    }
    const std::uint64_t fingerprint = read64 (bytes + 8);
    const std::uint64_t writerCount = read32 (bytes + 16);
    const std::uint64_t storedCount = read32 (bytes + 20);

    // Tested before the fingerprint, because parameterLayoutHash caps the count at the registry
    // size and would hash fewer entries than the writer did.
    if (writerCount > registry.size())
    {
        code = packedBlockTooManyParameters;
        return {};
    }
    // Only the entries the writer knew are hashed: a block from 10 parameters still matches a
    // registry of 12 whose first 10 are unchanged.
    if (fingerprint != parameterLayoutHash (registry, writerCount))
    {
        code = packedBlockFingerprintMismatch;
        return {};
    }

    // Sizes in 64 bits: a stored count from the file times four cannot wrap.
    const std::uint64_t bitmapBytes = bitmapSize (writerCount);
    const std::uint64_t left = size - headerSize;
    // The bitmap test must come first, or left - bitmapBytes would wrap below zero. With 10
    // entries and 3 stored values, 2 + 12 bytes must follow the header; bytes beyond those are
    // accepted and ignored.
    if (bitmapBytes > left || 4 * storedCount > left - bitmapBytes)
    {
        code = packedBlockTruncated;
        return {};
    }

    const std::uint8_t* bitmap = bytes + headerSize;
    const std::uint8_t* values = bitmap + bitmapBytes;

    // The set bits must number n before anything is built, so a refused block costs nothing.
    std::uint64_t setBits = 0;
    for (std::uint64_t i = 0; i < writerCount; ++i)
        setBits += (bitmap[i / 8] >> (i % 8)) & 1u;
    // Each set bit makes the loop below read one value, so this equality keeps those reads within
    // the size tested above.
    if (setBits != storedCount)
    {
        code = packedBlockTruncated;
        return {};
    }

    using namespace statekeys;

    juce::ValueTree tree (treeType);
    std::uint64_t taken = 0;
    for (std::size_t i = 0; i < registry.size(); ++i)
    {
        float value = registry[i].defaultValue;
        // Entries past writerCount have no bit in the block, so the count is tested before the
        // bitmap is read.
        if (i < writerCount && (bitmap[i / 8] & (1u << (i % 8))) != 0)
        {
            // taken counts the set bits passed so far: with bits 2 and 5 set, entry 2 reads offset
            // 0 and entry 5 offset 4.
            value = floatOf (read32 (values + 4 * taken++));
        }
        juce::ValueTree child (childType);
        child.setProperty (parameterIdKey, registry[i].id, nullptr);
        child.setProperty (parameterValueKey, (double) value, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::String packedBlockCodeText (int code)
{
    switch (code)
    {
    case packedBlockOk:
        return "ok";
    case packedBlockNotABlock:
        return "not a packed parameter block";
    case packedBlockWrongVersion:
        return "packed-block format version is not 2";
    case packedBlockFingerprintMismatch:
        return "parameter-registry fingerprint mismatch (a parameter was removed, renamed or reordered, or a "
               "default or range changed)";
    case packedBlockTooManyParameters:
        return "the file knows more parameters than this build";
    case packedBlockTruncated:
        return "packed parameter block is truncated";
    default:
        return "unknown";
    }
}

} // namespace shaper
