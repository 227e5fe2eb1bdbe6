// Wheel bindings of pad controls: the menu that binds a control of a placed algorithm to the
// plain, Alt or Ctrl wheel over its pad, and the step one wheel notch makes on the bound control.

#include "editor/ShaperAudioProcessorEditor.h"

#include "chain/algo/AlgoDesc.h"
#include "curve/CurveModel.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <cmath>

namespace shaper
{
namespace
{
    constexpr int tameSlot = slot::Slot::tameId;
    // The bank holds pad slots 0 to 3 at their own indices and the tame slot right after them, at
    // 4.
    constexpr int tameBankIndex = 4;
    // One notch moves a continuous control by this share of its pad travel.
    constexpr float notchesPerTravel = 50.0f;
    constexpr const char* wheelStepName = "Wheel";

    // Guards bankIndexOf, which passes other ids through unchanged and would index the bank
    // wrongly with them.
    bool isPadSlot (int id) noexcept
    {
        return (id >= 0 && id <= 3) || id == tameSlot;
    }

    int bankIndexOf (int id) noexcept
    {
        return id == tameSlot ? tameBankIndex : id;
    }

    // Looks up a control's description, giving null for a missing instance, a missing descriptor
    // or an index outside the descriptor's controls. Callers use that null as their single test
    // for whether a binding still points at something real.
    const algo::AlgoParam* controlOf (const slot::AlgoInstance* instance, int control)
    {
        const auto* descriptor = instance != nullptr ? instance->descriptor() : nullptr;
        if (descriptor == nullptr || control < 0 || control >= descriptor->controlCount)
            return nullptr;
        return &descriptor->controls[(size_t) control];
    }

    // Needs a control that controlOf has already accepted, since neither the descriptor nor the
    // parameter is checked for null here.
    juce::String controlCaption (const slot::AlgoInstance& instance, int control)
    {
        const auto* descriptor = instance.descriptor();
        const auto* param = controlOf (&instance, control);
        return juce::String (descriptor->caption != nullptr ? descriptor->caption : "") + " " +
               (param->name != nullptr ? param->name : "");
    }
} // namespace

juce::String ShaperAudioProcessorEditor::wheelKindName (int kind)
{
    // Out-of-range kinds are clamped, not refused: -1 reads as the plain wheel and 5 as the
    // Ctrl-wheel.
    switch (juce::jlimit (0, 2, kind))
    {
    case 1:
        return "Alt-wheel";
    case 2:
        return "Ctrl-wheel";
    default:
        return "Wheel";
    }
}

//==============================================================================
// The stored pad routings the bindings live in

std::optional<slot::Slot> ShaperAudioProcessorEditor::storedPadSlot (slot::Slot::Id id)
{
    if (!isPadSlot (id))
        return std::nullopt;
    // Reads the peeked stage while one is peeked, so the result can belong to a stage other than
    // the edited one. Callers that write must rule out peeking first.
    const int stage = editorState.peekedOrEditedStage();
    juce::ValueTree routings;
    {
        // The lock covers only the copy. Parsing works on that private copy, so the lock is not
        // held for longer than needed.
        ShaperAudioProcessor::EditLock lock (processor);
        routings = processor.model().slotRoutingTree().createCopy();
    }
    return slot::readStageSlots (routings, stage)[(size_t) bankIndexOf (id)];
}

// Replaces one entry of the edited stage's bank. The routing is stored as a whole list, so the
// bank is read afresh, the entry swapped in and all of it written back; writing the entry alone
// would drop the other slots.
void ShaperAudioProcessorEditor::storePadSlot (const slot::Slot& entry, const juce::String& undoName)
{
    juce::ValueTree routings;
    {
        ShaperAudioProcessor::EditLock lock (processor);
        routings = processor.model().slotRoutingTree().createCopy();
    }
    auto bank = slot::readStageSlots (routings, editorState.editedStage());
    bank[(size_t) bankIndexOf (entry.id)] = entry;
    juce::Array<slot::Slot> list;
    for (const auto& routing : bank)
        list.add (routing);
    processor.pads().setStageRoutingTree (editorState.editedStage(), slot::writeSlotList (list), 0);
    processor.links().propagatePadRouting (editorState.editedStage());
    // The commit comes after both the write and its propagation to linked stages, closing the step
    // under the caller's name.
    processor.history().commitUndoTransaction (undoName);
}

//==============================================================================
// Binding and stepping

void ShaperAudioProcessorEditor::showWheelMenu (slot::Slot::Id id, int instance, int control)
{
    const auto entry = storedPadSlot (id);
    const auto* placed = entry ? entry->findInstance (instance) : nullptr;
    // A non-null result also proves that entry and placed are valid, which the lines below rely
    // on.
    if (controlOf (placed, control) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (controlCaption (*placed, control));
    for (int kind = 0; kind < slot::Slot::wheelCount; ++kind)
    {
        const auto& binding = entry->wheel[(size_t) kind];
        // Ticked only when this wheel already drives exactly this control; choosing a ticked item
        // unbinds it.
        const bool here = binding.bound && binding.inst == instance && binding.rank == control;
        auto text = wheelKindName (kind) + " moves this";
        const auto* other = binding.bound && !here ? entry->findInstance (binding.inst) : nullptr;
        // A binding whose instance or control no longer exists gets no "now" note, because
        // controlOf returns null for it.
        if (controlOf (other, binding.rank) != nullptr)
            text << "  (now " << controlCaption (*other, binding.rank) << ")";
        // Item ids start at 1, leaving 0 free for a dismissed menu; the callback subtracts 1 to
        // get the kind back.
        menu.addItem (kind + 1, text, true, here);
    }
    showEditorMenu (
        std::move (menu), *this,
        [id, instance, control] (ShaperAudioProcessorEditor& editor, int result)
        {
            // The callback captures plain ids, not placed or entry, because those belong to this
            // call and are gone by the time a choice arrives.
            if (result >= 1 && result <= slot::Slot::wheelCount)
                editor.setWheelBinding (id, result - 1, instance, control);
        },
        true);
}

void ShaperAudioProcessorEditor::setWheelBinding (slot::Slot::Id id, int kind, int instance, int control)
{
    auto entry = storedPadSlot (id);
    // Checked again because the menu answers later and the instance may have been removed
    // meanwhile. Peeking is refused because storedPadSlot would then read the peeked stage while
    // storePadSlot writes the edited one, copying one stage's slot over another's.
    if (!entry || kind < 0 || kind >= slot::Slot::wheelCount || editorState.peekedStage() >= 0 ||
        entry->findInstance (instance) == nullptr)
        return;
    // Binding the same control a second time clears the binding; binding another one overwrites
    // it, so each wheel kind drives at most one control per slot.
    auto& binding = entry->wheel[(size_t) kind];
    const bool unbinding = binding.bound && binding.inst == instance && binding.rank == control;
    binding = unbinding ? slot::WheelBinding{} : slot::WheelBinding{ instance, control, true };
    storePadSlot (*entry, unbinding ? "Unbind wheel" : "Bind wheel");
}

// Returns false when this wheel has no usable binding here, and true when it has one, even if the
// value does not move.
bool ShaperAudioProcessorEditor::applyWheelStep (slot::Slot::Id id, int kind, float wheelDelta)
{
    const auto entry = storedPadSlot (id);
    if (!entry || kind < 0 || kind >= slot::Slot::wheelCount || editorState.peekedStage() >= 0)
        return false;
    const auto& binding = entry->wheel[(size_t) kind];
    const auto* placed = binding.bound ? entry->findInstance (binding.inst) : nullptr;
    const auto* param = controlOf (placed, binding.rank);
    if (param == nullptr)
        return false;
    if (wheelDelta == 0.0f)
        return true;

    const int control = binding.rank;
    // Only the sign of the delta counts, so a large and a small wheel event each make one notch.
    const float direction = wheelDelta > 0.0f ? 1.0f : -1.0f;
    const float current = padControlValue (padIndexOfSlot (id), *placed, control, false);
    float next = current;
    if (param->kind == algo::ControlKind::toggle)
    {
        // A toggle flips on a notch in either direction.
        next = current > 0.5f ? 0.0f : 1.0f;
    }
    else if (param->kind == algo::ControlKind::stepped && param->steps > 0)
    {
        // One notch is one step of the range: from 0 to 10 with 5 steps it moves by 2, and the
        // ends clamp instead of wrapping.
        next = juce::jlimit (param->min, param->max,
                             current + direction * (param->max - param->min) / (float) param->steps);
    }
    else
    {
        // A notch travels a fiftieth of the control's pad axis, inside its range window.
        slot::RangeOverride window;
        if (control < placed->overrides.size() && placed->overrides[control].on)
            window = placed->overrides[control];
        const float position = param->toPadAxis (current, window.lo, window.hi, window.skew);
        // Bipolar axes run from -1 to 1 and are mapped to 0 to 1, so both kinds cover their travel
        // in 50 notches. A bipolar position of 0 becomes 0.5, one notch up gives 0.52, and that
        // maps back to 0.04.
        const float travel = param->bipolar != 0 ? (position + 1.0f) * 0.5f : position;
        const float moved = juce::jlimit (0.0f, 1.0f, travel + direction / notchesPerTravel);
        next =
            param->fromPadAxis (param->bipolar != 0 ? moved * 2.0f - 1.0f : moved, window.lo, window.hi, window.skew);
    }
    // At the end of the range the notch is used up without opening a gesture or adding an undo
    // step.
    if (next == current)
        return true;

    const int layer = editorState.editLayerB() ? 1 : 0;
    // No path between begin and end returns early, so the gesture is closed whichever setter runs.
    processor.pads().beginPadGesture (editorState.editedStage(), layer);
    if (const auto match = findPadInstance (padIndexOfSlot (id), *placed, false); match.found)
        processor.pads().setInstanceControl (editorState.editedStage(), layer, match.uid, control, next);
    else
        setCurveAlgoControl (placed->algoId.toRawUTF8(), control, next);
    processor.pads().endPadGesture (editorState.editedStage(), layer);
    processor.frames().captureGhostIfChanged (editorState.editedStage(), layer);
    // Packs slot, stage, wheel kind and layer into one key so that only notches on the same target
    // merge. Slot 1, stage 2, kind 1, layer 1 gives (1 | 64) << 3 = 520, then | 2 | 1 = 523. Slot
    // ids must stay below 32 to keep clear of the stage bits.
    const int key = ((id | editorState.editedStage() << 5) << 3) | (kind << 1) | layer;
    processor.history().commitUndoTransactionCoalesced (wheelStepName, key);
    repaintPad (id);
    return true;
}

} // namespace shaper
