#pragma once

#include "curve/CurveModel.h"
#include "engine/StageId.h"
#include "params/LaneRoute.h"
#include "params/PadLaneParam.h"
#include "params/PoolKind.h"
#include "params/SlotPool.h"
#include "processor/StagePadLanes.h"
#include "processor/pads/HandOnLanes.h"
#include "state/Slot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace shaper::algo
{
struct AlgoDesc;
struct AlgoParam;
} // namespace shaper::algo

namespace shaper::chain
{
class Chain;
} // namespace shaper::chain

namespace shaper
{

class ShaperAudioProcessor;

// What the pads' model asks of the rest of the instance beyond its public side: which thread is
// calling, whether rendering is offline or an edit is in progress, the rendered block count, the
// change flags a lane move raises, the smoothing time, a stage's Curve Split amount, the pad
// routing tree and whether a stage's lanes apply. The processor implements it.
class PadSystemServices
{
public:
    virtual ~PadSystemServices() = default;

    /** [any thread] The calling thread is the one rendering a block right now. */
    virtual bool onRenderingThread() const noexcept = 0;
    /** [any thread] The calling thread is the message thread, as the processor's thread roles tell it. */
    virtual bool onMessageThread() const noexcept = 0;
    /** [any thread] The host renders offline (its non-realtime flag). */
    virtual bool renderingOffline() const noexcept = 0;
    /** [any thread] Some thread holds the edit lock (read with acquire). */
    virtual bool editInProgress() const noexcept = 0;
    /** [any thread] The count of rendered blocks (relaxed). */
    virtual std::uint32_t audioBlockCount() const noexcept = 0;
    /** [any thread] A lane or control moved: both sides' engine model synchronisation must run. */
    virtual void requestModelAndAudioSync() noexcept = 0;
    /** [any thread] The smoothing time in seconds as its parameter and sync choice give it. */
    virtual float curveSmoothingSeconds() const noexcept = 0;
    /** [any thread] The stage's Curve Split ("chanInd") amount, 0-1. */
    virtual float stageChanInd (int stage) const noexcept = 0;
};

/** The pads' model: the pad routings (the stages' chains rebuilt from the routing tree, pad swaps
    and copies, segment routings and fold rings), the single instance controls with their seed
    rules, per stage layer the live control table through which controls move without a re-bake,
    the pads' part of the state tree (the unbound lanes' values), the 960 pad lanes (80 host lanes per stage routed to
   algorithm controls on the pads' axes, their listeners, the polls of the engine synchronisation, the write-back and
   the pad gestures), the hand-on lanes and the segment lane bindings of the "seg" pool slots. Host moves of a pad lane
   are noted by its listener and applied by the polls; the user's control values are written back into the lanes. The
   hand-on lanes (`HandOnLanes`) listen to every parameter and revert a host write against the value the system wrote
   while a gesture holds the parameter. A "seg" slot whose segment carries its own segment pad routing drives, through
   its Bend X, Bend Y, Ctrl X and Ctrl Y lanes, the controls on that pad's four axes; each binding is written under a
   sequence counter so that a half-written one is never used.

    Owned by ShaperAudioProcessor, which makes it in its constructor and hands it out as pads().
    It reaches the rest of the processor (the "seg" pool, the stage records' chains, curve edits
    and commits, the live control tables' rebuild, the stage glides, the motion capture and the
    link propagation) through the processor's public side (the reference it was made with), and
    the routing tree, the block counter, the change flags and the thread questions through
    `PadSystemServices`.
    Functions run on the message thread under the edit lock unless marked otherwise: [any thread]
    ones only read atomics and constant tables, never lock and never allocate, and the audio side's
    lane polls and take-over call them. The polls and the live controls' glide (applyLiveControls,
    controlRunsLive) run on the message thread, and on the audio thread in mode 2, where they
    neither lock nor allocate. The pad lane listeners and the hand-on
    lanes' listener run on whichever thread writes a parameter (see HandOnLanes). */
class PadSystem
{
public:
    /** One "seg" slot's binding: per axis 0-3 a packed word (op uid, registry index + 1, control),
        whether the segment's routing is custom, and the sequence counter of its writes. */
    struct LaneBinding
    {
        std::array<std::atomic<std::uint64_t>, 4> words{};
        std::atomic<bool> custom{ false };
        std::atomic<std::uint32_t> seq{ 0 };
    };
    struct LaneBindingSnapshot
    {
        std::array<std::uint64_t, 4> words{};
        bool custom = false;
        std::array<float, 4> laneValues{};
        std::array<float, 4> controlValues{};
        bool valid = false;
    };
    static constexpr int laneBindingCount = 8;

    PadSystem (PadSystemServices& padServices, ShaperAudioProcessor& owner) noexcept
        : services (padServices)
        , processor (owner)
    {
    }
    PadSystem (const PadSystem&) = delete;
    PadSystem& operator= (const PadSystem&) = delete;

    /** The hand-on lanes: attached to every parameter in the processor's constructor, detached in
        its destructor, their deferred reverts served by the tick. */
    HandOnLanes& handOnLanes() noexcept { return hands; }
    const HandOnLanes& handOnLanes() const noexcept { return hands; }

    /** [any thread] The word of a bound control; 0 when it cannot be told apart from no binding. */
    static std::uint64_t packBindingWord (std::int32_t uid, int registryIndex, int control) noexcept;
    /** [any thread] The word names a registered algorithm and one of its controls. */
    static bool isUsableBindingWord (std::uint64_t word) noexcept;
    /** [any thread] The lane value of a bound control's plain value on axis 0-3: 2u - 1 on the
        bipolar axes 0 and 1, u on 2 and 3, u being its place in the range (0 for an empty range). */
    static float bindingLaneValue (const algo::AlgoParam& control, float value, int axis) noexcept;
    /** [any thread] Copies a binding's words and custom flag under its sequence counter, without
        the lane and control values a full snapshot reads. False, and the copy left invalid, while
        a write is open or when one finished during the copy. */
    static bool copyLaneBinding (const LaneBinding& binding, LaneBindingSnapshot& snapshot) noexcept;
    /** [any thread] The op control a binding word carries: false for an unusable word and for the
        words that stand for a segment's own bend and fold fields rather than an op. */
    static bool boundOpControl (std::uint64_t word, std::uint32_t& uid, int& control) noexcept;

    /** The lane values slot `slot` shows for the segment starting at nodeIndex of the stage
        layer's curve: the segment's own, with the bound axes' controls in place of the bends on a
        custom segment (NaN where nothing is shown). */
    std::array<float, pool::segmentLaneCount> readSlotLaneValues (int slot, int stage, int layer,
                                                                  const model::CurveModel& curve, int nodeIndex) const;
    /** Rebinds a slot from its claim and the segment's routing; a changed binding pushes its
        lanes and marks the lane names stale. */
    void refreshLaneBinding (int slot);
    void refreshLaneBindingsOfStage (int stage);
    /** Pushes the bound controls' values into the custom segments' lanes of the stage (not into
        lanes the host holds). */
    void pushBoundLanesOfStage (int stage);
    /** Pushes a control's new value into the lanes bound to it; the mask of the slots whose write
        it opened, which endLaneBindingWrites closes. */
    std::uint32_t mirrorControlToLanes (int stage, int layer, std::uint32_t uid, int control, float value);
    void endLaneBindingWrites (std::uint32_t mask);
    /** A binding with its lane values and its bound controls' current values; invalid while a
        write is open. */
    LaneBindingSnapshot snapshotLaneBinding (int slot) const;
    /** Sets the segment's bends and fold or the bound controls from the snapshot's lanes; whether
        anything changed. */
    bool applyLanesToBinding (int slot, model::CurveModel& curve, const LaneBindingSnapshot& snapshot);
    /** The name of lane `lane` of the slot the claim key holds: the bound control's caption and
        name on a custom segment's axes, the axis name on an unbound one, else defaultName. */
    juce::String boundLaneName (int claimKey, int lane, const juce::String& defaultName) const;
    /** [any thread] Slot 0-7's binding. */
    const LaneBinding& laneBinding (int slot) const noexcept { return laneBindings[(size_t) slot]; }
    /** [any thread] Whether a binding changed since the last call (the lane names need a refresh). */
    bool takeSegLaneNamesStale() noexcept { return segLaneNamesStale.exchange (false); }
    /** [any thread] The current value of an op's control on the stage layer: the live value when the
        live table carries the uid, else NaN. */
    float liveControlValue (int stage, int layer, std::uint32_t uid, int control) const noexcept;

    // Pad lanes.
    /** Notes a host move of one of a stage's lanes and asks for the synchronisation [any thread]. */
    class PadLaneListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        PadSystem* pads = nullptr;
        int stage = -1;
    };
    /** Finds the 960 lane parameters and listens to them (the processor's constructor). */
    void bindLaneParameters();
    /** Stops listening (the processor's destructor). */
    void unbindLaneParameters();
    /** [any thread] */
    bool arePadLanesActive() const noexcept { return padLanesActive.load() != 0; }
    /** [any thread] */
    padlane::LaneRoute laneRoute (int stage, int pad, int side, int lane) const noexcept;
    padlane::LaneParam* laneParameter (int stage, int pad, int side, int lane) const noexcept;
    const PadLaneRecord* laneRecord (int stage, int pad, int side, int lane) const noexcept;
    /** [any thread] A stage's lane records, hand-on counts, engine-sync flag and live tables
        (stage 0-11). */
    StagePadLanes& stagePads (int stage) noexcept { return padStages[(size_t) stage]; }
    const StagePadLanes& stagePads (int stage) const noexcept { return padStages[(size_t) stage]; }
    /** Routes the stage's lanes to the controls of layer A's chain and renames them. */
    void syncLaneRoutes (int stage);
    /** [message thread; audio thread in mode 2] */
    bool pollLaneValues (int stage, bool layerAWritable, bool& changed, int mode) noexcept;
    void applyLaneValue (int stage, int side, const padlane::LaneRoute& route, float laneValue, bool layerAWritable,
                         bool& changed, int mode) noexcept;
    float routedControlValue (int stage, int side, const padlane::LaneRoute& route, int mode) noexcept;
    /** Writes the user's control values back into the pad lanes (tick and endPadGesture). */
    void syncPadLanes();
    void beginPadGesture (int stage, int side);
    void endPadGesture (int stage, int side);
    /** [any thread] */
    int handOnCount (int stage, int side) const noexcept
    {
        return stage >= 0 && stage < numStages && (side == 0 || side == 1)
                   ? padStages[(size_t) stage].handOn[(size_t) side].load()
                   : 0;
    }
    /** A host lane move routed to the control on the stage layer is recent. */
    bool padLaneHoldsControl (int stage, int side, std::uint32_t uid, int control) const;
    /** Blocks within which a host move of a lane counts as recent: ceil (2 s x rate / block size). */
    std::int32_t recentHostBlocks() const noexcept;
    /** [any thread] Whether a lane route changed since the last call (the lane names need a refresh). */
    bool takeLaneNamesChanged() noexcept { return laneNamesChanged.exchange (0) != 0; }
    /** [any thread] Write-backs made while audio flowed. */
    int getLaneWriteBackCount() const noexcept { return laneWriteBacks.load(); }
    /** Pad gestures begun (the pulses a pad routing sync sends among them). */
    int padGesturesBegun() const noexcept { return gesturesBegun; }

    // Routing application: chains rebuilt from the routing tree (the processor's, kept with the
    // state), then lanes and bindings.
    void applyAllPadRoutings();
    /** Whether layer A's chain changed. */
    bool reapplyStageRouting (int stage, bool keepValues, std::uint32_t padMask);
    /** False, with the tree unchanged, for a stage outside 0-11; else whether layer A's chain changed. */
    bool setStageRoutingTree (int stage, const juce::ValueTree& tree, std::uint32_t padMask);
    juce::ValueTree stageRoutingTree (int stage) const;
    /** The plugin-wide routings (bender, macro host) replaced by those of a "SLOTS" list that differ
        from their built-in routing; they drive no curve, so nothing is re-applied. True when the
        routing tree changed. */
    bool setPluginRoutings (const juce::ValueTree& list);
    /** The segment's routing; onAlt (when given) receives the routing's side flag. */
    slot::Slot segmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid, bool* onAlt = nullptr) const;
    bool setSegmentRouting (int stage, std::uint32_t leftUid, std::uint32_t rightUid, const slot::Slot& routing);
    bool reapplyStageLanes (int stage, int layer, std::uint32_t opUid, float edge);
    bool setStageFoldRing (int stage, const std::vector<std::uint8_t>& shapeIds);

    // Pad operations.
    /** [any thread] */
    static bool isWarpPad (int pad) noexcept { return pad >= 0 && pad <= 3; }
    bool swapPads (int stage, int a, int b);
    bool copyPad (int stage, int a, int b);
    bool padSwapChangesCurve (int stage, int a, int b);

    // Instance controls: the live path through the stage layer's live control table when the
    // control runs live, else the curve path with a commit; the grain and latch seed rules.
    float algoControlValue (int stage, int layer, const char* algoId, int control);
    float instanceValue (int stage, int layer, std::uint32_t uid, int control) const;
    bool setAlgoControl (int stage, int layer, const char* algoId, int control, float value);
    bool setInstanceControl (int stage, int layer, std::uint32_t uid, int control, float value);
    /** [message thread; audio thread in mode 2] Whether a move of the control goes through the live
        table rather than a re-bake; reads only atomics. */
    bool controlRunsLive (const algo::AlgoDesc& desc, int control) const noexcept;
    /** [any thread] Blend code of a control: group in the high byte, mode in the low byte. */
    static std::uint16_t controlBlendCode (const algo::AlgoDesc& desc, int control) noexcept;
    /** Finds the grain descriptor (the processor's constructor, once the registry is set up). */
    void findGrainDescriptor();
    /** [any thread] The grain descriptor, whose seed is re-rolled when its first control drops to 0. */
    const algo::AlgoDesc* grainDescriptor() const noexcept { return grainDesc; }
    /** The random source of those re-rolls (tests seed it). */
    juce::Random& padRandom() noexcept { return rerollRandom; }

    // The live control tables: per stage layer the table through which controls move without a
    // re-bake, rebuilt here under its sequence counter and read by the engine synchronisation.
    /** [any thread] The op slot of the curve that live slot n of the stage layer carries; -1 none. */
    int liveSlotIndex (int stage, int layer, const model::CurveModel& curve, int n) const noexcept;
    /** Rebuilds the stage's live tables from its chains, keeping the values of the uids that stay
        when asked (and those a host lane holds). */
    void remapStageLanes (int stage, bool keepValues);
    /** [message thread; audio thread in mode 2] Glides the live values into the curve's op slots;
        neither locks nor allocates. */
    bool applyLiveControls (int stage, int layer, model::CurveModel& curve, float d, bool& steppedChange,
                            bool seedGlide) noexcept;
    // The pads' part of the state tree (pads/PadSystemLaneState.cpp): the unbound lanes' values in
    // a "LANEVALS" child, every lane's "PARAM" on a load and the bound controls' settled values.
    /** Writes into a copy of the layer's curve the values its pad-bound controls head for: a host
        lane write that no poll has applied yet, or a live control's value in the live table. */
    void settleLaneControls (int stage, int layer, model::CurveModel& copy) const;
    bool hasLaneControlsToSettle (int stage, int layer) const noexcept;
    /** [message thread] Writes into a copy of the layer's curve the live table's values of the lane
        controls its ops carry: what an edit set them to, which the curve may still be gliding
        towards. True when any differed from the copy's own. */
    bool carryLiveControls (int stage, int layer, model::CurveModel& copy) const;
    /** [message thread] Whether the live table holds a lane control value the curve does not. */
    bool hasLiveControlsToCarry (int stage, int layer, const model::CurveModel& curve) const;
    /** The "LANEVALS" tree: a "LANE" {"id", "value"} per unbound pad lane away from its default
        (no children when there is none); invalid while the lanes are not bound. */
    juce::ValueTree writeLaneValues() const;
    /** The lane values a state root's "LANEVALS" child holds (every other lane at its default),
        indexed stage x 80 + lane; nothing when there is no such child or it is malformed. */
    std::optional<std::vector<float>> readLaneValues (const juce::ValueTree& root) const;
    /** Appends to a loaded "PARAMS" tree a "PARAM" for every pad lane: its saved value, or without
        saved values the one it holds now. */
    void appendLaneParameters (juce::ValueTree& state, const std::optional<std::vector<float>>& saved);
    /** After a load: every bound lane takes its loaded control's value, and the polls take no
        lane value as a move. */
    void showLoadedControlsInLanes();

    /** [any thread] The stage layer's live control table. */
    LiveControlTable& liveControlTable (int stage, int layer) noexcept
    {
        return padStages[(size_t) stage].live[(size_t) layer];
    }

private:
    pool::SlotPool& segmentPool() const noexcept;
    template <typename Visit>
    void forEachLaneControlToSettle (int stage, int layer, const model::CurveModel& curve, Visit&& visit) const;
    template <typename Visit>
    void forEachLiveControlToCarry (int stage, int layer, const model::CurveModel& curve, Visit&& visit) const;
    /** [any thread] The control names a neutral value of its own. */
    static bool hasExplicitNeutral (const algo::AlgoParam& control) noexcept;
    /** [any thread] The latch's next seed after `seed`. */
    static std::uint32_t latchStep (float seed) noexcept;
    /** [any thread] Whether the descriptor runs the latch's value kernel. */
    static bool isLatch (const algo::AlgoDesc& desc) noexcept;

    /** Which op slot of a curve each live slot of a stage layer's table glides, and its controls'
        blend codes: worked out again only when something it follows from changed (the table's
        uids, descriptors and first flags, the curve's chain and its op slot uids), not on every
        step. A chain never changes once made; its address is kept with the curve's chain id, the
        address of its ops and their count, so that a new chain made where a freed one was is not
        taken for it. One per stage layer and side, each used by one thread only: the rendering
        thread's and the others'. */
    struct ResolvedLiveSlots
    {
        static constexpr int slotCount = LiveControlTable::slotCount;

        bool valid = false;
        // The slots last read from the table; the ones after it are noted empty.
        int slotsWalked = 0;
        std::array<std::uint32_t, slotCount> uids{};
        std::array<const algo::AlgoDesc*, slotCount> descs{};
        std::array<bool, slotCount> first{};
        const void* chain = nullptr;
        const void* ops = nullptr;
        std::size_t opCount = 0;
        std::uint64_t chainId = 0;
        std::int32_t opSlotCount = -1;
        std::array<std::uint32_t, model::CurveModel::maxOpSlots> slotUids{};

        std::array<std::int16_t, slotCount> curveSlot{};
        std::array<std::array<std::uint16_t, 8>, slotCount> codes{};

        /** [any thread] The curve's chain and op slot uids are the ones last resolved against. */
        bool sameCurve (const model::CurveModel& c) const noexcept;
        /** [any thread] Notes the curve's chain and op slot uids; works out every slot again. */
        void resolve (const model::CurveModel& c) noexcept;
    };

    using LiveValues = std::array<std::array<float, 8>, LiveControlTable::slotCount>;
    /** [message thread; audio thread in mode 2] Copies the values of the live slots the curve carries
        and brings the resolution up to date; the slots in use, or -1 when the table was rebuilt
        meanwhile (the curve then keeps last step's values). sequence receives the table's
        sequence value the copy was made under. */
    static int readLiveValues (const LiveControlTable& table, ResolvedLiveSlots& resolved,
                               const model::CurveModel& curve, LiveValues& values, std::uint32_t& sequence) noexcept;

    /** What the rendering thread's last glide of a stage layer read when it changed nothing and no
        motion replayed on the stage: the glide factor, the table's sequence and its count of value
        writes, and a hash of the curve's chain and op slots. A glide of the same inputs changes
        nothing again, so the next one is skipped until one of them moves; a settled stage then
        costs a hash instead of a pass over every control of its chain. Audio thread only. */
    struct SettledLiveGlide
    {
        bool valid = false;
        const model::CurveModel* curve = nullptr;
        std::uint32_t sequence = 0;
        std::uint32_t factorBits = 0;
        std::uint32_t valueWrites = 0;
        std::uint64_t curveHash = 0;
    };
    /** [any thread] Hash of what the glide reads of the curve: its chain's identity and every op slot. */
    static std::uint64_t liveCurveHash (const model::CurveModel& curve) noexcept;
    /** [message thread; audio thread in mode 2] The latch's seed: a glide steps it on when the latch
        lets go, a live value the seed reaches within a few steps is taken; either clears the two
        slots after the controls. */
    bool seedLatch (int stage, int layer, int n, model::CurveModel& curve, int h, int count, float latchBefore,
                    std::array<float, 8>& live, bool seedGlide) noexcept;

    struct PadGesture
    {
        int stage = -1;
        std::uint8_t side = 0;
        padlane::LaneParam* parameter = nullptr;
    };

    PadSystemServices& services;
    ShaperAudioProcessor& processor;
    HandOnLanes hands;
    std::array<StagePadLanes, numStages> padStages;
    std::array<std::array<PadLaneListener, padlane::lanesPerStage>, numStages> padLaneListeners;
    std::vector<PadGesture> padGestures;
    std::atomic<std::uint8_t> padLanesActive{ 0 };
    std::atomic<std::uint8_t> endingGesture{ 0 };
    std::atomic<std::uint8_t> laneNamesChanged{ 0 };
    std::atomic<std::int32_t> laneWriteBacks{ 0 };
    int gesturesBegun = 0;
    std::array<LaneBinding, laneBindingCount> laneBindings;
    std::atomic<bool> segLaneNamesStale{ false };
    const algo::AlgoDesc* grainDesc = nullptr;
    juce::Random rerollRandom;
    std::array<std::array<std::array<ResolvedLiveSlots, 2>, 2>, numStages> resolvedLive;
    std::array<std::array<SettledLiveGlide, 2>, numStages> settledLive;
};

} // namespace shaper
