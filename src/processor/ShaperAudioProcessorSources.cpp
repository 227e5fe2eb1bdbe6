// Kept wavetable sources and slot pool state of ShaperAudioProcessor: reading the stages' sources
// back from a state, the editor's summary of one, and the "SLOTPOOLS" tree of the three pools.

#include "processor/ShaperAudioProcessor.h"

#include "chain/TreeValues.h"
#include "parts/WavetableSource.h"
#include "state/StateTreeKeys.h"

#include <algorithm>

namespace shaper
{

namespace
{
    using namespace statekeys;
    const juce::Identifier poolsType{ "SLOTPOOLS" };
} // namespace

// Replaces the kept sources of all stages: a stage without a readable entry in the state ends up
// with none. If two entries name the same stage, the later readable one wins.
void ShaperAudioProcessor::readWavetableSources (const juce::ValueTree& state, const PinnedSources* pinned)
{
    const EditLock lock (*this);
    for (auto& kept : stageSources)
        kept.reset();
    for (const auto& child : state)
    {
        if (!child.hasType (sourceType))
            continue;
        // The upper limit is numStages, one past the last stage, so that a number too large stays
        // invalid and is skipped below instead of being clamped onto the last real stage.
        const int stage = chain::readClampedInt (child[sourceStageKey], -1, -1, numStages);
        if (stage < 0 || stage >= numStages)
            continue;
        wt::StageSource read;
        if (wt::readSource (child, pinned != nullptr ? (*pinned)[(size_t) stage] : nullptr, read))
            stageSources[(size_t) stage] = std::move (read);
    }
}

juce::ValueTree ShaperAudioProcessor::writeSlotPools() const
{
    juce::ValueTree tree (poolsType);
    for (const auto* slotPool : { &eqPool, &nodePool, &segmentPool })
    {
        auto pool = slotPool->toTree();
        if (pool.isValid())
            tree.appendChild (pool, nullptr);
    }
    // With no pool to store, an invalid tree is returned in place of an empty SLOTPOOLS node.
    return tree.getNumChildren() > 0 ? tree : juce::ValueTree();
}

// Loads the three pools' claims. With keepLocked, slots locked now keep their key, stamp and lock,
// and the loaded table fills the others.
void ShaperAudioProcessor::readSlotPools (const juce::ValueTree& state, bool keepLocked)
{
    const auto pools = state.getChildWithName (poolsType);
    for (auto* slotPool : { &eqPool, &nodePool, &segmentPool })
    {
        // Stays invalid when the state has no entry for this pool. The pool is still set from the
        // result, so its old claims do not simply carry over.
        juce::ValueTree found;
        for (const auto& child : pools)
            if (chain::readText (child[poolKindKey]) == slotPool->getKind().id)
            {
                found = child;
                break;
            }
        auto table = slotPool->fromTree (found);

        if (keepLocked)
        {
            const auto current = slotPool->claims();
            for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            {
                const int key = current.keys[(size_t) slot];
                if (!current.locked[(size_t) slot] || key == pool::noClaim)
                    continue;
                // A key may hold one slot only. If slot 2 is locked with key 7 and the loaded
                // table has 7 in slot 5, slot 5 is freed before slot 2 takes the key.
                for (int other = 0; other < slotPool->slotCount(); ++other)
                    if (other != slot && table.keys[(size_t) other] == key)
                    {
                        table.keys[(size_t) other] = pool::noClaim;
                        table.locked[(size_t) other] = false;
                        table.stamps[(size_t) other] = 0;
                    }
                table.keys[(size_t) slot] = key;
                table.stamps[(size_t) slot] = current.stamps[(size_t) slot];
                table.locked[(size_t) slot] = true;
            }
            // Kept stamps may be newer than the loaded counter: with nextStamp 10 and a kept stamp
            // of 14 the counter moves to 15, so the next claim is still the newest.
            for (int slot = 0; slot < slotPool->slotCount(); ++slot)
                table.nextStamp = std::max (table.nextStamp, table.stamps[(size_t) slot] + 1);
        }
        slotPool->setClaims (table);
    }
}

namespace wt
{
    StageSourceInfo stageSourceInfo (ShaperAudioProcessor& processor, int stage)
    {
        if (stage < 0 || stage >= numStages)
            return {};
        // Held to the end, so the fingerprints and the kept source describe the same state of the
        // model.
        const ShaperAudioProcessor::EditLock lock (processor);
        auto& layer = processor.stageArea.stage (stage).layers[0];
        CellFingerprints saved{};
        // Cells without a table keep the zero fingerprint from the initialisation.
        for (int cell = 0; cell < frameMapCells; ++cell)
            if (const float* table = layer.frameTable (cell))
                saved[(size_t) cell] = tableFingerprint (table);
        return sourceInfoOf (processor.stageSource (stage), saved);
    }
} // namespace wt

} // namespace shaper
