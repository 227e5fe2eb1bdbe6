#pragma once

#include "curve/CurveModel.h"
#include "params/SlotPool.h"
#include "processor/CurveEditState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace shaper
{

class ShaperAudioProcessor;

/** Which of a stage curve's two shape amounts a setter changes. */
enum class CurveShapeAmount
{
    symmetry,
    collapse
};

// What the stage model asks of the processor beyond its public side: the cached parameter values
// and addresses the curve commits and the shape setters read, the change flags a commit raises,
// the undo step of a no-glide mark and which thread is calling. The processor implements it.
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
    /** Takes the undo baseline unless one is open. */
    virtual void beginUndoStep() = 0;
    /** Records the changes since the baseline as the undo step of that name. */
    virtual void commitUndoStep (const juce::String& name) = 0;
};

// The model half of the stages: the curve edits (commits, node and segment drags, the host lanes of
// node counts, nodes and segments, over-slope, the links between layer-A and layer-B nodes) with
// their bookkeeping (`CurveEditState`), the no-glide marks and the symmetry and collapse amounts.
// Owned by ShaperAudioProcessor (one per instance, made with
// it) and reached as `model()`. Message thread; inside the offline engine step also the rendering
// thread, where the edit lock holds nothing. No function here asks which thread it is on, except
// `markStageUserEdited`, which marks only message-thread edits (the offline path's hand-over).
// The edit lock stays the processor's (`ShaperAudioProcessor::EditLock`); the model takes it
// through the processor it was made with, as it reaches the stage records, the curve publication,
// the frame grid, the morph engine, the pads, the slot pools, the links and the motion recorder
// (all on the processor's public side). The rest it reaches through `StageModelServices`.
// The no-glide marks are atomics, read by the audio side per block; the shape setters' mode 2 is the
// audio side's half of the model synchronisation (it writes only the audio models and rebake marks).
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
    bool layersSplit() const noexcept;

    /** The host touched the slot's lanes within the last rendered blocks (a host lane holds it). */
    bool hostHoldsSlot (const pool::SlotPool& slotPool, int slot) const noexcept;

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

    // No-glide marks: per stage the parameters that change at once instead of gliding (bits 0-5:
    // "drive", "outGain", "chanAng", "chanSep", "symWarp", "qcCollapse").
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

    StageModelServices& services;
    ShaperAudioProcessor& processor;
    CurveEditState curveEdits;
    std::atomic<bool> anyNoGlide{ false };
    std::array<std::atomic<std::uint8_t>, numStages> noGlideBits{};
};

} // namespace shaper
