#pragma once

#include "chain/NodeKit.h"
#include "editor/CursorLock.h"
#include "scope/RenderClock.h"
#include "ui/skin/Palette.h"
#include "zemra/DragVelocity.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace shaper::model
{
class CurveModel;
}

namespace shaper::ui
{

// The curve editor of the edited stage layer: the zoomable, pannable view of one curve model, the hit
// tests that find a node, a segment or the background under the pointer, the gestures that edit the
// model, the node and segment menus and the face it shows to the docked XY control. Owned by the
// editor, which points it at a model, sets its callbacks and attaches it to the render clock.
// Message thread only; every read or change of the model runs inside `modelScope`, which the editor
// sets to its edit lock, because the model is also written offline by the rendering thread and by
// host restores.
class CurveEditor final : public juce::Component,
                          public juce::TooltipClient,
                          public juce::Timer,
                          public scope::kit::RenderClock::Client
{
public:
    // Ends a wheel gesture 450 ms after its last notch.
    class WheelUndoCoalescer final : public juce::Timer
    {
    public:
        static constexpr int intervalMs = 450;

        explicit WheelUndoCoalescer (CurveEditor& owner) noexcept
            : editor (&owner)
        {
        }
        /** Starts the wait again from now. */
        void restart() { startTimer (intervalMs); }
        void timerCallback() override;

    private:
        CurveEditor* editor;
    };

    // Turns the low-detail layer of painting off once the pointer has settled.
    class LodSettleTimer final : public juce::Timer
    {
    public:
        static constexpr int intervalMs = 120;

        explicit LodSettleTimer (CurveEditor& owner) noexcept
            : editor (&owner)
        {
        }
        void timerCallback() override;

    private:
        CurveEditor* editor;
    };

    // Watches presses outside the editor while a drawn stroke is refined.
    class DrawOutsidePress final : public juce::MouseListener
    {
    public:
        explicit DrawOutsidePress (CurveEditor& owner) noexcept
            : editor (&owner)
        {
        }
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        CurveEditor* editor;
    };

    // The stroke record of the draw mode.
    struct DrawStroke;

    // A segment's shape as the docked control shows it: bend and fold, and whether it rises.
    struct SegmentRecipe
    {
        float bendS = 0.0f;
        float bendEL = 0.0f;
        float foldShape = 0.0f;
        float foldCount = 0.0f;
        bool rising = true;
    };

    // What a node menu remembers between opening and choosing: the node by uid and the model it
    // belongs to, so a curve changed meanwhile (a restore, a lane moving nodes) is never acted on.
    struct NodeMenuTarget
    {
        const model::CurveModel* curve = nullptr;
        std::uint32_t uid = 0;
        int index = -1;
        bool multiple = false;
        bool anyUnlinked = false;
        bool anyUnlocked = false;
    };

    // What a segment menu remembers: the segment, the uid of its left node, its model, where the
    // press was on screen and whether Alt was held.
    struct SegmentMenuTarget
    {
        const model::CurveModel* curve = nullptr;
        int segment = -1;
        std::uint32_t uid = 0;
        juce::Point<int> screenPosition;
        bool altHeld = false;
    };

    // Everything the cached layer picture depends on, compared field by field with exact equality
    // (floats included); the default key matches no built layer.
    struct LayerKey
    {
        int width = -1;
        int height = -1;
        float scale = 0.0f;
        float symmetry = 0.0f;
        float mix = 0.0f;
        bool veiled = false;
        float groundAlpha = 0.0f;
        float sync = 0.0f;
        unsigned revision = 0;
        const model::CurveModel* curve = nullptr;
        const model::CurveModel* otherLayer = nullptr;
        juce::uint32 paletteHash = 0;
        float zoom = 0.0f;
        float centreX = 0.0f;
        float centreY = 0.0f;
        unsigned tuneGeneration = 0;
        float transition = 0.0f;
        std::uint64_t values = 0; // the control values of the shown curve's and the other layer's ops

        bool operator== (const LayerKey& other) const noexcept;
        bool operator!= (const LayerKey& other) const noexcept { return !(*this == other); }
    };

    // Which axis a two-axis gesture is locked to while Shift holds it.
    enum AxisLock
    {
        lockFree = 0,
        lockWaiting = 1,
        lockHorizontal = 2,
        lockVertical = 3
    };

    // The view as callers read it: the shown zoom and centre, where an animation is heading, and
    // whether the home view of the current domain is shown.
    struct ViewState
    {
        float zoom = 1.0f;
        float centreX = 0.5f;
        float centreY = 0.5f;
        float targetZoom = 1.0f;
        float targetCentreX = 0.5f;
        float targetCentreY = 0.5f;
        bool atHome = true;
        bool animating = false;
        bool mirroredDomain = true;
    };

    struct NodeHit
    {
        int node = -1;
        bool atDisplayedPosition = true;
    };

    explicit CurveEditor (model::CurveModel& curve);
    ~CurveEditor() override;

    //==============================================================================================
    // Model and the scope every model access runs in

    /** Runs body inside `modelScope`, or directly when none is set. */
    template <typename Body>
    void inModelScope (Body&& body)
    {
        if (modelScope)
            modelScope (std::forward<Body> (body));
        else
            body();
    }

    model::CurveModel* curveModel() const noexcept { return model; }
    void setModel (model::CurveModel* curve);
    /** The edited stage's other layer, drawn as a ghost (nullptr: none), and whether nodes may be
        linked to it. */
    void setOtherLayer (model::CurveModel* curve, bool canLink) noexcept;
    /** A model object is about to be freed (stage copy, swap, delete): wherever old is shown, kept
        for a peek or used as a ghost, the replacement takes its place (peekReplacement is shown
        while peeking) or the reference is dropped, so nothing here points at freed memory. */
    void replaceModel (model::CurveModel* old, model::CurveModel* peekReplacement, model::CurveModel* replacement);

    /** The drag feel of the segment pad: lent by the editor to the docked control and the curve's
        dock claim, and read by the segment drag on the curve, so both feel the same. */
    zemra::DualXYConfig& dragConfig() noexcept { return segmentPad.options().ownConfig; }
    zemra::DualXYControl& getSegmentPad() noexcept { return segmentPad; }

    /** Registers with the clock, which then drives the animation instead of the own timer. */
    void attachClock (scope::kit::RenderClock& newClock);

    //==============================================================================================
    // Look: what the editor hands down from the skin and the surrounding views. The caller repaints
    // after a palette or opacity change; the panel and level setters repaint on their own.

    const skin::Palette& getPalette() const noexcept { return palette; }
    void setPalette (const skin::Palette& newPalette);
    /** A skin plate draws the panel: the own ground, grain and fill are left out. */
    void setPanelFromSkin (bool fromSkin);
    /** The fade of the whole drawing (0 hides it), e.g. under a shown pad. */
    void setOpacity (float newOpacity);
    /** Set while the edited stage's symmetry warp is full after a curve reset returned it there. */
    void setSymmetryMark (bool shown) noexcept { symmetryMark = shown; }
    /** Set by the editor while Alt makes the pads over the curve see-through. */
    void setPadsSeeThrough (bool seeThrough) noexcept { padsSeeThrough = seeThrough; }
    /** The input density behind the heat strokes has moved on: they are drawn afresh next paint. */
    void markHeatStale() noexcept { heatStale = true; }
    /** The drive level shown as a trail along the curve (0..1); changes under a step are skipped. */
    void setLevelMarker (float level);
    /** Aims the smoothed marker at a new target (clamped to 0..1) and starts it moving, unless it
        is already moving or the target is where the marker is. */
    void aimMarker (float target);

    //==============================================================================================
    // View and maps

    juce::Point<float> screenToCurve (juce::Point<float> p);
    juce::Point<float> curveToScreen (float x, float y);
    ViewState getView() const noexcept;

    void zoomAtCentre (float factor);
    void setView (float newZoom, float newCentreX, float newCentreY);
    void resetView();
    void syncDomainView();
    void setMirroredDomain (bool mirrored) noexcept { mirroredDomain = mirrored; }

    //==============================================================================================
    // Hit tests, selection and peeks

    NodeHit nodeAt (juce::Point<float> p);
    int segmentAt (juce::Point<float> p);

    const std::vector<int>& getSelection() const noexcept { return selection; }
    void setSelection (std::vector<int> nodes);

    bool isPeeking() const noexcept { return peek.active; }
    void endPeek();
    /** Shows another stage's curve (and its other layer, or none) without editing it: the own model,
        other layer, selection and current segment are kept for `endPeek` on the first call of a
        peek; a drawing session ends first, so nothing of it reaches the previewed curve. */
    void showPeek (model::CurveModel* curve, model::CurveModel* other);

    //==============================================================================================
    // Display sampling

    float displayedValueAt (float u) const;
    float displayedNodeX (int node) const;
    void setDisplayMix (float mix);

    //==============================================================================================
    // Docked node and segments: the face shown to the docked XY control and the segment slots

    // The active node as the docked XY control shows and edits it, followed by uid so that index
    // moves keep it: its shaping values, and its position in the pad's square (the whole
    // component). Part of the curve editor, reached through `dockedNode()`; message thread, and
    // every access runs inside `modelScope`. Edits of a peeked curve are ignored.
    class DockedNode
    {
    public:
        /** The node's index, -1 without an active node. */
        int index() const;
        bool isEnd() const;
        void beginGesture();
        void endGesture();
        float tilt();
        void setTilt (float tilt);
        int bypass();
        void setBypass (int mode);
        std::pair<float, float> skewSqueeze();
        void setSkewSqueeze (float skew, float squeeze);
        std::pair<float, float> hardnessSmooth();
        void setHardnessSmooth (float hardness, float smooth);
        std::pair<float, float> padPosition();
        void moveFromPad (float px, float py);

    private:
        friend class CurveEditor;
        explicit DockedNode (CurveEditor& owner) noexcept
            : editor (owner)
        {
        }

        CurveEditor& editor;

        JUCE_DECLARE_NON_COPYABLE (DockedNode)
    };

    DockedNode& dockedNode() noexcept { return docked; }
    const DockedNode& dockedNode() const noexcept { return docked; }

    int getCurrentSegment() const noexcept { return currentSegment; }
    void publishSegment (int segment);
    void setSegmentBend (int segment, float bendS, float bendEL, bool publish);
    void setSegmentFold (int segment, float shape, float count, bool publish);
    void setSegmentNodeTaperAt (int segment, float taper);
    void setSegmentHeightTaperAt (int segment, float taper, float height);
    float currentSegmentNodeTaper();
    std::pair<float, float> currentSegmentTaperHeight();
    void notifySegmentTouched (int segment);
    std::vector<int> selectedSegments() const;
    /** An edit made outside the curve editor (the docked control) is complete: counts it, delivers
        the pending node notifications, ends an open segment touch and tells `onExternalEdit`. */
    void noteExternalEdit();

    bool paintSegmentPreview (juce::Graphics& g, juce::Rectangle<float> r, int segment);
    void paintFoldRing (juce::Graphics& g, juce::Point<float> centre, float radius, int segment);

    //==============================================================================================
    // Gestures as the frame tick and the dock see them

    int getDragNode() const noexcept { return nodeDrag.node; }
    int getDragSegment() const noexcept { return segmentDrag.segment; }
    /** Whether the last press landed on the background (it leaves the active node). */
    bool isBackgroundTouched() const noexcept { return backgroundTouched; }

    //==============================================================================================
    // Draw mode: a stroke sketched by hand, fitted with nodes or written into the base table. The
    // event handlers run first in the overrides and report whether they took the event.

    int getDrawState() const noexcept { return drawing.state; }
    bool isDrawMode() const noexcept { return drawing.state != 0; }
    void setDrawMode (bool on);
    void endRefine();
    /** Per-frame work: a slice of the fitter and the expiry of the note. */
    void tickDraw();
    /** The B key as the frame tick polls it (down: without Shift, Ctrl or Alt): a tap toggles
        draw mode, a hold draws one stroke. */
    void pollDrawKey (bool keyDown, bool pointerOver, bool textFocus);

    //==============================================================================================
    // Callbacks, in their order. They are empty until the editor sets them; an empty one is skipped.

    std::function<unsigned()> paintKeySource;
    std::function<float (float centre, float halfWidth)> densitySource;
    std::function<void()> onCurveEdited;
    std::function<void (int segment, float bendS, float bendEL, float foldShape, float foldCount, bool rising)>
        onSegmentPublished;
    std::function<void (juce::Point<int> screenPosition, bool altHeld)> onShapeControls;
    std::function<void (juce::Point<int> screenPosition)> onBackgroundMenu;
    std::function<void()> onActiveNodeChanged;
    std::function<bool()> canEnterDrawMode;
    std::function<void (bool on)> onDrawModeChanged;
    std::function<bool()> canReplaceBaseCurve;
    std::function<void()> onBaseCurveReplaced;
    std::function<int (int node)> unlinkPartner;
    std::function<void (int partnerNode, int linkId)> relinkPartner;
    std::function<void()> onEditFinished;
    std::function<void()> onResetCurve;
    std::function<void (int node)> onNodeGestureBegin;
    std::function<void (int node)> onNodeChanged;
    std::function<void (int segment)> onSegmentTouched;
    std::function<void()> onSegmentGestureEnd;
    std::function<void (int node, bool link)> onLinkToOtherLayer;
    std::function<int (int pool)> slotCount;
    std::function<int (int pool, int index)> slotOf;
    std::function<juce::String (int pool, int slot)> slotName;
    std::function<void (int pool, int index, int slot)> assignSlot;
    std::function<void (int node)> onNodeRemoving;
    std::function<void()> onViewChanged;
    std::function<void()> onExternalEdit;
    std::function<unsigned (const model::CurveModel*, float& seconds)> curveRevision;
    std::function<double()> transitionClock;
    std::function<float()> markerSource;

    // Replaceable clocks and scope: the editor leaves the clocks empty (the system counters); tests
    // set them. `modelScope` runs its body inside the editor's edit lock.
    std::function<juce::uint32()> millisecondClock; // pan timing; empty: the millisecond counter
    std::function<double()> gestureClock;           // drag speed, ms; empty: the high-resolution counter
    std::function<void (const std::function<void()>& body)> modelScope;
    std::function<double()> drawBudgetClock; // the fitter's slice clock, ms; empty: a steady clock

private:
    // The tests drive the steps below and read the state they leave (tests/ui/curve).
    friend struct CurveEditorTestAccess;

    //==============================================================================================
    // JUCE overrides: only the framework and the render clock call these.

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    juce::String getTooltip() override;
    void timerCallback() override;
    void renderClockTick (double elapsedMs) override;
    bool renderClockActive() override;
    void renderClockGone() override;

    //==============================================================================================
    // View and animation

    juce::Point<float> clampedCurvePoint (juce::Point<float> p);
    void zoomAt (juce::Point<float> anchor, float factor);
    /** The shown square in normalised units: left, bottom, side. */
    juce::Rectangle<float> visibleRange();
    float visibleLeft();
    float visibleRight();
    float visibleBottom();
    float visibleTop();
    float zoomPercent() const noexcept { return zoom * 50.0f; }
    void applyView (float newZoom, float newCentreX, float newCentreY);
    void ensureTicking();
    bool animating() const noexcept;
    /** One animation step of the elapsed milliseconds (16 for the own timer). */
    void animationStep (double elapsedMs);
    juce::uint32 nowMilliseconds() const;
    double nowGestureMs() const;
    double nowTransitionSeconds() const;

    //==============================================================================================
    // Hit tests, hover and selection

    int segmentUnderX (juce::Point<float> p);
    void setActiveNode (int node);
    bool isSelected (int node) const noexcept;
    void toggleSelected (int node);

    //==============================================================================================
    // Notifications every edit goes through

    void repaintAndNotify();
    void markNodeChanged (int node);
    void flushNodeNotifications();
    void finishWheelGesture();
    void closeSegmentGesture();

    //==============================================================================================
    // Display sampling

    void updateTransition();
    float blendTransition (float x, float y) const noexcept;
    float displayedCurveAt (float x) const;
    juce::Point<float> displayedPointAt (float x);
    juce::Point<float> nodeDisplayPoint (int node);
    void ensureNodeShape();

    //==============================================================================================
    // Segments

    void wireSegmentPad();
    SegmentRecipe segmentRecipe (int segment);
    void convertLegacySegment (int segment);
    void copySegmentRecipe (int from, int to);

    //==============================================================================================
    // Painting of the cached layer

    LayerKey currentLayerKey (float scale);
    /** A hash of the op control values of the shown curve and of the other layer: pad and TAME
        edits change the drawn curve without a new publication. */
    std::uint64_t curveValuesHash() const noexcept;
    /** Whether the drawn layer shows the current values (false before the first paint). */
    bool layerShowsCurrentValues() const noexcept;
    /** The first control of the curve's "warp.sync" op, 1 without one or without a curve. */
    float syncControl() const noexcept;
    juce::Colour groundColour() const noexcept;
    juce::Colour coolTint() const noexcept;
    juce::Colour darkColour() const noexcept;
    juce::uint32 paletteHash() const noexcept;
    static juce::Colour heatColour (float density) noexcept;
    /** The 256 x 256 grain dots of the accent pair, made once per pair. */
    static juce::Image makeGrainTile (juce::Colour accent, juce::Colour accent2);
    /** The embedded dark grain tiled under the curve. */
    static juce::Image curveFillTile();
    void paintUnderScope (juce::Graphics& g);
    // The shown square in curve units, as the layer samples it.
    struct LayerRange
    {
        float xLo = 0.0f;
        float xHi = 0.0f;
        float yLo = 0.0f;
        float yHi = 0.0f;
        float span = 0.0f;
    };

    void paintLayer (juce::Graphics& g, bool withoutDetail);
    // Steps of the layer: ground, grid with axis numbers, the other layer's ghost, the samples of
    // the shown curve and the curve itself.
    void paintGround (juce::Graphics& g, float width, float height);
    void strokeCurveLine (juce::Graphics& g, float x0, float y0, float x1, float y1, float thickness);
    void paintGrid (juce::Graphics& g, const LayerRange& range, float width, float height);
    void paintOtherLayer (juce::Graphics& g, const LayerRange& range, int n);
    void sampleShownCurve (const LayerRange& range, int n);
    void paintShownCurve (juce::Graphics& g, const LayerRange& range, int n, bool withoutDetail);
    void runHeatPass (bool layerRebuilt, float scaleX, float scaleY);
    /** Draws the heat strokes along `curvePath`; false when the density is too low to show. */
    bool paintHeatLayer (juce::Graphics& g);
    /** What moves over the cached layer: level trail and markers, transform marks, nodes, box. */
    void paintOverlay (juce::Graphics& g);
    void paintLevelMarker (juce::Graphics& g, float x);
    void paintSmoothedMarker (juce::Graphics& g, float x);
    void paintLevelTrail (juce::Graphics& g, float level);
    void paintTransformMarks (juce::Graphics& g);
    void paintNodes (juce::Graphics& g);

    //==============================================================================================
    // Gestures

    void removeNodes (std::vector<int> nodes);
    void moveDragNode (float x, float y, bool keepOrder);
    void nodeIndexMoved (int from, int to);
    void toggleGravityMode (juce::ModifierKeys modifiers, juce::Point<float> pointer);
    void dragGravity (juce::Point<float> pointer, bool axisLock);
    void dragSkewSqueeze (juce::Point<float> pointer, bool axisLock);
    void nudgeGravity (int node, float delta);
    void nudgeFoldSpan (int segment, float delta);
    juce::String tooltipIdAt (juce::Point<float> pointer);
    // Steps of the press: a right press opens a menu; a left press arms a node, segment or background gesture.
    void pressForMenu (const juce::MouseEvent& event);
    void pressNode (NodeHit hit, juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup);
    void pressGroup (int node);
    void pressSegment (int segment, juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup);
    void pressBackground (juce::Point<float> p, juce::ModifierKeys mods, bool closedPopup);
    void dragNodeTo (juce::Point<float> pointer, bool keepOrder);
    void dragGroup (float dx, float dy, bool keepOrder, float w, float h);
    void clickAction (int kind);
    void straightenSegment (int segment);

    // Segment drag
    static int segmentDragKindFor (juce::ModifierKeys modifiers) noexcept;
    void beginSegmentDrag (int kind, juce::Point<float> pointer);
    void switchSegmentDragKind (juce::ModifierKeys modifiers, juce::Point<float> pointer);
    void applySegmentDrag (juce::Point<float> pointer, juce::ModifierKeys modifiers);

    // Menus
    void showNodeMenu (int node);
    void showSegmentMenu (int segment, juce::Point<int> screenPosition, bool withAlt);
    void buildNodeMenu (juce::PopupMenu& menu, int node);
    void buildSegmentMenu (juce::PopupMenu& menu, int segment);
    void buildHostSlotMenu (juce::PopupMenu& menu, int pool, int index);
    NodeMenuTarget nodeMenuFlags (int node);
    void applyNodeMenuItem (const NodeMenuTarget& target, int id);
    void applySegmentMenuItem (const SegmentMenuTarget& target, int id);
    void toggleShapeTravels (int segment);
    void setNodeBypassMode (int node, int mode);

    //==============================================================================================
    // Draw mode

    bool drawMouseDown (const juce::MouseEvent& event);
    bool drawMouseDrag (const juce::MouseEvent& event);
    bool drawMouseUp (const juce::MouseEvent& event);
    bool drawMouseWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    bool drawKeyPressed (const juce::KeyPress& key);
    void paintDrawOverlay (juce::Graphics& g);
    juce::String drawReadoutText();
    /** The pencil, 48 x 48 pixels drawn at scale 2; made once and shared. */
    static const juce::Image& pencilCursorImage();
    static juce::MouseCursor pencilCursor();
    void removeOutsidePress();
    void addStrokePoint (juce::Point<float> position);
    void finishStroke();
    bool applyStrokeFit (int n, bool linkCheck);
    void afterDrawnCurveChanged();
    bool drawToBaseCurve();
    void leaveBaseCurve();
    void showDrawNote (const juce::String& text);

    //==============================================================================================
    // State, in its order

    // The shown curve between two publications: a blend from the samples it showed before.
    struct Transition
    {
        bool revisionKnown = false;
        bool active = false;
        unsigned lastRevision = 0;
        double startSeconds = 0.0;
        double lastUpdateSeconds = -1.0;
        float lengthSeconds = 0.0f;
        float progress = 1.0f;
        float startSamplesX = 0.0f;
        float startSamplesSpan = 0.0f;
        std::vector<float> startSamples;
    };

    // What is set aside while another stage's curve is previewed.
    struct Peek
    {
        bool active = false;
        model::CurveModel* curve = nullptr;
        model::CurveModel* otherLayer = nullptr;
        std::vector<int> selection;
        int segment = 0;
    };

    // The view's pan: the gesture and the glide it leaves.
    struct Pan
    {
        float glideX = 0.0f;
        float glideY = 0.0f;
        bool glideRunning = false;
        float velocityX = 0.0f;
        float velocityY = 0.0f;
        juce::uint32 lastMs = 0;
        bool active = false;
        float lastX = 0.0f;
        float lastY = 0.0f;
    };

    // The node gesture: the dragged node or group and how it moves.
    struct GroupAnchor
    {
        std::uint32_t uid = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    struct NodeDrag
    {
        int node = -1;
        bool viaDisplay = true;
        int notifyOnRelease = -1;
        bool group = false;
        std::vector<int> groupMembers;
        std::vector<GroupAnchor> groupAnchors;
        float groupOffsetX = 0.0f;
        float groupOffsetY = 0.0f;
        bool altHeld = false;
        bool relativeMove = false;
        float relativeAnchorX = 0.0f;
        float relativeAnchorY = 0.0f;
        float relativeNodeX = 0.0f;
        float relativeNodeY = 0.0f;
    };

    // The press: where it was, the pointer since, its speed and the click it armed.
    struct Press
    {
        float lastPointerX = 0.0f;
        float lastPointerY = 0.0f;
        zemra::DragVelocity speed;
        int kind = 0; // 0 none, 1 node click, 2 segment click, 3 background click, 4 Shift segment click
        int node = -1;
        int segment = -1;
        float x = 0.0f;
        float y = 0.0f;
        bool movedPastThreshold = false;
    };

    // Shaping an inner node (tilt, skew and squeeze, gravity) or tilting an end node.
    struct Shaping
    {
        bool gravityMode = false;
        bool tiltDrag = false;
        float tiltAnchorX = 0.0f;
        float tiltAnchorY = 0.0f;
        float tiltAnchor = 0.5f;
        bool endTilt = false;
        float endTiltAnchorX = 0.0f;
        float endTiltAnchor = 0.5f;
        bool skewSqueezeMode = false;
        float skewAnchorX = 0.0f;
        float skewAnchorY = 0.0f;
        float skewAnchorSkew = 0.5f;
        float skewAnchorSqueeze = 0.5f;
        int skewLock = lockFree;
        float skewLockX = 0.0f;
        float skewLockY = 0.0f;
        float skewLockSkew = 0.5f;
        float skewLockSqueeze = 0.5f;
        float gravityAnchorX = 0.0f;
        float gravityAnchorY = 0.0f;
        float gravityAnchorSmooth = 0.5f;
        float gravityAnchorHardness = 0.5f;
        int gravityLock = lockFree;
        float gravityLockX = 0.0f;
        float gravityLockY = 0.0f;
        float gravityLockSmooth = 0.5f;
        float gravityLockHardness = 0.5f;
    };

    // The segment gesture: a drag, a wheel fold or a docked touch of one segment.
    struct SegmentDrag
    {
        bool gestureOpen = false;
        int segment = -1;
        int wheelFoldSegment = -1;
        bool reanchor = false;
        int kind = 0; // 0 none, 1 bend, 2 fold, 3 fold height and taper
        int lock = lockFree;
        float anchorX = 0.0f;
        float anchorY = 0.0f;
        float anchorA = 0.0f;
        float anchorB = 0.0f;
        float lockX = 0.0f;
        float lockY = 0.0f;
        float lockA = 0.0f;
        float lockB = 0.0f;
    };

    // The box selection: the selection it adds to and the dragged rectangle.
    struct BoxSelect
    {
        std::vector<int> base;
        bool active = false;
        float anchorX = 0.0f;
        float anchorY = 0.0f;
        juce::Rectangle<float> rect;
    };

    // The draw mode's session: the stroke, the B key and the note shown under the readout.
    struct Drawing
    {
        int state = 0;
        std::unique_ptr<DrawStroke> stroke;
        std::unique_ptr<DrawOutsidePress> outsidePress;
        bool exitAfterStroke = false;
        bool keyDown = false;
        bool keyArmed = false;
        bool keyEntered = false;
        double keyTimeMs = 0.0;
        juce::String note;
        juce::uint32 noteUntilMs = 0;
    };

    juce::Path curvePath;
    juce::Image heatImage;
    bool heatStale = true;
    bool heatShown = false;
    std::vector<juce::Point<float>> levelTrail;
    int drawNodeBudget = 16;
    bool symmetryMark = false;
    WheelUndoCoalescer wheelCoalescer{ *this };
    std::vector<int> pendingNodeNotifications;
    std::vector<int> touchedSegments;
    unsigned externalEditCount = 0;

    Transition transition;
    float sampleStart = 0.0f;
    float sampleSpan = 0.0f;

    skin::Palette palette;
    model::CurveModel* model = nullptr;
    model::CurveModel* otherLayer = nullptr;
    Peek peek;
    bool linkAvailable = false;
    bool overviewShown = false;
    bool padsSeeThrough = false;
    float levelMarker = 0.0f;
    float marker = 0.0f;
    float markerTarget = 0.0f;
    bool markerMoving = false;
    float displayMix = 1.0f;
    bool panelFromSkin = false;
    bool veiled = false;
    float groundAlpha = 0.68f;
    float opacity = 1.0f;
    std::vector<float> shownValues;
    std::vector<float> sampleValues;
    std::vector<juce::Point<float>> samplePoints;
    std::vector<float> previewValues; // the segment preview's samples, kept to reuse the storage
    LodSettleTimer lodSettleTimer{ *this };
    bool lowDetail = false;
    juce::uint32 lastLayerTime = 0;
    juce::Image layerImage;
    LayerKey layerKey;
    juce::Rectangle<float> labelBounds;
    scope::kit::RenderClock* renderClock = nullptr;

    // View
    float targetViewZoom = 1.0f;
    float targetViewCentreX = 0.5f;
    float targetViewCentreY = 0.5f;
    bool viewAnimating = false;
    Pan pan;
    bool backgroundTouched = false;
    float zoom = 1.0f;
    float centreX = 0.5f;
    float centreY = 0.5f;
    bool atHome = true;
    int lastDomain = -1;
    bool mirroredDomain = true;

    // Gestures
    NodeDrag nodeDrag;
    SegmentDrag segmentDrag;
    CursorLock cursorLock;
    zemra::DualXYControl segmentPad;
    int padSegment = -1;
    int currentSegment = 0;
    Press press;
    int activeNodeUid = 0;
    bool dockedGestureOpen = false;
    DockedNode docked{ *this };
    Shaping shaping;
    std::vector<int> selection; // sorted, no duplicates
    BoxSelect boxSelect;

    int hoveredNode = -1;
    bool hoveredAtDisplay = true;
    int hoveredSegment = -1;
    nodekit::ShapeRegistry nodeShapes;
    std::int16_t shapeId = -1;

    Drawing drawing;

    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};

} // namespace shaper::ui
