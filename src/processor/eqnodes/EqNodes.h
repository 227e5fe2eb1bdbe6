#pragma once

#include "engine/StageEqEngine.h"
#include "params/EqFieldTable.h"
#include "params/EqNodeMorph.h"
#include "params/EqNodeOwner.h"
#include "params/NodeBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace shaper
{

class SlotPools;
class StageEqEngines;

// What the EQ-node model asks of the rest of the instance: the stage EQ engines' audio half, the
// lookahead rings and the claims the tick serves, the stage edit marks, the morph cells, motion
// capture and the stage links. The processor implements it; the functions marked [any thread] are
// reached from whatever thread sets an EQ-node parameter.
class EqNodeServices
{
public:
    virtual ~EqNodeServices() = default;

    /** [any thread] The EQ values changed: the engines read them again at their next update. */
    virtual void eqChanged() noexcept = 0;
    /** [any thread] The stage EQ sides as the audio engine runs them: the model half makes and
        publishes their engines, the audio half's request bit asks for one from the audio side. */
    virtual StageEqEngines& stageEqEngines() noexcept = 0;
    /** [any thread] The stage's EQ claims are re-sent to the "eq" pool by the next tick. */
    virtual void requestClaims (int stage) noexcept = 0;
    /** [message thread, the tick] The stages whose claims were asked for since the last call,
        taken (bit per stage). */
    virtual std::uint32_t takeClaimRequests() noexcept = 0;
    /** [message thread, the tick] Makes the lookahead rings the current settings need that a
        change off the message thread could not make. */
    virtual void ensureLookaheadRings() = 0;
    /** [any thread] The calling thread is the message thread (as `ThreadRoles` tells it). */
    virtual bool onMessageThread() const noexcept = 0;
    /** [message thread] Audio blocks are being stamped on the motion clock. */
    virtual bool audioIsRunning() = 0;
    /** [message thread] The user edited the stage. */
    virtual void markStageUserEdited (int stage) = 0;
    /** [message thread] How many morph cells hold a state. */
    virtual int filledMorphCells() const noexcept = 0;
    /** [message thread] Records a hand move of an EQ node field for replay. */
    virtual void recordMotion (int side, int node, int field, float oldValue, float newValue) = 0;
    /** [message thread] Some stage link is active. */
    virtual bool linksActive() const noexcept = 0;
    /** [message thread] Copies an edited field to the EQ-linked stages. */
    virtual void propagateEdit (int side, int node, int field, float value) = 0;
    /** [any thread] Copies a host value of a field to the EQ-linked stages and queues it as a link
        change; allocation-free. */
    virtual void propagateHostValue (int side, int node, int field, float value) noexcept = 0;
};

// The EQ-node model of an instance: the 24 `eqnode::NodeBank`s (0-11 the stages' main EQs, 12-23
// their pre EQs) with the field table they snap and default with, the EQ-node parameters made on
// first use, the field changes, gestures and motions the banks report, the edit marks the morph
// blend keeps, the "EQNODES" part of the state tree, and the stage EQ engines' model half (making
// and publishing an engine, the request mask the tick serves, a side's inheritance). Owned by
// ShaperAudioProcessor (one per instance, made with it and bound when the parameters are
// configured) and reached as `eqNodes()`. Message thread unless marked otherwise; the audio thread
// reads the banks' values without a lock. The hand-over points that ask which thread calls them:
// `eqNodeChanged` (off the message thread it leaves its work for the tick) and `ensureStageEqEngine`
// (off the message thread it only raises the side's request bit). `servicePendingEq` and the gesture
// and motion reports guard against a call off the message thread and do nothing then.
class EqNodes final : public eqnode::Owner
{
public:
    EqNodes (EqNodeServices& services, SlotPools& pools) noexcept;

    EqNodes (const EqNodes&) = delete;
    EqNodes& operator= (const EqNodes&) = delete;

    /** [message thread] Builds the field table and binds every bank to it, each at its defaults. */
    void bindBanks();

    /** [any thread] The EQ node bank of a side: 0-11 the stages' main EQs, 12-23 their pre EQs. */
    eqnode::NodeBank& eqNodeBank (int side) noexcept { return banks[(size_t) side]; }
    const eqnode::NodeBank& eqNodeBank (int side) const noexcept { return banks[(size_t) side]; }
    const eqnode::EqFieldTable& getEqFieldTable() const noexcept { return fieldTable; }

    /** [message thread] The EQ-node parameter an identifier names ("c2r1_pre_eqNode4Type"),
        creating its side's 228 parameters on first use; null for any other identifier. */
    eqnode::EqNodeParam* findEqNodeParameter (const juce::String& id);
    /** [any thread] The stored value an EQ-node identifier names; null for any other identifier. */
    std::atomic<float>* findEqNodeValue (const juce::String& id) noexcept;

    // eqnode::Owner, [any thread]
    void eqNodeFieldChanged (int side, int node, int field) override;
    void eqNodeGesture (int side, int node, int field, bool starting) override;
    void eqNodeMotion (int side, int node, int field, float oldValue, float newValue) override;

    /** [any thread] An EQ node field changed with this change-origin code. The message thread
        does the full work (`applyEqNodeChange`); other threads only leave the dirty byte, the
        stage's pending-claims bit and the engine request (`deferEqNodeChange`). */
    void eqNodeChanged (int side, int node, int field, int origin);
    /** [any thread] A host value for an EQ node field: skipped while the node is dragged, else
        stored, copied to the EQ-linked stages and queued as a link change. Allocation-free. */
    void applyHostEqValue (int side, int node, int field, float value) noexcept;

    /** The EQ node field setter: snaps, stores, marks the EQ dirty and asks for the side's engine;
        mode 2 (a link write) does not spread the change to linked stages. */
    void setEqNodeField (int side, int node, int field, float value, int mode);
    /** The setEqNodeField mode of the morph blend's writes: no link copy, no edit mark. */
    static constexpr int morphEqWriteMode = 6;
    /** The setEqNodeField mode of a user's edit: marks the field while two or more cells are filled. */
    static constexpr int userEqWriteMode = 0;

    /** Sets the node back to its defaults (Gain, Type, Enabled first) and frees its EQ slot. */
    void resetEqNode (int side, int node);
    /** Both EQs of the stage back to their defaults, inside a user-edit scope; the number of
        fields that changed. */
    int resetEqNodes (int stage);
    /** Both EQs of the stage back to their defaults, claims re-sent. */
    void resetStageEqNodes (int stage);
    /** Both EQs of one stage copied onto another's. */
    void copyStageEqNodes (int from, int to);
    /** Re-sends the stage's EQ node claims to the EQ slot pool. */
    void publishEqNodeClaims (int stage);

    /** [any thread] The edit marks a user's edit leaves while two or more morph cells are filled. */
    bool eqEditMark (int side, int node, int field) const noexcept;
    bool eqEditMarksAreSet() const noexcept { return editMarks.marksSet(); }
    void clearEqEditMarks() noexcept { editMarks.clearMarks(); }
    /** The morph blend of the EQ nodes with its edit marks (the morph blend drives it). */
    const eqnode::EqNodeMorph& getEqNodeMorph() const noexcept { return editMarks; }
    eqnode::EqNodeMorph& getEqNodeMorph() noexcept { return editMarks; }

    // The stage EQ engines' model half (EqNodesEngines.cpp). Sides 0-11 are the main EQs of
    // stages 0-11, sides 12-23 their pre EQs. An engine is made on the message thread or in
    // prepare, published once complete and kept for the instance's life; the audio side asks for
    // one through the request mask (the audio half's `requestStageEqEngine`), which the tick serves.

    /** [message thread, prepare] The side's engine, made when the side has a node on or when
        forced; prepared for the rate and block new engines take when a rate is known. Null for a
        side outside 0-23 and for a side without an engine and without a node on. */
    StageEqEngine* ensureEqEngine (int side, bool forced);
    /** [message thread] The message entry for a wanted engine: when the side has none and a node
        is on, makes it now (ensureEqEngine, not forced). */
    void makeStageEqEngine (int side);
    /** [any thread] The hand-over point for callers that run on either thread: on the message
        thread `makeStageEqEngine`, elsewhere (the audio thread, a worker) the audio half's
        `requestStageEqEngine`, which only raises the side's bit in the request mask. */
    void ensureStageEqEngine (int side);
    /** [the tick, message thread] The EQ work asked for from other threads: the lookahead rings,
        the engines of the request mask, the claims of stages whose nodes changed off the message
        thread. Nothing off the message thread; the tick serves it in both modes. */
    void servicePendingEq();
    /** [any thread: the model sync] An untouched target side (every field at its default) takes
        the values of a source side that is not; the EQ is marked dirty and the target's engine
        wanted (ensureStageEqEngine). */
    void inheritEqSide (int sourceSide, int targetSide);

    /** [any thread] A propagation that is recording the target's motion is running. */
    bool isRecordingMotionOnPropagation() const noexcept { return recordMotionOnPropagation.load() != 0; }

    // The "EQNODES" part of the state tree.
    /** Every side from the state's "EQNODES" children; absent sides take their defaults. With
        keepEdited, fields the user marked while morphing keep their values. Claims re-sent. */
    void readEqNodes (const juce::ValueTree& state, bool keepEdited);
    /** One side from an "EQNODES" tree (defaults where it is invalid). */
    void readEqNodesForSide (int side, const juce::ValueTree& tree);
    /** Appends the "EQNODES" tree of a side (0-11 main, 12-23 pre EQ) to tree when it differs
        from the defaults. */
    void writeStageEqNodes (juce::ValueTree& tree, int side) const;
    /** Appends every side's "EQNODES" tree that differs from the defaults. */
    void writeStateEqNodes (juce::ValueTree& tree) const;

private:
    EqNodeServices& services;
    SlotPools& slotPools;

    eqnode::EqFieldTable fieldTable;
    std::array<eqnode::NodeBank, eqnode::numSides> banks;
    // The edit marks and the blend's caches, made once here since the morph blend reads them.
    eqnode::EqNodeMorph editMarks;
    // The lane whose gesture each EQ node field opened, and the record-motion byte of a propagation.
    std::array<juce::AudioProcessorParameter*, (size_t) eqnode::numSides * eqnode::numNodeValues> gestureLanes{};
    std::atomic<std::uint8_t> recordMotionOnPropagation{ 0 };
    // Keeps two makers from building one side's engine twice. Never taken on the audio thread.
    std::mutex eqEngineMutex;

    /** [message thread] The full work of a valid change: the user mark, the side's engine, the
        slot lane, the edit mark and the linked stages. */
    void applyEqNodeChange (int side, int node, int field, int origin);
    /** [any thread] What a change made off the message thread leaves for the tick: the dirty byte,
        the stage's pending-claims bit and the engine request. Allocation-free. */
    void deferEqNodeChange (int side);
};

} // namespace shaper
