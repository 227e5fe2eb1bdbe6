#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace shaper
{
class CurveTable;
} // namespace shaper

namespace shaper::wt
{

/** The start value of the source and table fingerprints (FNV-1a, byte by byte). It is not the
    usual offset basis: stored fingerprints depend on it. */
constexpr std::uint64_t fingerprintSeed = 0x14650FB0739D0383ull;
constexpr std::uint64_t fingerprintPrime = 0x100000001b3ull;
/** The most sample bytes one source holds. */
constexpr std::uint64_t maxSourceBytes = 4194304;

// An imported wavetable's decoded samples: frame size, frame count, 16-bit or float storage and
// the fingerprint of that content. Made only by makeSource and never changed afterwards, so any
// thread holding a reference reads it without a lock. Stages, undo snapshots and undo steps share
// one by reference.
class Source
{
public:
    std::int32_t frameSize() const noexcept { return size; }
    std::int32_t frames() const noexcept { return count; }
    bool pcm16() const noexcept { return sixteenBit; }
    std::uint64_t fingerprint() const noexcept { return print; }
    /** Bytes of the stored samples: 2 or 4 per sample. */
    std::uint64_t sampleBytes() const noexcept;

    /** Copies frame n's samples as floats (16-bit samples x 2^-15); nothing outside 0..frames-1. */
    void frame (int n, float* destination) const noexcept;

    const std::vector<std::int16_t>& pcmSamples() const noexcept { return pcm; }
    const std::vector<float>& floatSamples() const noexcept { return floats; }

private:
    friend std::shared_ptr<const Source> makeSource (const float*, std::size_t, int, int, bool);
    Source() = default;

    std::int32_t size = 0;
    std::int32_t count = 0;
    bool sixteenBit = false;
    std::vector<std::int16_t> pcm;
    std::vector<float> floats;
    std::uint64_t print = 0;
};

using SourcePtr = std::shared_ptr<const Source>;

/** The process-wide list of weak references to every source made, and the mutex every access
    holds. Shared by all processor instances of the process. */
struct SourceRegistry
{
    std::mutex mutex;
    std::vector<std::weak_ptr<const Source>> entries;
};

SourceRegistry& sourceRegistry();

/** A new registered source, or none unless frames > 1, frameSize > 0, sampleCount covers
    frameSize x frames and the stored bytes are at most maxSourceBytes. Samples that are not finite
    are stored as 0; 16-bit storage saturates lrint (x x 32768) to the 16-bit range. */
SourcePtr makeSource (const float* samples, std::size_t sampleCount, int frameSize, int frames, bool pcm16);

/** The first live registered source with that fingerprint, or none. */
SourcePtr findSource (std::uint64_t fingerprint);

/** Fingerprint of a table's 2049 coarse points, each as 4 bytes little-endian. */
std::uint64_t tableFingerprint (const CurveTable& table) noexcept;
/** The same over a table's values in their stored order (coarse points first). */
std::uint64_t tableFingerprint (const float* points) noexcept;

} // namespace shaper::wt
