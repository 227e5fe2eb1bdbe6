/*
 * Stateless tests that sort slot ids, axis numbers and parameter ids, plus a scan for an
 * algorithm's toggle controls.
 */
#include "state/SlotFunctions.h"

#include "chain/algo/AlgoDesc.h"

#include <cstring>

namespace shaper::slot
{

bool isPadSlotId (int id) noexcept
{
    return (id >= 0 && id <= 3) || id == 6;
}

int clampAxis (int axis) noexcept
{
    return isAxis (axis) ? axis : 0;
}

bool isAxis (int axis) noexcept
{
    return axis >= 0 && axis < 4;
}

bool isSlotParameterId (const juce::String& parameterId) noexcept
{
    for (const char* prefix : { "eqSlot", "nodeSlot", "segSlot", "padLane" })
    {
        if (!parameterId.startsWith (prefix))
            continue;
        const int length = (int) std::strlen (prefix);
        // An id that is just the prefix, such as "eqSlot", has no next character; 0 stands in for
        // it and fails the digit test.
        const auto next = parameterId.length() > length ? parameterId[length] : 0;
        return next >= '0' && next <= '9';
    }
    return false;
}

int toggleControls (const algo::AlgoDesc& desc, std::array<ToggleControl, 4>& out) noexcept
{
    int count = 0;
    const int controls = juce::jlimit (0, algo::maxControls, desc.controlCount);
    // Stops at whichever ends first, controls or room in out; entries past the returned count keep
    // their old contents.
    for (int i = 0; i < controls && count < (int) out.size(); ++i)
        if (desc.controls[(size_t) i].kind == algo::ControlKind::toggle)
            out[(size_t) count++] = { &desc, i };
    return count;
}

} // namespace shaper::slot
