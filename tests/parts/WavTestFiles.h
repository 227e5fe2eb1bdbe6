#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace shaper::wt::test
{

// Builds WAV file images byte by byte, so each test states exactly the bytes it feeds the reader.
class WavBytes
{
public:
    WavBytes& id (const char* fourCharacters)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back (std::uint8_t (fourCharacters[i]));
        return *this;
    }

    WavBytes& u8 (std::uint8_t value)
    {
        bytes.push_back (value);
        return *this;
    }

    WavBytes& u16 (std::uint32_t value)
    {
        return u8 (std::uint8_t (value & 0xFF)).u8 (std::uint8_t ((value >> 8) & 0xFF));
    }

    WavBytes& u32 (std::uint32_t value) { return u16 (value & 0xFFFF).u16 (value >> 16); }

    WavBytes& f32 (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return u32 (bits);
    }

    WavBytes& text (const std::string& characters)
    {
        bytes.insert (bytes.end(), characters.begin(), characters.end());
        return *this;
    }

    /** A chunk with its id, its size, the body and a pad byte when the size is odd. */
    WavBytes& chunk (const char* chunkId, const WavBytes& body)
    {
        id (chunkId).u32 (std::uint32_t (body.bytes.size()));
        bytes.insert (bytes.end(), body.bytes.begin(), body.bytes.end());
        if ((body.bytes.size() & 1) != 0)
            u8 (0);
        return *this;
    }

    /** "RIFF", a size and "WAVE" in front of the chunks. */
    static WavBytes riff (const WavBytes& chunks)
    {
        WavBytes file;
        file.id ("RIFF").u32 (std::uint32_t (chunks.bytes.size() + 4)).id ("WAVE");
        file.bytes.insert (file.bytes.end(), chunks.bytes.begin(), chunks.bytes.end());
        return file;
    }

    /** The 16-byte body of a "fmt " chunk. */
    static WavBytes format (std::uint32_t tag, std::uint32_t channels, std::uint32_t bits)
    {
        WavBytes body;
        const auto align = channels * bits / 8;
        body.u16 (tag).u16 (channels).u32 (44100).u32 (44100 * align).u16 (align).u16 (bits);
        return body;
    }

    /** The 40-byte extensible body with the given sub-format tag. */
    static WavBytes extensible (std::uint32_t subFormat, std::uint32_t channels, std::uint32_t bits)
    {
        auto body = format (0xFFFE, channels, bits);
        body.u16 (22).u16 (bits).u32 (0).u16 (subFormat);
        for (int i = 0; i < 14; ++i)
            body.u8 (0);
        return body;
    }

    /** A "ZMRA" body. */
    static WavBytes meta (std::uint32_t version, int frameCount, int frameSize, int sourceCount, int columns,
                          const std::vector<float>& endPoints)
    {
        WavBytes body;
        body.u32 (version).u8 (1).u8 (0).u8 (0).u8 (0);
        body.u32 (std::uint32_t (frameCount)).u32 (std::uint32_t (frameSize));
        body.u32 (std::uint32_t (sourceCount)).u32 (std::uint32_t (columns));
        for (const auto point : endPoints)
            body.f32 (point);
        return body;
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace shaper::wt::test
