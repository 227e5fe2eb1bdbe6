/*
 * Adapts the processor to fourteen narrow interfaces, so that a subsystem can call back into it
 * without seeing the whole class. An adapter holds nothing but a reference to the processor; its
 * inline answers forward to the processor's own members, such as the edit gate, the change flags,
 * the render engine or the grid topology. As nested classes the adapters may reach private
 * members. Services makes one of each and converts to the interface a subsystem's constructor asks
 * for. Calls arrive on both the message and the audio thread, so state shared between them is read
 * through atomics, masks and flags.
 */
#pragma once

// What each subsystem asks of the processor, one class per subsystem. Each holds the processor
// and answers only its interface; included by the processor's own .cpp files, never by others.

#include "processor/ShaperAudioProcessor.h"

namespace shaper
{

// What the motion capture asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::MotionCaptureServices final : public MotionServices
{
public:
    // Binds the reference and calls nothing on the processor, which lets the adapter be made while
    // the processor is still under construction. Calls through it have to wait until the members
    // they reach exist.
    explicit MotionCaptureServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool onRenderingThread() const noexcept override;
    // Reads the processor's atomic copy of the offline mode, so the question can be asked from any
    // thread. EngineServices::renderingOffline asks the framework's own isNonRealtime() instead.
    bool renderingOffline() const noexcept override { return processor.nonRealtime.load(); }
    void motionPointRecorded (const MotionPoint& point) override;
    std::uint32_t liveSlotUid (int stage, int layer, int liveSlot) const noexcept override;
    int liveSlotOf (int stage, int layer, std::uint32_t uid) const noexcept override;
    float instanceValue (int stage, int layer, std::uint32_t uid, int control) override;
    int handOnCount (int stage, int side) const noexcept override;
    const pool::SlotPool& nodePool() const noexcept override;
    std::uint32_t audioChainRevision (int stage, int layer) const noexcept override;
    // This is the rate the framework holds for the processor. It is 0 until a rate has been set,
    // so a caller that divides by it must allow for that.
    double blockSampleRate() const noexcept override { return processor.getSampleRate(); }
    void motionBlockConsumed (std::uint16_t engineSync, bool eqRefresh, bool pendingSync) noexcept override;

private:
    // A reference cannot be pointed at another object and makes the class non-assignable, so an
    // adapter answers for one processor all its life. It owns nothing: the processor must outlive
    // it.
    ShaperAudioProcessor& processor;
};

// What the EQ-node model asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::EqServices final : public EqNodeServices
{
public:
    explicit EqServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    // The noexcept on this and the other marked overrides is binding: an exception that leaves
    // such a body ends the whole process. Work that may allocate or throw belongs behind the
    // unmarked ones, such as ensureLookaheadRings.
    void eqChanged() noexcept override;
    StageEqEngines& stageEqEngines() noexcept override;
    void requestClaims (int stage) noexcept override;
    std::uint32_t takeClaimRequests() noexcept override;
    void ensureLookaheadRings() override;
    bool onMessageThread() const noexcept override;
    bool audioIsRunning() override;
    void markStageUserEdited (int stage) override;
    int filledMorphCells() const noexcept override;
    void recordMotion (int side, int node, int field, float oldValue, float newValue) override;
    bool linksActive() const noexcept override;
    void propagateEdit (int side, int node, int field, float value) override;
    // Takes the same arguments as propagateEdit but is noexcept, so the host route must deal with
    // any failure inside its own body.
    void propagateHostValue (int side, int node, int field, float value) noexcept override;

private:
    ShaperAudioProcessor& processor;
};

// What the slot pools ask of this processor; the pools reach nothing else of it.
class ShaperAudioProcessor::PoolServices final : public SlotPoolServices
{
public:
    explicit PoolServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    void eqLaneChanged() noexcept override;
    void curveLaneChanged() noexcept override;
    void claimedLaneEdited (int stage) override;
    void hostEqValue (int side, int node, int field, float value) noexcept override;
    model::CurveModel& claimedCurve (int stage, int layer) override;
    bool curveHasNode (int stage, int layer, std::uint32_t uid) override;
    float eqNodeValue (int side, int node, int field) override;
    // The result is a fixed-size array returned by value, so handing it back needs no heap memory.
    // Its length is the pool's compile-time lane count, which the interface and this override have
    // to share.
    std::array<float, pool::nodeLaneCount> nodeSlotValues (const model::CurveNode& node) override;
    std::array<float, pool::segmentLaneCount> segmentSlotValues (int slot, int stage, int layer,
                                                                 const model::CurveModel& curve, int index) override;
    juce::String boundLaneName (int key, int lane, const juce::String& defaultName) override;
    void parameterInfoChanged() override;

private:
    ShaperAudioProcessor& processor;
};

// What the history asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::UndoServices final : public HistoryServices
{
public:
    explicit UndoServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    // The work comes in as a function, so the history has no unlock call of its own to forget. The
    // bridge, link and grid adapters offer separate take and release calls instead.
    void withEditLock (const std::function<void()>& work) override;
    // The decltype follows the snapshot's own field: if the type of CurveSnapshot::sources
    // changes, this signature and readSnapshotModel change with it.
    void writeSnapshotModel (juce::ValueTree& tree, decltype (CurveSnapshot::sources)& sources) override;
    void readSnapshotModel (const juce::ValueTree& tree, const juce::ValueTree& poolsState,
                            const decltype (CurveSnapshot::sources)& sources) override;
    // One 32-bit word can tell apart at most 32 cells; applyCellMask takes a mask of the same
    // width.
    std::uint32_t createdCellMask() const override;
    void applyCellMask (std::uint32_t mask) override;
    juce::ValueTree writeSlotPools() override;
    juce::AudioProcessorValueTreeState& parameterTree() override;
    void captureWholeState (juce::MemoryBlock& out) override;
    // The bytes are passed as a bare pointer and size, so the caller keeps the memory alive for
    // the length of the call.
    bool applyStateTree (const void* bytes, std::size_t size, int mode) override;
    void markModelReplaced() override;
    juce::AudioProcessorEditor* activeEditor() override;
    void noteMovedSends (std::uint64_t sendBits) override;

private:
    ShaperAudioProcessor& processor;
};

// What the morph cells ask of this processor; they reach nothing else of it.
class ShaperAudioProcessor::MorphCellServices final : public MorphServices
{
public:
    explicit MorphCellServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    void checkPublicationGuarded() noexcept override;
    bool renderingIdle() const noexcept override;
    bool onRenderingThread() const noexcept override;
    void prepareCellsForAudioBlend() override;
    bool renderingOffline() const noexcept override { return processor.nonRealtime.load(); }
    void holdMorphedValue (int index, float plainValue) noexcept override;
    void releaseMorphedValue (int index) noexcept override;
    void requestModelAndAudioSync() noexcept override;
    // Goes through the render engine on each call instead of keeping a pointer to the EQ engines,
    // so the render engine has to exist before the morph cells first call this.
    void markEqDirty() noexcept override { processor.renderEngine.stageEqEngines().markEqDirty(); }
    void requestStageEqEngine (int side) noexcept override
    {
        processor.renderEngine.stageEqEngines().requestStageEqEngine (side);
    }
    void noteMovedSends (std::uint64_t sendBits) noexcept override;
    void fadeInStages (std::uint32_t stageBits) noexcept override;
    void requestBandFade (int column) noexcept override;

private:
    ShaperAudioProcessor& processor;
};

// What the stage model asks of this processor beyond its public side.
class ShaperAudioProcessor::ModelServices final : public StageModelServices
{
public:
    explicit ModelServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    float curveSplitValue (int stage) const noexcept override;
    float curveSmoothingSeconds() const noexcept override;
    juce::RangedAudioParameter* nodeCountParameter (int stage, int layer) const noexcept override;
    bool hasOverSlope (int stage) const noexcept override;
    void curvesChanged() noexcept override;
    bool onMessageThread() const noexcept override { return processor.onMessageThread(); }
    const std::atomic<float>* shapeAmountValue (int stage, CurveShapeAmount which) const noexcept override;
    bool onWholeCell (int stage) const noexcept override;
    // The fallback travels with the address, so the decision when to use it lies in
    // processor.read, which FrameServices::parameterValue shares.
    float readFinite (const std::atomic<float>* address, float absent) const noexcept override
    {
        return processor.read (address, absent);
    }
    int columnBandCount (int column) const noexcept override;
    // Sets just the flag the caller names. The grid and pad adapters' requestModelAndAudioSync
    // sets modelSync and audioSync together.
    void requestSync (ChangeFlag flag) noexcept override { processor.changeFlags.set (flag); }
    // The relaxed load gives the count and nothing more: seeing a new number does not prove that
    // other data written by that block is visible yet. The count is unsigned and can wrap, so
    // compare by difference: 2 minus 4294967295 gives 3 blocks.
    std::uint32_t audioBlockCount() const noexcept override
    {
        return processor.audioBlockCounter.load (std::memory_order_relaxed);
    }
    void beginUndoStep() override;
    void commitUndoStep (const juce::String& name) override;

private:
    ShaperAudioProcessor& processor;
};

// What the curve bridge asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::BridgeServices final : public CurveBridgeServices
{
public:
    explicit BridgeServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool markRenderingThread() noexcept override;
    void forgetRenderingThread() noexcept override;
    float stageChanInd (int stage) const noexcept override { return processor.stageModel.stageChanInd (stage); }
    bool layerBInUse (int stage) const noexcept override { return processor.renderEngine.layerBInUse (stage); }
    bool tickGridOn() const noexcept override { return processor.processorParameters.isTickGridOn(); }
    void runOfflineModelStep() override;
    void runEngineStepAudioWork() noexcept override;
    // The result of lock() is handed on unread and no guard object ties the two calls together, so
    // the bridge itself has to match releaseEditLock to takeEditLock, early returns included.
    bool takeEditLock() override { return processor.modelEditGate.lock(); }
    void releaseEditLock() override { processor.modelEditGate.unlock(); }
    // Compares the caller with the identity that EngineServices::beginRendering stores. As
    // endRendering puts noThread back, the same thread no longer counts as the rendering one once
    // its block has ended.
    bool onRenderingThread() const noexcept override { return currentThreadIdentity() == processor.audioThreadId(); }
    void publishStageFrames (int stage) override { processor.frames().publishStageFrames (stage); }
    void takeOverMorphCells() noexcept override;
    bool morphBlendingActive() const noexcept override { return processor.morph().morphBlendingActive(); }
    bool morphBlendLive() const noexcept override { return processor.morph().morphBlendLive(); }
    void flushLiveBakeOnChainChange (int stage, int layer, const model::CurveModel& copy) noexcept override
    {
        processor.liveCurves().flushLiveBakeOnChainChange (stage, layer, copy);
    }
    bool gridBlend (int stage) noexcept override { return processor.frames().gridBlend (stage); }
    void gridRebake (int stage, bool rebuild, float glideSeconds) noexcept override
    {
        processor.frames().gridRebake (stage, rebuild, glideSeconds);
    }
    // The caller supplies the array, sized for pool::maxSlots entries, so the uids come back
    // without a heap allocation.
    int laneDrivenUids (int stage, int layer, const model::CurveModel& curve, bool segments,
                        std::array<std::uint32_t, pool::maxSlots>& uids) const noexcept override;
    void
    markLaneBoundControls (int stage, int layer, const model::CurveModel& curve,
                           std::array<std::uint32_t, model::CurveModel::maxOpSlots>& masks) const noexcept override;
    // Writes kept nodes into target and reports through settled, an array of motionSlots entries
    // owned by the caller; audioModel is const and stays as it was.
    int keepMotionNodes (int stage, int layer, const model::CurveModel& audioModel, model::CurveModel& target,
                         std::array<std::uint32_t, motionSlots>& settled) noexcept override;
    CurveEditState& curveEdits() noexcept override { return processor.stageModel.edits(); }
    bool layersSplit() const noexcept override { return processor.stageModel.anyStageUsesChanInd(); }
    bool curveSplitOn (int stage) const noexcept override { return processor.stageModel.curveSplitOn (stage); }
    bool symmetryBelowFull (int stage) const noexcept override
    {
        return processor.stageModel.symmetryBelowFull (stage);
    }
    float syncSmoothSeconds() const noexcept override;
    float syncFadeSeconds() const noexcept override;
    // The mode picks the route: audioSyncMode goes to the audio lanes, any other value to the
    // model's lanes. mayEdit reaches the model route only; on the audio route it has no effect.
    // Both routes report through the same changeMask.
    bool syncStageNodeLanes (int stage, int mode, bool mayEdit, std::uint32_t& changeMask) override
    {
        return mode == CurveBridge::audioSyncMode
                   ? processor.stageModel.syncAudioNodeLanes (stage, changeMask)
                   : processor.stageModel.syncStageNodeLanes (stage, mayEdit, changeMask);
    }
    // Splits by mode just as the node lanes do, but neither route takes a mayEdit argument.
    bool syncStageSegmentLanes (int stage, int mode, std::uint32_t& changeMask) override
    {
        return mode == CurveBridge::audioSyncMode ? processor.stageModel.syncAudioSegmentLanes (stage, changeMask)
                                                  : processor.stageModel.syncStageSegmentLanes (stage, changeMask);
    }
    bool shouldApplyLanes (int stage, bool engineSide) const noexcept override
    {
        return processor.stageModel.shouldApplyLanes (stage, engineSide);
    }
    bool pollLaneValues (int stage, bool layerAWritable, bool& moved, int mode) noexcept override;
    bool applyLiveControls (int stage, int layer, model::CurveModel& curve, float factor,
                            bool& steppedChange) noexcept override;
    // Here the mode is passed on to the stage model rather than decided in the adapter.
    // stillGliding is a result for the caller, next to the returned bool.
    bool glideStageSymmetry (int stage, int mode, float factor, bool& stillGliding) override
    {
        return processor.stageModel.glideStageSymmetry (stage, mode, factor, stillGliding);
    }
    // Returns a mutable reference, so what the bridge writes lands directly in the curve the stage
    // model handed out.
    model::CurveModel& curveForEdit (int stage, int layer) override
    {
        return processor.stageModel.curveForEdit (stage, layer);
    }
    int heldNodePins (int stage, int layer, const model::CurveModel& curve,
                      std::array<model::GlideTarget, motionSlots>& pins) noexcept override;
    void seedLiveControls (int stage, int layer, const model::CurveModel& curve) noexcept override;
    // Takes one flag at a time; a caller that needs both the model and the audio sync has to ask
    // twice.
    void requestSync (ChangeFlag flag) noexcept override { processor.changeFlags.set (flag); }

private:
    ShaperAudioProcessor& processor;
};

// What the stage links ask of this processor beyond the subsystems they are given.
class ShaperAudioProcessor::LinkManagerServices final : public LinkServices
{
public:
    explicit LinkManagerServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool takeEditLock() override { return processor.modelEditGate.lock(); }
    void releaseEditLock() override { processor.modelEditGate.unlock(); }
    bool onMessageThread() const noexcept override { return processor.onMessageThread(); }
    // A relaxed load is enough for a lone flag, but nothing about other data may be concluded from
    // the value read.
    bool renderingOffline() const noexcept override { return processor.nonRealtime.load (std::memory_order_relaxed); }
    void markEqDirty() noexcept override { processor.renderEngine.stageEqEngines().markEqDirty(); }
    // Sets one bit per stage, so stage 3 adds 0x8. The atomic OR keeps the bits other callers have
    // set, and asking twice for a stage leaves one request. The stage must lie in 0..31, as a
    // wider shift of a 32-bit value is undefined.
    void requestEqClaims (int stage) noexcept override { processor.pendingClaimsMask.fetch_or (1u << stage); }
    bool holdsSavedFrame (int stage) const noexcept override { return processor.frameGrid.holdsSavedFrame (stage); }
    // Calls straight into the curve bridge, so the link manager may use this only after the bridge
    // has been made.
    void glideStageCurves (int stage) override { processor.bridge.glideStageCurves (stage); }

private:
    ShaperAudioProcessor& processor;
};

// What the grid's topology asks of this processor beyond the subsystems it is given.
class ShaperAudioProcessor::GridTopologyServices final : public GridServices
{
public:
    explicit GridTopologyServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool takeEditLock() override { return processor.modelEditGate.lock(); }
    void releaseEditLock() override { processor.modelEditGate.unlock(); }
    void requestModelAndAudioSync() noexcept override
    {
        // Both flags go in with one call, so a grid change cannot ask for one sync and forget the
        // other.
        processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    }
    void markEqDirty() noexcept override { processor.renderEngine.stageEqEngines().markEqDirty(); }

private:
    ShaperAudioProcessor& processor;
};

// What the frame grid asks of this processor beyond its public side.
class ShaperAudioProcessor::FrameServices final : public FrameGridServices
{
public:
    explicit FrameServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool onRenderingThread() const noexcept override { return currentThreadIdentity() == processor.audioThreadId(); }
    bool onMessageThread() const noexcept override { return processor.threadRoles().onMessageThread(); }
    bool offlineRenderingSeen() const noexcept override
    {
        // Either flag is enough. With nonRealtime already false and lastBlockNonRealtime still
        // true the answer stays true, so a switch back to realtime shows only when both have
        // dropped.
        return processor.nonRealtime.load() || processor.lastBlockNonRealtime.load (std::memory_order_relaxed);
    }
    // Passes the check to the same gate whose lock and unlock the bridge, link and grid adapters
    // use.
    void checkPublicationGuarded() noexcept override { processor.modelEditGate.checkPublicationGuarded(); }
    float parameterValue (const std::atomic<float>* address, float absent) const noexcept override
    {
        return processor.read (address, absent);
    }
    float stageChanInd (int stage) const noexcept override { return processor.stageModel.stageChanInd (stage); }
    bool onWholeCell (int stage) const noexcept override { return processor.stageModel.onWholeCell (stage); }

private:
    ShaperAudioProcessor& processor;
};

// What the pads' model asks of this processor beyond its public side.
class ShaperAudioProcessor::PadServices final : public PadSystemServices
{
public:
    explicit PadServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    bool onRenderingThread() const noexcept override { return currentThreadIdentity() == processor.audioThreadId(); }
    bool onMessageThread() const noexcept override { return processor.onMessageThread(); }
    bool renderingOffline() const noexcept override { return processor.nonRealtime.load(); }
    // Asks the gate without taking it, so an edit may begin or end right after the answer. Use it
    // as a hint for when to wait, not as protection for the model.
    bool editInProgress() const noexcept override { return processor.modelEditGate.editInProgress(); }
    std::uint32_t audioBlockCount() const noexcept override
    {
        return processor.audioBlockCounter.load (std::memory_order_relaxed);
    }
    void requestModelAndAudioSync() noexcept override
    {
        processor.changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    }
    float curveSmoothingSeconds() const noexcept override;
    float stageChanInd (int stage) const noexcept override { return processor.stageModel.stageChanInd (stage); }

private:
    ShaperAudioProcessor& processor;
};

// What the live curve update asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::LiveCurveBakerServices final : public LiveCurveServices
{
public:
    explicit LiveCurveBakerServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    double blockSampleRate() const noexcept override { return processor.getSampleRate(); }
    int oversamplingFactor() const noexcept override;
    bool editInProgress() const noexcept override;
    void requestModelAndAudioSync() noexcept override;
    bool cellExists (int stage) const noexcept override;
    float stageChanInd (int stage) const noexcept override { return processor.stageModel.stageChanInd (stage); }
    bool stagePlaysOwnCurve (int stage) const noexcept override;
    bool morphBlending() const noexcept override;
    bool snapLiveControls() const noexcept override;
    float liveGlideSeconds() const noexcept override;
    // Comes from the telemetry state and not from the parameters, so the live update sees the mode
    // last stored there.
    int interpolationMode() const noexcept override { return processor.telemetryState.interpolationMode.load(); }
    // The pointer is to a const model: the live update may read this curve but not edit it.
    const model::CurveModel* stageGhost (int stage) const noexcept override;

private:
    ShaperAudioProcessor& processor;
};

// What the audio engine asks of this processor; it reaches nothing else of it.
class ShaperAudioProcessor::EngineServices final : public AudioEngineServices
{
public:
    explicit EngineServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    int mainInputChannels() const noexcept override { return processor.mainInputChannels(); }
    int sidechainChannels() const noexcept override;
    // The framework allows its play head to be used only during the block callback, and it may be
    // null when the host provides none.
    juce::AudioPlayHead* playHead() const noexcept override { return processor.getPlayHead(); }
    bool renderingOffline() const noexcept override { return processor.isNonRealtime(); }
    // Marks the calling thread as the rendering one, which the onRenderingThread answers of the
    // bridge, frame and pad adapters compare against. The engine must pair it with endRendering,
    // or the thread would still count as rendering after its block.
    void beginRendering() noexcept override { processor.setAudioThreadId (currentThreadIdentity()); }
    void endRendering() noexcept override { processor.setAudioThreadId (noThread); }
    void noteRenderingMode (bool offline, bool modeChanged) noexcept override;
    void advanceOfflineClock (int numSamples) noexcept override;
    void blockRendered() noexcept override;
    int maximumBlockSize() const noexcept override { return processor.maximumBlockSize; }
    int additionalLatency() const noexcept override { return processor.additionalLatencyForTesting.load(); }
    bool legacySmoothing() const noexcept override { return processor.processorParameters.usesLegacySmoothing(); }
    bool legacyIdleGate() const noexcept override { return processor.processorParameters.usesLegacyIdleGate(); }
    float silenceThreshold() const noexcept override;
    // Reads and clears the mask in one atomic step. A bit set by another thread at that moment
    // lands either in this result or in the next one; a load followed by a store of 0 could wipe
    // it out. The bits are gone after the call, so the engine has to act on all of them.
    std::uint64_t takeSendChangeMask() noexcept override { return processor.gridTopology.sendChangeMask.exchange (0); }
    // Taken the same way, so a second call with no new bits in between returns 0.
    std::uint32_t takeMixSnapMask() noexcept override { return processor.gridTopology.mixSnapMask.exchange (0); }
    // splitColumn and splitBands are passed on by reference for the topology to fill in; the
    // returned bool is its verdict on the grid.
    bool isSimpleGrid (int& splitColumn, int& splitBands) const noexcept override
    {
        return processor.gridTopology.isSimpleGrid (splitColumn, splitBands);
    }
    bool isStageNeutral (int stage) const noexcept override { return processor.gridTopology.isStageNeutral (stage); }
    void resolveGrid (CellFlags& routed, const int* bandCounts) const noexcept override
    {
        // The engine chooses only the flags and the band counts; the second and last arguments are
        // fixed at -1 and nullptr here. routed is written by this call and then read by
        // gridLookaheadSamples, so the grid is resolved first.
        processor.gridTopology.resolveGrid (routed, -1, bandCounts, nullptr);
    }
    int gridLookaheadSamples (const CellFlags& routed) const noexcept override
    {
        return processor.gridTopology.gridLookaheadSamples (routed);
    }
    int stageLookaheadSamples (int stage) const noexcept override
    {
        return processor.gridTopology.stageLookaheadSamples (stage);
    }
    int requestedBandCount (int column) const noexcept override
    {
        return processor.gridTopology.requestedBandCount (column);
    }

private:
    ShaperAudioProcessor& processor;
};

// What the state codec asks of this processor beyond its public model.
class ShaperAudioProcessor::CodecServices final : public StateCodecServices
{
public:
    explicit CodecServices (ShaperAudioProcessor& owningProcessor) noexcept
        : processor (owningProcessor)
    {
    }
    std::uint32_t audioBlockCount() const noexcept override
    {
        return processor.audioBlockCounter.load (std::memory_order_relaxed);
    }
    void setSlideRead (bool on) noexcept override { processor.bridge.setSlideRead (on); }
    // Asks for the audio sync alone and leaves modelSync unset, unlike the combined request of the
    // grid and pad adapters.
    void requestAudioSync() noexcept override { processor.changeFlags.set (ChangeFlag::audioSync); }
    // The codec receives a finished tree and gives one back to readNoGlide; what stands in it is
    // the processor's business, so a change of its layout has to be made in both of the
    // processor's methods. The writeOverhand and readOverhand pair works alike.
    juce::ValueTree writeNoGlide() const override { return processor.writeNoGlide(); }
    void readNoGlide (const juce::ValueTree& tree) override { processor.readNoGlide (tree); }
    juce::ValueTree writeOverhand() const override { return processor.writeOverhand(); }
    void readOverhand (const juce::ValueTree& tree) override { processor.readOverhand (tree); }

private:
    ShaperAudioProcessor& processor;
};

// One object of each subsystem's services, owned by the processor and made before every subsystem;
// each converts to the interface its subsystem is made with. Message thread at construction; the
// objects then answer on the threads their interfaces say.
struct ShaperAudioProcessor::Services
{
    // Hands the same processor to each adapter. Members are built in the order of their
    // declarations below, not of this list, so keep the two in step when adding one.
    explicit Services (ShaperAudioProcessor& processor) noexcept
        : motion (processor)
        , eqNodes (processor)
        , pools (processor)
        , history (processor)
        , morph (processor)
        , model (processor)
        , bridge (processor)
        , links (processor)
        , grid (processor)
        , frames (processor)
        , pads (processor)
        , liveCurves (processor)
        , engine (processor)
        , codec (processor)
    {
    }

    // The adapters are held by value, so a reference obtained from the operators below is good for
    // as long as this Services object lives and stays in place. Destroy it after the subsystems
    // that were given one.
    MotionCaptureServices motion;
    EqServices eqNodes;
    PoolServices pools;
    UndoServices history;
    MorphCellServices morph;
    ModelServices model;
    BridgeServices bridge;
    LinkManagerServices links;
    GridTopologyServices grid;
    FrameServices frames;
    PadServices pads;
    LiveCurveBakerServices liveCurves;
    EngineServices engine;
    CodecServices codec;

    // Lets the processor pass the same Services object to any subsystem: a constructor that takes
    // MotionServices& selects this operator, one that takes LinkServices& selects another. The
    // operators are not explicit because the conversion has to happen in the argument itself, and
    // each has its own target type, which keeps the choice unambiguous.
    operator MotionServices&() noexcept { return motion; }
    operator EqNodeServices&() noexcept { return eqNodes; }
    operator SlotPoolServices&() noexcept { return pools; }
    operator HistoryServices&() noexcept { return history; }
    operator MorphServices&() noexcept { return morph; }
    operator StageModelServices&() noexcept { return model; }
    operator CurveBridgeServices&() noexcept { return bridge; }
    operator LinkServices&() noexcept { return links; }
    operator GridServices&() noexcept { return grid; }
    operator FrameGridServices&() noexcept { return frames; }
    operator PadSystemServices&() noexcept { return pads; }
    operator LiveCurveServices&() noexcept { return liveCurves; }
    operator AudioEngineServices&() noexcept { return engine; }
    // A new subsystem needs four things here: its adapter class, a member, an initialiser and a
    // conversion like this one. Without the conversion, passing Services to its constructor does
    // not compile.
    operator StateCodecServices&() noexcept { return codec; }
};

} // namespace shaper
