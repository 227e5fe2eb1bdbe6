/*
 * Decides what a key press does in the editor and what a wheel notch does over a pad. A key is
 * offered in a fixed order to the tour, Escape, F1, the arrows and Tab, Delete, then undo and
 * redo, and the first that takes it ends the search. The arrows act on the key target when there
 * is one, and otherwise walk the stages; the ring follows that target and is hidden when the
 * target is dropped. Wheel bindings live in the stored pad routings, so they are looked up there
 * for each notch and written back as one undo step.
 */
#include "editor/KeyRouter.h"

#include "chain/algo/AlgoDesc.h"
#include "editor/DockBroker.h"
#include "editor/DockClaim.h"
#include "editor/GridPad.h"
#include "editor/KeyState.h"
#include "editor/MiniGrid.h"
#include "editor/MorphPad.h"
#include "editor/OverlayLayer.h"
#include "editor/SpectrumOverlay.h"
#include "engine/StageId.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "ui/CurveEditor.h"
#include "ui/FrameGridEditor.h"
#include "ui/StageGlyph.h"
#include "ui/StageOverview.h"
#include "zemra/DualXYControl.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // Gap in pixels between the target's edge and the ring's bounds, on each side.
    constexpr int ringMargin = 2;

    bool isDeleteKey (const juce::KeyPress& key)
    {
        return key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    }

    // Walks up the parents because the focus may sit on a child of the text field.
    bool isTextEditorOrInside (const juce::Component* component)
    {
        for (auto* c = component; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<const juce::TextEditor*> (c) != nullptr)
                return true;
        return false;
    }

    // A slider counts as enabled only when every ancestor is, as the framework paints it.
    bool enabledWithParents (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (!c->isEnabled())
                return false;
        return true;
    }

    constexpr int tameSlot = slot::Slot::tameId;
    constexpr int tameBankIndex = 4;
    // One notch moves a continuous control by this share of its pad travel.
    constexpr float notchesPerTravel = 50.0f;
    constexpr const char* wheelStepName = "Wheel";

    // Must hold before `bankIndexOf` is used as an index: that function passes other ids through
    // unchanged, and they could fall outside the bank.
    bool isPadSlot (int id) noexcept
    {
        return (id >= 0 && id <= 3) || id == tameSlot;
    }

    // Pads 0 to 3 are their own index; TAME, whatever its id, sits behind them at 4.
    int bankIndexOf (int id) noexcept
    {
        return id == tameSlot ? tameBankIndex : id;
    }

    // Gives null for a missing instance, a missing descriptor or a control number out of range, so
    // callers can test a stored binding with one call even when it no longer fits the algorithm.
    const algo::AlgoParam* controlOf (const slot::AlgoInstance* instance, int control)
    {
        const auto* descriptor = instance != nullptr ? instance->descriptor() : nullptr;
        if (descriptor == nullptr || control < 0 || control >= descriptor->controlCount)
            return nullptr;
        return &descriptor->controls[(size_t) control];
    }

    // Needs an instance and control for which `controlOf` has returned non-null, since both are
    // used here without a check.
    juce::String controlCaption (const slot::AlgoInstance& instance, int control)
    {
        const auto* descriptor = instance.descriptor();
        const auto* param = controlOf (&instance, control);
        return juce::String (descriptor->caption != nullptr ? descriptor->caption : "") + " " +
               (param->name != nullptr ? param->name : "");
    }
} // namespace

KeyRouter::KeyRouter (Wiring toldParts)
    : wiring (std::move (toldParts))
{
}

KeyRouter::~KeyRouter() = default;

//==============================================================================
// Keyboard shortcuts

bool KeyRouter::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (wiring.overlays.getTourOverlay().handleKey (key))
        return true;

    if (code == juce::KeyPress::escapeKey)
    {
        // A full-size scope or a pad pop-up open on its own is something Escape closes too, so the
        // transient surfaces count as well as the pop-ups.
        const bool somethingOpen = wiring.stageOverview.isPinned() || wiring.curveEditor.getDrawState() != 0 ||
                                   getKeyTarget() != nullptr || wiring.overlays.anyPopupOpen() || anyTransientOpen();
        // With nothing to close, Escape is left untaken, so the framework can pass it on to the
        // parents.
        if (!somethingOpen)
            return false;
        ui::armEscapeLatch();
        closeTransientSurfaces();
        return true;
    }

    if (code == juce::KeyPress::F1Key)
    {
        wiring.overlays.startTour();
        return true;
    }

    // The first value ends the search here; the second is what the framework is told, so an arrow
    // can be finished with here and still be passed on.
    if (const auto [handled, result] = handleNavigationKey (key); handled)
        return result;

    const auto mods = key.getModifiers();
    if (isDeleteKey (key) && !mods.isCtrlDown())
        return deleteKeyPressed (key);

    if (!mods.isCtrlDown())
        return false;

    // The key counts as Z or Y if either its code or its typed character says so, in either case.
    const int character = (int) juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    const bool isZ = code == 'Z' || code == 'z' || character == 'Z';
    const bool isY = code == 'Y' || code == 'y' || character == 'Y';
    if (!isZ && !isY)
        return false;
    // Ends the curve view's refinement before the history moves, so the step is not taken in the
    // middle of it.
    wiring.curveEditor.endRefine();
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. The key is taken even when the history has no
    // step left.
    if (isZ && !mods.isShiftDown())
        wiring.processor.history().undo();
    else
        wiring.processor.history().redo();
    return true;
}

bool KeyRouter::deleteKeyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAltDown())
        return false;
    // Delete belongs to the editor only while the focus is on it or on one of the views that show
    // the edited stage; a text field keeps its own Delete.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (isTextEditorOrInside (focused))
        return false;
    const bool ownFocus = focused == nullptr || focused == &wiring.window || focused == &wiring.curveEditor ||
                          focused == &wiring.stageOverview || focused == &wiring.stageGlyph;
    if (!ownFocus)
        return false;
    // The curve view has the first say, and the whole stage is deleted only when it does not take
    // the key.
    if (juce::Component& curveView = wiring.curveEditor; curveView.keyPressed (key))
        return true;
    wiring.deleteStage (wiring.state.editedStage());
    return true;
}

//==============================================================================
// Pop-ups and transient surfaces

bool KeyRouter::anyTransientOpen() const
{
    // The result also gates Tab and the arrows, so a surface added to this list blocks both while
    // it is open.
    if (wiring.state.fullScope() || wiring.overlays.anyPopupOpen())
        return true;
    if (wiring.morphPad.isVisible())
        return true;
    if (wiring.overlays.fullAreaPopupShowing() || eqPopoutActive())
        return true;
    if (auto* grid = wiring.frameGridEditor(); grid != nullptr && grid->isEditorOpen())
        return true;
    if (wiring.dockedControl.isPopupOpen())
        return true;
    for (const auto& pad : wiring.warpPads())
        if (pad.isPopupOpen())
            return true;
    for (auto* child : wiring.window.getChildren())
        if (dynamic_cast<juce::CallOutBox*> (child) != nullptr && child->isVisible())
            return true;
    return false;
}

void KeyRouter::closeTransientSurfaces()
{
    wiring.overlays.getTourOverlay().dismiss();
    wiring.overlays.getHelpPopup().close();
    // Also hides the ring, since `updateKeyRing` runs with no target.
    setKeyTarget (nullptr);
    wiring.overlays.getNoticePopup().close();
    wiring.overlays.getWhatsNewPopup().close();
    if (wiring.overlays.fullAreaPopupShowing())
    {
        wiring.overlays.dismissFullAreaPopup();
        // The docked algorithm page shows again what the pop-up may have changed.
        if (auto* claim = wiring.findDockClaim ("curve"))
            wiring.refreshClaimIfDocked (*claim);
    }
    if (wiring.state.fullScope())
        wiring.setFullScope (false);
    // Closing (not hiding) records a pending selection step and drops the outside-click watcher.
    if (auto* grid = wiring.frameGridEditor())
        grid->close();
    if (eqPopoutActive())
        dismissEqPopout();
    if (wiring.stageOverview.isPinned())
        wiring.setOverviewPinned (false);
    hidePads();
    if (wiring.curveEditor.isDrawMode())
        wiring.curveEditor.setDrawMode (false);
    wiring.dockedControl.closePopup();
    for (auto& pad : wiring.warpPads())
        pad.closePopup();
    // Dismissing a call-out only posts a message, so the child list does not change under this
    // loop.
    for (auto* child : wiring.window.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
            box->dismiss();
}

bool KeyRouter::eqPopoutActive() const noexcept
{
    return wiring.spectrumOverlay.eqPopoutNode() >= 0;
}

void KeyRouter::dismissEqPopout()
{
    // A drag in progress goes back to where it began, as the pop-out's own Escape does.
    wiring.spectrumOverlay.dismissEqPopout();
}

void KeyRouter::hidePads()
{
    wiring.morphPad.setOpacity (-1.0f);
    wiring.gridPad.setOpacity (-1.0f);
    wiring.miniGrid.close();
    // A pad made visible by hand at opacity -1 hides all the same.
    wiring.morphPad.setVisible (false);
    wiring.gridPad.setVisible (false);
}

// Returns whether the key was dealt with here, then the result `keyPressed` should give. {false,
// false} lets the later shortcuts see the key, {true, false} skips them but leaves the key to the
// framework, and {true, true} takes it.
std::pair<bool, bool> KeyRouter::handleNavigationKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Screen directions: Down is dy = 1, matching the stage rows. `nudgeKeyTarget` is handed -dy,
    // so that Up raises a value.
    const int dx = code == juce::KeyPress::leftKey ? -1 : (code == juce::KeyPress::rightKey ? 1 : 0);
    const int dy = code == juce::KeyPress::upKey ? -1 : (code == juce::KeyPress::downKey ? 1 : 0);
    const bool tab = code == juce::KeyPress::tabKey;
    if (!tab && dx == 0 && dy == 0)
        return { false, false };

    const auto mods = key.getModifiers();
    const bool inText = isTextEditorOrInside (juce::Component::getCurrentlyFocusedComponent());
    const bool busy = anyTransientOpen() || ui::modifiersNow().isAnyMouseButtonDown();
    if (tab)
    {
        // Tab leaves a text field; elsewhere it lends the docked control to the stereo ring of the
        // stage the overlay shows.
        if (inText)
            wiring.window.grabKeyboardFocus();
        else if (!mods.isCtrlDown() && !mods.isAltDown() && !busy &&
                 isStageId (wiring.spectrumOverlay.getTarget().stage))
        {
            auto* ring = wiring.findDockClaim ("ring");
            if (ring != nullptr && wiring.dockBroker.activeClaim() == ring && ring->onInstall)
                ring->onInstall(); // already lent: the claim reads its stage again
            else
                wiring.dockBroker.install (ring);
        }
        // Tab is taken even when it did nothing, so it does not move the focus while a surface is
        // open or a mouse button is down.
        return { true, true };
    }

    // In a text field the arrows belong to the caret, and during a drag or under an open surface
    // they must not change a value or the stage.
    if (inText || busy)
        return { true, false };
    if (getKeyTarget() != nullptr)
    {
        // Shift makes the nudge fine here, which is why this comes before the test that turns
        // modified arrows away.
        nudgeKeyTarget (dx, -dy, mods.isShiftDown());
        return { true, true };
    }
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return { true, false };
    // The arrows walk the 4 x 3 grid; a step off its edge is taken and does nothing.
    const int target =
        stageAt (stageColumnDigit (wiring.state.editedStage()) + dx, stageRowDigit (wiring.state.editedStage()) + dy);
    if (target >= 0 && wiring.stageOverview.onStageClicked)
    {
        wiring.stageOverview.onStageClicked (target);
        // Both stage views read their state again at once, so they show the new stage after the
        // click handler has run.
        wiring.stageOverview.pullSnapshot();
        wiring.stageGlyph.pullSnapshot();
    }
    return { true, true };
}

// True means the target took the key, even if its value could go no further; false means there is
// no target of a kind that can be nudged.
bool KeyRouter::nudgeKeyTarget (int dx, int dy, bool fine)
{
    auto* target = getKeyTarget();
    if (auto* xy = dynamic_cast<zemra::DualXYControl*> (target))
        return xy->nudge (dx, dy, fine);
    auto* slider = dynamic_cast<juce::Slider*> (target);
    if (slider == nullptr)
        return false;

    // Left and Down lower the value, Right and Up raise it, by a hundredth of the slider's travel
    // (a thousandth when fine) and by at least one step of a stepped slider.
    const int direction = dx + dy < 1 ? -1 : 1;
    const double old = slider->getValue();
    // The step is taken along the slider's travel, so a skewed slider moves evenly on screen: from
    // 0.40 of the travel, Right goes to 0.41, or to 0.401 when fine.
    const double proportion =
        std::clamp (slider->valueToProportionOfLength (old) + direction * (fine ? 0.001 : 0.01), 0.0, 1.0);
    double value = slider->snapValue (slider->proportionOfLengthToValue (proportion), juce::Slider::notDragging);
    const double interval = slider->getInterval();
    if (interval > 0.0)
    {
        // Rounds to the slider's grid, counted from its minimum. On a linear slider from 0 to 10
        // with interval 1, Right from 5 gives 5.1, which rounds back to 5; the next line sees no
        // movement and moves a whole interval, to 6.
        value = std::round ((value - slider->getMinimum()) / interval) * interval + slider->getMinimum();
        if (std::abs (value - old) < interval * 0.5)
            value = old + direction * interval;
    }
    // The forced interval can overshoot the end: at 10 of 10 it gives 11, which is clamped back to
    // 10, and the key is taken without setting anything.
    value = std::clamp (value, slider->getMinimum(), slider->getMaximum());
    if (value == old)
        return true;
    slider->setValue (value, juce::sendNotificationAsync);
    if (slider->onDragEnd)
        slider->onDragEnd();
    return true;
}

//==============================================================================
// Key target and key ring

juce::Component* KeyRouter::keyTargetFor (juce::Component* origin) const
{
    for (auto* c = origin; c != nullptr && c != &wiring.window; c = c->getParentComponent())
    {
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return getKeyTarget();
        if (dynamic_cast<juce::Slider*> (c) != nullptr)
            return enabledWithParents (*c) ? c : nullptr;
        if (dynamic_cast<zemra::DualXYControl*> (c) != nullptr)
            return c;
        // A pad opener is not nudged itself; the arrows go to the docked control it opens its pad
        // on.
        if (opensPadOnDock (*c))
            return &wiring.dockedControl;
    }
    return nullptr;
}

bool KeyRouter::opensPadOnDock (const juce::Component& component) const noexcept
{
    const auto& openers = wiring.padOpeners;
    return std::find (openers.begin(), openers.end(), &component) != openers.end();
}

void KeyRouter::setKeyTarget (juce::Component* target)
{
    // Read before the change, so the ring is raised only for a new target. Raising it passes
    // false, which leaves the keyboard focus where it is.
    const auto* previous = getKeyTarget();
    keyTarget = target;
    updateKeyRing();
    if (target != nullptr && target != previous)
        keyRing.toFront (false);
}

// Has to run again whenever the target may have moved or been hidden, because the ring is a
// separate component that does not follow it.
void KeyRouter::updateKeyRing()
{
    auto* target = getKeyTarget();
    bool shown = target != nullptr && wiring.content.isParentOf (target);
    // One hidden ancestor is enough to hide the target, so each parent below the window is
    // checked.
    for (auto* c = target; shown && c != nullptr && c != &wiring.window; c = c->getParentComponent())
        shown = c->isVisible();
    if (!shown)
    {
        // The target is dropped, not just unmarked, so the arrows cannot change a hidden control;
        // showing it again does not bring the target back.
        keyTarget = nullptr;
        keyRing.setVisible (false);
        return;
    }
    // The target's bounds are in its parent's coordinates, so they are converted from the parent
    // to the content. A 40 x 20 target at (10, 10) in the content gets a 44 x 24 ring at (8, 8).
    const auto bounds =
        wiring.content.getLocalArea (target->getParentComponent(), target->getBounds()).expanded (ringMargin);
    if (keyRing.getBounds() != bounds)
        keyRing.setBounds (bounds);
    keyRing.setVisible (true);
}

//==============================================================================
// Wheel bindings of pad controls: the menu that binds a control of a placed algorithm to the
// plain, Alt or Ctrl wheel over its pad, and the step one wheel notch makes on the bound control

juce::String KeyRouter::wheelKindName (int kind)
{
    // Out-of-range kinds are clamped: below 0 reads as the plain wheel, above 2 as Ctrl.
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

std::optional<slot::Slot> KeyRouter::storedPadSlot (slot::Slot::Id id)
{
    if (!isPadSlot (id))
        return std::nullopt;
    const int stage = wiring.state.peekedOrEditedStage();
    juce::ValueTree routings;
    {
        // The lock covers only the copy; the parsing below works on that copy without holding up
        // the processor.
        ShaperAudioProcessor::EditLock lock (wiring.processor);
        routings = wiring.processor.model().slotRoutingTree().createCopy();
    }
    return slot::readStageSlots (routings, stage)[(size_t) bankIndexOf (id)];
}

void KeyRouter::storePadSlot (const slot::Slot& entry, const juce::String& undoName)
{
    juce::ValueTree routings;
    {
        ShaperAudioProcessor::EditLock lock (wiring.processor);
        routings = wiring.processor.model().slotRoutingTree().createCopy();
    }
    // The bank is read afresh and one entry replaced, so the stage's other slots are written back
    // as they stand now.
    auto bank = slot::readStageSlots (routings, wiring.state.editedStage());
    bank[(size_t) bankIndexOf (entry.id)] = entry;
    juce::Array<slot::Slot> list;
    for (const auto& routing : bank)
        list.add (routing);
    wiring.processor.pads().setStageRoutingTree (wiring.state.editedStage(), slot::writeSlotList (list), 0);
    wiring.processor.links().propagatePadRouting (wiring.state.editedStage());
    // Committed last, after the stage's own routing and its propagation to linked stages, so that
    // one undo step covers both.
    wiring.processor.history().commitUndoTransaction (undoName);
}

//==============================================================================
// Binding and stepping

void KeyRouter::showWheelMenu (slot::Slot::Id id, int instance, int control)
{
    const auto entry = storedPadSlot (id);
    const auto* placed = entry ? entry->findInstance (instance) : nullptr;
    if (controlOf (placed, control) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (controlCaption (*placed, control));
    for (int kind = 0; kind < slot::Slot::wheelCount; ++kind)
    {
        const auto& binding = entry->wheel[(size_t) kind];
        // Ticked when this wheel already moves this very control; choosing the ticked item unbinds
        // it.
        const bool here = binding.bound && binding.inst == instance && binding.rank == control;
        auto text = wheelKindName (kind) + " moves this";
        // The control that would lose the wheel is named only if its instance is still placed and
        // still has that control.
        const auto* other = binding.bound && !here ? entry->findInstance (binding.inst) : nullptr;
        if (controlOf (other, binding.rank) != nullptr)
            text << "  (now " << controlCaption (*other, binding.rank) << ")";
        menu.addItem (kind + 1, text, true, here);
    }
    wiring.showMenu (
        std::move (menu), wiring.window,
        [this, id, instance, control] (int result)
        {
            // A dismissed menu gives 0 and falls outside the range. Item ids are the kind plus
            // one, so 2 binds the Alt-wheel.
            if (result >= 1 && result <= slot::Slot::wheelCount)
                setWheelBinding (id, result - 1, instance, control);
        },
        true, false);
}

void KeyRouter::setWheelBinding (slot::Slot::Id id, int kind, int instance, int control)
{
    auto entry = storedPadSlot (id);
    // Checked again because the menu may have been open for a while: the instance can have been
    // removed, or a stage can now be peeked at.
    if (!entry || kind < 0 || kind >= slot::Slot::wheelCount || wiring.state.peekedStage() >= 0 ||
        entry->findInstance (instance) == nullptr)
        return;
    auto& binding = entry->wheel[(size_t) kind];
    const bool unbinding = binding.bound && binding.inst == instance && binding.rank == control;
    binding = unbinding ? slot::WheelBinding{} : slot::WheelBinding{ instance, control, true };
    storePadSlot (*entry, unbinding ? "Unbind wheel" : "Bind wheel");
}

// Returns false when no usable control is bound to this wheel, so the caller can tell an unbound
// wheel from one that had nothing to change.
bool KeyRouter::applyWheelStep (slot::Slot::Id id, int kind, float wheelDelta)
{
    const auto entry = storedPadSlot (id);
    if (!entry || kind < 0 || kind >= slot::Slot::wheelCount || wiring.state.peekedStage() >= 0)
        return false;
    const auto& binding = entry->wheel[(size_t) kind];
    const auto* placed = binding.bound ? entry->findInstance (binding.inst) : nullptr;
    const auto* param = controlOf (placed, binding.rank);
    if (param == nullptr)
        return false;
    if (wheelDelta == 0.0f)
        return true;

    const int control = binding.rank;
    // Only the sign of the delta counts, so a fast turn moves no further per call than a slow one.
    const float direction = wheelDelta > 0.0f ? 1.0f : -1.0f;
    const float current = wiring.padControlValue (id, *placed, control);
    float next = current;
    if (param->kind == algo::ControlKind::toggle)
    {
        // A toggle flips on each notch, whichever way the wheel turns.
        next = current > 0.5f ? 0.0f : 1.0f;
    }
    else if (param->kind == algo::ControlKind::stepped && param->steps > 0)
    {
        // One notch is one step of the range: from 0 to 1 with 4 steps, 0.5 goes to 0.75 or 0.25,
        // and the ends hold.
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
        // A bipolar axis runs from -1 to 1 and is mapped to 0..1 for the step, then back. From its
        // centre, travel 0.5 becomes 0.52, which is 0.04 on the axis; a one-sided control at 0.5
        // simply goes to 0.52.
        const float travel = param->bipolar != 0 ? (position + 1.0f) * 0.5f : position;
        const float moved = juce::jlimit (0.0f, 1.0f, travel + direction / notchesPerTravel);
        next =
            param->fromPadAxis (param->bipolar != 0 ? moved * 2.0f - 1.0f : moved, window.lo, window.hi, window.skew);
    }
    // At an end stop the notch is taken, but it opens no gesture and leaves no undo step.
    if (next == current)
        return true;

    const int layer = wiring.state.editLayerB() ? 1 : 0;
    wiring.processor.pads().beginPadGesture (wiring.state.editedStage(), layer);
    // An instance with a uid is set directly on the pad's layer; one without goes through the
    // curve algorithm's setter, by algorithm id.
    if (const auto uid = wiring.padInstanceUid (id, *placed))
        wiring.processor.pads().setInstanceControl (wiring.state.editedStage(), layer, *uid, control, next);
    else
        wiring.setCurveAlgoControl (placed->algoId.toRawUTF8(), control, next);
    wiring.processor.pads().endPadGesture (wiring.state.editedStage(), layer);
    // Runs after the gesture has ended and before the commit, so a ghost captured here belongs to
    // the same undo step as the value.
    wiring.processor.frames().captureGhostIfChanged (wiring.state.editedStage(), layer);
    // Packs layer into bit 0, kind into bits 1 and 2, the slot id into the five bits from bit 3,
    // and the stage above them, so different pads, wheels or layers do not share a key. Stage 21,
    // id 2, kind 1, layer 1 gives (672 + 2) * 8 + 2 + 1 = 5395.
    const int key = ((id | wiring.state.editedStage() << 5) << 3) | (kind << 1) | layer;
    wiring.processor.history().commitUndoTransactionCoalesced (wheelStepName, key);
    wiring.repaintPad (id);
    return true;
}

} // namespace shaper::ui
