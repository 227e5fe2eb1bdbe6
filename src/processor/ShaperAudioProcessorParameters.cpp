// The parameter side of ShaperAudioProcessor: the layout, the construction-time configuration of
// the parameter tree (defaults, morph cache, cached addresses, listeners, switches, EQ-node banks,
// slot pools), the raw-value and EQ-node lookups and the construction-time settings. Message thread
// unless a function says otherwise.

#include "processor/ShaperAudioProcessor.h"

#include "params/EnvSwitches.h"
#include "params/EqFields.h"
#include "params/ParamIds.h"
#include "params/ParameterLayout.h"
#include "params/ParameterWrites.h"
#include "params/PoolKind.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr float silenceGateDefaultLevel = 1.0e-5f;
    constexpr float silenceGateDefaultDb = -100.0f;
    constexpr float silenceGateLowestDb = -160.0f;
    constexpr int silenceGateUnsetMarker = 1;
    constexpr int noDefaultQuality = -1;
    constexpr int lastQualityPreset = 7;
} // namespace

std::atomic<float> ShaperAudioProcessor::silenceGateLevel{ silenceGateDefaultLevel };

juce::AudioProcessorValueTreeState::ParameterLayout ShaperAudioProcessor::createLayout()
{
    return createParameterLayout();
}

void ShaperAudioProcessor::setSilenceGateDb (float decibels)
{
    const float clamped =
        juce::jlimit (silenceGateLowestDb, 0.0f, std::isfinite (decibels) ? decibels : silenceGateDefaultDb);
    silenceGateLevel.store (std::pow (10.0f, clamped / 20.0f));
}

void ShaperAudioProcessor::loadSilenceGateSetting (const SettingsReader& settings)
{
    const int stored = settings.getInt ("silenceGateDb", (int) silenceGateDefaultDb);
    setSilenceGateDb (stored > 0 ? silenceGateDefaultDb : (float) stored);
}

void ShaperAudioProcessor::applyConstructionSettings (const SettingsReader& settings)
{
    if (settings.getInt ("silenceGateDb", silenceGateUnsetMarker) <= 0)
        loadSilenceGateSetting (settings);

    const int quality = settings.getInt ("defaultQuality", noDefaultQuality);
    if (quality < 0 || quality > lastQualityPreset)
        return;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameterTree.getParameter ("quality")))
        choice->setValueNotifyingHost (normalisedFromPlain (*choice, (float) quality));
}

std::atomic<float>* ShaperAudioProcessor::rawParameterValue (const juce::String& id) const
{
    return morphCache.rawParameterValue (parameterTree, id);
}

juce::StringArray ShaperAudioProcessor::processorListenedIds() const
{
    // In the order construction attaches them: the stages' shape amounts first, then their channel
    // angles and curve splits, then the four band counts.
    juce::StringArray ids;
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "symWarp", "qcCollapse" })
            ids.add (stagePrefixString (stage) + suffix);
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "chanAng", "chanInd" })
            ids.add (stagePrefixString (stage) + suffix);
    for (int column = 1; column <= numColumns; ++column)
        ids.add (crossoverParamIdString (column, 0));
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
    // Default table and seeding.
    parameterDefaults.build (getParameters(), parameterTree);
    parameterDefaults.seed (parameterTree);

    // Morph cache, before any address is handed out: morph-class addresses point into it.
    morphCache.build (getParameters(), parameterTree);

    // Cached addresses and listeners.
    cachedParameters.cache ([this] (const juce::String& id) { return rawParameterValue (id); },
                            [this] (const juce::String& id) { return parameterTree.getParameter (id); },
                            env::hideOverSlopeLane());

    for (const auto& id : processorListenedIds())
        parameterTree.addParameterListener (id, this);

    tickGridOn = !env::isSwitchSet ("ZEMRA_TICK_GRID_OFF");
    legacyIdleGate = env::isSwitchOn ("ZEMRA_DIAG_LEGACY_IDLE_GATE");
    legacySmoothing = env::isSwitchOn ("ZEMRA_DIAG_LEGACY_SMOOTHING");
    slideRead = env::slideRead();
    renderEngine.kernelState().legacySign = env::overLegacySign();

    eqNodeModel.bindBanks();

    slotPools.bindParameters (parameterTree, &audioBlockCounter);

    for (auto* parameter : eqDirtyListenedParameters())
        parameter->addListener (&renderEngine.stageEqEngines().eqDirtyListener());

    for (int side = 0; side < StageKernelState::eqSides; ++side)
        renderEngine.kernelState().eq[(size_t) side].bind (&eqNodeModel.eqNodeBank (side), side);
    for (size_t node = 0; node < renderEngine.frameState().detailNodes.size(); ++node)
    {
        auto& detail = renderEngine.frameState().detailNodes[node];
        detail.gainValue = cachedParameters.detailEq[node].gain;
        detail.frequencyValue = cachedParameters.detailEq[node].freq;
        detail.qValue = cachedParameters.detailEq[node].q;
    }
    for (int stage = 0; stage < numStages; ++stage)
        for (const char* suffix : { "look", "scSrc" })
            parameterTree.addParameterListener (stagePrefixString (stage) + suffix, &ctcRingListener);

    linkManager.buildLinkTables();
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
    morphCache.detach();
}

} // namespace shaper
