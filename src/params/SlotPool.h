#pragma once

#include "params/LaneDesc.h"
#include "params/LiveName.h"
#include "params/PoolKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace shaper::pool
{

constexpr int noClaim = -1;
constexpr int maxLaneEntries = maxSlots * maxLanes;

// What a pool asks of and tells its owner (the processor's pool owner). The pool stores claim keys
// without knowing what they mean. laneChanged and hostLaneValue run on whatever thread delivers a
// parameter change (often the audio thread); the rest on the message thread.
class Owner
{
public:
    virtual ~Owner() = default;

    /** [any thread] Any value change of any lane parameter of the pool, before any filtering. */
    virtual void laneChanged (int slot, int lane, juce::AudioProcessorParameter* parameter) = 0;

    /** [any thread] A host change of a claimed slot's lane that survived the pool's filters. */
    virtual void hostLaneValue (int key, int lane, float plainValue) = 0;

    /** [message thread] The label of a claimant. */
    virtual juce::String claimLabel (int key) = 0;

    /** [message thread] Write the claimant's current values into the slot's lanes. */
    virtual void pushClaimValues (int slot, int key) = 0;

    /** [message thread] Parameter names changed; tell the host. */
    virtual void parameterInfoChanged() = 0;

    /** [message thread] The lane's name while this claimant holds the slot. */
    virtual juce::String laneNameFor (int key, int lane, const juce::String& defaultName) = 0;
};

// A value snapshot of a pool's claims.
struct Claims
{
    int slotCount = 0;
    std::array<int, maxSlots> keys;
    std::array<bool, maxSlots> locked{};
    std::array<std::uint32_t, maxSlots> stamps{};
    std::uint32_t nextStamp = 1;

    Claims() { keys.fill (noClaim); }
};

// One pool of host-automatable slot parameters that curve nodes, segments or EQ nodes claim for a
// while: the slot's lanes mirror the claimant towards the host, host automation of the lanes flows
// back to the claimant, and the lanes' shown names follow it. A full pool evicts the unlocked claim
// made longest ago. Owned by the processor (three per instance). Claims, names, pushes and trees
// run on the message thread; the lane listener runs on whatever thread the host sets a lane on,
// takes no lock and allocates nothing.
class SlotPool
{
public:
    /** Milliseconds since some fixed point, wrapping; the echo filter's clock. */
    using MillisecondClock = std::uint32_t (*)();

    SlotPool (PoolKind kind, Owner* owner, std::vector<LaneDesc> laneDescs);
    ~SlotPool();

    SlotPool (const SlotPool&) = delete;
    SlotPool& operator= (const SlotPool&) = delete;

    /** [message thread] Adds one lane parameter per slot and lane to the group (layout building). */
    static void addParameters (const PoolKind& kind, const std::vector<LaneDesc>& laneDescs,
                               juce::AudioProcessorParameterGroup& group);

    /** The identifier of a lane: id, "Slot", slot + 1, the lane suffix ("nodeSlot1X"). */
    static juce::String parameterId (const PoolKind& kind, const std::vector<LaneDesc>& laneDescs, int slot, int lane);
    juce::String parameterId (int slot, int lane) const { return parameterId (kind, laneDescs, slot, lane); }

    /** A lane parameter and the tree's raw value of it, as a finder answers for an identifier
        (both null when the tree has no such parameter). */
    struct Found
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* raw = nullptr;
    };
    using Finder = std::function<Found (const juce::String& id)>;

    /** [message thread] Finds and listens to the lane parameters of the tree, then names them. */
    void bindParameters (juce::AudioProcessorValueTreeState& tree);
    /** [message thread] The same, finding each lane through the finder, which must answer what the
        tree answers for the identifier (its own parameter and raw value) without searching it. */
    void bindParameters (juce::AudioProcessorValueTreeState& tree, const Finder& find);

    /** [message thread] Stops listening to every bound lane; a second call does nothing. */
    void unbindParameters();

    /** [message thread] The counter whose value stamps a host touch (null: stamps 0). */
    void setTouchClock (const std::atomic<std::uint32_t>* clock) noexcept { touchClock = clock; }

    /** [message thread] Replaces the echo filter's clock (tests). */
    void setMillisecondClock (MillisecondClock clock) noexcept { millisecondClock = clock; }

    Claims claims() const;
    void setClaims (const Claims& snapshot);

    /** [message thread] The slot holding key, claiming the first free or the oldest unlocked slot
        when needed; -1 for key -1 or when every slot is locked. changed: the claims changed. */
    int claim (int key, bool* changed = nullptr);

    /** [message thread] Puts the key into the slot and locks it (the two claimants swap slots). */
    void assign (int key, int slot);

    void release (int key);
    void releaseSlot (int slot);

    /** [message thread] Exchanges the stage fields (top four bits) a and b of every key. */
    void swapStageKeys (int stageA, int stageB);

    /** [message thread] Begins and at once ends a gesture on each lane of the slot. */
    void pulseGestures (int slot);

    /** [message thread] Recomputes slot titles and lane names; tells the owner when any changed. */
    void refreshLiveNames();

    /** [message thread] Writes a plain value into a lane unless it is within 1e-6; true when written. */
    bool pushValue (int slot, int lane, float plainValue);
    bool pushNormalised (int slot, int lane, float normalisedValue);

    /** [message thread] The "SLOTPOOL" tree of the claims, invalid when no slot is claimed. */
    juce::ValueTree toTree() const;

    /** [message thread] A claims snapshot read from a "SLOTPOOL" tree; the caller installs it. */
    Claims fromTree (const juce::ValueTree& tree) const;

    /** [message thread] For a node or segment pool: releases each claim whose node is gone. The
        lookup answers whether (stage, layer, uid) names a node of that stage layer's curve (or,
        for layer A, of the stage's ghost curve). */
    void dropStaleNodeClaims (const std::function<bool (int stage, int layer, std::uint32_t uid)>& nodeExists);

    const PoolKind& getKind() const noexcept { return kind; }
    int slotCount() const noexcept { return kind.slots; }
    int laneCount() const noexcept { return kind.lanes; }
    const std::vector<LaneDesc>& getLaneDescs() const noexcept { return laneDescs; }

    int keyOf (int slot) const noexcept;
    bool isLocked (int slot) const noexcept;
    bool isTouched (int slot) const noexcept;
    void clearTouched (int slot) noexcept;
    int touchTimeOf (int slot) const noexcept;
    std::uint32_t stampOf (int slot) const noexcept;

    juce::RangedAudioParameter* laneParameter (int slot, int lane) const noexcept;
    const std::atomic<float>* rawValue (int slot, int lane) const noexcept;

    /** The value last pushed for the current claimant (NaN: unknown); the owner keeps it. */
    float& lastValue (int slot, int lane) noexcept { return lastValues[(size_t) (slot * maxLanes + lane)]; }

    /** The live name a lane would carry; for tests and the editor's readouts. */
    juce::String slotTitle (int slot) const
    {
        return isSlotIndex (slot) ? cachedTitles[(size_t) slot] : juce::String();
    }

    // The listener of one lane: hands a host or user change to its pool.
    class Listener : public juce::AudioProcessorParameter::Listener
    {
    public:
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        SlotPool* pool = nullptr;
        int slot = 0;
        int lane = 0;
        juce::RangedAudioParameter* parameter = nullptr;
    };

private:
    struct Table
    {
        std::array<int, maxSlots> keys;
        std::array<bool, maxSlots> locked;
        std::array<std::uint32_t, maxSlots> stamps;
        std::uint32_t nextStamp;
    };

    bool isSlotIndex (int slot) const noexcept { return slot >= 0 && slot < kind.slots; }
    bool isCurvePool() const noexcept { return kind.id == "node" || kind.id == "seg"; }
    Table currentTable() const noexcept;
    void install (const Table& table, const Table& previous);
    void applyChangeRule (const std::array<int, maxSlots>& previousKeys);
    void clearLastValues (int slot) noexcept;
    void handleHostChange (int slot, int lane);
    void stampEcho (int entry, float normalisedValue) noexcept;
    std::uint32_t nowMilliseconds() const noexcept;

    PoolKind kind;
    Owner* owner = nullptr;
    std::vector<LaneDesc> laneDescs;

    std::array<int, maxSlots> cachedKeys;
    std::array<juce::String, maxSlots> cachedTitles;

    std::array<juce::RangedAudioParameter*, maxLaneEntries> parameters{};
    std::array<const std::atomic<float>*, maxLaneEntries> rawValues{};
    std::array<LiveName*, maxLaneEntries> liveNames{};
    std::unique_ptr<Listener[]> listeners;
    std::array<std::atomic<std::uint64_t>, maxLaneEntries> echoStamps{};
    std::array<float, maxLaneEntries> lastValues{};

    std::array<std::atomic<int>, maxSlots> keys{};
    std::array<std::atomic<std::uint8_t>, maxSlots> locked{};
    std::array<std::atomic<std::uint8_t>, maxSlots> touched{};
    std::array<std::atomic<int>, maxSlots> touchTime{};
    std::array<std::uint32_t, maxSlots> stamps{};
    std::uint32_t nextStamp = 1;

    const std::atomic<std::uint32_t>* touchClock = nullptr;
    MillisecondClock millisecondClock = nullptr;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
    static_assert (std::atomic<int>::is_always_lock_free);
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};

} // namespace shaper::pool
