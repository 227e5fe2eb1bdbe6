#pragma once

#include <juce_core/juce_core.h>

namespace shaper::statekeys
{

// Names of the saved trees and their properties that more than one file reads or writes; each
// stands here once so a writer and its reader can never drift apart. Any folder may include this
// header (it needs nothing but juce_core). Where two trees happen to use the same text for
// different things, each has its own name here.

// The state root and its parameter tree ("PARAMS" > "PARAM" {"id", "value"}).
inline const juce::Identifier stateRootType{ "ZEMRA" };
inline const juce::Identifier stateVersionKey{ "version" };
inline const juce::Identifier parameterTreeType{ "PARAMS" };
inline const juce::Identifier parameterChildType{ "PARAM" };
inline const juce::Identifier parameterIdKey{ "id" };
inline const juce::Identifier parameterValueKey{ "value" };
inline const juce::Identifier cellExistsKey{ "cellExists" };
inline const juce::Identifier laneValuesType{ "LANEVALS" };
inline const juce::Identifier laneValueType{ "LANE" };
inline const juce::Identifier noGlideType{ "NOGLIDE" };
inline const juce::Identifier overhandType{ "OVERHAND" };

// A stage's parameter list, in the state and in a stage part ("PARAMS" > "P" {"f", "v"}).
inline const juce::Identifier stageListType{ "PARAMS" };
inline const juce::Identifier stageListNameKey{ "f" };
inline const juce::Identifier stageListValueKey{ "v" };

// A stage layer's curve: "CURVE" {"stage", "second", "base", "foldBank"} with its "NODE"
// {"type", "count", "foldShape", "shapeRev", ...}, "FRAMES", "CHAIN" {"h"} with "E" and "S" entries {"u", "k", "i",
// "p", "v"} and "SLOTS" children.
inline const juce::Identifier curveType{ "CURVE" };
inline const juce::Identifier curveStageKey{ "stage" };
inline const juce::Identifier curveSecondKey{ "second" };
inline const juce::Identifier curveBaseKey{ "base" };
inline const juce::Identifier foldBankKey{ "foldBank" };
inline const juce::Identifier nodeType{ "NODE" };
inline const juce::Identifier nodeTypeKey{ "type" };
inline const juce::Identifier nodeCountKey{ "count" };
inline const juce::Identifier foldShapeKey{ "foldShape" };
inline const juce::Identifier shapeRevKey{ "shapeRev" };
inline const juce::Identifier framesType{ "FRAMES" };
inline const juce::Identifier chainType{ "CHAIN" };
inline const juce::Identifier chainHeaderKey{ "h" };
inline const juce::Identifier chainEntryType{ "E" };
inline const juce::Identifier chainSegmentType{ "S" };
inline const juce::Identifier chainAlgoKey{ "k" };
inline const juce::Identifier chainInstanceKey{ "i" };
inline const juce::Identifier chainPadKey{ "p" };
inline const juce::Identifier chainValuesKey{ "v" };
inline const juce::Identifier opUidKey{ "u" };
inline const juce::Identifier slotsType{ "SLOTS" };

// The layer and neutral marks a curve or stage part carries.
inline const juce::Identifier partLayerKey{ "layer" };
inline const juce::Identifier partNeutralKey{ "neutral" };

// The EQ nodes ("EQNODES" {"stage", "pre"}), the stage links ("LINKS") and the morph cells
// ("MORPH" > "SLOT" {"index", "data"}).
inline const juce::Identifier eqNodesType{ "EQNODES" };
inline const juce::Identifier eqStageKey{ "stage" };
inline const juce::Identifier eqPreKey{ "pre" };
inline const juce::Identifier linksType{ "LINKS" };
inline const juce::Identifier morphType{ "MORPH" };
inline const juce::Identifier morphSlotType{ "SLOT" };
inline const juce::Identifier morphIndexKey{ "index" };
inline const juce::Identifier morphDataKey{ "data" };

// A stage's wavetable source ("WTSRC" {"st", ...}) and the slot pools' kind.
inline const juce::Identifier sourceType{ "WTSRC" };
inline const juce::Identifier sourceStageKey{ "st" };
inline const juce::Identifier poolKindKey{ "kind" };

// A frame-grid ghost ("GHOST" {"st", ...}), in the state and in a segment part.
inline const juce::Identifier ghostType{ "GHOST" };
inline const juce::Identifier ghostStageKey{ "st" };

// The editor's remembered preferences ("UIPREFS" {"recentColours", ...}), kept in the state.
inline const juce::Identifier uiPreferencesType{ "UIPREFS" };
inline const juce::Identifier recentColoursKey{ "recentColours" };

// A part file: "ZEMRAPART" > "META" {"name", "kind", ...} and "PAYLOAD" holding the part's tree.
// Presets carry the same "META" tree.
inline const juce::Identifier partRootType{ "ZEMRAPART" };
inline const juce::Identifier metaType{ "META" };
inline const juce::Identifier metaNameKey{ "name" };
inline const juce::Identifier partKindKey{ "kind" };
inline const juce::Identifier partPayloadType{ "PAYLOAD" };

// A pad's routing ("SLOT" {"id", ...}) and, in a pad part or a roll, the values its ops hold:
// "VALUES" > "V" {"q" routing position, "i" op instance, "a" algorithm, "p" control name,
// "r" control rank, "v" value}.
inline const juce::Identifier slotType{ "SLOT" };
inline const juce::Identifier slotIdKey{ "id" };
inline const juce::Identifier padValuesType{ "VALUES" };
inline const juce::Identifier padValueType{ "V" };
inline const juce::Identifier padValuePositionKey{ "q" };
inline const juce::Identifier padValueInstanceKey{ "i" };
inline const juce::Identifier padValueAlgoKey{ "a" };
inline const juce::Identifier padValueControlKey{ "p" };
inline const juce::Identifier padValueRankKey{ "r" };
inline const juce::Identifier padValueKey{ "v" };

} // namespace shaper::statekeys
