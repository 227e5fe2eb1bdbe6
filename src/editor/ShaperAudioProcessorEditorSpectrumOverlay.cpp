/*
 * Connects the spectrum overlay to the processor, the spectrum view and the curve editor's
 * palette, then routes its gestures back to stage selection, the equaliser reset, the pre or post
 * view and the menus.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>

namespace shaper
{

void ShaperAudioProcessorEditor::wireSpectrumOverlay()
{
    auto& overlay = spectrumOverlay;
    overlay.setProcessor (&processor);
    overlay.setView (&scopes.getSpectrumView());
    // The curve editor's palette follows every skin change, so the overlay reads it there.
    overlay.setPalettes (&curveEditor.getPalette(), &curveEditor.getPalette());
    // No band is a negative number, which is raised to band 0 here.
    overlay.setHighlightBand (std::max (0, editorState.overlayBand()));
    overlay.primeValueCache();

    overlay.onBandSelected = [this] (int band) { selectStage (spectrumOverlay.bands().stageOfBandIndex (band)); };
    overlay.onBandsChanged = [this] { stageSide.stageBinding().syncOverlayBand(); };
    overlay.onExpand = [this] { scopes.toggleSpectrumFront(); };
    overlay.onResetEq = [this] { stageSide.resetFromCluster (1, false); };
    overlay.onSideChosen = [this] (bool pre)
    {
        spectrumOverlay.closeEqPopout();
        setPreEqView (pre);
    };
    // Measured at each request, so the span follows the docked gizmo's shorter side after a
    // resize.
    overlay.vowelSpan = [this] { return (float) std::min (dockedGizmo.getWidth(), dockedGizmo.getHeight()); };
    overlay.showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
    { showChildMenu (std::move (menu), spectrumOverlay, std::move (onResult), true); };
}

} // namespace shaper
