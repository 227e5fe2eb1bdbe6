/*
 * Decides which of five editor surfaces the docked XY control acts on, and gives that control its
 * movement, tooltip and readout to match. dockGizmoTarget picks a target index from 0 to 4 out of
 * the current pad, node and background state. driveDockGizmo switches on that index and
 * dockGizmoTooltip uses it to index targetAxes, so all three must change together. Nothing caches
 * the index, so a drag can change target between two calls. syncDockNodeFace swaps the control's
 * callbacks when a curve node docks or leaves, using the curve claim as the source for restoring
 * them.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/help/TooltipTable.h"

#include <cmath>

namespace shaper
{
namespace
{
    // A pad overlay counts as shown while its presence is above this.
    constexpr float padShownAbove = 0.004f;

    struct AxisNames
    {
        const char* x;
        const char* y;
    };

    // The axis names of the five docked targets, in dockGizmoTarget's order.
    constexpr std::array<AxisNames, 5> targetAxes{ { { "MORPH X", "MORPH Y" },
                                                     { "FRAME X", "FRAME Y" },
                                                     { "S-CURVE", "LOG/EXP" },
                                                     { "VIEW X", "VIEW Y" },
                                                     { "NODE X", "NODE Y" } } };

    // Rounds to a whole percent without clamping, so 0.256 gives "26 %" and -0.5 gives "-50 %";
    // the skew and squeeze readouts rely on the negative range.
    juce::String percent (float fraction)
    {
        return juce::String (juce::roundToInt (100.0f * fraction)) + " %";
    }
} // namespace

float ShaperAudioProcessorEditor::padOverlayOpacity (bool morph) const noexcept
{
    return morph ? morphPad.getOpacity() : gridPad.getOpacity();
}

// The casts give both pads the common base type that the conditional operator needs. Presence
// alone is not enough: the pad must also report itself as shown.
bool ShaperAudioProcessorEditor::padOverlayShown (bool morph) const noexcept
{
    const auto& pad = morph ? static_cast<const ui::PadBase&> (morphPad) : static_cast<const ui::PadBase&> (gridPad);
    return pad.presence() > padShownAbove && pad.isShown();
}

// The order is the priority. The morph pad wins over the frame pad, and either wins over the
// curve. Touching the background then beats a docked node, giving 3 for the view. With no pad,
// node or touch the result is 2, the current segment.
int ShaperAudioProcessorEditor::dockGizmoTarget() const
{
    if (padOverlayShown (true))
        return 0;
    if (padOverlayShown (false))
        return 1;
    if (curveEditor.dockedNode().index() >= 0 && !curveEditor.isBackgroundTouched())
        return 4;
    return curveEditor.isBackgroundTouched() ? 3 : 2;
}

// Takes x and y in -1 to 1. u maps x to 0 to 1, while g flips y and stretches it to 0 to 3, so y =
// 1 gives 0 and y = -1 gives 3. For x = 0 and y = 0.5, the morph position becomes (1.5, 0.75).
void ShaperAudioProcessorEditor::driveDockGizmo (float x, float y)
{
    const float u = (x + 1.0f) * 0.5f;
    const float g = (1.0f - y) * 0.5f * 3.0f;
    switch (dockGizmoTarget())
    {
    case 0:
        processor.morph().setMorphPosition (3.0f * u, g);
        break;
    case 1:
        processor.frames().setFramePosition (editorState.editedStage(), 3.0f * u, g);
        break;
    case 2:
        // While the curve editor is peeking, the movement is dropped and the segment keeps its
        // bend.
        if (!curveEditor.isPeeking())
            curveEditor.setSegmentBend (curveEditor.getCurrentSegment(), x, y, false);
        break;
    case 3:
        // The view takes y unflipped, unlike g above, and keeps its present zoom.
        curveEditor.setView (curveEditor.getView().zoom, u, (y + 1.0f) * 0.5f);
        break;
    default:
        curveEditor.dockedNode().moveFromPad (x, y);
        break;
    }
}

// Reads the edited stage's raw frame values and turns y over, so a stored 0.5 comes back as 2.5.
// An invalid stage gives the origin, and a missing parameter gives 0 on its own axis, without the
// flip.
juce::Point<float> ShaperAudioProcessorEditor::framePadPosition() const
{
    if (!isStageId (editorState.editedStage()))
        return {};
    const juce::String prefix (stagePrefix (editorState.editedStage()));
    const auto* x = processor.parameters().getRawParameterValue (prefix + "framePos");
    const auto* y = processor.parameters().getRawParameterValue (prefix + "framePosY");
    return { x != nullptr ? x->load (std::memory_order_relaxed) : 0.0f,
             y != nullptr ? 3.0f - juce::jlimit (0.0f, 3.0f, y->load (std::memory_order_relaxed)) : 0.0f };
}

juce::String ShaperAudioProcessorEditor::dockGizmoTooltip()
{
    // The clamp keeps the index at 0 or 1 whatever side is reported. Below, the second face counts
    // only if the side has two faces.
    const auto& side = dockedGizmo.view().sides[(size_t) juce::jlimit (0, 1, dockedGizmo.shownSide())];
    const bool altFace = dockedGizmo.activeFace() == 1 && !side.singleFace;
    const auto& face = altFace ? side.alt : side.main;
    if (face.isRing())
        return face.countLine ? ui::tooltipTextWith ("dock.ringLine.tooltip", { { "r", face.xCaption } })
                              : ui::tooltipText ("dock.ring.tooltip");

    // The EQ node claim on a Vowel Bell node names the vowel faces; the surface in use is the
    // docked control's own shown side and face.
    auto* eqNode = findDockClaim ("eqNode");
    if (eqNode != nullptr && dockBroker.activeClaim() == eqNode)
    {
        const auto target = spectrumOverlay.getTarget();
        const int node = spectrumOverlay.selectedNode();
        if (node >= 0 && spectrumOverlay.fields().nodeType (target, node) == SpectrumOverlay::vowelType)
        {
            // Surfaces count as side times two plus one for the ALT face, so side 1 on ALT is 3.
            // Surface 1 matches none of the vowel texts and goes on to the axis tooltip.
            const int surface = dockedGizmo.shownSide() * 2 + (altFace ? 1 : 0);
            if (surface == 2)
                return ui::tooltipText ("dock.vowelFloor.tooltip");
            if (surface == 3)
                return ui::tooltipText ("dock.vowelRound.tooltip");
            if (!altFace)
                return ui::tooltipText ("dock.vowelPad.tooltip");
        }
    }

    // The target's axis names step in only when both captions are empty. A face that names just
    // one axis keeps its other name blank.
    juce::String x = face.xCaption, y = face.yCaption;
    if (x.isEmpty() && y.isEmpty())
    {
        const auto& names = targetAxes[(size_t) dockGizmoTarget()];
        x = names.x;
        y = names.y;
    }
    return ui::tooltipTextWith ("dock.xy.tooltip", { { "x", x }, { "y", y } });
}

// Acts only when the docked state changes, so repeated calls with the same value leave the
// callbacks alone.
void ShaperAudioProcessorEditor::syncDockNodeFace (bool nodeDocked)
{
    if (nodeDocked == dockNodeFaceShown)
        return;
    dockNodeFaceShown = nodeDocked;
    if (nodeDocked)
    {
        dockedGizmo.callbacks().readoutText = [this] (int surface, juce::String& line1, juce::String& line2)
        { dockNodeReadout (surface, line1, line2); };
        // The curve claim's panel must not appear for a node, so the factory stays empty until the
        // node leaves.
        dockedGizmo.popupSetup().panelFactory = {};
        return;
    }

    // What adoptClaim gives the control that the node face changed, taken back from the curve claim.
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr)
        return;
    dockedGizmo.callbacks().readoutText = curve->readoutText;
    dockedGizmo.popupSetup().panelFactory = curve->panelFactory;
    dockedGizmo.setFaces (curve->mainFace, curve->altFace);
    dockedGizmo.setCtrlFaces (curve->hasCtrlMain ? &curve->ctrlFace : nullptr,
                              curve->hasCtrlAlt ? &curve->ctrlAltFace : nullptr);
    dockedGizmo.callbacks().onCtrlMainMoved = curve->onCtrlMainMoved;
    dockedGizmo.callbacks().onCtrlAltMoved = curve->onCtrlAltMoved;
    dockedGizmo.repaint();
}

// Fills both lines for one surface, numbered as in dockGizmoTooltip. Without a docked node it uses
// the middle values, so tilt reads 0 deg and the position 50 %.
void ShaperAudioProcessorEditor::dockNodeReadout (int surface, juce::String& line1, juce::String& line2)
{
    const bool docked = curveEditor.dockedNode().index() >= 0;
    const float tilt = docked ? curveEditor.dockedNode().tilt() : 0.5f;
    // A tilt of 0.5 is level and the full range spans 60 degrees, so 0.75 reads 15 deg and 0 reads
    // -30 deg.
    const auto degrees = juce::String (juce::roundToInt ((tilt - 0.5f) * 60.0f)) + " deg";
    const auto [px, py] = docked ? curveEditor.dockedNode().padPosition() : std::pair<float, float>{ 0.5f, 0.5f };

    // An end node shows its tilt and height on every surface, so this test has to come before the
    // switch.
    if (curveEditor.dockedNode().isEnd())
    {
        line1 = "END TILT " + degrees;
        line2 = "Y " + percent (py);
        return;
    }
    switch (surface)
    {
    case 3:
    {
        const auto [skew, squeeze] = curveEditor.dockedNode().skewSqueeze();
        // Both values rest at 0.5, which reads 0 %; 0.75 reads 50 % and 0 reads -100 %.
        line1 = "SKEW " + percent ((skew - 0.5f) * 2.0f);
        line2 = "SQUEEZE " + percent ((squeeze - 0.5f) * 2.0f);
        break;
    }
    case 2:
    {
        static const char* const bypassNames[] = { "On", "Off", "Aura only" };
        line1 = "TILT " + degrees;
        line2 = juce::String ("BYPASS ") + bypassNames[juce::jlimit (0, 2, curveEditor.dockedNode().bypass())];
        break;
    }
    case 1:
    {
        const auto [hardness, gravity] = curveEditor.dockedNode().hardnessSmooth();
        line1 = "HARDNESS " + percent (hardness);
        line2 = "GRAVITY " + percent (gravity);
        break;
    }
    default:
        line1 = "X " + percent (px);
        line2 = "Y " + percent (py);
        break;
    }
}

// True only for the pop-up of a real segment: the curve claim must be active, the control must be
// driving target 2, and a segment must be current.
bool ShaperAudioProcessorEditor::segmentPopupOpen()
{
    auto* curve = findDockClaim ("curve");
    return dockedGizmo.isPopupOpen() && curve != nullptr && dockBroker.activeClaim() == curve &&
           dockGizmoTarget() == 2 && curveEditor.getCurrentSegment() >= 0;
}

} // namespace shaper
