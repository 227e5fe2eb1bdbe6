#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/NoGlide.h"
#include "editor/OverGlyphSlider.h"
#include "editor/StereoRingIcon.h"
#include "ui/VelocitySlider.h"
#include "zemra/DualXYControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The stage side of the editor; so far the edited stage's pad hold and the stage colours, the
// stereo ring of the edited stage, the OVER, quadrant and compressor claims and the no-glide
// controls. The ring: its values, its "ring" dock claim (the drag of the routing
// angle and the split, the fine spread, the click that switches the edited layer, the wheel and the double-click
// reset), the ring's readouts, captions and channel markers on the docked control, and the refresh
// the frame tick asks for. The no-glide controls: the lists of parameters a control moves, their
// menus and chips, and the step mark painted over a control whose parameter jumps. Owned by the
// editor, which owns the ring icon, the docked control, its broker and the claim and hands them
// over at construction (so the panel itself is never shown); message thread only.
class StagePanel final : public juce::Component
{
public:
    /** What the panel reads and drives, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        DockBroker& broker;
        zemra::DualXYControl& dockedControl;
        StereoRingIcon& ringIcon;
        /** The edited layer changed: the edit target follows it. */
        std::function<void()> refreshEditTarget;
        /** Shows a menu whose items carry their own actions at a target (at the mouse when asked). */
        std::function<void (juce::PopupMenu, juce::Component&, bool atMouse)> showMenu;
        /** Where a no-glide menu opens when no anchor is given (the editor). */
        juce::Component& menuHost;
        /** A no-glide switch moved: everything that draws a step mark repaints. */
        std::function<void()> repaintNoGlideMarks;
        /** The gain-reduction readout's text. */
        std::function<juce::String()> gainReductionText;
        /** Fills the compressor's context menu; more opens the docked control's pop-up. */
        std::function<void (juce::PopupMenu&, std::function<void()> more)> buildCompressorMenu;
    };

    explicit StagePanel (Wiring wiring);
    ~StagePanel() override;

    /** Releases the registered pad hold, if any, then holds the edited stage's shown pad side, so
        its host-automatable lanes stay in one open change gesture. */
    void watchEditedStage();
    /** Releases the registered pad hold only (the editor closing). */
    void unwatchEditedStage();
    /** The registered hold (stage, side); stage -1 when none. */
    std::pair<int, int> watchedPad() const noexcept { return { watchedStage, watchedSide }; }
    /** The stage's own colour (ARGB) or, when it has none, the colour of its grid place. */
    std::uint32_t stageColour (int stage) const;

    using StereoValues = StereoRingIcon::Values;
    /** A stage's routing angle, channel independence and spread from its parameters. */
    StereoValues stereoValuesOf (int stage);
    /** Takes the "ring" claim and installs its gestures, moves, readouts and ring markers. */
    void wireStereoClaim (DockClaim& claim);
    /** The frame tick's ring step: shows the shown stage's values when they or its name moved. */
    void refreshStereoRing();
    /** Back to the defaults; at the defaults already, the curves apart on plain L/R. */
    void resetStereo();
    /** The wheel's spread step (2 %), stopping once at the middle; one undo step. */
    void nudgeStereoSpread (float delta);
    DockClaim& getStereoClaim() noexcept { return *ringClaim; }
    bool isStereoGestureActive() const noexcept { return stereoGestureActive; }
    /** How many times the ring showed new values (its repaints). */
    int getStereoChangeCount() const noexcept { return stereoChangeCount; }

    //==============================================================================
    // The OVER claim

    /** Takes the "over" claim (the shown stage's over slope on the docked control: drag, reset,
        readout and the two slope previews behind the pad) and styles the OVER slider, whose picture
        continues the curve through curveSampler. */
    void wireOverClaim (DockClaim& claim, OverGlyphSlider& slider, std::function<float (float)> curveSampler);
    /** The shown stage's OVER back to its default and handed back to the curve, as "Reset OVER". */
    void resetOverSlope();
    /** "OVER CLIP" at 0, else "OVER n:1" for the slope's ratio (two decimals above 0.5). */
    static juce::String overSlopeText (double value);

    //==============================================================================
    // The quadrant claim

    /** Takes the "quad" claim: the shown stage's symmetry and collapse readouts, its no-glide chips
        and mark, and the handle placed on install unless the glyph's own drag (glyphDragging, which
        outlives the claim) holds it. */
    void wireQuadDisplays (DockClaim& claim, const bool& glyphDragging);

    //==============================================================================
    // The compressor claim

    /** Takes the "ctc" claim: attack, release, lookahead and asymmetry readouts, the lookahead
        wheel, the SIDECH chip, the context menu, the dynamics preview behind the pad and the handles
        placed on install unless the glyph's own drag (glyphDragging) holds them. */
    void wireCompressorDisplays (DockClaim& claim, const bool& glyphDragging);
    /** The edited stage's lookahead by a quarter millisecond per wheel step, as "Lookahead". */
    void stepLookahead (float deltaY);
    void paintCompressorPreview (juce::Graphics& g, juce::Rectangle<float> area);
    /** "0 ms", two decimals below 10 ms, else whole milliseconds. */
    static juce::String compressorTimeText (double milliseconds);

    //==============================================================================
    // No-glide controls

    using GlideParams = noglide::ParamList;
    /** The shown stage's bipolar and collapse amounts, and its angle and spread. */
    GlideParams bipolarGlideParams() const;
    GlideParams stereoGlideParams() const;
    bool anyNoGlide (const GlideParams& list);
    std::vector<zemra::DualXYControl::ToggleChip> noGlideChips (const GlideParams& list);
    /** The no-glide menu of the list, or an empty one when no entry can be marked. */
    juce::PopupMenu buildNoGlideMenu (const GlideParams& list, int& itemCount);
    /** Shows the list's no-glide menu at the anchor (may be null); false when it has no item. */
    bool showNoGlideMenu (const GlideParams& list, juce::Component* anchor);
    void showNoGlideMenuFor (const juce::String& paramId, juce::Component& anchor);
    /** The step mark over a control (or the nearest parent) bound to a parameter that jumps. */
    void paintNoGlideMark (juce::Graphics& g, juce::Component& control);
    /** A right click on the slider's parameter opens its no-glide menu; the slider paints its mark. */
    void installNoGlideHooks (VelocitySlider& slider);

private:
    void wireRingDisplays();
    void installRingClaim();
    void paintRingMarkers (juce::Graphics& g, juce::Point<float> centre, float radius);
    /** The stage the ring's readouts show: the peeked one while a peek lasts, else the edited one. */
    int glyphStage() const noexcept { return editorState.peekedOrEditedStage(); }

    ShaperAudioProcessor& processor;
    EditorState& editorState;
    DockBroker& dockBroker;
    zemra::DualXYControl& dockedGizmo;
    StereoRingIcon& stereoRingIcon;
    std::function<void()> refreshEditTarget;
    std::function<void (juce::PopupMenu, juce::Component&, bool)> showMenu;
    juce::Component& menuHost;
    std::function<void()> repaintNoGlideMarks;
    std::function<juce::String()> gainReductionText;
    std::function<void (juce::PopupMenu&, std::function<void()>)> buildCompressorMenu;
    DockClaim* ringClaim = nullptr;

    int watchedStage = -1;
    int watchedSide = 0;
    bool stereoGestureActive = false;
    StereoValues shownStereo;
    juce::String shownStereoLabel;
    int stereoChangeCount = 0;
    std::array<juce::RangedAudioParameter*, 3> heldStereo{};
    OverGlyphSlider* overSlopeSlider = nullptr;
    std::array<OverSlopePreview, 2> overPreviews;

    JUCE_DECLARE_NON_COPYABLE (StagePanel)
};

} // namespace shaper::ui
