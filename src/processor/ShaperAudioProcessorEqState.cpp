// What the EQ-node model asks of the processor.

#include "processor/ProcessorServices.h"

namespace shaper
{

//==============================================================================
// What the EQ-node model asks of the processor

void ShaperAudioProcessor::EqServices::eqChanged() noexcept
{
    processor.renderEngine.stageEqEngines().markEqDirty();
}

StageEqEngines& ShaperAudioProcessor::EqServices::stageEqEngines() noexcept
{
    return processor.renderEngine.stageEqEngines();
}

// Requests are bits, not a queue: asking twice for the same stage before the mask is taken gives
// one claim.
void ShaperAudioProcessor::EqServices::requestClaims (int stage) noexcept
{
    processor.pendingClaimsMask.fetch_or (1u << stage);
}

// Whoever takes the bits must publish those claims, because they are gone from the mask
// afterwards. servicePendingEq takes from the same mask, so a request reaches one of the two
// takers.
std::uint32_t ShaperAudioProcessor::EqServices::takeClaimRequests() noexcept
{
    const auto claims = processor.pendingClaimsMask.load();
    // Only the bits that were read are cleared. If 0b0101 is read and another thread raises 0b0010
    // before the clear, the mask ends at 0b0010 and that request is kept.
    if (claims != 0)
        processor.pendingClaimsMask.fetch_and (~claims);
    return claims;
}

void ShaperAudioProcessor::EqServices::ensureLookaheadRings()
{
    processor.renderEngine.ensureLookaheadRings (false);
}

bool ShaperAudioProcessor::EqServices::onMessageThread() const noexcept
{
    return processor.onMessageThread();
}

bool ShaperAudioProcessor::EqServices::audioIsRunning()
{
    return processor.audioIsRunning();
}

void ShaperAudioProcessor::EqServices::markStageUserEdited (int stage)
{
    processor.model().markStageUserEdited (stage);
}

int ShaperAudioProcessor::EqServices::filledMorphCells() const noexcept
{
    return processor.morph().countMorphCells();
}

void ShaperAudioProcessor::EqServices::recordMotion (int side, int node, int field, float oldValue, float newValue)
{
    processor.motion().recordEqNodeMotion (side, node, field, oldValue, newValue);
}

bool ShaperAudioProcessor::EqServices::linksActive() const noexcept
{
    // This asks the link state, while propagateHostValue asks the link tables. The tables follow
    // the state at the edit lock's release, so the two can differ while a lock is held.
    return processor.linkManager.state().anyActive();
}

void ShaperAudioProcessor::EqServices::propagateEdit (int side, int node, int field, float value)
{
    processor.linkManager.propagateEqNodeEdit (side, node, field, value);
}

void ShaperAudioProcessor::EqServices::propagateHostValue (int side, int node, int field, float value) noexcept
{
    processor.linkManager.propagateEqLink (side, node, field, value);
    // The value is passed along the link on each call, but a queue entry is made only while the
    // tables hold an active link.
    if (processor.linkManager.getLinkTables().anyLinkActive())
        processor.linkManager.enqueueEqLinkChange (side, node, field, value);
}

} // namespace shaper
