#include "editor/PadPanel.h"

#include "chain/CurveTable.h"
#include "editor/PadBase.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"

#include <algorithm>
#include <memory>

#include "processor/ShaperAudioProcessor.h"

namespace shaper::ui
{
namespace
{
    constexpr int firstRollCommand = 700000;
    constexpr int rollCommandCount = 64;
    constexpr int rollScopeSize = 16;

    constexpr int curveScope = 0;
    constexpr int padScope = 1;
    constexpr int allStagesScope = 3;

    constexpr int rollWithAlgorithmsAction = 1;
    constexpr int backAction = 2;
    constexpr int forwardAction = 3;
    constexpr int holdAction = 4;

    constexpr int tamePad = 6;
    // The randomiser's target stage for a roll of every stage.
    constexpr int allStagesTargetStage = 8;

    juce::String scopeWord (int scope)
    {
        switch (scope)
        {
        case padScope:
            return "this pad";
        case 2:
            return "stage";
        case allStagesScope:
            return "all stages";
        default:
            return {};
        }
    }

    /** The pad whose hold bit a pad command flips: the TAME pad keeps its id, a negative pad is
        the first warp pad, others are clamped to the warp pads. */
    int heldPadOf (int pad) noexcept
    {
        if (pad == tamePad)
            return tamePad;
        return pad < 0 ? 0 : juce::jmin (pad, 3);
    }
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

PadPanel::PadPanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , afterPadEdit (std::move (wiring.afterPadEdit))
    , showMenu (std::move (wiring.showMenu))
    , morphPad (wiring.morphPad)
    , gridPad (wiring.gridPad)
    , syncMorphPad (std::move (wiring.syncMorphPad))
    , syncFrameGrid (std::move (wiring.syncFrameGrid))
{
}

PadPanel::~PadPanel() = default;

Randomizer::Target PadPanel::rollTarget (int scope, int action, int stage, int pad) const noexcept
{
    Randomizer::Target target;
    target.kind = scope;
    target.stage = scope == allStagesScope ? allStagesTargetStage : stage;
    target.layer = editorState.editLayerB() ? 1 : 0;
    target.pad = scope == padScope ? juce::jlimit (0, 3, pad) : 0;
    target.newAlgorithms = scope != curveScope && action == rollWithAlgorithmsAction ? 1 : 0;
    return target;
}

bool PadPanel::runRollCommand (int id, int stage, int pad)
{
    const int offset = id - firstRollCommand;
    if (offset < 0 || offset >= rollCommandCount)
        return false;
    const int scope = offset / rollScopeSize;
    const int action = offset % rollScopeSize;
    auto& randomizer = processor.editorSide().randomizer();

    if (action == holdAction)
    {
        // A hold only marks the target for later rolls: no undo step and nothing to refresh.
        const int layer = editorState.editLayerB() ? 1 : 0;
        if (!isStageId (stage))
            return true;
        if (scope == curveScope)
            randomizer.setCurveHeld (stage, layer, !randomizer.isCurveHeld (stage, layer));
        else if (scope == padScope)
            randomizer.setPadHeld (stage, heldPadOf (pad), !randomizer.isPadHeld (stage, heldPadOf (pad)));
        return true;
    }

    const auto target = rollTarget (scope, action, stage, pad);
    Randomizer::Result result;
    if (action == backAction || action == forwardAction)
        result = randomizer.step (target, action == backAction ? -1 : 1);
    else
        result = randomizer.roll (target, drawRollSeed());

    // A refusal (nothing to roll, held, no history, either end of it) changes nothing.
    if (result.ok && afterPadEdit != nullptr)
        afterPadEdit();
    return true;
}

std::uint64_t PadPanel::drawRollSeed()
{
    // Two steps of the randomiser's 48-bit generator, bits 16-47 of each, the first one high.
    auto& generator = processor.editorSide().randomizer().rollGenerator();
    const auto high = (std::uint32_t) generator.nextInt();
    const auto low = (std::uint32_t) generator.nextInt();
    return (std::uint64_t) high << 32 | low;
}

void PadPanel::addRollItems (juce::PopupMenu& menu, int scope, int stage, int pad)
{
    if (scope < curveScope || scope > allStagesScope)
        return;
    const int base = firstRollCommand + rollScopeSize * scope;
    // A preview of another stage would roll what is not shown, so only the holds stay offered.
    const bool free = editorState.peekedStage() < 0;
    const auto& randomizer = processor.editorSide().randomizer();
    const auto history = randomizer.historyInfo (rollTarget (scope, 0, stage, pad));
    const bool all = scope == allStagesScope;

    if (scope != curveScope)
    {
        const auto name = "Randomize " + scopeWord (scope);
        menu.addItem (base, name, free);
        menu.addItem (base + rollWithAlgorithmsAction, name + " + new algorithms", free);
    }
    menu.addItem (base + backAction, all ? "Back (all stages)" : "Back", free && history.count >= 1);
    menu.addItem (base + forwardAction, all ? "Forward (all stages)" : "Forward",
                  free && history.index >= 0 && history.index < history.count - 1);

    const bool stageKnown = isStageId (stage);
    if (scope == padScope)
        menu.addItem (base + holdAction, "Hold " + scopeWord (scope) + " (rolls skip it)", true,
                      stageKnown && randomizer.isPadHeld (stage, heldPadOf (pad)));
    else if (scope == curveScope)
        menu.addItem (base + holdAction, "Hold this curve (rolls skip it)", true,
                      stageKnown && randomizer.isCurveHeld (stage, editorState.editLayerB() ? 1 : 0));
}

//==============================================================================
// Morph cells

const CurveTable* PadPanel::morphCellCurve (int cell)
{
    if (cell < 0 || cell >= PadBase::cellCount || !processor.morph().cellBlobs().filled[(size_t) cell])
        return nullptr;
    return processor.morph().cellTablesFor (cell, editorState.editedStage());
}

std::uint64_t PadPanel::morphCellsRevision() const noexcept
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

juce::PopupMenu PadPanel::buildMorphCellMenu (int cell, std::map<int, juce::File>& presetFiles)
{
    const auto& morph = processor.morph();
    const bool filled = cell >= 0 && cell < PadBase::cellCount && morph.cellBlobs().filled[(size_t) cell];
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

void PadPanel::handleMorphCellMenu (int cell, int id, const std::map<int, juce::File>& presetFiles)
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

void PadPanel::showMorphCellMenu (int cell)
{
    auto files = std::make_shared<std::map<int, juce::File>>();
    auto menu = buildMorphCellMenu (cell, *files);
    // A dismissal resyncs the pad too: the morph may have moved while the menu was open. The menu
    // opens where the cell was clicked, not below the whole pad.
    showMenu (
        std::move (menu), morphPad, [this, cell, files] (int id) { handleMorphCellMenu (cell, id, *files); }, true,
        true);
}

juce::PopupMenu PadPanel::buildFrameCellMenu (int cell)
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
                  cell < PadBase::cellCount);
    menu.addItem (1, "Clear cell " + number, holds);
    return menu;
}

void PadPanel::handleFrameCellMenu (int cell, int id)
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

void PadPanel::showFrameCellMenu (int cell)
{
    showMenu (
        buildFrameCellMenu (cell), gridPad, [this, cell] (int id) { handleFrameCellMenu (cell, id); }, true, false);
}

} // namespace shaper::ui
