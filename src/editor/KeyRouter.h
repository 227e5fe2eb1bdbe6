#pragma once

#include "editor/EditorState.h"
#include "editor/KeyRing.h"
#include "editor/KeyTracker.h"
#include "state/Slot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace zemra
{
class DualXYControl;
}

namespace shaper
{
class ShaperAudioProcessor;
}

namespace shaper::ui
{

class CurveEditor;
class DockBroker;
struct DockClaim;
class FrameGridEditor;
class GridPad;
class MiniGrid;
class MorphPad;
class OverlayLayer;
class SpectrumOverlay;
class StageGlyph;
class StageOverview;

// The editor's keys: the shortcuts, Escape's closing of every transient surface, the arrows and
// Tab, Delete, the keyboard target with its ring and the press tracker that chooses it, and the
// wheel bindings of pad controls with the stored pad routings they live in. Not a component: the
// editor owns it, forwards its keyPressed and puts the ring into its content; message thread only.
class KeyRouter final : public KeyTargetChooser
{
public:
    /** What the keys reach and ask, owned by the rest of the editor. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        const EditorState& state;
        /** The editor window: the focus Tab returns to, the top of a target search, and the parent
            of the call-out boxes Escape closes. */
        juce::Component& window;
        /** Where the ring is drawn; a target outside it gets none. */
        juce::Component& content;
        OverlayLayer& overlays;
        StageOverview& stageOverview;
        StageGlyph& stageGlyph;
        CurveEditor& curveEditor;
        SpectrumOverlay& spectrumOverlay;
        zemra::DualXYControl& dockedControl;
        DockBroker& dockBroker;
        /** The four warp pads (the pad panel's, made after the router). */
        std::function<std::array<zemra::DualXYControl, 4>&()> warpPads;
        MorphPad& morphPad;
        GridPad& gridPad;
        MiniGrid& miniGrid;
        /** The glyphs whose press opens their pad on the docked control. */
        std::array<const juce::Component*, 4> padOpeners;
        /** The wavetable editor overlay, null before it is made. */
        std::function<FrameGridEditor*()> frameGridEditor;
        /** The editor's claim with this title, or null. */
        std::function<DockClaim*(const juce::String&)> findDockClaim;
        /** Runs the claim's install callback again when it holds the docked control. */
        std::function<void (DockClaim&)> refreshClaimIfDocked;
        std::function<void (bool)> setFullScope;
        std::function<void (bool)> setOverviewPinned;
        /** Resets and deletes a stage as one undo step. */
        std::function<void (int)> deleteStage;
        /** Shows a menu at a target (at the mouse when asked; its dismissal reported as 0 when
            asked); the choice comes back while the editor lives. */
        std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>, bool atMouse,
                            bool reportDismissal)>
            showMenu;
        /** A control of the instance placed on a pad slot, on the shown stage layer. */
        std::function<float (slot::Slot::Id, const slot::AlgoInstance&, int control)> padControlValue;
        /** The uid of the edited curve's op that carries the pad slot's instance; none when no op does. */
        std::function<std::optional<int> (slot::Slot::Id, const slot::AlgoInstance&)> padInstanceUid;
        /** Sets a control of an algorithm on the edited curve. */
        std::function<void (const char* algoId, int control, float value)> setCurveAlgoControl;
        /** Repaints the XY control of an algorithm host. */
        std::function<void (int host)> repaintPad;
    };

    explicit KeyRouter (Wiring wiring);
    ~KeyRouter() override;

    /** The editor's keyPressed: the tour's keys, Escape, F1, the arrows and Tab, Delete, and
        Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y. */
    bool keyPressed (const juce::KeyPress& key);
    /** Some pop-up, pad pop-up, full-size view or call-out box that Escape closes is open. */
    bool anyTransientOpen() const;
    /** Closes every open pop-up and transient view at once (what Escape does). */
    void closeTransientSurfaces();
    /** Arrow keys and Tab: (handled, result); other keys are not handled. */
    std::pair<bool, bool> handleNavigationKey (const juce::KeyPress& key);
    /** The EQ node pop-out has a node open. */
    bool eqPopoutActive() const noexcept;
    /** Cancels an interaction with the pop-out's node, as its own Escape does. */
    void dismissEqPopout();
    /** Hides the morph and frame-grid pads and closes the mini grid. */
    void hidePads();

    /** Steps the key target: an XY control by its own nudge, a slider by a hundredth of its travel
        (dy +1 up); false for any other target. */
    bool nudgeKeyTarget (int dx, int dy, bool fine);
    /** The key target a press on origin chooses: origin's enabled slider or XY control, the docked
        control for the glyphs that open pads on it, the current target inside a text editor, else
        none. */
    juce::Component* keyTargetFor (juce::Component* origin) const override;
    void setKeyTarget (juce::Component* target) override;
    juce::Component* getKeyTarget() const noexcept { return keyTarget.getComponent(); }
    /** Rings the key target, or drops it and hides the ring when it is gone or hidden. */
    void updateKeyRing();
    juce::Component& getKeyRing() noexcept { return keyRing; }
    /** Chooses the key target on every press; the editor listens with it to itself and its children. */
    juce::MouseListener& getKeyTracker() noexcept { return keyTracker; }

    /** "Wheel", "Alt-wheel", "Ctrl-wheel" for kinds 0-2 (clamped). */
    static juce::String wheelKindName (int kind);
    /** The binding menu of one control of an algorithm instance placed on a pad slot. */
    void showWheelMenu (slot::Slot::Id id, int instance, int control);
    /** Binds the wheel of a kind (0-2) to the control, or unbinds it when it already is. */
    void setWheelBinding (slot::Slot::Id id, int kind, int instance, int control);
    /** Steps the control bound to the wheel of a kind by one notch; false when not consumed. */
    bool applyWheelStep (slot::Slot::Id id, int kind, float wheelDelta);
    /** A pad routing (0-3 or 6) of the shown stage as stored; none for other ids. */
    std::optional<slot::Slot> storedPadSlot (slot::Slot::Id id);
    /** Stores a pad routing on the edited stage and its pad-linked stages as one named step. */
    void storePadSlot (const slot::Slot& entry, const juce::String& undoName);

private:
    bool deleteKeyPressed (const juce::KeyPress& key);
    bool opensPadOnDock (const juce::Component& component) const noexcept;

    Wiring wiring;
    juce::Component::SafePointer<juce::Component> keyTarget;
    KeyTracker keyTracker{ *this };
    KeyRing keyRing;

    JUCE_DECLARE_NON_COPYABLE (KeyRouter)
};

} // namespace shaper::ui
