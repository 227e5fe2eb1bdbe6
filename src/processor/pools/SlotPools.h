#pragma once

#include "curve/CurveModel.h"
#include "params/SlotPool.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace shaper
{

// What the slot pools ask of the rest of the instance: the claimants' curves, EQ values, labels
// and lane bindings, and where a host change of a claimed lane goes. The processor implements it;
// the functions marked [any thread] are reached from the pools' lane listeners.
class SlotPoolServices
{
public:
    virtual ~SlotPoolServices() = default;

    /** [any thread] An "eq" lane changed: the EQ must be looked at again. */
    virtual void eqLaneChanged() noexcept = 0;
    /** [any thread] A "node" or "seg" lane changed: both sides' curve synchronisation must run. */
    virtual void curveLaneChanged() noexcept = 0;
    /** [any thread] The host changed a claimed lane of the stage. */
    virtual void claimedLaneEdited (int stage) = 0;
    /** [any thread] The host's value for a claimed EQ node field; allocation-free. */
    virtual void hostEqValue (int side, int node, int field, float value) noexcept = 0;

    /** [message thread] The curve a stage layer's edits go to (clamped stage and layer). */
    virtual model::CurveModel& claimedCurve (int stage, int layer) = 0;
    /** [message thread] The layer's curve (or, for layer A, the stage's ghost) has a node of uid. */
    virtual bool curveHasNode (int stage, int layer, std::uint32_t uid) = 0;
    /** [message thread] An EQ node field's current value. */
    virtual float eqNodeValue (int side, int node, int field) = 0;
    /** [message thread] A node's values in the node pool's lane order. */
    virtual std::array<float, pool::nodeLaneCount> nodeSlotValues (const model::CurveNode& node) = 0;
    /** [message thread] The values of a "seg" slot's lanes for the segment at index (its lane
        binding refreshed first); NaN for a lane that has no value. */
    virtual std::array<float, pool::segmentLaneCount> segmentSlotValues (int slot, int stage, int layer,
                                                                         const model::CurveModel& curve, int index) = 0;
    /** [message thread] A "seg" lane's name while its claimant holds it. */
    virtual juce::String boundLaneName (int key, int lane, const juce::String& defaultName) = 0;
    /** [message thread] Lane names changed; tell the host. */
    virtual void parameterInfoChanged() = 0;
};

// The three slot pools of an instance ("eq", "node", "seg"), their owners and the claims made on
// them: the claim keys, the curve and EQ slot operations of the slot menus, the labels, the pushes
// of claimant values and the "SLOTPOOLS" part of the state tree. Owned by ShaperAudioProcessor (one
// per instance, made with it, before the parameter tree is bound) and reached as `pools()`.
// Everything runs on the message thread except what is marked [any thread]: the static key
// arithmetic, and the pool owners' laneChanged and hostLaneValue, which the host's parameter
// thread reaches through the pools' lane listeners. No function here asks which thread it is on.
//
// Claim keys: a curve key holds (stage x 2 + layer) in bits 27-31 and the node's uid below; an EQ
// key holds the stage in bits 28-31, a pre-EQ bit 27 and the node index below.
class SlotPools
{
public:
    explicit SlotPools (SlotPoolServices& services);

    SlotPools (const SlotPools&) = delete;
    SlotPools& operator= (const SlotPools&) = delete;

    pool::SlotPool& eqPool() noexcept { return eq; }
    pool::SlotPool& nodePool() noexcept { return node; }
    pool::SlotPool& segmentPool() noexcept { return segment; }
    const pool::SlotPool& eqPool() const noexcept { return eq; }
    const pool::SlotPool& nodePool() const noexcept { return node; }
    const pool::SlotPool& segmentPool() const noexcept { return segment; }

    /** Finds and listens to the three pools' lane parameters; the touch clock stamps host touches
        of the node and seg lanes. */
    void bindParameters (juce::AudioProcessorValueTreeState& tree, const std::atomic<std::uint32_t>* touchClock);
    /** The same, finding the lanes through the finder (see pool::SlotPool::bindParameters). */
    void bindParameters (juce::AudioProcessorValueTreeState& tree, const std::atomic<std::uint32_t>* touchClock,
                         const pool::SlotPool::Finder& find);
    /** Stops listening to every bound lane; a second call does nothing. */
    void unbindParameters();
    /** Exchanges the stage fields of every claim of the three pools (a stage swap). */
    void swapStageKeys (int stageA, int stageB);

    // Claim keys ([any thread]) and their labels.
    /** The claim key of a node of a stage layer in the "node" and "seg" pools. */
    static int nodeClaimKey (int stage, int layer, std::uint32_t uid) noexcept;
    /** The node uid a claim key of those pools holds for this stage layer; 0 when the key is no
        claim, holds no uid or belongs to another stage layer. */
    static std::uint32_t nodeClaimUid (int key, int stage, int layer) noexcept;
    static int eqKey (int side, int node) noexcept;
    static int eqKeySide (int key) noexcept;
    static int eqKeyNode (int key) noexcept;

    // Curve slots.
    /** Assigns (and locks) the slot to the node, or releases the node's claim for a negative slot. */
    void assignCurveSlot (bool isNodePool, int stage, int nodeIndex, int layer, int slot);
    int curveSlotOf (bool isNodePool, int stage, int nodeIndex, int layer);
    /** "3   C2R1 A · node 2   (locked)", "1   free". */
    juce::String curveSlotLabel (bool isNodePool, int slot);
    /** "C2R1 A · node 3"; "?" in place of the position when no node has the key's uid. */
    juce::String curveClaimLabel (bool isNodePool, int key);
    bool isCurveClaimAlive (int key);
    void pushCurveClaimValues (bool isNodePool, int slot, int key);
    /** [tick] Releases the "node" and "seg" slots whose claim names a node that no longer exists
        (neither in its stage layer nor, for layer A, in the stage's ghost). */
    void dropStaleCurveClaims();
    /** [tick] Renews the lane names of curve slots whose node moved in its curve's node list. */
    void refreshCurveSlotNodeIndexes();
    /** [any thread] Asks the tick to renew the "seg" pool's lane names (a segment's lane bindings
        may have changed them). */
    void requestSegmentRelabel() noexcept { segmentRelabel.store (true); }
    /** Takes the request to renew the "seg" pool's lane names. */
    bool takeSegmentRelabel() noexcept { return segmentRelabel.exchange (false); }

    // EQ slots.
    /** "C2R1 · node 3", "C1R2 pre · node 12". */
    static juce::String eqClaimLabel (int key);
    bool eqSlotClaim (int slot, int& side, int& node) const noexcept;
    int eqSlotOf (int side, int node) const noexcept;
    void assignEqSlot (int side, int node, int slot);
    juce::String eqSlotLabel (int slot);
    void pushEqClaimValues (int slot);
    void pushEqNodeLane (int side, int node, int field);

    // State.
    /** The "SLOTPOOLS" tree of the eq, node and seg pools; invalid when none has a claim. */
    juce::ValueTree writeSlotPools() const;
    /** The pools from the state's "SLOTPOOLS" child (absent: no claims); keepLocked keeps every
        locked slot's key where it is. */
    void readSlotPools (const juce::ValueTree& state, bool keepLocked);

private:
    // The owner of one slot pool (kind 0 "eq", 1 "node", 2 "seg"): labels its claimants, pushes
    // their values into claimed slots, takes host changes of claimed lanes back and tells the host
    // when lane names changed. laneChanged and hostLaneValue run on the host's parameter thread.
    class PoolOwner : public pool::Owner
    {
    public:
        PoolOwner (SlotPools& owningPools, int poolKind) noexcept
            : pools (owningPools)
            , kind (poolKind)
        {
        }
        void laneChanged (int slot, int lane, juce::AudioProcessorParameter* parameter) override;
        void hostLaneValue (int key, int lane, float plainValue) override;
        juce::String claimLabel (int key) override;
        void pushClaimValues (int slot, int key) override;
        void parameterInfoChanged() override;
        juce::String laneNameFor (int key, int lane, const juce::String& defaultName) override;

    private:
        SlotPools& pools;
        int kind = 0;
    };

    model::CurveModel& curveForClaim (int stage, int layer);

    SlotPoolServices& services;
    // The node indexes the curve slots had at the last tick (node pool, seg pool).
    std::array<std::array<int, pool::maxSlots>, 2> curveSlotNodeIndexes{};
    std::atomic<bool> segmentRelabel{ false };
    PoolOwner eqOwner{ *this, 0 };
    PoolOwner nodeOwner{ *this, 1 };
    PoolOwner segmentOwner{ *this, 2 };
    pool::SlotPool eq;
    pool::SlotPool node;
    pool::SlotPool segment;
};

} // namespace shaper
