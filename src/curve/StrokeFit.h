#pragma once

#include "curve/CurveNode.h"
#include "curve/StrokeFitScratch.h"
#include "curve/StrokeFitTrack.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace shaper::model
{

class CurveModel;
class StrokeFitEvaluator;

/** A drawn stroke: its height at each of the 2049 samples of [-1, 1] (sample i at x = i/1024 - 1)
    and its first and last drawn sample, in either order. */
struct StrokeInput
{
    float values[2049]{};
    std::int32_t first = 0;
    std::int32_t last = 0;
};

/** The used part of a stroke: values clamped to [-1, 1], lo <= hi within 0..2048. */
struct StrokeSamples
{
    float values[2049]{};
    std::int32_t lo = 0;
    std::int32_t hi = 0;

    explicit StrokeSamples (const StrokeInput& input) noexcept;
    int span() const noexcept { return hi - lo + 1; }
};

/** The best tension of one curve segment between two stroke samples and the errors it leaves. */
struct SegmentFit
{
    float tension = 0.0f;
    float sumSq = 0.0f;
    float maxErr = 0.0f;
};

/** Errors of a track measured on a curve model loaded with it. */
struct TrackErrors
{
    float rms = 0.0f;
    float maxErr = 0.0f;
    float cost = 0.0f;
};

// The fit of one drawn stroke to node lists of every count from 2 up to seedCount. The constructor
// makes the greedy split and the chord and shaped seed programmes; segment fits are memoised for
// the fit's lifetime. The search per count (seeds, refinement, finalising, polish) runs in small
// resumable steps under a time budget (advance) or at once (finish), keeping all its progress in
// the per-count fields. Candidate lists are evaluated on private curve models: the edited curve is
// never touched. Every operation but the constructor does nothing for a stroke other than the one
// the fit was built from. [message thread]
class StrokeFit
{
public:
    static constexpr int samplePoints = 2049;
    static constexpr int lastSample = samplePoints - 1;
    static constexpr int minGap = 4;

    /** A monotonic clock read in milliseconds (sub-millisecond resolution) for the search budget. */
    using BudgetClock = std::function<double()>;

    StrokeFit() = default;
    explicit StrokeFit (const StrokeInput& stroke);

    /** Instant preview: the greedy list of min(max(count, 2), greedyCount) nodes with the segment
        fits' tensions and smooth 0; empty for another stroke or without a greedy list. */
    std::vector<CurveNode> resultFor (const StrokeInput& stroke, int count);

    /** Runs search steps, at least one, until budgetMs have passed; true when every count is done or
        there is nothing to do (another stroke, or seedCount < 2). */
    bool advance (const StrokeInput& stroke, double budgetMs);
    /** The final list of min(max(count, 2), seedCount) nodes, searched for as far as needed: lower
        counts are finalised without their polish. Empty for another stroke or seedCount < 2. */
    std::vector<CurveNode> finish (const StrokeInput& stroke, int count);
    /** Replaces the budget clock (a steady clock by default), so that tests decide how time passes. */
    void setBudgetClock (BudgetClock millisecondsNow) { budgetClock = std::move (millisecondsNow); }
    /** The default budget clock: std::chrono::steady_clock in milliseconds. */
    static double steadyMilliseconds() noexcept;

    /** The stroke is the one this fit was built from (and the fit is not too short). */
    bool matches (const StrokeInput& stroke) const noexcept;

    /** The memoised fit of the segment between samples a < b. */
    SegmentFit segmentFit (const StrokeSamples& samples, int a, int b);
    /** sqrt(sum of segment sumSq / span) + maxWeight * largest segment maxErr. */
    float cachedCost (const StrokeSamples& samples, const std::vector<std::int32_t>& indices);
    /** The greedy list of k nodes: lo, hi and the first k - 2 split points, ascending. */
    std::vector<std::int32_t> greedyList (int k) const;

    /** Sample x: i/1024 - 1. */
    static float sampleX (int i) noexcept { return float (i) * (1.0f / 1024.0f) - 1.0f; }
    /** The fitted nodes of a track on the stroke's samples. */
    static std::vector<CurveNode> trackNodes (const StrokeSamples& samples, const StrokeFitTrack& track);
    /** Loads a fitted node list into a curve model; false when the list cannot be loaded. */
    static bool loadNodes (CurveModel& model, const std::vector<CurveNode>& list);
    /** Loads the track into a fresh model and measures it over the stroke's range; absErr, when
        given, receives |error| at every sample lo..hi (indexed by sample). */
    TrackErrors measure (const StrokeSamples& samples, const StrokeFitTrack& track, float* absErr = nullptr) const;
    /** A tension as a segment stores it: clamped to [-1, 1], 0 when its magnitude is below 0.03. */
    static float storedTension (float tension) noexcept;
    /** The stroke identity: FNV-1a over the bytes of the clamped values from lo to hi. */
    static std::uint64_t strokeHash (const StrokeSamples& samples) noexcept;
    /** Tension whose power shape passes through (t, v); 0 where none does. */
    static float tensionGuess (float t, float v, bool rising) noexcept;

    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t seedCount = 0;
    bool tooShort = false;
    std::uint64_t hash = 0;
    std::vector<std::int32_t> fineGrid;
    std::int32_t fineStep = 1;
    std::vector<std::vector<std::int32_t>> chordSeeds;
    std::vector<std::int32_t> coarseGrid;
    std::int32_t coarseStep = 1;
    std::vector<std::vector<std::int32_t>> shapedSeeds;
    std::vector<std::int32_t> greedyOrder;
    std::vector<float> greedyError;
    std::int32_t greedyCount = 0;
    float maxWeight = 0.25f;
    std::map<std::pair<std::int32_t, std::int32_t>, SegmentFit> segmentCache;

    // Per-count search state, indexed by the count (entries 0 and 1 stay empty); seedCount + 1
    // entries once advance or finish has run.
    std::vector<std::vector<std::int32_t>> nodes;
    std::vector<std::vector<float>> tensions;
    std::vector<float> rms;
    std::vector<float> maxErr;
    std::vector<std::vector<float>> finalTensions;
    std::vector<std::vector<float>> finalSmooths;
    std::vector<std::uint8_t> done;
    std::vector<StrokeFitScratch> scratch;

private:
    struct SearchCall;

    void greedySplit (const StrokeSamples& samples, int nodeLimit);
    void buildChordSeeds (const StrokeSamples& samples, int nodeLimit);
    void buildShapedSeeds (const StrokeSamples& samples, int nodeLimit);
    std::vector<std::int32_t> gridWithStep (int step) const;

    void createCountEntries();
    /** One unit of search work on count c (seed, sweep step, finished sweep, finalising or polish). */
    void stepCount (SearchCall& call, int c, bool allowPolish);
    void polishStep (SearchCall& call, int c);
    void addSeed (SearchCall& call, int c);
    void refineStep (SearchCall& call, int c);
    void finaliseCount (SearchCall& call, int c);
    bool makeSeed (SearchCall& call, int c, int step, StrokeFitTrack& seed);
    bool insertionSeed (SearchCall& call, int c, StrokeFitTrack& seed);
    StrokeFitTrack seedTrack (const StrokeSamples& samples, std::vector<std::int32_t> indices);
    StrokeFitEvaluator& evaluatorFor (SearchCall& call, const StrokeFitSweep& sweep);
    bool countDone (int c) const noexcept;

    BudgetClock budgetClock;
};

} // namespace shaper::model
