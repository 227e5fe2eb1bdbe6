#include "editor/ShaperAudioProcessorEditor.h"

#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/PhasedImageCache.h"
#include "ui/help/TooltipTable.h"

#include <typeinfo>

namespace shaper
{
namespace
{
    // Children larger than this draw straight through: a cached image would cost more than it saves.
    constexpr int largestCachedPixels = 8000;

    bool isRotary (const juce::Slider& slider)
    {
        const auto style = slider.getSliderStyle();
        return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag ||
               style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
    }
} // namespace

template <typename SliderType>
void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>& holder, const juce::String& id,
                                              SliderType& slider)
{
    holder.reset();
    // The framework's attachment dereferences the parameter: an unknown id stays unbound.
    if (processor.parameters().getParameter (id) != nullptr)
        holder = std::make_unique<SliderAttachment> (processor.parameters(), id, slider);
    slider.getProperties().set (ui::paramIdProperty, id);
    stageSide.installNoGlideHooks (slider);
}

template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       ui::VelocitySlider&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       GainReadout&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       CometSlider&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       VDragBar&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       CurveMixSlider&);

void ShaperAudioProcessorEditor::attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id,
                                               juce::Button& button)
{
    holder.reset();
    if (processor.parameters().getParameter (id) != nullptr)
        holder = std::make_unique<ButtonAttachment> (processor.parameters(), id, button);
    button.getProperties().set (ui::paramIdProperty, id);
}

void ShaperAudioProcessorEditor::attachCombo (std::unique_ptr<ComboBoxAttachment>& holder, const juce::String& id,
                                              juce::ComboBox& box)
{
    holder.reset();
    if (processor.parameters().getParameter (id) != nullptr)
        holder = std::make_unique<ComboBoxAttachment> (processor.parameters(), id, box);
    box.getProperties().set (ui::paramIdProperty, id);
}

void ShaperAudioProcessorEditor::attachParameters()
{
    attachButton (deltaAttachment, "deltaOn", deltaButton);
    attachButton (dcBlockAttachment, "dcBlockOn", dcBlockBtn);
    attachButton (outDpOnAttachment, "outDpOn", outDpBtn);
    attachParam (inGainAttachment, "inGain", inGain);
    attachParam (outGainAttachment, "outGain", outGain);
    attachParam (inGainReadoutAttachment, "inGain", inGainReadout);
    attachParam (outGainReadoutAttachment, "outGain", outGainReadout);
    attachParam (outClipDbAttachment, "outClipDb", outClipLevelKnob);
    attachButton (autoGainAttachment, "autoGain", autoGain);
    attachButton (inDpOnAttachment, "inDpOn", dpOn);
    attachParam (inDpCutoffAttachment, "inDpCutoff", dpCutoff);
    attachParam (inDpAmountAttachment, "inDpAmount", dpAmount);
    attachParam (inDpCharacterAttachment, "inDpCharacter", dpMixKnob);
    attachParam (outDpCutoffAttachment, "outDpCutoff", outDpCutoff);
    attachParam (outDpAmountAttachment, "outDpAmount", outDpAmount);
    attachParam (outDpCharacterAttachment, "outDpCharacter", outDpCharacter);
    attachParam (outClipKneeAttachment, "outClipKnee", outCeilKneeSlider);
    attachParam (mixAttachment, "mix", mixKnob);
    attachParam (smoothMsAttachment, "smoothMs", smoothKnob);
    // The text names the note length while the glide is synced; the comet's head reads a time by
    // its unit, milliseconds, and shows seconds from one second.
    smoothKnob.setTextValueSuffix ({});
    smoothKnob.textFromValueFunction = [this] (double milliseconds)
    { return dockSet.glide().glideKnobText (milliseconds); };
    attachCombo (bandsAttachment, "bands", bandsBox);
    attachParam (xover1Attachment, "xover1", xover1);
    attachParam (xover2Attachment, "xover2", xover2);
    for (int band = 0; band < 3; ++band)
        attachParam (bandGainAttachments[(size_t) band], stagePrefixString (band + 1) + "outGain",
                     bandOutKnobs[(size_t) band]);
    for (int band = 0; band < 3; ++band)
        attachButton (bandSoloAttachments[(size_t) band], "bandSolo" + juce::String (band),
                      bandSoloButtons[(size_t) band]);
    for (int band = 0; band < 3; ++band)
        attachButton (bandMuteAttachments[(size_t) band], "bandMute" + juce::String (band),
                      bandMuteButtons[(size_t) band]);

    // A double click returns these to their parameter's default.
    for (auto [slider, id] : { std::pair<juce::Slider*, const char*>{ &inGain, "inGain" },
                               { &outGain, "outGain" },
                               { &outClipLevelKnob, "outClipDb" },
                               { &dpCutoff, "inDpCutoff" },
                               { &mixKnob, "mix" },
                               { &smoothKnob, "smoothMs" } })
        if (auto* parameter = processor.parameters().getParameter (id))
            slider->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

int ShaperAudioProcessorEditor::attachmentCount() const noexcept
{
    int count = 0;
    auto add = [&count] (const auto& holder) { count += holder != nullptr ? 1 : 0; };
    for (const auto* holder :
         { &deltaAttachment, &dcBlockAttachment, &outDpOnAttachment, &autoGainAttachment, &inDpOnAttachment })
        add (*holder);
    for (const auto* holder :
         { &inGainAttachment, &outGainAttachment, &inGainReadoutAttachment, &outGainReadoutAttachment,
           &outClipDbAttachment, &inDpCutoffAttachment, &inDpAmountAttachment, &inDpCharacterAttachment,
           &outDpCutoffAttachment, &outDpAmountAttachment, &outDpCharacterAttachment, &outClipKneeAttachment,
           &mixAttachment, &smoothMsAttachment, &xover1Attachment, &xover2Attachment })
        add (*holder);
    add (bandsAttachment);
    for (const auto& holder : bandGainAttachments)
        add (holder);
    for (const auto& holder : bandSoloAttachments)
        add (holder);
    for (const auto& holder : bandMuteAttachments)
        add (holder);
    return count;
}

void ShaperAudioProcessorEditor::assignTooltips()
{
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "inGain.tooltip", &inGain },
        { "normalizeButton.tooltip", &normalizeButton },
        { "peakLabel.tooltip", &captions[6] },
        { "resetPeakButton.tooltip", &resetPeakButton },
        { "outGain.tooltip", &outGain },
        { "outPeakLabel.tooltip", &captions[21] },
        { "autoGain.tooltip", &autoGain },
        { "mixKnob.tooltip", &mixKnob },
        { "ceiling.tooltip", &outClipLevelKnob },
        { "ceilBtn.tooltip", &ceilBtn },
        { "dcBlockBtn.tooltip", &dcBlockBtn },
        { "drawModeBtn.tooltip", &drawModeBtn },
        { "resetCurveButton.tooltip", &resetCurveButton },
        { "editAButton.tooltip", &editAButton },
        { "editBButton.tooltip", &editBButton },
        { "bipolarButton.tooltip", &bipolarButton },
        { "tR.tooltip", &radialKnob },
        { "curveMixSlider.tooltip", &curveMixSlider },
        { "bandInStrip.tooltip", &bandInStrip },
        { "bandOutStrip.tooltip", &bandOutStrip },
        { "invLinkBtn.tooltip", &invLinkBtn },
        { "overSlopeSlider.tooltip", &overSlopeSlider },
        { "driveNormBtn.tooltip", &driveNormBtn },
        { "bandsBox.tooltip", &bandsBox },
        { "xo1.tooltip", &xover1 },
        { "xo2.tooltip", &xover2 },
        { "dpOn.tooltip", &dpOn },
        { "dpCutoff.tooltip", &dpCutoff },
        { "dpAmount.tooltip", &dpAmount },
        { "dpMixKnob.tooltip", &dpMixKnob },
        { "outDpCutoff.tooltip", &outDpCutoff },
        { "outDpAmount.tooltip", &outDpAmount },
        { "outDpCharacter.tooltip", &outDpCharacter },
        { "outCeilKneeSlider.tooltip", &outCeilKneeSlider },
        { "dpEqBtn.tooltip", &dpEqBtn },
        { "outDpBtn.tooltip", &outDpBtn },
        { "outDpEqBtn.tooltip", &outDpEqBtn },
        { "curveTimeKnob.tooltip", &curveTimeKnob },
        { "curveTimeAtkKnob.tooltip", &curveTimeAtkKnob },
        { "curveTimeLookKnob.tooltip", &curveTimeLookKnob },
        { "curveTimeAsymBtn.tooltip", &curveTimeAsymBtn },
        { "curveTimeScSrcBtn.tooltip", &curveTimeScSrcBtn },
        { "osBox.tooltip", &osBox },
        { "kneeKnob.tooltip", &kneeKnob },
        { "deltaButton.tooltip", &deltaButton },
        { "waterfallBtn.tooltip", &waterfallBtn },
        { "slideReadBtn.tooltip", &slideReadBtn },
        { "presetMenuBtn.tooltip", &presetLibraryBar.menuButton() },
        { "presetPrevBtn.tooltip", &presetLibraryBar.prevButton() },
        { "presetNextBtn.tooltip", &presetLibraryBar.nextButton() },
        { "presetSaveBtn.tooltip", &presetLibraryBar.saveButton() },
        { "settingsBtn.tooltip", &settingsButton },
        { "saveFrameBtn.tooltip", &saveFrameBtn },
        { "gridRevealSlider.tooltip", &gridRevealSlider },
        { "morphRevealSlider.tooltip", &morphRevealSlider },
        { "undoBtn.tooltip", &undoBtn },
        { "redoBtn.tooltip", &redoBtn },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (ui::tooltipText (key));

    for (int band = 1; band <= 3; ++band)
    {
        const auto index = (size_t) (band - 1);
        const std::initializer_list<std::pair<const char*, juce::String>> number{ { "band", juce::String (band) } };
        bandOutKnobs[index].setTooltip (ui::tooltipTextWith ("bGain.tooltip", number));
        bandSoloButtons[index].setTooltip (ui::tooltipTextWith ("bSolo.tooltip", number));
        bandMuteButtons[index].setTooltip (ui::tooltipTextWith ("bMute.tooltip", number));
    }
    inGainReadout.setTooltip (ui::tooltipText ("gainReadout.tooltip"));
    outGainReadout.setTooltip (ui::tooltipText ("gainReadout.tooltip"));
}

int ShaperAudioProcessorEditor::installImageCaches()
{
    int installed = 0;
    for (auto* child : content.getChildren())
    {
        if (child == nullptr || child->getCachedComponentImage() != nullptr)
            continue;
        if (child->getWidth() * child->getHeight() > largestCachedPixels)
            continue;
        const auto& type = typeid (*child);
        const bool plainSlider = type == typeid (ui::VelocitySlider);
        if (!plainSlider && type != typeid (juce::Label) && type != typeid (juce::TextButton))
            continue;
        if (plainSlider && isRotary (*static_cast<juce::Slider*> (child)))
            continue;
        child->setCachedComponentImage (new ui::PhasedImageCache (*child));
        ++installed;
    }
    return installed;
}

} // namespace shaper
