/*
 * Builds the chips, the value bridge and the host slot menu through which the docked pad edits the
 * selected curve segment. The selection is held as the uids of the two end nodes, with 0 for none,
 * and is looked up anew when an index or the segment's ops are needed. Some values live in the
 * segment's left node and others in ops on the curve's chain; the bridge chooses between them.
 * Node and op reads happen under the processor's EditLock, and gestures open with
 * notifySegmentTouched and close with endSegmentFaceGesture.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoRegistry.h"
#include "processor/ShaperAudioProcessor.h"

#include <cmath>

namespace shaper
{
namespace
{
    // Item ids 1100 to 1198 stand for slots 0 to 98 and 1199 releases the slot, so the slot count
    // must stay below 100.
    constexpr int firstSegmentSlotItem = 1100;
    constexpr int releaseSegmentSlotItem = 1199;
    constexpr float defaultEdge = 0.1f;
    constexpr float defaultTaper = 0.5f;

    juce::String roundedPercent (float fraction)
    {
        return juce::String (juce::roundToInt (100.0f * fraction)) + " %";
    }
} // namespace

// Gives the index of the segment's left node, or -1. The two nodes must still be neighbours: at 3
// and 4 the result is 3, but a node inserted between them puts the right one at 5 and the result
// is -1.
int ShaperAudioProcessorEditor::selectedSegmentIndex() const
{
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return -1;
    const auto* curve = curveEditor.curveModel();
    if (curve == nullptr)
        return -1;
    ShaperAudioProcessor::EditLock lock (processor);
    const int left = curve->nodeIndexOfUid ((std::uint32_t) selectedSegmentFrom);
    return left >= 0 && curve->nodeIndexOfUid ((std::uint32_t) selectedSegmentTo) == left + 1 ? left : -1;
}

// Returns copies, so the ops can be used after the lock is gone. Changing a copy does not reach
// the chain; edits go through the processor by uid.
std::vector<chain::Op> ShaperAudioProcessorEditor::selectedSegmentOps()
{
    std::vector<chain::Op> ops;
    if (selectedSegmentFrom == 0 || selectedSegmentTo == 0)
        return ops;
    ShaperAudioProcessor::EditLock lock (processor);
    const auto& curve = processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0);
    if (curve.chain == nullptr)
        return ops;
    for (const auto& op : curve.chain->ops)
        if (op.leftNodeUid == (std::uint32_t) selectedSegmentFrom &&
            op.rightNodeUid == (std::uint32_t) selectedSegmentTo)
            ops.push_back (op);
    return ops;
}

// Finds the op that a slot instance has on the selected segment and gives its uid, or 0 if there
// is none. The instance id and the algorithm id both have to agree.
int ShaperAudioProcessorEditor::segmentInstanceUid (const slot::AlgoInstance& instance)
{
    if (selectedSegmentFrom == 0 || instance.uid == 0)
        return 0;
    const chain::Op::PaddedId id (instance.algoId.toRawUTF8());
    for (const auto& op : selectedSegmentOps())
        if (op.instanceId == instance.uid && op.hasAlgoId (id))
            return (int) op.uid;
    return 0;
}

void ShaperAudioProcessorEditor::endSegmentFaceGesture()
{
    curveEditor.noteExternalEdit();
}

// Builds a fresh set for the current selection: the host slot, the taper on face 1, an edge for
// each op with a known algorithm, then the slot's own chips.
std::vector<zemra::DualXYControl::ToggleChip> ShaperAudioProcessorEditor::segmentChips (int face)
{
    std::vector<zemra::DualXYControl::ToggleChip> chips;
    if (curveSide.dockGizmoTarget() != 2 || selectedSegmentFrom == 0)
        return chips;
    {
        // The lock covers just this test and ends with the block, before selectedSegmentIndex and
        // selectedSegmentOps below take it themselves.
        ShaperAudioProcessor::EditLock lock (processor);
        if (processor.model().curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0).chain ==
            nullptr)
            return chips;
    }

    const int layer = editorState.editLayerB() ? 1 : 0;
    // Read once here: the label and the lit state are fixed for the life of the chip, so a new
    // slot shows only after the chips are built again.
    const int heldSlot =
        processor.pools().curveSlotOf (false, editorState.editedStage(), selectedSegmentIndex(), layer);
    {
        zemra::DualXYControl::ToggleChip host;
        host.label = "HOST SLOT " + (heldSlot >= 0 ? juce::String (heldSlot + 1)
                                                   : juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
        host.isOn = [heldSlot] { return heldSlot >= 0; };
        // The wanted state is ignored; switching the chip opens the menu, and the choice made
        // there does the assigning.
        host.setOn = [this] (bool) { showSegmentSlotMenu(); };
        chips.push_back (std::move (host));
    }

    if (face == 1)
    {
        zemra::DualXYControl::ToggleChip taper;
        taper.label = "TAPER";
        taper.rowKey = "padPopup.foldTaper";
        taper.nameKey = "padPopup.foldTaper.name";
        taper.valueKey = "padPopup.foldTaper.value";
        taper.isOn = [] { return false; };
        taper.getValue = [this]
        {
            return selectedSegmentIndex() >= 0 ? juce::jlimit (0.0f, 1.0f, curveEditor.currentSegmentNodeTaper())
                                               : defaultTaper;
        };
        taper.setValue = [this] (float value)
        { curveEditor.setSegmentNodeTaperAt (curveEditor.getCurrentSegment(), juce::jlimit (0.0f, 1.0f, value)); };
        taper.valueText = [this]
        {
            const float value = selectedSegmentIndex() >= 0
                                    ? juce::jlimit (0.0f, 1.0f, curveEditor.currentSegmentNodeTaper())
                                    : defaultTaper;
            return "TAPER " + roundedPercent (value);
        };
        taper.beginGesture = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
        taper.endGesture = [this] { endSegmentFaceGesture(); };
        taper.resetValue = [this]
        {
            const int segment = curveEditor.getCurrentSegment();
            curveEditor.notifySegmentTouched (segment);
            curveEditor.setSegmentNodeTaperAt (segment, defaultTaper);
            endSegmentFaceGesture();
        };
        // The taper shapes only a folded segment with some smoothing at one of its ends.
        taper.isDimmed = [this]
        {
            const int segment = selectedSegmentIndex();
            const auto* curve = curveEditor.curveModel();
            // Has to come before the node reads, since an index of -1 cast to size_t would point
            // far outside the nodes.
            if (segment < 0 || curve == nullptr)
                return true;
            ShaperAudioProcessor::EditLock lock (processor);
            const auto& left = curve->nodes[(size_t) segment];
            const auto& right = curve->nodes[(size_t) segment + 1];
            return !(left.foldCount > 0.0f && (left.smooth > 0.0f || right.smooth > 0.0f));
        };
        chips.push_back (std::move (taper));
    }

    for (const auto& op : selectedSegmentOps())
    {
        const auto* desc = algo::find (op.algoId);
        if (desc == nullptr)
            continue;
        const juce::String caption (desc->caption);
        // The callbacks keep the uid rather than the op, because the loop's copy is gone by the
        // time they run and the chain may have changed.
        const auto uid = op.uid;
        // The op's current edge, or the default once it is gone.
        const auto edgeNow = [this, uid]() -> float
        {
            for (const auto& current : selectedSegmentOps())
                if (current.uid == uid)
                    return current.edge;
            // A negative result tells the callers that the op is gone, and they put the default in
            // its place.
            return -1.0f;
        };
        zemra::DualXYControl::ToggleChip edge;
        edge.label = "EDGE " + caption;
        edge.isOn = [] { return false; };
        edge.getValue = [edgeNow]
        {
            const float value = edgeNow();
            // Doubled for the chip and halved again in setValue: a stored edge of 0.1 sits at 0.2
            // and a chip value of 1 stores 0.5. The text shows the stored edge, here 10 %.
            return value < 0.0f ? 2.0f * defaultEdge : juce::jlimit (0.0f, 1.0f, 2.0f * value);
        };
        edge.setValue = [this, uid] (float value)
        {
            processor.pads().reapplyStageLanes (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, uid,
                                                juce::jlimit (0.0f, 1.0f, value) * 0.5f);
        };
        edge.valueText = [edgeNow, caption]
        {
            const float value = edgeNow();
            return "EDGE " + caption + " " + roundedPercent (value < 0.0f ? defaultEdge : value);
        };
        edge.resetValue = [this, uid] {
            processor.pads().reapplyStageLanes (editorState.editedStage(), editorState.editLayerB() ? 1 : 0, uid,
                                                defaultEdge);
        };
        edge.beginGesture = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
        // Unlike the taper, an edge drag also commits an undo step of its own, after the curve
        // editor has been told of the edit.
        edge.endGesture = [this]
        {
            endSegmentFaceGesture();
            processor.history().commitUndoTransaction ("Segment edge");
        };
        chips.push_back (std::move (edge));
    }

    if (segmentSlotValid && segmentClaim.chipsProvider)
        for (auto& chip : segmentClaim.chipsProvider (face))
            chips.push_back (std::move (chip));
    return chips;
}

// Joins a slot's controls to the selected segment. The lambdas look up stage, layer and segment on
// each call, so one bridge goes on following the selection, but they hold this and must not run
// after the editor is gone.
slotwin::SlotBridge ShaperAudioProcessorEditor::segmentBridge()
{
    using Instance = slotwin::SlotBridge::Instance;
    // The algorithm's control at that index, or null.
    const auto controlOf = [] (const Instance& instance, int control) -> const algo::AlgoParam*
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        return desc != nullptr && control >= 0 && control < desc->controlCount ? &desc->controls[(size_t) control]
                                                                               : nullptr;
    };
    // The segment recipes keep their values in the segment itself rather than in an op.
    const auto inSegment = [] (const Instance& instance)
    {
        const auto* desc = algo::find (instance.algoId.toRawUTF8());
        return desc != nullptr && desc->valueHolding == 0;
    };

    slotwin::SlotBridge bridge;
    bridge.value = [this, controlOf, inSegment] (const Instance& instance, int control) -> float
    {
        const auto* param = controlOf (instance, control);
        if (param == nullptr)
            return 0.0f;
        const int layer = editorState.editLayerB() ? 1 : 0;
        if (inSegment (instance))
        {
            const int segment = selectedSegmentIndex();
            if (segment < 0)
                return param->def;
            ShaperAudioProcessor::EditLock lock (processor);
            const auto& node =
                processor.model().curveForEdit (editorState.editedStage(), layer).nodes[(size_t) segment];
            // Any in-segment algorithm other than the two bends is treated as a fold, here and in
            // setValue, so a new recipe of that kind needs its own branch in both.
            return instance.algoId == "bend.s"    ? node.bendS
                   : instance.algoId == "bend.el" ? node.bendEL
                                                  : node.foldCount;
        }
        const int uid = segmentInstanceUid (instance);
        if (uid == 0)
            return param->def;
        const float value =
            processor.motion().instanceControlValue (editorState.editedStage(), layer, (std::uint32_t) uid, control);
        // A NaN or infinite value is replaced by the control's default, as is that of an instance
        // with no op on this segment.
        return std::isfinite (value) ? value : param->def;
    };
    bridge.setValue = [this, controlOf, inSegment] (const Instance& instance, int control, float value)
    {
        if (controlOf (instance, control) == nullptr)
            return;
        if (inSegment (instance))
        {
            const int segment = selectedSegmentIndex();
            // Writes are dropped while the editor is peeking, and also when the selection no
            // longer forms a segment.
            if (curveEditor.isPeeking() || segment < 0)
                return;
            // The curve editor's setters take a pair of values, so the partner is read first and
            // passed back unchanged: moving bend.s sends the present bendEL along. The lock is
            // released before the setter runs.
            float bendS = 0.0f, bendEL = 0.0f, foldShape = 0.0f;
            {
                ShaperAudioProcessor::EditLock lock (processor);
                const auto& node = processor.model()
                                       .curveForEdit (editorState.editedStage(), editorState.editLayerB() ? 1 : 0)
                                       .nodes[(size_t) segment];
                bendS = node.bendS;
                bendEL = node.bendEL;
                foldShape = node.foldShape;
            }
            if (instance.algoId == "bend.s")
                curveEditor.setSegmentBend (segment, value, bendEL, false);
            else if (instance.algoId == "bend.el")
                curveEditor.setSegmentBend (segment, bendS, value, false);
            else
                curveEditor.setSegmentFold (segment, foldShape, value, false);
            return;
        }
        if (const int uid = segmentInstanceUid (instance); uid != 0)
            processor.pads().setInstanceControl (editorState.editedStage(), editorState.editLayerB() ? 1 : 0,
                                                 (std::uint32_t) uid, control, value);
    };
    bridge.beginEdit = [this] { curveEditor.notifySegmentTouched (curveEditor.getCurrentSegment()); };
    bridge.endEdit = [this] { endSegmentFaceGesture(); };
    bridge.changed = [this] { curveEditor.repaint(); };
    bridge.showSlider = [controlOf] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr && param->kind != algo::ControlKind::toggle;
    };
    bridge.homeValue = [controlOf] (const Instance& instance, int control)
    {
        const auto* param = controlOf (instance, control);
        return param != nullptr ? param->def : 0.0f;
    };
    return bridge;
}

juce::PopupMenu ShaperAudioProcessorEditor::buildSegmentSlotMenu()
{
    auto& pools = processor.pools();
    const int held =
        pools.curveSlotOf (false, editorState.editedStage(), selectedSegmentIndex(), editorState.editLayerB() ? 1 : 0);
    juce::PopupMenu menu;
    // Falls back to 8 slots when the curve editor has no slotCount callback.
    const int slots = curveEditor.slotCount ? curveEditor.slotCount (1) : 8;
    for (int slot = 0; slot < slots; ++slot)
        menu.addItem (firstSegmentSlotItem + slot, pools.curveSlotLabel (false, slot), true, slot == held);
    menu.addSeparator();
    menu.addItem (releaseSegmentSlotItem, "No slot (free this one's)", held >= 0);
    return menu;
}

void ShaperAudioProcessorEditor::showSegmentSlotMenu()
{
    showEditorMenu (buildSegmentSlotMenu(), dockedGizmo,
                    [] (ShaperAudioProcessorEditor& editor, int result)
                    { editor.handleSegmentSlotMenuResult (result); });
}

void ShaperAudioProcessorEditor::handleSegmentSlotMenuResult (int id)
{
    // A dismissed menu gives 0, which this range test drops.
    if (id < firstSegmentSlotItem || id > releaseSegmentSlotItem)
        return;
    // Looked up again, because the curve may have changed while the menu was open.
    const int segment = selectedSegmentIndex();
    if (segment < 0)
        return;
    // Item 1103 gives slot 3; the release item gives -1, which stands for no slot.
    const int slot = id == releaseSegmentSlotItem ? -1 : id - firstSegmentSlotItem;
    curveSide.assignCurveHostSlot (false, segment, editorState.editLayerB() ? 1 : 0, slot);
    auto* curve = findDockClaim ("curve");
    // The null test matters because, with no claim active, a missing one would compare equal.
    // Running onInstall again lets the docked pad take up the new slot.
    if (curve != nullptr && dockBroker.activeClaim() == curve && curve->onInstall)
        curve->onInstall();
    curveEditor.repaint();
}

} // namespace shaper
