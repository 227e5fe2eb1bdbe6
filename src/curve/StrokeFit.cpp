/*
 * Reduces a drawn stroke to short lists of curve nodes with a tension for each segment. The
 * constructor cleans and hashes the samples, splits the stroke greedily at its largest deviations,
 * then runs a shortest-path search over two sample grids to get one seed list per node count,
 * first with straight and then with shaped segments. The greedy splits must come first, because
 * both grids and the chord seeds use them. resultFor checks that the stroke is the one fitted,
 * takes a greedy list and fits its tensions through segmentFit, which caches them by index pair.
 * measure and segmentFit load the nodes into a real CurveModel, so their errors are those of the
 * evaluated curve.
 */
#include "curve/StrokeFit.h"

#include "chain/Fnv1a.h"
#include "curve/CurveModel.h"
#include "curve/GoldenSection.h"
#include "curve/SegmentShape.h"
#include "curve/StrokeChordErrors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <queue>

namespace shaper::model
{

namespace
{
    constexpr std::uint64_t strokeHashSeed = 0x14650fb0739d0383ull;
    // Marks a node count and grid point that no list reaches; gridProgramme skips such entries, so
    // real costs must stay below it.
    constexpr double unreachable = 1e300;
    constexpr int baseNodeLimit = 30;
    // Strokes longer than this many steps are searched on thinned grids, which limits the number
    // of index pairs; shorter ones use every sample.
    constexpr int longSpan = 256;
    constexpr int longFineStep = 4;
    constexpr int longCoarseStep = 16;
    // A split needs minGap samples on both sides, so with a gap of 4 a range shorter than 8 has no
    // place for one.
    constexpr int greedyMinRange = 8;
    constexpr int maxMeasured = 257;
    constexpr int shapedProbes = 16;
    constexpr int shapedSearchSteps = 8;
    constexpr int fitSearchSteps = 16;
    constexpr float tensionSnap = 0.03f;

    /** Shortest-cost lists of k = 2, 3, ... nodes over a grid, every gap at least 4 samples. */
    template <typename Cost>
    std::vector<std::vector<std::int32_t>> gridProgramme (const std::vector<std::int32_t>& grid, int nodeLimit,
                                                          Cost&& cost)
    {
        const int G = (int) grid.size();
        // best[k][q] is the lowest cost of a k-node list that starts at grid[0] and ends at
        // grid[q]; from[k][q] is the grid position of the node before q in that list.
        std::vector<std::vector<double>> best ((size_t) nodeLimit + 1, std::vector<double> ((size_t) G, unreachable));
        std::vector<std::vector<int>> from ((size_t) nodeLimit + 1, std::vector<int> ((size_t) G, -1));
        std::vector<std::vector<std::int32_t>> lists;
        if (G < 2 || nodeLimit < 2)
            return lists;
        // Only the first grid point may start a list, so each result begins at the start of the
        // grid.
        best[1][0] = 0.0;
        for (int k = 2; k <= nodeLimit; ++k)
            for (int q = 1; q < G; ++q)
                for (int p = 0; p < q && grid[(size_t) q] - grid[(size_t) p] >= StrokeFit::minGap; ++p)
                {
                    const double before = best[(size_t) k - 1][(size_t) p];
                    if (!(before < unreachable))
                        continue;
                    // The cost is asked only for pairs that keep the minimum gap and whose start
                    // is reachable. The strict comparison below keeps the smaller p on equal sums.
                    const double sum = before + cost (p, q);
                    if (sum < best[(size_t) k][(size_t) q])
                    {
                        best[(size_t) k][(size_t) q] = sum;
                        from[(size_t) k][(size_t) q] = p;
                    }
                }
        // Two empty entries make the position in the result equal to the node count: lists[5] has
        // five nodes.
        lists.resize (2);
        for (int k = 2; k <= nodeLimit && best[(size_t) k][(size_t) G - 1] < unreachable; ++k)
        {
            std::vector<std::int32_t> list;
            int q = G - 1, row = k;
            // Walks back from the last grid point, one row per node. For k = 3 it reads the end in
            // row 3, the middle node in row 2 and grid[0] in row 1, then reverses the list.
            while ((int) list.size() < k && q >= 0 && row >= 1)
            {
                list.push_back (grid[(size_t) q]);
                q = from[(size_t) row][(size_t) q];
                --row;
            }
            std::reverse (list.begin(), list.end());
            lists.push_back (std::move (list));
        }
        return lists;
    }

    struct GreedyCandidate
    {
        double deviation;
        int split, a, b;
    };

    struct GreedyOrder
    {
        bool operator() (const GreedyCandidate& l, const GreedyCandidate& r) const noexcept
        {
            // Largest deviation first; on equal deviations the smaller split point.
            if (l.deviation != r.deviation)
                return l.deviation < r.deviation;
            return l.split > r.split;
        }
    };

    // Finds where to split the range a..b. The deviation reported is the largest over all interior
    // samples, while the split is the worst sample that keeps minGap to both ends, so the two can
    // belong to different samples. On equal deviations the first sample wins. A range that is too
    // short or exactly straight returns false and leaves out untouched.
    bool greedyCandidate (const StrokeSamples& samples, int a, int b, GreedyCandidate& out) noexcept
    {
        if (b - a < greedyMinRange)
            return false;
        const double va = samples.values[a], vb = samples.values[b];
        double largest = 0.0, splitDeviation = -1.0;
        int split = -1;
        for (int i = a + 1; i < b; ++i)
        {
            const double dev =
                std::abs (double (samples.values[i]) - (va + double (i - a) * (vb - va) / double (b - a)));
            largest = std::max (largest, dev);
            if (i - a >= StrokeFit::minGap && b - i >= StrokeFit::minGap && dev > splitDeviation)
            {
                splitDeviation = dev;
                split = i;
            }
        }
        if (split < 0 || !(largest > 0.0))
            return false;
        out = { largest, split, a, b };
        return true;
    }
} // namespace

StrokeSamples::StrokeSamples (const StrokeInput& input) noexcept
{
    for (int i = 0; i < StrokeFit::samplePoints; ++i)
    {
        const float v = input.values[i];
        // NaN would survive the clamp, and it would then spread through the sums and comparisons
        // of the fit.
        values[i] = std::isnan (v) ? 0.0f : std::clamp (v, -1.0f, 1.0f);
    }
    // A stroke drawn from right to left has first above last; sorting the two here lets the rest
    // rely on lo <= hi.
    lo = std::clamp (std::min (input.first, input.last), 0, StrokeFit::lastSample);
    hi = std::clamp (std::max (input.first, input.last), 0, StrokeFit::lastSample);
}

// Folds the bits of the samples lo..hi, lowest byte first. The range itself is not part of the
// hash, so matches compares lo and hi as well.
std::uint64_t StrokeFit::strokeHash (const StrokeSamples& samples) noexcept
{
    std::uint64_t h = strokeHashSeed;
    for (int i = samples.lo; i <= samples.hi; ++i)
    {
        const std::uint32_t bits = Fnv1a::bitsOf (samples.values[i]);
        for (int byte = 0; byte < 4; ++byte)
            h = Fnv1a::fold (h, (bits >> (8 * byte)) & 0xffu);
    }
    return h;
}

// Estimates the tension of a curve through one point (t, v) of the unit square by treating a
// rising segment as v = t^r with r = 2^(3 * tension); a falling one uses 1 - v and 1 - t instead.
// For t = 0.5 and v = 0.0625 the ratio is 4, so the result is 2 / 3. Points on or outside the
// border, and NaN, give 0.
float StrokeFit::tensionGuess (float t, float v, bool rising) noexcept
{
    if (!(t > 0.0f && t < 1.0f && v > 0.0f && v < 1.0f))
        return 0.0f;
    const double u = rising ? std::log (double (v)) : std::log (1.0 - double (v));
    const double w = rising ? std::log (double (t)) : std::log (1.0 - double (t));
    const double ratio = u / w;
    // For a falling segment a very small v rounds 1 - v to 1, whose logarithm is 0. Stopping here
    // keeps log2 away from zero and from NaN.
    if (!(ratio > 0.0))
        return 0.0f;
    return std::clamp (float (std::log2 (ratio) / 3.0), -1.0f, 1.0f);
}

StrokeFit::StrokeFit (const StrokeInput& stroke)
{
    const StrokeSamples samples (stroke);
    lo = samples.lo;
    hi = samples.hi;
    hash = strokeHash (samples);
    // With less than one minimum gap not even two nodes fit. matches then returns false, so
    // resultFor gives an empty list.
    if (hi - lo < minGap)
    {
        tooShort = true;
        return;
    }

    // A stroke that touches an end of the table gets one more node for it, so a stroke over the
    // full width may use 32.
    const int nodeLimit = baseNodeLimit + (lo == 0 ? 1 : 0) + (hi == lastSample ? 1 : 0);
    greedySplit (samples, nodeLimit);

    fineStep = samples.span() - 1 > longSpan ? longFineStep : 1;
    fineGrid = gridWithStep (fineStep);
    buildChordSeeds (samples, nodeLimit);

    coarseStep = samples.span() - 1 > longSpan ? longCoarseStep : 1;
    coarseGrid = gridWithStep (coarseStep);
    buildShapedSeeds (samples, nodeLimit);
}

// Collects every step-th sample from lo, plus hi and the greedy split points, sorted and without
// duplicates. For lo = 0, hi = 10, step 4 and a split at 6 the grid is 0, 4, 6, 8, 10.
// gridProgramme relies on the first entry being lo and the last being hi.
std::vector<std::int32_t> StrokeFit::gridWithStep (int step) const
{
    std::vector<std::int32_t> grid;
    for (int i = lo; i <= hi; i += step)
        grid.push_back (i);
    grid.push_back (hi);
    grid.insert (grid.end(), greedyOrder.begin(), greedyOrder.end());
    std::sort (grid.begin(), grid.end());
    grid.erase (std::unique (grid.begin(), grid.end()), grid.end());
    return grid;
}

// Repeatedly splits the waiting range with the largest deviation and queues its two halves. The
// order of the splits is kept, so the first k - 2 of them form the k-node list.
void StrokeFit::greedySplit (const StrokeSamples& samples, int nodeLimit)
{
    std::priority_queue<GreedyCandidate, std::vector<GreedyCandidate>, GreedyOrder> queue;
    GreedyCandidate candidate{};
    if (greedyCandidate (samples, lo, hi, candidate))
        queue.push (candidate);
    double running = 0.0;
    // Splits past the limit change nothing that is kept, so the walk ends there.
    while (!queue.empty() && (int) greedyOrder.size() < nodeLimit - 2)
    {
        const GreedyCandidate top = queue.top();
        queue.pop();
        // A half can deviate more than the range it came from. Taking the minimum keeps
        // greedyError from rising: deviations 0.2 and then 0.3 are stored as 0.2 and 0.2.
        running = greedyOrder.empty() ? top.deviation : std::min (top.deviation, running);
        greedyOrder.push_back (top.split);
        greedyError.push_back (float (running));
        if (greedyCandidate (samples, top.a, top.split, candidate))
            queue.push (candidate);
        if (greedyCandidate (samples, top.split, top.b, candidate))
            queue.push (candidate);
    }
    // Each split adds one node to the two stroke ends.
    greedyCount = (int) greedyOrder.size() + 2;
}

// Returns the ends and the first k - 2 splits in sample order; k = 5 takes three splits. A k
// outside the available range is limited rather than rejected, so the list can be shorter than
// asked. The list for k + 1 contains the one for k.
std::vector<std::int32_t> StrokeFit::greedyList (int k) const
{
    std::vector<std::int32_t> list{ lo, hi };
    const int taken = std::clamp (k - 2, 0, (int) greedyOrder.size());
    list.insert (list.end(), greedyOrder.begin(), greedyOrder.begin() + taken);
    std::sort (list.begin(), list.end());
    return list;
}

void StrokeFit::buildChordSeeds (const StrokeSamples& samples, int nodeLimit)
{
    const StrokeChordErrors chords (samples);
    auto lists =
        gridProgramme (fineGrid, nodeLimit,
                       [&] (int p, int q) { return chords.chordError (fineGrid[(size_t) p], fineGrid[(size_t) q]); });
    // Entries 0 and 1 stay empty so that chordSeeds[k] holds k nodes.
    chordSeeds.assign (2, {});
    for (int k = 2; k < (int) lists.size(); ++k)
    {
        auto list = std::move (lists[(size_t) k]);
        if (k <= greedyCount)
        {
            auto greedy = greedyList (k);
            // Both lists are summed directly here, because the search chose its list from prefix
            // sums with their own rounding. On equal errors the searched list stays.
            if (StrokeChordErrors::polylineChordError (samples, greedy) <
                StrokeChordErrors::polylineChordError (samples, list))
                list = std::move (greedy);
        }
        chordSeeds.push_back (std::move (list));
        seedCount = k;
    }
}

// Seeds lists whose segments may bend. Each pair of coarse grid points is priced by the best
// tension found at a few probe samples, and gridProgramme then picks the cheapest chain for each
// node count.
void StrokeFit::buildShapedSeeds (const StrokeSamples& samples, int nodeLimit)
{
    const int G = (int) coarseGrid.size();
    const auto shapedCost = [&samples] (int a, int b)
    {
        if (b - a < 2)
            return 0.0;
        // At most 16 interior samples are probed, spread evenly. With a = 0 and b = 100 the first
        // probe is 100 / 17 = 5 and the last 1600 / 17 = 94.
        const int m = std::min (b - a - 1, shapedProbes);
        const float va = samples.values[a], vb = samples.values[b];
        const bool rising = va <= vb;
        const float xa = sampleX (a), width = sampleX (b) - xa;
        int probes[shapedProbes];
        float ts[shapedProbes];
        for (int k = 0; k < m; ++k)
        {
            probes[k] = a + ((k + 1) * (b - a)) / (m + 1);
            ts[k] = (sampleX (probes[k]) - xa) / width;
        }
        const auto F = [&] (float tension)
        {
            double sum = 0.0;
            for (int k = 0; k < m; ++k)
            {
                const float shaped = legacyShape (0, tension, 4, rising, ts[k], false);
                const double e = double (va) + double (vb - va) * double (shaped) - double (samples.values[probes[k]]);
                sum += e * e;
            }
            return sum;
        };
        double h = F (0.0f);
        // On a level segment the tension changes nothing, since vb - va is 0, and the division
        // below would fail.
        if (va != vb)
        {
            const int mid = m / 2;
            const float v = (samples.values[probes[mid]] - va) / (vb - va);
            // The guess from the middle probe and the search result each count only if they beat
            // the straight segment, so h never gets worse than F(0).
            h = std::min (h, F (tensionGuess (ts[mid], v, rising)));
            h = std::min (h, F (goldenSection (F, shapedSearchSteps)));
        }
        // Scales the probe error up to the number of interior samples so that long and short
        // segments compare fairly: for b - a = 100 it is 99 * h / 16.
        return double (b - a - 1) * h / double (m);
    };

    // The programme asks for the same pair again for each node count, and a shaped cost is
    // expensive, so all costs are worked out once. Pairs closer than minGap keep the unreachable
    // mark.
    std::vector<double> costs ((size_t) G * (size_t) G, unreachable);
    for (int p = 0; p < G; ++p)
        for (int q = p + 1; q < G; ++q)
            if (coarseGrid[(size_t) q] - coarseGrid[(size_t) p] >= minGap)
                costs[(size_t) p * (size_t) G + (size_t) q] =
                    shapedCost (coarseGrid[(size_t) p], coarseGrid[(size_t) q]);
    shapedSeeds = gridProgramme (coarseGrid, nodeLimit,
                                 [&] (int p, int q) { return costs[(size_t) p * (size_t) G + (size_t) q]; });
    if (shapedSeeds.size() < 2)
        shapedSeeds.resize (2);
}

// Compares the cleaned samples, so strokes that differ only in NaN or out-of-range values, or
// outside lo..hi, still match.
bool StrokeFit::matches (const StrokeInput& stroke) const noexcept
{
    if (tooShort)
        return false;
    const StrokeSamples samples (stroke);
    return samples.lo == lo && samples.hi == hi && strokeHash (samples) == hash;
}

std::vector<CurveNode> StrokeFit::trackNodes (const StrokeSamples& samples, const StrokeFitTrack& track)
{
    std::vector<CurveNode> list;
    list.reserve (track.indices.size());
    for (size_t k = 0; k < track.indices.size(); ++k)
    {
        CurveNode node;
        node.x = sampleX (track.indices[k]);
        node.y = samples.values[track.indices[k]];
        // Tension and smooth lists may be shorter than the index list; missing entries count as 0.
        node.tension = k < track.tensions.size() ? track.tensions[k] : 0.0f;
        node.smooth = k < track.smooths.size() ? track.smooths[k] : 0.0f;
        list.push_back (node);
    }
    return list;
}

// Replaces the model's curve with the listed nodes, which must be in rising x order. The model
// keeps a node at each edge of the range, and these take the first and last listed values, so the
// curve runs level from the edge to a stroke that starts or ends further in. On false the model
// may already be changed.
bool StrokeFit::loadNodes (CurveModel& model, const std::vector<CurveNode>& list)
{
    if (list.size() < 2)
        return false;
    model.resetToDefault();
    model.removeNode (1);
    if (model.nodes.size() != 2)
        return false;
    auto& start = model.nodes[0];
    start.y = std::clamp (list.front().y, -1.0f, 1.0f);
    model.dirty = true;
    if (!model.morphing)
        model.glidePos[0] = { start.x, start.y };
    model.refreshNodeState (0);
    model.setNodePosition (1, 1.0f, std::clamp (list.back().y, -1.0f, 1.0f));

    for (size_t k = 0; k < list.size(); ++k)
    {
        const auto& node = list[k];
        // A listed node on the edge is already there as a model node, so inserting it would
        // duplicate it.
        if ((k == 0 && node.x <= -1.0f) || (k + 1 == list.size() && node.x >= 1.0f))
            continue;
        const int index = model.insertNode (node.x, node.y);
        if (index < 0)
            return false;
        model.setNodeSmooth (index, node.smooth);
    }
    // A list that starts inside the range sits one place later in the model, after the edge node.
    // Tensions are written after all inserts, when the indices are final; the last listed node has
    // no segment to its right and is skipped.
    const int offset = list.front().x <= -1.0f ? 0 : 1;
    for (size_t k = 0; k + 1 < list.size(); ++k)
    {
        const size_t target = k + size_t (offset);
        if (target + 1 < model.nodes.size())
            model.nodes[target].tension = storedTension (list[k].tension);
    }
    model.dirty = true;
    return true;
}

// Small tensions become exactly straight: 0.02 is stored as 0, while 0.03 and -0.5 are kept. NaN
// also gives 0.
float StrokeFit::storedTension (float tension) noexcept
{
    const float t = std::isnan (tension) ? 0.0f : std::clamp (tension, -1.0f, 1.0f);
    return std::abs (t) < tensionSnap ? 0.0f : t;
}

double StrokeFit::steadyMilliseconds() noexcept
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

// Compares the evaluated curve of a track with the stroke at each sample lo..hi. absErr, if given,
// is indexed by the absolute sample number, so it needs room up to hi; entries outside the range
// are not written, and none are when the nodes fail to load.
TrackErrors StrokeFit::measure (const StrokeSamples& samples, const StrokeFitTrack& track, float* absErr) const
{
    TrackErrors errors;
    auto model = std::make_unique<CurveModel>();
    if (!loadNodes (*model, trackNodes (samples, track)))
    {
        // A list that cannot be shown never wins a comparison.
        const float worst = std::numeric_limits<float>::max();
        return { worst, worst, worst };
    }
    double sum = 0.0;
    float largest = 0.0f;
    for (int i = samples.lo; i <= samples.hi; ++i)
    {
        const float e = model->evaluateShape (sampleX (i)) - samples.values[i];
        sum += double (e) * double (e);
        largest = std::max (largest, std::abs (e));
        if (absErr != nullptr)
            absErr[i] = std::abs (e);
    }
    errors.rms = float (std::sqrt (sum / double (samples.span())));
    errors.maxErr = largest;
    errors.cost = maxWeight * errors.maxErr + errors.rms;
    return errors;
}

// Finds the best tension for one segment between samples a and b. The cache key holds only the two
// indices, so the samples must be those of the fitted stroke; resultFor ensures this with matches.
SegmentFit StrokeFit::segmentFit (const StrokeSamples& samples, int a, int b)
{
    const auto key = std::make_pair (std::int32_t (a), std::int32_t (b));
    if (const auto found = segmentCache.find (key); found != segmentCache.end())
        return found->second;

    auto model = std::make_unique<CurveModel>();
    StrokeFitTrack pair{ { a, b }, { 0.0f, 0.0f }, { 0.0f, 0.0f } };
    loadNodes (*model, trackNodes (samples, pair));
    // Same shift as in loadNodes: an edge node comes first unless the segment itself starts at x =
    // -1.
    const int segmentNode = sampleX (a) <= -1.0f ? 0 : 1;

    std::vector<int> measured;
    if (b - a + 1 <= maxMeasured)
        for (int i = a; i <= b; ++i)
            measured.push_back (i);
    else
        for (int k = 0; k < maxMeasured; ++k)
            measured.push_back (a + (k * (b - a)) / (maxMeasured - 1));

    struct Measured
    {
        float tension;
        double sumSq;
        float maxErr;
    };
    const auto measureAt = [&] (float tension)
    {
        // The tension is rounded as loadNodes would store it, so the error belongs to the curve
        // that will really be built.
        Measured m{ storedTension (tension), 0.0, 0.0f };
        model->nodes[(size_t) segmentNode].tension = m.tension;
        model->dirty = true;
        for (int i : measured)
        {
            const float e = model->evaluateShape (sampleX (i)) - samples.values[i];
            m.sumSq += double (e) * double (e);
            m.maxErr = std::max (m.maxErr, std::abs (e));
        }
        return m;
    };

    Measured best = measureAt (0.0f);
    const float va = samples.values[a], vb = samples.values[b];
    if (va != vb)
    {
        const int mid = (a + b) / 2;
        const float t = (sampleX (mid) - sampleX (a)) / (sampleX (b) - sampleX (a));
        const float v = (samples.values[mid] - va) / (vb - va);
        const float searched =
            goldenSection ([&] (float tension) { return measureAt (tension).sumSq; }, fitSearchSteps);
        // The search can settle in a poor spot, so the direct guess is tried too. A candidate must
        // be strictly better, which keeps tension 0 on a tie.
        for (float tension : { tensionGuess (t, v, va <= vb), searched })
        {
            const Measured m = measureAt (tension);
            if (m.sumSq < best.sumSq)
                best = m;
        }
    }
    const SegmentFit fit{ best.tension, float (best.sumSq), best.maxErr };
    segmentCache.emplace (key, fit);
    return fit;
}

// Prices a node list from its segment fits with the same weighting as measure. Moving one node
// changes only the pairs that contain it, so the other segments come from the cache.
float StrokeFit::cachedCost (const StrokeSamples& samples, const std::vector<std::int32_t>& indices)
{
    double sum = 0.0;
    float largest = 0.0f;
    for (size_t k = 0; k + 1 < indices.size(); ++k)
    {
        const SegmentFit fit = segmentFit (samples, indices[k], indices[k + 1]);
        sum += fit.sumSq;
        largest = std::max (largest, fit.maxErr);
    }
    return float (std::sqrt (sum / double (samples.span()))) + maxWeight * largest;
}

// Returns the fitted nodes for a stroke, or an empty list if it is not the one this object was
// built from. The count is limited to 2..greedyCount.
std::vector<CurveNode> StrokeFit::resultFor (const StrokeInput& stroke, int count)
{
    if (!matches (stroke) || greedyCount < 2)
        return {};
    const StrokeSamples samples (stroke);
    StrokeFitTrack track;
    track.indices = greedyList (std::min (std::max (count, 2), greedyCount));
    for (size_t k = 0; k + 1 < track.indices.size(); ++k)
        track.tensions.push_back (segmentFit (samples, track.indices[k], track.indices[k + 1]).tension);
    // The last node starts no segment, so its tension is 0 and only keeps the lists equally long.
    track.tensions.push_back (0.0f);
    track.smooths.assign (track.indices.size(), 0.0f);
    return trackNodes (samples, track);
}

} // namespace shaper::model
