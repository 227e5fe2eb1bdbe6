// What stays of the morph cells on ShaperAudioProcessor: grid-bank files (the whole state with its
// cells), a frame cell chosen as one gesture, and the services the morph engine asks of it.

#include "processor/ProcessorServices.h"

#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/Settings.h"

namespace shaper
{

//==============================================================================
// Frame cells

void ShaperAudioProcessor::selectFrameCellAsGesture (int stage, int frameCell)
{
    if (stage < 0 || stage >= numStages)
        return;
    const auto& prefix = stagePrefixString (stage);
    auto* column = parameterTree.getParameter (prefix + "framePos");
    auto* row = parameterTree.getParameter (prefix + "framePosY");
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    frames().selectFrameCell (stage, frameCell);
    for (auto* parameter : { column, row })
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

//==============================================================================
// Grid banks

juce::File ShaperAudioProcessor::gridBankFolder()
{
    return settings::presetFolder().getChildFile ("Grids");
}

bool ShaperAudioProcessor::saveGridBankFile (const juce::File& file, const std::optional<presets::PresetInfo>& meta)
{
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::MemoryBlock blob;
    {
        const EditLock lock (*this);
        codec.writeStateBlob (blob, true, false, false);
    }
    return presets::writeFileWithMeta (file, blob, meta);
}

bool ShaperAudioProcessor::loadGridBankFile (const juce::File& file)
{
    const auto bytes = RegularFile::readWhole (file, presets::maxGridFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;

    // One whole-state step, so that undoing it brings back the cells the bank replaced.
    return history().applyStateBlobUndoable (bytes->getData(), bytes->getSize(),
                                             "Load grid " + file.getFileNameWithoutExtension(), 2, {});
}

void ShaperAudioProcessor::MorphCellServices::checkPublicationGuarded() noexcept
{
    processor.checkPublicationGuarded();
}

bool ShaperAudioProcessor::MorphCellServices::renderingIdle() const noexcept
{
    return processor.audioThreadId() == noThread;
}

bool ShaperAudioProcessor::MorphCellServices::onRenderingThread() const noexcept
{
    return currentThreadIdentity() == processor.audioThreadId();
}

void ShaperAudioProcessor::MorphCellServices::prepareCellsForAudioBlend()
{
    if (processor.morph().countMorphCells() >= 2 && processor.audioBlocksFlowing())
    {
        processor.morph().prepareChangedMorphCells();
        processor.morph().bakeAllMorphCells();
    }
}

void ShaperAudioProcessor::MorphCellServices::holdMorphedValue (int index, float plainValue) noexcept
{
    processor.morphCache.hold (index, plainValue);
}

void ShaperAudioProcessor::MorphCellServices::releaseMorphedValue (int index) noexcept
{
    processor.morphCache.release (index);
}

void ShaperAudioProcessor::MorphCellServices::requestModelAndAudioSync() noexcept
{
    processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
}

void ShaperAudioProcessor::MorphCellServices::noteMovedSends (std::uint64_t sendBits) noexcept
{
    processor.gridTopology.routingChangeMask.fetch_or (sendBits);
}

void ShaperAudioProcessor::MorphCellServices::requestBandFade (int column) noexcept
{
    processor.audioEngine().columnSplit (column).fadeRequest.store (1);
}

} // namespace shaper
