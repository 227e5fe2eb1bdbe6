// Wavetable cell edits of ShaperAudioProcessor: the common ending of the frame-grid cell operations.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void ShaperAudioProcessor::finishWavetableCellEdit (int stage, const juce::String& stepName)
{
    const EditLock lock (*this);
    if (stage < 0 || stage >= numStages)
        return;
    stageArea.stage (stage).curveDirty[0] = true;
    publishCurves (-1.0f);
    refreshGridCells();
    if (stepName.isNotEmpty())
        commitUndoTransaction (stepName);
}

} // namespace shaper
