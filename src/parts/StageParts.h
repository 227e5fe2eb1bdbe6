#pragma once

#include "parts/PartKinds.h"

#include <juce_data_structures/juce_data_structures.h>

namespace shaper::model
{
class CurveModel;
} // namespace shaper::model

namespace shaper::parts
{

// Stage parts: everything that makes one stage sound as it does (its parameters but the node and
// segment lanes, both curve layers complete, its main and pre EQ nodes, its pad routings and
// whether its cell exists), captured from a state tree and applied to another stage. Applying
// runs inside the caller's whole-state step (which holds the edit lock); a curve the reader
// refuses stops it before anything changes. Message thread only.

/** A stage parameter's name after its prefix belongs in a stage part: it begins neither with
    "node" nor with "seg". */
bool isStagePartParam (const juce::String& name);

/** The opposite: the name is one of the node or segment slot lanes the curves rewrite. */
bool isLaneParam (const juce::String& name);

/** The state tree's child of the type of the processor's parameter tree. */
juce::ValueTree paramsTreeOf (ShaperAudioProcessor& processor, const juce::ValueTree& state);

/** Fully resets the model and, unless the tree is "neutral", loads it (without its "layer");
    false when the curve reader refuses the tree. */
bool loadStageCurve (model::CurveModel& curve, const juce::ValueTree& tree);

/** Whether loadStageCurve succeeds on a scratch copy of the model; the model is untouched. */
bool stageCurveLoads (const model::CurveModel& curve, const juce::ValueTree& tree);

/** The "STAGE" payload of the address's stage; an invalid tree for a stage outside 0-11. */
juce::ValueTree captureStagePart (ShaperAudioProcessor& processor, const juce::ValueTree& state,
                                  const Address& address);

/** Writes a "STAGE" payload into the address's stage; false, with nothing changed, for a stage
    outside 0-11 or a curve the reader refuses. The error text is left alone. */
bool applyStagePart (ShaperAudioProcessor& processor, const juce::ValueTree& payload, const Address& address,
                     juce::String* error);

} // namespace shaper::parts
