#pragma once

#include "engine/LinearRamp.h"

#include <array>

namespace shaper
{

// The 43 routing gains of the current sample (linear, each parameter's percentage x 0.01): row
// sends (index (3 column + row) x 3 + target), bus sends (3 column + row), the input sends of the
// three rows, the input bus send and the output sends. A plain value of the general kernel's
// block context; audio thread.
struct RouteGains
{
    static constexpr int count = 43;

    std::array<float, 27> rowSendGains{};
    std::array<float, 9> busSendGains{};
    std::array<float, 3> inRowGains{};
    float inBusGain = 0.0f;
    std::array<float, 3> outRowGains{};

    /** [audio thread] Every smoother (43, in routing order) takes its next value, which becomes
        this sample's gain. */
    void advance (LinearRamp* ramps) noexcept
    {
        int index = 0;
        for (auto& gain : rowSendGains)
            gain = ramps[index++].next();
        for (auto& gain : busSendGains)
            gain = ramps[index++].next();
        for (auto& gain : inRowGains)
            gain = ramps[index++].next();
        inBusGain = ramps[index++].next();
        for (auto& gain : outRowGains)
            gain = ramps[index++].next();
    }

    /** Whether any of the 43 smoothers still ramps. */
    static bool anyRamping (const LinearRamp* ramps) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (ramps[i].isRamping())
                return true;
        return false;
    }
};

} // namespace shaper
