#pragma once

#include <cstdint>
#include <vector>

namespace scope::kit
{

// The last frames of a stereo stream. Frames carry absolute numbers: oldest() is the first frame still
// held and newest() the number of the next frame to arrive. Message thread.
class StereoHistory
{
public:
    /** Appends interleaved left/right frames; only the last capacity of them are kept, non-finite
        samples as 0. */
    void push (const float* interleaved, int frames) noexcept;

    /** Copies the held frames from absolute frame from onwards, at most maxCount; returns the count. */
    int read (float* left, float* right, std::int64_t from, int maxCount) const noexcept;

    int capacity() const noexcept { return size; }
    std::int64_t oldest() const noexcept { return total - filled; }
    std::int64_t newest() const noexcept { return total; }

    /** Drops the held frames; the absolute count goes on. */
    void clear() noexcept;

    /** Drops the held frames and resizes; the absolute count goes on. */
    void setCapacity (int n);

private:
    std::vector<float> left;
    std::vector<float> right;
    int size = 0;
    int writePos = 0;
    int filled = 0;
    std::int64_t total = 0;
};

/** Samples values (n of them) at offset + i * step for count outputs: kind 1 linear, kind 2 a
    three-lobe windowed sinc, any other the nearest earlier sample. */
void resampleColumns (const float* values, int n, double offset, double step, int kind, float* out, int count) noexcept;

} // namespace scope::kit
