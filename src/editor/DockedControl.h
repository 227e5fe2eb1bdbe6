#pragma once

#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/GlideClaim.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace scope::kit
{
class RenderClock;
}

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{
class CurveEditor;

// The docked XY control and what it is lent to: its broker, the editor's eleven dock claims with
// their drag configurations, the drag-feel preferences those configurations keep in "UIPREFS", and
// the glide claim (`GlideClaim`). Not a component: the editor owns it before the glyphs and panels
// that take its broker, and adds the control to its content. Message thread only.
class DockedControl final
{
public:
    /** The claims in construction order. */
    enum class Claim : std::size_t
    {
        curve,
        eye,
        scroll,
        eqNode,
        ring,
        quad,
        tame,
        ctc,
        scopeColour,
        smooth,
        over
    };
    /** The drag configurations in construction order; the last one waits for its claim. */
    enum class DragConfig : std::size_t
    {
        eye,
        scroll,
        eq,
        eqNode,
        ring,
        quad,
        tame,
        ctc,
        smooth,
        over,
        scopeColour
    };
    static constexpr std::size_t claimCount = 11;

    /** What the claims are wired to; taken while the editor is built, so only references and
        callbacks that run later. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        /** The editor's content, in which the curve editor sits. */
        juce::Component& content;
        /** Where the XY controls' pop-ups open. */
        juce::Component& popupLayer;
        scope::kit::RenderClock& renderClock;
        CurveEditor& curveEditor;
        /** The components whose presses lend the control to their claims. */
        juce::Component& gridPad;
        juce::Component& morphPad;
        /** The scope eye and the scroll scope's chrome, which the scope panel builds after this. */
        std::function<juce::Component&()> scopeEye;
        std::function<juce::Component&()> scrollScopeChrome;
        /** The EQ overlay, which the EQ panel builds after this. */
        std::function<juce::Component&()> spectrumOverlay;
        juce::Component& overSlopeSlider;
        /** The panels that give the claims their targets, in the order the claims are set up. */
        std::function<void (DockClaim& curve)> wireCurveClaim;
        std::function<void (DockClaim& eqNode)> configureEqNodeClaim;
        std::function<void (DockClaim& quad, DockClaim& tame, DockClaim& ctc)> wireGlyphClaims;
        std::function<void (DockClaim& scopeColour)> bindScopeColourClaim;
        std::function<void (DockClaim& over)> wireOverClaim;
        /** Shows a menu at the mouse with the target's look; the choice alone comes back. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> showMenuAtMouse;
    };

    explicit DockedControl (Wiring wiring);

    zemra::DualXYControl& getDockedControl() noexcept { return dockedGizmo; }
    DockBroker& getDockBroker() noexcept { return dockBroker; }
    DockClaim& claim (Claim which) noexcept { return dockClaims[(std::size_t) which]; }
    /** Every claim in construction order. */
    std::array<DockClaim, claimCount>& claims() noexcept { return dockClaims; }
    zemra::DualXYConfig& getDragConfig (DragConfig which) noexcept { return dragConfigs[(std::size_t) which]; }
    GlideClaim& glide() noexcept { return glideClaim; }
    const GlideClaim& glide() const noexcept { return glideClaim; }

    /** The control's pop-up opens in the pop-up layer, and the control runs on the render clock. */
    void hostPopupInLayer (zemra::DualXYControl& control);
    /** The docked control's pop-up option, pop-up area, interaction and the curve's drag feel. */
    void setUpDockedControl();
    /** The drag configurations and every claim's faces and watched components; the "curve" claim
        is in force afterwards. */
    void configureDockClaims();
    /** The claim with this title, or null. */
    DockClaim* findDockClaim (const juce::String& title) noexcept;
    /** Runs the claim's install callback again when it holds the docked control. */
    void refreshClaimIfDocked (DockClaim& claim);
    /** The compressor menu's "More controls..." action for a right press on the docked control at
        screen on one side: opens the docked control's pop-up there, if the control still exists. */
    std::function<void()> moreCompressorControlsAt (juce::Point<int> screen, bool altSide);

    /** The drag configurations whose snap settings the user keeps, by section name, in save order. */
    std::vector<std::pair<juce::String, zemra::DualXYConfig*>> uiPrefSections();
    /** Rebuilds the processor's "UIPREFS" tree from the sections (keeping its recent colours). */
    void saveUiPrefs();
    /** Applies the processor's "UIPREFS" tree to the sections; nothing without one. */
    void loadUiPrefs();

private:
    void buildDragConfigs();
    zemra::DualXYConfig& config (DragConfig which) noexcept { return dragConfigs[(std::size_t) which]; }

    Wiring wiring;
    ShaperAudioProcessor& processor;
    CurveEditor& curveEditor;
    zemra::DualXYControl dockedGizmo;
    DockBroker dockBroker{ dockedGizmo };
    std::array<DockClaim, claimCount> dockClaims;
    std::array<zemra::DualXYConfig, claimCount> dragConfigs;
    GlideClaim glideClaim;

    JUCE_DECLARE_NON_COPYABLE (DockedControl)
};

} // namespace shaper::ui
