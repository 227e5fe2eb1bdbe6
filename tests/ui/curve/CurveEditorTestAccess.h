/*
 * Forwards calls from tests to a curve editor and exposes its fields, adding no logic of its own.
 * A test gets the helper from internals(), then calls an entry point, runs a single step or reads
 * the state left behind. Some accessors return copies, others references or pointers into the
 * editor, and through a non-const reference a test can also set up a state directly. The helper
 * keeps no state besides its reference to the editor.
 */
#pragma once

#include "ui/CurveEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace shaper::ui
{

// The tests' way into a curve editor: the framework's entry points (mouse, keys, paint, timers and
// the render clock), the steps behind them, and the state they leave, by their own names. Held by
// value for one statement: `internals (rig.editor).mouseDown (event)`. Tests only.
struct CurveEditorTestAccess
{
    // Not owned: the editor has to outlive the helper and every reference or pointer obtained
    // through it.
    CurveEditor& editor;

    // Framework entry points
    void mouseMove (const juce::MouseEvent& e) { editor.mouseMove (e); }
    void mouseExit (const juce::MouseEvent& e) { editor.mouseExit (e); }
    void mouseDown (const juce::MouseEvent& e) { editor.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) { editor.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) { editor.mouseUp (e); }
    void mouseDoubleClick (const juce::MouseEvent& e) { editor.mouseDoubleClick (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) { editor.mouseWheelMove (e, w); }
    bool hitTest (int x, int y) { return editor.hitTest (x, y); }
    void paint (juce::Graphics& g) { editor.paint (g); }
    bool keyPressed (const juce::KeyPress& key) { return editor.keyPressed (key); }
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) { editor.modifierKeysChanged (modifiers); }
    juce::String getTooltip() { return editor.getTooltip(); }
    void timerCallback() { editor.timerCallback(); }
    // The test supplies the elapsed milliseconds, so animation can be advanced by a chosen amount
    // without waiting.
    void renderClockTick (double elapsedMs) { editor.renderClockTick (elapsedMs); }
    bool renderClockActive() { return editor.renderClockActive(); }

    // Steps and readings
    void zoomAt (juce::Point<float> anchor, float factor) { editor.zoomAt (anchor, factor); }
    void setActiveNode (int node) { editor.setActiveNode (node); }
    float displayedCurveAt (float x) const { return editor.displayedCurveAt (x); }
    juce::Point<float> nodeDisplayPoint (int node) { return editor.nodeDisplayPoint (node); }
    void animationStep (double elapsedMs) { editor.animationStep (elapsedMs); }
    float blendTransition (float x, float y) const noexcept { return editor.blendTransition (x, y); }
    juce::Point<float> clampedCurvePoint (juce::Point<float> p) { return editor.clampedCurvePoint (p); }
    void closeSegmentGesture() { editor.closeSegmentGesture(); }
    juce::Colour coolTint() const noexcept { return editor.coolTint(); }
    // Both arguments are plain ints, so a swapped pair compiles; the source segment comes first.
    void copySegmentRecipe (int from, int to) { editor.copySegmentRecipe (from, to); }
    juce::String drawReadoutText() { return editor.drawReadoutText(); }
    void ensureNodeShape() { editor.ensureNodeShape(); }
    bool layerShowsCurrentValues() const noexcept { return editor.layerShowsCurrentValues(); }
    float syncControl() const noexcept { return editor.syncControl(); }
    juce::String tooltipIdAt (juce::Point<float> pointer) { return editor.tooltipIdAt (pointer); }
    float visibleLeft() { return editor.visibleLeft(); }
    float visibleBottom() { return editor.visibleBottom(); }
    float visibleTop() { return editor.visibleTop(); }
    float zoomPercent() const noexcept { return editor.zoomPercent(); }
    int segmentUnderX (juce::Point<float> p) { return editor.segmentUnderX (p); }
    juce::Point<float> displayedPointAt (float x) { return editor.displayedPointAt (x); }
    CurveEditor::SegmentRecipe segmentRecipe (int segment) { return editor.segmentRecipe (segment); }
    // A copy of the index. hoveredNode() below gives the same field by reference, for tests that
    // have to set it.
    int hoverNode() const noexcept { return editor.hoveredNode; }
    int hoverSegment() const noexcept { return editor.hoveredSegment; }
    int getActiveNodeUid() const noexcept { return editor.activeNodeUid; }
    float getDisplayMix() const noexcept { return editor.displayMix; }
    // The editor keeps ownership, and the pointer is null while no stroke is held. Fetch it again
    // after any event that may end or replace the stroke.
    const CurveEditor::DrawStroke* getDrawStroke() const noexcept { return editor.drawing.stroke.get(); }
    unsigned getExternalEditCount() const noexcept { return editor.externalEditCount; }
    // The segment drag tests read 2 here during a fold drag and 0 after the release.
    int getSegmentDragKind() const noexcept { return editor.segmentDrag.kind; }
    float getTransitionProgress() const noexcept { return editor.transition.progress; }
    bool isTransitionActive() const noexcept { return editor.transition.active; }
    bool isSegmentGestureOpen() const noexcept { return editor.segmentDrag.gestureOpen; }
    std::int16_t nodeShapeId() const noexcept { return editor.shapeId; }
    bool isPanGliding() const noexcept { return editor.pan.glideRunning; }
    // The static functions here use no editor state and can be called on the type itself, without
    // building an editor.
    static const juce::Image& pencilCursorImage() { return CurveEditor::pencilCursorImage(); }
    static juce::Colour heatColour (float density) noexcept { return CurveEditor::heatColour (density); }
    static juce::Image curveFillTile() { return CurveEditor::curveFillTile(); }
    static juce::Image makeGrainTile (juce::Colour a, juce::Colour b) { return CurveEditor::makeGrainTile (a, b); }

    // State
    scope::kit::RenderClock* renderClock() { return editor.renderClock; }
    // The accessors from here on that return a non-const reference give the field itself. Writing
    // through one runs no setter, callback or repaint, so a test has to trigger whatever should
    // follow. Bind the result with auto& to keep that link; plain auto makes a copy.
    skin::Palette& palette() { return editor.palette; }
    bool& panelFromSkin() { return editor.panelFromSkin; }
    bool& veiled() { return editor.veiled; }
    float& groundAlpha() { return editor.groundAlpha; }
    bool& linkAvailable() { return editor.linkAvailable; }
    bool& overviewShown() { return editor.overviewShown; }
    bool& symmetryMark() { return editor.symmetryMark; }
    // Returned by value, so it can be read but not set from here.
    bool padsSeeThrough() const noexcept { return editor.padsSeeThrough; }
    int& drawNodeBudget() { return editor.drawNodeBudget; }
    bool& backgroundTouched() { return editor.backgroundTouched; }
    int& currentSegment() { return editor.currentSegment; }
    int& padSegment() { return editor.padSegment; }
    // A reference to the pointer: assigning it makes the editor point at another curve and leaves
    // the contents of both curves alone. The test keeps the new curve alive for as long as the
    // editor may use it.
    model::CurveModel*& model() { return editor.model; }
    model::CurveModel*& otherLayer() { return editor.otherLayer; }
    // This flag and the three accessors after it are parts of one peek state. Setting the flag
    // fills in none of the others, so a test that sets up a peek by hand writes each part it
    // relies on.
    bool& peeking() { return editor.peek.active; }
    model::CurveModel*& peekModel() { return editor.peek.curve; }
    std::vector<int>& peekSelection() { return editor.peek.selection; }
    int& peekSegment() { return editor.peek.segment; }
    float levelMarker() const noexcept { return editor.levelMarker; }
    // Position, target and moving flag are separate fields; writing one does not bring the others
    // into line.
    float& marker() { return editor.marker; }
    float& markerTarget() { return editor.markerTarget; }
    bool& markerMoving() { return editor.markerMoving; }
    bool& lowDetail() { return editor.lowDetail; }
    CurveEditor::LodSettleTimer& lodSettleTimer() { return editor.lodSettleTimer; }
    CurveEditor::WheelUndoCoalescer& wheelCoalescer() { return editor.wheelCoalescer; }
    // juce::Image is a handle to shared pixels: assigning replaces the editor's handle, while
    // drawing into the image changes the pixels for every handle that shares them.
    juce::Image& layerImage() { return editor.layerImage; }
    CurveEditor::LayerKey& layerKey() { return editor.layerKey; }
    juce::Rectangle<float>& labelBounds() { return editor.labelBounds; }
    bool& heatShown() { return editor.heatShown; }
    bool& heatStale() { return editor.heatStale; }
    // The editor may resize these vectors as it works, so do not hold a pointer or iterator to an
    // element across a call into it.
    std::vector<juce::Point<float>>& levelTrail() { return editor.levelTrail; }
    std::vector<float>& previewValues() { return editor.previewValues; }
    std::vector<float>& shownValues() { return editor.shownValues; }
    float& sampleStart() { return editor.sampleStart; }
    float& sampleSpan() { return editor.sampleSpan; }
    // Belongs to the same transition state as getTransitionProgress() and isTransitionActive(),
    // but can be written.
    unsigned& lastRevision() { return editor.transition.lastRevision; }
    nodekit::ShapeRegistry& nodeShapes() { return editor.nodeShapes; }
    int& hoveredNode() { return editor.hoveredNode; }
    bool& hoveredAtDisplay() { return editor.hoveredAtDisplay; }
    juce::String& drawNote() { return editor.drawing.note; }
    // Null when no such press is held. Unlike the draw stroke above, the object can be changed
    // through this pointer.
    CurveEditor::DrawOutsidePress* outsidePress() { return editor.drawing.outsidePress.get(); }
};

// Tests in other namespaces call this unqualified, because the compiler also looks in the
// namespace of the CurveEditor argument. The helper is a temporary, but references obtained
// through it stay valid since they refer to the editor.
inline CurveEditorTestAccess internals (CurveEditor& editor)
{
    return { editor };
}

} // namespace shaper::ui
