#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace shaper
{

// Builds the host parameter layout: 1852 parameters by default (1840 without the over-slope lanes,
// 1844 without the segment pool's node-taper lane, 1832 without both), in one fixed order that
// hosts and the packed parameter block of saved states rely on. Stage node counts sit in twelve
// stage groups, the slot-pool lanes in three pool groups and the pad lanes in one group; everything
// else is ungrouped. Message thread; reads no processor member.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The plain default of a per-stage parameter kind from the shared table of named defaults
    ("symWarp" 100; "qcCollapse", "time", "atk", "asym", "look", "chanAng", "chanInd" 0). */
float stageParamDefault (const char* name) noexcept;

} // namespace shaper
