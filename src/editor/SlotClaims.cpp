/*
 * Turns the stored pad routings of one stage into the claims that tell each XY control what it
 * shows, moves and commits. Data runs from the stage's slot tree into slotTable, from there
 * through a SlotBridge into a DockClaim, and from the claim into a warp pad or the shared docked
 * control. Values are read from the shown stage, peeked or edited, while control edits go to the
 * edited stage and end in an undo commit. The selected curve segment takes a parallel path:
 * pullSegmentSlot loads its host slot and commitSegmentSlot stores it. Access to the model goes
 * through EditLock, held for short scopes. resyncSlotTable has to fill the table before claims can
 * be built, since slots missing from it are skipped.
 */
#include "editor/SlotClaims.h"

#include "chain/algo/AlgoRegistry.h"
#include "editor/AlgoPages.h"
#include "editor/DockBroker.h"
#include "editor/DrawingRoutines.h"
#include "editor/EditorState.h"
#include "editor/KeyRouter.h"
#include "editor/MiniGlyph.h"
#include "engine/StageId.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "ui/AlgoDisplay.h"
#include "ui/AlgoQuadPanel.h"
#include "ui/CurveEditor.h"
#include "ui/FullAreaPage.h"
#include "ui/SlotWindow.h"
#include "ui/curve/FoldLabels.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace shaper
{
namespace
{
    // The slot ids the table keeps: the four warp pads, the plugin-wide bender and macro host, and
    // TAME.
    constexpr std::array<int, 7> tableIds{
        0, 1, 2, 3, slot::Slot::benderId, slot::Slot::macroHostId, slot::Slot::tameId
    };
    constexpr int tamePad = 6; // TAME's pad in a part address
} // namespace

namespace slot
{
    // One matching instance is enough, but only on a pad face; another kind of face returns false
    // whatever it holds. The answer selects between the combined trace and the separate previews
    // in paintSlotFaceBackdrop.
    bool faceHasMotionWarp (const Slot::Side& side)
    {
        if (side.kind != padFace)
            return false;
        for (const auto& instance : side.instances)
            if (instance.algoId == "warp.sync" || instance.algoId == "warp.wiggle")
                return true;
        return false;
    }
} // namespace slot
} // namespace shaper

namespace shaper::ui
{
namespace
{
    constexpr int warpPadCount = 4;
    // TAME's pad index when instances are matched against a chain op's padSlot. It differs from
    // tamePad, the 6 used in part addresses, so the two must not be swapped.
    constexpr int tamePadIndex = 4;
    // Undo caption used when no instance of a slot has a category row.
    constexpr const char* editPadStep = "Edit pad";
    // Undo caption for a toggle, whatever algorithm the toggle belongs to.
    constexpr const char* toggleStep = "Warp curve";

    // Ties an algorithm id prefix to its edit flags and to the caption its undo step carries.
    struct CategoryRow
    {
        const char* prefix;
        int flags;
        const char* caption;
    };
    // Flags 1 and 2 mark algorithms whose edits change the curve; 0 those that only reshape it later.
    constexpr std::array<CategoryRow, 9> categoryRows{ { { "xform.", 1, "Transform curve" },
                                                         { "warp.", 2, "Warp curve" },
                                                         { "curve.", 2, "Warp curve" },
                                                         { "filter.", 2, "Tame curve" },
                                                         { "fold.", 2, "Fold curve" },
                                                         { "noise.", 2, "Texture curve" },
                                                         { "win.", 2, "Window curve" },
                                                         { "tame.", 0, "Tame curve" },
                                                         { "quantize.", 0, "Texture curve" } } };

    /** The row with the longest prefix that begins the id; null when none does. */
    const CategoryRow* categoryRowOf (const juce::String& algoId)
    {
        // Comparing lengths makes the result independent of row order should one prefix ever begin
        // another. On equal lengths the earlier row stays.
        const CategoryRow* best = nullptr;
        for (const auto& row : categoryRows)
            if (algoId.startsWith (row.prefix) &&
                (best == nullptr || std::strlen (row.prefix) > std::strlen (best->prefix)))
                best = &row;
        return best;
    }

    /** The control's descriptor record; null for an unknown algorithm or an index out of range. */
    const algo::AlgoParam* controlOf (const slot::AlgoInstance& instance, int control)
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        if (desc == nullptr || control < 0 || control >= desc->controlCount)
            return nullptr;
        return &desc->controls[(size_t) control];
    }

    // False for an unknown algorithm or a bad index as well, so callers that need to tell a slider
    // from a missing control must also test controlOf.
    bool isToggle (const slot::AlgoInstance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr && param->kind == algo::ControlKind::toggle;
    }

    /** An axis label: the bound control's prefix and the axis caption, or the caption alone. */
    juce::String axisLabel (const juce::String& prefix, const juce::String& caption)
    {
        // A prefix without a caption gives an empty label, which warpPadSummary then shows as a
        // dash or uses to leave out the Ctrl line.
        return prefix.isNotEmpty() && caption.isNotEmpty() ? prefix + " " + caption : caption;
    }

    juce::String orDash (const juce::String& text)
    {
        return text.isEmpty() ? juce::String ("-") : text;
    }
    constexpr int tameHost = 6;
    // How far dockedPopupArea lifts the top edge for the taller pages, in the pop-up layer's
    // coordinates.
    constexpr int popupRaise = 204;
    // Bounds the controls read per algorithm while painting; controls from index 8 on do not
    // affect a backdrop.
    constexpr int maxPreviewControls = 8;

    // Upper bounds on samples per paint, so that a very wide pop-up does not raise the cost
    // without limit.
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
        // The mask wraps the counter: k = 5 gives 5 & 3 = 1, the analyzer colour. The palette is
        // read at each call, so a changed palette shows at the next paint.
        const auto& palette = colours::activePalette;
        const std::array<juce::Colour, 4> turns{ palette.accent, palette.analyzer, palette.output, palette.input };
        return turns[(size_t) (k & 3)];
    }

    // Algorithms with a segment recipe are left out of the pad backdrops; both painters skip them.
    bool isSegmentAlgorithm (const algo::AlgoDesc& desc) noexcept
    {
        return desc.segmentRecipe != 0;
    }
} // namespace

// Only stores the wiring and calls none of it. The controls get their claims from
// refreshSlotClaims and their drawing and pop-up callbacks from wireSlotFaces.
SlotClaims::SlotClaims (ShaperAudioProcessor& owner, EditorState& state, Wiring wiring)
    : processor (owner)
    , editorState (state)
    , curveEditor (wiring.curveEditor)
    , dockedControl (wiring.dockedControl)
    , broker (wiring.broker)
    , findDockClaim (std::move (wiring.findDockClaim))
    , dockTarget (std::move (wiring.dockTarget))
    , segmentBridge (std::move (wiring.segmentBridge))
    , curvePointer (std::move (wiring.curvePointer))
    , warpPads (wiring.warpPads)
    , tameClaim (wiring.tameClaim)
    , tameDragConfig (wiring.tameDragConfig)
    , tameGlyph (wiring.tameGlyph)
    , content (wiring.content)
    , popupLayer (wiring.popupLayer)
    , algoPages (wiring.algoPages)
    , watchEditedStage (std::move (wiring.watchEditedStage))
    , commitCurveEdit (std::move (wiring.commitCurveEdit))
    , setCurveAlgoControl (std::move (wiring.setCurveAlgoControl))
    , repaintPad (std::move (wiring.repaintPad))
    , showPadObjectMenu (std::move (wiring.showPadObjectMenu))
    , applyWheelStep (std::move (wiring.applyWheelStep))
    , padPopupArea (std::move (wiring.padPopupArea))
{
}

// Goes back to the default routes first and then lays the stage's stored routes over them, so a
// slot the stage does not store shows its default and not what the previous stage left. The claims
// are rebuilt last because they are made from the table.
void SlotClaims::resyncSlotTable()
{
    // The entries are created once and later only overwritten in place, which keeps their number
    // and order fixed.
    if (slotTable.empty())
        for (const int id : tableIds)
            slotTable.push_back (defaultPadRoute (id));
    for (auto& entry : slotTable)
        entry = defaultPadRoute (entry.id);
    reloadSlotTable();
    refreshSlotClaims();
}

// Records which stage the table was read from, because writeSlotTable writes back to that stage
// even if the peek has changed since. With no valid stage the table is left as it stands, and a
// later write is refused.
void SlotClaims::reloadSlotTable()
{
    slotTableStage = editorState.peekedOrEditedStage();
    if (!isStageId (slotTableStage))
        return;
    juce::Array<slot::Slot> stored;
    {
        // The lock covers only the copy out of the model; merging into the table needs no lock.
        ShaperAudioProcessor::EditLock lock (processor);
        stored = slot::readSlotList (slot::copyStageSlotsTree (processor.model().slotRoutingTree(), slotTableStage));
    }
    // Stored slots with an id the table does not keep are ignored. If an id occurs twice, the
    // later one wins.
    for (const auto& routing : stored)
        if (auto* entry = slotEntry (routing.id))
        {
            entry->main = routing.main;
            entry->alt = routing.alt;
            entry->hasAlt = routing.hasAlt;
            entry->wheel = routing.wheel;
        }
}

// Returns whether the stage's routing tree changed. False also covers the case where no valid
// stage was loaded, in which nothing is written.
bool SlotClaims::writeSlotTable()
{
    if (!isStageId (slotTableStage))
        return false;
    juce::Array<slot::Slot> list;
    for (const auto& entry : slotTable)
        list.add (entry);
    // One lock spans all the writes, so that nobody holding the same lock sees the plugin routings
    // updated without the stage's. The links are propagated last because they pass on the routing
    // that was just stored.
    ShaperAudioProcessor::EditLock lock (processor);
    const auto written = slot::writeSlotList (list);
    processor.pads().setPluginRoutings (written);
    const bool changed = processor.pads().setStageRoutingTree (slotTableStage, written, 0);
    processor.links().propagatePadRouting (slotTableStage);
    return changed;
}

// Returns a pointer into slotTable, or null for an id it does not hold. Use it at once and do not
// keep it: callbacks store the id and look the entry up again.
slot::Slot* SlotClaims::slotEntry (int id)
{
    for (auto& entry : slotTable)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Maps slot ids to chain pad indices: 0 to 3 map to themselves and TAME to 4. The bender and the
// macro host give -1, for which findPadInstance finds nothing.
int SlotClaims::padIndexOfSlot (int id) noexcept
{
    if (id >= 0 && id <= 3)
        return id;
    return id == slot::Slot::tameId ? 4 : -1;
}

// A peek always shows layer 0, even while layer B is being edited. Without a peek, layer B gives
// 1.
std::pair<int, int> SlotClaims::shownStageLayer() const noexcept
{
    if (editorState.peekedStage() >= 0)
        return { editorState.peekedStage(), 0 };
    return { editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
}

// Finds the chain op behind a slot instance. Pad, instance uid and algorithm id must all agree, so
// an instance with uid 0 never matches. Pass true for onShownStage to read what is displayed and
// false to write, since a peek must not redirect an edit. The returned uid is the op's own, not
// the instance's.
SlotClaims::PadInstanceOp SlotClaims::findPadInstance (int pad, const slot::AlgoInstance& instance, bool onShownStage)
{
    if (pad < 0 || instance.uid == 0 || instance.algoId.isEmpty())
        return {};
    const auto [stage, layer] =
        onShownStage ? shownStageLayer()
                     : std::pair<int, int>{ editorState.editedStage(), editorState.editLayerB() ? 1 : 0 };
    if (!isStageId (stage))
        return {};
    // Built once before the loop, so each op is compared with a ready-made id and the lock is not
    // held for the conversion.
    const chain::Op::PaddedId id (instance.algoId.toRawUTF8());
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (stage, layer);
    if (curve.chain == nullptr)
        return {};
    for (const auto& op : curve.chain->ops)
        if ((int) op.padSlot == pad && op.instanceId == instance.uid && op.hasAlgoId (id))
            return { (int) op.uid, true };
    return {};
}

// Looks for a value in three places: the matching chain op, the curve's value for the algorithm,
// then the descriptor's default. NaN means "no value" in the first two. For example, with no
// matching op and NaN from the curve, a control whose def is 0.5 reads 0.5. An unknown algorithm
// or index gives 0.
float SlotClaims::padControlValue (int pad, const slot::AlgoInstance& instance, int control, bool live)
{
    const auto* desc = algo::find (instance.algoId.toRawUTF8());
    if (desc == nullptr || control < 0 || control >= desc->controlCount)
        return 0.0f;
    const auto [stage, layer] = shownStageLayer();
    // The live flag matters only here; without a matching op both kinds of read use the same
    // fallback.
    if (const auto found = findPadInstance (pad, instance, true); found.found)
    {
        const float value =
            live ? processor.motion().instanceControlValue (stage, layer, (std::uint32_t) found.uid, control)
                 : processor.pads().instanceValue (stage, layer, (std::uint32_t) found.uid, control);
        if (!std::isnan (value))
            return value;
    }
    float value = std::numeric_limits<float>::quiet_NaN();
    {
        ShaperAudioProcessor::EditLock lock (processor);
        value = processor.pads().algoControlValue (stage, layer, desc->id, control);
    }
    // The index was checked against controlCount above, so reading the descriptor is in range.
    return std::isnan (value) ? desc->controls[(size_t) control].def : value;
}

//==============================================================================
// Edit categories

SlotClaims::EditCategory SlotClaims::editCategoryOf (const juce::String& algoId)
{
    // No matching row gives flags 0 and an empty caption, unlike the overload for a whole slot,
    // which fills in a general caption.
    if (const auto* row = categoryRowOf (algoId))
        return { row->flags, row->caption };
    return { 0, {} };
}

SlotClaims::EditCategory SlotClaims::editCategoryOf (const slot::Slot& slot)
{
    // Flags are combined over both sides, while the caption comes from the first instance with a
    // row, MAIN before ALT. An xform. instance on MAIN and a warp. one on ALT give flags 1 | 2 = 3
    // and "Transform curve".
    EditCategory category;
    for (const auto* side : { &slot.main, &slot.alt })
        for (const auto& instance : side->instances)
            if (const auto* row = categoryRowOf (instance.algoId))
            {
                category.flags |= row->flags;
                if (category.caption.isEmpty())
                    category.caption = row->caption;
            }
    if (category.caption.isEmpty())
        category.caption = editPadStep;
    return category;
}

//==============================================================================
// The bridge of one slot

slotwin::SlotBridge SlotClaims::slotClaimBridge (int slotId, const EditCategory& category)
{
    using Instance = slot::AlgoInstance;
    // The lambdas below copy the pad index, slot id and category, because the bridge is used long
    // after this call returns. They hold this as a plain pointer, so the claims must not outlive
    // the object.
    const int pad = padIndexOfSlot (slotId);
    slotwin::SlotBridge bridge;
    bridge.value = [this, pad] (const Instance& instance, int control)
    { return padControlValue (pad, instance, control, false); };
    // Writes to the edited stage, even while value reads from a peeked one. Without a matching op
    // the value goes to the curve's control for that algorithm, the same place padControlValue
    // falls back to; an unknown algorithm is ignored.
    bridge.setValue = [this, pad] (const Instance& instance, int control, float value)
    {
        if (const auto match = findPadInstance (pad, instance, false); match.found)
            processor.pads().setInstanceControl (editorState.editedStage(), editorState.editLayerB() ? 1 : 0,
                                                 (std::uint32_t) match.uid, control, value);
        else if (algo::find (instance.algoId.toRawUTF8()) != nullptr)
            setCurveAlgoControl (instance.algoId.toRawUTF8(), control, value);
    };
    bridge.showSwitch = [] (const Instance& instance, int control) { return isToggle (instance, control); };
    // A toggle counts as on above 0.5; exactly 0.5 is off. setOn writes 0 or 1.
    bridge.isOn = [this, pad] (const Instance& instance, int control)
    { return isToggle (instance, control) && padControlValue (pad, instance, control, false) > 0.5f; };
    bridge.setOn = [this, pad] (const Instance& instance, int control, bool on)
    { setSlotToggle (pad, instance, control, on); };
    // The explicit null check matters: isToggle is also false for a missing control, which would
    // otherwise get a slider.
    bridge.showSlider = [] (const Instance& instance, int control)
    { return controlOf (instance, control) != nullptr && !isToggle (instance, control); };
    bridge.homeValue = [] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr ? param->def : 0.0f;
    };
    // While padDragging is set, changed only repaints, so the many moves of one drag do not become
    // separate undo steps.
    bridge.beginEdit = [this]
    {
        padDragging = true;
        watchEditedStage();
    };
    bridge.endEdit = [this, caption = category.caption]
    {
        // A gesture is closed on the stage and layer recorded in padGesture, which may no longer
        // be the edited ones. The flag is cleared before the call.
        if (padGesture.active)
        {
            padGesture.active = false;
            processor.pads().endPadGesture (padGesture.stage, padGesture.layer);
        }
        padDragging = false;
        // The ghost is captured before the undo commit, as in setSlotToggle; keep both in the same
        // order.
        processor.frames().captureGhostIfChanged (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
        processor.history().commitUndoTransaction (caption);
    };
    bridge.changed = [this, category]
    {
        // A drag is one step, from press to release: its end commits it (endEdit).
        if (category.flags != 0 && !padDragging)
            commitCurveEdit (category.caption);
        else
            curveEditor.repaint();
    };
    // Offers at most one instance: the algorithm the page is previewing for this slot, provided
    // the registry knows it. Otherwise the list is empty.
    bridge.offered = [this, slotId]
    {
        std::vector<Instance> offered;
        const auto kept = algoPages.padPreviewId (slotId);
        if (algo::find (kept.toRawUTF8()) != nullptr)
            offered.push_back (slot::makeInstance (0, kept, 0));
        return offered;
    };
    // Takes the category of the adopted instance, not of the whole slot. Algorithms with flags 0,
    // such as tame. or quantize., make no curve commit here.
    bridge.adopt = [this] (const Instance& instance)
    {
        const auto row = editCategoryOf (instance.algoId);
        if (row.flags != 0)
            commitCurveEdit (row.caption.isNotEmpty() ? row.caption : juce::String (editPadStep));
    };
    return bridge;
}

// A toggle is complete in one call, so it opens and closes its own gesture and commits its own
// undo step, without going through beginEdit and endEdit. Controls of another kind are ignored.
void SlotClaims::setSlotToggle (int pad, const slot::AlgoInstance& instance, int control, bool on)
{
    if (!isToggle (instance, control))
        return;
    const int layer = editorState.editLayerB() ? 1 : 0;
    const auto match = findPadInstance (pad, instance, false);
    // The gesture has to enclose the write, whichever of the two paths below performs it.
    processor.pads().beginPadGesture (editorState.editedStage(), layer);
    const float value = on ? 1.0f : 0.0f;
    if (match.found)
        processor.pads().setInstanceControl (editorState.editedStage(), layer, (std::uint32_t) match.uid, control,
                                             value);
    else
        setCurveAlgoControl (instance.algoId.toRawUTF8(), control, value);
    processor.pads().endPadGesture (editorState.editedStage(), layer);
    processor.frames().captureGhostIfChanged (editorState.editedStage(), layer);
    processor.history().commitUndoTransaction (toggleStep);
    curveEditor.repaint();
    // repaintPad is given a slot id, so TAME's pad index 4 is turned back into tameId; the warp
    // pads have the same number in both schemes.
    repaintPad (pad == tamePadIndex ? slot::Slot::tameId : pad);
}

//==============================================================================
// Building and dressing a claim

DockClaim SlotClaims::buildSlotClaim (const slot::Slot& entry, zemra::DualXYControl& control, const juce::String& name,
                                      zemra::DualXYConfig* config)
{
    // Builds what the warp pads and TAME have in common; refreshSlotClaims adds the clicks, menus
    // and installation. A null config is accepted from the warp pads, while TAME passes its own.
    // The control is captured by address and must outlive the claim.
    const int slotId = entry.id;
    const int pad = padIndexOfSlot (slotId);
    const auto bridge = slotClaimBridge (slotId, editCategoryOf (entry));

    // Asks for two axes, a second pair for Ctrl and an ALT side; what the slot really fills is
    // read back later from flags such as singleFace and hasCtrlMain.
    slotwin::WindowShape shape;
    shape.axisCount = 2;
    shape.secondPair = true;
    shape.altSide = true;
    auto claim = slotwin::claimFromSlot (entry, shape, config, bridge);
    claim.title = name;
    // A slot's pad opens the full-size pop-up, with its face tabs.
    claim.popupMode = true;
    // Captures the slot id and not the entry, so each paint looks up the table as it is then.
    claim.padBackdrop = [this, slotId, control = &control] (juce::Graphics& g, juce::Rectangle<float> area)
    { paintSlotFaceBackdrop (g, area, slotId, *control); };
    // The pad's pop-up shows the slot's algorithm page, or no panel when none can be built.
    claim.panelFactory = [this, slotId]() -> std::unique_ptr<zemra::DualXYControl::PopupPanel>
    {
        auto page = algoPages.makeAlgoPage (slotId);
        if (page == nullptr)
            return {};
        return std::make_unique<AlgoQuadPanel> (std::move (page), &colours::activePalette);
    };

    // A move (or a press) makes a warp pad the active one; every move then reports the change.
    const auto touch = [this, pad]
    {
        // Only the four warp pads can become the selected pad. TAME's index 4 and the -1 of other
        // slots fail the test, so using TAME leaves the selection alone.
        if (pad >= 0 && pad < warpPadCount)
            editorState.setSelectedPad (pad);
    };
    // Each mover is wrapped twice. A move first selects the pad, then runs the original mover, and
    // then calls changed, which therefore sees the new value.
    for (auto* mover : { &claim.onMainMoved, &claim.onAltMoved, &claim.onCtrlMainMoved, &claim.onCtrlAltMoved })
    {
        // An unset mover stays unset. Wrapping it would make it look present and then throw when
        // the empty function inside is called.
        if (!*mover)
            continue;
        auto inner = [wrapped = std::move (*mover), changed = bridge.changed] (float x, float y)
        {
            wrapped (x, y);
            if (changed)
                changed();
        };
        *mover = [touch, inner = std::move (inner)] (float x, float y)
        {
            touch();
            inner (x, y);
        };
    }
    claim.onPress = [touch] (const juce::MouseEvent&)
    {
        touch();
        return false;
    };

    // The wheel steps the control bound to it: Ctrl's binding, else Alt's, else the plain one.
    claim.onWheel = [this, slotId, touch, control = &control] (const juce::MouseWheelDetails& wheel)
    {
        // Ctrl is tested first, so Ctrl and Alt together give kind 2. The kinds 0, 1 and 2 index
        // the slot's wheel bindings.
        const auto keys = control->currentModifiers();
        const int kind = keys.isCommandDown() ? 2 : keys.isAltDown() ? 1 : 0;
        // The horizontal delta is used only when the vertical one is exactly 0, so a purely
        // sideways scroll still steps the control.
        const float step = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        touch();
        return applyWheelStep (slotId, kind, step);
    };
    return claim;
}

// Rebuilds the claims of the four warp pads and of TAME from the table. Call it after the table
// changes: a claim's faces and bindings are built from its entry and do not follow it by
// themselves.
void SlotClaims::refreshSlotClaims()
{
    for (int i = 0; i < warpPadCount; ++i)
    {
        auto* entry = slotEntry (i);
        if (entry == nullptr)
            continue;
        auto& control = warpPads[(size_t) i];
        // Names count from one: index 0 becomes "pad1" and index 3 "pad4".
        auto claim = buildSlotClaim (*entry, control, "pad" + juce::String (i + 1), nullptr);
        // A drag edits the pad where it sits; only a click opens it full size, a right-click its menu.
        claim.onClick = [this, i] { openWarpPadPopup (i); };
        claim.onContextClick = [this, i] (juce::Point<int> screen, bool)
        {
            showPadObjectMenu (i, screen);
            return true;
        };
        // The text is worked out on request, since it depends on the face that is showing at that
        // moment.
        control.callbacks().tooltipText = [this, i] { return warpPadTooltip (i); };
        // The control must adopt the claim before it is moved into warpPadClaims below, which
        // leaves the local one emptied.
        adoptClaim (control, claim);
        control.popupSetup().helpText = warpPadSummary (i);
        warpPadClaims[(size_t) i] = std::move (claim);
        control.repaint();
    }

    if (auto* entry = slotEntry (slot::Slot::tameId))
    {
        auto claim = buildSlotClaim (*entry, dockedControl, "tame", &tameDragConfig);
        claim.mainFace.name = "TAME";
        if (!claim.singleFace)
            claim.altFace.name = "TUCK";
        // Adds a repaint of the small TAME glyph after each move, so that it keeps up with the
        // docked control. The old function is moved into the lambda before the assignment replaces
        // it.
        for (auto* mover : { &claim.onMainMoved, &claim.onAltMoved, &claim.onCtrlMainMoved, &claim.onCtrlAltMoved })
        {
            if (!*mover)
                continue;
            *mover = [this, inner = std::move (*mover)] (float x, float y)
            {
                inner (x, y);
                tameGlyph.repaint();
            };
        }
        // Installing TAME's claim puts its stored positions on the docked control, which it shares
        // with the other claims.
        claim.onInstall = [this] { syncTameDock(); };
        // On the docked control too, a right-click on TAME asks for the pad's menu.
        claim.onContextClick = [this] (juce::Point<int> screen, bool)
        {
            showPadObjectMenu (slot::Slot::tameId, screen);
            return true;
        };
        // The claim is replaced in place, so its address stays the same and the broker's pointer
        // to it still identifies it.
        tameClaim = std::move (claim);
        if (broker.activeClaim() == &tameClaim)
        {
            // Only a claim already in force is adopted again; otherwise the docked control belongs
            // to another claim and must keep it. onInstall follows to set the positions and title
            // for the new faces.
            adoptClaim (dockedControl, tameClaim);
            tameClaim.onInstall();
        }
    }
    dockedControl.repaint();
}

// An index outside 0 to 3 does nothing. Both the docked control's pop-up and those of the other
// pads are closed before this one opens.
void SlotClaims::openWarpPadPopup (int pad)
{
    if (pad < 0 || pad >= warpPadCount)
        return;
    // The full-size pop-ups all cover the curve area: one at a time, never one over another.
    dockedControl.closePopup();
    for (auto& other : warpPads)
        if (&other != &warpPads[(size_t) pad])
            other.closePopup();
    auto& control = warpPads[(size_t) pad];
    // The anchor is the pad's centre in screen coordinates, and the pop-up opens on the face the
    // pad is showing.
    const auto anchor = control.localPointToGlobal (control.getLocalBounds().getCentre());
    control.openPopupAt (anchor, control.activeFace() == 1);
}

//==============================================================================
// Texts of a warp pad

juce::String SlotClaims::warpPadTooltip (int pad)
{
    // Gives a text only when the visible face holds a motion warp, and an empty string otherwise.
    const auto* entry = slotEntry (pad);
    if (entry == nullptr || pad < 0 || pad >= warpPadCount)
        return {};
    // The ALT face counts only if the slot still has one; a control left on face 1 after ALT is
    // gone falls back to MAIN.
    const bool second = warpPads[(size_t) pad].activeFace() == 1 && entry->hasAlt;
    return slot::faceHasMotionWarp (second ? entry->alt : entry->main) ? tooltipText ("warpPad.preview.tooltip")
                                                                       : juce::String();
}

// Describes the MAIN side only: the plain axes, the Ctrl axes if at least one has a label, a mark
// for a custom side, and the wheel bindings.
juce::String SlotClaims::warpPadSummary (int pad)
{
    const auto* entry = slotEntry (pad);
    if (entry == nullptr || entries().empty())
        return {};

    // The last argument picks the axis pair: 0 for the plain axes and 1 for those under Ctrl.
    const auto front = slotwin::faceFromSlot (entry->main, 2, 0);
    const auto back = slotwin::faceFromSlot (entry->main, 2, 1);
    const auto frontX = axisLabel (front.xPrefix, front.xCaption), frontY = axisLabel (front.yPrefix, front.yCaption);
    const auto backX = axisLabel (back.xPrefix, back.xCaption), backY = axisLabel (back.yPrefix, back.yCaption);

    // A missing label shows as a dash, so a pad with only its X axis bound still reads "X: name
    // Y: -".
    juce::String text = "X: " + orDash (frontX) + "   Y: " + orDash (frontY);
    if (backX.isNotEmpty() || backY.isNotEmpty())
        text << "\nCtrl X: " << orDash (backX) << "   Ctrl Y: " << orDash (backY);
    if (entry->main.custom)
        text << "   (custom)";

    juce::StringArray wheels;
    for (int kind = 0; kind < slot::Slot::wheelCount; ++kind)
    {
        // A wheel is listed only if it is bound, its instance is still in the slot, and its rank
        // is a control of that algorithm. A stale binding thus drops out of the text without harm.
        const auto& binding = entry->wheel[(size_t) kind];
        const auto* instance = binding.bound ? entry->findInstance (binding.inst) : nullptr;
        if (const auto* param = instance != nullptr ? controlOf (*instance, binding.rank) : nullptr)
            wheels.add (KeyRouter::wheelKindName (kind) + ": " + param->name);
    }
    if (!wheels.isEmpty())
        text << "\n" << wheels.joinIntoString ("   ");
    return text;
}

//==============================================================================
// Slot faces and the docked control's own callbacks

void SlotClaims::paintSlotFaceBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds, int slotId,
                                        const zemra::DualXYControl& control)
{
    // Chooses how a slot's face is drawn, for the pad itself and through padBackdrop. An id
    // missing from the table paints nothing.
    const auto* entry = slotEntry (slotId);
    if (entry == nullptr)
        return;
    // Follows the face being drawn at this moment, which need not be the active face that
    // warpPadTooltip asks about.
    const bool altShown = control.view().drawingAltFace && entry->hasAlt;
    const auto& side = altShown ? entry->alt : entry->main;

    // TAME is previewed on its MAIN face only; its ALT face stays without a backdrop.
    if (slotId == slot::Slot::tameId)
    {
        if (!altShown)
            paintFacePreview (g, bounds, side, tamePreviewAlpha, tamePreviewInset, padIndexOfSlot (slotId));
        return;
    }
    // A face with a motion warp shows the joint result of its algorithms as one trace; other faces
    // draw one preview per algorithm. A slot that is no warp pad passes -1, so its values come
    // from the curve and not from pad ops.
    if (slot::faceHasMotionWarp (side))
        paintMotionWarpTrace (g, bounds, side, padIndexOfSlot (slotId));
    else
        paintFacePreview (g, bounds, side, padPreviewAlpha, padPreviewInset, slotId >= 0 && slotId <= 3 ? slotId : -1);
}

// Sets the controls of all the side's algorithms on one scratch curve and draws that curve once,
// so the trace shows their combined effect.
void SlotClaims::paintMotionWarpTrace (juce::Graphics& g, juce::Rectangle<float> bounds, const slot::Slot::Side& side,
                                       int padIndex)
{
    // One sample per pixel plus the end point: a width of 300 gives 301, and a width of 3000 is
    // capped at 2049. There are never fewer than 2, which keeps count - 1 from being 0 in the
    // division below.
    const int count = bounds.getWidth() < 1.0f ? 2 : std::min (largestTraceCount, (int) bounds.getWidth() + 1);
    const auto [stage, layer] = shownStageLayer();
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
            scratchCurve.setAlgoValue (desc->id, c, padControlValue (padIndex, instance, c, false));
    }
    {
        // These two shape values belong to the curve and not to an algorithm, so they are copied
        // separately. They are limited to 0..1 first.
        ShaperAudioProcessor::EditLock lock (processor);
        const auto& shown = processor.model().curveForEdit (stage, layer);
        scratchCurve.symW = juce::jlimit (0.0f, 1.0f, shown.symW);
        scratchCurve.qcColl = juce::jlimit (0.0f, 1.0f, shown.qcColl);
    }
    // Samples run evenly from -1 to 1 inclusive: with 301 of them, i = 0 gives -1, i = 150 gives 0
    // and i = 300 gives 1.
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = scratchCurve.evaluate (-1.0f + 2.0f * (float) i / (float) (count - 1));

    const auto area = bounds.reduced (padPreviewInset);
    drawSlash (g, area, colours::textDim);
    juce::Path trace;
    samplePath (trace, samples.data(), count, area);
    strokeSampleTrace (g, trace, colours::accent, traceLevel);
}

// Draws each algorithm of a pad face by itself, in its own colour, over the same area.
void SlotClaims::paintFacePreview (juce::Graphics& g, juce::Rectangle<float> bounds, const slot::Slot::Side& side,
                                   float alpha, float inset, int padIndex)
{
    if (side.kind != slot::padFace)
        return;
    const auto area = bounds.reduced (inset);
    // At least 2 points even when the inset leaves no width; a 40 pixel wide area gives 41, and
    // wide ones stop at 513.
    const int count = juce::jlimit (2, largestPreviewCount, (int) area.getWidth() + 1);
    const auto [stage, layer] = shownStageLayer();
    if (!isStageId (stage))
        return;

    // A transform display moves the shown curve's own nodes once there are enough of them.
    std::vector<model::CurveNode> nodes;
    {
        // The nodes are copied so that the displays can be built and drawn without holding the
        // lock. With fewer than 4 nodes the vector stays empty and buildDisplay gets null.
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
        // Values are layered from weak to strong: the algorithm's neutral values, then the curve's
        // values where they are not NaN, then those of the pad's own instance.
        std::array<float, algo::maxControls> values{};
        desc->neutralValues (values.data());
        const int controls = std::min (desc->controlCount, maxPreviewControls);
        {
            ShaperAudioProcessor::EditLock lock (processor);
            for (int c = 0; c < controls; ++c)
                if (const float v = processor.pads().algoControlValue (stage, layer, desc->id, c); !std::isnan (v))
                    values[(size_t) c] = v;
        }
        // The instance must really be found first. Otherwise padControlValue would fall back to
        // the descriptor's defaults and overwrite the neutral values set above.
        if (padIndex >= 0 && findPadInstance (padIndex, instance, true).found)
            for (int c = 0; c < controls; ++c)
                values[(size_t) c] = padControlValue (padIndex, instance, c, false);

        // An algorithm whose display cannot be built is skipped before the colour counter
        // advances, so it uses up no colour.
        if (!algo::buildDisplay (scratchCurve, *desc, values.data(), count, display, nodes.empty() ? nullptr : &nodes))
            continue;
        const auto colour = previewColour (built++);
        // A trace needs at least two points, so shorter displays are not drawn although they have
        // taken a colour.
        if (display.kind != algo::displayKindNone && display.after.size() >= 2)
            displayDrawer (display.kind) (g, area, display, colour, alpha, colour, false, false);
    }
}

bool SlotClaims::tameClaimInstalled() noexcept
{
    // Compares addresses, not contents: the broker has to point at this very member.
    return broker.activeClaim() == &tameClaim;
}

// Copies TAME's current positions to the docked control and renews its title. It is left out while
// the glyph is being dragged, so a refresh does not interfere with that drag.
void SlotClaims::syncTameDock()
{
    if (tameGlyph.isDragging())
        return;
    const auto& tame = tameClaim;
    auto& docked = dockedControl;
    // Surface numbers for facePosition are 0 for MAIN, 1 for ALT, 2 for Ctrl on MAIN and 3 for
    // Ctrl on ALT. The last three are asked for only if the claim has them.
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

juce::Rectangle<int> SlotClaims::dockedPopupArea()
{
    // The curve editor's bounds are taken in content's coordinates and converted to those of the
    // pop-up layer.
    auto area = popupLayer.getLocalArea (&content, curveEditor.getBounds());
    // The segment's and TAME's pages need more room than the curve area gives.
    if (dockTarget() == 2 || tameClaimInstalled())
        area.setTop (std::max (area.getY() - popupRaise, 0));
    return area;
}

// Returns true only if the segment preview was painted. That takes an open pop-up, the curve claim
// in force, dock target 2 (the segment) and a current segment.
bool SlotClaims::paintDockedSegmentFace (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    if (!dockedControl.isPopupOpen())
        return false;
    auto* curve = findDockClaim ("curve");
    if (curve == nullptr || broker.activeClaim() != curve || dockTarget() != 2)
        return false;
    const int segment = curveEditor.getCurrentSegment();
    return segment >= 0 && curveEditor.paintSegmentPreview (g, bounds, segment);
}

// Connects the callbacks that do not depend on a slot's contents. They look up pads, claims and
// areas when called, so a table refresh does not require wiring them again.
void SlotClaims::wireSlotFaces()
{
    for (int pad = 0; pad < (int) warpPads.size(); ++pad)
    {
        auto& control = warpPads[(size_t) pad];
        control.callbacks().padBackdrop = [this, pad] (juce::Graphics& g, juce::Rectangle<float> square)
        { paintSlotFaceBackdrop (g, square, pad, warpPads[(size_t) pad]); };
        control.popupSetup().areaProvider = [this] { return padPopupArea(); };
    }

    // While TAME holds the docked control its corner button opens the TAME pad's menu.
    dockedControl.callbacks().showButton = [this] { return tameClaimInstalled(); };
    // Tests for TAME again, since the claim in force may differ from the one present when the
    // button was last shown.
    dockedControl.callbacks().onOpenAt = [this] (juce::Point<int> screen)
    {
        if (tameClaimInstalled())
            showPadObjectMenu (tameHost, screen);
    };
    dockedControl.popupSetup().areaProvider = [this] { return dockedPopupArea(); };

    if (auto* curve = findDockClaim ("curve"))
    {
        curve->panelFactory = [this] { return dockedSegmentPanel(); };
        // If the curve claim is already in force, the control has adopted it without this factory,
        // so it is handed over directly. Otherwise it comes along with the claim at its next
        // adoption.
        if (broker.activeClaim() == curve)
            dockedControl.popupSetup().panelFactory = curve->panelFactory;
    }
    dockedControl.callbacks().popupBackdrop = [this] (juce::Graphics& g, juce::Rectangle<float> bounds)
    { return paintDockedSegmentFace (g, bounds); };
}

// Returns no panel unless the segment is the dock target, so the curve claim's other targets get
// none from here.
std::unique_ptr<zemra::DualXYControl::PopupPanel> SlotClaims::dockedSegmentPanel()
{
    if (dockTarget() != 2)
        return {};
    auto page = algoPages.makeSegmentAlgoPage();
    if (page == nullptr)
        return {};
    return std::make_unique<AlgoQuadPanel> (std::move (page), &colours::activePalette);
}

//==============================================================================
// The selected segment and its host slot

void SlotClaims::pullSegmentSlot()
{
    // The segment is held by its two node uids, which stay with it while nodes come and go.
    const bool hadSlot = segmentSlotValid;
    // The uids are cleared first, and 0 means no segment: if nothing is selected below,
    // commitSegmentSlot does nothing. hadSlot keeps the earlier state, to tell whether a segment
    // face has to be taken off the docked control.
    selectedSegmentFrom = selectedSegmentTo = 0;
    segmentSlotValid = false;
    auto* curveClaim = findDockClaim ("curve");
    const int segment = curveEditor.getCurrentSegment();
    bool selected = false;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        auto& curve = processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);

        // The segment's ALT side and the claim's fold ring follow the curve's own fold ring.
        const auto ringLabels = curve.foldBank.empty()
                                    ? defaultRingLabels()
                                    : foldLabels (curve.foldBank.data(), (int) curve.foldBank.size());
        // Reads the curve by reference, so it may be called only inside this locked scope.
        const auto ringSide = [&curve]
        {
            return curve.foldBank.empty() ? defaultPadRoute (slot::Slot::benderId).alt
                                          : slot::makeFoldRingSide (curve.foldBank.data(), (int) curve.foldBank.size());
        };
        if (curveClaim != nullptr)
            curveClaim->altFace.items = ringLabels;

        // A segment needs a node at both ends: with 5 nodes the valid indices are 0 to 3.
        selected = segment >= 0 && segment + 1 < (int) curve.nodes.size();
        if (!selected)
        {
            workingSegmentSlot = defaultPadRoute (slot::Slot::benderId);
        }
        else
        {
            // Must come before the uids are read, so that both end nodes have one to be held by.
            curve.ensureNodeUids();
            selectedSegmentFrom = curve.nodes[(size_t) segment].uid;
            selectedSegmentTo = curve.nodes[(size_t) segment + 1].uid;
            workingSegmentSlot = processor.pads().segmentRouting (
                editorState.editedStage(), (std::uint32_t) selectedSegmentFrom, (std::uint32_t) selectedSegmentTo);
        }
        // Set after both branches, because each replaces the whole slot, its ALT side included.
        workingSegmentSlot.alt = ringSide();
    }
    // Even without a curve claim, the working slot and the uids above are up to date.
    if (curveClaim == nullptr)
        return;

    // A host slot with no instance on MAIN offers nothing to control, so the curve claim's own
    // face remains.
    if (selected && !workingSegmentSlot.main.instances.isEmpty())
    {
        // The segment's host slot gives the segment target its MAIN face and readouts. The curve
        // claim keeps its own face for its other targets (morph, frame, view), which the segment's
        // captions would misname.
        segmentClaim =
            slotwin::claimFromSlot (workingSegmentSlot, { 2, false, true }, &curveEditor.dragConfig(), segmentBridge());
        segmentClaim.mainFace.name = "SEGMENT";
        // Cleared so that the face forms its axis-label keys from the name when it is normalised.
        segmentClaim.mainFace.xLabelKey = segmentClaim.mainFace.yLabelKey = nullptr;
        segmentSlotValid = true;
        // The conditions are checked on each call, since the dock target can change without a new
        // pull. For other targets the texts passed in are left untouched.
        curveClaim->readoutText = [this] (int surface, juce::String& x, juce::String& y)
        {
            if (segmentSlotValid && segmentClaim.readoutText && dockTarget() == 2)
                segmentClaim.readoutText (surface, x, y);
        };
    }
    else
    {
        curveClaim->readoutText = {};
        if (!hadSlot)
            return;
    }

    // The control in force takes the changed claim again, keeping the broker's gesture wrappers.
    if (broker.activeClaim() == curveClaim)
    {
        // Adoption brings in the curve claim's own faces, so the segment's MAIN face must be set
        // afterwards.
        broker.readoptActive();
        if (segmentSlotValid && dockTarget() == 2)
            dockedControl.setFaces (segmentClaim.mainFace, curveClaim->altFace);
    }
}

// Stores workingSegmentSlot for the selected segment as one undo step and then reads it back.
// Without a selected segment nothing is stored or committed.
void SlotClaims::commitSegmentSlot (const juce::String& undoName)
{
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return;
    auto& pads = processor.pads();
    {
        // The fold ring and the routing are written under one lock, so they change together for
        // others who take it.
        ShaperAudioProcessor::EditLock lock (processor);
        // The fold instances of the segment's host set the shapes its fold ring steps through.
        const auto folds = workingSegmentSlot.main.foldShapeCodes();
        // A host without fold instances leaves the stage's ring as it is and does not clear it.
        if (!folds.empty())
            pads.setStageFoldRing (editorState.editedStage(), folds);
        pads.setSegmentRouting (editorState.editedStage(), (std::uint32_t) selectedSegmentFrom,
                                (std::uint32_t) selectedSegmentTo, workingSegmentSlot);
    }
    // The commit comes after the locked writes, so the step contains both. Pulling again rebuilds
    // the segment claim and its faces from what was stored.
    processor.history().commitUndoTransaction (undoName);
    pullSegmentSlot();

    auto* claim = findDockClaim ("curve");
    if (claim != nullptr && broker.activeClaim() == claim)
    {
        // If the pull left no usable segment slot, the curve claim's own MAIN face is shown.
        dockedControl.setFaces (segmentSlotValid ? segmentClaim.mainFace : claim->mainFace, claim->altFace);
        if (claim->onInstall)
            claim->onInstall();
    }
    curveEditor.repaint();
    dockedControl.repaint();
}

//==============================================================================
// Part targets

parts::Address SlotClaims::partAddressFor (int kind)
{
    // Builds the address of the part an action applies to, always on the edited stage and layer,
    // even during a peek.
    parts::Address address;
    address.stage = editorState.editedStage();
    address.layer = editorState.editLayerB() ? 1 : 0;
    // TAME has its fixed pad number. Other kinds use the selected pad limited to 0..3, so a
    // selection of -1 becomes pad 0.
    address.pad = kind == parts::tame ? tamePad : juce::jlimit (0, 3, editorState.selectedPad());
    if (kind != parts::segment)
        return address;

    // An explicit selection wins. Failing that, the segment under the pointer is used, then the
    // current segment, and at last segment 0.
    address.segments = curveEditor.selectedSegments();
    if (address.segments.empty())
    {
        int segment = -1;
        const auto* curve = curveEditor.curveModel();
        if (curve != nullptr && curve->nodes.size() >= 2)
        {
            const auto pointer = curvePointer();
            // The pointer is limited to the domain, so a position outside the curve still hits an
            // end segment. In the mirrored view the domain begins at 0 instead of -1.
            const float x = juce::jlimit (curveEditor.getView().mirroredDomain ? 0.0f : -1.0f, 1.0f,
                                          curveEditor.screenToCurve (pointer).x);
            // Both ends are inclusive and the first hit ends the search, so a shared node belongs
            // to the segment on its left. With nodes shown at -1, 0 and 1, x = 0 gives segment 0.
            for (int i = 0; i + 1 < (int) curve->nodes.size() && segment < 0; ++i)
                if (curveEditor.displayedNodeX (i) <= x && x <= curveEditor.displayedNodeX (i + 1))
                    segment = i;
        }
        // The lower limit of 0 matters when there is no current segment either, so the address
        // never carries a negative index.
        if (segment < 0)
            segment = std::max (curveEditor.getCurrentSegment(), 0);
        address.segments.push_back (segment);
    }
    // The list has at least one element by now, so front() is valid.
    address.segment = address.segments.front();
    return address;
}

} // namespace shaper::ui
