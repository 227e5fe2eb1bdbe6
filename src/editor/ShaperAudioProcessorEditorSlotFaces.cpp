/*
 * Paints the pictures behind the slot pads and keeps the docked gizmo in step with the claim that
 * holds it. A pad's backdrop callback leads to paintSlotFaceBackdrop, which picks the face being
 * shown and sends it either to the motion warp trace or to the per-algorithm previews. Both
 * painters use the one scratchCurve as a work area, so neither may count on what the other left
 * there. The shown curve is read under EditLock in short scopes that end before any drawing
 * starts. wireSlotFaces installs the callbacks, which ask for the dock's state when they run
 * instead of remembering it.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/DrawingRoutines.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "ui/AlgoDisplay.h"
#include "ui/AlgoQuadPanel.h"
#include "ui/FullAreaPage.h"
#include "ui/skin/GlobalColours.h"

#include <cmath>

namespace shaper
{
namespace
{
    constexpr size_t tameClaimIndex = 6; // the TAME claim among the editor's dock claims
    constexpr int tameHost = 6;
    constexpr int popupRaise = 204;
    // Both painters read at most this many controls of an algorithm; in the face previews,
    // controls past the eighth keep their neutral values.
    constexpr int maxPreviewControls = 8;

    // At the full 2049 points the middle sample, i = 1024, lands exactly on x = 0, since -1 + 2048
    // / 2048 is 0.
    constexpr int largestTraceCount = 2049;
    constexpr int largestPreviewCount = 513;
    constexpr float padPreviewAlpha = 0.38f;
    constexpr float padPreviewInset = 3.0f;
    constexpr float tamePreviewAlpha = 0.6f;
    constexpr float tamePreviewInset = 6.0f;
    constexpr float traceLevel = 0.55f;

    /** The k-th (mod 4) colour the face previews take by turn: four hues that stay apart on a face. */
    juce::Colour previewColour (int k)
    {
        // Looked up on each call, not cached, so a change to the active palette shows at the next
        // paint.
        const auto& palette = ui::colours::activePalette;
        const std::array<juce::Colour, 4> turns{ palette.accent, palette.analyzer, palette.output, palette.input };
        return turns[(size_t) (k & 3)];
    }

    bool isSegmentAlgorithm (const algo::AlgoDesc& desc) noexcept
    {
        return desc.segmentRecipe != 0;
    }
} // namespace

// Runs on the paint path and paints nothing for a slot without an entry. The alt face is used only
// when the control is drawing it and the entry has one; otherwise the main face stands in.
void ShaperAudioProcessorEditor::paintSlotFaceBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds, int slotId,
                                                        const zemra::DualXYControl& control)
{
    const auto* entry = curveSide.slotClaims().slotEntry (slotId);
    if (entry == nullptr)
        return;
    const bool altShown = control.view().drawingAltFace && entry->hasAlt;
    const auto& side = altShown ? entry->alt : entry->main;

    if (slotId == slot::Slot::tameId)
    {
        // TAME's main face gets a preview, while its alt face is left bare.
        if (!altShown)
            paintFacePreview (g, bounds, side, tamePreviewAlpha, tamePreviewInset,
                              ui::SlotClaims::padIndexOfSlot (slotId));
        return;
    }
    if (slot::faceHasMotionWarp (side))
        paintMotionWarpTrace (g, bounds, side, ui::SlotClaims::padIndexOfSlot (slotId));
    else
        paintFacePreview (g, bounds, side, padPreviewAlpha, padPreviewInset, slotId >= 0 && slotId <= 3 ? slotId : -1);
}

void ShaperAudioProcessorEditor::paintMotionWarpTrace (juce::Graphics& g, juce::Rectangle<float> bounds,
                                                       const slot::Slot::Side& side, int padIndex)
{
    // About one point per pixel: a width of 300 gives 301. The floor of 2 matters because the
    // sampling below divides by count - 1.
    const int count = bounds.getWidth() < 1.0f ? 2 : std::min (largestTraceCount, (int) bounds.getWidth() + 1);
    const auto [stage, layer] = curveSide.slotClaims().shownStageLayer();
    if (!isStageId (stage))
        return;

    // The previews leave their own nodes on the scratch curve: the trace starts from the plain line.
    scratchCurve.reset (true);
    for (const auto& instance : side.instances)
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        if (desc == nullptr || isSegmentAlgorithm (*desc))
            continue;
        for (int c = 0; c < std::min (desc->controlCount, maxPreviewControls); ++c)
            scratchCurve.setAlgoValue (desc->id, c,
                                       curveSide.slotClaims().padControlValue (padIndex, instance, c, false));
    }
    {
        // The reference from curveForEdit is used only while the lock is held. The two numbers are
        // copied to the scratch curve, so the long sampling loop runs without the lock.
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& shown = processor.model().curveForEdit (stage, layer);
        scratchCurve.symW = juce::jlimit (0.0f, 1.0f, shown.symW);
        scratchCurve.qcColl = juce::jlimit (0.0f, 1.0f, shown.qcColl);
    }
    std::vector<float> samples ((size_t) count);
    // Spreads x evenly over -1 to 1 with both ends included: five points would give -1, -0.5, 0,
    // 0.5 and 1.
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = scratchCurve.evaluate (-1.0f + 2.0f * (float) i / (float) (count - 1));

    const auto area = bounds.reduced (padPreviewInset);
    ui::drawSlash (g, area, ui::colours::textDim);
    juce::Path trace;
    ui::samplePath (trace, samples.data(), count, area);
    ui::strokeSampleTrace (g, trace, ui::colours::accent, traceLevel);
}

void ShaperAudioProcessorEditor::paintFacePreview (juce::Graphics& g, juce::Rectangle<float> bounds,
                                                   const slot::Slot::Side& side, float alpha, float inset, int padIndex)
{
    if (side.kind != slot::padFace)
        return;
    const auto area = bounds.reduced (inset);
    const int count = juce::jlimit (2, largestPreviewCount, (int) area.getWidth() + 1);
    const auto [stage, layer] = curveSide.slotClaims().shownStageLayer();
    if (!isStageId (stage))
        return;

    // A transform display moves the shown curve's own nodes once there are enough of them.
    std::vector<model::CurveNode> nodes;
    {
        // Copies the nodes so that the displays can be built after the lock is released. With
        // fewer than four nodes the copy stays empty and buildDisplay receives a null pointer
        // instead.
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& shown = processor.model().curveForEdit (stage, layer);
        if (shown.nodes.size() >= 4)
            nodes = shown.nodes;
    }

    algo::AlgoDisplay display;
    int built = 0;
    for (const auto& instance : side.instances)
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        if (desc == nullptr || isSegmentAlgorithm (*desc))
            continue;
        std::array<float, algo::maxControls> values{};
        // Values are layered: neutral ones first, then the stage's stored values, then the pad's
        // own where the pad holds this instance. Later layers overwrite earlier ones, so the order
        // matters.
        desc->neutralValues (values.data());
        const int controls = std::min (desc->controlCount, maxPreviewControls);
        {
            ShaperAudioProcessor::EditLock lock (processor);
            // NaN marks a control without a stored value, which then keeps its neutral one.
            for (int c = 0; c < controls; ++c)
                if (const float v = processor.pads().algoControlValue (stage, layer, desc->id, c); !std::isnan (v))
                    values[(size_t) c] = v;
        }
        if (padIndex >= 0 && curveSide.slotClaims().findPadInstance (padIndex, instance, true).found)
            for (int c = 0; c < controls; ++c)
                values[(size_t) c] = curveSide.slotClaims().padControlValue (padIndex, instance, c, false);

        if (!algo::buildDisplay (scratchCurve, *desc, values.data(), count, display, nodes.empty() ? nullptr : &nodes))
            continue;
        // The turn moves on only after a successful build. If the second of three instances fails,
        // the third takes colour 1, not colour 2.
        const auto colour = previewColour (built++);
        if (display.kind != algo::displayKindNone && display.after.size() >= 2)
            ui::displayDrawer (display.kind) (g, area, display, colour, alpha, colour, false, false);
    }
}

bool ShaperAudioProcessorEditor::tameClaimInstalled() noexcept
{
    return dockBroker.activeClaim() == &dockClaims[tameClaimIndex];
}

void ShaperAudioProcessorEditor::syncTameDock()
{
    // Leaves the positions alone during a drag of the glyph, so that a sync does not work against
    // the hand.
    if (tameGlyph.isDragging())
        return;
    const auto& tame = dockClaims[tameClaimIndex];
    auto& docked = dockedGizmo;
    // A claim without a position source still gets its title below. The source is asked by number:
    // 0 main, 1 alt, 2 ctrl, 3 ctrl on the alt face.
    if (tame.facePosition)
    {
        const auto main = tame.facePosition (0);
        docked.setPosition (main.x, main.y);
        if (!tame.singleFace)
        {
            const auto alt = tame.facePosition (1);
            docked.setAltFacePosition (alt.x, alt.y);
        }
        if (tame.hasCtrlMain)
        {
            const auto ctrl = tame.facePosition (2);
            docked.setCtrlPosition (ctrl.x, ctrl.y);
        }
        if (tame.hasCtrlAlt)
        {
            const auto ctrlAlt = tame.facePosition (3);
            docked.setCtrlAltPosition (ctrlAlt.x, ctrlAlt.y);
        }
    }
    docked.setTitle ("TAME " + stagePrefixString (editorState.peekedStage() >= 0 ? editorState.peekedStage()
                                                                                 : editorState.editedStage()));
}

juce::Rectangle<int> ShaperAudioProcessorEditor::dockedPopupArea()
{
    auto area = popupLayer.getLocalArea (&content, curveEditor.getBounds());
    // The segment's and TAME's pages need more room than the curve area gives.
    if (curveSide.dockGizmoTarget() == 2 || tameClaimInstalled())
        area.setTop (std::max (area.getY() - popupRaise, 0));
    return area;
}

// Returns true only when a segment preview was painted. The popup must be open, the curve claim
// must hold the dock with target 2, and a segment must be current.
bool ShaperAudioProcessorEditor::paintDockedSegmentFace (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    if (!dockedGizmo.isPopupOpen())
        return false;
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr || dockBroker.activeClaim() != curve || curveSide.dockGizmoTarget() != 2)
        return false;
    const int segment = curveEditor.getCurrentSegment();
    return segment >= 0 && curveEditor.paintSegmentPreview (g, bounds, segment);
}

void ShaperAudioProcessorEditor::wireSlotFaces()
{
    for (int pad = 0; pad < (int) warpPads.size(); ++pad)
    {
        auto& control = warpPads[(size_t) pad];
        control.callbacks().padBackdrop = [this, pad] (juce::Graphics& g, juce::Rectangle<float> square)
        { paintSlotFaceBackdrop (g, square, pad, warpPads[(size_t) pad]); };
        control.popupSetup().areaProvider = [this] { return frameGridEditorArea(); };
    }

    // While TAME holds the docked control its corner button opens the TAME pad's menu.
    dockedGizmo.callbacks().showButton = [this] { return tameClaimInstalled(); };
    dockedGizmo.callbacks().onOpenAt = [this] (juce::Point<int> screen)
    {
        if (tameClaimInstalled())
            padSide.showPadObjectMenu (tameHost, screen);
    };
    dockedGizmo.popupSetup().areaProvider = [this] { return dockedPopupArea(); };

    if (auto* curve = findDockClaim ("curve"))
    {
        curve->panelFactory = [this] { return dockedSegmentPanel(); };
        // If the curve claim already holds the dock, the popup needs the factory now as well,
        // since storing it on the claim does not touch the control.
        if (dockBroker.activeClaim() == curve)
            dockedGizmo.popupSetup().panelFactory = curve->panelFactory;
    }
    dockedGizmo.callbacks().popupBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> bounds)
    { return paintDockedSegmentFace (g, bounds); };
}

// Gives an empty pointer when the dock's target is not 2 or no segment page can be made, so
// callers must accept having no panel.
std::unique_ptr<zemra::DualXYControl::PopupPanel> ShaperAudioProcessorEditor::dockedSegmentPanel()
{
    if (curveSide.dockGizmoTarget() != 2)
        return {};
    auto page = padSide.algoPages().makeSegmentAlgoPage();
    if (page == nullptr)
        return {};
    return std::make_unique<AlgoQuadPanel> (std::move (page), &ui::colours::activePalette);
}

} // namespace shaper
