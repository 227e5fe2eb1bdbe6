#pragma once

#include "ui/GainReadout.h"
#include "ui/VelocitySlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class EditorState;

// The level side's controls with their parameter bindings, looks, tooltips and callbacks: the two
// gain faders and their drag readouts, the ceiling's level and knee, the global mix, the two
// detail-preserve sections with their EQ buttons, AUTO GAIN, DELTA, DC, the quality box, the
// ceiling button, NORM, the edited stage's drive NORM, the peak reset and the slide-read switch.
// Owned by the global strip; the editor adds the controls to its content in its fixed order and
// places them. Message thread only.
class LevelControls final
{
public:
    /** What the controls ask of the rest of the editor. */
    struct Wiring
    {
        /** The value-box look of the rotary knobs (outlives the controls). */
        juce::LookAndFeel& valueBoxLook;
        /** A slider was bound to its parameter: its no-glide menu and mark go on. */
        std::function<void (VelocitySlider&)> sliderBound;
        /** A detail section's PRESERVE switch was clicked: its detail view (12 input, 13 output) and
            whether it is on now. */
        std::function<void (int, bool)> preserveSwitched;
        /** A detail section's knob was touched: its detail view (12 input, 13 output). */
        std::function<void (int)> detailTouched;
    };

    /** The editor state names the stage whose drive the drive NORM compensates. */
    LevelControls (ShaperAudioProcessor& processor, const EditorState& state, Wiring wiring);
    ~LevelControls();

    /** The faders', knobs' and bars' looks, the captions' colours (the section caption's given), the
        switches' toggling and the texts; the slide-read switch shows the processor's state. */
    void setUpLooks (juce::Colour sectionCaptionColour);
    /** The detail sections', the two NORMs', the peak reset's and the slide-read switch's callbacks,
        and the undo commits of the knobs whose drags make one. */
    void wireCallbacks();
    /** Binds every control to its parameter (again: each holder keeps one binding); a double click
        returns the gains, the ceiling, the input detail cutoff and the mix to their defaults. */
    void attachParameters();
    void assignTooltips();
    /** The number of bindings held (every holder that is set). */
    int attachmentCount() const noexcept;
    /** The slide-read button shows the processor's switch: toggled and "SLIDE" when on, else "FADE". */
    void showSlideReadState();
    /** The gain faders' value boxes keep their tuned font where their widest value fits the box,
        else the largest font at which it does: a value is never cut or ellipsised. */
    void fitGainValueBoxes();

    VelocitySlider& inGain() noexcept { return inGainFader; }
    VelocitySlider& outGain() noexcept { return outGainFader; }
    VelocitySlider& outClipLevelKnob() noexcept { return ceilingLevelKnob; }
    VelocitySlider& dpCutoff() noexcept { return inDetailCutoffKnob; }
    VelocitySlider& dpAmount() noexcept { return inDetailAmountKnob; }
    VelocitySlider& dpMixKnob() noexcept { return inDetailCharacterKnob; }
    VelocitySlider& mixKnob() noexcept { return globalMixKnob; }
    VelocitySlider& outDpCutoff() noexcept { return outDetailCutoffKnob; }
    VelocitySlider& outDpAmount() noexcept { return outDetailAmountKnob; }
    VelocitySlider& outDpCharacter() noexcept { return outDetailCharacterKnob; }
    VelocitySlider& outCeilKneeSlider() noexcept { return ceilingKneeKnob; }
    juce::Label& outDpCutoffLabel() noexcept { return outDetailCutoffCaption; }
    juce::Label& outDpAmountLabel() noexcept { return outDetailAmountCaption; }
    juce::Label& outDpCharacterLabel() noexcept { return outDetailCharacterCaption; }
    juce::Label& outDetailLabel() noexcept { return outDetailCaption; }
    juce::Label& outKneeLabel() noexcept { return ceilingKneeCaption; }
    GainReadout& inGainReadout() noexcept { return inGainReadoutBar; }
    GainReadout& outGainReadout() noexcept { return outGainReadoutBar; }
    juce::TextButton& autoGain() noexcept { return autoGainButton; }
    juce::TextButton& deltaButton() noexcept { return deltaToggle; }
    juce::TextButton& dcBlockBtn() noexcept { return dcBlockToggle; }
    juce::TextButton& dpOn() noexcept { return inDetailToggle; }
    juce::TextButton& outDpBtn() noexcept { return outDetailToggle; }
    juce::TextButton& ceilBtn() noexcept { return ceilingButton; }
    juce::TextButton& osBox() noexcept { return qualityButton; }
    juce::TextButton& normalizeButton() noexcept { return normalizeInputButton; }
    juce::TextButton& resetPeakButton() noexcept { return resetPeakHoldButton; }
    juce::TextButton& slideReadBtn() noexcept { return slideReadButton; }
    /** The detail sections' EQ buttons (the EQ panel follows them). */
    juce::TextButton& dpEqBtn() noexcept { return inDetailEqButton; }
    juce::TextButton& outDpEqBtn() noexcept { return outDetailEqButton; }
    /** Compensates the edited stage's drive. */
    juce::TextButton& driveNormBtn() noexcept { return driveNormButton; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id, VelocitySlider& slider);
    void attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id, juce::Button& button);

    ShaperAudioProcessor& processor;
    const EditorState& editorState;
    Wiring wiring;

    VelocitySlider inGainFader, outGainFader, ceilingLevelKnob, inDetailCutoffKnob, inDetailAmountKnob,
        inDetailCharacterKnob, globalMixKnob;
    VelocitySlider outDetailCutoffKnob, outDetailAmountKnob, outDetailCharacterKnob;
    juce::Label outDetailCutoffCaption, outDetailAmountCaption, outDetailCharacterCaption, outDetailCaption;
    VelocitySlider ceilingKneeKnob;
    juce::Label ceilingKneeCaption;
    GainReadout inGainReadoutBar;
    GainReadout outGainReadoutBar;
    juce::TextButton slideReadButton{ "FADE" };
    juce::TextButton qualityButton{ "GOOD" };
    juce::TextButton deltaToggle{ "DELTA" }, dcBlockToggle{ "DC" }, inDetailToggle{ "(ON)" }, outDetailToggle{ "(ON)" },
        autoGainButton{ "AUTO\nGAIN" };
    juce::TextButton ceilingButton{ "CEIL" };
    juce::TextButton normalizeInputButton{ "NORM" }, resetPeakHoldButton{ "RESET" };
    juce::TextButton inDetailEqButton{ "EQ" }, outDetailEqButton{ "EQ" };
    juce::TextButton driveNormButton{ "NORM" };

    // After the controls they bind: destroyed first.
    std::unique_ptr<ButtonAttachment> deltaAttachment, dcBlockAttachment, outDpOnAttachment;
    std::unique_ptr<SliderAttachment> inGainAttachment, outGainAttachment, inGainReadoutAttachment,
        outGainReadoutAttachment, outClipDbAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment, inDpOnAttachment;
    std::unique_ptr<SliderAttachment> inDpCutoffAttachment, inDpAmountAttachment, inDpCharacterAttachment,
        outDpCutoffAttachment, outDpAmountAttachment, outDpCharacterAttachment, outClipKneeAttachment, mixAttachment;

    JUCE_DECLARE_NON_COPYABLE (LevelControls)
};

} // namespace shaper::ui
