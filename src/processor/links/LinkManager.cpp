// The link tables, the link listener that passes linked parameter values on from any thread, the
// EQ-node propagation, and the link change queue that the tick drains, with its automation
// conflicts.

#include "processor/links/LinkManager.h"

#include "params/MorphCache.h"
#include "processor/ServicesEditLock.h"
#include "processor/StageRecord.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/model/StageModel.h"
#include "processor/pads/PadSystem.h"

#include "params/ChangeOrigin.h"
#include "params/DeferredHostWrites.h"
#include "params/EqFields.h"
#include "params/LinksTree.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "processor/ValueFunctions.h"
#include "state/StateTreeKeys.h"

#include <cmath>

namespace shaper
{

LinkManager::LinkManager (LinkServices& owningServices, const Subsystems& subsystems) noexcept
    : services (owningServices)
    , parameters (subsystems.parameters)
    , morphCache (subsystems.morphCache)
    , stageArea (subsystems.stageArea)
    , history (subsystems.history)
    , model (subsystems.model)
    , grid (subsystems.grid)
    , eqNodes (subsystems.eqNodes)
    , pads (subsystems.pads)
{
}

namespace
{
    constexpr float linkWriteTolerance = 1.0e-6f;
    constexpr int eqSideFields = eqnode::numNodeValues; // 228: one side's node fields
} // namespace

//==============================================================================
// Tables

void LinkManager::buildLinkTables (const ParameterIdFacts& facts)
{
    linkTables.build (parameters.processor.getParameters(), morphCache, facts);
    deferredPropagations.resize (linkTables.size());
    for (int index = 0; index < linkTables.size(); ++index)
        if (linkTables.isListened (index))
            linkTables.parameterAt (index)->addListener (&listener);
    linkConflicts.build();
}

void LinkManager::detachListener()
{
    for (int index = 0; index < linkTables.size(); ++index)
        if (linkTables.isListened (index))
            linkTables.parameterAt (index)->removeListener (&listener);
}

void LinkManager::refreshLinkTables()
{
    linkTables.refresh (linkState);
}

bool LinkManager::propagatesAt (int group, int stage, int slot) const noexcept
{
    return linkTables.propagatesAt (group, stage, slot);
}

//==============================================================================
// The listener

void LinkManager::ParamListener::parameterValueChanged (int parameterIndex, float)
{
    links.linkParameterChanged (parameterIndex);
}

void LinkManager::ParamListener::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    links.linkGestureChanged (parameterIndex, gestureIsStarting);
}

void LinkManager::linkGestureChanged (int parameterIndex, bool starting) noexcept
{
    if (linkTables.inRange (parameterIndex))
        linkTables.gestureDepth (parameterIndex).fetch_add (starting ? 1 : -1);
}

std::uint32_t LinkManager::linkClockMs() const
{
    return linkClock ? linkClock() : juce::Time::getMillisecondCounter();
}

void LinkManager::linkParameterChanged (int index)
{
    // The morph cache keeps its value through its own listener; this one does the rest.
    if (!linkTables.inRange (index))
        return;
    const int group = linkTables.groupOf (index);
    const int morphIndex = linkTables.morphIndexOf (index);
    if ((group < 0 && morphIndex < 0) || linkTables.busyCount (index).load() != 0)
        return;

    const int stage = linkTables.stageOf (index);
    if (stage >= 0)
        model.markStageUserEdited (stage);

    const bool originHere = ChangeOrigin::isActiveOnThisThread();
    int kind = 0;
    if (originHere)
        kind = ChangeOrigin::current();
    else
        kind = linkTables.gestureDepth (index).load() < 1 ? 1 : 0;
    if (kind == ChangeOrigin::linkPropagation)
        return;

    auto* parameter = linkTables.parameterAt (index);
    const float value = parameter->getValue();
    if (pads.handOnLanes().holdsAgainst (index, value))
        return;

    if (group >= 0)
    {
        const LinkChangeEvent event{ index, (std::uint8_t) kind, value, linkClockMs(), -1, 0.0f };
        if (kind == ChangeOrigin::randomiserRoll)
            enqueueLinkChange (event);
        else if (kind == 0 || kind == 1)
        {
            if (group != eqGroup && !(grid.isSwapInProgress() && originHere))
            {
                // Writing the partners notifies their listeners and the host under the framework's
                // locks: a host's render thread, applying automation just before a block, leaves
                // that to the next tick. Offline renders may wait and pass the value on at once.
                if (services.onMessageThread() || services.renderingOffline())
                    propagateLinkedParam (index);
                else
                    deferredPropagations.mark (index);
            }
            if (kind == 1)
                enqueueLinkChange (event);
        }
    }

    if (morphIndex >= 0 && kind == 0)
        linkTables.markTouched (morphIndex);
}

void LinkManager::serviceDeferredPropagations()
{
    // A change made off the message thread never marked its stage, so its partners stay unmarked.
    // It was made while its stage was linked; when the tick's drain has since dissolved that link
    // over a conflict of another parameter, the change still reaches the stages it was linked to,
    // as it would have on the message thread. A parameter that conflicted itself passes nothing.
    deferredPropagations.take (
        [this] (int index)
        {
            const int group = linkTables.groupOf (index);
            const int stage = linkTables.stageOf (index);
            if (linkState.linkIdOf (group, stage) != 0)
            {
                propagateLinkedParam (index, false);
                return;
            }
            if (group < 0 || group >= (int) heldDissolvedLinks.size() || stage < 0)
                return;
            const auto& dissolved = heldDissolvedLinks[(size_t) group];
            const int slot = linkTables.canonicalSlotOf (index);
            const bool conflicted = slot < 0 || slot >= 64 || ((dissolved.conflictSlots >> slot) & 1u) != 0;
            if (dissolved.generation == heldDrainGeneration && (dissolved.stages & (1u << stage)) != 0 && !conflicted)
                writePartners (index, dissolved.stages & ~(1u << stage), false);
        });
}

void LinkManager::propagateLinkedParam (int index, bool markPartners) noexcept
{
    const int group = linkTables.groupOf (index);
    const int stage = linkTables.stageOf (index);
    const int slot = linkTables.exactSlotOf (index);
    if (group < 0 || stage < 0 || slot < 0)
        return;
    const int id = linkTables.effectiveLinkId (group, stage);
    if (id == 0 || !linkTables.propagatesAt (group, stage, slot))
        return;
    std::uint32_t partners = 0;
    for (int partner = 0; partner < numStages; ++partner)
        if (partner != stage && linkTables.effectiveLinkId (group, partner) == id &&
            linkTables.propagatesAt (group, partner, slot))
            partners |= 1u << partner;
    writePartners (index, partners, markPartners);
}

void LinkManager::writePartners (int index, std::uint32_t partners, bool markPartners) noexcept
{
    const int group = linkTables.groupOf (index);
    const int slot = linkTables.exactSlotOf (index);
    if (group < 0 || slot < 0 || partners == 0)
        return;

    // JUCE 7 holds a parameter's listener lock while it calls the listeners, so writing a
    // partner from here takes a second parameter lock inside the first. Two threads doing that
    // for two partners of one link would take the two locks in opposite order and deadlock.
    // Only one propagation runs at a time; a change that finds one running reaches the partners
    // at the next drain instead, with the value the parameter has then.
    if (propagationBusy.exchange (1, std::memory_order_acquire) != 0)
    {
        enqueueLinkChange ({ index, (std::uint8_t) ChangeOrigin::randomiserRoll,
                             linkTables.parameterAt (index)->getValue(), linkClockMs(), -1, 0.0f });
        return;
    }

    const float plain = snappedPlainValueOf (*linkTables.parameterAt (index));
    for (int partner = 0; partner < numStages; ++partner)
    {
        if ((partners & (1u << partner)) == 0)
            continue;
        const int target = linkTables.partnerParameter (group, slot, partner);
        auto* parameter = linkTables.parameterAt (target);
        if (parameter == nullptr)
            continue;
        const float normalised = normalisedFromPlain (*parameter, plain);
        if (std::abs (normalised - valueAfterDeferredWrites (*parameter)) <= linkWriteTolerance)
            continue;

        // The busy count makes the partner's own listener call stop before it spreads the value
        // back; the partner's morph cache still follows through the cache's listener. Inside a
        // host's parameter callback JUCE 7's VST3 wrapper passes no write on to the host, so a
        // partner moved by host automation looks stale to the host until its next change.
        setValueNotifyingHostOrDefer (*parameter, normalised, &linkTables.busyCount (target));
        if (markPartners)
            model.markStageUserEdited (partner);
    }
    propagationBusy.store (0, std::memory_order_release);
}

//==============================================================================
// EQ nodes

void LinkManager::propagateEqLink (int side, int node, int field, float value) noexcept
{
    const int slot = linkTables.eqSlot (node, field);
    if (slot < 0 || side < 0 || side >= eqnode::numSides)
        return;
    const int stage = side % numStages;
    const bool preEq = side >= numStages;
    const int id = linkTables.effectiveLinkId (eqGroup, stage);
    if (id == 0 || !linkTables.propagatesAt (eqGroup, stage, slot))
        return;

    const float snapped = eqNodes.getEqFieldTable().snap (node, field, value);
    for (int partner = 0; partner < numStages; ++partner)
    {
        if (partner == stage || linkTables.effectiveLinkId (eqGroup, partner) != id ||
            !linkTables.propagatesAt (eqGroup, partner, slot))
            continue;
        const int targetSide = preEq ? partner + numStages : partner;
        auto& bank = eqNodes.eqNodeBank (targetSide);
        const float held = bank.load (node, field);
        if (held == snapped && !std::isnan (held) && !std::isnan (snapped))
            continue;
        bank.store (node, field, snapped);
        services.markEqDirty();
        services.requestEqClaims (partner);
        eqNodes.ensureStageEqEngine (targetSide);
    }
}

void LinkManager::enqueueEqLinkChange (int side, int node, int field, float value) noexcept
{
    if (!linkTables.anyLinkActive() || side < 0 || side >= eqnode::numSides || node < 0 || node >= eqnode::numNodes ||
        field < 0 || field >= eqnode::numFields)
        return;
    const LinkChangeEvent event{ -1,   1, 0.0f, linkClockMs(), side * eqSideFields + node * eqnode::numFields + field,
                                 value };
    enqueueLinkChange (event);
}

void LinkManager::propagateEqNodeEdit (int side, int node, int field, float value)
{
    if (side < 0 || side >= eqnode::numSides || node < 0 || node >= eqnode::numNodes || field < 0 ||
        field >= eqnode::numFields)
        return;
    const int stage = side % numStages;
    const int preOffset = side >= numStages ? numStages : 0;
    const auto members = linkState.linkedStages (eqGroup, stage);
    if (members.size() < 2)
        return;

    const auto name = "eqN" + juce::String (node + 1) + eqfields::fieldId (field);
    const ChangeOrigin scope (ChangeOrigin::linkPropagation);
    for (const int target : members)
    {
        if (target == stage || target >= numStages || linkState.linkIdOf (eqGroup, target) == 0 ||
            linkState.isExcluded (eqGroup, target, name))
            continue;
        eqNodes.setEqNodeField (target + preOffset, node, field, value, ChangeOrigin::linkPropagation);
    }
}

//==============================================================================
// Queue and drain

bool LinkManager::enqueueLinkChange (const LinkChangeEvent& event) noexcept
{
    return linkQueue.enqueue (event);
}

void LinkManager::serviceLinkQueue()
{
    // Changes deferred after the previous drain were made once its dissolutions had happened.
    dissolvedLinks = {};
    if (!linkState.anyActive())
    {
        linkQueue.discard();
        return;
    }

    ++linkDrainGeneration;
    const auto runs = linkQueue.readyRuns();
    applyLinkChanges (runs.firstStart, runs.firstCount);
    applyLinkChanges (0, runs.secondCount);
    linkQueue.consume (runs.firstCount + runs.secondCount);
}

void LinkManager::noteDissolution (int group, int stage, int slot) noexcept
{
    if (group < 0 || group >= (int) dissolvedLinks.size())
        return;
    auto& dissolved = dissolvedLinks[(size_t) group];
    if (dissolved.generation != linkDrainGeneration)
        dissolved = { linkDrainGeneration, 0, 0 };
    const int id = linkState.linkIdOf (group, stage);
    for (int member = 0; member < numStages && id != 0; ++member)
        if (linkState.linkIdOf (group, member) == id)
            dissolved.stages |= 1u << member;
    if (slot >= 0 && slot < 64)
        dissolved.conflictSlots |= std::uint64_t (1) << slot;
}

void LinkManager::dissolveLink (int group, int stage) noexcept
{
    const int id = linkState.linkIdOf (group, stage);
    if (id == 0)
        return;
    for (auto& held : linkState.linkIds[(size_t) group])
        if (held == id)
            held = 0;
}

void LinkManager::applyLinkChanges (int firstSlot, int count)
{
    for (int n = 0; n < count; ++n)
    {
        const auto& event = linkQueue.at (firstSlot + n);
        if (event.eqCode < 0)
        {
            const int group = linkTables.groupOf (event.parameterIndex);
            const int stage = linkTables.stageOf (event.parameterIndex);
            const auto& name = linkTables.suffixOf (event.parameterIndex);
            if (group < 0 || stage < 0 || !linkState.isParamLinked (group, stage, name))
                continue;
            const int slot = linkTables.canonicalSlotOf (event.parameterIndex);
            if (detectLinkConflict (group, stage, slot, event.value, event.timeMs))
            {
                noteDissolution (group, stage, slot);
                dissolveLink (group, stage);
            }
            else if (event.kind == ChangeOrigin::randomiserRoll && linkState.isParamLinked (group, stage, name))
                propagateParamValue (group, stage, name, *linkTables.parameterAt (event.parameterIndex));
            continue;
        }

        const int side = event.eqCode / eqSideFields;
        const int node = (event.eqCode / eqnode::numFields) % eqnode::numNodes;
        const int field = event.eqCode % eqnode::numFields;
        const int stage = side % numStages;
        const int slot = linkTables.eqSlot (node, field);
        if (side >= eqnode::numSides || slot < 0 || !linkTables.propagatesAt (eqGroup, stage, slot))
            continue;
        const auto& range = eqNodes.getEqFieldTable().entry (node, field).range;
        const float normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (event.eqValue));
        const int conflictSlot = node * eqnode::numFields + field + (side >= numStages ? eqSideFields : 0);
        if (detectLinkConflict (eqGroup, stage, conflictSlot, normalised, event.timeMs))
            dissolveLink (eqGroup, stage);
    }
}

bool LinkManager::detectLinkConflict (int group, int stage, int slot, float value, std::uint32_t timeMs) noexcept
{
    return linkConflicts.report (group, linkState.linkIdOf (group, stage), slot, stage, value, timeMs,
                                 linkDrainGeneration);
}

void LinkManager::propagateParamValue (int group, int stage, const juce::String& name,
                                       juce::RangedAudioParameter& parameter)
{
    const auto partners = linkState.linkedStages (group, stage);
    if (partners.size() < 2)
        return;
    const float plain = snappedPlainValueOf (parameter);
    const ChangeOrigin origin (ChangeOrigin::linkPropagation);
    for (int partner : partners)
        if (partner != stage && linkState.isParamLinked (group, partner, name))
            setParameterProgrammaticallyIfChanged (
                shaper::findParameter (parameters, stagePrefixString (partner) + name), plain);
}

juce::ValueTree LinkManager::writeLinks() const
{
    return writeLinksTree (linkState);
}

void LinkManager::readLinks (const juce::ValueTree& root)
{
    linkState = readLinksTree (root.getChildWithName (statekeys::linksType));
    refreshCurveOutOfSync();
}

} // namespace shaper
