#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace shaper::analysis
{

// A single-producer, single-consumer ring of two or four parallel float streams that carries
// analysis samples from the audio thread (writes) to the editor's frame tick (reads). One slot
// always stays free, so it holds at most capacity - 1 samples; a write that finds no room drops
// its newest samples. Before it is sized the capacity is 1 and it takes and yields nothing.
// Resizing happens only in the owner's prepare, while readers are held off (see TapFeed).
class TapRing
{
public:
    static constexpr int maxStreams = 4;

    /** A ring of `streams` (2 or 4) streams, not yet sized. */
    explicit TapRing (int streams) noexcept;

    /** [prepare only, readers held off] Positions back to 0, the capacity, every stream `capacity`
        zeros. */
    void reset (int capacity);

    /** [audio thread] Appends up to n samples of the sources, one per stream in order. */
    void write2 (const float* a, const float* b, int n) noexcept;
    void write4 (const float* a, const float* b, const float* c, const float* d, int n) noexcept;

    /** [message thread] Copies up to n of the oldest samples into the destinations, one per stream,
        from element 0; returns how many. `pause` raised reads nothing; `active` is raised for the
        whole read so that a prepare waits for it. */
    int read2 (float* a, float* b, int n, const std::atomic<bool>& pause, std::atomic<bool>& active) noexcept;
    int read4 (float* a, float* b, float* c, float* d, int n, const std::atomic<bool>& pause,
               std::atomic<bool>& active) noexcept;

    int capacity() const noexcept { return size; }
    int streamCount() const noexcept { return streams; }
    /** [any thread] Samples stored and not yet read. */
    int readable() const noexcept;

private:
    void write (const float* const* sources, int n) noexcept;
    int read (float* const* destinations, int n, const std::atomic<bool>& pause, std::atomic<bool>& active) noexcept;

    int streams = 2;
    std::int32_t size = 1;
    std::atomic<std::int32_t> readPosition{ 0 };
    std::atomic<std::int32_t> writePosition{ 0 };
    std::array<std::vector<float>, maxStreams> data;
};

} // namespace shaper::analysis
