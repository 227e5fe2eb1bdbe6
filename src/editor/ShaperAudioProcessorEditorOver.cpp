/*
 * Connects the OVER control of the shown stage to the docked gizmo and to its own slider. Dragging
 * writes the stage's overSlope parameter inside a host gesture and marks it as set by hand, while
 * a reset restores the default and clears that mark. Both finish with an undo transaction. The
 * previews and the slider sample the curve from the curve editor, so they follow its shape.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>

namespace shaper
{
namespace
{
    // The slot of this claim in dockClaims. It has to stay in step with the order of that array.
    constexpr size_t overClaimIndex = 10;

    // Callers test the result for null before they use it.
    juce::RangedAudioParameter* overSlopeOf (ShaperAudioProcessor& processor, int stage)
    {
        return processor.findParameter (stagePrefixString (stage) + "overSlope");
    }

    // The parameter's raw value limited to 0..1, and 0 if the stage has no such parameter.
    float overValueOf (ShaperAudioProcessor& processor, int stage)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + "overSlope");
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 1.0f) : 0.0f;
    }
} // namespace

void ShaperAudioProcessorEditor::wireOverClaim()
{
    auto& over = dockClaims[overClaimIndex];

    // Every callback works on the shown stage: a peek edits the peeked stage's OVER.
    over.onMainMoved = [this] (float x, float)
    {
        // The gizmo's horizontal position is used directly as the normalised value the host
        // expects; the vertical one is ignored.
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->setValueNotifyingHost (std::clamp (x, 0.0f, 1.0f));
        overSlopeSlider.repaint();
    };
    over.onGestureBegin = [this]
    {
        const int stage = glyphStage();
        // A hand-set OVER is no longer derived from the curve.
        processor.model().setOverSlopeManual (stage, true);
        // The host needs the begin and end calls around the moves to treat one drag as a single
        // automation gesture.
        if (auto* parameter = overSlopeOf (processor, stage))
            parameter->beginChangeGesture();
    };
    over.onGestureEnd = [this]
    {
        if (auto* parameter = overSlopeOf (processor, glyphStage()))
            parameter->endChangeGesture();
        // Committed after the gesture has ended, so that the whole drag becomes one undo step.
        processor.history().commitUndoTransaction ("Adjust OVER");
    };
    over.onDoubleClick = [this]
    {
        resetOverSlope();
        return true;
    };
    over.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        caption = overSlopeText (overValueOf (processor, glyphStage()));
        // The caption already holds the complete text, so the value part is cleared.
        value = {};
    };
    over.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const float amount = overValueOf (processor, glyphStage());
        const auto& sampler = overSlopeSlider.getSampler();
        // Each preview gets half the area less 3 px on either side. In an area 200 wide and 100
        // high, both boxes are 94 wide, starting at 3 and 103, and 64 high with 18 left above and
        // below.
        const float boxWidth = std::max (area.getWidth() / 2.0f - 6.0f, 0.0f);
        const float boxHeight = std::max (0.64f * area.getHeight(), 0.0f);
        const float top = area.getY() + 0.18f * area.getHeight();
        for (int side = 0; side < 2; ++side)
        {
            const float left = area.getX() + 3.0f + (float) side * area.getWidth() / 2.0f;
            auto& preview = overPreviews[(size_t) side];
            preview.buildFromSampler ({ left, top, boxWidth, boxHeight }, side, amount, 0.0f, sampler, false);
            paintOverSlopePreview (g, preview, ui::colours::accent, ui::colours::wellLift, 1.0f);
        }
    };
    over.onInstall = [this]
    {
        // Places the gizmo at the present value when the claim takes the dock; the second
        // coordinate is fixed at 0 because moves along it have no effect.
        dockedGizmo.setPosition (overValueOf (processor, glyphStage()), 0.0f);
        dockedGizmo.setTitle ({});
    };

    overSlopeSlider.setSliderStyle (juce::Slider::LinearBar);
    overSlopeSlider.setColour (juce::Slider::trackColourId, ui::colours::accent.withMultipliedAlpha (0.28f));
    overSlopeSlider.setColour (juce::Slider::backgroundColourId, ui::colours::well);
    overSlopeSlider.setColour (juce::Slider::textBoxTextColourId, ui::colours::text);
    overSlopeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // The slider's picture continues the curve as the curve editor draws it.
    overSlopeSlider.setSampler ([this] (float x) { return curveEditor.displayedValueAt ((x + 1.0f) / 2.0f); });
}

// Sets the default as a complete gesture of its own, since a double-click brings no drag around
// it. The manual mark is cleared and the undo step committed even if the stage has no parameter.
void ShaperAudioProcessorEditor::resetOverSlope()
{
    const int stage = glyphStage();
    if (auto* parameter = overSlopeOf (processor, stage))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
    // Handed back to the curve, which pushes the slope it implies.
    processor.model().setOverSlopeManual (stage, false);
    // Comes after both changes, so that the new value and the cleared mark are in place when the
    // transaction is closed.
    processor.history().commitUndoTransaction ("Reset OVER");
    overSlopeSlider.repaint();
}

} // namespace shaper
