#pragma once

#include "editor/DockClaim.h"
#include "state/Slot.h"
#include "ui/SlotBridge.h"
#include "zemra/DualXYConfig.h"
#include "zemra/DualXYFace.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace shaper::algo
{
struct AlgoDesc;
struct AlgoParam;
} // namespace shaper::algo

namespace shaper::slotwin
{

// A slot window: the algorithm controls of one pad slot played on an XY control. It is built as a
// dock claim whose callbacks hold copies of the slot's sides and of the bridge, so the claim never
// points back into the slot; control values are read and written live through the bridge only.
// Face codes are side x 2 + face: bit 0 picks the slot's alt side (when the window shows it), codes
// 2 and 3 the second axis pair (axes 2 and 3). Message thread only.

/** How much of a slot a window shows. */
struct WindowShape
{
    /** Axes driven by the first side's faces, 1 to 4; above 2 only with secondPair. */
    int axisCount = 2;
    /** Axes 2 and 3 on the XY control's second side. */
    bool secondPair = true;
    /** The slot's alt side on the second face of the first side. */
    bool altSide = true;
};

/** The shape after its rules: the axis count n, whether the alt side and the second pair show. */
struct NormalShape
{
    int n = 1;
    bool altShown = false;
    bool secondPairActive = false;
};

/** Normalises a shape against a slot: secondPair off caps the count at 2, then it is clamped to
    1..4; the alt side shows when the slot has one and the shape allows it. */
NormalShape normaliseShape (const slot::Slot& slot, WindowShape shape);

/** The control an axis drives: the first enabled assign of the axis whose instance is on the side.
    Valid only with a registered algorithm and a control index inside its control count. */
struct Assignment
{
    const slot::AlgoInstance* instance = nullptr;
    const algo::AlgoDesc* desc = nullptr;
    int control = -1;

    bool valid() const noexcept;
    /** The control record; null unless valid. */
    const algo::AlgoParam* param() const noexcept;
};

Assignment findAssignment (const slot::Slot::Side& side, int axis);

/** The switch of the same algorithm whose 0 turns the control's effect off (its slider chip reads
    as off then); -1 for none. Only CORRODE's WIDTH has one, its BLEND. */
int companionSwitch (const algo::AlgoDesc& desc, int control);

/** Whether a pad axis drives the control from its far end (position 1 - p); no control does. */
bool invertedOnPad (const algo::AlgoDesc& desc, int control);

/** The instance's set override of that control; else lo 0, hi 1, skew 0. */
slot::RangeOverride rangeWindow (const slot::AlgoInstance& instance, int control);

/** A pad side whose axis 2 or 3 has a valid assignment. */
bool hasSecondPair (const slot::Slot::Side& side);

/** The pad position of an axis's control value (the inverted-on-pad flag applied); 0 without a
    valid assignment or without the bridge's value. */
float axisPosition (const slot::Slot::Side& side, int axis, const SlotBridge& bridge);

/** Writes the control value at pad position p through the bridge's setValue; dropped without a
    valid assignment or without setValue. */
void setAxisPosition (const slot::Slot::Side& side, int axis, float p, const SlotBridge& bridge);

/** Where a reset puts an axis: the bridge's homeValue when given and set, else the control's
    default, mapped as axisPosition maps values; 0 without a valid assignment. */
float homePosition (const slot::Slot::Side& side, int axis, const SlotBridge* bridge);

/** The control's name and its value text, one blank apart. */
juce::String controlReadout (const algo::AlgoParam& control, float value);

/** The readout of an axis's control now; empty without a valid assignment or the bridge's value. */
juce::String axisReadout (const slot::Slot::Side& side, int axis, const SlotBridge& bridge);

/** "?" for an unregistered algorithm; the caption, followed by the 1-based ordinal among the
    side's instances of the same algorithm when there are two or more of them. */
juce::String instanceName (const slot::Slot::Side& side, const slot::AlgoInstance& instance);

/** prefix + " " + name when prefix is set and differs from name ignoring case; else name. */
juce::String chipLabel (const juce::String& prefix, const juce::String& name);

/** The one algorithm that all of at least two validly assigned axes of the pair use; else null. */
const algo::AlgoDesc* sharedAlgorithm (const slot::Slot::Side& side, int n, int pair);

/** The instance name of an axis's instance, or empty when the control carries the algorithm's
    caption and so does the instance name. */
juce::String axisPrefix (const slot::Slot::Side& side, int axis);

/** The interned "pad.axisLabel.<algorithm id>.<control slug>" key of an axis; null when the axis
    has no valid assignment or its control has no name. */
const char* axisLabelKey (const slot::Slot::Side& side, int axis);

/** Whether an axis is on a shown face: a ring shows axis 1 only; a pad axis 0, axis 1 from n 2,
    axes 2 and 3 when the second pair shows. */
bool axisShown (const slot::Slot::Side& side, int axis, int n, bool secondPairShown);

/** The side's primary or non-switch controls (at most 8 per instance) that no enabled assign puts
    on a shown axis, as (instance, control index) in instance order. */
std::vector<std::pair<const slot::AlgoInstance*, int>> unplacedControls (const slot::Slot::Side& side, int n,
                                                                         bool secondPairShown);

/** The face description of a side's axis pair (pair 0: axes 0 and 1; pair 1: axes 2 and 3). */
zemra::DualXYFace faceFromSlot (const slot::Slot::Side& side, int axisCount, int pair);

/** The dock claim of a slot window: faces, move callbacks, positions, homes, readouts and chips. */
ui::DockClaim claimFromSlot (const slot::Slot& slot, WindowShape shape, zemra::DualXYConfig* config, SlotBridge bridge);

} // namespace shaper::slotwin
