/*
 * Loads a preset and then puts back, or resets, chosen warp pads within the same undoable step.
 * Before the load, loadPresetMasked captures the bank payloads and the sounding op values of both
 * layers of every stage; after it, restoreMaskedPads works stage by stage on the loaded state.
 * Kept pads get their old routing first and their values second, since the values are written to
 * the ops of the chain that the routing leads to. Fresh pads keep the preset's routing and only
 * have their values set to defaults.
 */
#include "parts/MaskedLoad.h"

#include "chain/algo/AlgoRegistry.h"
#include "parts/PadApply.h"
#include "parts/PadParts.h"
#include "parts/PadPayload.h"
#include "parts/PartFiles.h"
#include "state/PresetFiles.h"
#include "state/RegularFile.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"
#include "state/StateTreeKeys.h"

#include <cmath>
#include <cstring>

namespace shaper::parts
{

namespace
{
    constexpr unsigned allPads = 15;

    // Two entries per stage, layer A first: stage 3, layer 1 is entry 7. The 24 entries of
    // KeptPads therefore cover twelve stages.
    size_t keptIndex (int stage, int layer)
    {
        return static_cast<size_t> (stage * 2 + layer);
    }

    juce::String opId (const chain::Op& op)
    {
        // The id fills its 28 bytes without a terminator when it is that long.
        return juce::String::fromUTF8 (op.algoId, static_cast<int> (::strnlen (op.algoId, chain::Op::idLength)));
    }

    // The layer is used as an index as it comes, so callers must pass 0 or 1.
    const model::CurveModel& layerOf (ShaperAudioProcessor& processor, int stage, int layer)
    {
        return processor.stageArea().stage (stage).layers[static_cast<size_t> (layer)];
    }

    /** The op values of every op on the pads the mask names, as the layer holds them now: where a
        control glides towards a value the pad was moved to, that value. */
    std::vector<KeptPads::OpValues> padOpValues (ShaperAudioProcessor& processor, int stage, int layer,
                                                 unsigned padMask)
    {
        const auto& curve = layerOf (processor, stage, layer);
        std::vector<KeptPads::OpValues> kept;
        if (curve.chain == nullptr)
            return kept;
        for (const auto& op : curve.chain->ops)
        {
            // The range test comes first because it also bounds the shift; ops that sit on no warp
            // pad are left out.
            if (op.padSlot > 3 || ((padMask >> op.padSlot) & 1u) == 0)
                continue;
            // An op without a value slot gets no entry, and addPadOpWrites then leaves its
            // controls alone on the way back.
            const int slot = curve.opSlotIndex (op.uid);
            if (slot < 0 || slot >= curve.opSlotCount)
                continue;
            KeptPads::OpValues entry;
            // The uid is not kept: the op is found again after the load by pad, instance and
            // algorithm id together.
            entry.pad = op.padSlot;
            entry.instanceId = op.instanceId;
            entry.algoId = opId (op);
            for (int c = 0; c < static_cast<int> (entry.values.size()); ++c)
            {
                const float value = processor.pads().instanceValue (stage, layer, op.uid, c);
                // NaN means that the pads hold no value for this control, so the one stored in the
                // op slot is taken.
                entry.values[static_cast<size_t> (c)] =
                    std::isnan (value) ? curve.opSlots[static_cast<size_t> (slot)].values[c] : value;
            }
            kept.push_back (entry);
        }
        return kept;
    }

    /** Writes for every control of every op on the masked pads: the kept value of the op made
        from the same instance, or the control's default when nothing was kept. */
    void addPadOpWrites (const model::CurveModel& curve, unsigned padMask, const std::vector<KeptPads::OpValues>* kept,
                         juce::Array<ControlWrite>& out)
    {
        if (curve.chain == nullptr)
            return;
        for (const auto& op : curve.chain->ops)
        {
            if (op.padSlot > 3 || ((padMask >> op.padSlot) & 1u) == 0)
                continue;
            const auto id = opId (op);
            const auto* desc = algo::find (id.toRawUTF8());
            if (desc == nullptr)
                continue;
            const KeptPads::OpValues* from = nullptr;
            if (kept != nullptr)
                for (const auto& entry : *kept)
                    if (entry.pad == op.padSlot && entry.instanceId == op.instanceId && entry.algoId == id)
                    {
                        from = &entry;
                        break;
                    }
            // Values were kept but none for this op, so it is not touched. Defaults are written
            // only when the caller passes no kept values at all.
            if (kept != nullptr && from == nullptr)
                continue;
            // Eight is the length of the values array in OpValues.
            for (int c = 0; c < juce::jmin (desc->controlCount, 8); ++c)
                out.add ({ op.uid, id, c,
                           from != nullptr ? from->values[static_cast<size_t> (c)]
                                           : desc->controls[static_cast<size_t> (c)].def });
        }
    }

    // Picks for ids 0 and 3 give 1001 in binary, that is 9; an id outside 0..3 sets no bit.
    unsigned padBits (const juce::Array<PadPick>& picks)
    {
        unsigned bits = 0;
        for (const auto& pick : picks)
            if (pick.routing.id >= 0 && pick.routing.id <= 3)
                bits |= 1u << static_cast<unsigned> (pick.routing.id);
        return bits;
    }

    /** Writes the picks' values on both layers of the stage: the kept ones, or defaults. */
    void writePickValues (ShaperAudioProcessor& processor, int stage, const juce::Array<PadPick>& picks,
                          const KeptPads* kept)
    {
        // A routing belongs to the whole stage but values belong to a layer, so both layers need
        // their own writes.
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto index = keptIndex (stage, layer);
            const auto values =
                kept != nullptr ? kept->banks[index].getChildWithName (statekeys::padValuesType) : juce::ValueTree();
            juce::Array<ControlWrite> writes;
            collectPadValues (processor, stage, layer, picks, values, writes);
            // Added after the payload's values on purpose: writes are carried out in list order,
            // so for a control in both lists the sounding value captured from the op replaces the
            // payload's.
            addPadOpWrites (layerOf (processor, stage, layer), padBits (picks),
                            kept != nullptr ? &kept->ops[index] : nullptr, writes);
            writeControlValues (processor, stage, layer, writes);
        }
    }

    void restoreKeptPads (ShaperAudioProcessor& processor, int stage, const KeptPads& kept, unsigned layoutMask)
    {
        juce::Array<PadPick> picks;
        int position = 0;
        // Layer A's payload is enough for the routings, which both layers share; the values are
        // looked up per layer in writePickValues.
        for (const auto& child : kept.banks[keptIndex (stage, 0)])
        {
            if (!child.hasType (statekeys::slotType))
                continue;
            const auto routing = slot::readSlot (child);
            if (routing.id >= 0 && routing.id <= 3 && !padSelected (layoutMask, routing.id))
                picks.add ({ routing, position, true });
            // Counts the slots that are not picked as well, because the stored values refer to a
            // slot by its place in the whole payload.
            ++position;
        }
        if (picks.isEmpty())
            return;

        // Must come before the values, which are addressed to the ops found in the chain
        // afterwards.
        const bool chainChanged = installPadRoutings (processor, stage, picks);
        writePickValues (processor, stage, picks, &kept);
        if (chainChanged)
            processor.glideStageCurves (stage);
    }

    void defaultFreshPadValues (ShaperAudioProcessor& processor, int stage, unsigned fresh)
    {
        // The model already holds the preset at this point, so these are the preset's own routings
        // and need no install.
        const auto pads = slot::readWarpPads (processor.model().slotRoutingTree(), stage);
        juce::Array<PadPick> picks;
        for (int pad = 0; pad < 4; ++pad)
            if (((fresh >> pad) & 1u) != 0)
                picks.add ({ pads[static_cast<size_t> (pad)], pad, false });
        writePickValues (processor, stage, picks, nullptr);
    }

} // namespace

void restoreMaskedPads (ShaperAudioProcessor& processor, const KeptPads& kept, unsigned layoutMask, unsigned valuesMask)
{
    layoutMask &= allPads;
    valuesMask &= allPads;
    // With layout 1011 and values 0011 in binary, fresh is 1000: pad 4 gets defaults, pad 3 is
    // restored, and pads 1 and 2 stay as loaded. A values bit without its layout bit has no
    // effect.
    const unsigned fresh = layoutMask & ~valuesMask & allPads;
    for (int stage = 0; stage < numStages; ++stage)
    {
        if (layoutMask != allPads)
            restoreKeptPads (processor, stage, kept, layoutMask);
        if (fresh != 0)
            defaultFreshPadValues (processor, stage, fresh);
    }
}

bool loadPresetMasked (ShaperAudioProcessor& processor, const juce::File& file, unsigned layoutMask,
                       unsigned valuesMask)
{
    layoutMask &= allPads;
    valuesMask &= allPads;
    if (layoutMask == allPads && valuesMask == allPads)
        return processor.history().loadPresetFile (file);

    // Reading comes before the capture, so an unreadable or empty file returns before the
    // processor is touched.
    const auto bytes = RegularFile::readWhole (file, presets::maxPresetFileBytes);
    if (!bytes.has_value() || bytes->isEmpty())
        return false;

    // The capture has to happen before the load replaces the sound. With all layout bits set it
    // stays empty, and restoreMaskedPads then does not read it.
    KeptPads kept;
    if (layoutMask != allPads)
    {
        const auto state = stateForParts (processor);
        for (int stage = 0; stage < numStages; ++stage)
            for (int layer = 0; layer < 2; ++layer)
            {
                Address address;
                address.stage = stage;
                address.layer = layer;
                kept.banks[keptIndex (stage, layer)] = buildPadPayload (state, address, true);
                kept.ops[keptIndex (stage, layer)] = padOpValues (processor, stage, layer, ~layoutMask & allPads);
            }
    }

    const auto name = "Load preset " + file.getFileNameWithoutExtension();
    // The callback refers to the locals of this function, so it must run before loadPreset
    // returns.
    return Access::loadPreset (processor, *bytes, name,
                               [&] { restoreMaskedPads (processor, kept, layoutMask, valuesMask); });
}

} // namespace shaper::parts
