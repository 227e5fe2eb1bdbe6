#pragma once

#include "parts/WavetableSource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <optional>

namespace shaper::wt
{

constexpr int frameMapCells = 16;

/** One grid cell of a kept source's frame map: the source frame placed there (-1 none), the
    fingerprint of the cell's table when it was placed, and a flag of the import. */
struct FrameMapEntry
{
    std::int32_t frame = -1;
    std::uint64_t fingerprint = 0;
    bool flag = false;

    bool operator== (const FrameMapEntry& other) const noexcept
    {
        return frame == other.frame && fingerprint == other.fingerprint && flag == other.flag;
    }
};

using FrameMap = std::array<FrameMapEntry, frameMapCells>;

/** The import's frame selection as it is kept: mode, first, last, step and a fifth value. */
struct SourcePick
{
    std::int32_t mode = 0;
    std::int32_t first = 0;
    std::int32_t last = -1;
    std::int32_t step = 2;
    std::uint32_t fifth = 1;

    bool operator== (const SourcePick& other) const noexcept
    {
        return mode == other.mode && first == other.first && last == other.last && step == other.step &&
               fifth == other.fifth;
    }
};

// A stage's kept wavetable source: the shared samples, which source frame sits in which grid cell,
// and the settings the import conditioned and picked with. One per stage inside the processor,
// read and replaced on the message thread under its edit lock.
class StageSource
{
public:
    StageSource() = default;
    StageSource (StageSource&& other) noexcept = default;
    StageSource& operator= (StageSource&& other) noexcept = default;
    StageSource (const StageSource&) = delete;
    StageSource& operator= (const StageSource&) = delete;

    /** Back to the defaults: no source, an empty frame map, default settings and name. */
    void reset();
    bool hasSource() const noexcept { return source != nullptr; }

    SourcePtr source;
    FrameMap frameMap{};
    float am = -1.0f;
    float lp = 0.0f;
    float sk = 45.0f;
    SourcePick pick;
    juce::String name;
    /** The last import's source was refused by the session limit. */
    bool notKept = false;
};

/** The summary of a stage's kept source that the frame-grid views receive. */
struct StageSourceInfo
{
    struct Cell
    {
        std::int32_t state = 0;
        std::int32_t frame = -1;
    };

    bool present = false;
    bool notKept = false;
    std::uint64_t fingerprint = 0;
    std::int32_t frames = 0;
    std::int32_t frameSize = 0;
    bool pcm16 = false;
    std::uint64_t sampleBytes = 0;
    float am = -1.0f;
    float lp = 0.0f;
    float sk = 45.0f;
    SourcePick pick;
    juce::String name;
    std::array<Cell, frameMapCells> cells{};

    StageSourceInfo() = default;
    StageSourceInfo (StageSourceInfo&&) noexcept = default;
    StageSourceInfo& operator= (StageSourceInfo&&) noexcept = default;
};

/** The "WTSRC" tree with the samples; an invalid tree without a source. */
juce::ValueTree writeSource (int stage, const StageSource& kept);
/** The "WTSRC" tree that names its source by fingerprint; an invalid tree without a source. */
juce::ValueTree writeSourceRef (int stage, const StageSource& kept);
/** The "WTSRC" tree without samples or reference (undo snapshots keep the source themselves). */
juce::ValueTree writeSourceHeader (int stage, const StageSource& kept);

/** Reads one "WTSRC" tree into out (reset first). With a pinned source the tree's samples and
    reference are not read. False, out left at its defaults, for another tree type, samples that
    do not form a source, or a reference to no registered source. */
bool readSource (const juce::ValueTree& tree, const SourcePtr& pinned, StageSource& out);

/** The frame map as "cell:frame:fingerprint:flag" entries joined with ","; the pick as five
    values joined with ":". */
juce::String frameMapText (const FrameMap& map);
juce::String pickText (const SourcePick& pick);

/** The fingerprints of the layer-A grid's saved frame tables, none for a cell without one. */
using CellFingerprints = std::array<std::optional<std::uint64_t>, frameMapCells>;

/** The summary of a kept source over the saved frames. Each cell's state: 0 no saved frame, 1 the
    frame is the one the source placed there, 2 the same with the entry's flag set, 3 the frame
    changed since, 4 the source placed nothing there. */
StageSourceInfo sourceInfoOf (const StageSource& kept, const CellFingerprints& saved);

} // namespace shaper::wt
