/*
 * Points one docked XY control at whatever the curve editor currently works on, so that a single
 * pad can edit several things. The number from dockGizmoTarget() chooses the branch throughout: 0
 * is the morph position, 1 the frame grid position, 2 a segment, 3 the zoomed view and 4 a node.
 * wireCurveClaim() sets the handlers, which send pad moves out to the models, while
 * installCurveTarget() brings faces, positions and titles back to the pad. Reports from the curve
 * editor trigger that install again while the curve claim is active, and the flag
 * installingCurveTarget keeps the two from chasing each other.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper
{
namespace
{
    constexpr juce::uint32 morphColour = 0xff3fc9a8;
    // One step in and one step out cancel, because zooming out multiplies by 1 / 1.1.
    constexpr float wheelZoomStep = 1.1f;

    // The home position is in the face's own scale: 0.5 is the middle of a unipolar axis, 0 the
    // middle of a bipolar one.
    zemra::DualXYFace nodeFace (const char* x, const char* y, bool unipolar, juce::Point<float> home, const char* title)
    {
        zemra::DualXYFace face;
        face.kind = zemra::DualXYFace::pad;
        face.xCaption = x;
        face.yCaption = y;
        face.unipolar = unipolar;
        face.defaultPos = home;
        face.name = title;
        face.showTitle = true;
        return face;
    }

    // The faces of the docked node, made once and shared by every editor.
    struct NodeFaces
    {
        zemra::DualXYFace position = nodeFace ("X", "Y", false, { 0.0f, 0.0f }, "NODE");
        zemra::DualXYFace hardness = nodeFace ("HARDNESS", "GRAVITY", true, { 0.5f, 0.5f }, "NODE");
        // The second axis rests at 0 because that stands for bypass 0, the value
        // resetDockedTarget() writes.
        zemra::DualXYFace tilt = nodeFace ("TILT", "BYPASS", true, { 0.5f, 0.0f }, "NODE");
        zemra::DualXYFace endNode = nodeFace ("END TILT", "Y", false, { 0.0f, 0.0f }, "END NODE");
        zemra::DualXYFace skew = nodeFace ("SKEW", "SQUEEZE", true, { 0.5f, 0.5f }, "NODE");
    };

    const NodeFaces& nodeFaces()
    {
        // Built on the first call and kept until the program ends, so the addresses handed to
        // setCtrlFaces() stay valid however often the target changes.
        static const NodeFaces faces;
        return faces;
    }

    // Falls back to the given value when the id has no parameter. The relaxed load suits a single
    // value that orders no other data.
    float rawOr (const ShaperAudioProcessor& processor, const juce::String& id, float absent)
    {
        const auto* raw = processor.parameters().getRawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : absent;
    }

    /** The colour moved 2/7 of the way to white, channel by channel, truncated. */
    juce::Colour towardsWhite (juce::Colour c)
    {
        // The remaining distance to 255 is what gets truncated, so results round towards white: 0
        // becomes 255 - 182 = 73, and 255 stays 255.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) * 0.71428573f)); };
        return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
    }

    // Draws the path twice, a wide faint stroke first and a narrow lighter one over it, which
    // gives the line a soft edge. Swapping the order would dull the bright core.
    void strokePreview (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
        g.strokePath (path, juce::PathStrokeType (2.6f));
        g.setColour (towardsWhite (colour).withAlpha ((juce::uint8) 0xe6));
        g.strokePath (path, juce::PathStrokeType (1.2f));
    }

    // Three lines each way divide the pad into 4 by 4 cells; the outer border is left out.
    void paintQuarterGrid (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        for (int i = 1; i <= 3; ++i)
        {
            const float x = r.getX() + (float) i * r.getWidth() / 4.0f;
            const float y = r.getY() + (float) i * r.getHeight() / 4.0f;
            g.drawLine (x, r.getY(), x, r.getBottom(), 1.0f);
            g.drawLine (r.getX(), y, r.getRight(), y, 1.0f);
        }
    }
} // namespace

// Tells whether the pad shows a view frame. installCurveTarget() gives the handle box a size for
// target 3 and clears it for the morph, grid and node targets, as dockSegment() does for a
// segment.
bool ShaperAudioProcessorEditor::dockViewFrameSet() const noexcept
{
    return dockedGizmo.view().handleBox.x > 0.0f && dockedGizmo.view().handleBox.y > 0.0f;
}

void ShaperAudioProcessorEditor::wireCurveClaim (DockClaim& curve)
{
    // The target is asked for on each move, so the handler need not be set again when the
    // selection changes. A segment with a valid slot goes to its own claim; everything else goes
    // to driveDockGizmo().
    curve.onMainMoved = [this] (float x, float y)
    {
        if (segmentSlotValid && dockGizmoTarget() == 2 && segmentClaim.onMainMoved)
            segmentClaim.onMainMoved (x, y);
        else
            driveDockGizmo (x, y);
    };
    // The second face of side A: the fold ring of a segment, hardness and gravity of a node.
    curve.onAltMoved = [this] (float x, float y)
    {
        if (dockGizmoTarget() == 4)
            curveEditor.dockedNode().setHardnessSmooth (x, y);
        else if (!curveEditor.isPeeking())
            curveEditor.setSegmentFold (curveEditor.getCurrentSegment(), x, y, false);
    };
    curve.onGestureBegin = [this]
    {
        // Targets 1 and 3 need no opening call here.
        switch (dockGizmoTarget())
        {
        case 0:
            processor.morph().setMorphActive (true);
            break;
        case 2:
            curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment());
            break;
        case 4:
            curveEditor.dockedNode().beginGesture();
            break;
        default:
            break;
        }
    };
    curve.onGestureEnd = [this]
    {
        // Runs for every target, so endGesture() is also reached when onGestureBegin opened no
        // node gesture. The edit is noted after the node gesture has closed.
        curveEditor.dockedNode().endGesture();
        curveEditor.noteExternalEdit();
        if (dockGizmoTarget() == 0)
            processor.morph().setMorphActive (false);
    };
    curve.onInstall = [this] { installCurveTarget(); };
    curve.onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        const bool padTarget = dockGizmoTarget() <= 1;
        // The morph and grid pads always accept the wheel. Other targets do so only while the view
        // frame is shown, and report false otherwise.
        if (!padTarget && !dockViewFrameSet())
            return false;
        curveEditor.zoomAtCentre (wheel.deltaY > 0.0f ? wheelZoomStep : 1.0f / wheelZoomStep);
        // The frame size and the percentage in the title depend on the zoom, so they are
        // refreshed. The morph and grid pads show neither.
        if (!padTarget)
            installCurveTarget();
        return true;
    };
    curve.onDoubleClick = [this] { return resetDockedTarget(); };
    curve.chipsProvider = [this] (int face) { return segmentChips (face); };
    curve.padBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> r) { paintCurveClaimBackdrop (g, r); };
    curve.ringOverlay = [this] (juce::Graphics& g, juce::Point<float> centre, float radius)
    { curveEditor.paintFoldRing (g, centre, radius, curveEditor.getCurrentSegment()); };

    // What the docked control does before any claim replaces it.
    dockedGizmo.callbacks().onMainMoved = [this] (float x, float y) { driveDockGizmo (x, y); };
    // These three are copied from the claim, so its handlers have to be assigned above first.
    dockedGizmo.callbacks().onAltMoved = curve.onAltMoved;
    dockedGizmo.callbacks().onGestureBegin = curve.onGestureBegin;
    dockedGizmo.callbacks().onGestureEnd = curve.onGestureEnd;
    dockedGizmo.callbacks().tooltipText = [this] { return dockGizmoTooltip(); };

    // The curve editor's reports that move the docked control along with it.
    const auto refreshWhenDocked = [this]
    {
        auto* claim = findDockClaim ("curve");
        // Without the flag, a change the curve editor reports during an install would start
        // another install from within it.
        if (claim != nullptr && dockBroker.activeClaim() == claim && !installingCurveTarget)
            installCurveTarget();
    };
    curveEditor.onViewChanged = refreshWhenDocked;
    curveEditor.onActiveNodeChanged = refreshWhenDocked;
    curveEditor.onSegmentPublished = [this] (int, float bendS, float bendEL, float foldShape, float foldCount, bool)
    { dockSegment (bendS, bendEL, foldShape, foldCount); };
    curveEditor.onShapeControls = [this] (juce::Point<int> screen, bool altSide)
    { dockedGizmo.openPopupAt (screen, altSide); };
}

// Shows a published segment on the pad. It gives way when the curve claim is not active, when a
// pad overlay is shown or when a node is docked, since a node takes precedence over its segment.
void ShaperAudioProcessorEditor::dockSegment (float x, float y, float cmdX, float cmdY)
{
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr || dockBroker.activeClaim() != curve || padOverlayShown (false) ||
        curveEditor.dockedNode().index() >= 0)
        return;
    syncDockNodeFace (false);
    dockedGizmo.setHandleBox (0.0f, 0.0f);
    // Pulled before segmentSlotValid is read below. With a valid slot, the slot's face and
    // position replace the published x and y; the fold values on the second face are used either
    // way.
    pullSegmentSlot();
    dockedGizmo.setFaces (segmentSlotValid ? segmentClaim.mainFace : curve->mainFace, curve->altFace);
    const auto main =
        segmentSlotValid && segmentClaim.facePosition ? segmentClaim.facePosition (0) : juce::Point<float> (x, y);
    dockedGizmo.setPosition (main.x, main.y);
    dockedGizmo.setAltFacePosition (cmdX, cmdY);
    dockedGizmo.setTitle ("SEGMENT");
}

// Brings the pad in line with the current target. A visible full-area popup comes first, then
// targets 0 to 3, each returning on its own; whatever is left is handled as a node.
void ShaperAudioProcessorEditor::installCurveTarget()
{
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr)
        return;
    auto& docked = dockedGizmo;
    const int target = dockGizmoTarget();
    // Restores the earlier value on every return below.
    const juce::ScopedValueSetter<bool> installing (installingCurveTarget, true);

    if (const auto* popup = overlayLayer.getFullAreaPopup(); popup != nullptr && popup->isVisible())
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        return;
    }
    if (target == 0)
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        const float x = rawOr (processor, "morphPos", 0.0f);
        const float y = juce::jlimit (0.0f, 3.0f, rawOr (processor, "morphY", 3.0f));
        // Maps the parameter range 0 to 3 onto the pad's -1 to 1: morphPos 1.5 gives 0, morphY 3
        // gives 1 and morphY 0 gives -1.
        docked.setPosition (x / 3.0f * 2.0f - 1.0f, 1.0f - (3.0f - y) / 3.0f * 2.0f);
        std::array<int, 4> cells{};
        std::array<float, 4> weights{};
        // The weights count rows from the opposite end, hence 3 - y. A cell is named only when it
        // alone contributes, with its zero-based index shown from 1.
        const int count = processor.morph().cellWeights (x, 3.0f - y, cells, weights);
        docked.setTitle (count == 1 ? "CELL " + juce::String (cells[0] + 1) : juce::String ("MORPH"));
        return;
    }
    if (target == 1)
    {
        docked.setFace (curve->mainFace);
        docked.setHandleBox (0.0f, 0.0f);
        const auto position = framePadPosition();
        // This y already counts downwards, so unlike morphY it is not flipped first: 0 gives 1 and
        // 3 gives -1.
        docked.setPosition (position.x / 3.0f * 2.0f - 1.0f, 1.0f - position.y / 3.0f * 2.0f);
        const int frame = isStageId (editorState.editedStage())
                              ? processor.frames().nearestSavedFrame (editorState.editedStage())
                              : -1;
        docked.setTitle (frame < 0 ? juce::String ("GRID") : "CELL " + juce::String (frame + 1));
        return;
    }
    if (target == 2)
    {
        syncDockNodeFace (false);
        // No face or position is set here; the onSegmentPublished report delivers them through
        // dockSegment().
        curveEditor.publishSegment (curveEditor.getCurrentSegment());
        return;
    }
    if (target == 3)
    {
        syncDockNodeFace (false);
        docked.setFace (curve->mainFace);
        // A mirrored domain uses only 0.5 to 1, so c is the lower edge and 1 - c the width. A
        // mirrored centre of 0.75 gives 0.25 / 0.5 * 2 - 1 = 0, the middle of the pad.
        const float c = curveEditor.getView().mirroredDomain ? 0.5f : 0.0f;
        const float zoom = curveEditor.getView().zoom;
        docked.setPosition ((curveEditor.getView().centreX - c) / (1.0f - c) * 2.0f - 1.0f,
                            (curveEditor.getView().centreY - c) / (1.0f - c) * 2.0f - 1.0f);
        // The visible share of the domain: zoom 2 gives 0.5, or 1 when mirrored. The lower limit
        // on zoom prevents a division by zero.
        const float frame = 1.0f / std::max (zoom, 0.0001f) / (1.0f - c);
        docked.setHandleBox (frame, frame);
        curveEditor.syncDomainView();
        // Halves go to the even neighbour.
        docked.setTitle (juce::String ((int) std::nearbyint (zoom * 50.0f)) + " %");
        return;
    }

    syncDockNodeFace (true);
    const auto& faces = nodeFaces();
    const bool end = curveEditor.dockedNode().isEnd();
    if (end)
    {
        docked.setFace (faces.endNode);
        // Clears the control faces that an inner node may have left behind.
        docked.setCtrlFaces (nullptr, nullptr);
    }
    else
    {
        docked.setFaces (faces.position, faces.hardness);
        docked.setCtrlFaces (&faces.tilt, &faces.skew);
        docked.callbacks().onCtrlMainMoved = [this] (float x, float y) { setDockedTiltAndBypass (x, y); };
        docked.callbacks().onCtrlAltMoved = [this] (float x, float y)
        { curveEditor.dockedNode().setSkewSqueeze (juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y)); };
        const auto [skew, squeeze] = curveEditor.dockedNode().skewSqueeze();
        docked.setCtrlAltPosition (skew, squeeze);
        // Bypass 0, 1 and 2 sit at 0, 0.5 and 1 on the axis; setDockedTiltAndBypass() turns the
        // height back into a step.
        docked.setCtrlPosition (curveEditor.dockedNode().tilt(), (float) curveEditor.dockedNode().bypass() * 0.5f);
        const auto [hardness, smooth] = curveEditor.dockedNode().hardnessSmooth();
        docked.setAltFacePosition (hardness, smooth);
    }
    // Removes the view frame, so that the wheel handler declines while a node is docked.
    docked.setHandleBox (0.0f, 0.0f);
    const auto [px, py] = curveEditor.dockedNode().padPosition();
    docked.setPosition (px, py);
    docked.setTitle (end ? "END NODE" : "NODE");
    docked.repaint();
}

// Each value is written only when it differs, so a move along one axis does not edit the other.
// Nothing happens during a peek or without a docked node.
void ShaperAudioProcessorEditor::setDockedTiltAndBypass (float x, float y)
{
    const int node = curveEditor.dockedNode().index();
    if (curveEditor.isPeeking() || node < 0)
        return;
    const float tilt = juce::jlimit (0.0f, 1.0f, x);
    if (curveEditor.dockedNode().tilt() != tilt)
        curveEditor.dockedNode().setTilt (tilt);
    // The limits lie halfway between the three resting heights, and a limit belongs to the step
    // above it: 0.25 gives 1 and 0.75 gives 2.
    const int bypass = y < 0.25f ? 0 : y < 0.75f ? 1 : 2;
    // The curve editor leaves the end nodes' bypass alone.
    if (curveEditor.dockedNode().bypass() != bypass)
        curveEditor.dockedNode().setBypass (bypass);
}

// Returns true when the double-click has been dealt with. The morph and grid pads decline it, and
// segment or view targets reset the view only if its frame is shown.
bool ShaperAudioProcessorEditor::resetDockedTarget()
{
    const int target = dockGizmoTarget();
    if (target <= 1)
        return false;
    if (target != 4)
    {
        if (!dockViewFrameSet())
            return false;
        curveEditor.resetView();
        return true;
    }

    auto& docked = dockedGizmo;
    const bool sideB = docked.shownSide() == 1;
    const bool secondFace = docked.activeFace() == 1;
    const bool end = curveEditor.dockedNode().isEnd();
    // An inner node's position has no default to return to, so the click is accepted before a
    // gesture opens and no empty edit is noted.
    if (!sideB && !secondFace && !end)
        return true;

    curveEditor.dockedNode().beginGesture();
    // Side B's second face resets skew and squeeze, its first face tilt and bypass, and side A's
    // second face hardness. An end node takes the tilt branch on whichever face is shown, and its
    // height stays.
    if (sideB && secondFace && !end)
        curveEditor.dockedNode().setSkewSqueeze (0.5f, 0.5f);
    else if (sideB || end)
    {
        curveEditor.dockedNode().setTilt (0.5f);
        curveEditor.dockedNode().setBypass (0);
    }
    else
        curveEditor.dockedNode().setHardnessSmooth (0.5f, 0.5f);
    curveEditor.dockedNode().endGesture();
    curveEditor.noteExternalEdit();
    // The reset went straight to the node, so the pad has to read the new values back.
    installCurveTarget();
    return true;
}

void ShaperAudioProcessorEditor::paintCurveClaimBackdrop (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto* popup = overlayLayer.getFullAreaPopup();
    const bool popupOpen = popup != nullptr && popup->isVisible();
    if (!popupOpen && !dockViewFrameSet())
        return;
    // With a popup open, -1 matches no target, which leaves the plain curve without a grid.
    const int target = popupOpen ? -1 : dockGizmoTarget();

    // 97 points of the shown curve across the pad; the morph preview spans the whole domain.
    const bool morph = target == 0;
    const float c = !morph && curveEditor.getView().mirroredDomain ? 0.5f : 0.0f;
    juce::Path path;
    for (int i = 0; i <= 96; ++i)
    {
        const float t = (float) i / 96.0f;
        const float v = curveEditor.displayedValueAt (c + (1.0f - c) * t);
        // Values from -1 to 1 become heights from 0 to 1. In a mirrored domain the upper half
        // fills the pad: 0.5 gives (0.75 - 0.5) / 0.5 = 0.5, and negative values are held at the
        // bottom edge.
        const float h = morph ? (v + 1.0f) * 0.5f : juce::jlimit (0.0f, 1.0f, ((v + 1.0f) * 0.5f - c) / (1.0f - c));
        const juce::Point<float> p (r.getX() + t * r.getWidth(), r.getBottom() - h * r.getHeight());
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    const auto accent = ui::colours::accent;
    strokePreview (g, path, morph ? juce::Colour (morphColour) : accent);
    if (morph)
        paintQuarterGrid (g, r, juce::Colour (morphColour).withAlpha ((juce::uint8) 0x2e));
    else if (target == 1)
        paintQuarterGrid (g, r, accent.withAlpha ((juce::uint8) 0x38));
}

} // namespace shaper
