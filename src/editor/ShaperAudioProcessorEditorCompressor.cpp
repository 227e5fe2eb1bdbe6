/*
 * Connects the docked two-axis control to a stage's compressor settings. wireCompressorDisplays
 * fills one entry of dockClaims with callbacks for text, wheel, chip, context menu, backdrop and
 * handle positions. Values are read from the processor's parameters whenever a callback runs, so
 * no copy is kept here that could go stale. Edits go back through host change gestures, and the
 * wheel path in stepLookahead also commits an undo transaction.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"
#include "ui/PanelGraphics.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>

namespace shaper
{
namespace
{
    // These two index different tables: the first picks the entry in dockClaims, the second the
    // flag in glyphClaimOpen. Reordering either table means changing the matching number.
    constexpr size_t ctcClaimIndex = 7;
    constexpr size_t compGlyphFlag = 2;
    // Both are in the parameter's own unit, shown as milliseconds, so going from 0 to the upper
    // limit takes 40 wheel steps.
    constexpr float lookaheadStep = 0.25f;
    constexpr float longestLookahead = 10.0f;

    // Gives the value in the parameter's own units. A missing parameter reads as 0, which the time
    // readouts show as "0 ms" or as off.
    float rawOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto raw = processor.findRawParameterValue (stagePrefixString (stage) + name);
        return raw.exists() ? raw.get() : 0.0f;
    }

    // Gives the 0 to 1 value that handle positions and percentages need, or 0 if the stage has no
    // such parameter.
    float normalisedOf (ShaperAudioProcessor& processor, int stage, const char* name)
    {
        const auto* parameter = processor.findParameter (stagePrefixString (stage) + name);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }
} // namespace

// Precision depends on size: 2.5 gives "2.50 ms", 12.6 gives "13 ms", and zero or a negative time
// gives "0 ms". The range is chosen before rounding, so 9.999 still takes the two-decimal branch
// and reads "10.00 ms".
juce::String ShaperAudioProcessorEditor::compressorTimeText (double milliseconds)
{
    if (milliseconds <= 0.0)
        return "0 ms";
    if (milliseconds < 10.0)
        return juce::String (milliseconds, 2) + " ms";
    return juce::String (juce::roundToInt (milliseconds)) + " ms";
}

void ShaperAudioProcessorEditor::wireCompressorDisplays()
{
    auto& ctc = dockClaims[ctcClaimIndex];

    // Displays follow the shown stage; every edit acts on the edited one.
    ctc.readoutText = [this] (int face, juce::String& caption, juce::String& value)
    {
        const int stage = glyphStage();
        // Face 1 shows the same pair that onInstall gives to the alternate face, look and asym.
        // Other face numbers show attack and release.
        if (face == 1)
        {
            caption = "LOOK " + compressorTimeText (rawOf (processor, stage, "look"));
            value = "ASYM " + juce::String (juce::roundToInt (100.0f * normalisedOf (processor, stage, "asym"))) + " %";
            return;
        }
        const float release = rawOf (processor, stage, "time");
        const float attack = rawOf (processor, stage, "atk");
        // Only both times at zero count as off. With attack at 5 and release at 0 the text is "ATK
        // 5.00 ms" and "REL INST".
        if (release <= 0.0f && attack <= 0.0f)
        {
            caption = "ATK --";
            value = "REL OFF";
            return;
        }
        caption = "ATK " + compressorTimeText (attack);
        value = release <= 0.0f ? juce::String ("REL INST") : "REL " + compressorTimeText (release);
    };
    ctc.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        stepLookahead (wheel.deltaY);
        return true;
    };
    ctc.chipsProvider = [this] (int)
    {
        std::vector<zemra::DualXYControl::ToggleChip> chips;
        zemra::DualXYControl::ToggleChip chip;
        chip.label = "SIDECH";
        // The chip's callbacks can be called after the editor is gone. The safe pointer then turns
        // null, and they report off or do nothing.
        const juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
        chip.isOn = [self]
        {
            if (self == nullptr)
                return false;
            const auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage()));
            return source != nullptr && source->getValue() >= 0.5f;
        };
        chip.setOn = [self] (bool on)
        {
            if (self == nullptr)
                return;
            if (auto* source = self->processor.findParameter (scSrcParamId (self->editorState.editedStage())))
            {
                // The begin and end calls let the host treat the switch as one complete parameter
                // touch.
                source->beginChangeGesture();
                source->setValueNotifyingHost (on ? 1.0f : 0.0f);
                source->endChangeGesture();
            }
        };
        chips.push_back (std::move (chip));
        return chips;
    };
    ctc.onContextClick = [this] (juce::Point<int> screen, bool altFace)
    {
        juce::PopupMenu menu;
        const juce::Component::SafePointer<ShaperAudioProcessorEditor> self (this);
        buildCompressorMenu (menu,
                             [self, screen, altFace]
                             {
                                 if (self != nullptr)
                                     self->dockedGizmo.openPopupAt (screen, altFace);
                             });
        showEditorMenu (std::move (menu), dockedGizmo, {}, true);
        return true;
    };
    ctc.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> area) { paintCompressorPreview (g, area); };
    ctc.onInstall = [this]
    {
        // A drag of the glyph moves the handles itself.
        if (glyphClaimOpen[compGlyphFlag])
            return;
        const int stage = glyphStage();
        // The main face has attack across and release up; the alternate face has look across and
        // asym up. Changing an axis here calls for the same change in readoutText.
        dockedGizmo.setPosition (normalisedOf (processor, stage, "atk"), normalisedOf (processor, stage, "time"));
        dockedGizmo.setAltFacePosition (normalisedOf (processor, stage, "look"),
                                        normalisedOf (processor, stage, "asym"));
    };
}

// Uses only the sign of the wheel movement, so a fast flick moves one step like a slow one. From
// 9.9 a step up is clamped to 10; the next one finds nothing to change and returns before opening
// a gesture or committing an undo transaction.
void ShaperAudioProcessorEditor::stepLookahead (float deltaY)
{
    auto* look = processor.findParameter (stagePrefixString (editorState.editedStage()) + "look");
    if (look == nullptr || deltaY == 0.0f)
        return;
    const float from = rawOf (processor, editorState.editedStage(), "look");
    const float to = std::clamp (deltaY > 0.0f ? from + lookaheadStep : from - lookaheadStep, 0.0f, longestLookahead);
    if (to == from)
        return;
    look->beginChangeGesture();
    // The step is snapped in real units first and normalised afterwards, because
    // setValueNotifyingHost expects a value from 0 to 1.
    look->setValueNotifyingHost (look->convertTo0to1 (look->getNormalisableRange().snapToLegalValue (to)));
    look->endChangeGesture();
    processor.history().commitUndoTransaction ("Lookahead");
    dockedGizmo.repaint();
}

// Lays everything out as fractions of the area, with font sizes clamped so that text stays
// readable in small pads and modest in large ones. The trace ends at 0.74 of the height, and the
// STEP line starts one pixel below it.
void ShaperAudioProcessorEditor::paintCompressorPreview (juce::Graphics& g, juce::Rectangle<float> area)
{
    namespace colours = ui::colours;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int stage = glyphStage();
    const auto stepTraces = ui::dynamicsTraces (std::max (rawOf (processor, stage, "atk"), 0.0f),
                                                std::max (rawOf (processor, stage, "time"), 0.0f));
    ui::drawDynamicsTrace (g, { x + 0.1f * w, y + 0.32f * h, 0.8f * w, 0.42f * h }, stepTraces, colours::textDim,
                           juce::Colour (stageColour (stage)), colours::textDim);

    const float stepFont = std::clamp (0.045f * h, 8.0f, 11.0f);
    const juce::Rectangle<float> stepBox (x + 0.1f * w, y + 0.74f * h + 1.0f, 0.8f * w, stepFont + 2.0f);
    const auto step =
        ui::tuneText (g, "comp.stepWindow", stepBox, "STEP " + compressorTimeText (stepTraces.windowMs), stepFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0x99));
    g.drawText (step, stepBox, juce::Justification::centredLeft, false);

    const float lookFont = std::clamp (0.05f * h, 8.0f, 12.0f);
    // The box ends 4 pixels short of the right edge: with w at 200 it runs from x + 96 to x + 196.
    // The value box below is shifted by exactly this box's height, so the two lines meet without
    // overlapping.
    const juce::Rectangle<float> nameBox (x + w / 2.0f - 4.0f, y + 3.0f, w / 2.0f, lookFont + 1.0f);
    const auto name = ui::tuneText (g, "comp.lookAheadName", nameBox, "LOOKAHEAD", lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xb2));
    g.drawText (name, nameBox, juce::Justification::topRight, false);
    const auto valueBox = nameBox.translated (0.0f, lookFont + 1.0f);
    const auto value = ui::tuneText (g, "comp.lookAheadValue", valueBox,
                                     compressorTimeText (rawOf (processor, stage, "look")), lookFont, 0);
    g.setColour (colours::textDim.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (value, valueBox, juce::Justification::topRight, false);

    const float grFont = std::clamp (0.055f * h, 9.0f, 13.0f);
    // The limits keep the box from getting a negative size in a tiny area. With h at 200 the font
    // is 11 and the span 15, so the box is 13 high and ends one pixel above the bottom edge.
    const float grSpan = std::min (h, grFont + 4.0f);
    const juce::Rectangle<float> grBox (x + 5.0f, y + h - grSpan + 1.0f, std::max (w - 10.0f, 0.0f),
                                        std::max (grSpan - 2.0f, 0.0f));
    const auto reduction = ui::tuneText (g, "comp.grReadout", grBox, levelStrip.getGainReductionText(), grFont, 0);
    g.setColour (colours::accent.withAlpha ((std::uint8_t) 0xe6));
    g.drawText (reduction, grBox, juce::Justification::centredLeft, false);
}

} // namespace shaper
