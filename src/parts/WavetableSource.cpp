/*
 * Builds immutable sample stores for imported wavetables and identifies them, and curve tables, by
 * a content hash. makeSource validates, converts and hashes the samples into a private object,
 * then publishes it through a process-wide list of weak references guarded by one mutex.
 * findSource turns a fingerprint back into a shared reference while some owner still keeps the
 * source alive. The list itself keeps nothing alive.
 */
#include "parts/WavetableSource.h"

#include "chain/CurveTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaper::wt
{

namespace
{
    struct ByteHash
    {
        std::uint64_t h = fingerprintSeed;

        void byte (std::uint8_t b) noexcept { h = (h ^ b) * fingerprintPrime; }
        void word16 (std::uint16_t w) noexcept
        {
            // The low byte goes first by explicit shifts, so the hash does not depend on the
            // machine's byte order.
            byte ((std::uint8_t) (w & 0xffu));
            byte ((std::uint8_t) (w >> 8));
        }
        void word32 (std::uint32_t w) noexcept
        {
            for (int shift = 0; shift < 32; shift += 8)
                byte ((std::uint8_t) ((w >> shift) & 0xffu));
        }
    };

    // Hashing works on the bit pattern, not the value, so 0.0 and -0.0 give different
    // fingerprints.
    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    std::int16_t toPcm16 (float x) noexcept
    {
        // 1.0 x 32768 is no 16-bit value; the rounding saturates instead of wrapping.
        const double scaled = std::clamp ((double) x * 32768.0, -32768.0, 32767.0);
        // 0.5 becomes 16384, 1.0 becomes 32767 and -1.0 becomes -32768. The clamp cannot repair a
        // NaN, so the caller replaces those first.
        return (std::int16_t) std::lrint (scaled);
    }
} // namespace

std::uint64_t Source::sampleBytes() const noexcept
{
    return (std::uint64_t) size * (std::uint64_t) count * (sixteenBit ? 2u : 4u);
}

// The destination needs room for frameSize floats; a bad index leaves it unwritten.
void Source::frame (int n, float* destination) const noexcept
{
    if (destination == nullptr || n < 0 || n >= count)
        return;
    const std::size_t start = (std::size_t) n * (std::size_t) size;
    if (sixteenBit)
        for (std::size_t i = 0; i < (std::size_t) size; ++i)
            destination[i] = (float) pcm[start + i] * (1.0f / 32768.0f);
    else
        std::copy (floats.begin() + (std::ptrdiff_t) start,
                   floats.begin() + (std::ptrdiff_t) (start + (std::size_t) size), destination);
}

SourceRegistry& sourceRegistry()
{
    static SourceRegistry registry;
    return registry;
}

SourcePtr makeSource (const float* samples, std::size_t sampleCount, int frameSize, int frames, bool pcm16)
{
    if (samples == nullptr || frames <= 1 || frameSize <= 0)
        return nullptr;
    // Multiplied in 64 bits so large sizes cannot wrap past the checks. With 2048-sample frames
    // the cap admits exactly 1024 frames at 16 bits, or 512 as floats.
    const std::uint64_t total = (std::uint64_t) frameSize * (std::uint64_t) frames;
    if ((std::uint64_t) sampleCount < total || total * (pcm16 ? 2u : 4u) > maxSourceBytes)
        return nullptr;

    // Uses new because the constructor is private: this function is a friend, std::make_shared is
    // not.
    std::shared_ptr<Source> source (new Source());
    source->size = frameSize;
    source->count = frames;
    source->sixteenBit = pcm16;

    ByteHash hash;
    // The layout is hashed ahead of the samples, so the same audio cut into other frame sizes gets
    // another fingerprint.
    hash.word32 ((std::uint32_t) frameSize);
    hash.word32 ((std::uint32_t) frames);
    hash.byte (pcm16 ? 1 : 0);
    if (pcm16)
    {
        source->pcm.resize ((std::size_t) total);
        for (std::size_t i = 0; i < (std::size_t) total; ++i)
        {
            const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            source->pcm[i] = toPcm16 (x);
            hash.word16 ((std::uint16_t) source->pcm[i]);
        }
    }
    else
    {
        source->floats.resize ((std::size_t) total);
        for (std::size_t i = 0; i < (std::size_t) total; ++i)
        {
            // Conditioning turns these samples into frame tables, which must stay finite.
            const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            source->floats[i] = x;
            hash.word32 (bitsOf (x));
        }
    }
    source->print = hash.h;

    SourcePtr shared = std::move (source);
    auto& registry = sourceRegistry();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    auto& entries = registry.entries;
    // Each new source also sweeps out dead entries, which keeps the list from growing. Equal
    // content is not merged; it simply gets a second entry.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const auto& entry) { return entry.expired(); }),
                   entries.end());
    entries.push_back (shared);
    return shared;
}

SourcePtr findSource (std::uint64_t fingerprint)
{
    auto& registry = sourceRegistry();
    const std::lock_guard<std::mutex> lock (registry.mutex);
    for (const auto& entry : registry.entries)
        if (auto source = entry.lock())
            if (source->fingerprint() == fingerprint)
                return source;
    return nullptr;
}

std::uint64_t tableFingerprint (const float* points) noexcept
{
    ByteHash hash;
    for (int i = 0; i < CurveTable::coarsePointCount; ++i)
        hash.word32 (bitsOf (points[i]));
    return hash.h;
}

std::uint64_t tableFingerprint (const CurveTable& table) noexcept
{
    return tableFingerprint (table.coarse);
}

} // namespace shaper::wt
