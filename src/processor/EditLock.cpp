#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

ShaperAudioProcessor::EditLock::EditLock (ShaperAudioProcessor& processor)
{
    if (processor.modelEditGate.lock())
        locked = &processor;
}

ShaperAudioProcessor::EditLock::~EditLock()
{
    if (locked != nullptr)
        locked->modelEditGate.unlock();
}

void ShaperAudioProcessor::postEditRefresh()
{
    // Steps that take the edit lock themselves nest inside it, so this runs once per edit.
    frames().ensureFrameBanks();
    linkManager.refreshLinkTables();
    for (int stage = 0; stage < numStages; ++stage)
        frames().publishStageFrames (stage);
    morph().publishMorphCells();
    if (nonRealtime.load())
        morph().prepareMorphCellsOffline();
}

} // namespace shaper
