#pragma once

#include "parts/PartKinds.h"
#include "state/Slot.h"

#include <array>
#include <cstdint>

namespace shaper::algo
{
struct AlgoDesc;
} // namespace shaper::algo

namespace shaper::model
{
class CurveModel;
} // namespace shaper::model

namespace shaper::parts
{

// Applying pad payloads: the routings are installed on the stage (new chain ops, fresh uids), then
// the stored values are written onto the ops that carry the routing's instance ids; algorithms
// that lost their pad and sit nowhere else go back to their defaults. Message thread, inside the
// caller's whole-state step (which holds the edit lock).

/** One routing to install: the routing, its position among the payload's SLOT children and
    whether its values are written. */
struct PadPick
{
    slot::Slot routing;
    int position = 0;
    bool withValues = true;
};

/** One control value to write: by op uid, or by algorithm id when uid is 0. */
struct ControlWrite
{
    std::uint32_t uid = 0;
    juce::String algoId;
    int control = 0;
    double value = 0.0;
};

/** Ids 0-6: the built-in routings replaced by the stage's stored ones (the last of an id). */
std::array<slot::Slot, 7> effectiveStageSlots (ShaperAudioProcessor& processor, int stage);

/** An instance of the routing's main side (or alt side when it has one) has exactly the id. */
bool slotHoldsAlgorithm (const slot::Slot& routing, const algo::AlgoDesc& desc);

/** The chain-valued algorithms of the routings, in order of first appearance, each once. */
juce::Array<const algo::AlgoDesc*> distinctChainAlgorithms (const juce::Array<slot::Slot>& routings);

/** Among the controls with the name, the one at the preferred index, else the first; -1 none. */
int findControl (const algo::AlgoDesc& desc, const juce::String& name, int preferredIndex);

/** Installs the picks' routings on the stage; whether the stage's layer A chain changed. */
bool installPadRoutings (ShaperAudioProcessor& processor, int stage, const juce::Array<PadPick>& picks);

/** Every control of every op on the picks' pads, valued from the VALUES tree or by default. */
void collectPadValues (ShaperAudioProcessor& processor, int stage, int layer, const juce::Array<PadPick>& picks,
                       const juce::ValueTree& values, juce::Array<ControlWrite>& out);

/** Defaults for the algorithms the picks displaced that no routing of the stage holds now. */
void collectDisplacedDefaults (ShaperAudioProcessor& processor, int stage, const juce::Array<slot::Slot>& before,
                               const juce::Array<PadPick>& picks, juce::Array<ControlWrite>& out);

/** The op value slot of a write's target in the curve: by uid when nonzero, else the slot of the
    first op (among the first min(slot count, chain length)) with the algorithm id; -1 none. */
int findOpValueSlot (const model::CurveModel& curve, std::uint32_t uid, const juce::String& algoId);

/** Writes the values on the layer, re-maps the stage's pad lanes and commits the layer when a
    value changed; returns true. */
bool writeControlValues (ShaperAudioProcessor& processor, int stage, int layer,
                         const juce::Array<ControlWrite>& writes);

/** Applies a one-pad or bank payload at the address; false, with nothing changed, for a payload
    without the right SLOT children. */
bool applyPadPayload (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                      juce::String* error, bool bank);

/** The apply operations of the three pad kinds (tame always targets the TAME pad). */
bool applyWarpPad (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                   juce::String* error);
bool applyTame (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                juce::String* error);
bool applyWarpBank (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                    juce::String* error);

} // namespace shaper::parts
