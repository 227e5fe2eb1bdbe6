// What the curve bridge's audio clock asks of ShaperAudioProcessor (the rendering-thread mark, the
// engine step's model work, offline inside the edit handshake), and the host's rendering mode with
// the model work a mode change asks for.

#include "processor/ProcessorServices.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace shaper
{

namespace
{
    constexpr float noGlide = -1.0f;
} // namespace

bool ShaperAudioProcessor::BridgeServices::markRenderingThread() noexcept
{
    const auto self = currentThreadIdentity();
    if (processor.audioThreadId() == self)
        return false;
    processor.setAudioThreadId (self);
    return true;
}

void ShaperAudioProcessor::BridgeServices::forgetRenderingThread() noexcept
{
    processor.setAudioThreadId (noThread);
}

void ShaperAudioProcessor::BridgeServices::runOfflineModelStep()
{
    // The tick's model work, on the rendering thread inside the edit handshake.
    processor.modelEditGate.enterRender();
    processor.frames().syncGridCellsOffline();
    processor.morph().morphStepOffline();
    processor.morph().leaveMorphIfEmpty();
    if (processor.changeFlags.take (ChangeFlag::modelSync))
    {
        processor.syncStepSeconds = tickSeconds;
        processor.stageModel.syncEngineModel (processor.syncStepSeconds, ModelSyncPass::offline);
    }
    processor.frames().refreshGridCellsOffline();
    processor.links().serviceLinkQueue();
    for (int stage = 0; stage < numStages; ++stage)
        processor.frames().publishStageFramesOffline (stage);
    processor.stageModel.updateStageFlags();
    processor.modelEditGate.leaveRender();
}

void ShaperAudioProcessor::BridgeServices::runEngineStepAudioWork() noexcept
{
    auto& bridge = processor.bridge;
    auto& morph = processor.morph();
    for (int stage = 0; stage < numStages; ++stage)
        processor.stageArea().stage (stage).audio.gridRebuild = 0;
    bridge.setGridGlide (noGlide);
    bridge.setGridGlidePending (false);

    if (!morph.messageBlendBusy() && morph.applyMorphBlend (morph.cells().current, MorphEngine::Side::audioThread) &&
        processor.nonRealtime.load())
        for (int stage = 0; stage < numStages; ++stage)
            morph.republishStageBlend (stage, -1.0f, -1.0f);
    if (processor.changeFlags.take (ChangeFlag::audioSync))
        bridge.syncAudioSide (tickSeconds, tickSeconds);
    processor.frames().gridStep();
}

void ShaperAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    // The VST3 wrapper repeats the flag on the rendering thread before every block: unless the
    // mode changed, that is all this does.
    if (nonRealtime.exchange (isNonRealtime) == isNonRealtime)
        return;
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    // The mode's model work allocates and frees curve sets, so it runs only on the message thread:
    // at once when the host switches from there (the wrapper's processing setup), else at the
    // next tick. Until then the engine step blends from the cells' table sets, which the realtime
    // tick keeps baked, and leaves a cell without a curve set as it is.
    modeChangePending.store (true);
    if (onMessageThread())
        serviceModeChange();
}

bool ShaperAudioProcessor::serviceModeChange() noexcept
{
    if (!modeChangePending.exchange (false))
        return true;

    try
    {
        const EditLock lock (*this);
        // A switch made meanwhile raised the request again; this does the work of the mode now.
        if (nonRealtime.load())
        {
            morph().prepareMorphCellsOffline();
            morph().publishMorphCells();
            // As a non-realtime prepare does: an EQ change or a lookahead the host automates on
            // the rendering thread then needs no engine or ring of the tick's making, and is heard
            // in the next block.
            for (int side = 0; side < StageKernelState::eqSides; ++side)
                eqNodeModel.ensureEqEngine (side, true);
            renderEngine.ensureLookaheadRings (true);
        }
        else
        {
            morph().releaseOfflineCurveSets();
        }
        return true;
    }
    catch (const std::exception&)
    {
        // Out of memory building the curve sets: counted, and the next tick tries again.
        modeChangeFailures.fetch_add (1);
        modeChangePending.store (true);
        jassertfalse;
        return false;
    }
}

} // namespace shaper
