/*
 * Joins the warp pads, the frame grid and the morph pad to the processor: it builds their menus,
 * carries out the answers, and brings the views in step with the model. Menus encode their choice
 * in number ranges that the matching handler decodes, so builder and handler must change together.
 * Edits go through the processor, and a successful one is followed by a refresh of the pad
 * handles, the edit target and the curve. The sync methods compare the model with what was last
 * shown and repaint on a difference, so they can be called often. While another stage is being
 * peeked at, pasting, copying and swapping pads are refused. Pad clipboards, the drop in progress
 * and the see-through flag are the state shared between the methods.
 */
#include "editor/PadPanel.h"

#include "chain/CurveTable.h"
#include "chain/algo/AlgoDesc.h"
#include "editor/DialogHost.h"
#include "editor/DockClaim.h"
#include "editor/GridPad.h"
#include "editor/KeyState.h"
#include "editor/MiniGlyph.h"
#include "editor/MiniGrid.h"
#include "editor/MorphPad.h"
#include "editor/PadBase.h"
#include "editor/PresetBar.h"
#include "engine/StageId.h"
#include "params/ParamIds.h"
#include "parts/PartApply.h"
#include "parts/PartFiles.h"
#include "parts/PartKinds.h"
#include "parts/WarpValues.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/Settings.h"
#include "state/Slot.h"
#include "state/SlotSections.h"
#include "state/TuneRegistry.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/SlotWindow.h"
#include "zemra/DualXYControl.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace shaper::ui
{
namespace
{
    // A roll command is 700000 + 16 * scope + action. Four scopes of 16 fill the 64 ids, so 700017
    // is scope 1 (this pad) with action 1 (new algorithms).
    constexpr int firstRollCommand = 700000;
    constexpr int rollCommandCount = 64;
    constexpr int rollScopeSize = 16;

    constexpr int curveScope = 0;
    constexpr int padScope = 1;
    constexpr int allStagesScope = 3;

    // Action 0, the plain roll, has no name of its own: it is what runRollCommand does when no
    // other action matches.
    constexpr int rollWithAlgorithmsAction = 1;
    constexpr int backAction = 2;
    constexpr int forwardAction = 3;
    constexpr int holdAction = 4;

    // The TAME pad is number 6 both as a pad and as a host. Hosts 4 and 5 carry other controls,
    // which is why isPadId accepts 0-3 and 6 with a gap between.
    constexpr int tamePad = 6;
    constexpr int tameHost = 6;
    constexpr int warpPadCount = 4;
    // The randomiser's target stage for a roll of every stage.
    constexpr int allStagesTargetStage = 8;

    // The curve scope yields an empty word, as its menu has no Randomize items and spells out its
    // own hold text.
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
    // Preset ids start well above the fixed items 1 to 3 of the morph cell menu, so one number
    // tells them apart.
    constexpr int firstPresetItem = 100;
    const char* const presetPattern = "*.quorvanelpreset";

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int what, const char* pattern)
    {
        auto found = folder.findChildFiles (what, false, pattern);
        // Sorted by full path without regard to case, since a folder search promises no order.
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
            // A subfolder's presets are collected before its entry is added, so a branch without
            // presets leaves no empty submenu. nextId is shared by reference, which keeps ids
            // unique across levels.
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

    // Pad units (an axis spans 1 or 2): far below a pixel, far above a float's rounding.
    constexpr float roundTripSlack = 1.0e-5f;

    float rawValueOr (const ShaperAudioProcessor& processor, const char* id, float absent)
    {
        // Falls back to the given value for an unknown parameter id. A relaxed load is enough, as
        // the value is used alone and orders no other memory.
        const auto* raw = processor.parameterSet().rawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : absent;
    }

    // The TAME pad's place among a stage's send items.
    constexpr int tameSendIndex = 4;

    // Id ranges of the pad menus; onPadMenuResult tells the kinds apart by range alone, so they
    // must not overlap. Pads to send to take 8 ids per stage from 1000, banks one id per stage
    // from 3000 and from 4000.
    constexpr int copyPadItem = 1;
    constexpr int pastePadItem = 2;
    constexpr int copyBankItem = 3;
    constexpr int pasteBankItem = 4;
    constexpr int firstSendPadItem = 1000;
    constexpr int lastSendPadItem = 2999;
    constexpr int sendPadItemsPerStage = 8;
    constexpr int firstSendBankItem = 3000;
    constexpr int firstLoadBankItem = 4000;
    // Has to equal firstRollCommand + rollCommandCount - 1; beyond it a roll item would be offered
    // but not run.
    constexpr int lastRollCommand = 700063;
    constexpr int stageScope = 2;

    const juce::String clipboardName{ "clipboard" };

    bool isPadId (int pad) noexcept
    {
        return (pad >= 0 && pad < warpPadCount) || pad == tamePad;
    }

    /** The routing of a pad (0-3 or 6) of a stage: the stored one, else its built-in one. */
    slot::Slot padRouting (ShaperAudioProcessor& processor, int stage, int pad)
    {
        juce::ValueTree routings;
        {
            // The lock covers just the deep copy. Reading the slots from that private copy
            // afterwards holds nobody up.
            ShaperAudioProcessor::EditLock lock (processor);
            routings = processor.model().slotRoutingTree().createCopy();
        }
        const auto bank = slot::readStageSlots (routings, stage);
        // A stage's bank lists the warp pads at 0-3 and TAME at 4, so pad 6 is translated to index
        // 4. Other numbers clamp to a warp pad.
        return bank[(size_t) (pad == tamePad ? tameSendIndex : juce::jlimit (0, warpPadCount - 1, pad))];
    }

    bool holdsAlgorithm (const slot::Slot& routing)
    {
        // Either face counts, but the Alt face just when the slot has one.
        return !routing.main.instances.isEmpty() || (routing.hasAlt && !routing.alt.instances.isEmpty());
    }

    constexpr int resetWarpValuesItem = 1;
    // Part items lie above the roll commands, so handlePadStripMenuResult can split the two with a
    // single comparison.
    constexpr int firstPartItem = 800000;
    // A press this far outside the pads still counts as on the strip.
    constexpr int stripReach = 8;
} // namespace

// Several callbacks are moved out of wiring here, so padServicesOf must not take those from it: it
// reaches them through this and copies what stays in place, such as updateScopeVisuals and
// padHitOwner. A callback newly moved here must not be read from wiring there.
PadPanel::PadPanel (Wiring wiring)
    : processor (wiring.processor)
    , editorState (wiring.state)
    , showMenu (std::move (wiring.showMenu))
    , dockedControl (std::move (wiring.dockedControl))
    , content (wiring.content)
    , menuHost (wiring.menuHost)
    , curveView (wiring.curveView)
    , radialKnob (wiring.radialKnob)
    , tameGlyph (wiring.tameGlyph)
    , saveFrameButton (wiring.saveFrameButton)
    , framesCaption (wiring.framesCaption)
    , presetBar (wiring.presetBar)
    , dialogs (wiring.dialogs)
    , showSeeThrough (std::move (wiring.showSeeThrough))
    , transformDragging (std::move (wiring.transformDragging))
    , padDragging (std::move (wiring.padDragging))
    , slotEntry (std::move (wiring.slotEntry))
    , warpPadClaim (std::move (wiring.warpPadClaim))
    , refreshCurveClaim (std::move (wiring.refreshCurveClaim))
    , refreshTameClaim (std::move (wiring.refreshTameClaim))
    , refreshEditTarget (std::move (wiring.refreshEditTarget))
    , checkStaleFrames (std::move (wiring.checkStaleFrames))
    , stagePadsChanged (std::move (wiring.stagePadsChanged))
    , existingStages (std::move (wiring.existingStages))
    , frameGridEditor (std::move (wiring.frameGridEditor))
    , frameGridEditorArea (std::move (wiring.frameGridEditorArea))
    , dismissFullAreaPopup (std::move (wiring.dismissFullAreaPopup))
    , leaveFullScope (std::move (wiring.leaveFullScope))
    , gridPad (padServicesOf (wiring))
    , morphPad (padServicesOf (wiring))
    , miniGrid (padServicesOf (wiring), gridPad, morphPad)
    , pages (
          *this, processor, editorState, presetBar, curveView, [this] { checkStaleFrames(); },
          [this] { refreshEditTarget(); }, std::move (wiring.algoPages))
{
}

PadPanel::~PadPanel() = default;

// Called once for each of the three pad views, so each gets its own set of services. The callbacks
// capture the panel, which therefore has to outlive any use of them.
PadServices PadPanel::padServicesOf (const Wiring& wiring)
{
    // Called while the panel is built: only references are taken.
    return { processor,
             editorState,
             wiring.curveView,
             wiring.lookAndFeel,
             wiring.updateScopeVisuals,
             [this] { refreshCurveClaim(); },
             wiring.padHitOwner,
             [this] { syncFrameGrid(); },
             [this] { syncMorphPad(); },
             [this] (int cell) { showFrameCellMenu (cell); },
             [this] (int cell) { showMorphCellMenu (cell); },
             [this] { return morphPadPoint(); },
             [this] { return morphCellsRevision(); },
             [this] (int cell) { return morphCellCurve (cell); },
             [this]
             {
                 // No editor counts as a closed one.
                 auto* editor = frameGridEditor();
                 return editor != nullptr && editor->isEditorOpen();
             },
             [this] { openFrameGridEditor(); },
             [this] { presetBar.choosePresetFile ({}); },
             [this] { chooseWavetableFile(); },
             [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
             { showMenu (std::move (menu), target, std::move (onResult), false, false); } };
}

Randomizer::Target PadPanel::rollTarget (int scope, int action, int stage, int pad) const noexcept
{
    // Menu and command both build their target here, so the history that enables Back and Forward
    // belongs to the same scope, stage, layer and pad that a roll would change.
    Randomizer::Target target;
    target.kind = scope;
    target.stage = scope == allStagesScope ? allStagesTargetStage : stage;
    target.layer = editorState.editLayerB() ? 1 : 0;
    // The pad matters in the pad scope alone and is 0 elsewhere, so callers with another scope may
    // pass any number.
    target.pad = scope == padScope ? juce::jlimit (0, 3, pad) : 0;
    target.newAlgorithms = scope != curveScope && action == rollWithAlgorithmsAction ? 1 : 0;
    return target;
}

bool PadPanel::runRollCommand (int id, int stage, int pad)
{
    // Returns false for an id outside the roll range, so a caller could try it elsewhere; a roll
    // id is consumed even if it is refused. Id 700033 has offset 33: scope 2 (stage), action 1
    // (new algorithms).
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
        // Without a real stage there is nothing to hold, but the id was still a roll command,
        // hence true.
        if (!isStageId (stage))
            return true;
        // Each hold flips its present state. The stage and all-stages scopes have no hold, and
        // such an id passes through without effect.
        if (scope == curveScope)
            randomizer.setCurveHeld (stage, layer, !randomizer.isCurveHeld (stage, layer));
        else if (scope == padScope)
            randomizer.setPadHeld (stage, heldPadOf (pad), !randomizer.isPadHeld (stage, heldPadOf (pad)));
        return true;
    }

    const auto target = rollTarget (scope, action, stage, pad);
    Randomizer::Result result;
    // Back and Forward walk the recorded rolls of the target by one step; action 0 and 1 draw a
    // fresh seed for a new roll.
    if (action == backAction || action == forwardAction)
        result = randomizer.step (target, action == backAction ? -1 : 1);
    else
        result = randomizer.roll (target, drawRollSeed());

    // A refusal (nothing to roll, held, no history, either end of it) changes nothing.
    if (result.ok)
        afterPadEdit();
    return true;
}

std::uint64_t PadPanel::drawRollSeed()
{
    // Two steps of the randomiser's 48-bit generator, bits 16-47 of each, the first one high.
    auto& generator = processor.editorSide().randomizer().rollGenerator();
    // Two separate statements, because operands of one expression have no fixed order and the seed
    // would then depend on the compiler.
    const auto high = (std::uint32_t) generator.nextInt();
    const auto low = (std::uint32_t) generator.nextInt();
    // The casts to unsigned keep a negative draw from spreading its sign into the high half: a low
    // draw of -1 sets the lower 32 bits and no others.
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
    // Asked with action 0, as the history lookup needs the place and not a choice of algorithms.
    const auto history = randomizer.historyInfo (rollTarget (scope, 0, stage, pad));
    const bool all = scope == allStagesScope;

    // The curve scope gets no Randomize entries here, just Back, Forward and the hold.
    if (scope != curveScope)
    {
        const auto name = "Randomize " + scopeWord (scope);
        menu.addItem (base, name, free);
        menu.addItem (base + rollWithAlgorithmsAction, name + " + new algorithms", free);
    }
    menu.addItem (base + backAction, all ? "Back (all stages)" : "Back", free && history.count >= 1);
    // With 3 rolls recorded and index 1, Forward is on because 1 < 2; at index 2 the newest is
    // reached and it greys out. An index below 0 switches it off as well.
    menu.addItem (base + forwardAction, all ? "Forward (all stages)" : "Forward",
                  free && history.index >= 0 && history.index < history.count - 1);

    // Guards the hold lookups: for an unknown stage the tick is off and the randomiser isn't
    // asked.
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
    // Null tells the pad that there is no curve to preview. The range is checked before the cell
    // number is used as an index.
    if (cell < 0 || cell >= PadBase::cellCount || !processor.morph().cellBlobs().filled[(size_t) cell])
        return nullptr;
    return processor.morph().cellTablesFor (cell, editorState.editedStage());
}

// One number for the morph pad to compare instead of looking at every cell. The mask has a bit per
// filled cell, cells 0 and 3 giving 9, and the 16 cells fit below the revision, which starts at
// bit 16.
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
    // Uses items 1 to 3 for the cell actions and 100 upwards for presets. The files behind the
    // preset ids go into presetFiles, which must reach handleMorphCellMenu together with the
    // answer.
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
    // A missing preset folder simply leaves the submenu empty, and it is then greyed out.
    if (folder.isDirectory())
        addPresetItems (folder, presets, presetFiles, nextId);
    menu.addSubMenu ("Load preset into cell " + number, presets, presets.getNumItems() > 0);
    menu.addSeparator();
    // The dash is written as UTF-8 bytes, so the text has to be decoded as such; a plain literal
    // conversion is meant for ASCII.
    menu.addItem (3, juce::String::fromUTF8 ("Clear grid (all cells \xe2\x80\x94 back to single-preset mode)"),
                  morph.countMorphCells() > 0);
    return menu;
}

void PadPanel::handleMorphCellMenu (int cell, int id, const std::map<int, juce::File>& presetFiles)
{
    // An id of 0, a dismissed menu, matches no branch and goes straight to the sync below.
    auto& morph = processor.morph();
    if (id == 1)
        morph.storeMorphCell (cell);
    else if (id == 2)
        morph.clearMorphCell (cell);
    else if (id == 3)
    {
        // One lock spans the whole clear, so all the cells go under a single hold.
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
    // syncMorphPad repaints when the marker or the revision moved; this repaint covers the case
    // where it sees no difference.
    morphPad.repaint();
}

void PadPanel::showMorphCellMenu (int cell)
{
    // The answer arrives after this method has returned, so the file map is shared with the
    // callback rather than kept on the stack.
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
    // Stays false when the stage has no curve for layer 0, so the menu then offers to save and
    // greys out the clearing.
    bool holds = false;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        if (const auto* curve = processor.frames().layerCurve (editorState.editedStage(), 0))
            holds = curve->hasFrame (cell);
    }
    const juce::String number (cell + 1);
    juce::PopupMenu menu;
    // Here 2 saves and 1 clears, the reverse of the morph cell menu. handleFrameCellMenu uses the
    // same numbers, so don't align the two menus on one side alone.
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
    // The sync picks up the changed frames, and the repaint follows whether or not it found a
    // difference.
    syncFrameGrid();
    gridPad.repaint();
}

void PadPanel::showFrameCellMenu (int cell)
{
    showMenu (
        buildFrameCellMenu (cell), gridPad, [this, cell] (int id) { handleFrameCellMenu (cell, id); }, true, false);
}

//==============================================================================
// The pad views' sync

void PadPanel::syncWarpPadDots()
{
    // While the RADIAL knob is dragged its own value leads.
    if (transformDragging())
        return;
    // While another stage is peeked at, its layer 0 is shown, whichever layer is being edited.
    const bool layerBShown = editorState.peekedStage() < 0 && editorState.editLayerB();
    const int stage = editorState.peekedOrEditedStage();
    float radial = 0.0f;
    {
        // The lock is held for reading the value; the widgets are updated after it is released.
        ShaperAudioProcessor::EditLock lock (processor);
        radial = processor.pads().algoControlValue (stage, layerBShown ? 1 : 0, "xform.radial", 0);
    }
    // The TAME glyph and its claim show the shown curve's values too.
    tameGlyph.repaintIfMoved();
    refreshTameClaim();
    // A value that isn't finite leaves the knob as it was. The update sends no notification, or
    // the knob would write the model's own value back as if the user had turned it.
    if (std::isfinite (radial))
        radialKnob.setValue (radial, juce::dontSendNotification);
    syncWarpPadHandles();
}

void PadPanel::syncWarpPadHandles()
{
    // Tells whether routing moves a handle: the face must be a pad face with at least one of the
    // two neighbouring axes assigned. firstAxis is 0 for the plain handle and 2 for the CMD
    // handle.
    const auto drives = [] (const slot::Slot::Side& side, int firstAxis)
    {
        return side.kind == slot::padFace && (slotwin::findAssignment (side, firstAxis).valid() ||
                                              slotwin::findAssignment (side, firstAxis + 1).valid());
    };
    for (int pad = 0; pad < (int) warpPads.size(); ++pad)
    {
        // A pad without a routing entry, or whose claim can't compute positions, keeps its handles
        // where they are.
        const auto* entry = slotEntry (pad);
        const auto& claim = warpPadClaim (pad);
        auto& control = warpPads[(size_t) pad];
        // A pad under the pointer's drag leads; its values follow it, not the other way round.
        if (entry == nullptr || !claim.facePosition || (padDragging() && control.isMouseButtonDown()))
            continue;
        // Surfaces: 0 the MAIN face, 1 the Alt MAIN face, 2 the CMD face, 3 the Alt CMD face.
        // A handle a rounding step from its routed place stays: a position turned into its value
        // and back comes out an ulp or so away, and the user's own drag put it where it is.
        const auto place = [&claim] (int surface, juce::Point<float> shown, auto&& set)
        {
            // Asks the claim where routing puts the handle and moves it just when that differs by
            // more than the slack.
            const auto routed = claim.facePosition (surface);
            if (routed.getDistanceFrom (shown) > roundTripSlack)
                set (routed);
        };
        auto& sideA = control.view().sides[0];
        auto& sideB = control.view().sides[1];
        if (drives (entry->main, 0))
            place (0, sideA.mainPos, [&control] (juce::Point<float> p) { control.setPosition (p.x, p.y); });
        if (claim.hasCtrlMain && drives (entry->main, 2))
            place (2, sideB.mainPos, [&control] (juce::Point<float> p) { control.setCtrlPosition (p.x, p.y); });
        // The Alt handles depend on the slot having an Alt face and aren't put through the axis
        // test that the main ones pass.
        if (!claim.singleFace && entry->hasAlt)
            place (1, sideA.altPos, [&control] (juce::Point<float> p) { control.setAltFacePosition (p.x, p.y); });
        if (claim.hasCtrlAlt && entry->hasAlt)
            place (3, sideB.altPos, [&control] (juce::Point<float> p) { control.setCtrlAltPosition (p.x, p.y); });
    }
}

juce::Point<float> PadPanel::morphPadPoint() const
{
    // The parameter counts rows from the bottom and the screen from the top: morphY 0 becomes row
    // 3, morphY 3 becomes row 0. Missing parameters read as 0, which is the bottom left cell.
    const float x = rawValueOr (processor, "morphPos", 0.0f);
    const float y = 3.0f - juce::jlimit (0.0f, 3.0f, rawValueOr (processor, "morphY", 0.0f));
    return { x, y };
}

juce::Rectangle<int> PadPanel::padsRevealArea() const
{
    // Built from the bounds and not from visibility, so the area still holds while see-through has
    // hidden both pads.
    return morphPad.getBounds().getUnion (gridPad.getBounds());
}

void PadPanel::hidePadsForSeeThrough()
{
    for (juce::Component* pad : { static_cast<juce::Component*> (&morphPad), static_cast<juce::Component*> (&gridPad) })
        if (pad->isVisible())
            pad->setVisible (false);
}

void PadPanel::tickSeeThrough (bool altDown, bool curveDragging)
{
    // See-through hides the pads itself, so its own flag has to count as "pads up"; otherwise it
    // would switch itself off on the next tick and flicker.
    const bool padsUp = morphPad.isVisible() || gridPad.isVisible() || seeThrough;
    // A null source makes JUCE read the point as screen coordinates and convert it into the
    // content's.
    const auto pointer = content.getLocalPoint (nullptr, pointerOnScreen());
    const bool inside = padsRevealArea().contains (pointer);
    // A drag that began while looking through keeps looking through until Alt goes.
    const bool on = altDown && padsUp && (inside || (seeThrough && curveDragging));
    // With no change, an active see-through still hides the pads again, in case something showed
    // them since the last tick.
    if (on == seeThrough)
    {
        if (on)
            hidePadsForSeeThrough();
        return;
    }
    // Set before the syncs below, as both read it to decide whether their pad may show.
    seeThrough = on;
    showSeeThrough (on);
    if (on)
    {
        hidePadsForSeeThrough();
        return;
    }
    // Leaving see-through doesn't show the pads outright: the syncs bring back whichever ones
    // their own opacity still reveals.
    syncFrameGrid();
    syncMorphPad();
}

void PadPanel::syncMorphPad()
{
    // The pad's opacity and the see-through flag both have to agree before it shows.
    const bool visible = morphPad.isShown() && !seeThrough;
    if (visible != morphPad.isVisible())
    {
        morphPad.setVisible (visible);
        // The curve claim depends on which pad is up, so it is refreshed with each change of
        // visibility.
        refreshCurveClaim();
    }
    // A hidden pad leaves the remembered values untouched, so anything that moved meanwhile shows
    // up as a difference once it is visible again.
    if (!visible)
        return;

    const auto point = morphPadPoint();
    const auto revision = morphCellsRevision();
    // Nothing moved, so no repaint. A float widens to double without loss, which makes the exact
    // comparison reliable.
    if ((double) point.x == morphPadX && (double) point.y == morphPadY && revision == morphPadRevision)
        return;
    morphPadX = point.x;
    morphPadY = point.y;
    morphPadRevision = revision;
    morphPad.repaint();
    refreshCurveClaim();
}

void PadPanel::syncFrameGrid()
{
    auto& registry = tuneRegistry();
    // The hidden flags are looked up again when the registry's generation has moved, so the
    // frequent calls skip the lookups by name.
    if (frameGridSeen.tuneGeneration != registry.generation())
    {
        frameGridSeen.tuneGeneration = registry.generation();
        frameGridSeen.saveHidden = registry.isHidden ("saveFrameBtn");
        frameGridSeen.captionHidden = registry.isHidden ("framesCaption");
    }
    // Visible and hidden being equal means they disagree: both true is a button that should be
    // gone, both false one that should be there.
    if (saveFrameButton.isVisible() == frameGridSeen.saveHidden)
        saveFrameButton.setVisible (!frameGridSeen.saveHidden);
    if (framesCaption.isVisible() == frameGridSeen.captionHidden)
        framesCaption.setVisible (!frameGridSeen.captionHidden);

    gridPad.markContent();
    // While Alt looks through the pads they stay hidden, whatever their reveal.
    const bool shown = gridPad.isShown() && !seeThrough;
    if (shown != gridPad.isVisible())
    {
        gridPad.setVisible (shown);
        refreshCurveClaim();
    }
    if (!shown)
        return;

    const auto position = gridPad.framePosition();
    // Starts at -1 for a stage without a curve, and the lock covers just the reading of the
    // number.
    std::int32_t revision = -1;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        if (const auto* curve = processor.frames().layerCurve (editorState.editedStage(), 0))
            revision = curve->framesRevision;
    }
    // The same early way out as the morph pad's: position and frame revision must both be
    // unchanged to skip the repaint.
    if (position.x == frameGridSeen.x && position.y == frameGridSeen.y && revision == frameGridSeen.revision)
        return;
    frameGridSeen.x = position.x;
    frameGridSeen.y = position.y;
    frameGridSeen.revision = revision;
    gridPad.repaint();
    refreshCurveClaim();
}

void PadPanel::saveFrameToGrid()
{
    // A refused save is explained in a small menu at the button. Its one item is disabled, so no
    // handler is needed.
    if (!processor.frames().saveFrame (editorState.editedStage()))
    {
        juce::PopupMenu full;
        full.addSectionHeader ("Grid full (" + juce::String (16) + " cells)");
        full.addItem (1, "Right-click a cell on the grid to clear it", false);
        showMenu (std::move (full), saveFrameButton, {}, false, false);
    }
    syncFrameGrid();
}

void PadPanel::refreshPadWidgets()
{
    // Handles and edit target come first, so that the curve is laid out and repainted with their
    // new state.
    syncWarpPadDots();
    refreshEditTarget();
    // Laid out in place: the curve editor keeps its bounds in the content area.
    curveView.resized();
    curveView.repaint();
}

void PadPanel::afterPadEdit()
{
    // Pasted part trees change what the pads, the edit target and the curve show, and may make
    // frames saved with the old arrangement stale.
    syncWarpPadDots();
    refreshEditTarget();
    curveView.repaint();
    checkStaleFrames();
}

void PadPanel::setCurveAlgoControl (const char* algoId, int control, float value)
{
    const int layer = editorState.editLayerB() ? 1 : 0;
    // The lock spans finding the slot and writing to it, so the algorithm can't move to another
    // slot in between. The write goes by the instance's uid, and a curve without that algorithm is
    // left alone.
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (editorState.editedStage(), layer);
    const int slot = curve.opSlotOfAlgo (algoId);
    if (slot < 0)
        return;
    processor.pads().setInstanceControl (editorState.editedStage(), layer, curve.opSlots[(size_t) slot].uid, control,
                                         value);
}

float PadPanel::shownAlgoControlValue (const char* algoId, int control)
{
    // Reads from the stage on show, unlike setCurveAlgoControl, which writes to the edited one. A
    // peeked stage is read at layer 0.
    const bool peekShown = editorState.peekedStage() >= 0;
    const int stage = peekShown ? editorState.peekedStage() : editorState.editedStage();
    const int layer = !peekShown && editorState.editLayerB() ? 1 : 0;
    ShaperAudioProcessor::EditLock lock (processor);
    return processor.pads().algoControlValue (stage, layer, algoId, control);
}

void PadPanel::repaintPad (int host)
{
    // Hosts 0-3 are warp pads and 6 is the docked control; 4, 5 and anything else are ignored.
    if (host >= 0 && host < (int) warpPads.size())
        warpPads[(size_t) host].contentChanged();
    else if (host == tameHost)
        dockedControl().contentChanged();
}

juce::String PadPanel::padHostLabel (int host)
{
    switch (host)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        // Labels count from 1, so host 2 reads "PAD 3".
        return "PAD " + juce::String (host + 1);
    case 4:
        return "BENDER";
    case 5:
        return "MACRO";
    case tameHost:
        return "TAME";
    default:
        return {};
    }
}

//==============================================================================
// Capturing and pasting pads

juce::String PadPanel::padSummary (int stage, int pad)
{
    // A bad stage or pad reads as "empty", so menu captions need no check of their own.
    if (!isStageId (stage) || !isPadId (pad))
        return "empty";
    const auto routing = padRouting (processor, stage, pad);
    juce::StringArray names;
    const auto addNames = [&names] (const slot::Slot::Side& side)
    {
        for (const auto& instance : side.instances)
        {
            const auto* descriptor = instance.descriptor();
            // An instance without a descriptor or caption still gets a "?", so the number of names
            // matches the number of algorithms. Main face names come first, then those of the Alt
            // face, as in "A + B".
            names.add (descriptor != nullptr && descriptor->caption != nullptr ? juce::String (descriptor->caption)
                                                                               : juce::String ("?"));
        }
    };
    addNames (routing.main);
    if (routing.hasAlt)
        addNames (routing.alt);
    return names.isEmpty() ? juce::String ("empty") : names.joinIntoString (" + ");
}

PadClipboard PadPanel::capturePad (int stage, int pad)
{
    PadClipboard record;
    record.kind = pad == tamePad ? parts::tame : parts::warpPad;
    // Taken once before the loop, so both layers are captured from the same state.
    const auto state = parts::stateForParts (processor);
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        address.pad = pad;
        // first holds layer 0 and second layer 1. pastePad and pastePadBank read them back in that
        // order, whichever layer is being edited.
        auto tree = parts::capturePart (processor, state, record.kind, address, clipboardName, {});
        (layer == 0 ? record.pads[0].first : record.pads[0].second) = tree;
    }
    // The label is made at capture, so the Paste item goes on naming what was copied even after
    // the source pad has changed.
    record.source = padHostLabel (pad) + " of " + stagePrefixString (stage) + " (" + padSummary (stage, pad) + ")";
    return record;
}

PadClipboard PadPanel::capturePadBank (int stage)
{
    PadClipboard record;
    record.kind = parts::warpBank;
    const auto state = parts::stateForParts (processor);
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        // The bank is captured before the address gets a pad number; pads[0] keeps the bank trees
        // and pads[1] those of the TAME pad.
        auto bank = parts::capturePart (processor, state, parts::warpBank, address, clipboardName, {});
        address.pad = tamePad;
        auto tame = parts::capturePart (processor, state, parts::tame, address, clipboardName, {});
        (layer == 0 ? record.pads[0].first : record.pads[0].second) = bank;
        (layer == 0 ? record.pads[1].first : record.pads[1].second) = tame;
    }
    record.source = "the pads of " + stagePrefixString (stage);
    return record;
}

bool PadPanel::pastePad (const PadClipboard& record, int stage, int pad, const juce::String& undoName)
{
    // Refuses an empty record, a peeked stage, a whole bank, and a mismatch between TAME and warp
    // pads: a TAME record on pad 2 compares true with false and is turned away.
    if (!record.pads[0].first.isValid() || editorState.peekedStage() >= 0 || record.kind == parts::warpBank ||
        (record.kind == parts::tame) != (pad == tamePad))
        return false;
    juce::Array<parts::AddressedTree> list;
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        address.pad = pad;
        // Both layers go to applyParts in one list under one undo name, rather than in two calls.
        list.add ({ layer == 0 ? record.pads[0].first : record.pads[0].second, address });
    }
    // When nothing was applied, the views need no refresh and the caller learns it from the false.
    if (!parts::applyParts (processor, list, undoName))
        return false;
    afterPadEdit();
    return true;
}

bool PadPanel::pastePadBank (const PadClipboard& record, int stage, const juce::String& undoName)
{
    // The counterpart of pastePad's check: here the record has to be a bank.
    if (!record.pads[0].first.isValid() || editorState.peekedStage() >= 0 || record.kind != parts::warpBank)
        return false;
    juce::Array<parts::AddressedTree> list;
    for (int layer = 0; layer < 2; ++layer)
    {
        parts::Address address;
        address.stage = stage;
        address.layer = layer;
        // Puts four trees in the list: bank and TAME for layer 0, then the same pair for layer 1.
        // The address is copied into the list, so changing its pad afterwards affects the next
        // entry alone.
        list.add ({ layer == 0 ? record.pads[0].first : record.pads[0].second, address });
        address.pad = tamePad;
        list.add ({ layer == 0 ? record.pads[1].first : record.pads[1].second, address });
    }
    if (!parts::applyParts (processor, list, undoName))
        return false;
    afterPadEdit();
    return true;
}

//==============================================================================
// Moving pads within a stage

void PadPanel::copyPadInStage (int stage, int from, int to)
{
    // The peek test comes first, so a preview never lets the copy run. Whatever fails here leaves
    // before the undo step is committed and adds no entry.
    if (editorState.peekedStage() >= 0 || !processor.pads().copyPad (stage, from, to))
        return;
    stagePadsChanged (stage);
    syncWarpPadDots();
    processor.history().commitUndoTransaction ("Copy pad");
    checkStaleFrames();
}

void PadPanel::movePadOnto (int stage, int from, int to, bool copy)
{
    // Accepts warp pads 0-3; a drop on the source itself or any other number is ignored.
    if (from == to || from < 0 || from >= warpPadCount || to < 0 || to >= warpPadCount)
        return;
    // Without the copy flag the two pads are exchanged in either case. An empty target just gives
    // the undo step the name "Move pad", because that is how the swap looks to the user.
    if (copy)
        copyPadInStage (stage, from, to);
    else
        swapPadsNamed (stage, from, to, holdsAlgorithm (padRouting (processor, stage, to)) ? "Swap pads" : "Move pad");
}

void PadPanel::swapPadsNamed (int stage, int a, int b, const juce::String& undoName)
{
    if (editorState.peekedStage() >= 0 || !processor.pads().swapPads (stage, a, b))
        return;
    stagePadsChanged (stage);
    syncWarpPadDots();
    processor.history().commitUndoTransaction (undoName);
    checkStaleFrames();
}

void PadPanel::wireWarpPadDrops()
{
    // Lights one pad and clears the rest, repainting those that change. The source is never lit,
    // and a target of -1 clears all. The callbacks keep their own copy of this lambda because they
    // outlive this method.
    const auto highlightOnly = [this] (int target)
    {
        for (int pad = 0; pad < warpPadCount; ++pad)
        {
            auto& control = warpPads[(size_t) pad];
            const bool on = pad == target && target != padDrop.source;
            if (control.options().highlight != on)
            {
                control.options().highlight = on;
                control.repaint();
            }
        }
    };
    for (int pad = 0; pad < warpPadCount; ++pad)
    {
        auto& control = warpPads[(size_t) pad];
        control.callbacks().onButtonPress = [this, pad] (const juce::MouseEvent& event) {
            // Remembers the source and whether Ctrl or Alt was down at the press.
            padDrop = { pad, event.mods.isCtrlDown() || event.mods.isAltDown() };
        };
        control.callbacks().onButtonDrag = [this, highlightOnly] (const juce::MouseEvent& event)
        { highlightOnly (warpPadAt (event.getScreenPosition())); };
        control.callbacks().onButtonRelease = [this, highlightOnly] (const juce::MouseEvent& event)
        {
            // The highlights go out first, on every way out of the release.
            highlightOnly (-1);
            const int target = warpPadAt (event.getScreenPosition());
            // A modifier held at the press or at the release is enough to make it a copy.
            const bool copy = padDrop.copy || event.mods.isCtrlDown() || event.mods.isAltDown();
            const int source = padDrop.source;
            // Reset once its fields have been read, so a release that came without a press finds
            // source -1 and does nothing.
            padDrop = {};
            if (target < 0 || target == source || source < 0)
                return;
            movePadOnto (editorState.editedStage(), source, target, copy);
            // The selection follows the drop to the target pad.
            editorState.setSelectedPad (target);
        };
    }
}

int PadPanel::warpPadAt (juce::Point<int> screen)
{
    // Works in screen coordinates, because a drag reports to the pad it began on while the pointer
    // is over another. Hidden pads can't be hit.
    for (int pad = 0; pad < warpPadCount; ++pad)
        if (warpPads[(size_t) pad].isVisible() && warpPads[(size_t) pad].getScreenBounds().contains (screen))
            return pad;
    return -1;
}

int PadPanel::getPadDropTarget() const noexcept
{
    // The highlight flags are the one record of the current target, so no second copy can disagree
    // with them. -1 means none.
    for (int pad = 0; pad < warpPadCount; ++pad)
        if (warpPads[(size_t) pad].options().highlight)
            return pad;
    return -1;
}

//==============================================================================
// The pad object menu

void PadPanel::addPadBankMenu (juce::PopupMenu& menu, int stage)
{
    const bool free = editorState.peekedStage() < 0;
    // padClipboards[1] holds a bank and padClipboards[0] a single pad, so copying one leaves the
    // other in place.
    const auto& bank = padClipboards[1];
    const bool bankHeld = bank.pads[0].first.isValid();
    juce::PopupMenu sub;
    sub.addItem (copyBankItem, "Copy pad bank (4 pads + TAME)", free);
    sub.addItem (pasteBankItem, bankHeld ? "Paste pad bank (" + bank.source + ")" : juce::String ("Paste pad bank"),
                 free && bankHeld);

    juce::PopupMenu sendTo, loadFrom;
    for (const int other : existingStages())
    {
        // A stage is not offered itself as a source or target. The item id carries the stage: 3002
        // sends to stage 2, 4002 loads from it.
        if (other == stage)
            continue;
        sendTo.addItem (firstSendBankItem + other, stagePrefixString (other), free);
        loadFrom.addItem (firstLoadBankItem + other, stagePrefixString (other), free);
    }
    // Both submenus are filled by the same loop, so one count answers for the two.
    const bool others = sendTo.getNumItems() > 0;
    sub.addSubMenu ("Send pad bank to stage", sendTo, others);
    sub.addSubMenu ("Load pad bank from stage", loadFrom, others);
    menu.addSubMenu ("Pad bank", sub);
}

juce::PopupMenu PadPanel::buildPadObjectMenu (int pad)
{
    const int stage = editorState.editedStage();
    const bool free = editorState.peekedStage() < 0;
    const bool tame = pad == tamePad;
    const auto& clip = padClipboards[0];
    const bool clipHeld = clip.pads[0].first.isValid();

    juce::PopupMenu menu;
    menu.addSectionHeader (padHostLabel (pad) + ": " + padSummary (stage, pad));
    menu.addItem (copyPadItem, "Copy pad", free);
    // Pasting needs a record of the same family: TAME onto TAME, a warp pad onto a warp pad.
    // pastePad tests this again.
    menu.addItem (pastePadItem, clipHeld ? "Paste pad (" + clip.source + ")" : juce::String ("Paste pad"),
                  free && clipHeld && (clip.kind == parts::tame) == tame);

    // One submenu per present stage, the edited one first, each with the pads of the same family.
    juce::PopupMenu sendCopy;
    auto stages = existingStages();
    // Removed and put back at the front, so the edited stage leads the list whether or not it was
    // in it, and doesn't appear twice.
    stages.erase (std::remove (stages.begin(), stages.end(), stage), stages.end());
    stages.insert (stages.begin(), stage);
    for (const int target : stages)
    {
        juce::PopupMenu pads;
        for (const int other : tame ? std::vector<int>{ tamePad } : std::vector<int>{ 0, 1, 2, 3 })
        {
            // The pad itself is left out. For TAME this empties the edited stage's submenu, which
            // is then not added.
            if (target == stage && other == pad)
                continue;
            const int index = other == tamePad ? tameSendIndex : other;
            // The id packs stage and pad: pad 3 of stage 2 is 1000 + 16 + 3 = 1019, and the TAME
            // pad there, index 4, is 1020.
            pads.addItem (firstSendPadItem + sendPadItemsPerStage * target + index,
                          padHostLabel (other) + "  (" + padSummary (target, other) + ")", free);
        }
        if (pads.getNumItems() > 0)
            sendCopy.addSubMenu (stagePrefixString (target) + (target == stage ? "  (this stage)" : ""), pads);
    }
    menu.addSubMenu ("Send a copy to", sendCopy, sendCopy.getNumItems() > 0);
    menu.addSeparator();

    // TAME gets no Randomize submenu, since rollTarget addresses pads 0-3.
    if (!tame)
    {
        juce::PopupMenu roll;
        addRollItems (roll, padScope, stage, pad);
        menu.addSubMenu ("Randomize", roll);
        menu.addSeparator();
    }
    addPadBankMenu (menu, stage);
    return menu;
}

void PadPanel::showPadObjectMenu (int pad, juce::Point<int> screenPos)
{
    if (!isPadId (pad))
        return;
    if (pad < 4)
        editorState.setSelectedPad (pad); // the warp pad asked about becomes the one the part actions address
    juce::ignoreUnused (screenPos);       // the pad is right-clicked there: the menu opens at the mouse
    showMenu (
        buildPadObjectMenu (pad), menuHost, [this, pad] (int id) { onPadMenuResult (pad, id); }, true, false);
}

void PadPanel::onPadMenuResult (int pad, int id)
{
    // The stage is read when the answer comes, not when the menu opened.
    const int stage = editorState.editedStage();
    if (id <= 0)
        return;
    if (id >= firstRollCommand && id <= lastRollCommand)
    {
        runRollCommand (id, stage, pad);
        return;
    }
    if (id == copyPadItem)
    {
        // Needs a named variable: the clipboard's assignment takes a non-const reference, which a
        // temporary can't bind to. It also swaps the labels, so captured ends up with the old one
        // and must not be used afterwards.
        auto captured = capturePad (stage, pad);
        padClipboards[0] = captured;
    }
    else if (id == pastePadItem)
    {
        pastePad (padClipboards[0], stage, pad, "Paste pad");
    }
    else if (id == copyBankItem)
    {
        auto captured = capturePadBank (stage);
        padClipboards[1] = captured;
    }
    else if (id == pasteBankItem)
    {
        pastePadBank (padClipboards[1], stage, "Paste pad bank");
    }
    else if (id >= firstSendPadItem && id <= lastSendPadItem)
    {
        // A copy taken afresh: the pad clipboard keeps what it held.
        const int target = (id - firstSendPadItem) / sendPadItemsPerStage;
        // Undoes the packing of buildPadObjectMenu: 1019 gives 19 / 8 = stage 2 and 19 % 8 = pad
        // 3. Remainders 5 to 7 stand for no pad and are dropped below.
        const int index = (id - firstSendPadItem) % sendPadItemsPerStage;
        if (target >= numStages || index > tameSendIndex)
            return;
        pastePad (capturePad (stage, pad), target, index == tameSendIndex ? tamePad : index,
                  "Send pad to " + stagePrefixString (target));
    }
    else if (id >= firstSendBankItem && id < firstSendBankItem + numStages)
    {
        const int target = id - firstSendBankItem;
        pastePadBank (capturePadBank (stage), target, "Send pad bank to " + stagePrefixString (target));
    }
    else if (id >= firstLoadBankItem && id < firstLoadBankItem + numStages)
    {
        const int source = id - firstLoadBankItem;
        // Loading is sending with the ends exchanged: the other stage is captured and the edited
        // one receives it.
        pastePadBank (capturePadBank (source), stage, "Load pad bank from " + stagePrefixString (source));
    }
}

//==============================================================================
// The pad strip menu and pad saving

juce::Rectangle<int> PadPanel::padStripArea() const
{
    juce::Rectangle<int> strip;
    for (const auto& pad : warpPads)
    {
        // Pads that aren't on screen don't count. With none showing the result stays empty, and
        // showPadStripMenu takes that as "no strip".
        if (!pad.isShowing())
            continue;
        const auto area = content.getLocalArea (&pad, pad.getLocalBounds());
        strip = strip.isEmpty() ? area : strip.getUnion (area);
    }
    return strip;
}

juce::PopupMenu PadPanel::buildPadStripMenu()
{
    const int stage = editorState.editedStage();
    // The part items of the previous menu are dropped before addPartsSubmenu brings in the new
    // ones.
    presetBar.clearPartMenuItems();
    parts::Address bank;
    bank.stage = stage;
    bank.layer = editorState.editLayerB() ? 1 : 0;
    // The selection is clamped, so the address names a warp pad whatever was selected.
    bank.pad = juce::jlimit (0, 3, editorState.selectedPad());

    juce::PopupMenu menu;
    presetBar.addPartsSubmenu (menu, parts::warpBank, bank);
    menu.addSeparator();
    // Greyed out while the stage's warp values are at their defaults, as a reset would change
    // nothing.
    menu.addItem (resetWarpValuesItem, "Reset all warp values", !parts::warpValuesAreDefault (processor, stage));
    menu.addSeparator();
    addPadBankMenu (menu, stage);

    juce::PopupMenu roll;
    addRollItems (roll, stageScope, stage, 0);
    menu.addSubMenu ("Randomize stage", roll);
    return menu;
}

bool PadPanel::showPadStripMenu (const juce::MouseEvent& event)
{
    const auto strip = padStripArea();
    // The strip is in content coordinates, so the event has to be relative to the content as well.
    // A false return leaves the press to the caller.
    if (strip.isEmpty() || !strip.expanded (stripReach).contains (event.getPosition()))
        return false;
    const int stage = editorState.editedStage(); // the result acts on the stage edited now
    showMenu (
        buildPadStripMenu(), content, [this, stage] (int id) { handlePadStripMenuResult (stage, id); }, true, false);
    return true;
}

void PadPanel::handlePadStripMenuResult (int stage, int id)
{
    if (id <= 0)
        return;
    if (id == resetWarpValuesItem)
    {
        // The views are refreshed when the reset reports that it did something.
        if (parts::resetWarpValuesStep (processor, stage))
            refreshPadWidgets();
        return;
    }
    // Everything below the part items shares the pad menu's ids and goes to its handler. Pad 0 is
    // just a filler: the bank items and the stage roll offered here make no use of it.
    if (id < firstPartItem)
    {
        onPadMenuResult (0, id);
        return;
    }
    presetBar.handlePartMenuItem (id);
}

void PadPanel::promptSavePadOrBank (const parts::Address& target)
{
    // The answer may come after the panel has gone; the safe pointer then reads null, and both
    // callbacks check it.
    juce::Component::SafePointer<PadPanel> self (this);
    auto* dialog = dialogs.open ("Save", "Save this pad, or the whole bank (all four pads)?", {}, "THIS PAD", {},
                                 [self, target] (int result, juce::AlertWindow&)
                                 {
                                     // 1 is this pad, 2 the whole bank; Cancel's 0 or any other
                                     // result saves nothing.
                                     if (self == nullptr || (result != 1 && result != 2))
                                         return;
                                     const int kind = result == 1 ? parts::warpPad : parts::warpBank;
                                     // The naming dialog opens from a later call, once this one is gone.
                                     juce::MessageManager::callAsync (
                                         [self, kind, target]
                                         {
                                             if (self != nullptr)
                                                 self->presetBar.promptSavePart (kind, target);
                                         });
                                 });
    // With no dialog opened there is nothing to add the other buttons to.
    if (dialog == nullptr)
        return;
    // "WHOLE BANK" answers no key and sits between the two others.
    dialog->addButton ("WHOLE BANK", 2);
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

void PadPanel::savePartFromPage (int kind, const parts::Address& target)
{
    // TAME goes straight to naming. For the other kinds the user's answer, pad or bank, decides
    // what is saved.
    if (kind == parts::tame)
        presetBar.promptSavePart (kind, target);
    else
        promptSavePadOrBank (target);
}

namespace
{
    constexpr const char* exportFileName = "QUORVANEL wavetable.wav";
} // namespace

void PadPanel::openFrameGridEditor()
{
    auto* gridEditor = frameGridEditor();
    if (gridEditor == nullptr)
        return;
    // Pop-ups, the full scope and the mini grid are put away before the editor opens over the
    // content. If there is no editor, the early return leaves them all open.
    dockedControl().closePopup();
    for (auto& pad : warpPads)
        pad.closePopup();
    dismissFullAreaPopup();
    if (editorState.fullScope())
        leaveFullScope();
    miniGrid.close();
    // Placed before it opens, so it comes up at its final size.
    gridEditor->setBounds (frameGridEditorArea());
    gridEditor->open (editorState.editedStage());
}

void PadPanel::chooseWavetableFile()
{
    // The chooser answers later, possibly after the panel is gone, so the callback goes through a
    // safe pointer.
    juce::Component::SafePointer<PadPanel> self (this);
    dialogs.chooseFile ("Load a wavetable", settings::wavetableFolder(), "*.wav;*.WAV",
                        [self] (const juce::File& chosen)
                        {
                            // A cancelled chooser, a folder or a path with nothing at it imports nothing.
                            if (self != nullptr && chosen.existsAsFile())
                                self->importWavetableFile (chosen);
                        });
}

wt::ImportRequest PadPanel::wavetableImportRequest (const juce::File& file)
{
    wt::ImportRequest request;
    request.file = file;
    request.frameSize = 2048;
    request.selection.mode = 0;
    request.selection.from = 0;
    request.selection.to = -1;
    request.selection.step = 1;
    request.selection.start = 0;
    request.selection.seed = 1;
    request.selection.hand.clear();
    // Sixteen frames at most, as many as the pad has cells.
    request.selection.maxCount = 16;
    request.targetCell = -1;
    // A stage that keeps a source imports with the conditioning its source was made with.
    const auto kept = wt::stageSourceInfo (processor, editorState.editedStage());
    request.skew = kept.present ? kept.sk : 45.0f;
    request.amount = kept.present ? kept.am : -1.0f;
    request.lowPass = kept.present ? kept.lp : 0.0f;
    return request;
}

bool PadPanel::importWavetableFile (const juce::File& file)
{
    const auto request = wavetableImportRequest (file);
    wt::ImportReport report;
    // A code of 0 is success; anything else is looked at after the views have been refreshed.
    const int code = wt::importWavetable (processor, editorState.editedStage(), request, report);

    // Whatever came of it, the frame-grid controls show the stage as it now is, each laid out in
    // place: they are content children at their layout places.
    syncFrameGrid();
    for (juce::Component* shown : { static_cast<juce::Component*> (&gridPad), static_cast<juce::Component*> (&miniGrid),
                                    static_cast<juce::Component*> (&curveView) })
    {
        // Called directly, since unchanged bounds would not make JUCE lay the component out again.
        shown->resized();
        shown->repaint();
    }

    if (code != 0)
    {
        // The importer's own message wins, and the general text for the code fills in when there
        // is none.
        dialogs.showNotice ("Import failed",
                            report.message.isNotEmpty() ? report.message : juce::String (wt::wavErrorText (code)));
        return false;
    }
    // Just a successful import opens the editor, which shows the frames that came in.
    openFrameGridEditor();
    return true;
}

juce::File PadPanel::wavetableExportStart()
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // Without a Music folder the chooser gets the name alone, which a file can only hold as a
    // child of the working folder.
    return (music.isDirectory() ? music : juce::File::getCurrentWorkingDirectory()).getChildFile (exportFileName);
}

void PadPanel::wavetableExportToFile (int frames)
{
    juce::Component::SafePointer<PadPanel> self (this);
    dialogs.chooseSaveFile (
        "Export a wavetable", wavetableExportStart(), "*.wav",
        [self, frames] (const juce::File& chosen)
        {
            // An empty file is how a cancelled chooser answers.
            if (self == nullptr || chosen == juce::File())
                return;
            // JUCE ignores case here, so "Take.WAV" stays as it is, while "take" and "take.aif"
            // both become "take.wav".
            const auto target = chosen.hasFileExtension ("wav") ? chosen : chosen.withFileExtension ("wav");
            // The frame count was fixed when the chooser opened; the stage is the one edited when
            // the file is chosen.
            const int code = wt::exportWavetableFile (self->processor, self->editorState.editedStage(), target, frames);
            if (code != 0)
            {
                self->dialogs.showNotice ("Export failed", wt::wavErrorText (code));
                return;
            }
            self->dialogs.showNotice (
                "Wavetable exported",
                target.getFileName() + "\n\n" + juce::String (frames) +
                    " frames of 2048 samples, 32-bit float.\nAny wavetable synth will read it as a wave "
                    "and play your curve; QUORVANEL reads it back bit for bit.");
        });
}

} // namespace shaper::ui
