#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace shaper::algo
{
struct AlgoDesc;
}

namespace shaper::slot
{

// Small pure helpers around slot routings: ids, axes and the toggle controls of an algorithm.
// Any thread.

/** Ids 0-3 (the warp pads) and 6 (TAME). */
bool isPadSlotId (int id) noexcept;

/** A stored axis outside 0-3 reads as 0. */
int clampAxis (int axis) noexcept;

/** Whether the value names one of the four axes 0-3. */
bool isAxis (int axis) noexcept;

/** A slot-pool or pad-lane parameter: "eqSlot", "nodeSlot", "segSlot" or "padLane" followed by
    a decimal digit. */
bool isSlotParameterId (const juce::String& parameterId) noexcept;

/** A toggle control of an algorithm: its descriptor and control index. */
struct ToggleControl
{
    const algo::AlgoDesc* desc = nullptr;
    int index = -1;
};

/** The first four toggle controls of the descriptor, in control order; returns how many (0-4). */
int toggleControls (const algo::AlgoDesc& desc, std::array<ToggleControl, 4>& out) noexcept;

} // namespace shaper::slot
