/*
 * Keeps a private model, its sampled curve, the absolute errors and the kinks in step with a track
 * while local changes are tried. The apply methods write to both track and model, then refresh the
 * affected part of the arrays, and the error and kink measures read just those arrays. The sweep
 * steps open a change with begin, apply it, compare the measures, and keep it or call undo. There
 * is a single snapshot, so tentative changes cannot nest. A step ends by copying the track into
 * the sweep and moving its cursor on, unless it marks the sweep done.
 */
#include "curve/StrokeFitEvaluator.h"

#include "curve/CurveModel.h"
#include "curve/GoldenSection.h"
#include "curve/StrokeFit.h"

#include <algorithm>
#include <cmath>

namespace shaper::model
{

namespace
{
    constexpr int kinkReach = 8;
    constexpr int tensionSearchSteps = 6;
    constexpr int keptNotes = 2;
    // Trials of a smooth alone get looser limits than the final check, because the tension search
    // that follows may still bring the errors down.
    constexpr float noteSlack = 1.25f;
    constexpr double samplesPerUnit = 1024.0;
} // namespace

StrokeFitEvaluator::StrokeFitEvaluator (StrokeFit& strokeFit, const StrokeSamples& strokeSamples,
                                        const StrokeFitSweep& sweep)
    : fit (strokeFit)
    , samples (strokeSamples)
    , forSweep (&sweep)
    , current (sweep.track)
    , model (std::make_unique<CurveModel>())
    , span (double (strokeSamples.span()))
{
    const int n = current.nodeCount();
    kink.assign ((size_t) std::max (n, 0), 0.0f);
    // The sizes are compared first, so a track with missing tensions or smooths is never passed on
    // to be loaded.
    loaded = current.tensions.size() == (size_t) n && current.smooths.size() == (size_t) n &&
             StrokeFit::loadNodes (*model, StrokeFit::trackNodes (samples, current));
    if (!loaded)
        return;
    // Track node k is model node k + offset. A track starting at sample 0 has x = -1 and offset 0;
    // one starting at sample 3 has x = 3/1024 - 1 and offset 1.
    offset = StrokeFit::sampleX (current.indices.front()) <= -1.0f ? 0 : 1;
    refresh (0, n - 1, 1, n - 2);
}

StrokeFitEvaluator::~StrokeFitEvaluator() = default;

//==================================================================================================
// Errors

double StrokeFitEvaluator::rms() const noexcept
{
    double sum = 0.0;
    for (int i = samples.lo; i <= samples.hi; ++i)
        sum += double (absErr[(size_t) i]) * double (absErr[(size_t) i]);
    return std::sqrt (sum / span);
}

double StrokeFitEvaluator::maxErr() const noexcept
{
    float largest = 0.0f;
    for (int i = samples.lo; i <= samples.hi; ++i)
        largest = std::max (largest, absErr[(size_t) i]);
    return largest;
}

double StrokeFitEvaluator::cost() const noexcept
{
    // With a maxWeight of 0.25, an rms of 0.02 and a largest error of 0.08 give 0.04.
    return double (fit.maxWeight) * maxErr() + rms();
}

double StrokeFitEvaluator::meanKink() const noexcept
{
    const int interior = current.nodeCount() - 2;
    // A track of two nodes has no interior node, and dividing by their count would fail.
    if (interior <= 0)
        return 0.0;
    double sum = 0.0;
    for (int k = 1; k <= interior; ++k)
        sum += kink[(size_t) k];
    return sum / double (interior);
}

float StrokeFitEvaluator::kinkExcess (const float* c, const float* v, int n, int lo, int hi) noexcept
{
    // Near an end the window is lopsided: n = 100 with lo = 97 gives left = 97 and right = 108, so
    // each slope is divided by its own width.
    const int left = std::max (lo, n - kinkReach);
    const int right = std::min (hi, n + kinkReach);
    if (left == n || right == n)
        return 0.0f;
    const double rightWidth = double (right - n) / samplesPerUnit;
    const double leftWidth = double (n - left) / samplesPerUnit;
    const auto turn = [&] (const float* values)
    {
        const double rightSlope = (double (values[right]) - double (values[n])) / rightWidth;
        const double leftSlope = (double (values[n]) - double (values[left])) / leftWidth;
        return std::abs (rightSlope - leftSlope);
    };
    // The direction of a turn is ignored. Curve slopes of 2 then -1 turn by 3, stroke slopes of 1
    // then 0 turn by 1, and the excess is 2.
    const double excess = turn (c) - turn (v);
    return excess > 0.0 ? float (excess) : 0.0f;
}

//==================================================================================================
// Changes and their exact undo

void StrokeFitEvaluator::refresh (int firstNode, int lastNode, int firstKink, int lastKink)
{
    const int n = current.nodeCount();
    if (!loaded || n < 2)
        return;
    // Callers pass ranges that run past the ends of short tracks; clamping here spares them the
    // checks.
    firstNode = std::clamp (firstNode, 0, n - 1);
    lastNode = std::clamp (lastNode, 0, n - 1);
    const int from = std::max (samples.lo, current.indices[(size_t) firstNode]);
    const int to = std::min (samples.hi, current.indices[(size_t) lastNode]);
    for (int i = from; i <= to; ++i)
    {
        curve[(size_t) i] = model->evaluateShape (StrokeFit::sampleX (i));
        absErr[(size_t) i] = std::abs (curve[(size_t) i] - samples.values[i]);
    }
    // This must follow the sample loop, since kinkExcess reads the curve values just written. The
    // end nodes are left out and keep the 0 set at construction.
    for (int k = std::max (firstKink, 1); k <= std::min (lastKink, n - 2); ++k)
        kink[(size_t) k] =
            kinkExcess (curve.data(), samples.values, current.indices[(size_t) k], samples.lo, samples.hi);
}

void StrokeFitEvaluator::refreshNodes (int first, int last)
{
    refresh (first - 2, last + 2, first - 3, last + 3);
}

void StrokeFitEvaluator::refreshSegment (int j)
{
    refresh (j - 1, j + 2, j - 2, j + 3);
}

void StrokeFitEvaluator::begin()
{
    // The snapshot is allocated once and then overwritten by each begin.
    if (saved == nullptr)
        saved = std::make_unique<Saved>();
    saved->track = current;
    saved->nodes = model->nodes;
    saved->curve = curve;
    saved->absErr = absErr;
    saved->kink = kink;
}

void StrokeFitEvaluator::undo()
{
    // Nodes are restored index by index, which needs an unchanged node count. Without an earlier
    // begin there is nothing to return to.
    if (saved == nullptr || saved->nodes.size() != model->nodes.size())
        return;
    // Through the setters, so that every derived per-node value is rebuilt from the old fields.
    for (size_t k = 0; k < saved->nodes.size(); ++k)
    {
        const CurveNode& before = saved->nodes[k];
        const CurveNode& now = model->nodes[k];
        if (before.x != now.x || before.y != now.y)
            model->setNodePosition ((int) k, before.x, before.y);
        if (before.smooth != now.smooth)
            model->setNodeSmooth ((int) k, before.smooth);
        if (before.tension != now.tension)
        {
            // This field is written directly, so the dirty flag has to be set by hand, as in
            // writeTension.
            model->nodes[k].tension = before.tension;
            model->dirty = true;
        }
    }
    // The arrays are copied back instead of being re-evaluated, so rejected trials leave no
    // rounding drift in later comparisons.
    current = saved->track;
    curve = saved->curve;
    absErr = saved->absErr;
    kink = saved->kink;
}

// Leaves the curve and errors stale, so the caller must refresh afterwards. Track and model get
// the same stored value: 1.4 becomes 1 and 0.02 becomes 0.
void StrokeFitEvaluator::writeTension (int j, float tension)
{
    if (j < 0 || j + 1 >= current.nodeCount())
        return;
    const float stored = StrokeFit::storedTension (tension);
    current.tensions[(size_t) j] = stored;
    model->nodes[(size_t) (j + offset)].tension = stored;
    model->dirty = true;
}

// The node takes the stroke's height at its new sample. The order of the nodes is not checked
// here; nudgeStep ensures it through minGap.
void StrokeFitEvaluator::applyMove (int i, int sample, float leftTension, float rightTension)
{
    if (!loaded || i < 1 || i + 1 >= current.nodeCount() || sample < samples.lo || sample > samples.hi)
        return;
    model->setNodePosition (i + offset, StrokeFit::sampleX (sample), samples.values[sample]);
    current.indices[(size_t) i] = sample;
    writeTension (i - 1, leftTension);
    writeTension (i, rightTension);
    // One refresh after all the writes is enough: while the node stays between its neighbours,
    // both its old and new places lie in this range.
    refreshNodes (i - 1, i + 1);
}

void StrokeFitEvaluator::applySmooth (int i, float smooth)
{
    if (!loaded || i < 1 || i + 1 >= current.nodeCount())
        return;
    model->setNodeSmooth (i + offset, smooth);
    // Read back from the model, so that the track holds the value the model really uses.
    current.smooths[(size_t) i] = model->nodes[(size_t) (i + offset)].smooth;
    refreshNodes (i, i);
}

void StrokeFitEvaluator::applyTension (int j, float tension)
{
    if (!loaded || j < 0 || j + 1 >= current.nodeCount())
        return;
    writeTension (j, tension);
    refreshSegment (j);
}

void StrokeFitEvaluator::applyShaping (int i, float smooth, float leftTension, float rightTension)
{
    if (!loaded || i < 1 || i + 1 >= current.nodeCount())
        return;
    model->setNodeSmooth (i + offset, smooth);
    current.smooths[(size_t) i] = model->nodes[(size_t) (i + offset)].smooth;
    writeTension (i - 1, leftTension);
    writeTension (i, rightTension);
    refreshNodes (i - 1, i + 1);
}

float StrokeFitEvaluator::searchTension (int j)
{
    if (!loaded || j < 0 || j + 1 >= current.nodeCount())
        return 0.0f;
    // Starting from the present cost means the search can never end on a worse tension.
    double bestCost = cost();
    float bestTension = current.tensions[(size_t) j];
    goldenSection (
        [&] (float tension)
        {
            applyTension (j, tension);
            const double trial = cost();
            if (trial < bestCost)
            {
                bestCost = trial;
                bestTension = current.tensions[(size_t) j];
            }
            return trial;
        },
        tensionSearchSteps);
    // The last trial is still applied at this point and need not be the best one. No snapshot is
    // taken here, so one opened by the caller stays valid.
    applyTension (j, bestTension);
    return bestTension;
}

//==================================================================================================
// Sweep steps

void StrokeFitEvaluator::nudgeStep (StrokeFitSweep& sweep)
{
    const int i = sweep.cursor;
    if (!loaded || sweep.done || i < 1 || i + 1 >= current.nodeCount())
    {
        sweep.done = true;
        return;
    }
    const int a = current.indices[(size_t) i - 1];
    const int b = current.indices[(size_t) i];
    const int c = current.indices[(size_t) i + 1];

    // Only a node on the fine grid moves, to the grid points on either side of it.
    const auto& grid = fit.fineGrid;
    // Relies on the grid being in ascending order. With grid points 8, 16 and 24, a node at 16 may
    // go to 8 or 24, while a node at 17 stays put.
    const auto at = std::lower_bound (grid.begin(), grid.end(), b);
    std::vector<int> moves;
    if (at != grid.end() && *at == b)
    {
        if (at != grid.begin())
            moves.push_back (*(at - 1));
        if (at + 1 != grid.end())
            moves.push_back (*(at + 1));
    }

    for (const int m : moves)
    {
        // Also rejects crossing a neighbour: with a = 10 and c = 30, a move to 8 gives -2 and is
        // skipped, while 24 leaves gaps of 14 and 6 and is tried.
        if (m - a < StrokeFit::minGap || c - m < StrokeFit::minGap)
            continue;
        // Read again for each move, so the second has to beat the first if that was kept.
        const double before = cost();
        begin();
        applyMove (i, m, fit.segmentFit (samples, a, m).tension, fit.segmentFit (samples, m, c).tension);
        if (cost() < before)
            sweep.improved = true;
        else
            undo();
    }
    sweep.track = current;
    sweep.nextNode (false);
}

std::vector<StrokeFitEvaluator::PolishNote> StrokeFitEvaluator::polishNotes (int i, float rmsLimit, float maxLimit)
{
    std::vector<PolishNote> notes;
    if (!loaded || i < 1 || i + 1 >= current.nodeCount())
        return notes;
    const float own = current.smooths[(size_t) i];
    const double rmsBound = noteSlack * rmsLimit;
    const double maxBound = noteSlack * maxLimit;
    for (const float smooth : polishSmooths)
    {
        if (smooth == own)
            continue;
        // Overwrites the snapshot, so this method must not be called while the caller has a change
        // open.
        begin();
        applySmooth (i, smooth);
        if (rms() <= rmsBound && maxErr() <= maxBound)
            notes.push_back ({ meanKink(), cost(), smooth });
        undo();
    }
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const PolishNote& l, const PolishNote& r)
                      { return l.kink < r.kink || (l.kink == r.kink && l.cost < r.cost); });
    return notes;
}

void StrokeFitEvaluator::polishStep (StrokeFitSweep& sweep, float rmsLimit, float maxLimit)
{
    const int i = sweep.cursor;
    if (!loaded || sweep.done || i < 1 || i + 1 >= current.nodeCount())
    {
        sweep.done = true;
        return;
    }

    // The present shape is the one to beat; a tie on both kink and cost leaves the node alone.
    double bestKink = meanKink();
    double bestCost = cost();
    bool found = false;
    float bestSmooth = 0.0f, bestLeft = 0.0f, bestRight = 0.0f;

    auto notes = polishNotes (i, rmsLimit, maxLimit);
    // Each note kept costs two tension searches, so just the best ones go on.
    if (notes.size() > (size_t) keptNotes)
        notes.resize ((size_t) keptNotes);
    for (const PolishNote& note : notes)
    {
        begin();
        applySmooth (i, note.smooth);
        const float left = searchTension (i - 1);
        // Runs with the left segment's new tension already in place, so the order of the two
        // searches matters.
        const float right = searchTension (i);
        const double k = meanKink(), c = cost();
        // The search lowers cost without regard to the limits, so they are checked again here, now
        // without the slack.
        const bool within = rms() <= double (rmsLimit) && maxErr() <= double (maxLimit);
        if (within && (k < bestKink || (k == bestKink && c < bestCost)))
        {
            bestKink = k;
            bestCost = c;
            bestSmooth = current.smooths[(size_t) i];
            bestLeft = left;
            bestRight = right;
            found = true;
        }
        // Even the best candidate so far is undone, so that each note starts from the same shape;
        // the winner is applied again after the loop.
        undo();
    }

    if (found)
    {
        applyShaping (i, bestSmooth, bestLeft, bestRight);
        sweep.improved = true;
    }
    sweep.track = current;
    sweep.nextNode (true);
}

} // namespace shaper::model
