// The stage copy and link operations: copy a stage or one link group's part of it, link and unlink
// stages, link a whole group, take curve parts out of a CURVE link and re-sync one, each as one
// named whole-state undo step under the edit lock; the routine that pushes one stage's values of a
// group to its partners; and the links that follow a stage when a band row moves or two stages
// swap. Message thread.

#include "processor/links/LinkManager.h"

#include "engine/NoGlideBit.h"
#include "params/MorphCache.h"
#include "processor/ServicesEditLock.h"
#include "processor/StageRecord.h"
#include "processor/eqnodes/EqNodes.h"
#include "processor/grid/GridTopology.h"
#include "processor/history/History.h"
#include "processor/model/StageModel.h"
#include "processor/pads/PadSystem.h"

#include "params/ChangeOrigin.h"
#include "params/EqFields.h"
#include "params/ParameterWrites.h"
#include "params/ProgrammaticChange.h"
#include "processor/CurveLayers.h"
#include "processor/ValueFunctions.h"
#include "state/SlotSections.h"

#include <cmath>
#include <optional>

namespace shaper
{

namespace
{
    using EditLock = ServicesEditLock<LinkServices>;
    using WholeStateStep = History::WholeStateStep;

    // Measured on the parameters' normalized values; a difference this small or smaller sends the
    // host no change.
    constexpr float copyTolerance = 1.0e-6f;

    // Checks the name against the suffix of each no-glide bit; copyStagePart carries the glide
    // setting along for the names that match.
    bool isNoGlideName (const juce::String& name)
    {
        for (int index = 0; index < noGlideBitCount; ++index)
            if (name == noGlideSuffix (noGlideBitAt (index)))
                return true;
        return false;
    }

    /** Records the step when the operation changed the state, and then, as every creator of a
        recorded step does, makes the new state the curve baseline and tells the editor. */
    void pushStep (History& history, WholeStateStep& step, const juce::String& name)
    {
        if (!step.push (name))
            return;
        history.recaptureBaseline();
        history.notifyStateRestored();
    }

} // namespace

// A negative part copies every group together with curves and pad routing; otherwise only the
// named group is copied. Equal or invalid stages leave everything as it is.
void LinkManager::copyStage (int sourceStage, int targetStage, int part, bool undoable)
{
    const EditLock lock (services);
    const ChangeOrigin origin (ChangeOrigin::userEdit);
    if (sourceStage == targetStage || !LinkState::validStage (sourceStage) || !LinkState::validStage (targetStage))
        return;

    // Band changes copy inside their own step and pass undoable false: their step records the copy.
    std::optional<WholeStateStep> step;
    // Opened before the first change, so that a cell created below belongs to the step as well.
    if (undoable)
        step.emplace (history);

    // A cell is only ever added here: a target that has one keeps it even when the source has
    // none.
    if (stageArea.stage (sourceStage).cellExists && !stageArea.stage (targetStage).cellExists)
        grid.createCell (targetStage);

    for (int group = 0; group < numLinkGroups; ++group)
        if (part < 0 || part == group)
            copyStagePart (sourceStage, targetStage, group);

    // The loop above has copied the CURVE group's parameters; the curves themselves and the slot
    // entries are not parameters and follow here.
    if (part < 0 || part == curveGroup)
    {
        copyStageCurves (sourceStage, targetStage);
        model.setSlotRoutingTree (slot::replaceStageSection (
            model.slotRoutingTree(), targetStage, slot::stageSection (model.slotRoutingTree(), sourceStage)));
        pads.reapplyStageRouting (targetStage, true, 0);
        // The target may have CURVE partners of its own, and they must receive the pads it has
        // just taken over.
        propagatePadRouting (targetStage);
    }

    // The cell the copy made, the sends it wired and the copied values are one step together.
    if (step.has_value())
        pushStep (history, *step,
                  part < 0 ? juce::String ("Copy stage") : juce::String ("Copy ") + linkGroupName (part));
}

// EQ values live in node banks and are copied bank by bank. The other groups are copied parameter
// by parameter, pairing the two stages' ids through their shared suffix.
void LinkManager::copyStagePart (int sourceStage, int targetStage, int group)
{
    if (group == eqGroup)
    {
        // Each stage owns two EQ banks that lie numStages apart, so stage 2 uses banks 2 and 2 +
        // numStages. Both must be copied, and both need an engine.
        for (int side : { 0, (int) numStages })
            eqNodes.eqNodeBank (targetStage + side).copyValuesFrom (eqNodes.eqNodeBank (sourceStage + side));
        eqNodes.ensureStageEqEngine (targetStage);
        eqNodes.ensureStageEqEngine (targetStage + numStages);
        services.markEqDirty();
        eqNodes.publishEqNodeClaims (targetStage);
        return;
    }

    for (const auto& name : linkGroupParams (group))
    {
        const auto sourceId = stagePrefixString (sourceStage) + name;
        const auto targetId = stagePrefixString (targetStage) + name;
        auto* source = shaper::findParameter (parameters, sourceId);
        auto* target = shaper::findParameter (parameters, targetId);
        // A name that either stage lacks is skipped, and the rest of the group is still copied.
        if (source == nullptr || target == nullptr)
            continue;
        if (std::abs (target->getValue() - source->getValue()) > copyTolerance)
        {
            // The marker lives only for this one write, so the host notification happens inside it
            // and nothing later does.
            const ProgrammaticChange programmatic;
            target->setValueNotifyingHost (source->getValue());
        }
        // Done even when the values already matched, because the glide setting can differ on its
        // own.
        if (isNoGlideName (name))
            model.setNoGlide (targetId, model.isGlideDisabled (sourceId));
    }
}

// Replaces both layers and commits them as one curve edit. copyStage and syncStageCurve already
// hold the edit lock when they call this, so the lock has to allow nesting on one thread.
void LinkManager::copyStageCurves (int sourceStage, int targetStage)
{
    const EditLock lock (services);
    auto& source = stageArea.stage (sourceStage);
    auto& target = stageArea.stage (targetStage);
    for (int layer : { layerA, layerB })
    {
        target.layers[(size_t) layer].copyFrom (source.layers[(size_t) layer]);
        target.curveDirty[(size_t) layer] = true;
    }
    model.captureChainOpValues (targetStage, -1);
    model.commitCurveEdit (targetStage, layerA, -1.0f);
}

// Linking makes the target follow the source's values at once. Unlinking moves no values and only
// takes the target out.
void LinkManager::linkStages (int group, int sourceStage, int targetStage, bool link)
{
    const EditLock lock (services);
    if (!LinkState::validGroup (group) || sourceStage == targetStage || !LinkState::validStage (sourceStage) ||
        !LinkState::validStage (targetStage))
        return;

    WholeStateStep step (history);
    discardLinkChanges();
    auto& ids = linkState.linkIds[(size_t) group];
    if (link)
    {
        // Id 0 means unlinked. A source that already has a link keeps its id, so the target joins
        // that link; otherwise the lowest unused id is taken. With ids 0, 1, 1, 2 and the first
        // stage as source, the new id is 3.
        int id = ids[(size_t) sourceStage];
        for (int candidate = 1; id == 0 && candidate <= LinkState::maxLinkId; ++candidate)
            if (std::find (ids.begin(), ids.end(), (std::uint8_t) candidate) == ids.end())
                id = candidate;
        // With every id in use, no link is made and no step is recorded.
        if (id == 0)
            return;
        ids[(size_t) sourceStage] = (std::uint8_t) id;
        ids[(size_t) targetStage] = (std::uint8_t) id;
        // Joining a new link can leave the target's former partner as the last holder of the old
        // id, so the group is pruned before the sync.
        linkState.pruneSingletons (group);
        syncLinkGroupFromStage (group, sourceStage);
    }
    else
    {
        ids[(size_t) targetStage] = 0;
        linkOutOfSyncFlags[(size_t) (group * numStages + targetStage)] = 0;
        const int id = ids[(size_t) sourceStage];
        // A link needs two stages. Taking one out of a pair clears the source's id too, while a
        // link of three goes on with the remaining two.
        if (id != 0 && std::count (ids.begin(), ids.end(), (std::uint8_t) id) == 1)
            ids[(size_t) sourceStage] = 0;
    }
    pushStep (history, step, juce::String (link ? "Link " : "Unlink ") + linkGroupName (group));
}

// A set bit means the part is out of the link. With nodes and segments out, linking nodes leaves
// only the segments bit and syncs the partners from this stage. Unlinking only sets bits, so the
// curves stay as they are until a later edit.
void LinkManager::setCurvePartLink (int stage, std::uint8_t bits, bool link)
{
    const EditLock lock (services);
    if (!LinkState::validStage (stage))
        return;
    WholeStateStep step (history);
    auto& flags = linkState.partFlags[(size_t) curveGroup][(size_t) stage];
    const auto before = flags;
    if (link)
    {
        flags = (std::uint8_t) (flags & ~bits);
        // Without a change of bits there is nothing new to share, and the partners are not
        // written.
        if (flags != before)
            syncLinkGroupFromStage (curveGroup, stage);
    }
    else
        flags = (std::uint8_t) ((flags | bits) & allCurveParts);
    pushStep (history, step, link ? "Link curve part" : "Unlink curve part");
}

// Every stage gets id 1, which replaces any separate links the group had. Part flags and
// exclusions are not touched, so a stage still keeps the parts and parameters it had taken out.
void LinkManager::linkAll (int group, int sourceStage)
{
    const EditLock lock (services);
    if (!LinkState::validGroup (group) || !LinkState::validStage (sourceStage))
        return;
    WholeStateStep step (history);
    discardLinkChanges();
    linkState.linkIds[(size_t) group].fill (1);
    syncLinkGroupFromStage (group, sourceStage);
    pushStep (history, step, juce::String ("Link all ") + linkGroupName (group));
}

// Makes the given stage the reference: its partners take over its curves and lose their
// out-of-sync flags, so later edits reach them again.
void LinkManager::relinkToStage (int stage)
{
    const EditLock lock (services);
    WholeStateStep step (history);
    syncLinkGroupFromStage (curveGroup, stage);
    pushStep (history, step, "Re-sync CURVE");
}

// Pushes values first and then, for the CURVE group only, pads and curves. It takes no lock and
// records no step itself; linkStages, setCurvePartLink, linkAll and relinkToStage do both around
// it. A stage without a partner returns at once.
void LinkManager::syncLinkGroupFromStage (int group, int sourceStage)
{
    const auto partners = linkState.linkedStages (group, sourceStage);
    if (partners.size() < 2)
        return;

    {
        const ChangeOrigin origin (ChangeOrigin::linkPropagation);
        if (group == eqGroup)
        {
            for (int partner : partners)
            {
                if (partner == sourceStage)
                    continue;
                for (int side : { 0, (int) numStages })
                    for (int node = 0; node < eqnode::numNodes; ++node)
                        for (int field = 0; field < eqnode::numFields; ++field)
                        {
                            // Field names count nodes from 1, so node 0 has names starting with
                            // eqN1. LinkTables builds the same names for its slot table.
                            const auto name = "eqN" + juce::String (node + 1) + eqfields::fieldId (field);
                            if (linkState.isExcluded (eqGroup, partner, name))
                                continue;
                            eqNodes.setEqNodeField (partner + side, node, field,
                                                    eqNodes.eqNodeBank (sourceStage + side).value (node, field), 2);
                        }
            }
        }
        else
        {
            for (const auto& name : linkGroupParams (group))
            {
                auto* source = shaper::findParameter (parameters, stagePrefixString (sourceStage) + name);
                if (source == nullptr)
                    continue;
                // Read once, so every partner gets the same snapped value.
                const float plain = snappedPlainValueOf (*source);
                for (int partner : partners)
                    if (partner != sourceStage && linkState.isParamLinked (group, partner, name))
                        setParameterProgrammaticallyIfChanged (
                            shaper::findParameter (parameters, stagePrefixString (partner) + name), plain);
            }
        }
    }

    if (group != curveGroup)
        return;

    // The partners' curve commits must not spread again from each partner: a partner that keeps
    // its node positions would otherwise hand them back to the stage the sync started from.
    const auto guard = curveEditPropagating;
    curveEditPropagating = 1;
    const auto& source = stageArea.stage (sourceStage);
    for (int partner : partners)
    {
        if (partner == sourceStage)
            continue;
        // Cleared whatever parts the partner keeps; while it is set, propagateCurveEdit and
        // propagatePadRouting pass the partner over.
        linkOutOfSyncFlags[(size_t) (curveGroup * numStages + partner)] = 0;
        const auto flags = linkState.partFlags[(size_t) curveGroup][(size_t) partner];
        // The pads are brought over before syncStageCurve runs. Were they still different there,
        // it would treat the chain as the partner's own and leave it out.
        if ((flags & warpsPart) == 0)
        {
            model.setSlotRoutingTree (slot::replaceStageSlots (
                model.slotRoutingTree(), partner, slot::stageSlotsTree (model.slotRoutingTree(), sourceStage)));
            auto& target = stageArea.stage (partner);
            for (int layer : { layerA, layerB })
            {
                const auto& from = source.layers[(size_t) layer];
                auto& to = target.layers[(size_t) layer];
                // Equal op lists keep the partner's chain object and take only the values.
                if (from.chain == nullptr || to.chain == nullptr || !chain::opsEqual (from.chain->ops, to.chain->ops))
                    to.copyChainState (from);
                else
                {
                    // The control values come from the source here, unlike in propagatePadRouting,
                    // which gives a partner its own values back.
                    to.opSlots = from.opSlots;
                    to.opSlotCount = from.opSlotCount;
                }
                target.curveDirty[(size_t) layer] = true;
            }
            pads.reapplyStageRouting (partner, true, 0);
        }
        // A partner that keeps all three parts takes nothing from the source's curves.
        if ((flags & (nodesPart | segmentsPart | warpsPart)) != (nodesPart | segmentsPart | warpsPart))
            syncStageCurve (sourceStage, partner, flags);
    }
    // The earlier value is put back instead of 0, because the sync may run inside a propagation
    // that has already set the guard.
    curveEditPropagating = guard;
}

//==============================================================================
// Links that follow a stage

void LinkManager::moveStageLinks (int to, int from)
{
    // A negative from is allowed and means that nothing moves in: the stage at to is simply left
    // unlinked, with no flags or exclusions.
    if (to < 0 || to >= numStages || from >= numStages)
        return;
    for (int group = 0; group < numLinkGroups; ++group)
    {
        auto& ids = linkState.linkIds[(size_t) group];
        auto& flags = linkState.partFlags[(size_t) group];
        auto& exclusions = linkState.exclusions[(size_t) group];
        auto& outOfSync = linkOutOfSyncFlags;
        const auto slot = [group] (int stage) { return (size_t) (group * numStages + stage); };
        ids[(size_t) to] = from >= 0 ? ids[(size_t) from] : 0;
        flags[(size_t) to] = from >= 0 ? flags[(size_t) from] : 0;
        exclusions[(size_t) to] = from >= 0 ? exclusions[(size_t) from] : juce::StringArray();
        outOfSync[slot (to)] = from >= 0 ? outOfSync[slot (from)] : 0;
        // The old place must be emptied, or both places would hold the id and look like a linked
        // pair. When stage 4 with id 2 moves to 3, stage 3 gets id 2 and stage 4 gets 0.
        if (from >= 0)
        {
            ids[(size_t) from] = 0;
            flags[(size_t) from] = 0;
            exclusions[(size_t) from].clear();
            outOfSync[slot (from)] = 0;
        }
        // Overwriting the links at to can leave its former partner alone under an id.
        linkState.pruneSingletons (group);
    }
    discardLinkChanges();
}

// Exchanges all four link records of the two stages in every group. The number of stages holding
// each id stays the same, so no link can shrink to one stage and no pruning is needed.
void LinkManager::swapStageLinks (int a, int b)
{
    if (a < 0 || a >= numStages || b < 0 || b >= numStages || a == b)
        return;
    for (int group = 0; group < numLinkGroups; ++group)
    {
        std::swap (linkState.linkIds[(size_t) group][(size_t) a], linkState.linkIds[(size_t) group][(size_t) b]);
        std::swap (linkState.partFlags[(size_t) group][(size_t) a], linkState.partFlags[(size_t) group][(size_t) b]);
        linkState.exclusions[(size_t) group][(size_t) a].swapWith (linkState.exclusions[(size_t) group][(size_t) b]);
        std::swap (linkOutOfSyncFlags[(size_t) (group * numStages + a)],
                   linkOutOfSyncFlags[(size_t) (group * numStages + b)]);
    }
    discardLinkChanges();
    // The tables hold their own copy of the ids and of what each stage follows, so they have to be
    // brought up to date after the swap.
    refreshLinkTables();
}

} // namespace shaper
