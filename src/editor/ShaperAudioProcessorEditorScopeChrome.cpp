/*
 * Puts the scrolling scope back to its defaults and then fits its time window to the host tempo,
 * provided one above 1 bpm is reported.
 */
#include "editor/ShaperAudioProcessorEditor.h"

#include "processor/ShaperAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shaper
{
namespace
{
    // The scrolling scope's beat lengths by sync division index 1-6.
    constexpr std::array<double, 7> beatsByDivision{ 0.0, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
    constexpr float minScrollWindowMs = 5.0f;
    constexpr float maxScrollWindowMs = 4000.0f;
} // namespace

void ShaperAudioProcessorEditor::resetScrollScope()
{
    editorState.setFreeWindow (false);
    // Zero differs from any tempo accepted below, so the comparison passes and the window is
    // worked out afresh.
    framePump.sharedTickState().tempoUsed = 0.0;
    scopes.editScopeValues().beatsIndex = 4;
    editorState.setScrollTraceCrossfade (0.35f);
    editorState.setScrollLineWidth (1.0f);
    scopes.applyScopeTraceColours();
    editorState.setScopeMode (0);
    scopes.layoutScopeArea();

    if (editorState.freeWindow())
        return;
    const double bpm = processor.audioEngine().hostTempo();
    if (bpm > 1.0 && std::abs (bpm - framePump.sharedTickState().tempoUsed) > 0.01)
    {
        framePump.sharedTickState().tempoUsed = bpm;
        // Index 4 gives 2 beats, so at 120 bpm the window is 2 * 60000 / 120 = 1000 ms.
        const double beats = beatsByDivision[(size_t) std::clamp (scopes.editScopeValues().beatsIndex, 1, 6)];
        editorState.setScrollWindowMs (
            std::clamp ((float) (beats * 60000.0 / bpm), minScrollWindowMs, maxScrollWindowMs));
    }
}

} // namespace shaper
