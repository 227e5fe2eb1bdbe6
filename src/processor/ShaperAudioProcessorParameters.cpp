// The parameter side of ShaperAudioProcessor: the layout and the construction-time wiring of the
// parameter tree (the parameter set's tables and switches, listeners, EQ-node banks, slot pools).
// Message thread.

#include "processor/ShaperAudioProcessor.h"

#include "params/EnvSwitches.h"
#include "params/EqFields.h"
#include "params/ParamIds.h"
#include "params/ParameterLayout.h"
#include "params/PoolKind.h"

namespace shaper
{

namespace
{
    constexpr float silenceGateDefaultLevel = 1.0e-5f;
} // namespace

std::atomic<float> ShaperAudioProcessor::silenceGateLevel{ silenceGateDefaultLevel };

juce::AudioProcessorValueTreeState::ParameterLayout ShaperAudioProcessor::createLayout()
{
    return createParameterLayout();
}

juce::StringArray ShaperAudioProcessor::processorListenedIds() const
{
    // In the order construction attaches them: the stages' shape amounts first, then their channel
    // angles and curve splits, then the four band counts, then the quality and the ceiling, whose
    // host writes tell that the host has set the instance up.
    juce::StringArray ids;
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "symWarp", "qcCollapse" })
            ids.add (stagePrefixString (stage) + suffix);
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "chanAng", "chanInd" })
            ids.add (stagePrefixString (stage) + suffix);
    for (int column = 1; column <= numColumns; ++column)
        ids.add (crossoverParamIdString (column, 0));
    ids.add ("quality");
    ids.add ("ceilLevel");
    return ids;
}

std::vector<juce::AudioProcessorParameter*> ShaperAudioProcessor::eqDirtyListenedParameters() const
{
    std::vector<juce::AudioProcessorParameter*> listened;
    for (const auto& id : detailEqParamIds())
        if (auto* parameter = parameterTree.getParameter (id))
            listened.push_back (parameter);
    for (int stage = 0; stage < numStages; ++stage)
        if (auto* parameter = parameterTree.getParameter (stagePrefixString (stage) + "chanAng"))
            listened.push_back (parameter);
    return listened;
}

void ShaperAudioProcessor::configureParameters()
{
    // The default table and seeding, the morph cache, the cached addresses and the switches.
    processorParameters.build (getParameters());

    for (const auto& id : processorListenedIds())
        parameterTree.addParameterListener (id, this);

    // The slide-read switch is the curve bridge's, whose rebakes read it.
    bridge.setSlideRead (env::slideRead());
    renderEngine.kernelState().legacySign = env::overLegacySign();

    eqNodeModel.bindBanks();

    slotPools.bindParameters (parameterTree, &audioBlockCounter,
                              [this] (const juce::String& id) { return processorParameters.findInTree (id); });

    for (auto* parameter : eqDirtyListenedParameters())
        parameter->addListener (&renderEngine.stageEqEngines().eqDirtyListener());

    for (int side = 0; side < StageKernelState::eqSides; ++side)
        renderEngine.kernelState().eq[(size_t) side].bind (&eqNodeModel.eqNodeBank (side), side);
    for (size_t node = 0; node < renderEngine.frameState().detailNodes.size(); ++node)
    {
        auto& detail = renderEngine.frameState().detailNodes[node];
        detail.gainValue = processorParameters.cached().detailEq[node].gain;
        detail.frequencyValue = processorParameters.cached().detailEq[node].freq;
        detail.qValue = processorParameters.cached().detailEq[node].q;
    }
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "look", "scSrc" })
            parameterTree.addParameterListener (stagePrefixString (stage) + suffix, &ctcRingListener);

    linkManager.buildLinkTables (processorParameters.idFacts());
}

void ShaperAudioProcessor::releaseParameters()
{
    linkManager.detachListener();

    for (const auto& id : processorListenedIds())
        parameterTree.removeParameterListener (id, this);

    for (auto* parameter : eqDirtyListenedParameters())
        parameter->removeListener (&renderEngine.stageEqEngines().eqDirtyListener());
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "look", "scSrc" })
            parameterTree.removeParameterListener (stagePrefixString (stage) + suffix, &ctcRingListener);

    slotPools.unbindParameters();
    processorParameters.release();
}

} // namespace shaper
