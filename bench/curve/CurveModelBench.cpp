/*
 * Measures the CurveModel operations that handle whole curves: an ordinary copy, copyFromRealtime
 * into prepared storage, and a glide step over 24 layers. Every source curve carries the maximum
 * number of nodes, and the copy sources also carry the maximum number of frames, each with its own
 * model and table. The glide benchmark disturbs its layers before each step, and that disturbance
 * is timed with the step.
 */
#include "RealtimeFactor.h"
#include "curve/CurveModel.h"

#include <cmath>
#include <memory>
#include <vector>

using shaper::model::CurveFrame;
using shaper::model::CurveModel;
using shaper::model::CurveNode;

namespace
{
constexpr double tickSeconds = 0.011; // the processor tick that runs glides and realtime copies
constexpr int glideLayers = 24;       // twelve stages, two layers each

// The phase shifts only the heights, so models built with different phases share x positions but
// have different shapes.
std::vector<CurveNode> worstCaseNodes (float phase)
{
    std::vector<CurveNode> list;
    for (int i = 0; i < CurveModel::maxNodes; ++i)
    {
        CurveNode node;
        node.x = -1.0f + 2.0f * (float) i / (float) (CurveModel::maxNodes - 1);
        node.y = std::sin (3.0f * node.x + phase);
        node.smooth = 0.4f;
        node.tilt = 0.7f;
        node.skew = 0.3f;
        node.bendS = 0.25f;
        node.foldCount = 2.0f;
        node.shapeW1 = 0.75f;
        list.push_back (node);
    }
    return list;
}

std::unique_ptr<CurveModel> curveWithFrames()
{
    auto curve = std::make_unique<CurveModel>();
    curve->setNodes (worstCaseNodes (0.0f));
    curve->baseTable.assign (CurveModel::baseTableSize, 0.5f);
    for (int i = 0; i < CurveModel::maxFrames; ++i)
    {
        CurveFrame frame;
        frame.set = true;
        frame.curve = std::make_unique<CurveModel>();
        frame.curve->setNodes (worstCaseNodes ((float) i));
        frame.table.assign (CurveFrame::tableSize, 0.1f * (float) i);
        frame.baked = true;
        curve->frames.push_back (std::move (frame));
    }
    return curve;
}

void copyCurveWithFrames (benchmark::State& state)
{
    const auto source = curveWithFrames();
    for (auto _ : state)
    {
        // The copy is also destroyed inside the loop, so freeing its memory is part of the time.
        CurveModel copy (*source);
        benchmark::DoNotOptimize (copy.frames.data());
    }
    state.SetItemsProcessed (state.iterations());
}

void realtimeCopy32Nodes (benchmark::State& state)
{
    const auto source = curveWithFrames();
    CurveModel target;
    target.reserveStorage();
    target.preallocate();
    for (auto _ : state)
    {
        // A new HandBack each pass means that its destruction is timed as well.
        CurveModel::HandBack handBack;
        target.copyFromRealtime (*source, handBack);
        benchmark::DoNotOptimize (target.nodes.data());
    }
    state.SetItemsProcessed (state.iterations());
}

void glideStepAllLayers (benchmark::State& state)
{
    std::vector<std::unique_ptr<CurveModel>> layers;
    for (int i = 0; i < glideLayers; ++i)
    {
        auto curve = std::make_unique<CurveModel>();
        curve->setNodes (worstCaseNodes ((float) i));
        curve->setMorphing (true);
        layers.push_back (std::move (curve));
    }

    float offset = 0.05f;
    // One step of all layers per processor tick.
    const auto realtime = shaper::bench::RealtimeFactor::forAudioSeconds (tickSeconds);
    for (auto _ : state)
    {
        // Keep every layer away from its targets so each step does the full work.
        for (auto& curve : layers)
            for (int n = 0; n < CurveModel::maxNodes; ++n)
            {
                // The height is shifted by the offset, whose sign flips each pass, so the shifts
                // cancel in pairs; the other two are set outright, to 0.45 and 0.30, then 0.35 and
                // 0.20.
                curve->glidePos[(size_t) n].y += offset;
                curve->mirSmooth[(size_t) n] = 0.4f + offset;
                curve->segGlide[(size_t) n].bendS = 0.25f + offset;
            }
        offset = -offset;

        bool moved = false;
        // The |= evaluates advanceGlide for every layer; a short-circuiting || would skip the rest
        // after the first that moved.
        for (auto& curve : layers)
            moved |= curve->advanceGlide (0.2f, nullptr, 0, 0.1f);
        benchmark::DoNotOptimize (moved);
    }
    // Items count single layers, while x_realtime counts a pass of all 24 as one 11 ms tick: 110
    // µs of CPU time reads 100.
    state.SetItemsProcessed (state.iterations() * glideLayers);
    realtime.report (state);
}
} // namespace

BENCHMARK (copyCurveWithFrames);
BENCHMARK (realtimeCopy32Nodes);
BENCHMARK (glideStepAllLayers);
