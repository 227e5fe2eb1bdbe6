#pragma once

#include "editor/CurveMixSlider.h"
#include "editor/EditorState.h"
#include "editor/LinkIconButton.h"
#include "editor/OverGlyphSlider.h"
#include "ui/VelocitySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
// The knobs and switches that act on the shown stage, with their looks, tooltips and callbacks:
// the input clip's knee, the compressor's release, lookahead, attack, A-SYM and SC with their
// captions and gain-reduction readout, OVER, the inverted link, CURVE MIX and RADIAL. Owned by the
// stage panel, whose binding attaches them; the editor adds them to its content in its fixed order
// and places them. Message thread only.
class StageControls final
{
public:
    /** What the callbacks ask of the rest of the editor. */
    struct Wiring
    {
        /** The band out strip, which fades while its link is inverted. */
        juce::Component& bandOutStrip;
        /** RADIAL's value goes to the curve's transform. */
        std::function<void (float)> setRadial;
        /** The curve edit is committed as a named undo step. */
        std::function<void (const juce::String&)> commitCurveEdit;
        /** A transform drag starts (true) or ends (false). */
        std::function<void (bool)> setTransformDrag;
        /** The edited stage's pad is held for the length of a drag. */
        std::function<void()> watchEditedStage;
    };

    StageControls (ShaperAudioProcessor& processor, const EditorState& state);
    ~StageControls();

    /** CURVE MIX's bar and the compressor captions' texts, once the editor has added CURVE MIX. */
    void build();
    /** The knee's value box in the value-box look, the knobs' suffixes, the captions' dim colour,
        the switches' toggling with A-SYM's and SC's on colour, and the link's small text. */
    void setUpLooks (juce::LookAndFeel& valueBoxLook, juce::Colour switchOnColour);
    /** The link's fade of the band out strip, RADIAL, and the undo steps of the knee's and OVER's
        drags; a hand-set OVER is no longer derived from the curve until its double click. */
    void wireCallbacks (Wiring wiring);
    void assignTooltips();

    VelocitySlider& kneeKnob() noexcept { return clipKneeKnob; }
    VelocitySlider& curveTimeKnob() noexcept { return releaseKnob; }
    juce::Label& curveTimeLabel() noexcept { return releaseCaption; }
    /** The compressor's gain-reduction readout, which the global strip writes. */
    juce::Label& curveTimeGrLabel() noexcept { return gainReductionCaption; }
    juce::TextButton& curveTimeAsymBtn() noexcept { return asymButton; }
    VelocitySlider& curveTimeLookKnob() noexcept { return lookaheadKnob; }
    juce::Label& curveTimeLookLabel() noexcept { return lookaheadCaption; }
    VelocitySlider& curveTimeAtkKnob() noexcept { return attackKnob; }
    juce::Label& curveTimeAtkLabel() noexcept { return attackCaption; }
    juce::TextButton& curveTimeScSrcBtn() noexcept { return sidechainButton; }
    OverGlyphSlider& overSlopeSlider() noexcept { return overSlope; }
    LinkIconButton& invLinkBtn() noexcept { return invertedLinkButton; }
    CurveMixSlider& curveMixSlider() noexcept { return curveMix; }
    VelocitySlider& radialKnob() noexcept { return radial; }

private:
    void wireRadialKnob (const Wiring& wiring);

    ShaperAudioProcessor& processor;
    const EditorState& editorState;

    VelocitySlider clipKneeKnob;
    CurveMixSlider curveMix;
    VelocitySlider radial;
    LinkIconButton invertedLinkButton;
    OverGlyphSlider overSlope;
    VelocitySlider releaseKnob;
    juce::Label releaseCaption, gainReductionCaption;
    juce::TextButton asymButton{ "A-SYM" };
    VelocitySlider lookaheadKnob;
    juce::Label lookaheadCaption;
    VelocitySlider attackKnob;
    juce::Label attackCaption;
    juce::TextButton sidechainButton{ "SC" };

    JUCE_DECLARE_NON_COPYABLE (StageControls)
};

} // namespace shaper::ui
