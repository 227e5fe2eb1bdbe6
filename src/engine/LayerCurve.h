#pragma once

#include "chain/CurvePlayer.h"

#include <algorithm>

namespace shaper
{

// The curve of one stage layer as the audio-rate processor sees it: the layer's curve player and
// whether the layer's curve is active. Built per call on the audio thread; borrows the player.
struct LayerCurve
{
    const CurvePlayer* player = nullptr;
    bool active = false;

    /** [audio thread] The layer curve at x clamped to -1..1 without advancing the player, or x
        itself when the layer's curve is inactive. */
    float valueAt (float x) const noexcept
    {
        if (!active || player == nullptr)
            return x;
        return player->evaluate (std::min (1.0f, std::max (-1.0f, x)));
    }
};

} // namespace shaper
