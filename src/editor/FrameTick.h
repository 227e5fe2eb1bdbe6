#pragma once

#include "editor/EditorState.h"
#include "editor/FrameTickState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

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
class BipolarGlyph;
class CentreClipBands;
class CompGlyph;
class CurveEditor;
class CurveMotionClient;
class CurvePanel;
class DialogHost;
class DockBroker;
class EqPanel;
class FrameGridEditor;
class GlobalStrip;
class KeyRouter;
class MiniGrid;
class OverlayLayer;
class PadPanel;
class ResetCluster;
class ScopeEye;
class ScopePanel;
class SkinBackground;
class StageOverview;
class SpectrumOverlay;
class StagePanel;
class TameGlyph;

// The per-frame pump: once a render-clock frame, calls each panel's tick and the few steps that
// join several views, always in the same order, and keeps what one frame remembers for the next.
// Not a component: the editor owns it and hands it the panels and views it drives; message thread only.
class FrameTick final
{
public:
    /** The panels and the editor's views the frame drives, and the few editor actions it asks for. */
    struct Wiring
    {
        ShaperAudioProcessor& processor;
        EditorState& state;
        ScopePanel& scopes;
        EqPanel& eq;
        CurvePanel& curve;
        PadPanel& pads;
        StagePanel& stage;
        GlobalStrip& levels;
        OverlayLayer& overlays;
        KeyRouter& keys;
        DialogHost& dialogs;
        /** The editor's content: the pointer's coordinates and the children whose held repaints go out. */
        juce::Component& content;
        CurveEditor& curveEditor;
        CurveMotionClient& curveMotion;
        zemra::DualXYControl& dockedControl;
        DockBroker& dockBroker;
        SpectrumOverlay& spectrumOverlay;
        std::array<zemra::DualXYControl, 4>& warpPads;
        juce::Component& morphPad;
        juce::Component& gridPad;
        MiniGrid& miniGrid;
        StageOverview& stageOverview;
        ScopeEye& scopeEye;
        ResetCluster& resetCluster;
        TameGlyph& tameGlyph;
        BipolarGlyph& bipolarGlyph;
        CompGlyph& compGlyph;
        CentreClipBands& centreClipBands;
        juce::Slider& smoothKnob;
        juce::Component& overSlopeSlider;
        SkinBackground& skinBackground;
        /** The input and output detail sections' controls and captions, dimmed while the section is off. */
        std::array<juce::Component*, 6> inDetailControls;
        std::array<juce::Component*, 6> outDetailControls;
        juce::Component& dcBlockButton;
        /** The raw "smoothSync", "inDpOn" and "outDpOn" values; null when absent. */
        const std::atomic<float>* smoothSync = nullptr;
        const std::atomic<float>* inDetailOn = nullptr;
        const std::atomic<float>* outDetailOn = nullptr;
        /** The wavetable editor overlay, null before it is made. */
        std::function<FrameGridEditor*()> frameGridEditor;
        std::function<void (bool)> setOverviewPinned;
        /** Previews a stage without selecting it; -1 ends the preview. */
        std::function<void (int)> peekStage;
        /** Undo and redo follow the history. */
        std::function<void()> refreshUndoButtons;
        /** The glide time the smoothing knob gives, in seconds. */
        std::function<float()> glideSeconds;
    };

    /** Made before the views that share its state; connected once the editor's members exist. */
    FrameTick() = default;
    /** Hands over what the frames drive; once, before the first frame. */
    void connect (Wiring frameWiring);

    /** One frame: dtMs since the previous one, at nowMs on the high-resolution millisecond counter. */
    void run (double dtMs, double nowMs);

    /** The curves the processor publishes now are taken as seen: they start no curve motion. */
    void takeCurvesAsSeen() noexcept;
    /** As takeCurvesAsSeen, and as if their publication came at publishedMs. */
    void takeCurvesAsSeen (double publishedMs) noexcept;

    const FrameTickState& getTickState() const noexcept { return tickState; }
    /** What the frame remembers, for the views that read or reset part of it (the TAME glyph's
        modifier face, the scroll scope's tempo). */
    FrameTickState& sharedTickState() noexcept { return tickState; }

private:
    struct Frame
    {
        double dtMs = 0.0;
        double nowMs = 0.0;
        juce::ModifierKeys mods;
        bool escape = false;
        int shownStage = -1;
    };

    void staleFramesAndKeyRing();
    void curveMotionBoost (const Frame& frame);
    void motionInFlight();
    void fullAreaPopup();
    void frameGridEditor (const Frame& frame);
    void fullScopeMode (const Frame& frame);
    void startupNoticeAndFocus();
    void popups (const Frame& frame);
    void stageOverview (const Frame& frame);
    void overviewPeek();
    void escapeWithPads (const Frame& frame);
    void scopeEyeBlink (const Frame& frame);
    void headerButtons();
    void curveUsage (const Frame& frame);
    void analysisFeed();
    void layerBInUse();
    void spectrumOverlayRepaint (const Frame& frame);
    void smoothSyncText();
    void modifierDisplay (const Frame& frame);
    void segmentBendFace (const Frame& frame);
    void levelMeters (const Frame& frame);
    void overSlope();
    void glideDot (const Frame& frame);
    void clipDisplays (const Frame& frame);
    void detailSections();
    void shapeGlyphs();
    void morphPad();
    void editRevision();
    void curveView();
    void flushHeldRepaints();
    bool curveHeld() const;

    std::optional<Wiring> wiring;
    FrameTickState tickState;
    std::uint32_t lastPublicationCount = 0;
    double lastPublicationMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FrameTick)
};

} // namespace shaper::ui
