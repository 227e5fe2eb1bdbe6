#include "processor/ShaperAudioProcessor.h"

#include "params/NodeBank.h"
#include "state/PackedParameters.h"
#include "state/ValueTreeCheck.h"

#include <map>

namespace shaper
{

namespace
{
    constexpr int stateVersion = 4;
    const juce::Identifier stateRootType{ "ZEMRA" };
    const juce::Identifier stateVersionKey{ "version" };
    const juce::Identifier packedTreeType{ "PARAMSX" };
    const juce::Identifier packedTypeKey{ "t" };
    const juce::Identifier packedDataKey{ "d" };
    const juce::Identifier parameterChildType{ "PARAM" };
    const juce::Identifier parameterTreeType{ "PARAMS" };
    const juce::Identifier parameterIdKey{ "id" };
    const juce::Identifier parameterValueKey{ "value" };
    const juce::Identifier curveStageKey{ "stage" };
    const juce::Identifier curveSecondKey{ "second" };
    const juce::Identifier morphType{ "MORPH" };
    const juce::Identifier morphSlotType{ "SLOT" };
    const juce::Identifier morphIndexKey{ "index" };
    const juce::Identifier morphDataKey{ "data" };
    const juce::Identifier noGlideType{ "NOGLIDE" };
    const juce::Identifier noGlideIdsKey{ "ids" };
    const juce::Identifier overhandType{ "OVERHAND" };
    const juce::Identifier overhandStagesKey{ "stages" };
    const juce::Identifier stageListType{ "PARAMS" };
    const juce::Identifier stageListChildType{ "P" };
    const juce::Identifier stageListNameKey{ "f" };
    const juce::Identifier stageListValueKey{ "v" };

    // The bit order of a stage's no-glide mask.
    const char* const noGlideNames[] = { "drive", "outGain", "chanAng", "chanSep", "symWarp", "qcCollapse" };
    constexpr int claimLayerShift = 27; // a claim key: bits 28-31 the stage, 27 the layer

    bool claimsLayer (const pool::SlotPool& slotPool, int slot, int stage, int layer) noexcept
    {
        const int key = slotPool.keyOf (slot);
        return key != pool::noClaim &&
               (((std::uint32_t) key) >> claimLayerShift) == (std::uint32_t) (stage * 2 + layer);
    }

    /** The curve's every node field and op value, as its tree with uids holds them. */
    bool sameCurve (const model::CurveModel& a, const model::CurveModel& b)
    {
        juce::ValueTree ta, tb;
        a.toTree (ta, true);
        b.toTree (tb, true);
        return ta.isEquivalentTo (tb);
    }
} // namespace

juce::ValueTree ShaperAudioProcessor::buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources,
                                                      bool sourcesByReference)
{
    // Pools, ghosts, wavetable sources and links join the tree with their owners.
    juce::ignoreUnused (withPoolsAndSources, sourcesByReference);
    juce::ValueTree root (stateRootType);
    root.setProperty (stateVersionKey, stateVersion, nullptr);
    root.appendChild (parameters.copyState(), nullptr);

    // Untouched layers stay out, unless a pool slot still refers to them.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& curve = *stageCurve (stage, layer);
            const model::CurveModel* source = &curve;
            model::CurveModel settled;
            if (isLayerLive (stage, layer))
            {
                settled.copyFrom (curve);
                settleLaneValues (stage, layer, settled);
                if (!sameCurve (settled, curve))
                    source = &settled;
            }
            if (isCurveAtReset (*source) && !hasPoolClaim (stage, layer))
                continue;
            root.appendChild (writeStageCurveTree (*source, stage, layer), nullptr);
        }

    for (int side = 0; side < eqnode::numSides; ++side)
    {
        const auto nodes = eqnode::writeEqNodes (eqBanks[(size_t) side].values, eqFieldTable, side);
        if (nodes.isValid())
            root.appendChild (nodes, nullptr);
    }

    if (slotRoutingTree.isValid())
        root.appendChild (slotRoutingTree.createCopy(), nullptr);
    for (const auto& list : { writeNoGlide(), writeOverhand() })
        if (list.isValid())
            root.appendChild (list, nullptr);

    if (withMorphAndPrefs)
    {
        if (uiPreferencesTree.isValid())
            root.appendChild (uiPreferencesTree.createCopy(), nullptr);
        const auto morph = writeMorphTree();
        if (morph.isValid())
            root.appendChild (morph, nullptr);
    }
    return root;
}

juce::ValueTree ShaperAudioProcessor::writeMorphTree() const
{
    juce::ValueTree morph (morphType);
    for (int cell = 0; cell < morphCellCount; ++cell)
    {
        const auto& bytes = morphCellBlobs.bytes[(size_t) cell];
        if (!morphCellBlobs.filled[(size_t) cell] || bytes.isEmpty())
            continue;
        juce::ValueTree slot (morphSlotType);
        slot.setProperty (morphIndexKey, cell, nullptr);
        slot.setProperty (morphDataKey, bytes, nullptr);
        morph.appendChild (slot, nullptr);
    }
    return morph.getNumChildren() > 0 ? morph : juce::ValueTree();
}

juce::ValueTree ShaperAudioProcessor::writeStageCurveTree (const model::CurveModel& curve, int stage, int layer)
{
    juce::ValueTree tree;
    curve.toTree (tree, true);
    tree.setProperty (curveStageKey, stage, nullptr);
    tree.setProperty (curveSecondKey, layer == 1, nullptr);
    return tree;
}

bool ShaperAudioProcessor::isCurveAtReset (const model::CurveModel& curve)
{
    if (curve.hasUnknownOps())
        return false;
    model::CurveModel reset;
    reset.copyFrom (curve);
    reset.reset (false);
    juce::ValueTree written, fresh;
    curve.toTree (written, false);
    reset.toTree (fresh, false);
    return written.isEquivalentTo (fresh);
}

bool ShaperAudioProcessor::hasPoolClaim (int stage, int layer) const noexcept
{
    for (const auto* slotPool : { &nodePool, &segmentPool })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer))
                return true;
    return false;
}

bool ShaperAudioProcessor::isLayerLive (int stage, int layer) const noexcept
{
    // Layer B only counts while some stage splits its layers. Pad lanes join with their binding.
    if (layer == 1 && !layersSplit())
        return false;
    for (const auto* slotPool : { &nodePool, &segmentPool })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer) && slotStampIsRecent (*slotPool, slot))
                return true;
    return false;
}

void ShaperAudioProcessor::settleLaneValues (int stage, int layer, model::CurveModel& copy) const
{
    // The lane appliers only read the pools; they are not const because the synchronisation also
    // updates the lanes' last values, which this call asks them not to.
    auto& self = const_cast<ShaperAudioProcessor&> (*this);
    bool moved = false;
    self.applyNodeLanes (stage, layer, copy, false, false, moved);
    self.applySegmentLanes (stage, layer, copy, false, false, true, false);
}

juce::ValueTree ShaperAudioProcessor::writeNoGlide() const
{
    juce::StringArray ids;
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto mask = noGlideMask (stage);
        for (int bit = 0; bit < (int) std::size (noGlideNames); ++bit)
            if ((mask & (1u << bit)) != 0)
                ids.add (stagePrefixString (stage) + noGlideNames[bit]);
    }
    if (ids.isEmpty())
        return {};
    juce::ValueTree tree (noGlideType);
    tree.setProperty (noGlideIdsKey, ids.joinIntoString (" "), nullptr);
    return tree;
}

void ShaperAudioProcessor::readNoGlide (const juce::ValueTree& tree)
{
    for (int stage = 0; stage < numStages; ++stage)
        setNoGlideMask (stage, 0);
    if (!tree.isValid())
        return;
    for (const auto& id : juce::StringArray::fromTokens (tree[noGlideIdsKey].toString(), " ", ""))
        setNoGlide (id, true);
}

juce::ValueTree ShaperAudioProcessor::writeOverhand() const
{
    juce::StringArray stages;
    for (int stage = 0; stage < numStages; ++stage)
        if (curveEdits.stages[(size_t) stage].overSlopeManual)
            stages.add (stagePrefixString (stage));
    if (stages.isEmpty())
        return {};
    juce::ValueTree tree (overhandType);
    tree.setProperty (overhandStagesKey, stages.joinIntoString (" "), nullptr);
    return tree;
}

void ShaperAudioProcessor::readOverhand (const juce::ValueTree& tree)
{
    juce::StringArray tokens;
    if (tree.isValid())
        tokens = juce::StringArray::fromTokens (tree[overhandStagesKey].toString(), " ", "");
    for (int stage = 0; stage < numStages; ++stage)
    {
        auto& state = curveEdits.stages[(size_t) stage];
        state.overSlopeManual = tokens.contains (stagePrefixString (stage));
        state.overSlopeFromCurve = false;
    }
}

juce::ValueTree ShaperAudioProcessor::stageParamsTree (const juce::ValueTree& state, int stage)
{
    juce::ValueTree list (stageListType);
    if (stage < 0 || stage >= numStages)
        return list;
    const auto& prefix = stagePrefixString (stage);
    std::map<juce::String, float> values; // juce::String orders by character codes
    for (const auto& child : state.getChildWithName (parameterTreeType))
    {
        const auto id = child[parameterIdKey].toString();
        if (!id.startsWith (prefix))
            continue;
        const auto name = id.substring (stagePrefixLength);
        if (name.startsWith ("node") || name.startsWith ("seg"))
            continue;
        values[name] = (float) (double) child[parameterValueKey];
    }
    for (const auto& [name, value] : values)
    {
        juce::ValueTree entry (stageListChildType);
        entry.setProperty (stageListNameKey, name, nullptr);
        entry.setProperty (stageListValueKey, (double) value, nullptr);
        list.appendChild (entry, nullptr);
    }
    return list;
}

const model::CurveModel* ShaperAudioProcessor::stageCurve (int stage, int layer) const noexcept
{
    if (stage < 0 || stage >= numStages || layer < 0 || layer > 1)
        return nullptr;
    return &stageArea.stage (stage).layers[(size_t) layer];
}

void ShaperAudioProcessor::writeStateBlob (juce::MemoryBlock& out, bool withMorphAndPrefs, bool withPoolsAndSources,
                                           bool sourcesByReference)
{
    auto tree = buildStateTree (withMorphAndPrefs, withPoolsAndSources, sourcesByReference);
    addPackedParameters (tree);
    juce::MemoryOutputStream stream (out, false);
    tree.writeToStream (stream);
    stream.flush();
    out.setSize (stream.getDataSize());
}

void ShaperAudioProcessor::captureWholeState (juce::MemoryBlock& out)
{
    writeStateBlob (out, true, true, true);
}

void ShaperAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts ask from their own threads while an offline render may be writing the model inside
    // the render handshake; the lock waits for the block to finish.
    const EditLock lock (*this);
    writeStateBlob (destData, true, true, false);
}

void ShaperAudioProcessor::addPackedParameters (juce::ValueTree& state) const
{
    const auto type = parameters.state.getType();
    const auto params = state.getChildWithName (type);
    if (!params.isValid())
        return;

    const auto& registry = parameterDefaults.records();
    std::vector<float> values;
    values.reserve (registry.size());
    for (const auto& entry : registry)
        values.push_back (entry.defaultValue);

    for (const auto& child : params)
    {
        const int index = parameterDefaults.indexOf (child[parameterIdKey].toString());
        if (index < 0)
            continue;
        const auto& value = child[parameterValueKey];
        values[(size_t) index] = value.isVoid() ? registry[(size_t) index].defaultValue : (float) (double) value;
    }

    juce::ValueTree packed (packedTreeType);
    packed.setProperty (packedTypeKey, type.toString(), nullptr);
    packed.setProperty (packedDataKey, encodePackedParameters (registry, values), nullptr);

    const int index = state.indexOf (params);
    state.removeChild (index, nullptr);
    state.addChild (packed, index, nullptr);
}

juce::ValueTree ShaperAudioProcessor::readStateBlob (const void* bytes, std::size_t size) const
{
    // JUCE's reader trusts every count and size it meets; only bytes that walk as one whole,
    // bounded tree reach it.
    if (!isWholeValueTree (bytes, size))
        return {};

    auto tree = juce::ValueTree::readFromData (bytes, size);
    const auto packed = tree.getChildWithName (packedTreeType);
    if (!packed.isValid())
        return tree;

    int code = packedBlockNotABlock;
    juce::ValueTree decoded;
    if (const auto* block = packed[packedDataKey].getBinaryData())
    {
        const auto typeText = packed[packedTypeKey].toString();
        const juce::Identifier type = typeText.isNotEmpty() ? juce::Identifier (typeText) : parameters.state.getType();
        decoded = decodePackedParameters (parameterDefaults.records(), *block, type, parameterChildType, code);
    }

    if (code != packedBlockOk)
    {
        juce::Logger::writeToLog ("QUORVANEL state: refusing a packed parameter block -- " +
                                  packedBlockCodeText (code));
        return {};
    }

    const int index = tree.indexOf (packed);
    tree.removeChild (index, nullptr);
    tree.addChild (decoded, index, nullptr);
    return tree;
}

} // namespace shaper
