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
    // View and maps

    juce::Point<float> screenToCurve (juce::Point<float> p);
    juce::Point<float> curveToScreen (float x, float y);
    juce::Point<float> clampedCurvePoint (juce::Point<float> p);
    /** The shown square in normalised units: left, bottom, side. */
    juce::Rectangle<float> visibleRange();
    float visibleLeft();
    float visibleRight();
    float visibleBottom();
    float visibleTop();
    float zoomPercent() const noexcept { return zoom * 50.0f; }

    void zoomAt (juce::Point<float> anchor, float factor);
    void zoomAtCentre (float factor);
    void setView (float newZoom, float newCentreX, float newCentreY);
    void resetView();
    void syncDomainView();

    float viewZoom() const noexcept { return zoom; }
    float viewCentreX() const noexcept { return centreX; }
    float viewCentreY() const noexcept { return centreY; }
    float targetZoom() const noexcept { return targetViewZoom; }
    float targetCentreX() const noexcept { return targetViewCentreX; }
    float targetCentreY() const noexcept { return targetViewCentreY; }
    bool isAtHome() const noexcept { return atHome; }
    bool isViewAnimating() const noexcept { return viewAnimating; }
    bool isPanGliding() const noexcept { return panGlideRunning; }
    void setMirroredDomain (bool mirrored) noexcept { mirroredDomain = mirrored; }
    bool isMirroredDomain() const noexcept { return mirroredDomain; }
    /** Aims the smoothed marker at a new target (clamped to 0..1) and starts it moving, unless it
        is already moving or the target is where the marker is. */
    void aimMarker (float target);

    /** One animation step of the elapsed milliseconds (16 for the own timer). */
    void animationStep (double elapsedMs);

    //==============================================================================================
    // Hit tests and hover

    struct NodeHit
    {
        int node = -1;
        bool atDisplayedPosition = true;
    };

    NodeHit nodeAt (juce::Point<float> p);
    int segmentAt (juce::Point<float> p);
    int segmentUnderX (juce::Point<float> p);
    int hoverNode() const noexcept { return hoveredNode; }
    int hoverSegment() const noexcept { return hoveredSegment; }
    bool hoverAtDisplayedPosition() const noexcept { return hoveredAtDisplay; }

    //==============================================================================================
    // Notifications every edit goes through

    void repaintAndNotify();
    void markNodeChanged (int node);
    void flushNodeNotifications();
    void finishWheelGesture();
    void closeSegmentGesture();
    /** An edit made outside the curve editor (the docked control) is complete: counts it, delivers
        the pending node notifications, ends an open segment touch and tells `onExternalEdit`. */
    void noteExternalEdit();
    /** Edits noted by `noteExternalEdit` since construction. */
    unsigned getExternalEditCount() const noexcept { return externalEditCount; }
    void setActiveNode (int node);

    //==============================================================================================
    // Display sampling

    void updateTransition();
    float blendTransition (float x, float y) const noexcept;
    float displayedCurveAt (float x) const;
    float displayedValueAt (float u) const;
    juce::Point<float> displayedPointAt (float x);
    juce::Point<float> nodeDisplayPoint (int node);
    float displayedNodeX (int node) const;
    void ensureNodeShape();
    void setDisplayMix (float mix);
    float getDisplayMix() const noexcept { return displayMix; }
    bool isTransitionActive() const noexcept { return transitionActive; }
    float getTransitionProgress() const noexcept { return transitionProgress; }
    std::int16_t nodeShapeId() const noexcept { return shapeId; }

    //==============================================================================================
    // Docked node

    int activeNodeIndex() const;
    bool activeNodeIsEnd() const;
    int getActiveNodeUid() const noexcept { return activeNodeUid; }
    void beginDockedNodeGesture();
    void endDockedNodeGesture();
    bool isDockedGestureOpen() const noexcept { return dockedGestureOpen; }
    float dockedNodeTilt();
    void setDockedNodeTilt (float tilt);
    int dockedNodeBypass();
    void setDockedNodeBypass (int mode);
    std::pair<float, float> dockedNodeSkewSqueeze();
    void setDockedNodeSkewSqueeze (float skew, float squeeze);
    std::pair<float, float> dockedNodeHardnessSmooth();
    void setDockedNodeHardnessSmooth (float hardness, float smooth);
    std::pair<float, float> dockedNodePadPosition();
    void moveDockedNodeFromPad (float px, float py);

    //==============================================================================================
    // Segments

    void publishSegment (int segment);
    SegmentRecipe segmentRecipe (int segment);
    void convertLegacySegment (int segment);
    void setSegmentBend (int segment, float bendS, float bendEL, bool publish);
    void setSegmentFold (int segment, float shape, float count, bool publish);
    void setSegmentNodeTaperAt (int segment, float taper);
    void setSegmentHeightTaperAt (int segment, float taper, float height);
    float currentSegmentNodeTaper();
    std::pair<float, float> currentSegmentTaperHeight();
    void copySegmentRecipe (int from, int to);
    void notifySegmentTouched (int segment);
    std::vector<int> selectedSegments() const;
    int getCurrentSegment() const noexcept { return currentSegment; }
    int getPadSegment() const noexcept { return padSegment; }
    bool isSegmentGestureOpen() const noexcept { return segmentGestureOpen; }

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
    /** Draws the heat strokes along `curvePath`; false when the density is too low to show. */
    bool paintHeatLayer (juce::Graphics& g);
    /** What moves over the cached layer: level trail and markers, transform marks, nodes, box. */
    void paintOverlay (juce::Graphics& g);
    void paintLevelMarker (juce::Graphics& g, float x);
    void paintSmoothedMarker (juce::Graphics& g, float x);

    //==============================================================================================
    // Drawings of the docked widget

    bool paintSegmentPreview (juce::Graphics& g, juce::Rectangle<float> r, int segment);
    void paintFoldRing (juce::Graphics& g, juce::Point<float> centre, float radius, int segment);

    //==============================================================================================
    // Selection and peeks

    const std::vector<int>& getSelection() const noexcept { return selection; }
    void setSelection (std::vector<int> nodes);
    bool isSelected (int node) const noexcept;
    void toggleSelected (int node);
    void endPeek();
    /** Shows another stage's curve (and its other layer, or none) without editing it: the own model,
        other layer, selection and current segment are kept for `endPeek` on the first call of a
        peek; a drawing session ends first, so nothing of it reaches the previewed curve. */
    void showPeek (model::CurveModel* curve, model::CurveModel* other);

    //==============================================================================================
    // Draw mode: a stroke sketched by hand, fitted with nodes or written into the base table. The
    // event handlers run first in the overrides and report whether they took the event.

    int getDrawState() const noexcept { return drawState; }
    bool isDrawMode() const noexcept { return drawState != 0; }
    void setDrawMode (bool on);
    void endRefine();
    /** Per-frame work: a slice of the fitter and the expiry of the note. */
    void tickDraw();
    /** The B key as the frame tick polls it (down: without Shift, Ctrl or Alt): a tap toggles
        draw mode, a hold draws one stroke. */
    void pollDrawKey (bool keyDown, bool pointerOver, bool textFocus);
    bool drawMouseDown (const juce::MouseEvent& event);
    bool drawMouseDrag (const juce::MouseEvent& event);
    bool drawMouseUp (const juce::MouseEvent& event);
    bool drawMouseWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    bool drawKeyPressed (const juce::KeyPress& key);
    void paintDrawOverlay (juce::Graphics& g);
    juce::String drawReadoutText();
    const DrawStroke* getDrawStroke() const noexcept { return drawStroke.get(); }
    /** The pencil, 48 x 48 pixels drawn at scale 2; made once and shared. */
    static const juce::Image& pencilCursorImage();
    static juce::MouseCursor pencilCursor();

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

    // Segment drag
    static int segmentDragKindFor (juce::ModifierKeys modifiers) noexcept;
    void beginSegmentDrag (int kind, juce::Point<float> pointer);
    void switchSegmentDragKind (juce::ModifierKeys modifiers, juce::Point<float> pointer);
    void applySegmentDrag (juce::Point<float> pointer, juce::ModifierKeys modifiers);
    int getDragNode() const noexcept { return dragNode; }
    int getDragSegment() const noexcept { return dragSegment; }
    int getSegmentDragKind() const noexcept { return segmentDragKind; }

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
    // JUCE overrides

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
    // Members, in their order. Callbacks are empty until the editor sets them; an empty one is skipped.

    std::function<unsigned()> paintKeySource;
    std::function<float (float centre, float halfWidth)> densitySource;
    juce::Path curvePath;
    juce::Image heatImage;
    bool heatStale = true;
    bool heatShown = false;
    std::vector<juce::Point<float>> levelTrail;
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
    int drawNodeBudget = 16;
    // Set while the edited stage's symmetry warp is full after a curve reset returned it there.
    bool symmetryMark = false;
    std::function<void()> onEditFinished;
    std::function<void()> onResetCurve;
    WheelUndoCoalescer wheelCoalescer{ *this };
    std::vector<int> pendingNodeNotifications;
    std::vector<int> touchedSegments;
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
    unsigned externalEditCount = 0;
    std::function<unsigned (const model::CurveModel*, float& seconds)> curveRevision;
    std::function<double()> transitionClock;

    // Replaceable clocks and scope: the editor leaves the clocks empty (the system counters); tests
    // set them. `modelScope` runs its body inside the editor's edit lock.
    std::function<juce::uint32()> millisecondClock; // pan timing; empty: the millisecond counter
    std::function<double()> gestureClock;           // drag speed, ms; empty: the high-resolution counter
    std::function<void (const std::function<void()>& body)> modelScope;

    // Display transition
    bool revisionKnown = false;
    bool transitionActive = false;
    unsigned lastRevision = 0;
    double transitionStart = 0.0;
    double lastUpdateTime = -1.0;
    float transitionLength = 0.0f;
    float transitionProgress = 1.0f;
    float startSamplesX = 0.0f;
    float startSamplesSpan = 0.0f;
    std::vector<float> startSamples;
    float sampleStart = 0.0f;
    float sampleSpan = 0.0f;

    skin::Palette palette;
    model::CurveModel* model = nullptr;
    model::CurveModel* otherLayer = nullptr;
    bool peeking = false;
    model::CurveModel* peekModel = nullptr;
    model::CurveModel* peekOtherLayer = nullptr;
    std::vector<int> peekSelection;
    int peekSegment = 0;
    bool linkAvailable = false;
    bool overviewShown = false;
    /** Set by the editor while Alt makes the pads over the curve see-through. */
    bool padsSeeThrough = false;
    float levelMarker = 0.0f;
    float marker = 0.0f;
    float markerTarget = 0.0f;
    bool markerMoving = false;
    std::function<float()> markerSource;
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
    float panGlideX = 0.0f;
    float panGlideY = 0.0f;
    bool panGlideRunning = false;
    float panVelocityX = 0.0f;
    float panVelocityY = 0.0f;
    juce::uint32 lastPanTime = 0;
    bool backgroundTouched = false;
    bool panning = false;
    float lastPanX = 0.0f;
    float lastPanY = 0.0f;
    float zoom = 1.0f;
    float centreX = 0.5f;
    float centreY = 0.5f;
    bool atHome = true;
    int lastDomain = -1;
    bool mirroredDomain = true;

    // Gesture state: the node gesture
    int dragNode = -1;
    bool dragViaDisplay = true;
    int notifyOnRelease = -1;
    bool groupDrag = false;
    std::vector<int> groupMembers;
    bool segmentGestureOpen = false;
    int dragSegment = -1;
    CursorLock cursorLock;
    int wheelFoldSegment = -1;
    bool segmentReanchor = false;
    float lastPointerX = 0.0f;
    float lastPointerY = 0.0f;

    zemra::DualXYControl segmentPad;
    int padSegment = -1;
    int currentSegment = 0;

    // Gesture state: group anchors, speed and the click armed by the press
    struct GroupAnchor
    {
        std::uint32_t uid = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    std::vector<GroupAnchor> groupAnchors;
    float groupOffsetX = 0.0f;
    float groupOffsetY = 0.0f;
    zemra::DragVelocity dragSpeed;
    int pressKind = 0; // 0 none, 1 node click, 2 segment click, 3 background click, 4 Shift segment click
    int pressedNode = -1;
    int pressedSegment = -1;
    float pressX = 0.0f;
    float pressY = 0.0f;
    bool movedPastThreshold = false;

    int activeNodeUid = 0;
    bool dockedGestureOpen = false;

    // Gesture state: shaping an inner node, and the segment drag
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
    bool altHeld = false;
    bool relativeMove = false;
    float relativeAnchorX = 0.0f;
    float relativeAnchorY = 0.0f;
    float relativeNodeX = 0.0f;
    float relativeNodeY = 0.0f;
    int segmentDragKind = 0; // 0 none, 1 bend, 2 fold, 3 fold height and taper
    int segmentLock = lockFree;
    float segmentAnchorX = 0.0f;
    float segmentAnchorY = 0.0f;
    float segmentAnchorA = 0.0f;
    float segmentAnchorB = 0.0f;
    float segmentLockX = 0.0f;
    float segmentLockY = 0.0f;
    float segmentLockA = 0.0f;
    float segmentLockB = 0.0f;

    std::vector<int> selection; // sorted, no duplicates

    // Gesture state: box selection
    std::vector<int> boxBase;
    bool boxSelecting = false;
    float boxAnchorX = 0.0f;
    float boxAnchorY = 0.0f;
    juce::Rectangle<float> boxRect;

    int hoveredNode = -1;
    bool hoveredAtDisplay = true;
    int hoveredSegment = -1;
    nodekit::ShapeRegistry nodeShapes;
    std::int16_t shapeId = -1;

    // Draw mode
    int drawState = 0;
    std::unique_ptr<DrawStroke> drawStroke;
    std::unique_ptr<DrawOutsidePress> outsidePress;
    bool exitAfterStroke = false;
    bool drawKeyDown = false;
    bool drawKeyArmed = false;
    bool drawKeyEntered = false;
    double drawKeyTime = 0.0;
    juce::String drawNote;
    juce::uint32 drawNoteUntil = 0;
    std::function<double()> drawBudgetClock; // the fitter's slice clock, ms; empty: a steady clock

private:
    void applyView (float newZoom, float newCentreX, float newCentreY);
    void ensureTicking();
    bool animating() const noexcept;
    juce::uint32 nowMilliseconds() const;
    double nowGestureMs() const;
    double nowTransitionSeconds() const;
    void wireSegmentPad();
    // Steps of the gestures
    void dragNodeTo (juce::Point<float> pointer, bool keepOrder);
    void dragGroup (float dx, float dy, bool keepOrder, float w, float h);
    void clickAction (int kind);
    void straightenSegment (int segment);
    // Steps of painting
    void paintUnderScope (juce::Graphics& g);
    void paintLayer (juce::Graphics& g, bool withoutDetail);
    void runHeatPass (bool layerRebuilt, float scaleX, float scaleY);
    void paintLevelTrail (juce::Graphics& g, float level);
    void paintTransformMarks (juce::Graphics& g);
    void paintNodes (juce::Graphics& g);

    // Steps of the draw mode
    void removeOutsidePress();
    void addStrokePoint (juce::Point<float> position);
    void finishStroke();
    bool applyStrokeFit (int n, bool linkCheck);
    void afterDrawnCurveChanged();
    bool drawToBaseCurve();
    void leaveBaseCurve();
    void showDrawNote (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};

} // namespace shaper::ui
