#pragma once

#include "curve/CurveModel.h"

namespace shaper
{

/** Every node of one layer with a link id frees the first node of the other layer with that id, so
    that a layer about to lose its nodes leaves no half of a link behind. Message thread. */
inline void unlinkAcrossLayers (const model::CurveModel& layer, model::CurveModel& other)
{
    for (const auto& node : layer.nodes)
    {
        if (node.link == 0)
            continue;
        for (auto& partner : other.nodes)
            if (partner.link == node.link)
            {
                partner.link = 0;
                break;
            }
    }
}

} // namespace shaper
