/*
 * Keeps the frame grid's pad, save button and caption in step with the editor, and saves the
 * edited stage's frame to the grid. Syncing compares the current state with what frameGridSeen
 * remembers, so a call that finds nothing changed repaints nothing. Saving ends in the same sync,
 * which is how a new frame gets shown.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/CurveTable.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneRegistry.h"

#include <memory>

namespace shaper
{

//==============================================================================
// The frame grid

void ShaperAudioProcessorEditor::syncFrameGrid()
{
    auto& registry = ui::tuneRegistry();
    // The registry is asked by name only when its generation has moved on; otherwise the
    // remembered flags serve.
    if (frameGridSeen.tuneGeneration != registry.generation())
    {
        frameGridSeen.tuneGeneration = registry.generation();
        frameGridSeen.saveHidden = registry.isHidden ("saveFrameBtn");
        frameGridSeen.captionHidden = registry.isHidden ("framesCaption");
    }
    if (saveFrameBtn.isVisible() == frameGridSeen.saveHidden)
        saveFrameBtn.setVisible (!frameGridSeen.saveHidden);
    if (framesCaption.isVisible() == frameGridSeen.captionHidden)
        framesCaption.setVisible (!frameGridSeen.captionHidden);

    const auto refreshCurveClaim = [this]
    {
        if (auto* claim = findDockClaim ("curve"))
            refreshClaimIfDocked (*claim);
    };
    gridPad.markContent();
    // While Alt looks through the pads they stay hidden, whatever their reveal.
    const bool shown = gridPad.isShown() && !tickState.padsSeeThrough;
    if (shown != gridPad.isVisible())
    {
        gridPad.setVisible (shown);
        refreshCurveClaim();
    }
    // Returns before frameGridSeen is updated, so changes made while the pad is hidden are still
    // noticed once it shows.
    if (!shown)
        return;

    const auto position = gridPad.framePosition();
    // Stays -1 when the layer has no curve. Only the number leaves the lock, not the curve
    // pointer.
    std::int32_t revision = -1;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        if (const auto* curve = processor.frames().layerCurve (editorState.editedStage(), 0))
            revision = curve->framesRevision;
    }
    if (position.x == frameGridSeen.x && position.y == frameGridSeen.y && revision == frameGridSeen.revision)
        return;
    frameGridSeen.x = position.x;
    frameGridSeen.y = position.y;
    frameGridSeen.revision = revision;
    gridPad.repaint();
    refreshCurveClaim();
}

void ShaperAudioProcessorEditor::saveFrameToGrid()
{
    // A refused save opens a menu whose one item is disabled: it only informs.
    if (!processor.frames().saveFrame (editorState.editedStage()))
    {
        juce::PopupMenu full;
        full.addSectionHeader ("Grid full (" + juce::String (16) + " cells)");
        full.addItem (1, "Right-click a cell on the grid to clear it", false);
        showEditorMenu (std::move (full), saveFrameBtn);
    }
    syncFrameGrid();
}

} // namespace shaper
