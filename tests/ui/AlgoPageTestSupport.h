#pragma once

#include "chain/algo/AlgoRegistry.h"
#include "state/Slot.h"

#include <array>

namespace shaper::test
{

/** The first registered algorithm with at least that many controls, or null. */
inline const algo::AlgoDesc* algoWithControls (int count)
{
    for (const auto& desc : algo::registry())
        if (desc.id != nullptr && desc.controlCount >= count)
            return &desc;
    return nullptr;
}

/** An unregistered descriptor with that many controls named "C1", "C2", ...; for what only
    counts controls (the page shows it as a palette pick, never places it). */
inline const algo::AlgoDesc& describedOnly (int count)
{
    static const char* const names[] = { "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8" };
    static std::array<algo::AlgoDesc, algo::maxControls + 1> descs = []
    {
        std::array<algo::AlgoDesc, algo::maxControls + 1> made{};
        for (int n = 0; n <= algo::maxControls; ++n)
        {
            auto& desc = made[static_cast<size_t> (n)];
            desc.id = "test.described";
            desc.caption = "DESCRIBED";
            desc.controlCount = n;
            for (int i = 0; i < n; ++i)
                desc.controls[static_cast<size_t> (i)].name = names[i];
        }
        return made;
    }();
    return descs[static_cast<size_t> (count)];
}

/** An instance of the algorithm at its defaults. */
inline slot::AlgoInstance instanceOf (const algo::AlgoDesc& desc, int uid)
{
    slot::AlgoInstance instance;
    instance.uid = uid;
    instance.algoId = desc.id;
    instance.resetToDefaults();
    return instance;
}

} // namespace shaper::test
