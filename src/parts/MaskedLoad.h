#pragma once

#include "processor/ShaperAudioProcessor.h"

#include "params/ChangeOrigin.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <vector>

namespace shaper::parts
{

// Loading a preset while keeping chosen warp pads of the running sound. Pad masks: bit i is warp
// pad i + 1 (slot ids 0-3); only the low four bits count. A pad whose layout bit is clear keeps
// its routing and values from before the load; a pad whose layout bit is set and values bit clear
// takes the preset's routing with its chain-held values at their defaults; both bits set is the
// preset's pad as loaded. TAME and every other slot come from the preset. Message thread only.

/** What a load keeps of the running sound's warp pads, captured before the load. */
struct KeptPads
{
    /** The control values of one chain op on a kept pad, found again by pad, instance and id. */
    struct OpValues
    {
        int pad = 0;
        std::int32_t instanceId = 0;
        juce::String algoId;
        std::array<float, 8> values{};
    };

    /** The warp-bank payloads, stage 0 layer A, stage 0 layer B, stage 1 layer A, and so on. */
    std::array<juce::ValueTree, 24> banks;
    /** The same order: the op values of the kept pads. Most pad algorithms keep their sounding
        values in the curve's op slots, which the bank payload does not carry. */
    std::array<std::vector<OpValues>, 24> ops;
};

/** The parts code's way into the processor's preset loading. */
struct Access
{
    /** Loads the preset's bytes in the preset mode (morph cells kept) as one step named name;
        afterLoad runs once the preset is applied and before the step is recorded, as a change
        the system makes for the user. False, with nothing changed, for refused bytes. */
    template <typename AfterLoad>
    static bool loadPreset (ShaperAudioProcessor& processor, const juce::MemoryBlock& bytes, const juce::String& name,
                            AfterLoad&& afterLoad)
    {
        return processor.history().applyStateBlobUndoable (bytes.getData(), bytes.getSize(), name, presetMode,
                                                           [&afterLoad]
                                                           {
                                                               const ChangeOrigin origin (ChangeOrigin::userEdit);
                                                               afterLoad();
                                                           });
    }

    static constexpr int presetMode = 1;
};

/** Loads the preset file as the step "Load preset <file name>", keeping the pads the masks name;
    with both masks 15 this is the processor's plain preset load. False, with nothing changed, for
    an unreadable or empty file or bytes the loader refuses. */
bool loadPresetMasked (ShaperAudioProcessor& processor, const juce::File& file, unsigned layoutMask,
                       unsigned valuesMask);

/** The after-load step: the kept pads (layout bit clear) go back with their values, and the
    preset's pads whose values bit is clear get their chain-held values at their defaults. Runs
    inside the load's step and lock. */
void restoreMaskedPads (ShaperAudioProcessor& processor, const KeptPads& kept, unsigned layoutMask,
                        unsigned valuesMask);

} // namespace shaper::parts
