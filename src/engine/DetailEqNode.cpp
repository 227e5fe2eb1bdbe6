#include "engine/DetailEqNode.h"

namespace shaper
{

void DetailEqNode::resetDesign() noexcept
{
    for (auto& channel : filter)
        channel.reset();
    lastGainDb = 0.0f;
    lastFrequency = 0.0f;
    lastQ = 0.0f;
    lastSampleRate = 0.0;
    designed = false;
}

} // namespace shaper
