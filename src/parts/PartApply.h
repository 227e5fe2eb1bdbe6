#pragma once

#include "parts/PartKinds.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::parts
{

// Applying part trees to the processor, each call one named whole-state undo step. Refusals are
// decided before anything changes and record no step. Message thread only; the step runner holds
// the processor's edit lock for the whole edit.

inline constexpr const char* notAPartText = "not a QUORVANEL part, or a kind this build does not know";
inline constexpr const char* noSuchStageText = "no such stage";
inline constexpr const char* noPayloadText = "the part has no payload";

/** Applies one part at the address as the step "Apply <display name> part"; false, with the
    refusal text in error (when given), nothing changed and no step for an unknown kind, a stage
    outside 0-11 or a part without payload. */
bool applyPart (ShaperAudioProcessor& processor, const juce::ValueTree& part, const Address& address,
                juce::String* error = nullptr);

/** Applies every element in order as one step named name; true only when every element applied.
    A failing check of any element refuses the whole list before anything changes; a failing apply
    stops the walk and keeps the elements before it. */
bool applyParts (ShaperAudioProcessor& processor, const juce::Array<AddressedTree>& parts, const juce::String& name);

/** The body of applyParts' step: true when at least one element applied. */
bool applyPartList (ShaperAudioProcessor& processor, const juce::Array<AddressedTree>& parts);

} // namespace shaper::parts
