#pragma once

#include "state/AlgoInstance.h"

#include <functional>
#include <vector>

namespace shaper::slotwin
{

// The callbacks through which a slot window reads and writes the algorithm controls of one slot,
// wherever their values live (a curve segment, a warp pad's lanes, the TAME slot). Any member may
// be empty, which switches its feature off. Copied member by member; message thread only.
struct SlotBridge
{
    using Instance = slot::AlgoInstance;

    std::function<float (const Instance&, int control)> value; // NaN allowed
    std::function<void (const Instance&, int control, float)> setValue;
    std::function<bool (const Instance&, int control)> isOn;
    std::function<void (const Instance&, int control, bool)> setOn;
    std::function<bool (const Instance&, int control)> showSwitch;
    std::function<void (float angle)> ringMoved;
    std::function<void()> beginEdit;
    std::function<void()> endEdit;
    std::function<void()> changed;
    std::function<bool (const Instance&, int control)> showSlider;
    std::function<std::vector<Instance>()> offered;
    std::function<void (const Instance&)> adopt;
    std::function<float (const Instance&, int control)> homeValue;
};

} // namespace shaper::slotwin
