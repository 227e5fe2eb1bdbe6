#include "FrameRatio.h"
#include "zemra/DualXYControl.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{

// The docked XY control as the editor shows it: 175 px square in the 911 px base layout, drawn at
// the 1081 px wide editor size.
void dockedControlPaint (benchmark::State& state)
{
    constexpr float scale = 1081.0f / 911.0f;
    zemra::DualXYControl control;
    control.setSize (175, 175);
    control.setTitle ("SEGMENT");
    control.setPosition (0.35f, -0.2f);
    control.options().modifierReader = [] { return juce::ModifierKeys(); };

    const int side = (int) std::ceil (175.0f * scale);
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    {
        const shaper::bench::FrameRatio ratio (state);
        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            control.paint (g);
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK (dockedControlPaint)->Unit (benchmark::kMicrosecond);

} // namespace
