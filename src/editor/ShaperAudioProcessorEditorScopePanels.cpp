#include "editor/KeyState.h"
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"
#include "state/TuneKeys.h"

namespace shaper
{

int ShaperAudioProcessorEditor::padHitOwner() const noexcept
{
    // One layer over the curve area owns presses, the topmost that is up; Alt lets presses through
    // a live pad to the curve.
    if (overlayLayer.fullAreaPopupShowing() || (frameGridEditor != nullptr && frameGridEditor->isEditorOpen()))
        return 0;
    if (editorState.fullScope())
        return 1;
    if (stageOverview.isPinned())
        return 2;
    const bool alt = ui::modifiersNow().isAltDown();
    if (morphPad.backdrop() > 0.0f && !alt)
        return 3;
    if (gridPad.backdrop() > 0.0f && !alt)
        return 4;
    return 5;
}

void ShaperAudioProcessorEditor::wireScopePanels()
{
    fullScopePanel.hitGate = [this] { return padHitOwner() == 1; };
    fullScopePanel.boundsFor = [] (const juce::String& key, juce::Rectangle<int> fallback)
    {
        const auto* entry = ui::tuneRegistry().find (key);
        return entry != nullptr && entry->hasBounds ? entry->bounds : fallback;
    };
    fullScopePanel.onReset = [this]
    {
        resetScrollScope();
        if (editorState.fullScope())
        {
            editorState.setSavedScopeMode (editorState.scopeMode());
            editorState.setScopeMode (2);
            layoutScopeArea();
        }
        publishFullScopeValues();
    };
    fullScopePanel.onScopeOnlyChanged = [this] (bool on)
    {
        editorState.setScopeOnly (on);
        showControlsOverScopes (!(editorState.fullScope() && on));
        updateScopeVisuals();
    };

    scopeLookPanel.onValuesChanged = [this] (const ui::ScopeLookPanel::Values& values)
    {
        auto& ui = processor.editorSide().uiProperties();
        ui.vecDecay = values.decay;
        ui.vecBright = values.bright;
        ui.vecContrast = values.contrast;
        ui.vecBeamW = values.beamWidth;
        ui.oscTraceW = values.traceWidth;
        ui.vecBrush = values.brush;
        updateScopeVisuals();
        applyVectorscopeLook();
        if (editorState.fullScope())
            publishFullScopeValues();
        // Handles and readouts of a docked scope claim follow the new look values.
        if (auto* claim = dockBroker.activeClaim(); claim != nullptr && claim->onInstall)
            claim->onInstall();
    };
}

void ShaperAudioProcessorEditor::registerFullScopeControls()
{
    // The panel decides which of its controls show; the tune registry may only hide them.
    fullScopePanel.registerIds ([] (const juce::String& key, juce::Component& component)
                                { ui::registerTuneComponentWithMode (ui::internTuneKey (key), component, 1); });
}

} // namespace shaper
