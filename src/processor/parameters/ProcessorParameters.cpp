/*
 * Turns a parameter tree into the tables that readers use, and carries out the program's own
 * parameter writes. build() works as a chain in which identifier facts and raw addresses feed the
 * defaults, the morph cache and the cached addresses; buildReader() has to follow it because it
 * takes the finished default table. Lookups for callers try the EQ nodes, then the tree, then the
 * tree again under a renamed identifier. The choice and bool setters compare before they write, so
 * setting a value twice changes nothing the second time.
 */
#include "processor/parameters/ProcessorParameters.h"

#include "params/DeferredHostWrites.h"
#include "params/EnvSwitches.h"
#include "params/ParamIds.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "processor/eqnodes/EqNodes.h"

#include <cmath>

namespace shaper
{

namespace
{
    constexpr float silenceGateDefaultDb = -100.0f;
    constexpr float silenceGateLowestDb = -160.0f;
    // Positive on purpose: a missing "silenceGateDb" then fails the "0 or less" test in
    // applyConstructionSettings.
    constexpr int silenceGateUnsetMarker = 1;
    constexpr int noDefaultQuality = -1;
    constexpr int lastQualityPreset = 7;

    // Gives an empty string both without a hook and when the hook leaves the identifier as it was,
    // so callers skip a second search for the same name.
    juce::String renamedId (const std::function<juce::String (const juce::String&)>& hook, const juce::String& id)
    {
        if (!hook)
            return {};
        const auto renamed = hook (id);
        return renamed != id ? renamed : juce::String();
    }
} // namespace

ProcessorParameters::ProcessorParameters (juce::AudioProcessorValueTreeState& parameterTree, EqNodes& eqNodes,
                                          std::atomic<float>& silenceThreshold) noexcept
    : tree (parameterTree)
    , eqNodeModel (eqNodes)
    , silenceGateThreshold (silenceThreshold)
{
}

void ProcessorParameters::build (const juce::Array<juce::AudioProcessorParameter*>& hostParameters)
{
    parameterIdFacts = ParameterIdFacts::of (hostParameters);
    // The tree is asked for each parameter's raw value once; the steps below bind by position.
    treeRaw.build (hostParameters, tree, *parameterIdFacts);
    parameterDefaults.build (hostParameters, *parameterIdFacts);
    parameterDefaults.seed (tree, treeRaw);

    // Before any address is handed out: morph-class addresses point into the cache.
    morphValues.build (hostParameters, *parameterIdFacts, treeRaw);

    // Addresses go through rawParameterValue, so morph-class entries point into the cache built
    // above and not at the tree's own float.
    cachedParameters.cache ([this] (const juce::String& id) { return rawParameterValue (id); },
                            [this] (const juce::String& id) { return tree.getParameter (id); },
                            env::hideOverSlopeLane());

    tickGridOn = !env::isSwitchSet ("ZEMRA_TICK_GRID_OFF");
    legacyIdleGate = env::isSwitchOn ("ZEMRA_DIAG_LEGACY_IDLE_GATE");
    legacySmoothing = env::isSwitchOn ("ZEMRA_DIAG_LEGACY_SMOOTHING");
}

void ProcessorParameters::buildReader()
{
    parameterReader.build (parameterDefaults, [this] (const juce::String& id) { return rawParameterValue (id); });
}

void ProcessorParameters::release()
{
    morphValues.detach();
}

std::atomic<float>* ProcessorParameters::rawParameterValue (const juce::String& id) const
{
    return morphValues.rawParameterValue (tree, id);
}

pool::SlotPool::Found ProcessorParameters::findInTree (const juce::String& id) const
{
    const int index = morphValues.indexOf (id);
    // A negative index means the flat list has no such identifier; the tree search then decides,
    // and may give two nulls.
    if (index < 0)
        return { tree.getParameter (id), tree.getRawParameterValue (id) };
    return { morphValues.parameter (index), treeRaw.at (index) };
}

juce::RangedAudioParameter* ProcessorParameters::findParameter (const juce::String& id)
{
    if (auto* node = eqNodeModel.findEqNodeParameter (id))
        return node;
    // The identifier as given wins over its renamed form, so a rename cannot hide a parameter that
    // still exists under the old name.
    if (auto* parameter = shaper::findParameter (tree, id))
        return parameter;
    const auto renamed = renamedId (legacyRenaming, id);
    return renamed.isNotEmpty() ? shaper::findParameter (tree, renamed) : nullptr;
}

ProcessorParameters::RawValue ProcessorParameters::findRawParameterValue (const juce::String& id)
{
    // Node values are plain floats and go in the second member; RawValue::get() picks the atomic
    // load or the plain read by which pointer is set.
    if (auto* value = eqNodeModel.findEqNodeValue (id))
        return { value, nullptr };
    if (auto* raw = tree.getRawParameterValue (id))
        return { raw, nullptr };
    const auto renamed = renamedId (legacyRenaming, id);
    if (renamed.isNotEmpty())
        if (auto* raw = tree.getRawParameterValue (renamed))
            return { raw, nullptr };
    return {};
}

void ProcessorParameters::setChoiceParameter (const juce::String& id, int index)
{
    // The cast gives null for an unknown identifier as well as for a parameter of another type,
    // and both end in no write.
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
    if (parameter == nullptr)
        return;
    const float target = parameter->convertTo0to1 ((float) index);
    // Both sides are normalised: index 3 of 8 choices is 3/7, about 0.429. The tolerance keeps
    // float rounding from causing a write.
    if (std::abs (valueAfterDeferredWrites (*parameter) - target) <= normalisedWriteTolerance)
        return;

    const ProgrammaticChange programmatic;
    setValueNotifyingHostOrDefer (*parameter, target);
}

void ProcessorParameters::setBoolParameter (const juce::String& id, bool value)
{
    auto* parameter = dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (id));
    if (parameter == nullptr || (valueAfterDeferredWrites (*parameter) >= 0.5f) == value)
        return;

    const ProgrammaticChange programmatic;
    setValueNotifyingHostOrDefer (*parameter, value ? 1.0f : 0.0f);
}

void ProcessorParameters::storeSilenceGateDb (std::atomic<float>& threshold, float decibels)
{
    // Non-finite input is replaced before the clamp, since NaN fails both of jlimit's comparisons
    // and would pass through. Infinity therefore becomes -100 dB, not 0 dB. For example, -100 dB
    // stores 0.00001 and 0 dB stores 1.
    const float clamped =
        juce::jlimit (silenceGateLowestDb, 0.0f, std::isfinite (decibels) ? decibels : silenceGateDefaultDb);
    threshold.store (std::pow (10.0f, clamped / 20.0f));
}

void ProcessorParameters::loadSilenceGateSetting (std::atomic<float>& threshold, const SettingsReader& settings)
{
    const int stored = settings.getInt ("silenceGateDb", (int) silenceGateDefaultDb);
    storeSilenceGateDb (threshold, stored > 0 ? silenceGateDefaultDb : (float) stored);
}

void ProcessorParameters::applyConstructionSettings (const SettingsReader& settings)
{
    // With no stored value the marker 1 comes back and the shared threshold keeps what it holds,
    // so building another instance does not reset it.
    if (settings.getInt ("silenceGateDb", silenceGateUnsetMarker) <= 0)
        loadSilenceGateSetting (silenceGateThreshold, settings);

    const int quality = settings.getInt ("defaultQuality", noDefaultQuality);
    // A missing setting reads as -1 and stops here, leaving the quality parameter at its present
    // value.
    if (quality < 0 || quality > lastQualityPreset)
        return;

    // The user's default is the instance's own starting point, not a host's write: a host that
    // merely made the instance (a scan) has not set it up by this.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("quality")))
    {
        const ProgrammaticChange programmatic;
        choice->setValueNotifyingHost (normalisedFromPlain (*choice, (float) quality));
    }
}

} // namespace shaper
