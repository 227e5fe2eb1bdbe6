#pragma once

#include <cstdint>
#include <vector>

namespace scope::kit
{
/** A column is loud when its minimum or maximum lies further than this from zero. */
extern const float columnSilenceLevel;
} // namespace scope::kit

namespace scope::render
{

// The extremes of the samples that fall on one horizontal position of a trace.
struct ScopeColumn
{
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// A ring of display columns of fixed capacity. Written by the column engine on the message thread and
// read by a canvas on its render thread, both only under the engine's mutex.
class ScopeColumnRing
{
public:
    /** A capacity below 2 gives 1. */
    explicit ScopeColumnRing (int capacity);

    int capacity() const noexcept { return (int) slots.size(); }
    int filled() const noexcept { return filledCount; }

    /** Columns pushed since construction; clear() keeps it, so readers use it as a revision. */
    std::uint64_t written() const noexcept { return writtenCount; }
    bool isSilent() const noexcept { return loudColumns == 0; }

    /** The i-th valid column counted from the oldest (i clamped into the valid range). */
    ScopeColumn columnAt (int i) const noexcept;

    void clear() noexcept;

    /** Gathers samples into columns so that every windowFrames frames give exactly columns columns. */
    void pushSamples (const float* values, int count, std::int64_t windowFrames, int columns) noexcept;
    void pushColumn (float minimum, float maximum) noexcept;

    /** One column (v, v) per value. */
    void pushPoints (const float* values, int count) noexcept;

private:
    std::vector<ScopeColumn> slots;
    int writeIndex = 0;
    int filledCount = 0;
    int loudColumns = 0;
    std::uint64_t writtenCount = 0;
    float pendingMin = 0.0f;
    float pendingMax = 0.0f;
    int pendingCount = 0;
    std::int64_t phase = 0;
};

} // namespace scope::render
