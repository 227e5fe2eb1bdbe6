/*
 * Fills the band box and labels the switches at construction; separate calls then style the
 * controls, wire undo steps, bind parameters and set tooltips. The box needs its items before
 * attachParameters runs, because a JUCE combo box attachment selects by item position, and the
 * constructor sees to that. The drive and output strips get looks, undo steps and tooltips here
 * but no binding, so attachmentCount leaves them out.
 */
#include "editor/BandControls.h"

#include "editor/ControlLooks.h"
#include "editor/ParameterBinding.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <utility>

namespace shaper::ui
{
namespace
{
    constexpr float soloMuteOnAlpha = 0.5f;
    // The strips' wheel notches merge by these keys (the OVER slider has 1).
    constexpr int driveStripStepKey = 2;
    constexpr int outputStripStepKey = 3;

} // namespace

BandControls::BandControls (ShaperAudioProcessor& owner, Wiring toldParts)
    : processor (owner)
    , wiring (std::move (toldParts))
{
    // The cast gives null when "bands" is missing or is not a choice parameter, and the box then
    // stays empty. Item ids start at 1 because JUCE reserves 0 for "nothing selected".
    if (auto* bands = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters().getParameter ("bands")))
        bandCountBox.addItemList (bands->choices, 1);
    for (std::size_t band = 0; band < bandCount; ++band)
    {
        soloSwitches[band].setButtonText ("S");
        muteSwitches[band].setButtonText ("M");
    }
}

BandControls::~BandControls() = default;

void BandControls::setUpLooks()
{
    for (auto* crossover : { &firstCrossover, &secondCrossover })
        styleStrip (*crossover, " Hz");
    for (auto* strip : { &driveStrip, &outputStrip })
        styleStrip (*strip, {}, false);
    for (auto& bar : bandGainBars)
        styleStrip (bar, " dB");

    setTextColour ({ &driveCaption, &outputCaption }, colours::textDim);
    for (auto* caption : { &driveCaption, &outputCaption })
    {
        caption->setJustificationType (juce::Justification::centredRight);
        // Clicks on a caption pass through to whatever lies beneath it.
        caption->setInterceptsMouseClicks (false, false);
    }

    for (std::size_t band = 0; band < bandCount; ++band)
        for (auto* button : { &soloSwitches[band], &muteSwitches[band] })
        {
            // A button attachment writes the toggle state on a click, so without this a click
            // would leave the parameter unchanged.
            button->setClickingTogglesState (true);
            button->setColour (juce::TextButton::buttonOnColourId, colours::accent.withAlpha (soloMuteOnAlpha));
        }
}

void BandControls::wireCallbacks()
{
    // The keys differ, so wheel notches on one strip cannot merge by key with those on the other.
    wiring.coalesceDragSteps (driveStrip, "Adjust band drive", driveStripStepKey);
    wiring.coalesceDragSteps (outputStrip, "Adjust band output", outputStripStepKey);
}

void BandControls::attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id,
                                 VelocitySlider& slider)
{
    bindSlider (processor.parameters(), holder, id, slider);
    // Called after every binding, so a second attachParameters reports each slider again. The
    // function must be set: calling an empty std::function throws.
    wiring.sliderBound (slider);
}

void BandControls::attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id,
                                 juce::Button& button)
{
    bindButton (processor.parameters(), holder, id, button);
}

void BandControls::attachParameters()
{
    bindComboBox (processor.parameters(), bandsAttachment, "bands", bandCountBox);
    attachSlider (xover1Attachment, "xover1", firstCrossover);
    attachSlider (xover2Attachment, "xover2", secondCrossover);
    // The gain ids count bands from 1 and the switch ids from 0: band 0 uses stagePrefixString (1)
    // + "outGain", but "bandSolo0" and "bandMute0".
    for (std::size_t band = 0; band < bandCount; ++band)
        attachSlider (bandGainAttachments[band], stagePrefixString ((int) band + 1) + "outGain", bandGainBars[band]);
    for (std::size_t band = 0; band < bandCount; ++band)
        attachButton (bandSoloAttachments[band], "bandSolo" + juce::String (band), soloSwitches[band]);
    for (std::size_t band = 0; band < bandCount; ++band)
        attachButton (bandMuteAttachments[band], "bandMute" + juce::String (band), muteSwitches[band]);
}

// With every holder set the result is 12: the box, two crossovers, and three each of gains, solos
// and mutes.
int BandControls::attachmentCount() const noexcept
{
    int count = 0;
    auto add = [&count] (const auto& holder) { count += holder != nullptr ? 1 : 0; };
    add (bandsAttachment);
    add (xover1Attachment);
    add (xover2Attachment);
    for (const auto& holder : bandGainAttachments)
        add (holder);
    for (const auto& holder : bandSoloAttachments)
        add (holder);
    for (const auto& holder : bandMuteAttachments)
        add (holder);
    return count;
}

void BandControls::assignTooltips()
{
    const std::pair<const char*, juce::SettableTooltipClient*> rows[]{
        { "bandInStrip.tooltip", &driveStrip }, { "bandOutStrip.tooltip", &outputStrip },
        { "bandsBox.tooltip", &bandCountBox },  { "xo1.tooltip", &firstCrossover },
        { "xo2.tooltip", &secondCrossover },
    };
    for (const auto& [key, control] : rows)
        control->setTooltip (tooltipText (key));

    for (std::size_t index = 0; index < bandCount; ++index)
    {
        // Tooltips number the bands from 1, so index 0 reads "1". The named list keeps its backing
        // array alive for the three calls below.
        const std::initializer_list<std::pair<const char*, juce::String>> number{ { "band",
                                                                                    juce::String (index + 1) } };
        bandGainBars[index].setTooltip (tooltipTextWith ("bGain.tooltip", number));
        soloSwitches[index].setTooltip (tooltipTextWith ("bSolo.tooltip", number));
        muteSwitches[index].setTooltip (tooltipTextWith ("bMute.tooltip", number));
    }
}

void BandControls::hideUnplacedControls()
{
    // The casts give the list one element type, which the compiler could not deduce from mixed
    // pointers. Hiding leaves the attachments in place, so the controls still follow their
    // parameters.
    for (juce::Component* control :
         { (juce::Component*) &bandCountBox, (juce::Component*) &firstCrossover, (juce::Component*) &secondCrossover })
        control->setVisible (false);
    for (std::size_t band = 0; band < bandCount; ++band)
    {
        bandGainBars[band].setVisible (false);
        soloSwitches[band].setVisible (false);
        muteSwitches[band].setVisible (false);
    }
}

} // namespace shaper::ui
