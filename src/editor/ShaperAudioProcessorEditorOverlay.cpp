#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{
namespace
{
    // The overlay is repainted at least this often while nothing it shows changes.
    constexpr int ticksBetweenRepaints = 15;
} // namespace

void ShaperAudioProcessorEditor::applyOverlayViewState()
{
    spectrumOverlay.setHistoryOn (editorState.waterfall());
    if (editorState.eqDisplayRange() > 0.0f)
        spectrumOverlay.setDbRange (editorState.eqDisplayRange());
}

void ShaperAudioProcessorEditor::advanceOverlayHold()
{
    spectrumOverlay.advanceBandHold();
}

void ShaperAudioProcessorEditor::refreshSpectrumOverlay (double dtMs, double nowMs)
{
    // An overlay without its processor draws nothing, so there is nothing to bring up to date.
    if (!spectrumOverlay.hasProcessor())
        return;
    if (spectrumOverlay.isHistoryOn())
    {
        // The trails drift between captures, so every frame is drawn.
        spectrumOverlay.captureHistory (dtMs);
        spectrumOverlay.repaint();
        return;
    }
    const auto signature = spectrumOverlay.signature (tickState.motionInFlight, nowMs);
    if (signature == overlaySignatureSeen && ++overlayTicksUnchanged < ticksBetweenRepaints)
        return;
    overlaySignatureSeen = signature;
    overlayTicksUnchanged = 0;
    spectrumOverlay.repaint();
}

} // namespace shaper
