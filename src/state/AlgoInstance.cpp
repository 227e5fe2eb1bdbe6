/*
 * Looks up an instance's id in the algorithm registry and refills its control state from the
 * descriptor found.
 */
#include "state/AlgoInstance.h"

#include "chain/algo/AlgoRegistry.h"

namespace shaper::slot
{

const algo::AlgoDesc* AlgoInstance::descriptor() const
{
    return algo::find (algoId.toRawUTF8());
}

void AlgoInstance::resetToDefaults()
{
    const auto* desc = descriptor();
    if (desc == nullptr)
    {
        // Returning before the clears leaves the stored values and overrides of an unregistered id
        // untouched.
        unknown = true;
        return;
    }

    values.clearQuick();
    overrides.clearQuick();
    unknown = false;
    const int count = juce::jlimit (0, algo::maxControls, desc->controlCount);
    for (int i = 0; i < count; ++i)
    {
        if (desc->valueHolding != 0)
            values.add (desc->controls[(size_t) i].def);
        overrides.add (RangeOverride{});
    }
}

} // namespace shaper::slot
