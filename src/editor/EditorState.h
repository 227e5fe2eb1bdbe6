#pragma once

#include <vector>

namespace shaper::ui
{

// What the editor has selected and how its views are set: the edited, peeked and shown stage, the
// edit layer, the EQ view, the selected pad, the scope area's modes and looks and the stage
// overview's showing. Plain values behind setters that tell the listeners of the value's aspect when
// it really changes; no caches and no gesture state. Owned by the editor; message thread only.
class EditorState
{
public:
    /** The groups changes are told in; one setter call that changes a value tells its aspect once. */
    enum class Aspect
    {
        stage,     // the edited, peeked and shown stage, the shown layer and the peek
        layer,     // the edit layer and whether some stage splits its layers
        eqView,    // the pre-EQ view, the overlay band, the target kept over a peek, the dB range
        pad,       // the selected warp pad
        scopeMode, // scope mode, spectrum front, full scope, scope only, waterfall, the modes kept
        scopeLook, // the type mix, the scroll scope's crossfade, line width and window
        overview   // the stage overview hovered and shown
    };

    /** Told after a value of an aspect changed, on the message thread, from inside the setter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void editorStateChanged (Aspect aspect) = 0;
    };

    /** The stage an editor edits until a restored view names another: c2r2. */
    static int defaultEditedStage() noexcept;
    /** The edited and the shown stage start at initialEditedStage. */
    explicit EditorState (int initialEditedStage) noexcept;

    /** A listener added twice is told once; one removed while others are told is not told again. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Stage: the stage being edited, the stage a peek previews (-1 none), whether the curve editor
    // shows a peek, and the stage layer the curve editor was last pointed at.
    int editedStage() const noexcept { return edited; }
    void setEditedStage (int stage);
    int peekedStage() const noexcept { return peeked; }
    void setPeekedStage (int stage);
    /** The peeked stage while a peek lasts, else the edited one. */
    int peekedOrEditedStage() const noexcept { return peeked >= 0 ? peeked : edited; }
    bool peeking() const noexcept { return peekShown; }
    void setPeeking (bool on);
    int shownStage() const noexcept { return shown; }
    bool shownLayerB() const noexcept { return shownB; }
    /** Both at once, told once. */
    void setShownStageLayer (int stage, bool layerB);

    // Layer: layer B is edited (only while some stage splits its layers), and whether one does.
    bool editLayerB() const noexcept { return editB; }
    void setEditLayerB (bool on);
    bool layersSplit() const noexcept { return split; }
    void setLayersSplit (bool on);

    // EQ view: a stage's pre EQ shown instead of its main EQ, the overlay's highlighted band (-1
    // none), the overlay target and pre flag in force when the running peek began, and the overlay's
    // dB range handed over by the previous editor (0: its own).
    bool preSideShown() const noexcept { return preShown; }
    void setPreSideShown (bool on);
    int overlayBand() const noexcept { return band; }
    void setOverlayBand (int bandIndex);
    int peekKeptTarget() const noexcept { return keptTarget; }
    void setPeekKeptTarget (int target);
    bool peekKeptPre() const noexcept { return keptPre; }
    void setPeekKeptPre (bool on);
    float eqDisplayRange() const noexcept { return eqRangeDb; }
    void setEqDisplayRange (float rangeDb);

    // Pad: the warp pad (0-3) the pad strip's part actions go to.
    int selectedPad() const noexcept { return pad; }
    /** Clamped to 0-3. */
    void setSelectedPad (int padIndex);

    // Scope mode: the scroll scope's height mode (0, 1, 2 large), the spectrum in its front place,
    // the full-size scope view, SCOPE ONLY within it, the waterfall, and the mode and front place
    // the full-size view gives back when it closes.
    int scopeMode() const noexcept { return mode; }
    void setScopeMode (int scopeModeIndex);
    bool spectrumFront() const noexcept { return front; }
    void setSpectrumFront (bool on);
    bool fullScope() const noexcept { return full; }
    void setFullScope (bool on);
    bool scopeOnly() const noexcept { return only; }
    void setScopeOnly (bool on);
    bool waterfall() const noexcept { return history; }
    void setWaterfall (bool on);
    int savedScopeMode() const noexcept { return keptMode; }
    void setSavedScopeMode (int scopeModeIndex);
    bool savedSpectrumFront() const noexcept { return keptFront; }
    void setSavedSpectrumFront (bool on);

    // Scope look: the oscilloscope-to-vectorscope mix 0..1, the scroll scope's trace crossfade and
    // line width, its window in milliseconds and whether that window is free of the host tempo.
    float typeMix() const noexcept { return mix; }
    void setTypeMix (float mixAmount);
    float scrollTraceCrossfade() const noexcept { return crossfade; }
    void setScrollTraceCrossfade (float crossfadeAmount);
    float scrollLineWidth() const noexcept { return lineWidthPx; }
    void setScrollLineWidth (float widthPx);
    float scrollWindowMs() const noexcept { return windowMs; }
    void setScrollWindowMs (float ms);
    bool freeWindow() const noexcept { return windowFree; }
    void setFreeWindow (bool free);

    // Overview: a glyph drag shows the stage overview (hovered), and whether it is shown.
    bool overviewHovered() const noexcept { return hovered; }
    void setOverviewHovered (bool on);
    bool overviewShown() const noexcept { return overviewOn; }
    void setOverviewShown (bool on);

private:
    template <typename Value>
    void assign (Value& field, Value value, Aspect aspect);
    void tell (Aspect aspect);

    int edited;
    int peeked = -1;
    bool peekShown = false;
    int shown;
    bool shownB = false;

    bool editB = false;
    bool split = false;

    bool preShown = false;
    int band = -1;
    int keptTarget = -1;
    bool keptPre = false;
    float eqRangeDb = 0.0f;

    int pad = 0;

    int mode = 0;
    bool front = false;
    bool full = false;
    bool only = false;
    bool history = false;
    int keptMode = 0;
    bool keptFront = false;

    float mix = 0.0f;
    // The scroll scope's reset values, so a first open and RESET show the same scope.
    float crossfade = 0.35f;
    float lineWidthPx = 1.0f;
    float windowMs = 150.0f;
    bool windowFree = false;

    bool hovered = false;
    bool overviewOn = false;

    std::vector<Listener*> listeners;
};

} // namespace shaper::ui
