#pragma once

#include "params/NodeBank.h"

#include <juce_core/juce_core.h>

namespace shaper::ui::eqtarget
{

// What an EQ target of the spectrum overlay names: its selection slot, processor side and node
// count, the parameter identifiers of its nodes' fields, the EQ types' names and slope spans, and
// the axes the docked XY control moves. Pure functions of their arguments; message thread (they
// build strings).

using Target = eqnode::EqTarget;

constexpr int numStageTargets = 12;
constexpr int inputDetailStage = 12;
constexpr int outputDetailStage = 13;
constexpr int stageNodeCount = 12;
constexpr int detailNodeCount = 4;
/** Stage main EQs 0-11, the detail filters 12 and 13, stage pre EQs 14-25 (26, 27 unused). */
constexpr int numSlots = 28;
constexpr int vowelType = 15;

inline bool isStage (Target t) noexcept
{
    return t.stage >= 0 && t.stage < numStageTargets;
}
/** The selection slot of a target: stage, +14 for a stage's pre EQ. */
int slotOf (Target t) noexcept;
/** The processor's EQ side of a stage target: stage, +12 for the pre EQ; -1 for detail filters. */
int sideOf (Target t) noexcept;
/** 12 on a stage, 4 on a detail filter. */
inline int nodeCountOf (Target t) noexcept
{
    return isStage (t) ? stageNodeCount : detailNodeCount;
}

//==============================================================================
// Parameter identifiers: empty on a detail filter for every kind but Gain, Freq and Q.

/** The identifier of any kind, empty on a detail filter for kinds but Gain, Freq and Q. */
juce::String stageKindId (Target t, int node, int kind);
inline juce::String gainId (Target t, int node)
{
    return eqnode::fieldParamId (t, node, eqnode::gainKind);
}
inline juce::String freqId (Target t, int node)
{
    return eqnode::fieldParamId (t, node, eqnode::freqKind);
}
inline juce::String qId (Target t, int node)
{
    return eqnode::fieldParamId (t, node, eqnode::qKind);
}
inline juce::String typeId (Target t, int node)
{
    return stageKindId (t, node, eqnode::typeKind);
}
inline juce::String slopeId (Target t, int node)
{
    return stageKindId (t, node, eqnode::slopeKind);
}
inline juce::String enabledId (Target t, int node)
{
    return stageKindId (t, node, eqnode::enabledKind);
}
inline juce::String structureId (Target t, int node)
{
    return stageKindId (t, node, eqnode::structureKind);
}
inline juce::String driveId (Target t, int node)
{
    return stageKindId (t, node, eqnode::driveKind);
}
inline juce::String blendTypeId (Target t, int node)
{
    return stageKindId (t, node, eqnode::blendTypeKind);
}
inline juce::String blendId (Target t, int node)
{
    return stageKindId (t, node, eqnode::blendKind);
}
inline juce::String ringPhiId (Target t, int node)
{
    return stageKindId (t, node, eqnode::ringPhiKind);
}
inline juce::String linkId (Target t, int node)
{
    return stageKindId (t, node, eqnode::linkKind);
}
inline juce::String followId (Target t, int node)
{
    return stageKindId (t, node, eqnode::followKind);
}
inline juce::String weightId (Target t, int node)
{
    return stageKindId (t, node, eqnode::weightKind);
}
/** Aux1-Aux5 by index 1-5; empty for any other index. */
juce::String auxId (Target t, int node, int index);

//==============================================================================
// EQ types

/** The type name ("Bell" ... "Vowel Bell"); empty for numbers not in the table. */
juce::String eqTypeName (int type);
/** Low Shelf for node 0, High Shelf for node 3, Bell for the others. */
int defaultType (int node) noexcept;
/** Bell, the shelves and Tilt Shelf: their vertical axis is gain. */
inline bool isGainType (int type) noexcept
{
    return type == 0 || type == 1 || type == 2 || type == 8;
}
/** The slope span (dB/oct) of one type. */
juce::Range<float> slopeRangeOfType (int type) noexcept;

//==============================================================================
// Axes of the docked XY control, numbered as in eqfields::faceAxes

/** "FREQ", "GAIN", "Q", "SLOPE", "F2", "F1", "AMOUNT", "DRIVE", "FLOOR", "BALANCE"; empty for
    other numbers. */
juce::String axisName (int axis);
/** The parameter an axis edits; empty for axes without a field and, on a detail filter, for
    every axis but FREQ, GAIN and Q. */
juce::String axisParamId (Target t, int node, int axis);

} // namespace shaper::ui::eqtarget
