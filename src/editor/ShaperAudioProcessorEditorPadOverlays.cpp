#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/CurveTable.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/TuneRegistry.h"

#include <memory>

namespace shaper
{
namespace
{
    constexpr int firstPresetItem = 100;
    const char* const presetPattern = "*.quorvanelpreset";

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int what, const char* pattern)
    {
        auto found = folder.findChildFiles (what, false, pattern);
        std::sort (found.begin(), found.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        return found;
    }

    // Subfolders first (each only when it lists something), then the folder's presets; ids count up
    // across the whole walk.
    void addPresetItems (const juce::File& folder, juce::PopupMenu& menu, std::map<int, juce::File>& files, int& nextId)
    {
        for (const auto& sub : sortedChildren (folder, juce::File::findDirectories, "*"))
        {
            juce::PopupMenu inner;
            addPresetItems (sub, inner, files, nextId);
            if (inner.getNumItems() > 0)
                menu.addSubMenu (sub.getFileName(), inner, true);
        }
        for (const auto& file : sortedChildren (folder, juce::File::findFiles, presetPattern))
        {
            const int id = nextId++;
            files[id] = file;
            menu.addItem (id, file.getFileNameWithoutExtension(), true, false);
        }
    }
} // namespace

//==============================================================================
// The frame grid

void ShaperAudioProcessorEditor::syncFrameGrid()
{
    auto& registry = ui::tuneRegistry();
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
    if (!shown)
        return;

    const auto position = gridPad.framePosition();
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
    if (!processor.frames().saveFrame (editorState.editedStage()))
    {
        juce::PopupMenu full;
        full.addSectionHeader ("Grid full (" + juce::String (16) + " cells)");
        full.addItem (1, "Right-click a cell on the grid to clear it", false);
        showEditorMenu (std::move (full), saveFrameBtn);
    }
    syncFrameGrid();
}

//==============================================================================
// Morph cells

const CurveTable* ShaperAudioProcessorEditor::morphCellCurve (int cell)
{
    if (cell < 0 || cell >= ui::PadBase::cellCount || !processor.morph().cellBlobs().filled[(size_t) cell])
        return nullptr;
    return processor.morph().cellTablesFor (cell, editorState.editedStage());
}

std::uint64_t ShaperAudioProcessorEditor::morphCellsRevision() const noexcept
{
    const auto& morph = processor.morph();
    std::uint64_t filledMask = 0;
    for (size_t cell = 0; cell < morph.cellBlobs().filled.size(); ++cell)
        if (morph.cellBlobs().filled[cell])
            filledMask |= std::uint64_t{ 1 } << cell;
    // A store, clear, swap or load moves the generation or the mask; a preparation the revision.
    return (morph.bookkeeping().cellGeneration << 32) ^ (morph.cells().cellsRevision << 16) ^ filledMask;
}

//==============================================================================
// Cell menus

juce::PopupMenu ShaperAudioProcessorEditor::buildMorphCellMenu (int cell, std::map<int, juce::File>& presetFiles)
{
    const auto& morph = processor.morph();
    const bool filled = cell >= 0 && cell < ui::PadBase::cellCount && morph.cellBlobs().filled[(size_t) cell];
    const juce::String number (cell + 1);

    juce::PopupMenu menu;
    menu.addItem (1, filled ? "Overwrite cell " + number + " with the current state"
                            : "Save the current state to cell " + number);
    menu.addItem (2, "Clear cell " + number, filled);
    juce::PopupMenu presets;
    int nextId = firstPresetItem;
    const auto folder = settings::presetFolder();
    if (folder.isDirectory())
        addPresetItems (folder, presets, presetFiles, nextId);
    menu.addSubMenu ("Load preset into cell " + number, presets, presets.getNumItems() > 0);
    menu.addSeparator();
    menu.addItem (3, juce::String::fromUTF8 ("Clear grid (all cells \xe2\x80\x94 back to single-preset mode)"),
                  morph.countMorphCells() > 0);
    return menu;
}

void ShaperAudioProcessorEditor::handleMorphCellMenu (int cell, int id, const std::map<int, juce::File>& presetFiles)
{
    auto& morph = processor.morph();
    if (id == 1)
        morph.storeMorphCell (cell);
    else if (id == 2)
        morph.clearMorphCell (cell);
    else if (id == 3)
    {
        ShaperAudioProcessor::EditLock lock (processor);
        morph.clearAllMorphCells();
    }
    else if (const auto found = presetFiles.find (id); id >= firstPresetItem && found != presetFiles.end())
    {
        // The read takes no lock: the cell store locks only to swap the bytes in, so a slow disk
        // never holds the audio thread.
        morph.loadMorphCellFromFile (cell, found->second);
    }
    syncMorphPad();
    morphPad.repaint();
}

void ShaperAudioProcessorEditor::showMorphCellMenu (int cell)
{
    auto files = std::make_shared<std::map<int, juce::File>>();
    auto menu = buildMorphCellMenu (cell, *files);
    // A dismissal resyncs the pad too: the morph may have moved while the menu was open. The menu
    // opens where the cell was clicked, not below the whole pad.
    showEditorMenu (
        std::move (menu), morphPad,
        [cell, files] (ShaperAudioProcessorEditor& editor, int id) { editor.handleMorphCellMenu (cell, id, *files); },
        true, true);
}

juce::PopupMenu ShaperAudioProcessorEditor::buildFrameCellMenu (int cell)
{
    bool holds = false;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        if (const auto* curve = processor.frames().layerCurve (editorState.editedStage(), 0))
            holds = curve->hasFrame (cell);
    }
    const juce::String number (cell + 1);
    juce::PopupMenu menu;
    menu.addItem (2,
                  holds ? "Save current curve here (overwrite cell " + number + ")"
                        : "Save current curve here (cell " + number + ")",
                  cell < ui::PadBase::cellCount);
    menu.addItem (1, "Clear cell " + number, holds);
    return menu;
}

void ShaperAudioProcessorEditor::handleFrameCellMenu (int cell, int id)
{
    // The stage is the one edited when the answer comes.
    auto& frames = processor.frames();
    if (id == 2)
        frames.saveFrameToCell (editorState.editedStage(), cell);
    else if (id == 1)
        frames.deleteFrame (editorState.editedStage(), cell);
    syncFrameGrid();
    gridPad.repaint();
}

void ShaperAudioProcessorEditor::showFrameCellMenu (int cell)
{
    showEditorMenu (
        buildFrameCellMenu (cell), gridPad,
        [cell] (ShaperAudioProcessorEditor& editor, int id) { editor.handleFrameCellMenu (cell, id); }, true);
}

} // namespace shaper
