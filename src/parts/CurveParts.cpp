#include "parts/CurveParts.h"

#include "chain/OpUid.h"
#include "chain/TreeValues.h"
#include "curve/CurveModel.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/StateTreeKeys.h"

#include <memory>

namespace shaper::parts
{

namespace
{
    using namespace statekeys;
    const juce::Identifier curvePartType{ "CURVE_PART" };

    /** The properties a curve part carries besides its children, in the order it writes them. */
    const juce::Identifier* const shapeKeys[] = { &curveBaseKey, &foldBankKey };

    bool isShapeChild (const juce::ValueTree& child)
    {
        return child.hasType (nodeType) || child.hasType (framesType);
    }

    bool readsTrue (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        return chain::readInt64 (tree[key], 0) != 0;
    }

    /** The layer as a curve model before a load: default nodes (uids kept), no node-bound ops, op
        controls at their defaults, no base table, no frames, revisions raised, mirrors re-synced. */
    void prepareForLoad (model::CurveModel& curve)
    {
        curve.reset (false);
    }

    /** The frame snapshots of a part get chain op uids of their own, as a loaded preset's do, so
        that nothing brought in from a file shares an op identity with what is already there. */
    juce::ValueTree framesWithFreshUids (const juce::ValueTree& frames)
    {
        juce::ValueTree holder ("PART");
        juce::ValueTree shell (curveType);
        shell.appendChild (frames.createCopy(), nullptr);
        holder.appendChild (shell, nullptr);
        chain::remintTreeUids (holder);
        auto copy = shell.getChild (0);
        shell.removeChild (copy, nullptr);
        return copy;
    }

    /** The target's own curve tree (node uids included) with the shape a part replaces taken out:
        symmetry, slots, chain and other properties stay. */
    juce::ValueTree targetWithoutShape (const model::CurveModel& target)
    {
        juce::ValueTree merged;
        target.toTree (merged, true);
        for (int i = merged.getNumChildren(); --i >= 0;)
            if (isShapeChild (merged.getChild (i)))
                merged.removeChild (i, nullptr);
        for (const auto* key : shapeKeys)
            merged.removeProperty (*key, nullptr);
        return merged;
    }

    /** The curve a neutral part stands for: the target fully reset, written without uids. */
    juce::ValueTree neutralSource (const model::CurveModel& target)
    {
        auto scratch = std::make_unique<model::CurveModel>();
        scratch->copyFrom (target);
        scratch->reset (false);
        juce::ValueTree tree;
        scratch->toTree (tree, false);
        return tree;
    }

    /** The merged tree: the target's own curve with the source's shape. */
    juce::ValueTree mergeShape (const model::CurveModel& target, const juce::ValueTree& part)
    {
        auto merged = targetWithoutShape (target);
        const auto source = readsTrue (part, partNeutralKey) ? neutralSource (target) : part;
        for (const auto* key : shapeKeys)
            if (source.hasProperty (*key))
                merged.setProperty (*key, source[*key], nullptr);
        for (const auto& child : source)
        {
            if (child.hasType (nodeType))
                merged.appendChild (child.createCopy(), nullptr);
            else if (child.hasType (framesType))
                merged.appendChild (framesWithFreshUids (child), nullptr);
        }
        return merged;
    }

} // namespace

juce::ValueTree stripStageKeys (const juce::ValueTree& curve)
{
    auto copy = curve.createCopy();
    copy.removeProperty (curveStageKey, nullptr);
    copy.removeProperty (curveSecondKey, nullptr);
    return copy;
}

juce::ValueTree stageCurveTree (const juce::ValueTree& state, int stage, int layer)
{
    const auto found = MorphEngine::findStageCurveTree (state, stage, layer == 1 ? 1 : 0);
    if (!found.isValid())
    {
        juce::ValueTree neutral (curveType);
        neutral.setProperty (partNeutralKey, true, nullptr);
        neutral.setProperty (partLayerKey, layer, nullptr);
        return neutral;
    }
    auto tree = stripStageKeys (found);
    tree.setProperty (partLayerKey, layer, nullptr);
    return tree;
}

juce::ValueTree curvePartTree (const juce::ValueTree& state, int stage, int layer)
{
    const auto curve = stageCurveTree (state, stage, layer);
    juce::ValueTree part (curveType);
    part.setProperty (partLayerKey, layer, nullptr);
    if (readsTrue (curve, partNeutralKey))
    {
        part.setProperty (partNeutralKey, true, nullptr);
        return part;
    }
    for (const auto* key : shapeKeys)
        if (curve.hasProperty (*key))
            part.setProperty (*key, curve[*key], nullptr);
    for (const auto& child : curve)
        if (isShapeChild (child))
            part.appendChild (child.createCopy(), nullptr);
    return part;
}

juce::ValueTree captureCurvePart (ShaperAudioProcessor&, const juce::ValueTree& state, const Address& address)
{
    juce::ValueTree payload (curvePartType);
    payload.appendChild (curvePartTree (state, address.stage, address.layer), nullptr);
    return payload;
}

bool applyCurvePart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                     juce::String*)
{
    const auto part = payload.getChildWithName (curveType);
    if (!part.isValid() || static_cast<unsigned> (address.stage) >= 12u)
        return false;

    const int layer = address.layer == 1 ? 1 : 0;
    auto& target = processor.model().curveForEdit (address.stage, layer);
    const auto merged = mergeShape (target, part);

    // The trial: a scratch copy of the target takes the merged tree first, so that a tree the
    // curve reader refuses (fewer than 2 or more than 32 nodes) leaves the target as it was.
    {
        auto scratch = std::make_unique<model::CurveModel>();
        scratch->copyFrom (target);
        prepareForLoad (*scratch);
        if (!scratch->fromTree (merged))
            return false;
    }

    prepareForLoad (target);
    if (!target.fromTree (merged))
        return false;

    processor.pads().reapplyStageRouting (address.stage, false, 0);
    processor.model().commitCurveEdit (address.stage, layer, -1.0f);
    return true;
}

} // namespace shaper::parts
