#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shaper::wt
{

// Wavetables enter and leave the system as RIFF WAVE files. The reader turns a file image into
// the mono samples of channel 0 plus the frame information the file carries; the writer makes the
// system's own files, which add a "clm " chunk stating the frame size and a "ZMRA" chunk that lets
// them read back exactly. Both work on memory; readWavFile and writeWavetableFile are the thin
// file layer on top. Message thread (or any thread, one call at a time per image).

/** Result codes of every wavetable operation; their texts come from wavErrorText. */
enum WavError : int
{
    wavOk = 0,
    wavUnreadable = 1,
    wavTooSmall = 2,
    wavNotRiff = 3,
    wavNotWave = 4,
    wavChunkPastEnd = 5,
    wavNoFormat = 6,
    wavNoData = 7,
    wavEmptyData = 8,
    wavUnsupportedFormat = 9,
    wavUnsupportedChannels = 10,
    wavFrameSizeMismatch = 11,
    wavTooManyFrames = 12,
    wavUnwritable = 13
};

/** Frames a wavetable may hold; more are refused, never cut off. */
constexpr int maxWavFrames = 512;

/** The largest file readWavFile loads: 512 frames of 2048 float samples in 8 channels, plus room
    for the header and extra chunks. */
constexpr std::int64_t maxWavFileBytes = std::int64_t{ 512 } * 2048 * 4 * 8 + (std::int64_t{ 1 } << 20);

/** The system's metadata chunk "ZMRA": read from a file, or to be written into one. */
struct WavMeta
{
    bool present = false;
    std::uint32_t version = 1;
    bool exact = true;
    std::int32_t frameCount = 0;
    std::int32_t frameSize = 0;
    std::int32_t sourceCount = 0;
    std::int32_t columns = 0;
    std::vector<float> endPoints; // the last point of every frame table, one per frame
};

/** What the reader found in a file. */
struct WavImage
{
    std::vector<float> samples; // channel 0, scaled to -1..1
    std::int32_t channels = 0;
    std::int32_t bitsPerSample = 0;
    bool isFloat = false;
    std::int32_t frameSize = 0; // as stated by the file; 0 when it states none
    WavMeta meta;
};

/** Resets the image, then parses the file image; returns a WavError code (0 on success). Never
    reads outside the given bytes. On failure the image may hold partial results. The points of an
    exact file's frames (its samples and end points) are clamped to [-1, 1], non-finite ones to 0,
    since they go straight into frame tables. */
int parseWavImage (const void* data, std::size_t sizeInBytes, WavImage& image);

/** Resets the image and parses the whole file; 1 when the path is empty, not a regular file (a
    folder, a FIFO, a device, missing) or larger than maxWavFileBytes, or cannot be read. Never
    blocks on a FIFO. */
int readWavFile (const juce::File& file, WavImage& image);

/** Cuts the parsed samples into frames. A frame size stated by the file wins (code 11 when it
    does not divide the sample count); otherwise the requested size when it divides the samples,
    else the whole file is one frame. More than 512 frames give code 12. Codes 0, 8, 11 or 12. */
int wavFrameLayout (const WavImage& image, int requestedFrameSize, int& frameSize, int& frameCount);

/** A complete file image of 32-bit float mono samples at 44100 Hz with a "clm " chunk stating
    2048 and, when meta is present with matching end points, a "ZMRA" chunk. Cannot fail. */
juce::MemoryBlock writeWavetableWav (const std::vector<float>& samples, const WavMeta& meta);

/** Writes writeWavetableWav's image over the file through the checked replace; 0, or 13 when the
    file could not be written (the old file is then kept as it was). */
int writeWavetableFile (const juce::File& file, const std::vector<float>& samples, const WavMeta& meta);

/** The fixed text of a result code; "unknown" for codes outside 0 to 13. */
const char* wavErrorText (int code) noexcept;

} // namespace shaper::wt
