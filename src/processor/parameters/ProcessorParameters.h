#pragma once

#include "params/CachedParameters.h"
#include "params/MorphCache.h"
#include "params/ParameterDefaults.h"
#include "params/SlotPool.h"
#include "params/TreeRawValues.h"
#include "processor/FiniteParameterReader.h"
#include "processor/RelaxedValue.h"
#include "state/SettingsReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace shaper
{

class EqNodes;

// The processor's view of its parameter tree: the default table, the morph cache, the cached
// addresses with their finite reader, the lookups by identifier (with the EQ-node parameters and
// the legacy rename), the programmatic writes, the construction switches and the construction
// settings. Owned by the processor (`parameterSet()`); built and written on the message thread at
// construction, then read on any thread (each function says).
class ProcessorParameters
{
public:
    /** The tree is the processor's parameter tree; the EQ-node model answers EQ-node identifiers;
        the threshold is the process-wide silence level the construction settings may set. Only
        references are kept: none of the three is used before build. */
    ProcessorParameters (juce::AudioProcessorValueTreeState& tree, EqNodes& eqNodes,
                         std::atomic<float>& silenceThreshold) noexcept;

    ProcessorParameters (const ProcessorParameters&) = delete;
    ProcessorParameters& operator= (const ProcessorParameters&) = delete;

    /** [message thread, construction] Takes the list's identifier facts, builds the default table
        and seeds the tree with it, takes the tree's raw value addresses once, builds
        the morph cache (before any address is handed out: morph-class addresses point into it),
        caches the addresses and reads the construction switches. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& hostParameters);
    /** [message thread, construction] Records every parameter's default for the finite reader. */
    void buildReader();
    /** [message thread, destruction] Detaches the morph cache from the tree. */
    void release();

    /** [any thread] The float that always holds the parameter's current plain value (the morph cache
        for morph-class parameters, else the tree's raw value); null when the layout has none. */
    std::atomic<float>* rawParameterValue (const juce::String& id) const;

    /** The float behind a parameter identifier: an EQ node's field in its node table (plain), any
        other parameter's raw value (atomic); both null when there is none. */
    struct RawValue
    {
        std::atomic<float>* atomicValue = nullptr;
        float* plainValue = nullptr;

        bool exists() const noexcept { return atomicValue != nullptr || plainValue != nullptr; }
        float get() const noexcept { return atomicValue != nullptr ? atomicValue->load() : *plainValue; }
    };
    /** An EQ node identifier gives its EqNodeParam (made on first use); any other goes to the
        parameter tree and then, renamed by the legacy rename, to the tree again. */
    juce::RangedAudioParameter* findParameter (const juce::String& id);
    RawValue findRawParameterValue (const juce::String& id);
    /** Maps an old parameter identifier to its current one; may be empty. */
    void setLegacyRename (std::function<juce::String (const juce::String&)> rename)
    {
        legacyRenaming = std::move (rename);
    }

    /** [message thread] Sets a choice parameter to an index (nothing when it already has it). */
    void setChoiceParameter (const juce::String& id, int index);
    /** [message thread] Sets a bool parameter (nothing when it already has the value). */
    void setBoolParameter (const juce::String& id, bool value);

    /** [message thread] Clamps to -160..0 dB and stores 10^(dB/20) as the threshold. */
    static void storeSilenceGateDb (std::atomic<float>& threshold, float decibels);
    /** [message thread] Applies the stored "silenceGateDb" (default -100, positive counts as -100). */
    static void loadSilenceGateSetting (std::atomic<float>& threshold, const SettingsReader& settings);
    /** [message thread] The settings read at the end of construction: "silenceGateDb" (applied only
        when stored at 0 or less) and "defaultQuality" (0-7 selects that quality). */
    void applyConstructionSettings (const SettingsReader& settings);

    /** [any thread] The tables built at construction. */
    const CachedParameters& cached() const noexcept { return cachedParameters; }
    const ParameterDefaults& defaults() const noexcept { return parameterDefaults; }
    const FiniteParameterReader& reader() const noexcept { return parameterReader; }
    const MorphCache& morphCache() const noexcept { return morphValues; }
    /** [any thread] The facts of the flat list's identifiers, index by index. */
    const ParameterIdFacts& idFacts() const noexcept { return *parameterIdFacts; }
    /** [any thread] The tree's raw value of each parameter, by flat-list index (the tree's own,
        never the morph cache's: rawParameterValue gives the address a reader should hold). */
    const TreeRawValues& treeRawValues() const noexcept { return treeRaw; }
    /** [message thread] What the tree holds for an identifier (its parameter and its own raw value,
        both null when none), found by the flat list's identifiers rather than a tree search. */
    pool::SlotPool::Found findInTree (const juce::String& id) const;
    /** [message thread] The morph blend's holds on the cache. */
    MorphCache& morphCache() noexcept { return morphValues; }

    /** [any thread] Switches read at construction. */
    bool isTickGridOn() const noexcept { return tickGridOn; }
    bool usesLegacyIdleGate() const noexcept { return legacyIdleGate; }
    bool usesLegacySmoothing() const noexcept { return legacySmoothing; }

private:
    juce::AudioProcessorValueTreeState& tree;
    EqNodes& eqNodeModel;
    std::atomic<float>& silenceGateThreshold;

    std::shared_ptr<const ParameterIdFacts> parameterIdFacts;
    TreeRawValues treeRaw;
    ParameterDefaults parameterDefaults;
    MorphCache morphValues;
    CachedParameters cachedParameters;
    FiniteParameterReader parameterReader;
    std::function<juce::String (const juce::String&)> legacyRenaming;

    bool tickGridOn = true;
    bool legacyIdleGate = false;
    bool legacySmoothing = false;
};

} // namespace shaper
