/*
 * Converts between WAV bytes and wavetable samples. Parsing checks the RIFF header, then walks the
 * chunks once, noting where format and audio lie and handing frame-size and metadata chunks to
 * small helpers that write straight into the image. Samples are decoded only after the walk, so
 * chunks may come in any order. The frame layout is a separate later step that needs an image
 * already parsed. Writing builds the whole file in memory, fixes up the RIFF size last and only
 * then hands it to the file replacement.
 */
#include "parts/WavFile.h"

#include "state/CheckedReplace.h"
#include "state/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace shaper::wt
{
namespace
{
    // Offsets and sizes are 64-bit throughout: a declared size near 2^32 added to an offset must
    // end the walk, never wrap round to an earlier byte.
    struct Bytes
    {
        // A view that owns nothing, so the buffer must outlive it. None of the accessors checks
        // bounds: the caller must first compare the offset and the width it reads with the chunk's
        // available bytes.
        const std::uint8_t* data;
        std::uint64_t size;

        std::uint32_t u16 (std::uint64_t at) const noexcept
        {
            return std::uint32_t (data[at]) | (std::uint32_t (data[at + 1]) << 8);
        }

        // Values are put together byte by byte, low byte first, so the result depends on neither
        // the host's byte order nor the alignment of the offset.
        std::uint32_t u32 (std::uint64_t at) const noexcept { return u16 (at) | (u16 (at + 2) << 16); }

        std::int32_t i32 (std::uint64_t at) const noexcept
        {
            const auto bits = u32 (at);
            std::int32_t value;
            std::memcpy (&value, &bits, sizeof value);
            return value;
        }

        float f32 (std::uint64_t at) const noexcept
        {
            const auto bits = u32 (at);
            float value;
            std::memcpy (&value, &bits, sizeof value);
            return value;
        }

        bool idAt (std::uint64_t at, const char* id) const noexcept { return std::memcmp (data + at, id, 4) == 0; }
    };

    float finiteOrZero (float value) noexcept
    {
        return std::isfinite (value) ? value : 0.0f;
    }

    // Non-finite values must go before the clamp, because every comparison with NaN is false and
    // std::clamp would hand the NaN back. So NaN and infinity become 0, while 1.5 becomes 1.
    float framePoint (float value) noexcept
    {
        return std::clamp (finiteOrZero (value), -1.0f, 1.0f);
    }

    void readClm (const Bytes& bytes, std::uint64_t at, std::uint64_t available, WavImage& image)
    {
        // Seven bytes are the marker and at least four characters after it; shorter or unmarked
        // text leaves the frame size as it was.
        if (available < 7 || !(bytes.data[at] == '<' && bytes.data[at + 1] == '!' && bytes.data[at + 2] == '>'))
            return;

        std::int32_t value = 0;
        int digits = 0;
        // Reads at most seven digits, so the largest result is 9999999 and the 32-bit sum cannot
        // overflow. With "<!>2048 01" the loop stops at the space and gives 2048.
        for (std::uint64_t i = 3; i < available && digits < 7; ++i, ++digits)
        {
            const auto c = bytes.data[at + i];
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
        }
        if (digits > 0 && value > 0)
            image.frameSize = value;
    }

    void readFrameSizeWord (const Bytes& bytes, std::uint64_t at, std::uint64_t available, WavImage& image)
    {
        // Yields to a size that is already known, while readClm overwrites one. A usable "clm "
        // size therefore wins whichever of the two chunks comes first in the file.
        if (available < 4 || image.frameSize != 0)
            return;
        const auto value = bytes.i32 (at);
        if (value >= 1 && value <= 65536)
            image.frameSize = value;
    }

    void readMeta (const Bytes& bytes, std::uint64_t at, std::uint64_t available, WavImage& image)
    {
        if (available < 24)
            return;
        const auto version = bytes.u32 (at);
        const bool exact = (bytes.data[at + 4] & 1) != 0;
        const auto frameCount = bytes.i32 (at + 8);
        const auto frameSize = bytes.i32 (at + 12);
        const auto sourceCount = bytes.i32 (at + 16);
        const auto columns = bytes.i32 (at + 20);
        // The count is limited before the last term uses it, so a negative count never reaches the
        // unsigned conversion. 512 frames need 24 + 4 * 512 = 2072 bytes. A chunk that fails any
        // test is ignored without an error, and the rest of the file still loads.
        const bool valid = version == 1 && frameCount >= 1 && frameCount <= maxWavFrames && frameSize > 0 &&
                           sourceCount >= 1 && sourceCount <= 16 && columns >= 1 && columns <= 16 &&
                           available >= 24 + 4 * std::uint64_t (frameCount);
        if (!valid)
            return;

        auto& meta = image.meta;
        meta = WavMeta{};
        meta.present = true;
        meta.version = version;
        meta.exact = exact;
        meta.frameCount = frameCount;
        meta.frameSize = frameSize;
        meta.sourceCount = sourceCount;
        meta.columns = columns;
        meta.endPoints.resize (std::size_t (frameCount));
        for (std::int32_t i = 0; i < frameCount; ++i)
            meta.endPoints[std::size_t (i)] = framePoint (bytes.f32 (at + 24 + 4 * std::uint64_t (i)));
    }

    // The put helpers mirror the readers in Bytes: low byte first, whatever the host's byte order.
    void putU16 (std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        out.push_back (std::uint8_t (value & 0xFF));
        out.push_back (std::uint8_t ((value >> 8) & 0xFF));
    }

    void putU32 (std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        putU16 (out, value & 0xFFFF);
        putU16 (out, value >> 16);
    }

    void putI32 (std::vector<std::uint8_t>& out, std::int32_t value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        putU32 (out, bits);
    }

    void putF32 (std::vector<std::uint8_t>& out, float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        putU32 (out, bits);
    }

    void putId (std::vector<std::uint8_t>& out, const char* id)
    {
        out.insert (out.end(), id, id + 4);
    }

    // Any value works for the domain: readers use only the number after "<!>".
    constexpr const char* clmText = "<!>2048 01000000 QUORVANEL (quorvanel.audio)";
} // namespace

int parseWavImage (const void* data, std::size_t sizeInBytes, WavImage& image)
{
    image = WavImage{};
    if (data == nullptr || sizeInBytes == 0)
        return wavUnreadable;

    const Bytes bytes{ static_cast<const std::uint8_t*> (data), std::uint64_t (sizeInBytes) };
    if (bytes.size < 12)
        return wavTooSmall;
    if (!bytes.idAt (0, "RIFF"))
        return wavNotRiff;
    if (!bytes.idAt (8, "WAVE"))
        return wavNotWave;
    if (bytes.size < 20)
        return wavNoFormat;

    bool haveFormat = false, haveData = false;
    std::uint32_t tag = 0, channels = 0, bits = 0;
    std::uint64_t dataStart = 0, dataSize = 0;

    // The subtraction is unsigned, so it relies on the offset never being beyond the size here.
    // The size check above ensures that for the first pass and the check at the loop's end for
    // later ones.
    for (std::uint64_t at = 12; bytes.size - at >= 8;)
    {
        const std::uint64_t declared = bytes.u32 (at + 4);
        const std::uint64_t body = at + 8;
        // The helpers get only the bytes really present, not the declared size, so a chunk cut off
        // by the end of the file can still be used in part.
        const std::uint64_t available = std::min (declared, bytes.size - body);

        if (bytes.idAt (at, "fmt "))
        {
            if (available < 16)
                return wavChunkPastEnd;
            tag = bytes.u16 (body);
            channels = bytes.u16 (body + 2);
            bits = bytes.u16 (body + 14);
            // 0xFFFE marks the extensible format, whose real format tag is the first two bytes of
            // the sub-format field, 24 bytes into the chunk. A shorter chunk keeps 0xFFFE and is
            // refused later as unsupported.
            if (tag == 0xFFFE && available >= 40)
                tag = bytes.u16 (body + 24);
            haveFormat = true;
        }
        else if (bytes.idAt (at, "data"))
        {
            // Only the position is noted, as the format chunk may still follow. If there are
            // several data chunks, the last one counts.
            dataStart = body;
            dataSize = available;
            haveData = true;
        }
        else if (bytes.idAt (at, "clm "))
            readClm (bytes, body, available, image);
        else if (bytes.idAt (at, "srge") || bytes.idAt (at, "uhWT"))
            readFrameSizeWord (bytes, body, available, image);
        else if (bytes.idAt (at, "ZMRA"))
            readMeta (bytes, body, available, image);

        // A chunk that claims more than the file holds has nothing after it. What was collected so
        // far is kept, so a truncated recording still loads the samples it has.
        if (available < declared)
            break;
        // Chunks start on even offsets: a body of 45 bytes is followed by one pad byte, so the
        // next header is 46 bytes after the body's start.
        at = body + declared + (declared & 1);
        // An odd last chunk without its pad byte puts the offset one past the size. Without this
        // exit the loop's subtraction would wrap to a huge number and the walk would read outside
        // the buffer.
        if (at > bytes.size)
            break;
    }

    if (!haveFormat)
        return wavNoFormat;
    if (!haveData)
        return wavNoData;
    if (dataSize == 0)
        return wavEmptyData;
    // Refusing zero channels here also keeps the stride below from being zero in the division.
    if (channels < 1 || channels > 8)
        return wavUnsupportedChannels;
    if (!((tag == 1 && (bits == 16 || bits == 24)) || (tag == 3 && bits == 32)))
        return wavUnsupportedFormat;

    // The stride comes from channels and bits, not from the block size in the header. Stereo
    // 24-bit gives 6 bytes, so 20 bytes of data make 3 sample frames and the last 2 bytes are
    // dropped.
    const std::uint64_t stride = channels * (bits / 8);
    const std::uint64_t sampleFrames = dataSize / stride;
    if (sampleFrames == 0)
        return wavEmptyData;

    image.channels = std::int32_t (channels);
    image.bitsPerSample = std::int32_t (bits);
    image.isFloat = tag == 3;
    image.samples.resize (std::size_t (sampleFrames));

    for (std::uint64_t i = 0; i < sampleFrames; ++i)
    {
        // This offset is the start of each interleaved group, which is why only channel 0 is read.
        const auto at = dataStart + i * stride;
        float value;
        // Dividing by 32768 maps the lowest value, -32768, to exactly -1, while the highest,
        // 32767, stays just below 1. The 24-bit case does the same with 8388608.
        if (bits == 16)
            value = float (std::int16_t (bytes.u16 (at))) / 32768.0f;
        else if (bits == 24)
        {
            auto word = bytes.u16 (at) | (std::uint32_t (bytes.data[at + 2]) << 16);
            // Copies the sign bit into the top byte: 0x800000 becomes 0xFF800000, which is
            // -8388608 and so -1 after scaling.
            if ((word & 0x800000u) != 0)
                word |= 0xFF000000u;
            std::int32_t signedWord;
            std::memcpy (&signedWord, &word, sizeof signedWord);
            value = float (signedWord) / 8388608.0f;
        }
        else
            value = finiteOrZero (bytes.f32 (at));
        image.samples[std::size_t (i)] = value;
    }

    // An exact file's samples go into frame tables unconditioned, and tables hold values in
    // [-1, 1]; a crafted file must not put 1e30 into a table the audio side plays.
    if (image.meta.present && image.meta.exact)
        for (auto& sample : image.samples)
            sample = framePoint (sample);

    return wavOk;
}

int readWavFile (const juce::File& file, WavImage& image)
{
    image = WavImage{};
    if (file.getFullPathName().isEmpty())
        return wavUnreadable;
    const auto whole = RegularFile::readWhole (file, maxWavFileBytes);
    if (!whole.has_value())
        return wavUnreadable;
    return parseWavImage (whole->getData(), whole->getSize(), image);
}

// Both outputs are zeroed first and set only on success, so a caller that gets an error never sees
// half a layout.
int wavFrameLayout (const WavImage& image, int requestedFrameSize, int& frameSize, int& frameCount)
{
    frameSize = 0;
    frameCount = 0;
    const auto sampleCount = std::int64_t (image.samples.size());
    if (sampleCount == 0)
        return wavEmptyData;

    std::int64_t size = 0;
    if (image.frameSize <= 0)
    {
        // An unusable request is not an error. With 4096 samples, asking for 2048 gives two
        // frames, while asking for 1000 leaves a remainder of 96 and falls back to one frame of
        // 4096.
        if (requestedFrameSize <= 0 || requestedFrameSize > sampleCount || sampleCount % requestedFrameSize != 0)
        {
            // The whole file as one frame: no frame limit applies.
            frameSize = int (std::min<std::int64_t> (sampleCount, std::numeric_limits<int>::max()));
            frameCount = 1;
            return wavOk;
        }
        size = requestedFrameSize;
    }
    else
    {
        size = image.frameSize;
        // A size stated by the file gets no such fallback: 5000 samples with a stated 2048 are
        // refused.
        if (sampleCount < size || sampleCount % size != 0)
            return wavFrameSizeMismatch;
    }

    const auto count = sampleCount / size;
    // Applies to stated and requested sizes alike. At 2048 points, 1048576 samples give 512 frames
    // and pass; one frame more is refused.
    if (count > maxWavFrames)
        return wavTooManyFrames;
    frameSize = int (size);
    frameCount = int (count);
    return wavOk;
}

juce::MemoryBlock writeWavetableWav (const std::vector<float>& samples, const WavMeta& meta)
{
    std::vector<std::uint8_t> out;
    // The fixed part is 12 bytes of RIFF header, 24 of format, 52 of "clm ", 32 of "ZMRA" and 8 of
    // data header, 128 in all.
    out.reserve (128 + 4 * samples.size() + 4 * meta.endPoints.size());

    putId (out, "RIFF");
    putU32 (out, 0); // the RIFF size, filled in at the end
    putId (out, "WAVE");

    putId (out, "fmt ");
    putU32 (out, 16);
    // Tag 3 is 32-bit float, followed by one channel. The byte rate further down is 44100 * 4 =
    // 176400, and the block size is 4; these fields must change together.
    putU16 (out, 3);
    putU16 (out, 1);
    putU32 (out, 44100);
    putU32 (out, 176400);
    putU16 (out, 4);
    putU16 (out, 32);

    const auto clmLength = std::uint32_t (std::strlen (clmText));
    putId (out, "clm ");
    putU32 (out, clmLength);
    out.insert (out.end(), clmText, clmText + clmLength);
    // The pad byte is not counted in the chunk's size, but the reader skips it after an odd
    // length. It keeps the next chunk aligned if the text changes.
    if ((clmLength & 1) != 0)
        out.push_back (0);

    // The chunk's size is computed from the frame count and its body from the end points, so the
    // two must agree or the reader would lose its place.
    if (meta.present && meta.frameCount > 0 && meta.endPoints.size() == std::size_t (meta.frameCount))
    {
        putId (out, "ZMRA");
        putU32 (out, std::uint32_t (24 + 4 * meta.frameCount));
        // The version is fixed at 1 rather than taken from the metadata, since readMeta accepts no
        // other.
        putU32 (out, 1);
        out.push_back (meta.exact ? 1 : 0);
        // Three zero bytes after the flag put the frame count at offset 8, where readMeta looks
        // for it.
        out.insert (out.end(), 3, 0);
        putI32 (out, meta.frameCount);
        putI32 (out, meta.frameSize);
        putI32 (out, meta.sourceCount);
        putI32 (out, meta.columns);
        for (const auto point : meta.endPoints)
            putF32 (out, point);
    }

    putId (out, "data");
    putU32 (out, std::uint32_t (4 * samples.size()));
    for (const auto sample : samples)
        putF32 (out, sample);

    // The RIFF size counts everything after its own field, so it leaves out the first 8 bytes. It
    // overwrites the zero at offset 4, low byte first, once the total is known.
    const auto riffSize = std::uint32_t (out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[std::size_t (4 + i)] = std::uint8_t ((riffSize >> (8 * i)) & 0xFF);

    return juce::MemoryBlock (out.data(), out.size());
}

int writeWavetableFile (const juce::File& file, const std::vector<float>& samples, const WavMeta& meta)
{
    // The image is complete in memory before the target file is touched.
    const auto image = writeWavetableWav (samples, meta);
    if (image.getSize() == 0 || !replaceFileChecked (file, image))
        return wavUnwritable;
    return wavOk;
}

// The results are string literals, so callers may keep the pointer and must not free it. The 512
// in one text repeats maxWavFrames and has to be changed with it.
const char* wavErrorText (int code) noexcept
{
    switch (code)
    {
    case wavOk:
        return "ok";
    case wavUnreadable:
        return "the file could not be read";
    case wavTooSmall:
        return "the file is too small to be a WAV";
    case wavNotRiff:
        return "not a RIFF file";
    case wavNotWave:
        return "a RIFF file, but not WAV";
    case wavChunkPastEnd:
        return "a chunk runs past the end of the file";
    case wavNoFormat:
        return "no format chunk";
    case wavNoData:
        return "no audio data chunk";
    case wavEmptyData:
        return "the audio data is empty";
    case wavUnsupportedFormat:
        return "unsupported sample format (need 16- or 24-bit PCM, or 32-bit float)";
    case wavUnsupportedChannels:
        return "unsupported channel count";
    case wavFrameSizeMismatch:
        return "the frame size does not divide the file's sample count";
    case wavTooManyFrames:
        return "more than 512 frames -- refused rather than truncated";
    case wavUnwritable:
        return "the file could not be written";
    default:
        return "unknown";
    }
}

} // namespace shaper::wt
