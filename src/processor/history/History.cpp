#include "processor/history/History.h"

#include "engine/StageId.h"
#include "params/ChangeOrigin.h"
#include "params/ParamIds.h"
#include "state/StateUndoAction.h"

#include <cmath>
#include <limits>

namespace shaper
{

namespace
{
    const juce::Identifier snapshotType{ "SHAPERCURVES" };
    constexpr std::uint32_t coalesceWindowMs = 450;
    constexpr int undoUnitsLimit = 16'777'216;
    constexpr int undoTransactionsKept = 64;
    constexpr std::uint32_t allStagesMask = (1u << numStages) - 1u;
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

    snapshot.treeBytes.reset();
    juce::MemoryOutputStream stream (snapshot.treeBytes, false);
    tree.writeToStream (stream);
    stream.flush();
    snapshot.treeBytes.setSize (stream.getDataSize());

    snapshot.stageMask = services.createdCellMask() & allStagesMask;
    snapshot.pools = services.writeSlotPools();

    snapshot.parameters.clear();
    static const auto ids = allStageParamIds();
    snapshot.parameters.reserve ((std::size_t) ids.size());
    auto& parameters = services.parameterTree();
    for (const auto& id : ids)
        if (auto* parameter = parameters.getParameter (id))
            snapshot.parameters.emplace_back (id, parameter->getValue());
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
