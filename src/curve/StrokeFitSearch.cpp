// The stroke fit's search per node count: seeds, the refinement sweeps, finalising and the polish,
// one small resumable step at a time.
#include "curve/StrokeFit.h"

#include "curve/StrokeChordErrors.h"
#include "curve/StrokeFitEvaluator.h"

#include <algorithm>
#include <memory>

namespace shaper::model
{

namespace
{
    // A polished track may have up to a tenth more rms and maximum error than the finalised one:
    // an rms of 0.010 allows 0.011.
    constexpr float errorGrowthLimit = 1.1f;
    // Caps both rankings in insertionSeed at four, so at most eight candidate lists are costed for
    // a node count.
    constexpr int candidatesPerSet = 4;

    // Compares tensions and smooths but not indices. The polish starts from all-zero smooths, so a
    // non-zero one is its own work.
    bool hasShaping (const StrokeFitTrack& polished, const std::vector<float>& unpolishedTensions)
    {
        return polished.tensions != unpolishedTensions ||
               std::any_of (polished.smooths.begin(), polished.smooths.end(), [] (float s) { return s != 0.0f; });
    }
} // namespace

/** What lives for one advance or finish call only: the stroke's samples, their prefix sums and
    the evaluator of the sweep the last step worked on. */
struct StrokeFit::SearchCall
{
    explicit SearchCall (const StrokeInput& stroke)
        : samples (std::make_unique<StrokeSamples> (stroke))
        , chords (*samples)
    {
    }

    // Must stay declared before chords: members are initialised in declaration order, and chords
    // is built from *samples.
    std::unique_ptr<StrokeSamples> samples;
    StrokeChordErrors chords;
    // Null until evaluatorFor first needs it, and again after forget drops it.
    std::unique_ptr<StrokeFitEvaluator> evaluator;

    /** Drops the evaluator when it was built for this sweep (which is about to be reloaded). */
    void forget (const StrokeFitSweep& sweep)
    {
        if (evaluator != nullptr && evaluator->builtFor (sweep))
            evaluator.reset();
    }
};

//==================================================================================================
// The two entry points

bool StrokeFit::advance (const StrokeInput& stroke, double budgetMs)
{
    // True means there is nothing left to advance, so a stroke that matches rejects also ends the
    // caller's polling.
    if (seedCount < 2 || !matches (stroke))
        return true;
    const BudgetClock& clock = budgetClock ? budgetClock : BudgetClock (&StrokeFit::steadyMilliseconds);
    // Read before SearchCall is built, so preparing the samples and prefix sums counts against the
    // budget.
    const double start = clock();
    createCountEntries();
    SearchCall call (stroke);

    // Restarts at 2 on every call. Finished counts are skipped and scratch holds the progress of
    // the rest, so no step is repeated.
    int c = 2;
    for (;;)
    {
        if (countDone (c))
        {
            if (++c > seedCount)
                return true;
            continue;
        }
        // Runs before the budget is tested, so even a budget of 0 makes one step of progress. With
        // polishing allowed, a count is carried through to done before the next one starts.
        stepCount (call, c, true);
        // A NaN budget or clock reading ends the call after its one step, as a spent budget does.
        if (!(clock() - start < budgetMs))
            return c == seedCount && countDone (c);
    }
}

// Has no budget and runs until the answer is ready. Asked for 5 nodes when seedCount is 8, it
// finalises counts 2 to 5 but polishes count 5 alone, since insertionSeed reads the unpolished
// nodes and tensions of the count below.
std::vector<CurveNode> StrokeFit::finish (const StrokeInput& stroke, int count)
{
    if (seedCount < 2 || !matches (stroke))
        return {};
    // The guard above keeps seedCount at 2 or more, which std::clamp needs for ordered bounds.
    // With seedCount 8, a count of 1 becomes 2 and 12 becomes 8.
    const int n = std::clamp (count, 2, seedCount);
    createCountEntries();
    SearchCall call (stroke);

    // Ascending order matters: insertionSeed for c starts from nodes[c - 1]. Counts already
    // finalised by earlier calls cost nothing here.
    for (int c = 2; c <= n; ++c)
        while (nodes[(size_t) c].empty())
            stepCount (call, c, false);
    while (done[(size_t) n] == 0)
        stepCount (call, n, true);

    const StrokeFitTrack track{ nodes[(size_t) n], finalTensions[(size_t) n], finalSmooths[(size_t) n] };
    return trackNodes (*call.samples, track);
}

// Entries are indexed by the node count itself, so seedCount 8 needs nine of them and 0 and 1 stay
// unused. The arrays are grown but not shrunk or cleared, which keeps the progress of earlier
// calls.
void StrokeFit::createCountEntries()
{
    const size_t entries = size_t (seedCount) + 1;
    if (nodes.size() < entries)
        nodes.resize (entries);
    if (tensions.size() < entries)
        tensions.resize (entries);
    if (rms.size() < entries)
        rms.resize (entries, 0.0f);
    if (maxErr.size() < entries)
        maxErr.resize (entries, 0.0f);
    if (finalTensions.size() < entries)
        finalTensions.resize (entries);
    if (finalSmooths.size() < entries)
        finalSmooths.resize (entries);
    if (done.size() < entries)
        done.resize (entries, 0);
    if (scratch.size() < entries)
        scratch.resize (entries);
}

// Non-empty nodes mean the count is finalised, and a non-zero done means it is polished too; both
// are needed. The bounds test lets this be asked before createCountEntries has run.
bool StrokeFit::countDone (int c) const noexcept
{
    return c >= 0 && (size_t) c < nodes.size() && !nodes[(size_t) c].empty() && done[(size_t) c] != 0;
}

//==================================================================================================
// One step

void StrokeFit::stepCount (SearchCall& call, int c, bool allowPolish)
{
    if (c < 2 || c > seedCount || (size_t) c >= scratch.size())
        return;
    // Non-empty nodes outrank the phase: finaliseCount leaves the phase at finalising, and running
    // that again would overwrite the result from an already cleared scratch.
    if (!nodes[(size_t) c].empty())
    {
        if (allowPolish && done[(size_t) c] == 0)
            polishStep (call, c);
        return;
    }
    switch (scratch[(size_t) c].phase)
    {
    case StrokeFitScratch::seeding:
        addSeed (call, c);
        break;
    case StrokeFitScratch::refiningBest:
    case StrokeFitScratch::refiningInsertion:
        refineStep (call, c);
        break;
    default:
        finaliseCount (call, c);
        break;
    }
}

// Consecutive steps on one sweep share the evaluator; moving to another sweep replaces it. The
// returned reference lasts until the next replacement or forget.
StrokeFitEvaluator& StrokeFit::evaluatorFor (SearchCall& call, const StrokeFitSweep& sweep)
{
    if (call.evaluator == nullptr || !call.evaluator->builtFor (sweep))
    {
        call.evaluator.reset(); // one working copy at a time
        call.evaluator = std::make_unique<StrokeFitEvaluator> (*this, *call.samples, sweep);
    }
    return *call.evaluator;
}

// Goes through three stages over successive calls: load the finalised track, run the sweep one
// step at a time, then accept or reject the result and set done.
void StrokeFit::polishStep (SearchCall& call, int c)
{
    auto& s = scratch[(size_t) c];
    const auto& unpolishedTensions = tensions[(size_t) c];
    if (!s.polish.loaded)
    {
        call.forget (s.polish);
        const StrokeFitTrack start{ nodes[(size_t) c], unpolishedTensions,
                                    std::vector<float> (nodes[(size_t) c].size(), 0.0f) };
        s.polish.load (start);
        return;
    }
    if (!s.polish.done)
    {
        // Both limits come from the finalised errors rather than from the previous step, so growth
        // cannot compound from pass to pass.
        const float rmsLimit = errorGrowthLimit * rms[(size_t) c];
        const float maxLimit = errorGrowthLimit * maxErr[(size_t) c];
        evaluatorFor (call, s.polish).polishStep (s.polish, rmsLimit, maxLimit);
        return;
    }

    // The polish judged its changes on the evaluator; the fresh measure has the last word.
    StrokeFitTrack result = s.polish.track;
    // An unchanged track needs no measuring, as its errors are the finalised ones. A changed one
    // that breaks either limit is replaced as a whole by the unpolished track.
    if (hasShaping (result, unpolishedTensions))
    {
        const TrackErrors polished = measure (*call.samples, result);
        if (polished.rms > errorGrowthLimit * rms[(size_t) c] ||
            polished.maxErr > errorGrowthLimit * maxErr[(size_t) c])
            result = { nodes[(size_t) c], unpolishedTensions, std::vector<float> (nodes[(size_t) c].size(), 0.0f) };
    }
    // Kept apart from tensions[c], which has to stay unpolished because insertionSeed for the next
    // count reads it. The polished indices are not stored: finish pairs these values with
    // nodes[c], so the polish must leave the node list alone.
    finalTensions[(size_t) c] = std::move (result.tensions);
    finalSmooths[(size_t) c] = std::move (result.smooths);
    done[(size_t) c] = 1;
    call.forget (s.polish);
    s.polish.reset();
}

//==================================================================================================
// Seeds

StrokeFitTrack StrokeFit::seedTrack (const StrokeSamples& samples, std::vector<std::int32_t> indices)
{
    // Tensions are fitted segment by segment, and the closing 0 gives one entry per node. Three
    // indices yield two fitted tensions, a 0 and three zero smooths.
    StrokeFitTrack track;
    track.indices = std::move (indices);
    for (size_t k = 0; k + 1 < track.indices.size(); ++k)
        track.tensions.push_back (segmentFit (samples, track.indices[k], track.indices[k + 1]).tension);
    track.tensions.push_back (0.0f);
    track.smooths.assign (track.indices.size(), 0.0f);
    return track;
}

// Returns false when the source has no list for this count; addSeed then moves on to the next
// step. The step numbers must stay in the order of stepTags there.
bool StrokeFit::makeSeed (SearchCall& call, int c, int step, StrokeFitTrack& seed)
{
    const auto k = (size_t) c;
    switch (step)
    {
    case 0:
        if (k >= chordSeeds.size() || chordSeeds[k].empty())
            return false;
        seed = seedTrack (*call.samples, chordSeeds[k]);
        return true;
    case 1:
        if (c > greedyCount)
            return false;
        seed = seedTrack (*call.samples, greedyList (c));
        return true;
    case 2:
        if (k >= shapedSeeds.size() || shapedSeeds[k].empty())
            return false;
        seed = seedTrack (*call.samples, shapedSeeds[k]);
        return true;
    default:
        // Two nodes are just the stroke's ends, so insertion starts at count 3, which extends the
        // result of count 2.
        return c > 2 && insertionSeed (call, c, seed);
    }
}

// Measures at most one seed per call, passing over unavailable sources. The call that uses up the
// last step also picks the cheapest seed and loads sweepA with it. Insertion is the last step so
// that its seed, if any, ends the list, which refineStep relies on.
void StrokeFit::addSeed (SearchCall& call, int c)
{
    static constexpr char stepTags[StrokeFitScratch::seedSteps] = { StrokeFitScratch::chordTag,
                                                                    StrokeFitScratch::greedyTag,
                                                                    StrokeFitScratch::shapedTag,
                                                                    StrokeFitScratch::insertionTag };
    auto& s = scratch[(size_t) c];
    while (s.seedStep < StrokeFitScratch::seedSteps)
    {
        // Advanced before the attempt, so a source without a seed is not tried again on the next
        // call.
        const int step = s.seedStep++;
        StrokeFitTrack seed;
        if (makeSeed (call, c, step, seed))
        {
            s.costs.push_back (measure (*call.samples, seed).cost);
            s.seeds.push_back (std::move (seed));
            s.tags.push_back (stepTags[step]);
            break;
        }
    }
    if (s.seedStep < StrokeFitScratch::seedSteps)
        return;
    if (s.seeds.empty())
    {
        // Only a count without a chord seed gets here (seedCount never names one); the stroke's
        // two ends end its search rather than leaving it without a list.
        s.seeds.push_back (seedTrack (*call.samples, { lo, hi }));
        s.tags.push_back (StrokeFitScratch::chordTag);
        s.costs.push_back (measure (*call.samples, s.seeds.back()).cost);
    }

    s.bestSeed = 0;
    // The strict comparison keeps the earlier seed on a tie: costs 0.4, 0.3, 0.3 pick index 1.
    for (size_t k = 1; k < s.costs.size(); ++k)
        if (s.costs[k] < s.costs[(size_t) s.bestSeed])
            s.bestSeed = (int) k;
    s.best = s.seeds[(size_t) s.bestSeed];
    s.bestCost = s.costs[(size_t) s.bestSeed];
    // The evaluator goes before the load, because one built for the old contents of sweepA would
    // no longer fit the new track.
    call.forget (s.sweepA);
    s.sweepA.load (s.best);
    s.phase = StrokeFitScratch::refiningBest;
}

// Adds one node to the finalised track of c - 1. Candidates come from two rankings, by chord-error
// drop and by measured error, and the list with the lowest cachedCost wins. Returns false when the
// lower count is not finalised or no segment has room.
bool StrokeFit::insertionSeed (SearchCall& call, int c, StrokeFitTrack& seed)
{
    if ((size_t) c - 1 >= nodes.size() || nodes[(size_t) c - 1].size() < 2)
        return false;
    const StrokeSamples& samples = *call.samples;
    const auto& previous = nodes[(size_t) c - 1];
    const auto& previousTensions = tensions[(size_t) c - 1];
    const StrokeFitTrack measured{ previous, previousTensions, std::vector<float> (previous.size(), 0.0f) };
    // Filled by measure with the error at each sample, to rank the candidates in worst.
    std::vector<float> errors ((size_t) samplePoints, 0.0f);
    measure (samples, measured, errors.data());

    struct Candidate
    {
        int sample;
        size_t segment;
        // Chord-error change in gains, where lower is better; measured error in worst, where
        // higher is better.
        double score;
    };
    // Largest chord-error drop first (the most negative gain), then the largest error; equal
    // scores by the smaller sample.
    const auto ascending = [] (const Candidate& l, const Candidate& r)
    { return l.score < r.score || (l.score == r.score && l.sample < r.sample); };
    const auto descending = [] (const Candidate& l, const Candidate& r)
    { return l.score > r.score || (l.score == r.score && l.sample < r.sample); };

    std::vector<Candidate> gains, worst;
    for (size_t k = 0; k + 1 < previous.size(); ++k)
    {
        const int a = previous[k], b = previous[k + 1];
        // Baseline for the gain: if the whole segment costs 0.9 and its two parts 0.2 and 0.3, the
        // score is -0.4.
        const double whole = call.chords.chordError (a, b);
        bool any = false;
        Candidate largest{ 0, k, 0.0 };
        // The binary search needs fineGrid in ascending order. Staying minGap from both ends means
        // a segment shorter than twice minGap offers no candidate.
        for (auto at = std::lower_bound (fineGrid.begin(), fineGrid.end(), a + minGap);
             at != fineGrid.end() && *at <= b - minGap; ++at)
        {
            const int m = *at;
            gains.push_back ({ m, k, call.chords.chordError (a, m) + call.chords.chordError (m, b) - whole });
            // The any flag admits the first point even when its error is 0; after that the strict
            // test keeps the earlier sample on ties.
            if (!any || errors[(size_t) m] > largest.score)
                largest = { m, k, errors[(size_t) m] };
            any = true;
        }
        if (any)
            worst.push_back (largest);
    }
    std::sort (gains.begin(), gains.end(), ascending);
    std::sort (worst.begin(), worst.end(), descending);
    if (gains.size() > (size_t) candidatesPerSet)
        gains.resize ((size_t) candidatesPerSet);
    // A sample found by both rankings is costed once: four of each with one in common give seven
    // candidates.
    std::vector<Candidate> candidates = gains;
    for (size_t k = 0; k < worst.size() && k < (size_t) candidatesPerSet; ++k)
        if (std::none_of (gains.begin(), gains.end(), [&] (const Candidate& g) { return g.sample == worst[k].sample; }))
            candidates.push_back (worst[k]);

    bool found = false;
    float bestCost = 0.0f;
    std::vector<std::int32_t> bestList;
    size_t bestSegment = 0;
    for (const Candidate& candidate : candidates)
    {
        std::vector<std::int32_t> list = previous;
        // Inserting right after the segment's start node keeps the list ascending: sample 70 in
        // segment 1 of {0, 50, 100} gives {0, 50, 70, 100}.
        list.insert (list.begin() + std::ptrdiff_t (candidate.segment) + 1, candidate.sample);
        const float cost = cachedCost (samples, list);
        if (!found || cost < bestCost)
        {
            found = true;
            bestCost = cost;
            bestList = std::move (list);
            bestSegment = candidate.segment;
        }
    }
    if (!found)
        return false;

    // The pairs the insertion left alone keep their finalised tensions.
    seed.indices = std::move (bestList);
    seed.tensions.clear();
    for (size_t k = 0; k + 1 < seed.indices.size(); ++k)
    {
        const bool split = k == bestSegment || k == bestSegment + 1;
        // Segments past the split moved up by one. With bestSegment 1, new segment 0 reuses old 0,
        // segments 1 and 2 are fitted afresh, and segment 3 reuses old 2.
        const size_t old = k <= bestSegment ? k : k - 1;
        seed.tensions.push_back (!split && old < previousTensions.size()
                                     ? previousTensions[old]
                                     : segmentFit (samples, seed.indices[k], seed.indices[k + 1]).tension);
    }
    seed.tensions.push_back (0.0f);
    seed.smooths.assign (seed.indices.size(), 0.0f);
    return true;
}

//==================================================================================================
// Refinement and finalising

void StrokeFit::refineStep (SearchCall& call, int c)
{
    // Serves both refining phases: one nudge per call until the sweep is done, then one call that
    // measures the track and chooses the next phase.
    auto& s = scratch[(size_t) c];
    const bool first = s.phase == StrokeFitScratch::refiningBest;
    StrokeFitSweep& sweep = first ? s.sweepA : s.sweepB;
    if (!sweep.done)
    {
        evaluatorFor (call, sweep).nudgeStep (sweep);
        return;
    }

    const float refined = measure (*call.samples, sweep.track).cost;
    const int lastSeed = (int) s.seeds.size() - 1;
    // Holds because addSeed tries insertion last, so an insertion seed can sit nowhere but at the
    // end.
    const bool lastIsInsertion = lastSeed >= 0 && s.tags[(size_t) lastSeed] == StrokeFitScratch::insertionTag;
    if (first)
    {
        // Equal costs favour the refined track.
        if (refined <= s.bestCost)
        {
            s.best = sweep.track;
            s.bestCost = refined;
        }
        // The insertion seed gets a sweep of its own even though it lost on raw cost, unless it
        // was the best seed and sweepA has already refined it.
        if (lastIsInsertion && s.bestSeed != lastSeed)
        {
            call.forget (s.sweepB);
            s.sweepB.load (s.seeds[(size_t) lastSeed]);
            s.phase = StrokeFitScratch::refiningInsertion;
        }
        else
        {
            s.phase = StrokeFitScratch::finalising;
        }
        return;
    }
    // Unlike the first sweep, this one must be strictly cheaper, so a tie keeps the track already
    // held.
    if (refined < s.bestCost)
    {
        s.best = sweep.track;
        s.bestCost = refined;
        s.bestSeed = lastSeed;
    }
    s.phase = StrokeFitScratch::finalising;
}

// Publishes the best track. Filling nodes[c] is what makes stepCount switch to polishing and lets
// count c + 1 build its insertion seed.
void StrokeFit::finaliseCount (SearchCall& call, int c)
{
    auto& s = scratch[(size_t) c];
    nodes[(size_t) c] = s.best.indices;
    tensions[(size_t) c] = s.best.tensions;
    // These errors are the baseline for the polish limits, so they are measured on exactly the
    // track that is stored.
    const TrackErrors errors = measure (*call.samples, s.best);
    rms[(size_t) c] = errors.rms;
    maxErr[(size_t) c] = errors.maxErr;
    s.seeds.clear();
    s.tags.clear();
    s.costs.clear();
    call.forget (s.sweepA);
    call.forget (s.sweepB);
    s.sweepA.reset();
    s.sweepB.reset();
}

} // namespace shaper::model
