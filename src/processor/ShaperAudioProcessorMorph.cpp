// The services the morph engine asks of ShaperAudioProcessor.

#include "processor/ProcessorServices.h"

namespace shaper
{

void ShaperAudioProcessor::MorphCellServices::checkPublicationGuarded() noexcept
{
    processor.modelEditGate.checkPublicationGuarded();
}

bool ShaperAudioProcessor::MorphCellServices::renderingIdle() const noexcept
{
    // With no audio thread recorded, rendering counts as idle. The answer holds for the moment of
    // the call only, since it is a single comparison.
    return processor.audioThreadId() == noThread;
}

bool ShaperAudioProcessor::MorphCellServices::onRenderingThread() const noexcept
{
    return currentThreadIdentity() == processor.audioThreadId();
}

void ShaperAudioProcessor::MorphCellServices::prepareCellsForAudioBlend()
{
    // The cell count is tested first, so with fewer than two cells there is nothing to blend and
    // the block flow is not queried. Changed cells are prepared before the bake, which goes over
    // all cells.
    if (processor.morph().countMorphCells() >= 2 && processor.audioBlocksFlowing())
    {
        processor.morph().prepareChangedMorphCells();
        processor.morph().bakeAllMorphCells();
    }
}

void ShaperAudioProcessor::MorphCellServices::holdMorphedValue (int index, float plainValue) noexcept
{
    processor.processorParameters.morphCache().hold (index, plainValue);
}

void ShaperAudioProcessor::MorphCellServices::releaseMorphedValue (int index) noexcept
{
    processor.processorParameters.morphCache().release (index);
}

void ShaperAudioProcessor::MorphCellServices::requestModelAndAudioSync() noexcept
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

void ShaperAudioProcessor::MorphCellServices::noteMovedSends (std::uint64_t sendBits) noexcept
{
    // OR-ing keeps bits raised by earlier calls that are still waiting; a plain store would lose
    // them. A mask of 0 changes nothing.
    processor.gridTopology.sendChangeMask.fetch_or (sendBits);
}

void ShaperAudioProcessor::MorphCellServices::fadeInStages (std::uint32_t stageBits) noexcept
{
    processor.gridTopology.mixSnapMask.fetch_or (stageBits);
}

void ShaperAudioProcessor::MorphCellServices::requestBandFade (int column) noexcept
{
    // Repeated requests before the flag is taken merge into one fade.
    processor.audioEngine().columnSplit (column).fadeRequest.store (1);
}

} // namespace shaper
