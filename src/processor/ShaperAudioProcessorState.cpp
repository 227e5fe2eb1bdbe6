#include "processor/ShaperAudioProcessor.h"

#include "chain/algo/AlgoDesc.h"
#include "params/LinksTree.h"
#include "params/NodeBank.h"
#include "state/PackedParameters.h"
#include "state/PresetFiles.h"
#include "state/StateTreeKeys.h"
#include "state/ValueTreeCheck.h"
#include "ui/EditorSize.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr int stateVersion = 4;
    const juce::Identifier packedTreeType{ "PARAMSX" };
    const juce::Identifier packedTypeKey{ "t" };
    const juce::Identifier packedDataKey{ "d" };
    const juce::Identifier noGlideIdsKey{ "ids" };
    const juce::Identifier overhandStagesKey{ "stages" };
    const juce::Identifier stageListChildType{ "P" };

    // The bit order of a stage's no-glide mask.
    const char* const noGlideNames[] = { "drive", "outGain", "chanAng", "chanSep", "symWarp", "qcCollapse" };
    constexpr int claimLayerShift = 27; // a claim key: bits 28-31 the stage, 27 the layer

    /** A pad lane that the host moved within the last `recent` audio blocks. */
    bool padLaneMovedRecently (const PadLaneRecord& record, std::int32_t now, std::int32_t recent) noexcept
    {
        return record.hostMoved.load (std::memory_order_relaxed) != 0 &&
               now - record.hostStamp.load (std::memory_order_relaxed) < recent;
    }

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

    const juce::Identifier editorWKey{ "editorW" };
    const juce::Identifier editorHKey{ "editorH" };
    const juce::Identifier editorUserSetKey{ "editorUserSet" };
    const juce::Identifier scopeModeKey{ "scopeMode" };
    const juce::Identifier scopeOpacityKey{ "scopeOpacity" };
    const juce::Identifier scopeCrossfadeKey{ "scopeCrossfade" };
    const juce::Identifier stageColoursKey{ "stageColours" };
    const juce::Identifier splitOriginsKey{ "splitOrigins" };
    const juce::Identifier vecDecayKey{ "vecDecay" };
    const juce::Identifier vecBrightKey{ "vecBright" };
    const juce::Identifier vecContrastKey{ "vecContrast" };
    const juce::Identifier vecBeamWKey{ "vecBeamW" };
    const juce::Identifier vecHuePreKey{ "vecHuePre" };
    const juce::Identifier vecHuePostKey{ "vecHuePost" };
    const juce::Identifier vecBrushKey{ "vecBrush" };
    const juce::Identifier oscTraceWKey{ "oscTraceW" };
    const juce::Identifier scopeCol1Key{ "scopeCol1" };
    const juce::Identifier scopeCol2Key{ "scopeCol2" };
    const juce::Identifier slideReadKey{ "slideRead" };

    constexpr int fallbackEditorW = 1366;
    constexpr int fallbackEditorH = 1416;
    constexpr int defaultEditorPercent = 80;
    constexpr int maxScopeMode = 3;
    constexpr float maxScopeOpacity = 1.8f;
    constexpr int maxSplitOrigin = 2;
    constexpr int defaultSplitOrigin = 1;

    float readFloat (const juce::ValueTree& root, const juce::Identifier& key, float fallback)
    {
        return root.hasProperty (key) ? (float) (double) root[key] : fallback;
    }
} // namespace

void ShaperAudioProcessor::writeUiProperties (juce::ValueTree& root) const
{
    const auto& ui = uiProperties;
    root.setProperty (editorWKey, ui.editorW, nullptr);
    root.setProperty (editorHKey, ui.editorH, nullptr);
    root.setProperty (editorUserSetKey, ui.editorUserSet, nullptr);
    root.setProperty (scopeModeKey, ui.scopeMode, nullptr);
    root.setProperty (scopeOpacityKey, (double) ui.scopeOpacity, nullptr);
    root.setProperty (scopeCrossfadeKey, (double) ui.scopeCrossfade, nullptr);

    if (std::any_of (ui.stageColours.begin(), ui.stageColours.end(), [] (auto c) { return c != 0; }))
    {
        juce::StringArray tokens;
        for (auto colour : ui.stageColours)
            tokens.add (juce::String::toHexString ((juce::int64) colour));
        root.setProperty (stageColoursKey, tokens.joinIntoString (","), nullptr);
    }
    if (ui.cellMask != UiProperties{}.cellMask)
        root.setProperty (cellExistsKey, (int) ui.cellMask, nullptr);

    juce::String origins;
    bool allDefault = true;
    for (const auto& column : stageArea.columns)
    {
        origins << column.splitOriginRow;
        allDefault = allDefault && column.splitOriginRow == defaultSplitOrigin;
    }
    if (!allDefault)
        root.setProperty (splitOriginsKey, origins, nullptr);

    root.setProperty (vecDecayKey, (double) ui.vecDecay, nullptr);
    root.setProperty (vecBrightKey, (double) ui.vecBright, nullptr);
    root.setProperty (vecContrastKey, (double) ui.vecContrast, nullptr);
    root.setProperty (vecBeamWKey, (double) ui.vecBeamW, nullptr);
    root.setProperty (vecHuePreKey, (double) ui.vecHuePre, nullptr);
    root.setProperty (vecHuePostKey, (double) ui.vecHuePost, nullptr);
    root.setProperty (vecBrushKey, ui.vecBrush, nullptr);
    root.setProperty (oscTraceWKey, (double) ui.oscTraceW, nullptr);
    if (ui.scopeCol1 != 0)
        root.setProperty (scopeCol1Key, (juce::int64) ui.scopeCol1, nullptr);
    if (ui.scopeCol2 != 0)
        root.setProperty (scopeCol2Key, (juce::int64) ui.scopeCol2, nullptr);
    if (slideRead)
        root.setProperty (slideReadKey, true, nullptr);
}

void ShaperAudioProcessor::readUiProperties (const juce::ValueTree& root)
{
    const UiProperties defaults;
    auto& ui = uiProperties;

    auto fallbackSize = ui::EditorSize{ fallbackEditorW, fallbackEditorH };
    const auto area = mainDisplayArea ? mainDisplayArea() : juce::Rectangle<int>();
    if (!area.isEmpty())
        fallbackSize = ui::editorSizeFor (area.getWidth(), area.getHeight(), defaultEditorPercent);
    ui.editorW = root.getProperty (editorWKey, fallbackSize.width);
    ui.editorH = root.getProperty (editorHKey, fallbackSize.height);
    ui.editorUserSet = root.getProperty (editorUserSetKey, false);
    ui.editorUserSetInitial = ui.editorUserSet;

    ui.scopeMode = juce::jlimit (0, maxScopeMode, (int) root.getProperty (scopeModeKey, defaults.scopeMode));
    ui.scopeCrossfade = juce::jlimit (-1.0f, 1.0f, readFloat (root, scopeCrossfadeKey, defaults.scopeCrossfade));
    ui.scopeOpacity = juce::jlimit (0.0f, maxScopeOpacity, readFloat (root, scopeOpacityKey, defaults.scopeOpacity));

    ui.stageColours.fill (0);
    const auto tokens = juce::StringArray::fromTokens (root[stageColoursKey].toString(), ",", "");
    for (int i = 0; i < std::min (tokens.size(), (int) numStages); ++i)
        ui.stageColours[(size_t) i] = (std::uint32_t) tokens[i].getHexValue32();

    ui.cellMask =
        (std::uint32_t) (int) root.getProperty (cellExistsKey, (int) defaults.cellMask) & ((1u << numStages) - 1);
    for (int stage = 0; stage < numStages; ++stage)
        stageArea.stage (stage).cellExists = ((ui.cellMask >> stage) & 1u) != 0;

    const auto origins = root[splitOriginsKey].toString();
    for (int column = 0; column < numColumns; ++column)
    {
        const int digit = column < origins.length() ? (int) origins[column] - '0' : -1;
        stageArea.columns[(size_t) column].splitOriginRow =
            (digit >= 0 && digit <= maxSplitOrigin) ? digit : defaultSplitOrigin;
    }

    ui.vecDecay = readFloat (root, vecDecayKey, defaults.vecDecay);
    ui.vecBright = readFloat (root, vecBrightKey, defaults.vecBright);
    ui.vecContrast = readFloat (root, vecContrastKey, defaults.vecContrast);
    ui.vecBeamW = readFloat (root, vecBeamWKey, defaults.vecBeamW);
    ui.vecHuePre = readFloat (root, vecHuePreKey, defaults.vecHuePre);
    ui.vecHuePost = readFloat (root, vecHuePostKey, defaults.vecHuePost);
    ui.vecBrush = root.getProperty (vecBrushKey, false);
    ui.oscTraceW = readFloat (root, oscTraceWKey, defaults.oscTraceW);
    ui.scopeCol1 = (std::uint32_t) (juce::int64) root.getProperty (scopeCol1Key, (juce::int64) 0);
    ui.scopeCol2 = (std::uint32_t) (juce::int64) root.getProperty (scopeCol2Key, (juce::int64) 0);
    slideRead = (bool) root.getProperty (slideReadKey, false);
    clampScopeLook();
}

void ShaperAudioProcessor::clampScopeLook() noexcept
{
    auto& ui = uiProperties;
    const auto clampFinite = [] (float value, float low, float high, float fallback)
    { return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback; };
    const UiProperties defaults;
    ui.vecDecay = clampFinite (ui.vecDecay, 0.01f, 10.0f, defaults.vecDecay);
    ui.vecBright = clampFinite (ui.vecBright, 0.25f, 4.0f, defaults.vecBright);
    ui.vecContrast = clampFinite (ui.vecContrast, 0.25f, 2.0f, defaults.vecContrast);
    // The beam is drawn around a centre pixel, so its width is odd.
    const int beam = (int) std::lround (clampFinite (ui.vecBeamW, 1.0f, 21.0f, defaults.vecBeamW));
    ui.vecBeamW = (float) ((beam % 2 == 0) ? beam - 1 : beam);
    ui.vecHuePre = clampFinite (ui.vecHuePre, -0.25f, 0.25f, defaults.vecHuePre);
    ui.vecHuePost = clampFinite (ui.vecHuePost, -0.25f, 0.25f, defaults.vecHuePost);
    ui.oscTraceW = clampFinite (ui.oscTraceW, 0.4f, 4.0f, defaults.oscTraceW);
}

juce::ValueTree ShaperAudioProcessor::buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources,
                                                      bool sourcesByReference)
{
    const bool poolsAndSources = withMorphAndPrefs && withPoolsAndSources;
    juce::ValueTree root (stateRootType);
    root.setProperty (stateVersionKey, stateVersion, nullptr);
    writeUiProperties (root);
    root.appendChild (parameters.copyState(), nullptr);

    // Untouched layers stay out, unless a pool slot still refers to them.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& curve = *stageCurve (stage, layer);
            const model::CurveModel* source = &curve;
            model::CurveModel settled;
            const bool live = isLayerLive (stage, layer);
            if (live || pads().hasLaneControlsToSettle (stage, layer))
            {
                settled.copyFrom (curve);
                if (live)
                    settleLaneValues (stage, layer, settled);
                pads().settleLaneControls (stage, layer, settled);
                if (!sameCurve (settled, curve))
                    source = &settled;
            }
            if (isCurveAtReset (*source) && !hasPoolClaim (stage, layer))
                continue;
            root.appendChild (writeStageCurveTree (*source, stage, layer), nullptr);
        }

    eqNodeModel.writeStateEqNodes (root);

    if (poolsAndSources)
    {
        const auto pools = slotPools.writeSlotPools();
        if (pools.isValid())
            root.appendChild (pools, nullptr);
    }
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto ghost = frames().writeGhost (stage);
        if (ghost.isValid())
            root.appendChild (ghost, nullptr);
    }
    if (poolsAndSources)
        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto& kept = frameGrid.stageSources[(size_t) stage];
            const auto source = sourcesByReference ? wt::writeSourceRef (stage, kept) : wt::writeSource (stage, kept);
            if (source.isValid())
                root.appendChild (source, nullptr);
        }

    // The links first, then the routing, then the per-node lists; readers take any order, but
    // writers keep this one so saved files compare equal across versions.
    const auto routing = slotRoutingTree.isValid() ? slotRoutingTree.createCopy() : juce::ValueTree();
    for (const auto& list : { writeLinksTree (linkManager.state()), routing, writeNoGlide(), writeOverhand() })
        if (list.isValid())
            root.appendChild (list, nullptr);
    // The unbound pad lanes are instance settings like the pools: only the instance's own states
    // carry them.
    if (poolsAndSources)
    {
        const auto lanes = pads().writeLaneValues();
        if (lanes.isValid())
            root.appendChild (lanes, nullptr);
    }

    if (withMorphAndPrefs)
    {
        if (uiPreferencesTree.isValid())
            root.appendChild (uiPreferencesTree.createCopy(), nullptr);
        const auto holds = randomizer.writeHolds();
        if (holds.isValid())
            root.appendChild (holds, nullptr);
        const auto morphTree = morph().writeMorphTree();
        if (morphTree.isValid())
            root.appendChild (morphTree, nullptr);
    }
    return root;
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
    // A reset drops the base table and the frames, and the written tree carries either whenever
    // it is there: such a curve can never write as its reset copy, so the copy (with every frame
    // table) is not made.
    if (!curve.baseTable.empty() || !curve.frames.empty())
        return false;
    // The reset copy is made in a scratch model that each thread keeps (state is captured on the
    // message thread and restored on whichever thread the host uses): a snapshot asks this of
    // every layer, and a fresh model's construction cost more than the comparison itself.
    thread_local model::CurveModel reset;
    reset.copyFrom (curve);
    reset.reset (false);
    juce::ValueTree written, fresh;
    curve.toTree (written, false);
    reset.toTree (fresh, false);
    return written.isEquivalentTo (fresh);
}

bool ShaperAudioProcessor::hasPoolClaim (int stage, int layer) const noexcept
{
    for (const auto* slotPool : { &slotPools.nodePool(), &slotPools.segmentPool() })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer))
                return true;
    return false;
}

bool ShaperAudioProcessor::isLayerLive (int stage, int layer) const noexcept
{
    // Layer B only counts while some stage splits its layers; layer A only while what plays is the
    // edited curve, not a blend between saved frames (the rule the lanes themselves follow).
    if (layer == 1 && !layersSplit())
        return false;
    if (layer == 0 && !shouldApplyLanes (stage, false))
        return false;
    for (const auto* slotPool : { &slotPools.nodePool(), &slotPools.segmentPool() })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer) && slotStampIsRecent (*slotPool, slot))
                return true;

    if (!pads().arePadLanesActive() || stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return false;
    const auto now = (std::int32_t) audioBlockCounter.load (std::memory_order_relaxed);
    const auto recent = pads().recentHostBlocks();
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record = pads().stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
            if (padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed)).isComplete() &&
                padLaneMovedRecently (record, now, recent))
                return true;
        }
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

    // A control that a pad lane is sweeping is written with the value the op-value table holds,
    // not with whatever the sweep left in the curve.
    if (!pads().arePadLanesActive() || stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return;
    const auto now = (std::int32_t) audioBlockCounter.load (std::memory_order_relaxed);
    const auto recent = pads().recentHostBlocks();
    const auto& table = pads().stagePads (stage).live[(size_t) layer];
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record = pads().stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
            const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
            const auto* desc = route.algoDesc();
            if (!route.isComplete() || desc == nullptr || !desc->isLaneControl (route.control) ||
                !padLaneMovedRecently (record, now, recent))
                continue;
            const int n = table.find (route.uid);
            const int k = n >= 0 ? pads().liveSlotIndex (stage, layer, copy, n) : -1;
            if (k >= 0)
                copy.setOpSlotControl (k, route.control, table.value (n, route.control));
        }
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
    // The bytes name the stages' sources by fingerprint only; the step that records them keeps
    // the sources themselves alive, or an undo could no longer find them.
    for (const auto& kept : frameGrid.stageSources)
    {
        history().keepSourceAlive (kept.source);
    }
    writeStateBlob (out, true, true, true);
}

bool ShaperAudioProcessor::savePresetFile (const juce::File& target, const std::optional<presets::PresetInfo>& info)
{
    if (!target.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::MemoryBlock blob;
    {
        // An offline render may be writing the model; the lock is held for the bytes only, not
        // for the file write.
        const EditLock lock (*this);
        writeStateBlob (blob, false, true, false);
    }
    return presets::writeFileWithMeta (target, blob, info);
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
