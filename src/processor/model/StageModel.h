#pragma once

#include "curve/CurveModel.h"
#include "params/SlotPool.h"
#include "processor/ChangeFlags.h"
#include "processor/CurveEditState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;

/** Where the model side's half of the engine model synchronisation runs: once at construction
    (full, no glides), from the tick on the message thread, or offline inside the engine step's model
    work on the rendering thread. */
enum class ModelSyncPass
{
    construction,
    tick,
    offline
};

/** Which of a stage curve's two shape amounts a setter changes. */
enum class CurveShapeAmount
{
    symmetry,
    collapse
};

// What the stage model asks of the processor beyond its public side: the cached parameter values
// and addresses the curve commits, the shape setters, the lane sync and the model synchronisation
// read, the rendered-block counter, the change flags a commit or a glide raises, the undo step of a
// no-glide mark and which thread is calling. The processor implements it.
class StageModelServices
{
public:
    virtual ~StageModelServices() = default;

    /** A stage's raw Curve Split ("chanInd") value, 0 without the parameter. */
    virtual float curveSplitValue (int stage) const noexcept = 0;
    /** The smoothing time in seconds as its parameter and sync choice give it (not clamped). */
    virtual float curveSmoothingSeconds() const noexcept = 0;
    /** The stage's "nodeCount" (layer A) or "nodeCountB" (layer B) parameter; may be null. */
    virtual juce::RangedAudioParameter* nodeCountParameter (int stage, int layer) const noexcept = 0;
    /** The stage has an "overSlope" parameter. */
    virtual bool hasOverSlope (int stage) const noexcept = 0;
    /** A curve changed: both sides' engine model synchronisation must run. */
    virtual void curvesChanged() noexcept = 0;
    /** The calling thread is the message thread, as the processor's thread roles tell it. */
    virtual bool onMessageThread() const noexcept = 0;
    /** The stage's "symWarp" or "qcCollapse" raw value (percent); null without the parameter. */
    virtual const std::atomic<float>* shapeAmountValue (int stage, CurveShapeAmount which) const noexcept = 0;
    /** [any thread] The grid position of the stage sits on a whole cell (column and flipped row
        both whole); false without the grid parameters. */
    virtual bool onWholeCell (int stage) const noexcept = 0;
    /** [any thread] A cached parameter address read so that nothing non-finite comes back: absent
        for a null address, the parameter's default for a non-finite value. */
    virtual float readFinite (const std::atomic<float>* address, float absent) const noexcept = 0;
    /** [any thread] The column's band count (1..3) as its "bands" parameter gives it. */
    virtual int columnBandCount (int column) const noexcept = 0;
    /** [any thread] Asks for the side's next engine model synchronisation. */
    virtual void requestSync (ChangeFlag flag) noexcept = 0;
    /** [any thread] The rendered-block counter the block stamps are taken from (relaxed). */
    virtual std::uint32_t audioBlockCount() const noexcept = 0;
    /** Takes the undo baseline unless one is open. */
    virtual void beginUndoStep() = 0;
    /** Records the changes since the baseline as the undo step of that name. */
    virtual void commitUndoStep (const juce::String& name) = 0;
};

// The model half of the stages: the curve edits (commits, node and segment drags, the host lanes of
// node counts, nodes and segments, over-slope, the links between layer-A and layer-B nodes) with
// their bookkeeping (`CurveEditState`), the lane sync (the host lanes of the "node" and "seg" pools
// back into the curves), the pad routings as the state carries them, the no-glide marks, the
// symmetry and collapse amounts and the model side's half of the engine model synchronisation.
// Owned by ShaperAudioProcessor (one per instance, made with
// it) and reached as `model()`. Message thread; inside the offline engine step also the rendering
// thread, where the edit lock holds nothing. No function here asks which thread it is on, except
// `markStageUserEdited`, whose guard refuses a call off the message thread (it marks only
// message-thread edits).
// The edit lock stays the processor's (`ShaperAudioProcessor::EditLock`); the model takes it
// through the processor it was made with, as it reaches the stage records, the curve publication,
// the frame grid, the morph engine, the pads, the slot pools, the links and the motion recorder
// (all on the processor's public side). The rest it reaches through `StageModelServices`.
// The no-glide marks are atomics, read by the audio side per block; the shape setters' and
// `glideStageSymmetry`'s mode 2 and the lane sync's audio entries (`syncAudioNodeLanes`,
// `syncAudioSegmentLanes`, `shouldApplyLanes` on the engine side) are the audio side's half of the
// model synchronisation (they write only the audio models and rebake marks).
class StageModel
{
public:
    StageModel (StageModelServices& services, ShaperAudioProcessor& processor);

    StageModel (const StageModel&) = delete;
    StageModel& operator= (const StageModel&) = delete;

    /** The curve edits' per-processor and per-stage bookkeeping (also read and written by the model
        synchronisation, the lanes, the motion capture, the frame grid and the state). */
    CurveEditState& edits() noexcept { return curveEdits; }
    const CurveEditState& edits() const noexcept { return curveEdits; }

    /** Couples the layers, pushes the curve's host lanes, marks and publishes the change and asks
        for an engine model synchronisation. glideSeconds -1 for none. */
    void commitCurveEdit (int stage, int layer, float glideSeconds);
    /** For each linked node of source, the first node of target with its link id takes its fields
        (keeping its uid); true when target changed. */
    static bool mirrorLinkedNodes (const model::CurveModel& source, model::CurveModel& target);
    void markStageUserEdited (int stage);
    /** layer 0, 1 or negative for both. */
    void captureChainOpValues (int stage, int layer);
    void bindNodeSlot (int stage, int nodeIndex, int layer);
    void unbindNodeSlot (int stage, int nodeIndex, int layer);
    void bindSegmentLanes (int stage, int nodeIndex, int layer);
    void endSegmentGestures();
    void beginNodeDrag();
    int endNodeDrag();
    /** mode 1 incremental, anything else forced. */
    void pushNodeCounts (int stage, int mode);
    void pushNodeCountsAllStages();
    void pushNodeLanes (int stage, int mode);
    void pushOverSlope (int stage);
    void setOverSlopeManual (int stage, bool manual);
    void setNodeLayerLink (int stage, int nodeIndex, bool link, int layer);
    void removeLinkedPartnerNode (int stage, int layer, int nodeIndex);
    /** The curve a layer's edits go to: the stage's ghost while the grid sits on it, else the layer. */
    model::CurveModel& curveForEdit (int stage, int layer);
    /** Some stage's Curve Split ("chanInd") is above 0. */
    bool anyStageUsesChanInd() const noexcept;

    /** [any thread] The host touched the slot's lanes within the last rendered blocks (a host lane
        holds it). */
    bool hostHoldsSlot (const pool::SlotPool& slotPool, int slot) const noexcept;
    /** [any thread] A stamp of the rendered-block counter is recent: its flag is set and fewer than
        ceil (2 rate / block size) blocks have rendered since (about two seconds). */
    bool stampIsRecent (bool flag, std::uint32_t stamp) const noexcept;
    /** [any thread] The slot's touch stamp is recent. */
    bool slotStampIsRecent (const pool::SlotPool& slotPool, int slot) const noexcept;

    // The lane sync: the host lanes of the "node" and "seg" pools applied to the claimed nodes and
    // segments, run by the engine model synchronisation. Its steps come in two halves: the message
    // half (modes 0 and 1) works on the edit targets and brings the pools' last-value tables up to
    // date; the audio half (mode 2, the audio thread, or the rendering thread offline) works on the
    // audio side's curve copies, raises their rebake requests and replays recorded motions.

    /** [message thread] Node lanes into the stage's edit targets (layer B when layers are split,
        then the linked nodes mirrored; with mayEdit a mirror pushes the node counts). */
    bool syncStageNodeLanes (int stage, bool mayEdit, std::uint32_t& changeMask);
    /** [audio thread] Node lanes into the stage's audio models. */
    bool syncAudioNodeLanes (int stage, std::uint32_t& changeMask) noexcept;
    /** [message thread] Segment lanes into the stage's edit targets. */
    bool syncStageSegmentLanes (int stage, std::uint32_t& changeMask);
    /** [audio thread] Segment lanes into the stage's audio models. */
    bool syncAudioSegmentLanes (int stage, std::uint32_t& changeMask) noexcept;
    /** Lanes may act on the stage's layer A. engineSide false: the message half (the grid sits on
        the ghost or a whole cell, or the stage has no saved frame); true: the audio half, on the
        audio thread (the stage plays its exact curve). */
    bool shouldApplyLanes (int stage, bool engineSide) const noexcept;
    /** Node lanes into a curve; moved is set when a node field changed. With updateLastValues the
        message side's entry (message thread: it writes the node pool's last-value table and the
        last pushed count); without it, it writes only the curve it is handed, which lets the audio
        half run it on the audio models. replayMotions: the audio half's pass, where a node with a
        recorded motion in flight follows the motion instead of its lanes; the message side never
        reads the audio side's motions. */
    bool applyNodeLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues, bool onlyHostHeld,
                         bool& moved, bool replayMotions = false);
    /** Segment lanes into a curve; gate is passed on to the pad-axis application, which applyPadAxes
        allows (message thread only). Threads as `applyNodeLanes`. */
    bool applySegmentLanes (int stage, int layer, model::CurveModel& curve, bool updateLastValues, bool onlyHostHeld,
                            bool gate, bool applyPadAxes, bool replayMotions = false);
    /** [any thread] The pool's slots that claim nodes of the curve's stage layer (with onlyHostHeld
        only host-held ones; with needSegment only nodes with a segment to their right), in node
        order (equal indices keep slot order); their count. */
    int collectClaims (const pool::SlotPool& slotPool, int stage, int layer, const model::CurveModel& curve,
                       bool onlyHostHeld, bool needSegment, std::array<int, pool::maxSlots>& slots) const noexcept;
    /** A Fold Shape lane value wrapped into a fold ring of that many shapes (at least 1). */
    static float foldShapeInRing (float value, int ringSize) noexcept;

    /** [message thread] The pad routings as the state carries them ("SLOTS"); invalid until set. */
    const juce::ValueTree& slotRoutingTree() const noexcept { return slotRoutings; }
    /** [message thread] Replaces the pad routings (the tree is kept, not copied). */
    void setSlotRoutingTree (juce::ValueTree tree) { slotRoutings = std::move (tree); }

    /** A segment's ten lane values (Ctrl X and Ctrl Y: NaN without a pad axis). */
    static std::array<float, pool::segmentLaneCount> segmentLaneValues (const model::CurveNode& node) noexcept;
    /** A node's values in the node pool's lane order (x, y, smooth, hardness, tilt, bypass, skew,
        squeeze), positions mapped onto 0..1. */
    static std::array<float, pool::nodeLaneCount> nodeLaneValues (const model::CurveNode& node) noexcept;

    const MotionPoint& getLastMotion() const noexcept { return curveEdits.lastMotion; }
    int getMotionCount() const noexcept { return curveEdits.motionCount; }
    const std::vector<NodeBinding>& getNodeBindings() const noexcept { return curveEdits.bindings; }
    const StageEditState& stageEditState (int stage) const noexcept { return curveEdits.stages[(size_t) stage]; }
    StageEditState& stageEditState (int stage) noexcept { return curveEdits.stages[(size_t) stage]; }
    /** [any thread] Curve Split changed, for the model side (0) or the audio side (1). */
    bool isCurveSplitChanged (int side) const noexcept { return curveEdits.curveSplitChanged[(size_t) side].load(); }
    /** The level histogram of the selected stage (the audio thread writes it; relaxed atomics). */
    LevelMeters& getLevelMeters() noexcept { return curveEdits.levels; }

    // No-glide marks: per stage the parameters that change at once instead of gliding, one
    // NoGlideBit each (engine/NoGlideBit.h), named in identifiers by the bit's suffix.
    /** False for an identifier that is no mark. */
    bool setNoGlide (const juce::String& parameterId, bool on);
    void setNoGlideMask (int stage, std::uint8_t mask);
    static bool parseNoGlideId (const juce::String& parameterId, int& stage, int& bit);
    /** [any thread] */
    std::uint8_t noGlideMask (int stage) const noexcept { return noGlideBits[(size_t) stage].load(); }
    /** [any thread] */
    bool isAnyNoGlide() const noexcept { return anyNoGlide.load(); }
    static bool canDisableGlide (const juce::String& parameterId);
    bool isGlideDisabled (const juce::String& parameterId) const;
    /** The no-glide mark as the step "No glide"; false when not a mark or already as wanted. */
    bool setNoGlideWithUndo (const juce::String& parameterId, bool on);

    // The model side's half of the engine model synchronisation (model/StageModelSync.cpp): the one
    // step that brings the model's stage curves in line with Curve Split, symmetry warp, band
    // inheritance, slot lanes and glides. The tick runs it, as does the engine step's offline model
    // work; the audio side's half, the curve steps both share and the hand-back between them are the
    // curve bridge's (`syncAudioSide`, `syncModelCurves`, `prepareAudioSplit`, `handBackAudioResults`,
    // `adoptAudioResults`).

    /** [message thread; offline the rendering thread] The model side's half; true when it changed
        a curve. */
    bool syncModelSide (float timeStepSeconds, float glideHintSeconds, ModelSyncPass pass = ModelSyncPass::tick);
    /** [message thread; offline the rendering thread] The model side's half without a glide hint,
        then (except in the offline pass, which must not allocate) layer B's frame copies the
        offline adoption asked for; the tick makes those in both modes. */
    void syncEngineModel (float timeStepSeconds, ModelSyncPass pass);
    /** [message thread, construction] The full synchronisation, then the audio side reseeded. */
    void engineModelSyncOnce();
    /** [message thread; offline the rendering thread] Whether each stage plays its own curve. */
    void updateStageFlags() noexcept;
    /** [message thread] Starts layer B once per Curve Split switch-on; true when it seeded B from A. */
    bool initSplitLayer (int stage);
    /** [message thread] Gives layer B the copy of layer A's frames the offline adoption asked for. */
    void copyFramesToLayerB();
    /** [message thread in modes 0 and 1, the audio thread in mode 2] One glide step of the stage's
        symmetry warp and quadrant collapse toward their parameters; true when an amount moved. */
    bool glideStageSymmetry (int stage, int mode, float factor, bool& stillGliding);
    /** [any thread] The stage's Curve Split ("chanInd") is above 0. */
    bool curveSplitOn (int stage) const noexcept;
    /** [any thread] The stage's "chanInd" clamped to 0..1 (0 when not finite or absent). */
    float stageChanInd (int stage) const noexcept;
    /** [any thread] The stage's symmetry warp is below 100 %. */
    bool symmetryBelowFull (int stage) const noexcept;
    /** [any thread] The grid position of the stage sits on a whole cell (column and flipped row
        both whole); false without the grid parameters. */
    bool onWholeCell (int stage) const noexcept { return services.onWholeCell (stage); }

    // Symmetry and quadrant collapse (mode 0 marks every stage's curves, 1 the grid stages' layer A,
    // 2 sets the audio models and asks for their rebake).
    void setSymWarp (int stage, float amount, int mode);
    void setQcCollapse (int stage, float amount, int mode);
    /** Every stage's amounts from its parameters (mode 0). */
    void pushSymWarpAndCollapse();
    void syncStageSymWarp (int stage);
    /** The model side's next synchronisation takes the amounts at once. */
    void invalidateStageSymmetry() noexcept;

private:
    void pushNodeSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental, bool nodeMotion);
    void pushSegmentSlotLanes (int stage, int layer, const model::CurveModel& curve, bool incremental);
    void pushLane (pool::SlotPool& slotPool, int slot, int lane, float value, bool incremental);
    bool addNodeBinding (int stage, int layer, int node, std::uint32_t uid, int partnerLayer, int partnerNode);
    // setSymWarp and setQcCollapse: the same steps on their two fields.
    void setCurveShapeAmount (int stage, float amount, int mode, CurveShapeAmount which);
    // A lane change of the stage's layer A on the message side: the ghost capture and revision.
    void noteLaneEdit (int stage);

    StageModelServices& services;
    ShaperAudioProcessor& processor;
    CurveEditState curveEdits;
    std::atomic<bool> anyNoGlide{ false };
    std::array<std::atomic<std::uint8_t>, numStages> noGlideBits{};
    juce::ValueTree slotRoutings;
};

} // namespace shaper
