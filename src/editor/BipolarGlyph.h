#pragma once

#include "editor/MiniGlyph.h"

namespace shaper::ui
{

// The transfer-shape glyph: how bipolar the stage's curve is (a plus sign fading in as the
// symmetry warp falls, an "L" fading out) and how much its quadrants collapse (two tinted corners),
// read from the shown stage's layer-A curve. Dragging it moves the "quad" claim; a click snaps the
// symmetry between its two ends like the BIPOLAR button. Owned by the editor; message thread.
class BipolarGlyph final : public MiniGlyph
{
public:
    explicit BipolarGlyph (::shaper::ShaperAudioProcessorEditor& owner);
    ~BipolarGlyph() override;

    /** (quadrant collapse, 1 - symmetry) of the shown stage's layer-A curve, each 0..1. */
    Values currentValues() override;
    bool onRightClick (const juce::MouseEvent& event) override;
    void onDragStart() override;
    bool onClick() override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (BipolarGlyph)
};

} // namespace shaper::ui
