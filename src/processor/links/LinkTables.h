#pragma once

#include "params/LinkState.h"
#include "params/MorphCache.h"
#include "params/ParameterIdFacts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace shaper
{

// What the link listener needs to know about every host parameter (its link group, stage, slots,
// gesture depth and busy count, its morph index and touched flag) and the tables derived from the
// link state (effective link ids, propagates bits). Owned by the processor. The per-parameter part
// is built once at construction; refresh rewrites the derived part on the message thread under
// the edit lock while listeners on any thread read it without a lock, through relaxed atomic
// bytes: a change that arrives during a refresh follows either the old or the new links.
class LinkTables
{
public:
    /** [message thread] Sizes and fills the per-parameter tables from the list and its identifier
        facts; derived tables start all zero. */
    void build (const juce::Array<juce::AudioProcessorParameter*>& parameters, const MorphCache& morphCache,
                const ParameterIdFacts& facts);

    /** [message thread, edit lock] Rebuilds the derived tables unless the state equals the one of
        the last refresh; true when it rebuilt them. */
    bool refresh (const LinkState& live);

    /** [message thread] Forgets the last state, so that the next refresh rebuilds. */
    void forgetLastState() { lastLinkState.reset(); }

    /** [any thread] The propagates bit; false for a slot or stage out of range. */
    bool propagatesAt (int group, int stage, int slot) const noexcept;

    /** [any thread] The effective link id of (group, stage), 0 out of range. */
    int effectiveLinkId (int group, int stage) const noexcept;

    /** [any thread] The parameter index of (group, slot, stage), or -1. */
    int partnerParameter (int group, int slot, int stage) const noexcept;

    /** [any thread] The EQ list slot of a node 0-11 and field 0-18, or -1. */
    int eqSlot (int node, int field) const noexcept;

    bool inRange (int index) const noexcept { return index >= 0 && index < numParameters; }
    int size() const noexcept { return numParameters; }
    int slotCount() const noexcept { return slotsPerRow; }

    int groupOf (int index) const noexcept { return inRange (index) ? groups[(size_t) index] : -1; }
    int stageOf (int index) const noexcept { return inRange (index) ? stages[(size_t) index] : -1; }
    int exactSlotOf (int index) const noexcept { return inRange (index) ? exactSlots[(size_t) index] : -1; }
    int canonicalSlotOf (int index) const noexcept { return inRange (index) ? canonicalSlots[(size_t) index] : -1; }
    int morphIndexOf (int index) const noexcept { return inRange (index) ? morphIndices[(size_t) index] : -1; }
    bool isBoolean (int index) const noexcept { return inRange (index) && isBool[(size_t) index] != 0; }
    const juce::String& suffixOf (int index) const noexcept;
    juce::RangedAudioParameter* parameterAt (int index) const noexcept
    {
        return inRange (index) ? parameters[(size_t) index] : nullptr;
    }

    /** Whether the listener belongs on the parameter: it has a group or a morph index. */
    bool isListened (int index) const noexcept { return groupOf (index) >= 0 || morphIndexOf (index) >= 0; }

    std::atomic<int>& gestureDepth (int index) noexcept { return gestureDepths[(size_t) index]; }
    std::atomic<std::uint8_t>& busyCount (int index) noexcept { return busyCounts[(size_t) index]; }

    /** [any thread] Touched flags of the morph-class parameters (by morph index). */
    void markTouched (int morphIndexValue) noexcept;
    bool isTouched (int morphIndexValue) const noexcept;
    /** [any thread] Some link had two or more members at the last refresh. */
    bool anyLinkActive() const noexcept { return linksActive.load (std::memory_order_relaxed); }

    bool anyTouched() const noexcept { return someTouched.load (std::memory_order_relaxed) != 0; }
    void clearTouched() noexcept;
    int morphCount() const noexcept { return numMorph; }

private:
    int rowOf (int group, int stage) const noexcept { return group * numStages + stage; }

    int numParameters = 0;
    int numMorph = 0;
    int slotsPerRow = 0;
    std::vector<std::int8_t> groups, stages;
    std::vector<juce::String> suffixes;
    std::vector<std::int32_t> exactSlots, canonicalSlots, morphIndices;
    std::vector<std::uint8_t> isBool;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unique_ptr<std::atomic<int>[]> gestureDepths;
    std::unique_ptr<std::atomic<std::uint8_t>[]> busyCounts;
    std::unique_ptr<std::atomic<std::uint8_t>[]> touched;
    std::atomic<std::uint8_t> someTouched{ 0 };
    std::atomic<bool> linksActive{ false };
    // (group, slot, stage) -> parameter index, or -1; the layout has far fewer than 2^15
    // parameters (build asserts it), so 16 bits hold every index.
    std::vector<std::int16_t> partners;
    std::array<std::array<std::int32_t, 19>, 12> eqSlots{};

    std::array<std::atomic<std::uint8_t>, numLinkGroups * numStages> effectiveIds{};
    std::unique_ptr<std::atomic<std::uint8_t>[]> propagates; // 60 rows x slotsPerRow
    std::optional<LinkState> lastLinkState;

    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);
};

} // namespace shaper
