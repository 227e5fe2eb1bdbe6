#include "processor/history/History.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "state/StateUndoAction.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace shaper
{

namespace
{
    const juce::Identifier snapshotType{ "SHAPERCURVES" };
    constexpr std::uint32_t coalesceWindowMs = 450;
    constexpr int undoUnitsLimit = 16'777'216;
    constexpr int undoTransactionsKept = 64;
    constexpr std::uint32_t allStagesMask = (1u << numStages) - 1u;

    /** Parameters a snapshot leaves out: lanes that only mirror what its trees hold (pad lanes,
        slot-pool lanes, node counts), and the instance settings that the editor changes without a
        step of their own (the quality menu's, the morph position, delta listening, idle suspension),
        which a later step must not carry back. */
    bool leftOutOfSnapshots (const juce::String& id)
    {
        for (const char* mirrored : { "padLane", "eqSlot", "nodeSlot", "segSlot" })
            if (id.startsWith (mirrored))
                return true;
        if (id.endsWith ("_nodeCount") || id.endsWith ("_nodeCountB"))
            return true;
        static const juce::StringArray unrecorded{ "quality",   "osFactor", "osHQ",       "hqFilter",  "clipAdaa",
                                                   "clampMode", "clampLim", "ceilLevel",  "lutInterp", "morphPos",
                                                   "morphY",    "deltaOn",  "idleSuspend" };
        return unrecorded.contains (id);
    }

    juce::MemoryBlock treeBytes (const juce::ValueTree& tree)
    {
        juce::MemoryBlock bytes;
        if (!tree.isValid())
            return bytes;
        juce::MemoryOutputStream stream (bytes, false);
        tree.writeToStream (stream);
        stream.flush();
        bytes.setSize (stream.getDataSize());
        return bytes;
    }
} // namespace

History::History (HistoryServices& historyServices)
    : services (historyServices)
{
    manager.setMaxNumberOfStoredUnits (undoUnitsLimit, undoTransactionsKept);
}

void History::captureCurveSnapshot (CurveSnapshot& snapshot)
{
    // An offline render writes the model on the rendering thread inside its handshake; the lock
    // keeps a capture from reading curves halfway through that.
    services.withEditLock ([this, &snapshot] { captureCurveSnapshotUnlocked (snapshot); });
}

void History::captureCurveSnapshotUnlocked (CurveSnapshot& snapshot)
{
    juce::ValueTree tree (snapshotType);
    services.writeSnapshotModel (tree, snapshot.sources);

    snapshot.treeBytes = treeBytes (tree);

    snapshot.stageMask = services.createdCellMask() & allStagesMask;
    snapshot.pools = services.writeSlotPools();

    snapshot.parameters.clear();
    const auto& tracked = snapshotParameters();
    snapshot.parameters.reserve (tracked.size());
    for (const auto& [id, parameter] : tracked)
        snapshot.parameters.emplace_back (id, parameter->getValue());
}

const std::vector<std::pair<juce::String, juce::RangedAudioParameter*>>& History::snapshotParameters()
{
    if (!trackedParameters.empty())
        return trackedParameters;
    // The stage shape first, in its fixed order, then every other parameter an edit may move, in
    // the host's order: the global knobs, glide, the detail filters, the stage knobs outside the
    // shape list.
    // The host's flat list is the tree's own parameters, one per identifier (the tree made every
    // one of them), so each of them is what the tree finds for its identifier without a search.
    auto& tree = services.parameterTree();
    std::unordered_set<juce::String> listed;
    for (const auto& id : allStageParamIds())
        if (auto* parameter = tree.getParameter (id); parameter != nullptr && listed.insert (id).second)
            trackedParameters.emplace_back (id, parameter);
    for (auto* each : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (ranged == nullptr)
            continue;
        const auto& id = ranged->paramID;
        if (!leftOutOfSnapshots (id) && listed.insert (id).second)
            trackedParameters.emplace_back (id, ranged);
    }
    return trackedParameters;
}

bool History::applyCurveSnapshot (const CurveSnapshot& snapshot)
{
    bool applied = false;
    services.withEditLock (
        [this, &snapshot, &applied]
        {
            const ChangeOrigin origin (ChangeOrigin::stateRestore);

            const auto tree =
                juce::ValueTree::readFromData (snapshot.treeBytes.getData(), snapshot.treeBytes.getSize());
            if (!tree.hasType (snapshotType))
                return;

            auto& parameters = services.parameterTree();
            for (const auto& [id, value] : snapshot.parameters)
            {
                auto* parameter = parameters.getParameter (id);
                if (parameter == nullptr || !(std::abs (parameter->getValue() - value) > 1.0e-6f))
                    continue;
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (value);
                parameter->endChangeGesture();
            }

            // A created or deleted cell is an edit of its own, undone with the step that recorded it.
            if (snapshot.stageMask != (services.createdCellMask() & allStagesMask))
                services.applyCellMask (snapshot.stageMask);

            juce::ValueTree pools (snapshotType);
            if (snapshot.pools.isValid())
                pools.appendChild (snapshot.pools.createCopy(), nullptr);
            services.readSnapshotModel (tree, pools, snapshot.sources);
            applied = true;
        });
    return applied;
}

void History::recaptureBaseline()
{
    captureCurveSnapshot (undoBaseline);
    baselineValid = true;
}

void History::recaptureBaselineUnlocked()
{
    captureCurveSnapshotUnlocked (undoBaseline);
    baselineValid = true;
}

void History::commitUndoTransaction (const juce::String& name)
{
    // The history is message-thread data: hosts call setState and getState there too.
    JUCE_ASSERT_MESSAGE_THREAD
    if (!baselineValid)
    {
        recaptureBaseline();
        return;
    }
    if (stepDepth > 0)
        return;

    CurveSnapshot now;
    captureCurveSnapshot (now);
    if (now == undoBaseline)
        return;

    auto before = std::make_shared<CurveSnapshot> (undoBaseline);
    auto after = std::make_shared<CurveSnapshot> (now);
    const auto units = (int) std::min<std::size_t> ((std::size_t) std::numeric_limits<int>::max() / 2,
                                                    before->treeBytes.getSize() + now.treeBytes.getSize());

    auto restore = [this] (const std::shared_ptr<CurveSnapshot>& snapshot)
    {
        lastAfterState.reset();
        if (!applyCurveSnapshot (*snapshot))
            return;
        undoBaseline = *snapshot;
        baselineValid = true;
        notifyStateRestored();
    };
    auto* action =
        new StateUndoAction ([restore, before] { restore (before); }, [restore, after] { restore (after); }, units);
    lastPushedSequence = action->getSequence();
    manager.beginNewTransaction (name);
    manager.perform (action);
    lastAfterState = after;
    undoBaseline = std::move (now);
    baselineValid = true;
}

void History::commitUndoTransactionCoalesced (const juce::String& name, int key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (stepDepth > 0)
        return;

    const std::uint32_t now = undoClock ? undoClock() : juce::Time::getMillisecondCounter();
    auto& record = coalescing;

    // JUCE keeps its new-transaction flag private: the current transaction reports no actions once
    // an undo, a redo or beginNewTransaction ran, and canRedo tells whether one follows it.
    const bool extend = baselineValid && record.sequence != 0 && record.key == key &&
                        (std::uint32_t) (now - record.time) <= coalesceWindowMs &&
                        record.sequence == lastPushedSequence && record.after != nullptr &&
                        manager.getNumActionsInCurrentTransaction() == 1 && manager.canUndo() && !manager.canRedo();
    if (extend)
    {
        CurveSnapshot fresh;
        captureCurveSnapshot (fresh);
        *record.after = fresh;
        undoBaseline = std::move (fresh);
        record.time = now;
        return;
    }

    lastPushedSequence = 0;
    commitUndoTransaction (name);
    record = {};
    if (lastPushedSequence != 0)
        record = { key, now, lastPushedSequence, lastAfterState };
}

bool History::amendNewestCurveStep()
{
    if (lastAfterState == nullptr)
        return false;
    captureCurveSnapshot (*lastAfterState);
    undoBaseline = *lastAfterState;
    return true;
}

bool History::undo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return manager.undo();
}

bool History::redo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return manager.redo();
}

} // namespace shaper
