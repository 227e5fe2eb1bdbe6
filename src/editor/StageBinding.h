#pragma once

#include "editor/EditorState.h"
#include "engine/StageId.h"
#include "ui/VDragBar.h"
#include "ui/VelocitySlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class CurveEditor;
class SpectrumOverlay;
class StageControls;

// The controls that act on the edited stage bound to its parameters (the attachments are held
// here), the per-stage collapse flags, the stage reset and delete actions, the column band rules
// the editor and the spectrum overlay share, and the captions naming the stage. Owned by the stage
// panel, which hands it its stage controls; the editor owns the band strips and hands them over at
// construction. Message thread only.
class StageBinding final
{
public:
    /** The band strips the binding attaches beside the stage controls, and the views a stage action
        refreshes, owned by the editor. */
    struct Controls
    {
        VDragBar& bandInStrip;
        VDragBar& bandOutStrip;
        juce::Label& bandOutStripLabel;
        /** The "IN" and "CURVE" captions. */
        juce::Label& inCaption;
        juce::Label& curveCaption;
        CurveEditor& curveEditor;
        SpectrumOverlay& overlay;
    };

    /** What the binding asks of the rest of the editor. */
    struct Hooks
    {
        /** Makes a stage the edited one, every view following. */
        std::function<void (int)> selectStage;
        /** The curve editor's edit target follows the edited stage. */
        std::function<void()> refreshEditTarget;
        /** The band a stage shows in the overlay: 3 minus its row in the band rows, else -1. */
        std::function<int (int)> overlayBandOf;
        /** The warp pads' dots follow the bound stage. */
        std::function<void()> syncWarpPadDots;
        /** The edited layer's curve back to its neutral line, with the stereo amounts. */
        std::function<void()> resetCurveWithStereo;
        /** A slider's no-glide menu and mark. */
        std::function<void (VelocitySlider&)> installNoGlideHooks;
    };

    StageBinding (ShaperAudioProcessor& processor, EditorState& state, StageControls& stageControls, Controls controls,
                  Hooks hooks);
    ~StageBinding();

    /** Re-attaches the stage controls to the target stage (the peeked one during a peek). */
    void bindClipControls();
    /** The attachments go (the editor closing): the controls they attach to go after them. */
    void unbindClipControls();

    /** The holder of one of the controls bindClipControls binds, for tests. */
    enum class StageControl
    {
        knee,
        bandIn,
        bandOut,
        invLink,
        overSlope,
        curveMix,
        time,
        look,
        asym,
        scSrc,
        atk
    };
    bool isStageControlAttached (StageControl control) const noexcept;
    juce::String stageControlParamId (StageControl control);

    /** Resets a stage's EQ nodes, curve, frames, gains, mix, look and over slope, and its render
        state; no undo step of its own. */
    void resetStageContents (int stage);
    /** The stage's contents reset as the undo step "Reset stage". */
    void resetStage (int stage);
    /** The stage's contents reset and its cell deleted as one undo step, "Delete " and the stage's
        display name; then the stage is selected. */
    void deleteStage (int stage);

    /** A column's band count 1-3 from its band parameter; column digits below 1 read column 1's,
        above 4 column 4's. */
    int columnBandCount (int column) const;
    /** The band a stage shows in its column: 3 minus its row in the band rows, else -1. */
    int bandOfStage (int stage) const;
    int bandFocusOf (int stage) const { return bandOfStage (stage); }
    /** Points the spectrum overlay's band (and a stage target) at the edited stage. */
    void syncOverlayBand();
    /** Adds a band to the stage's column at a spread crossover and selects the new band's stage. */
    void addBandAndSelect (int stage);

    /** The "IN" and "CURVE" captions name the stage. */
    void setStageLabels (int stage);

    bool stageCollapseFlag (int stage) const noexcept { return isStageId (stage) && collapseFlags[(size_t) stage]; }
    void setStageCollapseFlag (int stage, bool on) noexcept
    {
        if (isStageId (stage))
            collapseFlags[(size_t) stage] = on;
    }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void attachSlider (std::unique_ptr<SliderAttachment>& holder, const juce::String& id, VelocitySlider& slider);
    void attachButton (std::unique_ptr<ButtonAttachment>& holder, const juce::String& id, juce::Button& button);

    ShaperAudioProcessor& processor;
    EditorState& editorState;
    StageControls& stageControls;
    Controls controls;
    Hooks hooks;

    std::array<bool, numStages> collapseFlags{ true, true, true, true, true, true, true, true, true, true, true, true };
    std::unique_ptr<SliderAttachment> kneeAttachment, bandInAttachment, bandOutAttachment, overSlopeAttachment,
        curveMixAttachment, curveTimeAttachment, curveLookAttachment, curveAtkAttachment;
    std::unique_ptr<ButtonAttachment> invLinkAttachment, curveAsymAttachment, curveScSrcAttachment;

    JUCE_DECLARE_NON_COPYABLE (StageBinding)
};

} // namespace shaper::ui
