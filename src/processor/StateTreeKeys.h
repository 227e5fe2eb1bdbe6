#pragma once

#include <juce_core/juce_core.h>

namespace shaper::statekeys
{

// Names of the saved state's trees and properties that several parts of the processor read or
// write; each stands here once so a writer and its reader can never drift apart.
inline const juce::Identifier cellExistsKey{ "cellExists" };
inline const juce::Identifier curveSecondKey{ "second" };
inline const juce::Identifier curveStageKey{ "stage" };
inline const juce::Identifier curveType{ "CURVE" };
inline const juce::Identifier eqNodesType{ "EQNODES" };
inline const juce::Identifier eqPreKey{ "pre" };
inline const juce::Identifier eqStageKey{ "stage" };
inline const juce::Identifier laneValuesType{ "LANEVALS" };
inline const juce::Identifier laneValueType{ "LANE" };
inline const juce::Identifier linksType{ "LINKS" };
inline const juce::Identifier morphDataKey{ "data" };
inline const juce::Identifier morphIndexKey{ "index" };
inline const juce::Identifier morphSlotType{ "SLOT" };
inline const juce::Identifier morphType{ "MORPH" };
inline const juce::Identifier noGlideType{ "NOGLIDE" };
inline const juce::Identifier overhandType{ "OVERHAND" };
inline const juce::Identifier parameterChildType{ "PARAM" };
inline const juce::Identifier parameterIdKey{ "id" };
inline const juce::Identifier parameterTreeType{ "PARAMS" };
inline const juce::Identifier parameterValueKey{ "value" };
inline const juce::Identifier slotsType{ "SLOTS" };
inline const juce::Identifier stateRootType{ "ZEMRA" };
inline const juce::Identifier stateVersionKey{ "version" };

} // namespace shaper::statekeys
