#include "FrameRatio.h"
#include "zemra/DualXYControl.h"
#include "zemra/DualXYPopup.h"
#include "zemra/PopupTestAccess.h"
#include "zemra/ScriptedPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// An algorithm pad in a 900 x 700 host whose pop-up lists that many control chips.
void setUpPad (juce::Component& host, zemra::DualXYControl& control, int chipCount)
{
    host.setBounds (0, 0, 900, 700);
    host.addAndMakeVisible (control);
    control.setBounds (20, 20, 175, 175);
    control.popupSetup().host = &host;
    control.setTitle ("PAD 1");
    control.setPosition (0.35f, -0.2f);
    control.popupSetup().popupMode = true;
    control.popupSetup().areaProvider = [] { return juce::Rectangle<int> (0, 0, 900, 700); };
    control.callbacks().chipsProvider = [chipCount] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        for (int i = 0; i < chipCount; ++i)
        {
            zemra::DualXYControl::ToggleChip chip;
            chip.label = "CONTROL " + juce::String (i + 1);
            chip.getValue = [i, chipCount] { return static_cast<float> (i) / (float) chipCount; };
            chip.valueText = [i] { return juce::String (i * 8) + " %"; };
            chips.push_back (std::move (chip));
        }
        return chips;
    };
}

// One repaint of the full-size pop-up of an algorithm pad over a 900 x 700 area: the frame, the pad
// face with its handle and the config column, as the editor's frame tick would ask for it.
void fullSizePopupPaint (benchmark::State& state)
{
    juce::Component host;
    zemra::DualXYControl control;
    setUpPad (host, control, 6);
    control.openPopupAt ({ 450, 350 }, false);
    auto& popup = *control.view().popup;
    zemra::PopupTestAccess::state (popup).animating = false;

    juce::Image target (juce::Image::ARGB, 900, 700, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    const shaper::bench::FrameRatio ratio (state);
    for (auto _ : state)
        popup.paint (g);
}
BENCHMARK (fullSizePopupPaint);

// The same pop-up while the QUAD set is dragged over its pad: the shading, both axis glows, the
// plate and the hint in the ABOUT box, with a MORE CONTROLS list of twelve sliders that overflows
// its region. The pop-up repaints like this on every move of the drag.
void fullSizePopupQuadDropPaint (benchmark::State& state)
{
    juce::Component host;
    zemra::DualXYControl control;
    setUpPad (host, control, 12);
    shaper::test::PanelScript script;
    script.kind = 2;
    script.name = "QUAD";
    script.caption = "Pad 1";
    shaper::test::giveScriptedPanel (control, script);
    control.openPopupAt ({ 450, 350 }, false);
    auto& popup = *control.view().popup;
    zemra::PopupTestAccess::state (popup).animating = false;
    zemra::PopupTestAccess::state (popup).controlDragOver = true;
    zemra::PopupTestAccess::state (popup).dragPoint =
        popup.layout().surfaceRect().getCentre() + juce::Point<float> (40.0f, 50.0f);

    juce::Image target (juce::Image::ARGB, 900, 700, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    const shaper::bench::FrameRatio ratio (state);
    for (auto _ : state)
    {
        // The pointer moves a little each frame, as it does during the drag.
        zemra::PopupTestAccess::state (popup).dragPoint.x += popup.state().dragPoint.x > 200.0f ? -30.0f : 1.0f;
        popup.paint (g);
        benchmark::ClobberMemory();
    }
    if (popup.state().dropHint.isEmpty())
        state.SkipWithError ("no drop preview was painted");
}
BENCHMARK (fullSizePopupQuadDropPaint);

} // namespace
