#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"
#include "params/LinksTree.h"
#include "params/NodeBank.h"
#include "params/ParamRule.h"

#include "chain/OpUid.h"
#include "chain/TreeValues.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr int stateVersion = 4;
    const juce::Identifier uiPreferencesType{ "UIPREFS" };

    /** An integer property that is really an integer (absent or anything else gives fallback). */
    int readIndex (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
    {
        const auto& value = tree[key];
        if (value.isInt() || value.isInt64())
            return (int) juce::jlimit<juce::int64> (-1, 1 << 20, (juce::int64) value);
        return fallback;
    }

    /** The same for a flag: true only for a true bool or a non-zero integer. */
    bool readFlag (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        const auto& value = tree[key];
        if (value.isBool() || value.isInt() || value.isInt64())
            return (bool) value;
        return false;
    }

    /** A stored parameter tree as the framework's parameter state may take it over. That reader
        turns every child's "id" into text and its "value" into a float whatever their kinds (a NaN
        double's text is undefined, a NaN value would reach the host), so a child whose id is no
        text is dropped and a value that is no finite number is removed: its parameter takes its
        default. */
    juce::ValueTree readableParameters (const juce::ValueTree& stored)
    {
        constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();
        auto state = stored.createCopy();
        for (int i = state.getNumChildren(); --i >= 0;)
        {
            auto child = state.getChild (i);
            const auto& id = child[parameterIdKey];
            if (!id.isVoid() && !id.isString())
            {
                state.removeChild (i, nullptr);
                continue;
            }
            if (child.hasProperty (parameterValueKey) &&
                std::isnan (chain::readFiniteFloat (child[parameterValueKey], unreadable)))
                child.removeProperty (parameterValueKey, nullptr);
        }
        return state;
    }

    bool isValidText (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
    }

    bool isValidValue (const juce::var& value)
    {
        if (value.isString())
            return isValidText (value.toString());
        if (const auto* items = value.getArray())
            for (const auto& item : *items)
                if (!isValidValue (item))
                    return false;
        return true;
    }

    /** Every type, property name and text value is well-formed UTF-8. The stream reader takes
        text bytes as they come, and the string functions then read past malformed sequences. The
        bounded reader has already limited the depth. */
    bool holdsOnlyValidText (const juce::ValueTree& tree)
    {
        if (!isValidText (tree.getType().toString()))
            return false;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (!isValidText (name.toString()) || !isValidValue (tree[name]))
                return false;
        }
        for (const auto& child : tree)
            if (!holdsOnlyValidText (child))
                return false;
        return true;
    }
} // namespace

void ShaperAudioProcessor::keepInstanceUiProperties (juce::ValueTree& root) const
{
    // Properties the running state leaves unwritten (at their defaults) are not carried over, so
    // the loaded ones stand: the stage colours come from the preset only while none is set here.
    juce::ValueTree current (stateRootType);
    writeUiProperties (current);
    for (int i = 0; i < current.getNumProperties(); ++i)
    {
        const auto name = current.getPropertyName (i);
        if (ParamRule::scopeOf (name.toString()) != ParamRule::stageBound)
            root.setProperty (name, current[name], nullptr);
    }
}

void ShaperAudioProcessor::keepInstanceParameters (juce::ValueTree& state, bool keepOverridden) const
{
    // Every instance parameter keeps its current value, snapped to a legal one; a stored child of
    // it takes that value and a missing one is added, so it does not fall back to its default.
    // Recalling a cell from the pad also keeps what the user changed by hand while morphing.
    std::map<juce::String, std::pair<float, bool>> keep;
    std::vector<const juce::RangedAudioParameter*> kept;
    const auto add = [&keep, &kept] (const juce::RangedAudioParameter& parameter)
    {
        const float value =
            parameter.getNormalisableRange().snapToLegalValue (parameter.convertFrom0to1 (parameter.getValue()));
        if (keep.emplace (parameter.paramID, std::make_pair (value, false)).second)
            kept.push_back (&parameter);
    };
    for (auto* parameter : parameterDefaults.nonStageParameters())
        add (*parameter);
    if (keepOverridden && morph().overridesPresent())
        morph().forEachOverriddenParameter ([&] (juce::RangedAudioParameter& parameter) { add (parameter); });

    for (auto child : state)
    {
        const auto found = keep.find (child[parameterIdKey].toString());
        if (found == keep.end() || found->second.second)
            continue;
        child.setProperty (parameterValueKey, found->second.first, nullptr);
        found->second.second = true;
    }
    for (const auto* parameter : kept)
    {
        auto& entry = keep[parameter->paramID];
        if (entry.second)
            continue;
        juce::ValueTree child (parameterChildType);
        child.setProperty (parameterIdKey, parameter->paramID, nullptr);
        child.setProperty (parameterValueKey, entry.first, nullptr);
        state.appendChild (child, nullptr);
        entry.second = true;
    }
}

void ShaperAudioProcessor::applyCurveSnapshotCurves (const juce::ValueTree& tree)
{
    // A reset keeps the layer's chain, and a state leaves reset layers out: without its default
    // chain back, a layer would keep the ops of whatever was loaded before (an undone preset's
    // among them) while every state written afterwards says it holds none.
    const auto resetLayer = [] (model::CurveModel& layer)
    {
        layer.setChain (nullptr);
        layer.reset (false);
    };
    for (int stage = 0; stage < numStages; ++stage)
        for (auto& layer : stageArea.stage (stage).layers)
            resetLayer (layer);

    for (const auto& child : tree)
    {
        if (!child.hasType (curveType))
            continue;
        const int stage = readIndex (child, curveStageKey, -1);
        if (stage < 0 || stage >= numStages)
            continue;
        auto& layer = stageArea.stage (stage).layers[readFlag (child, curveSecondKey) ? 1 : 0];
        // A child the curve reader refuses leaves its layer at the reset state.
        if (!layer.fromTree (child))
            resetLayer (layer);
    }
}

bool ShaperAudioProcessor::applyStateTree (const void* bytes, std::size_t size, int mode, bool morphRecall,
                                           juce::ValueTree* loadedTree)
{
    const EditLock lock (*this);
    const ChangeOrigin origin (ChangeOrigin::stateRestore);

    if (bytes == nullptr || size == 0)
        return false;
    auto root = readStateBlob (bytes, size);
    if (!root.hasType (stateRootType) || !holdsOnlyValidText (root))
        return false;

    // A newer format may mean its values differently, so it is refused whole rather than half
    // understood. A state without a version comes from the first format.
    if ((int) root.getProperty (stateVersionKey, 1) > stateVersion)
        return false;

    const bool keepsInstance = mode == 1 || mode == 2;
    if (keepsInstance)
    {
        // The running instance keeps its own look and its place for the routings and cells.
        keepInstanceUiProperties (root);
        if (mode == 2 || morphRecall)
        {
            root.removeChild (root.getChildWithName (slotsType), nullptr);
            if (slotRoutingTree.isValid())
                root.appendChild (slotRoutingTree.createCopy(), nullptr);
        }
        if (mode == 1)
        {
            root.removeChild (root.getChildWithName (morphType), nullptr);
            const auto cells = morph().writeMorphTree();
            if (cells.isValid())
                root.appendChild (cells, nullptr);
        }
    }

    readUiProperties (root);

    const auto params = root.getChildWithName (parameters.state.getType());
    if (params.isValid())
    {
        auto state = readableParameters (params);
        if (keepsInstance)
            keepInstanceParameters (state, morphRecall);
        else
            pads().appendLaneParameters (state, pads().readLaneValues (root));
        parameters.replaceState (state);
    }
    changeFlags.set (ChangeFlag::audioSync);

    // Loaded chain ops get uids of their own, so that a preset loaded twice, or into the state it
    // came from, never shares an op identity with what is already there.
    if (mode == 1 && !morphRecall)
        chain::remintTreeUids (root);

    applyCurveSnapshotCurves (root);
    eqNodeModel.readEqNodes (root, morphRecall);
    frames().readGhosts (root);
    if (mode == 0)
    {
        frames().readWavetableSources (root, nullptr);
        slotPools.readSlotPools (root, false);
    }

    // The node-count parameters stay as the state holds them: a host may have moved them after
    // the curves last absorbed them, and the engine synchronisation reconciles the two.
    for (int stage = 0; stage < numStages; ++stage)
        captureChainOpValues (stage, -1);
    pushSymWarpAndCollapse();

    const auto slots = root.getChildWithName (slotsType);
    slotRoutingTree = slots.isValid() ? slots.createCopy() : juce::ValueTree();
    pads().applyAllPadRoutings();
    if (mode == 0)
        pads().showLoadedControlsInLanes();
    readNoGlide (root.getChildWithName (noGlideType));
    readOverhand (root.getChildWithName (overhandType));
    // No "LINKS" child unlinks everything; the link tables follow at the lock's release.
    linkManager.state() = readLinksTree (root.getChildWithName (linksType));
    linkManager.refreshCurveOutOfSync();

    morph().readStateMorphCells (root.getChildWithName (morphType));
    // The loaded curves are the stages' own again. A restore holds the morph, so the loaded sound
    // stands until the pad is touched; recalling a cell from the pad keeps it running. After a
    // load the next blend starts afresh and a cell under the position is applied again; a recall
    // keeps the blend it came from, so the recalled cell's own curves stay on the stages while
    // the position rests there.
    morph().setMorphBlending (false);
    if (!morphRecall)
        morph().forgetTableBlend();
    morph().bookkeeping().exactCell = -1;
    morph().bookkeeping().lanePushedCell = -1;
    if (!morphRecall)
    {
        eqNodeModel.clearEqEditMarks();
        morph().clearMorphOverrideMarks();
        morph().cells().morphHeld = morph().countMorphCells() >= 2 ? 1 : 0;
        if (mode == 1 && morph().cells().morphHeld != 0)
            morph().bookkeeping().nearestCell = -1;
    }

    // The restored base tables stand until a grid position moves.
    frames().syncGridPositions();
    markAllStagesDirty();
    publishCurves (-1.0f);

    if (loadedTree != nullptr)
        *loadedTree = root;
    return true;
}

void ShaperAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const EditLock lock (*this);
    juce::ValueTree loaded;
    if (sizeInBytes <= 0 || !applyStateTree (data, (std::size_t) sizeInBytes, 0, false, &loaded))
        return;

    const auto preferences = loaded.getChildWithName (uiPreferencesType);
    if (preferences.isValid())
        uiPreferencesTree = preferences.createCopy();
    randomizer.readHolds (loaded);

    changeFlags.set (ChangeFlag::modelSync, ChangeFlag::audioSync);
    history().undoManager().clearUndoHistory();
    history().recaptureBaseline();
    history().notifyStateRestored();
    lastAppliedQuality = -2;
    lastAppliedCeiling = -2;
}

} // namespace shaper
