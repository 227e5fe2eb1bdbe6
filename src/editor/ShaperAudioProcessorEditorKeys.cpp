#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "params/ParamIds.h"
#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace shaper
{
namespace
{
    constexpr int ringMargin = 2;

    bool isDeleteKey (const juce::KeyPress& key)
    {
        return key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey);
    }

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
} // namespace

//==============================================================================
// Keyboard shortcuts

bool ShaperAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (overlayLayer.getTourOverlay().handleKey (key))
        return true;

    if (code == juce::KeyPress::escapeKey)
    {
        // A full-size scope or a pad pop-up open on its own is something Escape closes too, so the
        // transient surfaces count as well as the pop-ups.
        const bool somethingOpen = stageOverview.isPinned() || curveEditor.getDrawState() != 0 ||
                                   getKeyTarget() != nullptr || overlayLayer.anyPopupOpen() || anyTransientOpen();
        if (!somethingOpen)
            return false;
        ui::armEscapeLatch();
        closeTransientSurfaces();
        return true;
    }

    if (code == juce::KeyPress::F1Key)
    {
        overlayLayer.startTour();
        return true;
    }

    if (const auto [handled, result] = handleNavigationKey (key); handled)
        return result;

    const auto mods = key.getModifiers();
    if (isDeleteKey (key) && !mods.isCtrlDown())
        return deleteKeyPressed (key);

    if (!mods.isCtrlDown())
        return false;

    const int character = (int) juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    const bool isZ = code == 'Z' || code == 'z' || character == 'Z';
    const bool isY = code == 'Y' || code == 'y' || character == 'Y';
    if (!isZ && !isY)
        return false;
    curveEditor.endRefine();
    if (isZ && !mods.isShiftDown())
        processor.history().undo();
    else
        processor.history().redo();
    return true;
}

bool ShaperAudioProcessorEditor::deleteKeyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAltDown())
        return false;
    // Delete belongs to the editor only while the focus is on it or on one of the views that show
    // the edited stage; a text field keeps its own Delete.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (isTextEditorOrInside (focused))
        return false;
    const bool ownFocus = focused == nullptr || focused == this || focused == &curveEditor ||
                          focused == &stageOverview || focused == &stageGlyph;
    if (!ownFocus)
        return false;
    if (juce::Component& curveView = curveEditor; curveView.keyPressed (key))
        return true;
    deleteStage (editorState.editedStage());
    return true;
}

//==============================================================================
// Presses on the children the editor listens to, visibility and the renderer

void ShaperAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;
    if (pressed == &getPeakLabel (false))
    {
        // The readout shows the restarted hold at the next frame.
        processor.clearPeakHold();
        return;
    }
    if (pressed == &getPeakLabel (true))
    {
        levelStrip.resetOutputPeak();
    }
}

void ShaperAudioProcessorEditor::listenToPressedReadouts (bool listen)
{
    for (auto* readout : { &getPeakLabel (false), &getPeakLabel (true) })
    {
        if (listen)
            readout->addMouseListener (this, false);
        else
            readout->removeMouseListener (this);
    }
}

void ShaperAudioProcessorEditor::visibilityChanged()
{
    // A hidden window's waterfall would show stale rows when it comes back; it starts empty.
    if (!isShowing())
    {
        spectrumOverlay.resetHistory();
        return;
    }
    scopes.startShownAnalysisViews();
}

void ShaperAudioProcessorEditor::parentHierarchyChanged()
{
    // The software renderer is the only one this build draws with; it is the framework's first.
    auto* peer = getPeer();
    if (peer == nullptr && getParentComponent() != nullptr)
        peer = getParentComponent()->getPeer();
    if (peer == nullptr)
        return;
    if (!peer->getAvailableRenderingEngines().isEmpty() && peer->getCurrentRenderingEngine() != 0)
        peer->setCurrentRenderingEngine (0);
}

//==============================================================================
// Pop-ups and transient surfaces

bool ShaperAudioProcessorEditor::anyTransientOpen() const
{
    if (editorState.fullScope() || overlayLayer.anyPopupOpen())
        return true;
    if (morphPad.isVisible())
        return true;
    if (fullAreaPopupShowing() || eqPopoutActive())
        return true;
    if (frameGridEditor != nullptr && frameGridEditor->isEditorOpen())
        return true;
    if (dockedGizmo.isPopupOpen())
        return true;
    for (const auto& pad : warpPads)
        if (pad.isPopupOpen())
            return true;
    for (auto* child : getChildren())
        if (dynamic_cast<juce::CallOutBox*> (child) != nullptr && child->isVisible())
            return true;
    return false;
}

void ShaperAudioProcessorEditor::closeTransientSurfaces()
{
    overlayLayer.getTourOverlay().dismiss();
    overlayLayer.getHelpPopup().close();
    setKeyTarget (nullptr);
    overlayLayer.getNoticePopup().close();
    overlayLayer.getWhatsNewPopup().close();
    if (fullAreaPopupShowing())
    {
        dismissFullAreaPopup();
        // The docked algorithm page shows again what the pop-up may have changed.
        if (auto* claim = findDockClaim ("curve"))
            refreshClaimIfDocked (*claim);
    }
    if (editorState.fullScope())
        scopes.fullScopeMode().setFullScope (false);
    // Closing (not hiding) records a pending selection step and drops the outside-click watcher.
    if (frameGridEditor != nullptr)
        frameGridEditor->close();
    if (eqPopoutActive())
        dismissEqPopout();
    if (stageOverview.isPinned())
        setOverviewPinned (false);
    hidePads();
    if (curveEditor.isDrawMode())
        curveEditor.setDrawMode (false);
    dockedGizmo.closePopup();
    for (auto& pad : warpPads)
        pad.closePopup();
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
            box->dismiss();
}

bool ShaperAudioProcessorEditor::eqPopoutActive() const noexcept
{
    return spectrumOverlay.eqPopoutNode() >= 0;
}

void ShaperAudioProcessorEditor::dismissEqPopout()
{
    // A drag in progress goes back to where it began, as the pop-out's own Escape does.
    spectrumOverlay.dismissEqPopout();
}

void ShaperAudioProcessorEditor::hidePads()
{
    morphPad.setOpacity (-1.0f);
    gridPad.setOpacity (-1.0f);
    miniGrid.close();
    // A pad made visible by hand at opacity -1 hides all the same.
    morphPad.setVisible (false);
    gridPad.setVisible (false);
}

std::pair<bool, bool> ShaperAudioProcessorEditor::handleNavigationKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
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
            grabKeyboardFocus();
        else if (!mods.isCtrlDown() && !mods.isAltDown() && !busy && isStageId (spectrumOverlay.getTarget().stage))
        {
            auto* ring = findDockClaim ("ring");
            if (ring != nullptr && dockBroker.activeClaim() == ring && ring->onInstall)
                ring->onInstall(); // already lent: the claim reads its stage again
            else
                dockBroker.install (ring);
        }
        return { true, true };
    }

    if (inText || busy)
        return { true, false };
    if (getKeyTarget() != nullptr)
    {
        nudgeKeyTarget (dx, -dy, mods.isShiftDown());
        return { true, true };
    }
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return { true, false };
    // The arrows walk the 4 x 3 grid; a step off its edge is taken and does nothing.
    const int target =
        stageAt (stageColumnDigit (editorState.editedStage()) + dx, stageRowDigit (editorState.editedStage()) + dy);
    if (target >= 0 && stageOverview.onStageClicked)
    {
        stageOverview.onStageClicked (target);
        stageOverview.pullSnapshot();
        stageGlyph.pullSnapshot();
    }
    return { true, true };
}

bool ShaperAudioProcessorEditor::nudgeKeyTarget (int dx, int dy, bool fine)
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
    const double proportion =
        std::clamp (slider->valueToProportionOfLength (old) + direction * (fine ? 0.001 : 0.01), 0.0, 1.0);
    double value = slider->snapValue (slider->proportionOfLengthToValue (proportion), juce::Slider::notDragging);
    const double interval = slider->getInterval();
    if (interval > 0.0)
    {
        value = std::round ((value - slider->getMinimum()) / interval) * interval + slider->getMinimum();
        if (std::abs (value - old) < interval * 0.5)
            value = old + direction * interval;
    }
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

juce::Component* ShaperAudioProcessorEditor::keyTargetFor (juce::Component* origin) const
{
    for (auto* c = origin; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return getKeyTarget();
        if (dynamic_cast<juce::Slider*> (c) != nullptr)
            return enabledWithParents (*c) ? c : nullptr;
        if (dynamic_cast<zemra::DualXYControl*> (c) != nullptr)
            return c;
        if (opensPadOnDock (*c))
            return const_cast<zemra::DualXYControl*> (&dockedGizmo);
    }
    return nullptr;
}

bool ShaperAudioProcessorEditor::opensPadOnDock (const juce::Component& component) const noexcept
{
    return &component == &stereoRingIcon || &component == &bipolarGlyph || &component == &tameGlyph ||
           &component == &compGlyph;
}

void ShaperAudioProcessorEditor::setKeyTarget (juce::Component* target)
{
    const auto* previous = getKeyTarget();
    keyTarget = target;
    updateKeyRing();
    if (target != nullptr && target != previous)
        keyRing.toFront (false);
}

void ShaperAudioProcessorEditor::updateKeyRing()
{
    auto* target = getKeyTarget();
    bool shown = target != nullptr && content.isParentOf (target);
    for (auto* c = target; shown && c != nullptr && c != this; c = c->getParentComponent())
        shown = c->isVisible();
    if (!shown)
    {
        keyTarget = nullptr;
        keyRing.setVisible (false);
        return;
    }
    const auto bounds = content.getLocalArea (target->getParentComponent(), target->getBounds()).expanded (ringMargin);
    if (keyRing.getBounds() != bounds)
        keyRing.setBounds (bounds);
    keyRing.setVisible (true);
}

//==============================================================================
// Symmetry mark

void ShaperAudioProcessorEditor::setSymResetMark (int stage, bool on) noexcept
{
    if (stage >= 0 && stage < (int) symResetMarks.size())
        symResetMarks[(size_t) stage] = on;
}

bool ShaperAudioProcessorEditor::hasSymResetMark (int stage) const noexcept
{
    return stage >= 0 && stage < (int) symResetMarks.size() && symResetMarks[(size_t) stage];
}

void ShaperAudioProcessorEditor::syncSymWarpFull()
{
    bool full = false;
    if (hasSymResetMark (editorState.editedStage()))
    {
        // "symWarp" counts as full from 99.999 on, so a value a host wrote back from text still does.
        const auto* symWarp =
            processor.parameterSet().rawParameterValue (stagePrefixString (editorState.editedStage()) + "symWarp");
        full = symWarp != nullptr && symWarp->load (std::memory_order_relaxed) >= 99.999f;
    }
    curveEditor.setSymmetryMark (full);
}

} // namespace shaper
