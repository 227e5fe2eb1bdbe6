#pragma once

#include "editor/SkinWatcher.h"
#include "scope/SpectrumView.h"
#include "ui/ZemraLookAndFeel.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace shaper
{
struct UiProperties;
}

namespace shaper::ui
{
class CurveEditor;
class EditorState;
class ScopePanel;
class ScrollScopeVeil;
class SkinBackground;
namespace skin
{
    struct Skin;
}

// Puts the current skin on an open editor: the palettes of its looks and views, the colours set on
// its components moved from the old skin's slots to the new one's, the captions, the XY controls'
// schemes and plate flags, the scope and spectrum looks, and the veil's share of the bake; it hears
// the process-wide skin changes while the editor follows them. Owned by the editor; message thread.
class SkinApplier
{
public:
    /** What a skin change recolours, owned by the rest of the editor. */
    struct Wiring
    {
        /** The editor: the XY controls and the colours set anywhere under it take the new skin. */
        juce::Component& editor;
        /** The design-space content, repainted after a change and where the veil's area lies. */
        juce::Component& content;
        ZemraLookAndFeel& mainLook;
        ZemraLookAndFeel& valueBoxLook;
        ZemraLookAndFeel& menuIconLook;
        CurveEditor& curveEditor;
        /** The warp pads, which the pad panel built after this. */
        std::function<std::array<zemra::DualXYControl, 4>&()> warpPads;
        zemra::DualXYControl& dockedControl;
        /** The captions drawn in the label colour at the caption alpha. */
        std::array<juce::Label*, 8> captions;
        ScrollScopeVeil& veil;
        const EditorState& state;
        ScopePanel& scopes;
        SkinBackground& background;
        const UiProperties& saved;
        /** The full-area pop-up, or null. */
        std::function<juce::Component*()> fullAreaPopup;
    };

    explicit SkinApplier (Wiring wiring);

    /** Takes the current skin as the one shown (its chrome for the value-box and menu looks, its
        main palette for the curve editor) and starts hearing skin changes. */
    void startFollowingSkins();
    void stopFollowingSkins();
    /** Puts the current skin on the editor; nothing without one. */
    void applySkin();
    /** The spectrum look the analysis views were set up with; a skin change recolours it. */
    void setSpectrumLook (const scope::kit::SpectrumStyle& look) { spectrumLook = look; }
    /** The veil's bounds and opacity as the scroll scope's veil shows them, into the bake. */
    void syncBakedVeil();
    /** Where the oscilloscope panel's plate goes: the full-size scope while it has bounds, else the
        scroll scope. */
    juce::Rectangle<int> oscPlateArea();

    /** The skin's 50 slot colours: the main palette's 25 then the chrome palette's. */
    static std::vector<juce::Colour> slotColours (const skin::Skin& skin);
    /** The spectrum ground at the opacity; transparent while a plate covers the spectrum. */
    juce::Colour spectrumGroundColour (float opacity) const;

private:
    void syncPlateFlags();
    void sendSpectrumLook (float opacity);
    /** Moves every colour set on the component and its descendants from its old slot to the new one. */
    static void remapColourSlots (juce::Component& component, const std::vector<juce::Colour>& oldSlots,
                                  const std::vector<juce::Colour>& newSlots);

    Wiring wiring;
    std::shared_ptr<skin::Skin> shownSkin;
    scope::kit::SpectrumStyle spectrumLook;
    bool spectrumViewPlated = false;
    SkinWatcher skinWatcher{ [this] { applySkin(); } };

    JUCE_DECLARE_NON_COPYABLE (SkinApplier)
};

} // namespace shaper::ui
