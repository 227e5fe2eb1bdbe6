#pragma once

#include "ui/VDragBar.h"
#include "ui/VelocitySlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
// The band and crossover controls with their parameter bindings, looks, tooltips and callbacks: the
// band count box, the two crossover bars, the three band gain bars with their solo and mute switches,
// and the band drive and output strips with their "IN" and "OUT" captions. Owned by the stage panel
// (whose binding attaches the two strips to the shown stage); the editor adds the controls to its
// content in its fixed order and places them. Message thread only.
class BandControls final
{
public:
    static constexpr std::size_t bandCount = 3;

    /** What the controls ask of the rest of the editor. */
    struct Wiring
    {
        /** A slider was bound to its parameter: its no-glide menu and mark go on. */
        std::function<void (VelocitySlider&)> sliderBound;
        /** A drag of the slider ends in the named step; a wheel gesture in one merged by the key. */
        std::function<void (juce::Slider&, const juce::String&, int)> coalesceDragSteps;
    };

    /** Lists the band choices in the box (so that its binding can show and set them) and gives the
        switches their texts. */
    BandControls (ShaperAudioProcessor& processor, Wiring wiring);
    ~BandControls();

    /** The bars' looks, the captions' colour and justification, the switches' toggling and colour. */
    void setUpLooks();
    /** The two strips' undo steps: "Adjust band drive" and "Adjust band output". */
    void wireCallbacks();
    /** Binds the box, the crossovers, the gain bars and the switches to their parameters (again:
        each holder keeps one binding). */
    void attachParameters();
    void assignTooltips();
    /** The number of bindings held (every holder that is set). */
    int attachmentCount() const noexcept;
    /** The box, the crossovers, the gain bars and the switches are not shown in this layout. */
    void hideUnplacedControls();

    juce::ComboBox& bandsBox() noexcept { return bandCountBox; }
    VelocitySlider& xover1() noexcept { return firstCrossover; }
    VelocitySlider& xover2() noexcept { return secondCrossover; }
    /** Band 0-2's gain bar, solo and mute switch. */
    VelocitySlider& bandOutKnob (std::size_t band) noexcept { return bandGainBars[band]; }
    juce::TextButton& bandSoloButton (std::size_t band) noexcept { return soloSwitches[band]; }
    juce::TextButton& bandMuteButton (std::size_t band) noexcept { return muteSwitches[band]; }
    VDragBar& bandInStrip() noexcept { return driveStrip; }
    VDragBar& bandOutStrip() noexcept { return outputStrip; }
    juce::Label& bandInStripLabel() noexcept { return driveCaption; }
    juce::Label& bandOutStripLabel() noexcept { return outputCaption; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    void attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id, VelocitySlider& slider);
    void attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id, juce::Button& button);

    ShaperAudioProcessor& processor;
    Wiring wiring;

    VelocitySlider firstCrossover, secondCrossover;
    std::array<VelocitySlider, bandCount> bandGainBars;
    VDragBar driveStrip, outputStrip;
    juce::Label driveCaption, outputCaption;
    std::array<juce::TextButton, bandCount> soloSwitches, muteSwitches;
    juce::ComboBox bandCountBox;

    // After the controls they bind: destroyed first.
    std::unique_ptr<ComboBoxAttachment> bandsAttachment;
    std::unique_ptr<SliderAttachment> xover1Attachment, xover2Attachment;
    std::array<std::unique_ptr<SliderAttachment>, bandCount> bandGainAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, bandCount> bandSoloAttachments, bandMuteAttachments;

    JUCE_DECLARE_NON_COPYABLE (BandControls)
};

} // namespace shaper::ui
