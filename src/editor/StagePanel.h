#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/GlyphRow.h"
#include "editor/MiniGlyph.h"
#include "editor/NoGlide.h"
#include "editor/OverGlyphSlider.h"
#include "editor/OverviewPanel.h"
#include "editor/StageBinding.h"
#include "editor/StereoRingIcon.h"
#include "parts/PartKinds.h"
#include "ui/StageOverview.h"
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
class LinkBadge;
class PresetBar;
class ResetCluster;
class ScopePanel;

// The stage side of the editor; so far the edited stage's pad hold and the stage colours, the
// stereo ring of the edited stage, the OVER, quadrant and compressor claims, the no-glide
// controls, the reset cluster's resets, the stage menu with its submenus and colour picker, the
// glyphs' claims and menus, and the stage glyph's callbacks. The ring: its values, its "ring" dock claim (the drag of
// the routing angle and the split, the fine spread, the click that switches the edited layer, the wheel and the
// double-click reset), the ring's readouts, captions and channel markers on the docked control, and the refresh the
// frame tick asks for. The no-glide controls: the lists of parameters a control moves, their menus and chips, and the
// step mark painted over a control whose parameter jumps. It owns the glyph row (the ring icon, BIPOLAR's button, the
// glyphs and the reset cluster), which the editor adds to its content and places. Owned by the editor, which owns the
// docked control, its broker and the claims and hands them over at construction (so the panel itself is never shown);
// message thread only.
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
        /** The edited layer changed: the edit target follows it. */
        std::function<void()> refreshEditTarget;
        /** Shows a menu whose items carry their own actions at a target (at the mouse when asked). */
        std::function<void (juce::PopupMenu, juce::Component&, bool atMouse)> showMenu;
        /** Where a no-glide menu opens when no anchor is given (the editor, whose face also draws
            step marks). */
        juce::Component& menuHost;
        /** The gain-reduction readout's text. */
        std::function<juce::String()> gainReductionText;
        /** Shows a menu at a target (at the mouse when asked); the choice comes back while the
            editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse)> showChoiceMenu;
        /** The views a reset repaints: the curve editor and the spectrum overlay. */
        juce::Component& curveView;
        juce::Component& overlayView;
        /** The stage colour picker's swatch row and recent colours. */
        ScopePanel& scopes;
        /** The stage menu's part entries. */
        PresetBar& presetBar;
        /** What the glyph row's controls read and ask. */
        GlyphRow::Wiring glyphs;
        /** The badge naming the edited stage's link. */
        LinkBadge& linkBadge;
        /** Makes a stage the edited one, every view following. */
        std::function<void (int)> selectStage;
        /** The stage controls the panel's binding attaches, and the views its actions refresh. */
        StageBinding::Controls stageControls;
        /** The band a stage shows in the spectrum overlay, else -1. */
        std::function<int (int)> overlayBandOf;
        /** The warp pads' dots follow the bound stage. */
        std::function<void()> syncWarpPadDots;
        /** Sets or clears a stage's full-symmetry mark, and tells the curve editor. */
        std::function<void (int, bool)> setSymResetMark;
        /** The default target of a part action of a kind. */
        std::function<parts::Address (int)> partAddressFor;
        /** Runs a roll command's id on a stage; false when the id is no roll command. */
        std::function<bool (int, int)> runRollCommand;
        /** Swaps two pads of a stage as a named step; copies one pad onto another. */
        std::function<void (int, int, int, const juce::String&)> swapPads;
        std::function<void (int, int, int)> copyPad;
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
    /** Every control that draws a no-glide step mark repaints: the editor, BIPOLAR's glyph, the
        stereo ring and the docked control. */
    void repaintNoGlideMarks();
    /** The step mark over a control (or the nearest parent) bound to a parameter that jumps. */
    void paintNoGlideMark (juce::Graphics& g, juce::Component& control);
    /** A right click on the slider's parameter opens its no-glide menu; the slider paints its mark. */
    void installNoGlideHooks (VelocitySlider& slider);

    //==============================================================================
    // Stage control binding, stage reset and delete, column bands, the per-stage collapse flags

    StageBinding& stageBinding() noexcept { return binding; }
    const StageBinding& stageBinding() const noexcept { return binding; }
    /** The stage overview, its send layer and the stage glyph, with the overview's snapshot, link
        colours, showing and gestures. */
    OverviewPanel& overview() noexcept { return overviewSide; }
    /** The stereo ring, BIPOLAR's button, the glyphs and the reset cluster. */
    GlyphRow& glyphs() noexcept { return glyphRow; }

    //==============================================================================
    // The reset cluster

    /** The reset cluster's menu, shown at the cluster; its choice reaches handleResetClusterMenuResult. */
    void showResetClusterMenu();
    juce::PopupMenu buildResetClusterMenu() const;
    void handleResetClusterMenuResult (int id);
    /** kind 0 the whole stage, 1 its EQ, 2 its edited curve; for every present stage when all is
        set (and the edited one). One undo step. */
    void resetFromCluster (int kind, bool all);
    /** The edited layer's curve of the edited stage back to its neutral line (with the bipolar and
        channel-independence amounts when withStereo); the caller names the undo step. */
    void resetCurve (bool withStereo);
    /** Selects the stage, resets its curve and records "Reset curve". */
    void resetCurveOf (int stage);

    //==============================================================================
    // The stage menu, its submenus and the stage colours

    /** The stage's menu at the mouse (to the menu capture when set); its choice reaches
        onStageMenuCommand with the stage. The flag does not change the menu. */
    void showStageContextMenu (int stage, bool fromOverview = false);
    juce::PopupMenu buildStageMenu (int stage);
    /** Carries out one stage menu id on the stage; ids no item produced do nothing. */
    void onStageMenuCommand (int stage, int id);
    /** The stages whose cells exist, column by column: c1r1, c1r2, c1r3, c2r1, ... c4r3. */
    std::vector<int> existingCells() const;
    juce::PopupMenu buildCopyToMenu (int stage);
    juce::PopupMenu buildLinkMenu (int stage);
    juce::PopupMenu buildPadsMenu (int stage);
    /** The stage colour pop-up at the mouse: picks show live, the last one is remembered on close. */
    void openStageColourPicker (int stage);
    /** Stores a stage's own colour word (0: its grid colour); no undo step. */
    void setStageColourWord (int stage, std::uint32_t colour);
    /** The column's band splits all removed as the one step "Change bands" (column 1-4). */
    void removeBandSplits (int column);

    //==============================================================================
    // The glyphs' claims and menus, the stage glyph

    /** Gives the "quad" and "ctc" claims their values, wires BIPOLAR and binds the three glyphs
        to their claims, then takes the quadrant and compressor claims. */
    void wireGlyphClaims (DockClaim& quad, DockClaim& tame, DockClaim& ctc);
    /** Installs the compressor claim and opens the docked control's pop-up at its centre. */
    void openCompressorPad();
    /** The compressor menu with its "More controls..." item opening the compressor pad. */
    juce::PopupMenu buildCompGlyphMenu();
    /** Fills the compressor menu: the A-SYM switch and, when more is set, "More controls...". */
    void buildCompressorMenu (juce::PopupMenu& menu, std::function<void()> more);
    /** The stage glyph's callbacks (and the overview's right click, the stage menu). */
    void wireStageGlyph();
    /** The frame's glyph pull and the link badge's colour and visibility for the edited stage. */
    void followEditedStageViews();
    /** The stage the glyphs, the ring and their claims show: the peeked one while a peek lasts,
        else the edited one. */
    int glyphStage() const noexcept { return editorState.peekedOrEditedStage(); }

private:
    /** Carries out a copy, link, curve part, re-sync or pad id (100-435) on the stage; false for
        any other id. */
    bool runStageSubmenuCommand (int stage, int id);
    /** The BIPOLAR button's click: the edited stage's symmetry and collapse snap to 0 (button on)
        or 100 (off), as the step "Symmetry". */
    void bipolarButtonClicked();
    void wireRingDisplays();
    void installRingClaim();
    void paintRingMarkers (juce::Graphics& g, juce::Point<float> centre, float radius);

    // First: the references below and the overview take its controls.
    GlyphRow glyphRow;
    ShaperAudioProcessor& processor;
    EditorState& editorState;
    DockBroker& dockBroker;
    zemra::DualXYControl& dockedGizmo;
    StereoRingIcon& stereoRingIcon;
    std::function<void()> refreshEditTarget;
    std::function<void (juce::PopupMenu, juce::Component&, bool)> showMenu;
    juce::Component& menuHost;
    std::function<juce::String()> gainReductionText;
    std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool)> showChoiceMenu;
    juce::Component& curveView;
    juce::Component& overlayView;
    ScopePanel& scopes;
    PresetBar& presetBar;
    juce::Button& bipolarButton;
    MiniGlyph& bipolarGlyph;
    MiniGlyph& tameGlyph;
    MiniGlyph& compGlyph;
    ResetCluster& resetCluster;
    LinkBadge& linkBadge;
    std::function<void (int)> selectStage;
    std::function<void (int, bool)> setSymResetMark;
    std::function<parts::Address (int)> partAddressFor;
    std::function<bool (int, int)> runRollCommand;
    std::function<void (int, int, int, const juce::String&)> swapPads;
    std::function<void (int, int, int)> copyPad;
    DockClaim* ringClaim = nullptr;
    DockClaim* ctcClaim = nullptr;
    // A glyph's drag holds its claim's handles: BIPOLAR, TAME, compressor.
    std::array<bool, 3> glyphClaimOpen{};
    bool curveMixResetting = false;

    int watchedStage = -1;
    int watchedSide = 0;
    bool stereoGestureActive = false;
    StereoValues shownStereo;
    juce::String shownStereoLabel;
    int stereoChangeCount = 0;
    std::array<juce::RangedAudioParameter*, 3> heldStereo{};
    OverGlyphSlider* overSlopeSlider = nullptr;
    std::array<OverSlopePreview, 2> overPreviews;
    OverviewPanel overviewSide;
    // Last: its attachments go first.
    StageBinding binding;

    JUCE_DECLARE_NON_COPYABLE (StagePanel)
};

} // namespace shaper::ui
