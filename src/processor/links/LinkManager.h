#pragma once

#include "params/LinkState.h"
#include "processor/PendingIndexSet.h"
#include "processor/links/LinkChangeQueue.h"
#include "processor/links/LinkConflictTable.h"
#include "processor/links/LinkTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace shaper
{

class EqNodes;
class GridTopology;
class History;
class MorphCache;
class PadSystem;
class StageArea;
class StageModel;

/** What the stage links ask of the processor that owns them, beyond the subsystems they are given:
    one function per thing asked. */
class LinkServices
{
public:
    virtual ~LinkServices() = default;

    /** [message thread] Takes the processor's edit lock; true when it took it (the rendering
        thread takes nothing), and `releaseEditLock` then lets go of it. */
    virtual bool takeEditLock() = 0;
    virtual void releaseEditLock() = 0;
    /** [any thread] The calling thread is the message thread, as the processor's thread roles tell it. */
    virtual bool onMessageThread() const noexcept = 0;
    /** [any thread] The host renders offline (the non-realtime flag). */
    virtual bool renderingOffline() const noexcept = 0;
    /** [any thread] A stage's EQ nodes changed: the EQ update must run. */
    virtual void markEqDirty() noexcept = 0;
    /** [any thread] The stage's EQ node claims must be published again by the tick. */
    virtual void requestEqClaims (int stage) noexcept = 0;
    /** The stage's layer-A curve has a saved frame in use. */
    virtual bool holdsSavedFrame (int stage) const noexcept = 0;
    /** [message thread] Starts the stage's glide toward its new curves. */
    virtual void glideStageCurves (int stage) = 0;
};

/** Stage links: the link state, the tables the link listener reads, the link change queue with its
    conflict check, the deferred propagations, the EQ-node propagation, the copy and link operations
    and the curve and pad sync of CURVE partners.

    Owned by ShaperAudioProcessor, which makes it in its constructor and hands it out as links().
    It is given the subsystems it works with (Subsystems, bound at construction: parameters, stage
    records, undo steps, curve commits, the grid, EQ banks, pads) and reaches the rest of the
    processor (edit lock, thread roles, the EQ engines and claims, the pad routings, saved frames,
    glides) through LinkServices. Functions run on the message thread under the
    edit lock unless marked otherwise: [any thread] ones (the parameter listener among them) run on
    whichever thread writes a parameter, never lock and never allocate; [queue reader] ones run on
    the tick or in the offline engine step. */
class LinkManager
{
public:
    using LinkChangeEvent = ::shaper::LinkChangeEvent;
    using LinkConflictEntry = ::shaper::LinkConflictEntry;

    /** The subsystems the links read and edit, owned by the same processor. */
    struct Subsystems
    {
        juce::AudioProcessorValueTreeState& parameters;
        const MorphCache& morphCache;
        StageArea& stageArea;
        History& history;
        StageModel& model;
        GridTopology& grid;
        EqNodes& eqNodes;
        PadSystem& pads;
    };

    LinkManager (LinkServices& owningServices, const Subsystems& subsystems) noexcept;
    LinkManager (const LinkManager&) = delete;
    LinkManager& operator= (const LinkManager&) = delete;

    /** [message thread] The link ids, part flags and exclusions of every group. */
    LinkState& state() noexcept { return linkState; }
    const LinkState& state() const noexcept { return linkState; }
    /** [message thread] The link state as the state tree's "LINKS" child; invalid when it holds
        nothing to write. */
    juce::ValueTree writeLinks() const;
    /** [message thread] The link state from a state root's "LINKS" child (none unlinks everything),
        with the curves' out-of-sync marks renewed; the link tables follow at the edit lock's
        release. */
    void readLinks (const juce::ValueTree& root);

    /** [message thread, construction] Builds the per-parameter link tables, attaches the link
        listener and sizes the conflict tables. */
    void buildLinkTables (const ParameterIdFacts& facts);
    /** [message thread] Detaches the link listener from the parameters it was attached to. */
    void detachListener();
    /** [message thread, edit lock] Rebuilds the derived link tables when the link state changed;
        run at the outermost release of the edit lock and by the tick. */
    void refreshLinkTables();
    /** [queue reader: the tick, or the offline engine step] Drains the link change queue. */
    void serviceLinkQueue();
    /** [tick] Passes on the linked values the listener found off the message thread. */
    void serviceDeferredPropagations();
    /** [message thread, under the edit lock] Copies what the latest drain dissolved for the
        deferred propagations, which run after the lock is let go. */
    void holdDissolvedLinks() noexcept
    {
        heldDissolvedLinks = dissolvedLinks;
        heldDrainGeneration = linkDrainGeneration;
    }
    /** [any thread] The propagates bit of (group, stage, slot). */
    bool propagatesAt (int group, int stage, int slot) const noexcept;
    /** [message thread; offline also the render thread] Passes a parameter's value to its partners
        at once, marking them as edited by the user when asked. */
    void propagateLinkedParam (int parameterIndex, bool markPartners = true) noexcept;
    /** [as propagateLinkedParam] Writes the parameter's value to the same parameter of each stage
        in the mask, one propagation at a time. */
    void writePartners (int parameterIndex, std::uint32_t partnerStages, bool markPartners) noexcept;
    /** [any thread] Passes an EQ node field's new plain value (side 0-23) to the partners' EQs. */
    void propagateEqLink (int side, int node, int field, float value) noexcept;
    /** [any thread] Queues an event; never blocks, may drop it. */
    bool enqueueLinkChange (const LinkChangeEvent& event) noexcept;
    /** [message thread] Drops everything queued, the propagations deferred to the next tick too:
        they were made for links that the caller is about to change. */
    void discardLinkChanges() noexcept
    {
        linkQueue.discard();
        deferredPropagations.clear();
    }
    /** [queue reader] One contiguous run of queued events. */
    void applyLinkChanges (int firstSlot, int count);
    /** [queue reader] Checks and records a report; true when it conflicts with a partner's. */
    bool detectLinkConflict (int group, int stage, int slot, float value, std::uint32_t timeMs) noexcept;
    /** [queue reader] The deferred propagation, from the parameter's current value. */
    void propagateParamValue (int group, int stage, const juce::String& name, juce::RangedAudioParameter& parameter);
    /** [any thread] Queues an EQ field change of host automation (when some link is active). */
    void enqueueEqLinkChange (int side, int node, int field, float value) noexcept;
    /** Copies one field value to the stages sharing the side's EQ link, as link copies. */
    void propagateEqNodeEdit (int side, int node, int field, float value);

    /** Copy and link operations, each one undo step (see the step names). */
    void copyStage (int sourceStage, int targetStage, int part, bool undoable);
    void linkStages (int group, int sourceStage, int targetStage, bool link);
    void setCurvePartLink (int stage, std::uint8_t bits, bool link);
    void linkAll (int group, int sourceStage);
    void relinkToStage (int stage);
    void syncLinkGroupFromStage (int group, int sourceStage);
    void copyStagePart (int sourceStage, int targetStage, int group);
    void copyStageCurves (int sourceStage, int targetStage);
    /** Stage to takes stage from's links in every group (-1: to's are cleared). */
    void moveStageLinks (int to, int from);
    /** Exchanges two stages' links in every group, drops queued link changes, rebuilds the tables. */
    void swapStageLinks (int a, int b);

    /** Curve and pad sync between CURVE partners. */
    void syncStageCurve (int sourceStage, int targetStage, std::uint8_t flags);
    /** Copies a curve edit to the stage's CURVE-linked partners. */
    void propagateCurveEdit (int stage);
    void propagatePadRouting (int stage);
    bool setStageRoutingTreeLinked (int stage, const juce::ValueTree& routing);
    bool padRoutingEqual (int stageA, int stageB) const;
    bool padsDifferFromPartners (int stage) const;
    bool hasLinkPartners (int group, int stage) const noexcept;
    bool linkOutOfSync (int group, int stage) const noexcept;
    void refreshCurveOutOfSync();
    /** Stops curve commits from spreading to CURVE partners until the matching resume, for
        operations that rewrite several stages' curves themselves; returns what resume takes. */
    std::uint8_t holdCurvePropagation() noexcept { return std::exchange (curveEditPropagating, (std::uint8_t) 1); }
    void resumeCurvePropagation (std::uint8_t held) noexcept { curveEditPropagating = held; }

    /** [any thread] Listener bookkeeping, for the morph-cell code and tests. */
    const LinkTables& getLinkTables() const noexcept { return linkTables; }
    void clearTouchedFlags() noexcept { linkTables.clearTouched(); }
    std::uint32_t getLinkDrainGeneration() const noexcept { return linkDrainGeneration; }
    int pendingLinkChanges() const noexcept { return linkQueue.pending(); }
    /** [message thread, before any parameter changes] The milliseconds of queued events; empty
        for the system's counter. Tests replace it. */
    void setLinkClock (std::function<std::uint32_t()> clock) { linkClock = std::move (clock); }

private:
    // Attached to every stage parameter of a link group and every morph-class parameter: passes
    // linked values on, queues automation for the conflict check and marks touched parameters.
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ParamListener (LinkManager& owner)
            : links (owner)
        {
        }
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        LinkManager& links;
    };

    // [any thread]
    void linkParameterChanged (int parameterIndex);
    void linkGestureChanged (int parameterIndex, bool starting) noexcept;
    std::uint32_t linkClockMs() const;
    void dissolveLink (int group, int stage) noexcept;

    LinkServices& services;
    juce::AudioProcessorValueTreeState& parameters;
    const MorphCache& morphCache;
    StageArea& stageArea;
    History& history;
    StageModel& model;
    GridTopology& grid;
    EqNodes& eqNodes;
    PadSystem& pads;
    LinkState linkState;
    /** CURVE out-of-sync flags, group x 12 + stage (only the CURVE row is ever set). */
    std::array<std::uint8_t, numLinkGroups * numStages> linkOutOfSyncFlags{};
    std::function<std::uint32_t()> linkClock;
    LinkTables linkTables;
    LinkChangeQueue linkQueue;
    LinkConflictTable linkConflicts;
    std::uint32_t linkDrainGeneration = 0;
    /** Per group below EQ, the link the latest drain dissolved: its drain generation, its stages and
        the slots whose conflict dissolved it. */
    struct DissolvedLink
    {
        std::uint32_t generation = 0;
        std::uint32_t stages = 0;
        std::uint64_t conflictSlots = 0;
    };
    std::array<DissolvedLink, 4> dissolvedLinks{};
    // What the deferred propagations read of the latest drain, copied under the edit lock: offline,
    // the engine step drains the link queue on the rendering thread while they run.
    std::array<DissolvedLink, 4> heldDissolvedLinks{};
    std::uint32_t heldDrainGeneration = 0;
    /** [queue reader] Records the link of (group, stage) before a conflict on the slot dissolves it. */
    void noteDissolution (int group, int stage, int slot) noexcept;
    // One propagation at a time (see propagateLinkedParam).
    std::atomic<std::uint8_t> propagationBusy{ 0 };
    /** Linked parameters whose propagation waits for the message thread (parameter indices). */
    PendingIndexSet deferredPropagations;
    std::uint8_t curveEditPropagating = 0;
    ParamListener listener{ *this };
};

} // namespace shaper
