#pragma once

#include "editor/BipolarGlyph.h"
#include "editor/CompGlyph.h"
#include "editor/DockClaim.h"
#include "editor/EditorState.h"
#include "editor/FrameTickState.h"
#include "editor/MiniGlyph.h"
#include "editor/ResetCluster.h"
#include "editor/ScopeColourGlyph.h"
#include "editor/StereoRingIcon.h"
#include "editor/TameGlyph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The glyph row and the reset cluster: the stereo ring, the BIPOLAR button with its transfer-shape
// glyph, the TAME, compressor and scope colour glyphs, and the reset cluster, with the flag the
// scope colour glyph holds while it is dragged. A holder, not a component: the editor adds the
// controls to its content, places them and registers their tune keys. Owned by the stage panel,
// which hands it the editor's wiring at construction; message thread only.
class GlyphRow final
{
public:
    /** What the row's controls read and ask, owned by the rest of the editor. */
    struct Wiring
    {
        /** The broker, processor and curve view every glyph works with. */
        MiniGlyph::Services services;
        /** The stereo ring's broker, state, values, no-glide menu and mark, reset and spread nudge. */
        StereoRingIcon::Hooks stereoRing;
        /** BIPOLAR's glyph: the shown and edited stage, its no-glide menu and mark, and leaving the
            symmetry's snapped end when a drag starts. */
        const EditorState& state;
        std::function<bool (juce::Component* anchor)> showBipolarGlideMenu;
        std::function<bool()> anyBipolarNoGlide;
        std::function<void (int stage)> leaveSnappedEnd;
        /** The frame tick's modifier flags, which pick TAME's shown face, and the TAME pad's object
            menu at a screen position. */
        const FrameTickState& tickKeys;
        std::function<void (juce::Point<int> screenPosition)> showTamePadMenu;
        /** The compressor menu at the glyph it is handed. */
        std::function<void (juce::Component& glyph)> showCompMenu;
        /** The scope colour picker and the traces' colours. */
        ScopeColourGlyph::Hooks scopeColour;
        /** The reset cluster's menu and resets. */
        ResetCluster::Actions resetCluster;
    };

    explicit GlyphRow (Wiring wiring);
    ~GlyphRow();

    /** Binds the scope colour glyph to its dock claim, with the row's held flag. */
    void bindScopeColourClaim (DockClaim& claim) noexcept;

    StereoRingIcon& getStereoRing() noexcept { return stereoRingIcon; }
    juce::Button& getBipolarButton() noexcept { return bipolarButton; }
    BipolarGlyph& getBipolarGlyph() noexcept { return bipolarGlyph; }
    TameGlyph& getTameGlyph() noexcept { return tameGlyph; }
    CompGlyph& getCompGlyph() noexcept { return compGlyph; }
    ScopeColourGlyph& getScopeColourGlyph() noexcept { return scopeColourGlyph; }
    ResetCluster& getResetCluster() noexcept { return resetCluster; }

private:
    // Before BIPOLAR's glyph, which repeats its snap.
    juce::TextButton bipolarButton{ "BIPOLAR" };
    StereoRingIcon stereoRingIcon;
    BipolarGlyph bipolarGlyph;
    TameGlyph tameGlyph;
    CompGlyph compGlyph;
    ScopeColourGlyph scopeColourGlyph;
    bool scopeColourClaimOpen = false;
    ResetCluster resetCluster;

    JUCE_DECLARE_NON_COPYABLE (GlyphRow)
};

} // namespace shaper::ui
