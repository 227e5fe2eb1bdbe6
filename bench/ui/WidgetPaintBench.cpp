/*
 * Times three pieces of interface drawing: a rotary knob, a scope view painted through its image
 * cache, and the building of a node draw list. The two painting benchmarks draw into software
 * images, so no window has to be on screen. Each benchmark sets up its objects first, runs the
 * loop, and then adds its share of a frame to the results.
 */
#include "chain/NodeKit.h"
#include "ui/PhasedImageCache.h"
#include "ui/ZemraLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{
// A 60 Hz editor frame of 16.7 ms: each benchmark also reports its time per iteration as a percentage
// of one frame ("frame_pct"; the inverted rate of a hundredth of a frame per iteration).
constexpr double frameSeconds = 1.0 / 60.0;

// The counter divides the time per iteration by 1/6000 s, about 0.167 ms. An iteration of 1.67 ms
// therefore reads as about 10, and one of 16.7 ms as 100.
void reportFrameShare (benchmark::State& state)
{
    state.counters["frame_pct"] = benchmark::Counter (
        frameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void rotaryKnobWithCachedImage (benchmark::State& state)
{
    shaper::ui::ZemraLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (48, 48);
    juce::Image target (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    lookAndFeel.knobImage (38); // the knob is made once, then reused from the image cache
    // Position 0.4 between -2.4 and 2.4 radians is -2.4 + 0.4 * 4.8 = -0.48, a little to the left
    // of the top.
    for (auto _ : state)
        lookAndFeel.drawRotarySlider (g, 0, 0, 48, 48, 0.4f, -2.4f, 2.4f, slider);
    reportFrameShare (state);
}
BENCHMARK (rotaryKnobWithCachedImage);

struct ScopeView : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::cyan);
        for (int x = 0; x < getWidth(); x += 4)
            g.drawVerticalLine (x, 10.0f, 50.0f);
    }
};

// Argument 0 leaves the cache valid between passes; argument 1 invalidates it before each paint,
// so the cost of refilling it is included.
void phasedCachePaintOfAScopeView (benchmark::State& state)
{
    juce::Component window;
    window.setBounds (0, 0, 911, 944);
    ScopeView view;
    window.addAndMakeVisible (view);
    view.setBounds (10, 300, 562, 60);
    // The view takes ownership of the cache in setCachedComponentImage. The raw pointer is kept
    // for the loop and must not be deleted here.
    auto* cache = new shaper::ui::PhasedImageCache (view);
    view.setCachedComponentImage (cache);
    juce::Image target (juce::Image::ARGB, 760, 120, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    // At 1.25 the 562 by 60 view covers 702.5 by 75 pixels, which fits the 760 by 120 target.
    g.addTransform (juce::AffineTransform::scale (1.25f));
    const bool invalidateEachFrame = state.range (0) != 0;
    for (auto _ : state)
    {
        if (invalidateEachFrame)
            cache->invalidateAll();
        cache->paint (g);
    }
    reportFrameShare (state);
}
BENCHMARK (phasedCachePaintOfAScopeView)->Arg (0)->Arg (1);

void drawListOf128Nodes (benchmark::State& state)
{
    nodekit::ShapeRegistry registry;
    nodekit::registerBuiltinShapes (registry);
    std::vector<nodekit::NodeSpec> nodes (128);
    std::vector<nodekit::NodeMark> marks (128);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].x = static_cast<float> (i * 4);
        nodes[i].radius = 5.0f;
        nodes[i].shape = static_cast<std::uint16_t> (i % 3);
        nodes[i].fill = { 1, 0.5f, 0, 1 };
        nodes[i].flags = static_cast<std::uint8_t> (i % 16);
        // Since 37 leaves 4 when divided by 11, z runs 0, 4, 8, 1, 5 and so on through 0 to 10, so
        // the nodes arrive out of z order and many share a value.
        nodes[i].z = static_cast<std::uint16_t> ((i * 37) % 11);
        nodes[i].value = static_cast<float> (i) / 128.0f;
        // The marks name the nodes in reverse, from 127 down to 0, so each node gets exactly one
        // mark and the two arrays are not in step.
        marks[i].node = static_cast<std::uint16_t> (127 - i);
        marks[i].kind = static_cast<std::uint8_t> (i % 4);
        marks[i].pass = i % 2 == 0 ? 0 : 3;
        marks[i].colour = { 1, 1, 1, 0.5f };
    }
    nodekit::DrawStyle style;
    style.ring = { 1, 1, 1, 1 };
    style.halo = { 1, 1, 0, 1 };
    // Room for 1024 items is eight per node. The list points into this vector, so it must not be
    // resized while the list is in use.
    std::vector<nodekit::Node> items (1024);
    nodekit::DrawList list{ items.data(), items.size(), 0, 0, 0 };
    for (auto _ : state)
        benchmark::DoNotOptimize (
            nodekit::buildDrawList (nodes.data(), nodes.size(), marks.data(), marks.size(), style, registry, list));
    reportFrameShare (state);
}
BENCHMARK (drawListOf128Nodes);

} // namespace
