/*
 * Keeps an atomic plain value for each morph-class parameter at an address that stays fixed until
 * the next build. Building fills the tables by flat-list index and attaches one shared listener,
 * whose callbacks reach parameterChanged and copy new values in. The blend steps in through hold,
 * which puts its own value in the cache, and release returns the cache to the parameter's value. A
 * change from outside the blend also ends a hold.
 */
#include "params/MorphCache.h"

#include "params/ChangeOrigin.h"
#include "params/FloatCompare.h"
#include "params/ParamRule.h"

#include <cstring>

namespace shaper
{

MorphCache::~MorphCache()
{
    // The parameters keep a pointer to the listener, which is a member of this object, so it must
    // be removed before the object goes.
    detach();
}

namespace
{
    bool isMorphClassKind (bool slotLane, int morphClass) noexcept
    {
        return !slotLane && (morphClass == ParamRule::blended || morphClass == ParamRule::switched);
    }
} // namespace

bool MorphCache::isMorphClassId (const juce::String& id)
{
    // The digit is what marks a lane: "padLane3" followed by anything is refused here, while
    // "padLane" followed by a letter goes on to the class test.
    for (const char* lanePrefix : { "eqSlot", "nodeSlot", "segSlot", "padLane" })
        if (id.startsWith (lanePrefix) && juce::CharacterFunctions::isDigit (id[(int) std::strlen (lanePrefix)]))
            return false;

    return isMorphClassKind (false, ParamRule::classOf (id));
}

void MorphCache::build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        juce::AudioProcessorValueTreeState& tree)
{
    build (parameters, tree, *ParameterIdFacts::of (parameters));
}

void MorphCache::build (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        juce::AudioProcessorValueTreeState& tree, const ParameterIdFacts& facts)
{
    TreeRawValues rawValues;
    rawValues.build (parameters, tree, facts);
    build (parameters, facts, rawValues);
}

void MorphCache::build (const juce::Array<juce::AudioProcessorParameter*>& parameters, const ParameterIdFacts& facts,
                        const TreeRawValues& rawValues)
{
    jassert (facts.size() == parameters.size() && rawValues.size() == parameters.size());
    // This must come before the tables are replaced, since detach needs the old mask and pointers
    // to find the parameters it was listening to.
    detach();
    treeRaw = rawValues;
    numParameters = parameters.size();
    numMorphClass = 0;
    // Replacing this array frees the old one, so addresses that rawParameterValue returned from an
    // earlier build must be fetched again.
    cached = std::make_unique<std::atomic<float>[]> ((size_t) numParameters);
    held = std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) numParameters);
    morphClass = std::make_unique<std::uint8_t[]> ((size_t) numParameters);
    treeHolds = std::make_unique<std::uint8_t[]> ((size_t) numParameters);
    parameterAt = std::make_unique<juce::RangedAudioParameter*[]> ((size_t) numParameters);
    listener.cache = this;
    indexById.clear();
    indexById.reserve ((size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        // The cast below relies on the facts describing this same list in the same order.
        const auto& fact = facts.at (i);
        auto* ranged = fact.ranged ? static_cast<juce::RangedAudioParameter*> (parameters[i]) : nullptr;
        const bool isMorph = ranged != nullptr && isMorphClassKind (fact.slotLane, fact.morphClass);
        parameterAt[(size_t) i] = ranged;
        if (ranged != nullptr)
            indexById.emplace (ranged->paramID, i);
        morphClass[(size_t) i] = isMorph ? 1 : 0;
        treeHolds[(size_t) i] = 0;
        held[(size_t) i].store (0);
        cached[(size_t) i].store (0.0f);

        if (!isMorph)
            continue;

        ++numMorphClass;
        if (auto* raw = treeRaw.at (i))
        {
            // When the tree holds no raw value, the cache stays at 0 until a change arrives, and
            // rawParameterValue does not hand out its address through the index.
            cached[(size_t) i].store (raw->load());
            treeHolds[(size_t) i] = 1;
        }
        // Attached last, because a callback can come from another thread at once and reads the
        // tables filled above.
        ranged->addListener (&listener);
    }
}

void MorphCache::detach()
{
    for (int i = 0; i < numParameters; ++i)
        if (morphClass[(size_t) i] != 0 && parameterAt[(size_t) i] != nullptr)
            parameterAt[(size_t) i]->removeListener (&listener);

    // A size of 0 makes inRange refuse every index, so later calls to hold, release or
    // parameterChanged do nothing, and a second detach has nothing to remove.
    numParameters = 0;
    numMorphClass = 0;
    indexById.clear();
    treeRaw = {};
}

std::atomic<float>* MorphCache::rawParameterValue (const juce::AudioProcessorValueTreeState& tree,
                                                   const juce::String& id) const
{
    // The flat list is the tree's own parameters, one per identifier: an identifier found there
    // names the same parameter the tree would return. A morph-class parameter the tree holds
    // answers from the cache; any other with the tree's raw value address taken at build, which
    // is null when the tree does not hold it. Neither searches the tree.
    const auto found = indexById.find (id);
    if (found != indexById.end())
    {
        const int index = found->second;
        if (isMorphClass (index) && treeHolds[(size_t) index] != 0)
            return &cached[(size_t) index];
        return treeRaw.at (index);
    }

    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return nullptr;

    const int index = parameter->getParameterIndex();
    // The index comes from the parameter itself and may belong to a different list, so the pointer
    // must match before the cached slot is used.
    if (isMorphClass (index) && parameterAt[(size_t) index] == parameter)
        return &cached[(size_t) index];

    return tree.getRawParameterValue (id);
}

int MorphCache::indexOf (const juce::String& id) const
{
    const auto found = indexById.find (id);
    return found != indexById.end() ? found->second : -1;
}

void MorphCache::hold (int index, float plainValue) noexcept
{
    if (!isMorphClass (index))
        return;
    // The value goes in before the flag, so the flag is not raised while the cache still lacks the
    // blend's value.
    cached[(size_t) index].store (plainValue);
    held[(size_t) index].store (1);
}

void MorphCache::release (int index) noexcept
{
    // The exchange lets just one of several simultaneous releases refresh the cache, and a release
    // without a hold changes nothing.
    if (!isMorphClass (index) || held[(size_t) index].exchange (0) == 0)
        return;
    const auto* parameter = parameterAt[(size_t) index];
    // The cache still has the blend's value, so the parameter's own is read afresh. On a linear
    // range of 0 to 10, a normalised 0.25 gives 2.5.
    cached[(size_t) index].store (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
}

void MorphCache::parameterChanged (int index) noexcept
{
    if (!isMorphClass (index))
        return;

    if (held[(size_t) index].load() != 0)
    {
        // The blend's own writes leave the value it holds in place.
        if (ChangeOrigin::isActiveOnThisThread() && ChangeOrigin::current() == ChangeOrigin::morphUpdate)
            return;
        // A change from any other origin takes the parameter back from the blend, and the cache
        // follows it from here on.
        held[(size_t) index].store (0);
    }

    const auto* parameter = parameterAt[(size_t) index];
    const float plain = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

    // Converting from the normalised value can differ in the last bit, and such a difference does
    // not replace the cached value. Near 1000 the tolerance is about 0.00012, so a step of 0.00006
    // is ignored.
    if (!approximatelyEqualFloat (plain, cached[(size_t) index].load()))
        cached[(size_t) index].store (plain);
}

} // namespace shaper
