#pragma once

#include "params/ParameterIdFacts.h"
#include "params/TreeRawValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace shaper
{

// The processor's cached plain values of the morph-class parameters (the stage values the morph
// blend drives): one cached value and one held flag per parameter of the flat list, and the mask of
// which parameters are morph-class. While the blend holds a parameter, the cache is the value the
// engine reads; otherwise it follows every change of the parameter. Built once on the message
// thread; the listener runs on whatever thread sets a parameter, takes no lock and allocates
// nothing.
class MorphCache
{
public:
    MorphCache() = default;
    ~MorphCache();

    MorphCache (const MorphCache&) = delete;
    MorphCache& operator= (const MorphCache&) = delete;

    /** [message thread] Sizes the tables for the flat list, marks the morph-class parameters and
        copies their current plain values; attaches the listener to each of them. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                juce::AudioProcessorValueTreeState& tree);
    /** [message thread] The same, with the list's identifier facts at hand. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::AudioProcessorValueTreeState& tree,
                const ParameterIdFacts& facts);
    /** [message thread] The same, with the tree's raw value addresses of the list at hand: the
        cache keeps a copy and hands them out without searching the tree. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters, const ParameterIdFacts& facts,
                const TreeRawValues& rawValues);

    /** [message thread] Removes the listener from every parameter it was attached to. */
    void detach();

    /** Whether an identifier names a morph-class parameter kind: not a slot or pad lane, and of
        morph class 1 (blended) or 2 (switched). */
    static bool isMorphClassId (const juce::String& id);

    /** [any thread] The address of the float that always holds the parameter's current plain value:
        the cached value for a morph-class parameter, else the tree's raw value; null when absent. */
    std::atomic<float>* rawParameterValue (const juce::AudioProcessorValueTreeState& tree,
                                           const juce::String& id) const;

    /** The flat-list index of a ranged parameter's identifier, or -1 (hashed, no tree search). */
    int indexOf (const juce::String& id) const;
    /** The ranged parameter at a flat-list index; null for any other or out of range. */
    juce::RangedAudioParameter* parameter (int index) const noexcept
    {
        return inRange (index) ? parameterAt[(size_t) index] : nullptr;
    }

    int size() const noexcept { return numParameters; }
    int morphClassCount() const noexcept { return numMorphClass; }
    bool isMorphClass (int index) const noexcept { return inRange (index) && morphClass[(size_t) index] != 0; }
    float cachedValue (int index) const noexcept { return inRange (index) ? cached[(size_t) index].load() : 0.0f; }
    bool isHeld (int index) const noexcept { return inRange (index) && held[(size_t) index].load() != 0; }

    /** [any thread] The morph blend drives the parameter: it writes the cache and holds it. */
    void hold (int index, float plainValue) noexcept;

    /** [any thread] The blend lets the parameter go: the cache follows the parameter again. */
    void release (int index) noexcept;

    /** [any thread] Step of the parameter listener that keeps the cache (index in the flat list). */
    void parameterChanged (int index) noexcept;

private:
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int parameterIndex, float) override { cache->parameterChanged (parameterIndex); }
        void parameterGestureChanged (int, bool) override {}
        MorphCache* cache = nullptr;
    };

    bool inRange (int index) const noexcept { return index >= 0 && index < numParameters; }

    int numParameters = 0;
    int numMorphClass = 0;
    std::unique_ptr<std::atomic<float>[]> cached;
    std::unique_ptr<std::atomic<std::uint8_t>[]> held;
    std::unique_ptr<std::uint8_t[]> morphClass;
    std::unique_ptr<std::uint8_t[]> treeHolds; // the tree held a morph-class parameter at build
    std::unique_ptr<juce::RangedAudioParameter*[]> parameterAt;
    // The flat-list index of each ranged parameter's identifier, so that handing out an address
    // takes one search of the tree at most.
    std::unordered_map<juce::String, int> indexById;
    TreeRawValues treeRaw; // the tree's own address of each ranged parameter, by flat-list index
    Listener listener;

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};

} // namespace shaper
