#include "editor/ShaperAudioProcessorEditor.h"

#include "editor/KeyState.h"
#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // The band out strip fades while its link is inverted.
    constexpr float invertedStripAlpha = 0.45f;
    constexpr int inputDetailView = 12;
    constexpr int outputDetailView = 13;
    // Wheel notches on one stage's strip or slider within the history's window merge into one step.
    constexpr int coalesceKeyBase = 0x5EB000;
} // namespace

void ShaperAudioProcessorEditor::wireControlCallbacks()
{
    wireLevelButtons();
    wireRadialKnob();

    // The detail sections point the overlay at their EQ when switched or touched.
    dpOn.onClick = [this] { showOverlayTarget (inputDetailView); };
    outDpBtn.onClick = [this] { showOverlayTarget (outputDetailView); };
    for (auto* knob : { &dpCutoff, &dpAmount, &dpMixKnob })
        knob->onDragStart = [this] { showOverlayTarget (inputDetailView); };
    for (auto* knob : { &outDpCutoff, &outDpAmount, &outDpCharacter })
        knob->onDragStart = [this] { showOverlayTarget (outputDetailView); };

    // dpAmount and dpMixKnob keep their overlay start above and add the commit.
    for (auto* knob : { &inGain, &kneeKnob, &dpAmount, &dpMixKnob })
        knob->onDragEnd = [this] { processor.history().commitUndoTransaction ("Adjust knob"); };
    coalesceDragSteps (bandInStrip, "Adjust band drive", 2);
    coalesceDragSteps (bandOutStrip, "Adjust band output", 3);

    waterfallBtn.onClick = [this]
    {
        waterfall = waterfallBtn.getToggleState();
        spectrumOverlay.historyOn = waterfall;
        if (!waterfall)
            spectrumOverlay.resetHistory();
        spectrumOverlay.repaint();
    };
    resetCurveButton.onClick = [this] { resetCurveOf (editedStage); };
    undoBtn.onClick = [this]
    {
        processor.history().undo();
        refreshUndoButtons();
    };
    redoBtn.onClick = [this]
    {
        processor.history().redo();
        refreshUndoButtons();
    };
    // A right click lists the steps in the order they would be taken; choosing one takes every
    // step up to and including it.
    const auto showSteps = [this] (bool redo)
    {
        auto& manager = processor.history().undoManager();
        const auto names = redo ? manager.getRedoDescriptions() : manager.getUndoDescriptions();
        if (names.isEmpty())
            return;
        juce::PopupMenu steps;
        for (int i = 0; i < names.size(); ++i)
            steps.addItem (i + 1, names[i]);
        showEditorMenu (std::move (steps), redo ? redoBtn : undoBtn,
                        [redo] (ShaperAudioProcessorEditor& editor, int count)
                        {
                            for (int step = 0; step < count; ++step)
                            {
                                if (redo)
                                    editor.processor.history().redo();
                                else
                                    editor.processor.history().undo();
                            }
                            editor.refreshUndoButtons();
                        });
    };
    undoBtn.onRightClick = [showSteps] { showSteps (false); };
    redoBtn.onRightClick = [showSteps] { showSteps (true); };
}

void ShaperAudioProcessorEditor::coalesceDragSteps (juce::Slider& slider, const juce::String& stepName, int key)
{
    // A gesture with no mouse button down is the wheel's.
    auto byWheel = std::make_shared<bool> (false);
    slider.onDragStart = [byWheel] { *byWheel = !ui::modifiersNow().isAnyMouseButtonDown(); };
    slider.onDragEnd = [this, byWheel, stepName, key]
    {
        if (*byWheel)
            processor.history().commitUndoTransactionCoalesced (stepName, ((coalesceKeyBase | key) << 8) + editedStage);
        else
            processor.history().commitUndoTransaction (stepName);
    };
}

void ShaperAudioProcessorEditor::wireRadialKnob()
{
    radialKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    radialKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    radialKnob.setRange (-1.0, 1.0);
    radialKnob.setValue (0.0, juce::dontSendNotification);
    radialKnob.setDoubleClickReturnValue (true, 0.0);
    radialKnob.onValueChange = [this]
    {
        setCurveAlgoControl ("xform.radial", 0, (float) radialKnob.getValue());
        commitCurveEdit ("Transform curve");
    };
    radialKnob.onDragStart = [this]
    {
        setTransformDrag (true);
        watchEditedStage();
    };
    radialKnob.onDragEnd = [this]
    {
        setTransformDrag (false);
        commitCurveEdit ("Transform curve");
    };
}

void ShaperAudioProcessorEditor::wireLevelButtons()
{
    normalizeButton.onClick = [this] { processor.normalizeInput(); };
    resetPeakButton.onClick = [this] { processor.clearPeakHold(); };
    driveNormBtn.onClick = [this] { processor.compensateStageDrive (editedStage); };
    slideReadBtn.onClick = [this]
    {
        processor.curveBridge().setSlideRead (slideReadBtn.getToggleState());
        showSlideReadState();
    };
    invLinkBtn.onStateChange = [this]
    {
        const float alpha = invLinkBtn.getToggleState() ? invertedStripAlpha : 1.0f;
        if (juce::roundToInt (alpha * 255.0f) != juce::roundToInt (bandOutStrip.getAlpha() * 255.0f))
            bandOutStrip.setAlpha (alpha);
    };
}

std::function<void()> ShaperAudioProcessorEditor::moreCompressorControlsAt (juce::Point<int> screen, bool altSide)
{
    const juce::Component::SafePointer<ShaperAudioProcessorEditor> safe (this);
    return [safe, screen, altSide]
    {
        if (safe != nullptr)
            safe->dockedGizmo.openPopup (screen, altSide, nullptr, {});
    };
}

void ShaperAudioProcessorEditor::refreshAfterRestore()
{
    peekStage (-1);
    curveEditor.setDrawMode (false);
    resyncSlotTable();
    loadUiPrefs();
    syncOverlayBand();
    bindClipControls();

    bipolarButton.setToggleState (curveSymmetryBelowFull (editedStage), juce::dontSendNotification);
    bipolarGlyph.repaintIfMoved();
    syncSymWarpFull();

    spectrumOverlay.repaint();
    curveEditor.repaint();
    // The restore's own republication is not a curve motion to animate.
    lastPublicationCount = (std::uint32_t) processor.curveBridge().getCurvesRevision();

    updateScopeVisuals();
    applyVectorscopeLook();
    if (fullScope)
    {
        loadScopeLookPanel();
        publishFullScopeValues();
    }
    showSlideReadState();
}

} // namespace shaper
