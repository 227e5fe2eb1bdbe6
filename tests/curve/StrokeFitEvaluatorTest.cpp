/*
 * Compares an incremental evaluator of a fitted track with evaluators built from scratch for the
 * same track: after a change, an undo or a trial of smooths, curve, errors, kinks and cost must be
 * equal. The fixture builds a chain in which each link needs the one before: stroke, fit and
 * samples, track, sweep, evaluator. The later tests pin the kink formula, the order of polish
 * notes and one nudge step, then how a sweep walks its inner nodes and decides on another pass.
 */
#include "curve/StrokeFitEvaluator.h"

#include "curve/StrokeFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace shaper::model
{
namespace
{
    /** A fit over samples 100..900 of a wavy stroke and a track (by default 6 nodes on the fine grid). */
    struct EvaluatorFixture
    {
        // The order matters: the fit and the samples are built from the stroke, so its values and
        // ends are set first, and trackOf asks both of them for tensions, so the sweep is loaded
        // last.
        explicit EvaluatorFixture (std::vector<std::int32_t> indices = { 100, 260, 420, 580, 740, 900 })
        {
            for (int i = 0; i < StrokeFit::samplePoints; ++i)
            {
                const float x = StrokeFit::sampleX (i);
                // The amplitudes add up to 0.9, so the values stay inside -1..1, where clamping
                // does not touch them.
                stroke->values[i] = 0.7f * std::sin (4.0f * x) + 0.2f * std::sin (11.0f * x);
            }
            stroke->first = 100;
            stroke->last = 900;
            fit = std::make_unique<StrokeFit> (*stroke);
            samples = std::make_unique<StrokeSamples> (*stroke);
            sweep.load (trackOf (std::move (indices)));
        }

        // Makes a track as the fit would start it: each segment gets its fitted tension and no
        // node is smoothed. Needs fit and samples to be set.
        StrokeFitTrack trackOf (std::vector<std::int32_t> indices)
        {
            StrokeFitTrack track;
            track.indices = std::move (indices);
            // Written as k + 1 < size because size() - 1 would wrap around for an empty list.
            for (size_t k = 0; k + 1 < track.indices.size(); ++k)
                track.tensions.push_back (fit->segmentFit (*samples, track.indices[k], track.indices[k + 1]).tension);
            // Tensions belong to the segment on a node's right. The last node has none, but the
            // lists must be equally long, so it gets 0.
            track.tensions.push_back (0.0f);
            track.smooths.assign (track.indices.size(), 0.0f);
            return track;
        }

        std::unique_ptr<StrokeFitEvaluator> evaluatorOf (const StrokeFitTrack& track)
        {
            // Each call overwrites this one sweep, so the sweep an earlier evaluator was built
            // from then holds the new track.
            other.load (track);
            return std::make_unique<StrokeFitEvaluator> (*fit, *samples, other);
        }

        std::unique_ptr<StrokeInput> stroke = std::make_unique<StrokeInput>();
        std::unique_ptr<StrokeFit> fit;
        std::unique_ptr<StrokeSamples> samples;
        // Two sweeps, so that evaluatorOf can load any track while the fixture's own stays as the
        // constructor loaded it.
        StrokeFitSweep sweep, other;
    };

    /** Curve, errors and kinks agree bit for bit. */
    void expectSameState (const StrokeFitEvaluator& a, const StrokeFitEvaluator& b, int lo, int hi)
    {
        // Comes first because the kink loop below indexes both evaluators by the node count of a.
        // A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ (a.track(), b.track());
        for (int i = lo; i <= hi; ++i)
        {
            ASSERT_EQ (a.curveAt (i), b.curveAt (i)) << "sample " << i;
            ASSERT_EQ (a.absErrAt (i), b.absErrAt (i)) << "sample " << i;
        }
        for (int k = 0; k < a.track().nodeCount(); ++k)
            ASSERT_EQ (a.kinkAt (k), b.kinkAt (k)) << "node " << k;
        EXPECT_EQ (a.cost(), b.cost());
        EXPECT_EQ (a.meanKink(), b.meanKink());
    }

    enum class Change
    {
        move,
        smooth,
        tension,
        shaping
    };

    // Makes one change with fixed values that differ from the fixture's zero smooths. Only a move
    // uses moveBy, and it is relative to the node's present index, so the same move made twice
    // carries the node twice as far.
    void apply (StrokeFitEvaluator& e, Change change, int node, int moveBy = 24)
    {
        switch (change)
        {
        case Change::move:
            e.applyMove (node, e.track().indices[(size_t) node] + moveBy, 0.4f, -0.3f);
            break;
        case Change::smooth:
            e.applySmooth (node, 0.75f);
            break;
        case Change::tension:
            e.applyTension (node, 0.6f);
            break;
        case Change::shaping:
            e.applyShaping (node, 0.35f, -0.5f, 0.2f);
            break;
        }
    }

    TEST (StrokeFitEvaluator, KeptChangesMatchAFreshEvaluatorAndUndoIsExact)
    {
        // Wide gaps, and gaps of 4 to 6 samples, where kinks two and three nodes away see a change.
        struct Layout
        {
            std::vector<std::int32_t> indices;
            std::vector<int> nodes;
            int moveBy;
        };
        // The move must keep the nodes in order: 105 + 1 = 106 stays before 110, whereas a move by
        // 24 would carry the node past several neighbours.
        const Layout layouts[] = { { { 100, 260, 420, 580, 740, 900 }, { 1, 2, 4 }, 24 },
                                   { { 100, 105, 110, 116, 121, 126, 131, 900 }, { 1, 3, 5 }, 1 } };
        for (const Layout& layout : layouts)
            for (const Change change : { Change::move, Change::smooth, Change::tension, Change::shaping })
                for (const int node : layout.nodes)
                {
                    SCOPED_TRACE (testing::Message()
                                  << layout.indices.size() << " nodes, change " << int (change) << " at node " << node);
                    EvaluatorFixture f (layout.indices);
                    StrokeFitEvaluator e (*f.fit, *f.samples, f.sweep);
                    ASSERT_TRUE (e.valid());
                    // Stands for the state before any change. It is compared after the undo and
                    // then given the same second change as e.
                    const auto start = f.evaluatorOf (f.sweep.track);

                    // A change and its undo: everything back as it was, and the model too (a second
                    // change afterwards matches that change made on a fresh copy).
                    e.begin();
                    apply (e, change, node, layout.moveBy);
                    // Proves that the change had an effect; if it did nothing, the undo check
                    // would pass without testing anything.
                    EXPECT_NE (e.cost(), start->cost());
                    e.undo();
                    expectSameState (e, *start, f.samples->lo, f.samples->hi);
                    // Made without begin(), so it is a kept change. Node 3 is an inner node in
                    // both layouts.
                    apply (e, Change::smooth, 3);
                    apply (*start, Change::smooth, 3);
                    expectSameState (e, *start, f.samples->lo, f.samples->hi);

                    // Kept changes re-evaluate only what they reach, and that is all that changes.
                    apply (e, change, node, layout.moveBy);
                    // Built from the track that e has reached, so every value of it is computed
                    // anew, while e has carried its own through an undo and two kept changes.
                    const auto rebuilt = f.evaluatorOf (e.track());
                    expectSameState (e, *rebuilt, f.samples->lo, f.samples->hi);
                }
    }

    TEST (StrokeFitEvaluator, ErrorsAreThoseOfAFreshMeasure)
    {
        EvaluatorFixture f;
        StrokeFitEvaluator e (*f.fit, *f.samples, f.sweep);
        e.applyShaping (2, 0.5f, 0.3f, -0.2f);
        const TrackErrors measured = f.fit->measure (*f.samples, e.track());
        EXPECT_FLOAT_EQ (float (e.rms()), measured.rms);
        // The maximum picks one sample's error and is compared exactly. The other two get the few
        // last-place units of EXPECT_FLOAT_EQ, which leaves room for the rounding of sums.
        EXPECT_EQ (float (e.maxErr()), measured.maxErr);
        EXPECT_FLOAT_EQ (float (e.cost()), measured.cost);
    }

    // The excess is the curve's slope change at n less the stroke's, and 0 where the stroke bends
    // more: "both" gives 1024 * (0.03 - 0.01) = 20.48. At lo or hi one side has no slope, so the
    // result is 0 even with a corner there. With lo at 16 just four samples remain on the left,
    // and the full 10.24 is still found.
    TEST (StrokeFitEvaluator, KinkExcess)
    {
        struct Case
        {
            const char* name;
            float curveCorner, strokeCorner; // slope change at sample 20 (slopes per sample)
            int n, lo, hi;
            float expected;
        };
        // Slopes are taken over x, 1/1024 per sample: a slope change of s per sample is 1024 s.
        for (const Case c :
             { Case{ "straight", 0.0f, 0.0f, 20, 0, 40, 0.0f }, Case{ "curve corner", 0.01f, 0.0f, 20, 0, 40, 10.24f },
               Case{ "stroke sharper", 0.0f, 0.01f, 20, 0, 40, 0.0f }, Case{ "both", 0.03f, 0.01f, 20, 0, 40, 20.48f },
               Case{ "at lo", 0.01f, 0.0f, 20, 20, 40, 0.0f }, Case{ "at hi", 0.01f, 0.0f, 20, 0, 20, 0.0f },
               Case{ "clipped window", 0.01f, 0.0f, 20, 16, 40, 10.24f } })
        {
            SCOPED_TRACE (c.name);
            float curve[41], stroke[41];
            for (int i = 0; i <= 40; ++i)
            {
                // Both lines share the slope 0.001, which must cancel out. With a corner of 0.01
                // the curve goes from 0.020 at sample 20 to 0.031 at 21, so its slope becomes
                // 0.011.
                curve[i] = 0.001f * float (i) + (i > 20 ? c.curveCorner * float (i - 20) : 0.0f);
                stroke[i] = 0.001f * float (i) + (i > 20 ? c.strokeCorner * float (i - 20) : 0.0f);
            }
            // Needs a tolerance because the factor 1024 also enlarges the float rounding in the
            // differences.
            EXPECT_NEAR (StrokeFitEvaluator::kinkExcess (curve, stroke, c.n, c.lo, c.hi), c.expected, 1e-3f);
        }
    }

    TEST (StrokeFitEvaluator, PolishNotesSkipTheNodesOwnSmoothAndChangeNothing)
    {
        struct Case
        {
            float own;
            int notes;
        };
        // Six smooths are tried. 0, 0.2 and 0.75 are among them and drop out when the node already
        // has them, which leaves 5; 0.3 is not, so all 6 remain. The limits of 10 are wide enough
        // to keep out none.
        for (const Case c : { Case{ 0.0f, 5 }, Case{ 0.2f, 5 }, Case{ 0.75f, 5 }, Case{ 0.3f, 6 } })
        {
            SCOPED_TRACE (c.own);
            EvaluatorFixture f;
            StrokeFitTrack track = f.sweep.track;
            track.smooths[2] = c.own;
            const auto e = f.evaluatorOf (track);
            // A second evaluator of the same track that polishNotes does not touch, as the
            // reference for the check at the end.
            const auto before = f.evaluatorOf (track);
            const auto notes = e->polishNotes (2, 10.0f, 10.0f);
            ASSERT_EQ ((int) notes.size(), c.notes);
            for (size_t k = 0; k < notes.size(); ++k)
            {
                EXPECT_NE (notes[k].smooth, c.own);
                if (k > 0)
                {
                    // Notes are sorted by rising kink, and those with equal kinks by rising cost,
                    // so the first note is the smoothest join.
                    EXPECT_TRUE (notes[k - 1].kink < notes[k].kink ||
                                 (notes[k - 1].kink == notes[k].kink && notes[k - 1].cost <= notes[k].cost));
                }
            }
            expectSameState (*e, *before, f.samples->lo, f.samples->hi);
        }

        // Each limit alone keeps out every smooth that lets its error grow past 1.25 times it.
        EvaluatorFixture f;
        const auto e = f.evaluatorOf (f.sweep.track);
        // The bound here is 1.25 * 1e-4 = 1.25e-4, which no smooth tried can meet on this stroke;
        // the other limit stays wide, so an empty list is due to this one.
        EXPECT_TRUE (e->polishNotes (2, 1e-4f, 10.0f).empty());
        EXPECT_TRUE (e->polishNotes (2, 10.0f, 1e-4f).empty());
    }

    TEST (StrokeFitEvaluator, NudgeMovesANodeBackToItsCorner)
    {
        // A polyline with corners at 300 and 600; node 1 starts one grid step (4 samples) off.
        auto stroke = std::make_unique<StrokeInput>();
        // The pieces join without a jump: 0.3 at sample 300 and -0.3 at 600. Past 900 the values
        // climb above 1, but those samples lie outside the drawn range.
        for (int i = 0; i < StrokeFit::samplePoints; ++i)
            stroke->values[i] = i <= 300
                                    ? -0.5f + float (i - 100) * 0.004f
                                    : (i <= 600 ? 0.3f - float (i - 300) * 0.002f : -0.3f + float (i - 600) * 0.003f);
        stroke->first = 100;
        stroke->last = 900;
        StrokeFit fit (*stroke);
        const StrokeSamples samples (*stroke);
        // The starts 304 and 296 are one step from the corner only while the fine step is 4.
        ASSERT_EQ (fit.fineStep, 4);
        struct Case
        {
            int start;
            int after;
            bool improved;
        };
        // A node off the fine grid has no moves (the greedy split may have put 301 on it).
        int offGrid = 301;
        // The binary search relies on fineGrid being sorted.
        while (std::binary_search (fit.fineGrid.begin(), fit.fineGrid.end(), offGrid))
            ++offGrid;
        for (const Case c : { Case{ 304, 300, true }, Case{ 296, 300, true }, Case{ 300, 300, false },
                              Case{ offGrid, offGrid, false } })
        {
            SCOPED_TRACE (c.start);
            StrokeFitTrack track;
            track.indices = { 100, c.start, 600, 900 };
            for (size_t k = 0; k + 1 < track.indices.size(); ++k)
                track.tensions.push_back (fit.segmentFit (samples, track.indices[k], track.indices[k + 1]).tension);
            track.tensions.push_back (0.0f);
            track.smooths.assign (4, 0.0f);
            StrokeFitSweep sweep;
            sweep.load (track);
            StrokeFitEvaluator e (fit, samples, sweep);
            // Treats the node at the sweep's cursor, which is 1 after load, and moves the cursor
            // on whether or not it found a gain.
            e.nudgeStep (sweep);
            EXPECT_EQ (sweep.track.indices[1], c.after);
            EXPECT_EQ (sweep.improved, c.improved);
            EXPECT_EQ (sweep.cursor, 2);
            // The evaluator and the sweep each hold a track, and the two must agree after a step
            // because the next step starts from both.
            EXPECT_EQ (sweep.track, e.track());
        }
    }

    // Another pass follows only a pass with a gain, so two improving passes take a third that
    // finds nothing. If gains never stop, the limit ends it: 4 passes, or 3 when polishing.
    TEST (StrokeFitSweep, PassesEndWithoutAGainOrAtTheLimit)
    {
        struct Case
        {
            bool polish;
            int improvingPasses; // passes that improve something before one that does not
            int passes;          // passes run when the sweep is done
        };
        for (const Case c :
             { Case{ false, 0, 1 }, Case{ false, 2, 3 }, Case{ false, 9, 4 }, Case{ true, 1, 2 }, Case{ true, 9, 3 } })
        {
            SCOPED_TRACE (testing::Message() << c.polish << " " << c.improvingPasses);
            StrokeFitSweep sweep;
            sweep.load ({ { 0, 10, 20, 30, 40 }, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } });
            ASSERT_FALSE (sweep.done);
            int pass = 0, steps = 0;
            while (!sweep.done)
            {
                // The end nodes are not visited: with five nodes the cursor runs 1, 2, 3 and then
                // starts again at 1.
                EXPECT_EQ (sweep.cursor, 1 + steps % 3);
                // Sets the flag as a step with a gain would. nextNode has to clear it between
                // passes, or the case with two improving passes would run on to the limit of 4.
                sweep.improved = sweep.improved || pass < c.improvingPasses;
                sweep.nextNode (c.polish);
                if (++steps % 3 == 0)
                    ++pass;
                // Makes a sweep that does not end fail here instead of hanging the run.
                ASSERT_LT (steps, 100);
            }
            EXPECT_EQ (pass, c.passes);
        }

        // Two nodes leave no inner node to visit, so load marks the sweep done at once. reset
        // clears loaded as well, which tells a sweep not yet started from a finished one.
        StrokeFitSweep two;
        two.load ({ { 0, 10 }, { 0, 0 }, { 0, 0 } });
        EXPECT_TRUE (two.loaded && two.done);
        two.reset();
        EXPECT_FALSE (two.loaded || two.done || two.improved);
        EXPECT_TRUE (two.track.indices.empty());
        EXPECT_EQ (two.cursor, 1);
    }
} // namespace
} // namespace shaper::model
