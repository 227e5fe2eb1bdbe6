#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/StereoRingIcon.h"
#include "zemra/DualXYControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

// The stage side of the editor; so far the stereo ring of the edited stage: its values, its "ring"
// dock claim (the drag of the routing angle and the split, the fine spread, the click that switches
// the edited layer, the wheel and the double-click reset), the ring's readouts, captions and
// channel markers on the docked control, and the refresh the frame tick asks for. Owned by the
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
        /** The ring's no-glide switches as chips, and whether any is set. */
        std::function<std::vector<zemra::DualXYControl::ToggleChip>()> noGlideChips;
        std::function<bool()> anyNoGlide;
    };

    explicit StagePanel (Wiring wiring);
    ~StagePanel() override;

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
    std::function<std::vector<zemra::DualXYControl::ToggleChip>()> noGlideChips;
    std::function<bool()> anyNoGlide;
    DockClaim* ringClaim = nullptr;

    bool stereoGestureActive = false;
    StereoValues shownStereo;
    juce::String shownStereoLabel;
    int stereoChangeCount = 0;
    std::array<juce::RangedAudioParameter*, 3> heldStereo{};

    JUCE_DECLARE_NON_COPYABLE (StagePanel)
};

} // namespace shaper::ui
