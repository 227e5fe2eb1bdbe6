// Wavetable cell edits of FrameGrid: the common ending of the frame-grid cell operations.

#include "processor/frames/FrameGrid.h"

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

void FrameGrid::finishWavetableCellEdit (int stage, const juce::String& stepName)
{
    const ShaperAudioProcessor::EditLock lock (processor);
    if (stage < 0 || stage >= numStages)
        return;
    processor.stageArea().stage (stage).curveDirty[0] = true;
    processor.curveBridge().publishCurves (-1.0f);
    refreshGridCells();
    if (stepName.isNotEmpty())
        processor.history().commitUndoTransaction (stepName);
}

} // namespace shaper
