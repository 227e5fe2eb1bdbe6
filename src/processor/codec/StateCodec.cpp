#include "processor/codec/StateCodec.h"

#include "chain/OpUid.h"
#include "chain/TreeValues.h"
#include "chain/algo/AlgoDesc.h"
#include "params/ChangeOrigin.h"
#include "params/NodeBank.h"
#include "params/ParamRule.h"
#include "processor/ShaperAudioProcessor.h"
#include "state/PackedParameters.h"
#include "state/PresetFiles.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"
#include "state/ValidText.h"
#include "state/ValueTreeCheck.h"
#include "ui/EditorSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace shaper
{

namespace
{
    using namespace statekeys;

    constexpr int stateVersion = 4;
    const juce::Identifier packedTreeType{ "PARAMSX" };
    const juce::Identifier packedTypeKey{ "t" };
    const juce::Identifier packedDataKey{ "d" };
    const juce::Identifier stageListChildType{ "P" };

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
} // namespace

StateCodec::StateCodec (StateCodecServices& codecServices, ShaperAudioProcessor& owningProcessor) noexcept
    : services (codecServices)
    , processor (owningProcessor)
{
}

void StateCodec::writeUiProperties (juce::ValueTree& root) const
{
    const auto& ui = processor.editorSide().uiProperties();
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
    for (const auto& column : processor.stageArea().columns)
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
    if (processor.curveBridge().slideReadEnabled())
        root.setProperty (slideReadKey, true, nullptr);
}

void StateCodec::readUiProperties (const juce::ValueTree& root)
{
    const UiProperties defaults;
    auto& ui = processor.editorSide().uiProperties();

    auto fallbackSize = ui::EditorSize{ fallbackEditorW, fallbackEditorH };
    const auto area = processor.editorSide().mainDisplayArea();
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
        processor.stageArea().stage (stage).cellExists = ((ui.cellMask >> stage) & 1u) != 0;

    const auto origins = root[splitOriginsKey].toString();
    for (int column = 0; column < numColumns; ++column)
    {
        const int digit = column < origins.length() ? (int) origins[column] - '0' : -1;
        processor.stageArea().columns[(size_t) column].splitOriginRow =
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
    services.setSlideRead ((bool) root.getProperty (slideReadKey, false));
    clampScopeLook();
}

void StateCodec::clampScopeLook() noexcept
{
    auto& ui = processor.editorSide().uiProperties();
    const auto clampFinite = [] (float value, float low, float high, float fallback)
    { return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback; };
    const UiProperties defaults;
    ui.vecDecay = clampFinite (ui.vecDecay, 0.01f, 10.0f, defaults.vecDecay);
    ui.vecBright = clampFinite (ui.vecBright, 0.25f, 4.0f, defaults.vecBright);
    ui.vecContrast = clampFinite (ui.vecContrast, 0.25f, 2.0f, defaults.vecContrast);
    // The beam is drawn around a centre pixel, so its width is odd: an even width takes the next one up.
    const int beam = (int) std::lround (clampFinite (ui.vecBeamW, 1.0f, 21.0f, defaults.vecBeamW));
    ui.vecBeamW = (float) (beam | 1);
    ui.vecHuePre = clampFinite (ui.vecHuePre, -0.25f, 0.25f, defaults.vecHuePre);
    ui.vecHuePost = clampFinite (ui.vecHuePost, -0.25f, 0.25f, defaults.vecHuePost);
    ui.oscTraceW = clampFinite (ui.oscTraceW, 0.4f, 4.0f, defaults.oscTraceW);
}

juce::ValueTree StateCodec::buildStateTree (bool withMorphAndPrefs, bool withPoolsAndSources, bool sourcesByReference)
{
    const bool poolsAndSources = withMorphAndPrefs && withPoolsAndSources;
    juce::ValueTree root (stateRootType);
    root.setProperty (stateVersionKey, stateVersion, nullptr);
    writeUiProperties (root);
    root.appendChild (processor.parameters().copyState(), nullptr);

    // Untouched layers stay out, unless a pool slot still refers to them.
    for (int stage = 0; stage < numStages; ++stage)
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto& curve = *stageCurve (stage, layer);
            const model::CurveModel* source = &curve;
            // Made only for a layer that has lane values to settle: a curve model costs more to
            // construct than the rest of this layer's save when it has none.
            std::optional<model::CurveModel> settled;
            const bool live = isLayerLive (stage, layer);
            if (live || processor.pads().hasLaneControlsToSettle (stage, layer))
            {
                settled.emplace();
                settled->copyFrom (curve);
                if (live)
                    settleLaneValues (stage, layer, *settled);
                processor.pads().settleLaneControls (stage, layer, *settled);
                if (!sameCurve (*settled, curve))
                    source = &*settled;
            }
            if (isCurveAtReset (*source) && !hasPoolClaim (stage, layer))
                continue;
            root.appendChild (writeStageCurveTree (*source, stage, layer), nullptr);
        }

    processor.eqNodes().writeStateEqNodes (root);

    if (poolsAndSources)
    {
        const auto pools = processor.pools().writeSlotPools();
        if (pools.isValid())
            root.appendChild (pools, nullptr);
    }
    processor.frames().writeFrameState (root, poolsAndSources, sourcesByReference);

    // The links first, then the routing, then the per-node lists; readers take any order, but
    // writers keep this one so saved files compare equal across versions.
    const auto routing = processor.model().slotRoutingTree().isValid()
                             ? processor.model().slotRoutingTree().createCopy()
                             : juce::ValueTree();
    for (const auto& list :
         { processor.links().writeLinks(), routing, services.writeNoGlide(), services.writeOverhand() })
        if (list.isValid())
            root.appendChild (list, nullptr);
    // The unbound pad lanes are instance settings like the pools: only the instance's own states
    // carry them.
    if (poolsAndSources)
    {
        const auto lanes = processor.pads().writeLaneValues();
        if (lanes.isValid())
            root.appendChild (lanes, nullptr);
    }

    if (withMorphAndPrefs)
    {
        if (processor.editorSide().uiPreferencesTree().isValid())
            root.appendChild (processor.editorSide().uiPreferencesTree().createCopy(), nullptr);
        const auto holds = processor.editorSide().randomizer().writeHolds();
        if (holds.isValid())
            root.appendChild (holds, nullptr);
        const auto morphTree = processor.morph().writeMorphTree();
        if (morphTree.isValid())
            root.appendChild (morphTree, nullptr);
    }
    return root;
}

juce::ValueTree StateCodec::writeStageCurveTree (const model::CurveModel& curve, int stage, int layer)
{
    juce::ValueTree tree;
    curve.toTree (tree, true);
    tree.setProperty (curveStageKey, stage, nullptr);
    tree.setProperty (curveSecondKey, layer == 1, nullptr);
    return tree;
}

bool StateCodec::isCurveAtReset (const model::CurveModel& curve)
{
    if (curve.hasUnknownOps())
        return false;
    // A snapshot and a save ask this of every layer: the curve answers from the parts a reset
    // changes, and only a curve it cannot judge that way is compared through its reset copy.
    switch (curve.matchWithResetCopy())
    {
    case model::CurveModel::ResetMatch::same:
        return true;
    case model::CurveModel::ResetMatch::different:
        return false;
    case model::CurveModel::ResetMatch::unknown:
        break;
    }
    return writesAsItsResetCopy (curve);
}

bool StateCodec::writesAsItsResetCopy (const model::CurveModel& curve)
{
    // A reset drops the base table and the frames, and the written tree carries either whenever
    // it is there: such a curve can never write as its reset copy, so the copy (with every frame
    // table) is not made.
    if (!curve.baseTable.empty() || !curve.frames.empty())
        return false;
    // The reset copy is made in a scratch model that each thread keeps (state is captured on the
    // message thread and restored on whichever thread the host uses): a fresh model's
    // construction cost more than the comparison itself.
    thread_local model::CurveModel reset;
    reset.copyFrom (curve);
    reset.reset (false);
    juce::ValueTree written, fresh;
    curve.toTree (written, false);
    reset.toTree (fresh, false);
    return written.isEquivalentTo (fresh);
}

bool StateCodec::hasPoolClaim (int stage, int layer) const noexcept
{
    for (const auto* slotPool : { &processor.pools().nodePool(), &processor.pools().segmentPool() })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer))
                return true;
    return false;
}

bool StateCodec::isLayerLive (int stage, int layer) const noexcept
{
    // Layer B only counts while some stage splits its layers; layer A only while what plays is the
    // edited curve, not a blend between saved frames (the rule the lanes themselves follow).
    if (layer == 1 && !processor.model().anyStageUsesChanInd())
        return false;
    if (layer == 0 && !processor.model().shouldApplyLanes (stage, false))
        return false;
    for (const auto* slotPool : { &processor.pools().nodePool(), &processor.pools().segmentPool() })
        for (int slot = 0; slot < slotPool->slotCount(); ++slot)
            if (claimsLayer (*slotPool, slot, stage, layer) && processor.model().slotStampIsRecent (*slotPool, slot))
                return true;

    if (!processor.pads().arePadLanesActive() || stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return false;
    const auto now = (std::int32_t) services.audioBlockCount();
    const auto recent = processor.pads().recentHostBlocks();
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record =
                processor.pads().stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
            if (padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed)).isComplete() &&
                padLaneMovedRecently (record, now, recent))
                return true;
        }
    return false;
}

void StateCodec::settleLaneValues (int stage, int layer, model::CurveModel& copy) const
{
    // The lane appliers only read the pools; they are not const because the synchronisation also
    // updates the lanes' last values, which this call asks them not to.
    bool moved = false;
    processor.model().applyNodeLanes (stage, layer, copy, false, false, moved);
    processor.model().applySegmentLanes (stage, layer, copy, false, false, true, false);

    // A control that a pad lane is sweeping is written with the value the op-value table holds,
    // not with whatever the sweep left in the curve.
    if (!processor.pads().arePadLanesActive() || stage < 0 || stage >= numStages || (layer != 0 && layer != 1))
        return;
    const auto now = (std::int32_t) services.audioBlockCount();
    const auto recent = processor.pads().recentHostBlocks();
    const auto& table = processor.pads().stagePads (stage).live[(size_t) layer];
    for (int pad = 0; pad < padlane::numPads; ++pad)
        for (int lane = 0; lane < padlane::numLanes; ++lane)
        {
            const auto& record =
                processor.pads().stagePads (stage).lanes[(size_t) StagePadLanes::laneIndex (pad, layer, lane)];
            const auto route = padlane::LaneRoute::fromWord (record.route.load (std::memory_order_relaxed));
            const auto* desc = route.algoDesc();
            if (!route.isComplete() || desc == nullptr || !desc->isLaneControl (route.control) ||
                !padLaneMovedRecently (record, now, recent))
                continue;
            const int n = table.find (route.uid);
            const int k = n >= 0 ? processor.pads().liveSlotIndex (stage, layer, copy, n) : -1;
            if (k >= 0)
                copy.setOpSlotControl (k, route.control, table.value (n, route.control));
        }
}

juce::ValueTree StateCodec::stageParamsTree (const juce::ValueTree& state, int stage)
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

const model::CurveModel* StateCodec::stageCurve (int stage, int layer) const noexcept
{
    if (stage < 0 || stage >= numStages || layer < 0 || layer > 1)
        return nullptr;
    return &processor.stageArea().stage (stage).layers[(size_t) layer];
}

void StateCodec::writeStateBlob (juce::MemoryBlock& out, bool withMorphAndPrefs, bool withPoolsAndSources,
                                 bool sourcesByReference)
{
    auto tree = buildStateTree (withMorphAndPrefs, withPoolsAndSources, sourcesByReference);
    addPackedParameters (tree);
    // The reader refuses a state holding text that is no valid UTF-8, so such text (which no
    // door lets in) is mended rather than saved into a session, a step or a file that would never
    // read back.
    if (mendInvalidText (tree))
        juce::Logger::writeToLog ("QUORVANEL state: text that was not valid UTF-8 was mended before saving");
    juce::MemoryOutputStream stream (out, false);
    tree.writeToStream (stream);
    stream.flush();
    out.setSize (stream.getDataSize());
    if (!isWholeValueTree (out.getData(), out.getSize()))
        juce::Logger::writeToLog ("QUORVANEL state: the state just saved is larger or deeper than the reader takes; "
                                  "it will not load again");
}

void StateCodec::captureWholeState (juce::MemoryBlock& out)
{
    // The bytes name the stages' sources by fingerprint only; the step that records them keeps
    // the sources themselves alive, or an undo could no longer find them.
    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& kept = processor.frames().stageSource (stage);
        processor.history().keepSourceAlive (kept.source);
    }
    writeStateBlob (out, true, true, true);
}

bool StateCodec::savePresetFile (const juce::File& target, const std::optional<presets::PresetInfo>& info)
{
    return saveStateFile (target, info, false, true);
}

bool StateCodec::saveGridBankFile (const juce::File& target, const std::optional<presets::PresetInfo>& info)
{
    return saveStateFile (target, info, true, false);
}

bool StateCodec::saveStateFile (const juce::File& target, const std::optional<presets::PresetInfo>& info,
                                bool withMorphAndPrefs, bool withPoolsAndSources)
{
    if (!target.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::MemoryBlock blob;
    {
        // An offline render may be writing the model; the lock is held for the bytes only, not
        // for the file write.
        const ShaperAudioProcessor::EditLock lock (processor);
        writeStateBlob (blob, withMorphAndPrefs, withPoolsAndSources, false);
    }
    return presets::writeFileWithMeta (target, blob, info);
}

void StateCodec::addPackedParameters (juce::ValueTree& state) const
{
    const auto type = processor.parameters().state.getType();
    const auto params = state.getChildWithName (type);
    if (!params.isValid())
        return;

    const auto& registry = processor.parameterSet().defaults().records();
    std::vector<float> values;
    values.reserve (registry.size());
    for (const auto& entry : registry)
        values.push_back (entry.defaultValue);

    for (const auto& child : params)
    {
        const int index = processor.parameterSet().defaults().indexOf (child[parameterIdKey].toString());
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

juce::ValueTree StateCodec::readStateBlob (const void* bytes, std::size_t size) const
{
    // JUCE's reader trusts every count and size it meets; only bytes that walk as one whole,
    // bounded tree reach it.
    if (!isWholeValueTree (bytes, size))
        return {};

    auto tree = juce::ValueTree::readFromData (bytes, size);
    slot::dropUnusableInstances (tree);
    const auto packed = tree.getChildWithName (packedTreeType);
    if (!packed.isValid())
        return tree;

    int code = packedBlockNotABlock;
    juce::ValueTree decoded;
    if (const auto* block = packed[packedDataKey].getBinaryData())
    {
        const auto typeText = packed[packedTypeKey].toString();
        const juce::Identifier type =
            typeText.isNotEmpty() ? juce::Identifier (typeText) : processor.parameters().state.getType();
        decoded = decodePackedParameters (processor.parameterSet().defaults().records(), *block, type,
                                          parameterChildType, code);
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

void StateCodec::keepInstanceUiProperties (juce::ValueTree& root) const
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

void StateCodec::keepInstanceParameters (juce::ValueTree& state, bool keepOverridden) const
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
    for (auto* parameter : processor.parameterSet().defaults().nonStageParameters())
        add (*parameter);
    if (keepOverridden && processor.morph().overridesPresent())
        processor.morph().forEachOverriddenParameter ([&] (juce::RangedAudioParameter& parameter) { add (parameter); });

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

void StateCodec::applyCurveSnapshotCurves (const juce::ValueTree& tree)
{
    // A reset keeps the layer's chain, and a state leaves reset layers out: without its default
    // chain back, a layer would keep the ops of whatever was loaded before (an undone preset's
    // among them) while every state written afterwards says it holds none. The routing rebuild
    // that follows every load makes the chain anew from the layer's bank; what the reset keeps of
    // the old one only lends that rebuild its op uids, so an op the bank still places keeps its
    // uid and an undo or redo gives back the very state it recorded.
    const auto resetLayer = [] (model::CurveModel& layer)
    {
        std::vector<chain::Op> kept;
        if (layer.chain != nullptr)
            for (const auto& op : layer.chain->ops)
                if (!op.isNodeBound())
                    kept.push_back (op);
        layer.setChain (kept.empty() ? nullptr : chain::makeChain (std::move (kept)));
        layer.reset (false);
    };
    for (int stage = 0; stage < numStages; ++stage)
        for (auto& layer : processor.stageArea().stage (stage).layers)
            resetLayer (layer);

    for (const auto& child : tree)
    {
        if (!child.hasType (curveType))
            continue;
        const int stage = readIndex (child, curveStageKey, -1);
        if (stage < 0 || stage >= numStages)
            continue;
        auto& layer = processor.stageArea().stage (stage).layers[readFlag (child, curveSecondKey) ? 1 : 0];
        // A child the curve reader refuses leaves its layer at the reset state.
        if (!layer.fromTree (child))
            resetLayer (layer);
    }
}

bool StateCodec::applyStateTree (const void* bytes, std::size_t size, int mode, bool morphRecall,
                                 juce::ValueTree* loadedTree)
{
    const ShaperAudioProcessor::EditLock lock (processor);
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
            if (processor.model().slotRoutingTree().isValid())
                root.appendChild (processor.model().slotRoutingTree().createCopy(), nullptr);
        }
        if (mode == 1)
        {
            root.removeChild (root.getChildWithName (morphType), nullptr);
            const auto cells = processor.morph().writeMorphTree();
            if (cells.isValid())
                root.appendChild (cells, nullptr);
        }
    }

    readUiProperties (root);

    const auto params = root.getChildWithName (processor.parameters().state.getType());
    if (params.isValid())
    {
        auto state = readableParameters (params);
        if (keepsInstance)
            keepInstanceParameters (state, morphRecall);
        else
            processor.pads().appendLaneParameters (state, processor.pads().readLaneValues (root));
        processor.parameters().replaceState (state);
    }
    services.requestAudioSync();

    // Loaded chain ops get uids of their own, so that a preset loaded twice, or into the state it
    // came from, never shares an op identity with what is already there.
    if (mode == 1 && !morphRecall)
        chain::remintTreeUids (root);

    applyCurveSnapshotCurves (root);
    processor.eqNodes().readEqNodes (root, morphRecall);
    processor.frames().readGhosts (root);
    if (mode == 0)
    {
        processor.frames().readWavetableSources (root, nullptr);
        processor.pools().readSlotPools (root, false);
    }

    // The node-count parameters stay as the state holds them: a host may have moved them after
    // the curves last absorbed them, and the engine synchronisation reconciles the two.
    for (int stage = 0; stage < numStages; ++stage)
        processor.model().captureChainOpValues (stage, -1);
    processor.model().pushSymWarpAndCollapse();

    const auto slots = root.getChildWithName (slotsType);
    processor.model().setSlotRoutingTree (slots.isValid() ? slots.createCopy() : juce::ValueTree());
    processor.pads().applyAllPadRoutings();
    if (mode == 0)
        processor.pads().showLoadedControlsInLanes();
    services.readNoGlide (root.getChildWithName (noGlideType));
    services.readOverhand (root.getChildWithName (overhandType));
    // No "LINKS" child unlinks everything; the link tables follow at the lock's release.
    processor.links().readLinks (root);

    processor.morph().readStateMorphCells (root.getChildWithName (morphType));
    // The loaded curves are the stages' own again. A restore holds the morph, so the loaded sound
    // stands until the pad is touched; recalling a cell from the pad keeps it running. After a
    // load the next blend starts afresh and a cell under the position is applied again; a recall
    // keeps the blend it came from, so the recalled cell's own curves stay on the stages while
    // the position rests there.
    processor.morph().setMorphBlending (false);
    if (!morphRecall)
        processor.morph().forgetTableBlend();
    processor.morph().bookkeeping().exactCell = -1;
    processor.morph().bookkeeping().lanePushedCell = -1;
    if (!morphRecall)
    {
        processor.eqNodes().clearEqEditMarks();
        processor.morph().clearMorphOverrideMarks();
        processor.morph().cells().morphHeld = processor.morph().countMorphCells() >= 2 ? 1 : 0;
        if (mode == 1 && processor.morph().cells().morphHeld != 0)
            processor.morph().bookkeeping().nearestCell = -1;
    }

    // The restored base tables stand until a grid position moves.
    processor.frames().syncGridPositions();
    processor.curveBridge().markAllStagesDirty();
    processor.curveBridge().publishCurves (-1.0f);

    if (loadedTree != nullptr)
        *loadedTree = root;
    return true;
}

bool StateCodec::restoreHostState (const void* bytes, std::size_t size)
{
    juce::ValueTree loaded;
    if (!applyStateTree (bytes, size, 0, false, &loaded))
        return false;

    const auto preferences = loaded.getChildWithName (uiPreferencesType);
    if (preferences.isValid())
        processor.editorSide().uiPreferencesTree() = preferences.createCopy();
    processor.editorSide().randomizer().readHolds (loaded);
    return true;
}

} // namespace shaper
