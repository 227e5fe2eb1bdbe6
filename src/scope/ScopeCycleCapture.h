#pragma once

#include "scope/ScopeColumnRing.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scope::kit
{
class StereoHistory;
}

namespace scope::render
{

// One still frame of display columns captured around a trigger point. A capture fills the back
// arrays and swaps them to the front at the end, so a reader always sees a complete frame. Changed
// only under the column engine's mutex, and read under it.
class ScopeCycleCapture
{
public:
    /** A trace: the value drawn for one frame of left and right. */
    using TraceFunction = float (*) (float left, float right);

    enum Status
    {
        none = 0,
        captured = 1,
        incomplete = 2, // the stretch has not fully arrived in the history yet
        lost = 3,       // the stretch is no longer held, or a read came back empty
        unusable = 4    // no columns, no length or no primary trace
    };

    /** preFraction: the share of the columns before the trigger point, clamped to 0 .. 1. */
    explicit ScopeCycleCapture (float preFraction = 0.5f);
    ~ScopeCycleCapture();

    /** The traces of the next capture; secondary may be none (mono). */
    void setTraces (TraceFunction primary, TraceFunction secondary) noexcept;
    void setInterpolation (int kind) noexcept { interpolation = kind; }

    /** Captures length frames with the trigger frame start at column trunc(columns * preFraction). */
    bool capture (std::int64_t start, int length, const kit::StereoHistory& history);
    bool captureInterpolated (std::int64_t first, std::int64_t end, int length, const kit::StereoHistory& history,
                              bool withSecondary);

    /** Sets the column count (at least 1); a change invalidates the held frame. */
    void setColumns (int n);
    int getColumns() const noexcept { return columns; }
    void invalidate() noexcept;

    bool isValid() const noexcept { return valid; }
    int columnCount() const noexcept { return valid ? frontColumns : 0; }
    int lengthSamples() const noexcept { return lengthFrames; }
    std::int64_t getStartFrame() const noexcept { return startFrame; }
    ScopeColumn primaryAt (int i) const noexcept;
    ScopeColumn secondaryAt (int i) const noexcept;
    bool hasSecondary() const noexcept { return secondaryPresent; }
    std::uint64_t generation() const noexcept { return captures; }
    int status() const noexcept { return lastStatus; }

private:
    struct alignas (32) ReadBlock
    {
        float samples[4096] = {};
    };

    bool fail (int statusCode) noexcept;

    float preFraction;
    int columns = 0;
    TraceFunction primaryFn = nullptr;
    TraceFunction secondaryFn = nullptr;
    int interpolation = 0;
    std::vector<float> primarySamples;
    std::vector<float> secondarySamples;
    std::vector<float> primaryPoints;
    std::vector<float> secondaryPoints;
    std::vector<ScopeColumn> frontPrimary;
    std::vector<ScopeColumn> frontSecondary;
    std::vector<ScopeColumn> backPrimary;
    std::vector<ScopeColumn> backSecondary;
    std::unique_ptr<ReadBlock> readLeft;
    std::unique_ptr<ReadBlock> readRight;
    bool valid = false;
    bool secondaryPresent = false;
    int frontColumns = 0;
    std::int64_t startFrame = -1;
    int lengthFrames = 0;
    std::uint64_t captures = 0;
    int lastStatus = none;
};

} // namespace scope::render
