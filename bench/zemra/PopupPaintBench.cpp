#include "FrameRatio.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopup.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// One repaint of the full-size pop-up of an algorithm pad over a 900 x 700 area: the frame, the pad
// face with its handle and the config column, as the editor's frame tick would ask for it.
void fullSizePopupPaint (benchmark::State& state)
{
    juce::Component host;
    host.setBounds (0, 0, 900, 700);
    zemra::DualXYControl control;
    host.addAndMakeVisible (control);
    control.setBounds (20, 20, 175, 175);
    control.setHost (&host);
    control.setTitle ("PAD 1");
    control.setPosition (0.35f, -0.2f);
    control.popupMode = true;
    control.areaProvider = [] { return juce::Rectangle<int> (0, 0, 900, 700); };
    control.chipsProvider = [] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        for (int i = 0; i < 6; ++i)
        {
            zemra::DualXYControl::ToggleChip chip;
            chip.label = "CONTROL " + juce::String (i + 1);
            chip.getValue = [i] { return static_cast<float> (i) / 6.0f; };
            chips.push_back (std::move (chip));
        }
        return chips;
    };
    control.openPopupAt ({ 450, 350 }, false);
    auto& popup = *control.popup;
    popup.animating = false;

    juce::Image target (juce::Image::ARGB, 900, 700, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    const shaper::bench::FrameRatio ratio (state);
    for (auto _ : state)
        popup.paint (g);
}
BENCHMARK (fullSizePopupPaint);

} // namespace
