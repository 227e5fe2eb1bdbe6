#include "curve/CurveModel.h"
#include "ui/CurveEditor.h"
#include "ui/SliderTestSupport.h"
#include "ui/curve/CurveEditorTestAccess.h"
#include "zemra/FrameRatio.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

// The curve area of the default layout: 559 px square in the 911 px base layout. The editor draws
// it scaled to the 1081 px wide window, but its events arrive in its own 559 px coordinates.
constexpr int curveSide = 559;

/** A curve of 32 nodes on a gentle wave, every segment bent a little. */
void fillCurve (shaper::model::CurveModel& curve)
{
    curve.resetToDefault();
    while (curve.nodes.size() > 2)
        curve.removeNode (1);
    for (int i = 1; i < shaper::model::CurveModel::maxNodes - 1; ++i)
    {
        const float x = -1.0f + 2.0f * (float) i / (float) (shaper::model::CurveModel::maxNodes - 1);
        curve.insertNode (x, x * 0.8f + 0.1f * std::sin (6.0f * x));
    }
    for (int s = 0; s < (int) curve.nodes.size() - 1; ++s)
        curve.setSegmentBendRest (s, 0.2f, -0.1f);
    curve.ensureNodeUids();
}

struct Editor
{
    shaper::model::CurveModel curve;
    shaper::ui::CurveEditor editor{ curve };
    int notified = 0;

    Editor()
    {
        fillCurve (curve);
        editor.setSize (curveSide, curveSide);
        editor.setMirroredDomain (false);
        editor.gestureClock = [] { return 0.0; };
        editor.onCurveEdited = [this] { ++notified; };
        editor.onActiveNodeChanged = [this] { ++notified; };
        editor.onNodeGestureBegin = [this] (int) { ++notified; };
    }
};

// nodeAt and segmentAt at a point between nodes, near the curve: every node is measured and the
// segment test evaluates the curve twice.
void curveEditorHitTests (benchmark::State& state)
{
    Editor rig;
    const auto near = rig.editor.curveToScreen (0.03f, rig.curve.evaluate (0.03f) + 0.01f);
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (rig.editor.nodeAt (near));
            benchmark::DoNotOptimize (rig.editor.segmentAt (near));
        }
    }
}
BENCHMARK (curveEditorHitTests)->Unit (benchmark::kMicrosecond);

// One drag event of an inner node: the pointer mapped to the curve, the node moved past its
// neighbour and back on alternate events (the crossing move and the index remapping), and the
// notifications of a change.
void curveEditorNodeDragEvent (benchmark::State& state)
{
    Editor rig;
    const int node = 15;
    const auto& n = rig.curve.nodes[(size_t) node];
    const auto start = rig.editor.curveToScreen (n.x, n.y);
    const float gap = rig.editor.curveToScreen (rig.curve.nodes[node + 1].x, 0.0f).x - start.x;
    shaper::test::MouseScript script{ rig.editor, start, shaper::test::leftButton };
    internals (rig.editor).mouseDown (script.press());
    const juce::Point<float> sides[] = { start + juce::Point<float> (gap * 1.5f, 6.0f), start };
    int side = 0;
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            internals (rig.editor).mouseDrag (script.event (sides[side], shaper::test::leftButton));
            side ^= 1;
        }
    }
    internals (rig.editor).mouseUp (script.event (start, shaper::test::leftButton));
    // Each event moved the node and reported it: a share below 1 means events did nothing.
    state.counters["notified_per_event"] =
        (double) rig.notified / (double) std::max<std::int64_t> (state.iterations(), 1);
}
BENCHMARK (curveEditorNodeDragEvent)->Unit (benchmark::kMicrosecond);

// The curve area drawn into the 1081 px wide window of the 911 px base layout: the context's
// physical scale is 1081 / 911, so the cached layer is made at the window's resolution.
constexpr float windowScale = 1081.0f / 911.0f;

juce::Image windowImage()
{
    const int side = juce::roundToInt ((float) curveSide * windowScale);
    return juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
}

/** One paint of the editor into the window image. */
void paintOnce (shaper::ui::CurveEditor& editor, juce::Image& image)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (windowScale));
    internals (editor).paint (g);
}

// A rebuild of the cached layer, at full detail (a clock that jumps a second between builds) or
// at low detail (a clock that stands still, as during a drag). The overlay is off.
void curveEditorLayerBuild (benchmark::State& state)
{
    const bool lowDetail = state.range (0) != 0;
    Editor rig;
    juce::uint32 now = 1000;
    rig.editor.millisecondClock = [&now, lowDetail] { return lowDetail ? now : (now += 1000); };
    auto image = windowImage();
    paintOnce (rig.editor, image);
    unsigned revision = 0;
    rig.editor.paintKeySource = [&revision] { return revision; };
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            ++revision;
            paintOnce (rig.editor, image);
        }
    }
    internals (rig.editor).lodSettleTimer().stopTimer();
    state.counters["low_detail"] = internals (rig.editor).lowDetail() ? 1.0 : 0.0;
}
BENCHMARK (curveEditorLayerBuild)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// An ordinary repaint: the cached layer blitted and the overlay drawn over it, with a level trail
// across most of the curve and the smoothed marker.
void curveEditorCachedRepaint (benchmark::State& state)
{
    Editor rig;
    rig.editor.setLevelMarker (0.8f);
    internals (rig.editor).marker() = 0.7f;
    auto image = windowImage();
    paintOnce (rig.editor, image);
    const auto layer = internals (rig.editor).layerImage();
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
            paintOnce (rig.editor, image);
    }
    state.counters["rebuilt"] = internals (rig.editor).layerImage() == layer ? 0.0 : 1.0;
}
BENCHMARK (curveEditorCachedRepaint)->Unit (benchmark::kMicrosecond);

// One draw-mode frame slice: a fresh wavy stroke is drawn and released (not timed), then one
// tickDraw gives the fitter its slice and applies a finished result. Reported as a share of the
// 8 ms slice ("ratio_to_slice"; 1 fills it): the fitter's budget check may overrun by one step.
void curveEditorDrawTick (benchmark::State& state)
{
    Editor rig;
    rig.editor.setDrawMode (true);
    const auto at = [&rig] (int i)
    {
        const float x = -0.8f + 1.6f * (float) i / 160.0f;
        return rig.editor.curveToScreen (x, 0.6f * std::sin (7.0f * x));
    };
    double seconds = 0.0;
    for (auto _ : state)
    {
        const shaper::test::MouseScript script{ rig.editor, at (0), shaper::test::leftButton };
        internals (rig.editor).mouseDown (script.press());
        for (int i = 1; i <= 160; ++i)
            internals (rig.editor).mouseDrag (script.event (at (i), shaper::test::leftButton));
        internals (rig.editor).mouseUp (script.event (at (160), shaper::test::leftButton));

        const auto start = std::chrono::steady_clock::now();
        rig.editor.tickDraw();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const auto iterations = (double) std::max<std::int64_t> (state.iterations(), 1);
    state.counters["ratio_to_slice"] = seconds / iterations / 0.008;
}
BENCHMARK (curveEditorDrawTick)->Unit (benchmark::kMillisecond)->Iterations (40);

} // namespace
