/*
 * Connects the editor's controls to the processor's parameters, gives them their tooltips and puts
 * image caches on small, simple children. The attach functions each fill a holder owned by the
 * editor, and attachmentCount counts the holders that are filled. Sliders also get the stage
 * side's no-glide hooks as they are bound. The caching is separate from the binding and depends
 * only on a child's type, style and size.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/ParameterBinding.h"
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

    // These are all of JUCE's rotary styles. installImageCaches uses this to leave knobs uncached.
    bool isRotary (const juce::Slider& slider)
    {
        const auto style = slider.getSliderStyle();
        return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag ||
               style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
    }
} // namespace

// The body is in this source file, so other files can use only the slider types instantiated
// below. A new type needs its own line there or the program will not link.
template <typename SliderType>
void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>& holder, const juce::String& id,
                                              SliderType& slider)
{
    ui::bindSlider (processor.parameters(), holder, id, slider);
    // Buttons and combo boxes are bound without these hooks.
    stageSide.installNoGlideHooks (slider);
}

// One explicit instantiation for each slider class that attachParam serves.
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       ui::VelocitySlider&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       CometSlider&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       VDragBar&);
template void ShaperAudioProcessorEditor::attachParam (std::unique_ptr<SliderAttachment>&, const juce::String&,
                                                       CurveMixSlider&);

void ShaperAudioProcessorEditor::attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id,
                                               juce::Button& button)
{
    ui::bindButton (processor.parameters(), holder, id, button);
}

void ShaperAudioProcessorEditor::attachCombo (std::unique_ptr<ComboBoxAttachment>& holder, const juce::String& id,
                                              juce::ComboBox& box)
{
    ui::bindComboBox (processor.parameters(), holder, id, box);
}

void ShaperAudioProcessorEditor::attachParameters()
{
    levelStrip.controls().attachParameters();
    attachParam (smoothMsAttachment, "smoothMs", smoothKnob);
    // The text names the note length while the glide is synced; the comet's head reads a time by
    // its unit, milliseconds, and shows seconds from one second.
    smoothKnob.setTextValueSuffix ({});
    // Set after attachParam because a JUCE slider attachment installs a text function of its own
    // when it binds, which would replace one set earlier.
    smoothKnob.textFromValueFunction = [this] (double milliseconds) { return glideKnobText (milliseconds); };
    attachCombo (bandsAttachment, "bands", bandsBox);
    attachParam (xover1Attachment, "xover1", xover1);
    attachParam (xover2Attachment, "xover2", xover2);
    // The gain ids take a stage prefix counted from 1, while the holders and knobs are indexed
    // from 0.
    for (int band = 0; band < 3; ++band)
        attachParam (bandGainAttachments[(size_t) band], stagePrefixString (band + 1) + "outGain",
                     bandOutKnobs[(size_t) band]);
    // Here the number in the id counts from 0, so the ids are bandSolo0 to bandSolo2. The mute ids
    // follow the same pattern.
    for (int band = 0; band < 3; ++band)
        attachButton (bandSoloAttachments[(size_t) band], "bandSolo" + juce::String (band),
                      bandSoloButtons[(size_t) band]);
    for (int band = 0; band < 3; ++band)
        attachButton (bandMuteAttachments[(size_t) band], "bandMute" + juce::String (band),
                      bandMuteButtons[(size_t) band]);

    // A double click returns the glide to its parameter's default.
    if (auto* parameter = processor.parameters().getParameter ("smoothMs"))
        smoothKnob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

// Counts holders that hold an attachment, beginning with the level strip's own. The holders are
// named one by one, so a new one is counted only after it is added here.
int ShaperAudioProcessorEditor::attachmentCount() const noexcept
{
    int count = levelStrip.controls().attachmentCount();
    auto add = [&count] (const auto& holder) { count += holder != nullptr ? 1 : 0; };
    // The list holds pointers because unique_ptr holders cannot be copied into an initializer
    // list.
    for (const auto* holder : { &smoothMsAttachment, &xover1Attachment, &xover2Attachment })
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
    // Each row pairs a key of the tooltip table with its control. Keys and member names need not
    // match, as with tR.tooltip and radialKnob, and the two captions are picked by index, so
    // reordering captions would move their tooltips.
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "peakLabel.tooltip", &captions[6] },
        { "outPeakLabel.tooltip", &captions[21] },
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
        { "dpEqBtn.tooltip", &dpEqBtn },
        { "outDpEqBtn.tooltip", &outDpEqBtn },
        { "curveTimeKnob.tooltip", &curveTimeKnob },
        { "curveTimeAtkKnob.tooltip", &curveTimeAtkKnob },
        { "curveTimeLookKnob.tooltip", &curveTimeLookKnob },
        { "curveTimeAsymBtn.tooltip", &curveTimeAsymBtn },
        { "curveTimeScSrcBtn.tooltip", &curveTimeScSrcBtn },
        { "kneeKnob.tooltip", &kneeKnob },
        { "waterfallBtn.tooltip", &waterfallBtn },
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
        // The three bands share one text entry per control, which gets the band's number from 1 to
        // 3.
        const std::initializer_list<std::pair<const char*, juce::String>> number{ { "band", juce::String (band) } };
        bandOutKnobs[index].setTooltip (ui::tooltipTextWith ("bGain.tooltip", number));
        bandSoloButtons[index].setTooltip (ui::tooltipTextWith ("bSolo.tooltip", number));
        bandMuteButtons[index].setTooltip (ui::tooltipTextWith ("bMute.tooltip", number));
    }
    levelStrip.controls().assignTooltips();
}

// Returns how many caches this call added. Children that already have one are passed over, so
// calling again after adding children is fine and counts only the new ones.
int ShaperAudioProcessorEditor::installImageCaches()
{
    int installed = 0;
    for (auto* child : content.getChildren())
    {
        if (child == nullptr || child->getCachedComponentImage() != nullptr)
            continue;
        // A child of 100 by 80 is exactly 8000 and is still cached; 100 by 81 is not.
        if (child->getWidth() * child->getHeight() > largestCachedPixels)
            continue;
        // typeid on the object gives its exact class, so a class derived from Label, TextButton or
        // VelocitySlider does not match. Such a class may paint in ways a cache would not follow.
        const auto& type = typeid (*child);
        const bool plainSlider = type == typeid (ui::VelocitySlider);
        if (!plainSlider && type != typeid (juce::Label) && type != typeid (juce::TextButton))
            continue;
        // The cast is valid only because plainSlider has just established the exact type, so the
        // order of the two conditions matters.
        if (plainSlider && isRotary (*static_cast<juce::Slider*> (child)))
            continue;
        // The component takes ownership of the cache and deletes it, so nothing is kept here.
        child->setCachedComponentImage (new ui::PhasedImageCache (*child));
        ++installed;
    }
    return installed;
}

} // namespace shaper
