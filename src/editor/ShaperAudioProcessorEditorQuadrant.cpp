/*
 * Wires one dock claim of the editor to the symmetry and collapse parameters of the glyph's stage:
 * its readout, chips, backdrop mark and gizmo position. The callbacks look up stage and values on
 * each call, so they follow a stage change without being wired again.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/NoGlide.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>

namespace shaper
{
namespace
{
    constexpr size_t quadClaimIndex = 5;
    constexpr size_t bipolarGlyphFlag = 0;
    constexpr std::uint8_t markAlpha = 0xd9;

    // A parameter that doesn't exist reads as 0, and the clamp keeps the gizmo position derived
    // from it within 0 to 1.
    float percentOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? std::clamp (raw.get(), 0.0f, 100.0f) : 0.0f;
    }
} // namespace

void ShaperAudioProcessorEditor::wireQuadDisplays()
{
    auto& quad = dockClaims[quadClaimIndex];
    quad.readoutText = [this] (int, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        caption = "SYM " + juce::String (juce::roundToInt (percentOf (processor, stage, "symWarp"))) + " %";
        value = "COLL " + juce::String (juce::roundToInt (percentOf (processor, stage, "qcCollapse"))) + " %";
    };
    quad.chipsProvider = [this] (int) { return stageSide.noGlideChips (stageSide.bipolarGlideParams()); };
    quad.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        if (stageSide.anyNoGlide (stageSide.bipolarGlideParams()))
            ui::noglide::paintMark (g, area, ui::colours::accent.withAlpha (markAlpha));
    };
    quad.onInstall = [this]
    {
        // A drag of the glyph moves the handle itself.
        if (glyphClaimOpen[bipolarGlyphFlag])
            return;
        const int stage = glyphStage();
        // The vertical axis is inverted: collapse 25 and symmetry 80 place the handle at 0.25
        // across and 1 - 0.8 = 0.2 down.
        dockedGizmo.setPosition (percentOf (processor, stage, "qcCollapse") / 100.0f,
                                 1.0f - percentOf (processor, stage, "symWarp") / 100.0f);
        dockedGizmo.setTitle ("CLIP " + stageLabel (stage));
    };
}

} // namespace shaper
