// The claims of the four warp pads and of TAME: each is a slot window over the pad's algorithm slot
// in the shown stage's slot table, dressed with the editor's commits, hooks, texts and panel. The
// claims are rebuilt from the slot table whenever it was re-read; values are always read live.
// Message thread only.

#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoRegistry.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/DefaultPadRoutes.h"
#include "ui/AlgoQuadPanel.h"
#include "ui/FullAreaPage.h"
#include "ui/SlotWindow.h"
#include "ui/help/TooltipTable.h"
#include "ui/skin/GlobalColours.h"

#include <array>

namespace shaper
{
namespace
{
    constexpr int warpPadCount = 4;
    // The pad index of TAME, next after the warp pads' 0 to 3. It is not the slot's id, which is
    // slot::Slot::tameId.
    constexpr int tamePadIndex = 4;
    constexpr size_t tameClaim = 6; // the TAME claim among the editor's dock claims
    constexpr const char* editPadStep = "Edit pad";
    constexpr const char* toggleStep = "Warp curve";

    // Ties an algorithm id's prefix to the flags and the undo caption of its edits.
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
        // The strict comparison keeps the earlier row when two matching prefixes have the same
        // length.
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

    // False for an unknown algorithm or control as well, so callers that need a slider must also
    // ask controlOf.
    bool isToggle (const slot::AlgoInstance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr && param->kind == algo::ControlKind::toggle;
    }

    /** An axis label: the bound control's prefix and the axis caption, or the caption alone. */
    juce::String axisLabel (const juce::String& prefix, const juce::String& caption)
    {
        // "A" and "Freq" give "A Freq". An empty caption stays empty even with a prefix, which
        // lets warpPadSummary tell an unused axis.
        return prefix.isNotEmpty() && caption.isNotEmpty() ? prefix + " " + caption : caption;
    }

    juce::String orDash (const juce::String& text)
    {
        return text.isEmpty() ? juce::String ("-") : text;
    }
} // namespace

ShaperAudioProcessorEditor::EditCategory ShaperAudioProcessorEditor::editCategoryOf (const juce::String& algoId)
{
    if (const auto* row = categoryRowOf (algoId))
        return { row->flags, row->caption };
    // An id without a row has no flags, so its edits are not committed as curve edits.
    return { 0, {} };
}

// Combines the algorithms on both sides of a slot. Flags add up, while the caption comes from the
// first match, main side before alt: a "warp." algorithm on main and an "xform." one on alt give
// flags 3 and "Warp curve".
ShaperAudioProcessorEditor::EditCategory ShaperAudioProcessorEditor::editCategoryOf (const slot::Slot& slot)
{
    EditCategory category;
    for (const auto* side : { &slot.main, &slot.alt })
        for (const auto& instance : side->instances)
            if (const auto* row = categoryRowOf (instance.algoId))
            {
                category.flags |= row->flags;
                if (category.caption.isEmpty())
                    category.caption = row->caption;
            }
    // Keeps the undo step named even if no algorithm in the slot has a row.
    if (category.caption.isEmpty())
        category.caption = editPadStep;
    return category;
}

//==============================================================================
// The bridge of one slot

slotwin::SlotBridge ShaperAudioProcessorEditor::slotClaimBridge (int slotId, const EditCategory& category)
{
    using Instance = slot::AlgoInstance;
    // The callbacks below take the pad index and slot id by value and look the instance up at each
    // call, so they hold no pointer into the slot table, which may be re-read in between.
    const int pad = ui::SlotClaims::padIndexOfSlot (slotId);
    slotwin::SlotBridge bridge;
    bridge.value = [this, pad] (const Instance& instance, int control)
    { return curveSide.slotClaims().padControlValue (pad, instance, control, false); };
    bridge.setValue = [this, pad] (const Instance& instance, int control, float value)
    {
        // An instance found in the pad is written through its uid, in the stage and layer being
        // edited. Otherwise the value goes to the curve algorithm of that id, and an id the
        // registry doesn't know is dropped.
        if (const auto match = curveSide.slotClaims().findPadInstance (pad, instance, false); match.found)
            processor.pads().setInstanceControl (editorState.editedStage(), editorState.editLayerB() ? 1 : 0,
                                                 (std::uint32_t) match.uid, control, value);
        else if (algo::find (instance.algoId.toRawUTF8()) != nullptr)
            padSide.setCurveAlgoControl (instance.algoId.toRawUTF8(), control, value);
    };
    bridge.showSwitch = [] (const Instance& instance, int control) { return isToggle (instance, control); };
    bridge.isOn = [this, pad] (const Instance& instance, int control)
    {
        // Toggles are stored as floats, and above 0.5 counts as on.
        return isToggle (instance, control) &&
               curveSide.slotClaims().padControlValue (pad, instance, control, false) > 0.5f;
    };
    bridge.setOn = [this, pad] (const Instance& instance, int control, bool on)
    { setSlotToggle (pad, instance, control, on); };
    // controlOf is asked too, so a control without a descriptor gets neither a slider nor a
    // switch.
    bridge.showSlider = [] (const Instance& instance, int control)
    { return controlOf (instance, control) != nullptr && !isToggle (instance, control); };
    bridge.homeValue = [] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr ? param->def : 0.0f;
    };
    bridge.beginEdit = [this]
    {
        // While this is set, changed only repaints, so a drag does not leave an undo step for each
        // move.
        padDragging = true;
        stageSide.watchEditedStage();
    };
    // Closes the drag: the open pad gesture ends first, then the ghost is captured, and the undo
    // step is committed last. The caption is a copy, fixed when the claim was built.
    bridge.endEdit = [this, caption = category.caption]
    {
        if (padGestureActive)
        {
            padGestureActive = false;
            // Ended with the stage and layer stored in padGesture, not the ones edited now, which
            // may have changed since the gesture began.
            processor.pads().endPadGesture (padGesture.stage, padGesture.layer);
        }
        padDragging = false;
        processor.frames().captureGhostIfChanged (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
        processor.history().commitUndoTransaction (caption);
    };
    bridge.changed = [this, category]
    {
        // A drag is one step, from press to release: its end commits it (endEdit).
        if (category.flags != 0 && !padDragging)
            curveSide.commitCurveEdit (category.caption);
        else
            curveEditor.repaint();
    };
    // Offers the algorithm being previewed on the pad as its single entry, or nothing when the
    // registry has no such id.
    bridge.offered = [this, slotId]
    {
        std::vector<Instance> offered;
        const auto kept = padSide.algoPages().padPreviewId (slotId);
        if (algo::find (kept.toRawUTF8()) != nullptr)
            offered.push_back (slot::makeInstance (0, kept, 0));
        return offered;
    };
    bridge.adopt = [this] (const Instance& instance)
    {
        // Judged by the adopted algorithm, not by the category the slot had when the bridge was
        // built. One with flags 0, such as a "tame." id, is not committed here.
        const auto row = editCategoryOf (instance.algoId);
        if (row.flags != 0)
            curveSide.commitCurveEdit (row.caption.isNotEmpty() ? row.caption : juce::String (editPadStep));
    };
    return bridge;
}

// A switch has no drag around it, so this runs the whole edit in one call: it begins the gesture,
// writes the value, ends the gesture, captures the ghost and commits one undo step. Controls that
// are not toggles are ignored.
void ShaperAudioProcessorEditor::setSlotToggle (int pad, const slot::AlgoInstance& instance, int control, bool on)
{
    if (!isToggle (instance, control))
        return;
    // Read once so that the begin, the write and the end of the gesture all name the same layer.
    const int layer = editorState.editLayerB() ? 1 : 0;
    const auto match = curveSide.slotClaims().findPadInstance (pad, instance, false);
    processor.pads().beginPadGesture (editorState.editedStage(), layer);
    const float value = on ? 1.0f : 0.0f;
    if (match.found)
        processor.pads().setInstanceControl (editorState.editedStage(), layer, (std::uint32_t) match.uid, control,
                                             value);
    else
        padSide.setCurveAlgoControl (instance.algoId.toRawUTF8(), control, value);
    processor.pads().endPadGesture (editorState.editedStage(), layer);
    processor.frames().captureGhostIfChanged (editorState.editedStage(), layer);
    processor.history().commitUndoTransaction (toggleStep);
    curveEditor.repaint();
    // repaintPad takes a slot id. For the warp pads it equals the pad index, but TAME's index 4
    // has to be turned back into its id.
    padSide.repaintPad (pad == tamePadIndex ? slot::Slot::tameId : pad);
}

//==============================================================================
// Building and dressing a claim

ShaperAudioProcessorEditor::DockClaim ShaperAudioProcessorEditor::buildSlotClaim (const slot::Slot& entry,
                                                                                  zemra::DualXYControl& control,
                                                                                  const juce::String& name,
                                                                                  zemra::DualXYConfig* config)
{
    // The callbacks keep this id and not the entry, since the claim can outlive the table row it
    // was built from.
    const int slotId = entry.id;
    const int pad = ui::SlotClaims::padIndexOfSlot (slotId);
    const auto bridge = slotClaimBridge (slotId, editCategoryOf (entry));

    // Two axes, a second pair for Ctrl and an alt side, which yield the four movers wrapped below.
    slotwin::WindowShape shape;
    shape.axisCount = 2;
    shape.secondPair = true;
    shape.altSide = true;
    auto claim = slotwin::claimFromSlot (entry, shape, config, bridge);
    claim.title = name;
    // A slot's pad opens the full-size pop-up, with its face tabs.
    claim.popupMode = true;
    // The control is held by address here and in onWheel, so it must outlive the claim.
    claim.padBackdrop = [this, slotId, control = &control] (juce::Graphics& g, juce::Rectangle<float> area)
    { paintSlotFaceBackdrop (g, area, slotId, *control); };
    // The pad's pop-up shows the slot's algorithm page, or no panel when none can be built.
    claim.panelFactory = [this, slotId]() -> std::unique_ptr<zemra::DualXYControl::PopupPanel>
    {
        auto page = padSide.algoPages().makeAlgoPage (slotId);
        if (page == nullptr)
            return {};
        return std::make_unique<AlgoQuadPanel> (std::move (page), &ui::colours::activePalette);
    };

    // A move (or a press) makes a warp pad the active one; every move then reports the change.
    const auto touch = [this, pad]
    {
        // TAME's index falls outside this range, so touching it leaves the selected warp pad as it
        // is.
        if (pad >= 0 && pad < warpPadCount)
            setSelectedPad (pad);
    };
    // Wraps each mover so that one move selects the pad, writes the value and then reports the
    // change. The report comes last because it may commit or repaint the curve, which needs the
    // new value.
    for (auto* mover : { &claim.onMainMoved, &claim.onAltMoved, &claim.onCtrlMainMoved, &claim.onCtrlAltMoved })
    {
        // An empty mover stays empty: a wrapper would make it look bound, and calling the empty
        // function inside would throw.
        if (!*mover)
            continue;
        // The old mover is moved into the wrapper before its place is overwritten; otherwise the
        // new function would call itself.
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
        const auto keys = control->currentModifiers();
        // Kinds are 2 for Ctrl (Command on macOS), 1 for Alt and 0 for neither; with both held,
        // Ctrl wins.
        const int kind = keys.isCommandDown() ? 2 : keys.isAltDown() ? 1 : 0;
        // Falls back to the horizontal delta, so a wheel or trackpad that scrolls only sideways
        // still steps the control.
        const float step = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        touch();
        return keyRouting.applyWheelStep (slotId, kind, step);
    };
    return claim;
}

// Rebuilds the claims from the current slot table. A slot without an entry is skipped, so its
// control keeps the claim it had.
void ShaperAudioProcessorEditor::refreshSlotClaims()
{
    for (int i = 0; i < warpPadCount; ++i)
    {
        auto* entry = curveSide.slotClaims().slotEntry (i);
        if (entry == nullptr)
            continue;
        auto& control = warpPads[(size_t) i];
        // Claim names count from 1, so index 0 becomes "pad1". The warp pads pass no drag config;
        // TAME below passes its own.
        auto claim = buildSlotClaim (*entry, control, "pad" + juce::String (i + 1), nullptr);
        // A drag edits the pad where it sits; only a click opens it full size, a right-click its menu.
        claim.onClick = [this, i] { openWarpPadPopup (i); };
        claim.onContextClick = [this, i] (juce::Point<int> screen, bool)
        {
            padSide.showPadObjectMenu (i, screen);
            return true;
        };
        // The tooltip is worked out when it is asked for, whereas the help text set below is a
        // snapshot that lasts until the next refresh.
        control.callbacks().tooltipText = [this, i] { return warpPadTooltip (i); };
        // Must come before the claim is moved into warpPadClaims, as the local one is empty of use
        // after that.
        adoptClaim (control, claim);
        control.popupSetup().helpText = warpPadSummary (i);
        warpPadClaims[(size_t) i] = std::move (claim);
        control.repaint();
    }

    if (auto* entry = curveSide.slotClaims().slotEntry (slot::Slot::tameId))
    {
        auto claim =
            buildSlotClaim (*entry, dockedGizmo, "tame", &dockSet.getDragConfig (ui::DockedControl::DragConfig::tame));
        claim.mainFace.name = "TAME";
        // A claim with a single face has no second tab to name.
        if (!claim.singleFace)
            claim.altFace.name = "TUCK";
        // A second layer around the movers from buildSlotClaim. The glyph is repainted after the
        // inner call, so it is drawn from the value just written.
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
        claim.onInstall = [this] { syncTameDock(); };
        // On the docked control too, a right-click on TAME asks for the pad's menu.
        claim.onContextClick = [this] (juce::Point<int> screen, bool)
        {
            padSide.showPadObjectMenu (slot::Slot::tameId, screen);
            return true;
        };
        // Stored even when the dock shows another claim, so that it is up to date when TAME is
        // chosen.
        dockClaims[tameClaim] = std::move (claim);
        // The docked control is shared between the dock claims, so it is dressed again only if
        // TAME is the active one. The stored claim is used, because the local one has been moved
        // from.
        if (dockBroker.activeClaim() == &dockClaims[tameClaim])
        {
            adoptClaim (dockedGizmo, dockClaims[tameClaim]);
            dockClaims[tameClaim].onInstall();
        }
    }
    dockedGizmo.repaint();
}

void ShaperAudioProcessorEditor::openWarpPadPopup (int pad)
{
    if (pad < 0 || pad >= warpPadCount)
        return;
    // The full-size pop-ups all cover the curve area: one at a time, never one over another.
    dockedGizmo.closePopup();
    for (auto& other : warpPads)
        if (&other != &warpPads[(size_t) pad])
            other.closePopup();
    auto& control = warpPads[(size_t) pad];
    // The pop-up is anchored at the pad's centre in screen coordinates and opens on the face the
    // pad shows now.
    const auto anchor = control.localPointToGlobal (control.getLocalBounds().getCentre());
    control.openPopupAt (anchor, control.activeFace() == 1);
}

//==============================================================================
// Texts of a warp pad

juce::String ShaperAudioProcessorEditor::warpPadTooltip (int pad)
{
    const auto* entry = curveSide.slotClaims().slotEntry (pad);
    if (entry == nullptr || pad < 0 || pad >= warpPadCount)
        return {};
    // The pad may report face 1 while the entry has no alt side; the main face is used then.
    const bool second = warpPads[(size_t) pad].activeFace() == 1 && entry->hasAlt;
    return slot::faceHasMotionWarp (second ? entry->alt : entry->main) ? ui::tooltipText ("warpPad.preview.tooltip")
                                                                       : juce::String();
}

// Describes the main side's axes and the slot's wheel bindings, for example "X: Amount   Y: -",
// where the dash marks an axis without a caption. The alt side's axes are left out.
juce::String ShaperAudioProcessorEditor::warpPadSummary (int pad)
{
    const auto* entry = curveSide.slotClaims().slotEntry (pad);
    if (entry == nullptr || curveSide.slotClaims().entries().empty())
        return {};

    // The last argument picks the axis pair: 0 for the plain drag, 1 for the one with Ctrl.
    const auto front = slotwin::faceFromSlot (entry->main, 2, 0);
    const auto back = slotwin::faceFromSlot (entry->main, 2, 1);
    const auto frontX = axisLabel (front.xPrefix, front.xCaption), frontY = axisLabel (front.yPrefix, front.yCaption);
    const auto backX = axisLabel (back.xPrefix, back.xCaption), backY = axisLabel (back.yPrefix, back.yCaption);

    juce::String text = "X: " + orDash (frontX) + "   Y: " + orDash (frontY);
    // The Ctrl line appears if at least one of its axes has a caption; the other then shows a
    // dash.
    if (backX.isNotEmpty() || backY.isNotEmpty())
        text << "\nCtrl X: " << orDash (backX) << "   Ctrl Y: " << orDash (backY);
    if (entry->main.custom)
        text << "   (custom)";

    juce::StringArray wheels;
    for (int kind = 0; kind < slot::Slot::wheelCount; ++kind)
    {
        const auto& binding = entry->wheel[(size_t) kind];
        // A wheel is listed only if it is bound, its instance is still in the slot and the control
        // index is valid. Failing one of these, it is passed over.
        const auto* instance = binding.bound ? entry->findInstance (binding.inst) : nullptr;
        if (const auto* param = instance != nullptr ? controlOf (*instance, binding.rank) : nullptr)
            wheels.add (ui::KeyRouter::wheelKindName (kind) + ": " + param->name);
    }
    if (!wheels.isEmpty())
        text << "\n" << wheels.joinIntoString ("   ");
    return text;
}

} // namespace shaper
