#pragma once

#include <cstdint>

namespace eqkit
{

// The fixed shape of an EQ engine: how many bands and channels it holds, and whether a channel
// weight below 1 fades cut sections (cutFade 1) or walks their cutoff. A plain value copied by
// whoever builds an engine or a parameter layout; any thread.
struct EngineConfig
{
    std::int32_t bandCount = 12;
    std::int32_t channelCount = 2;
    std::uint8_t cutFade = 1;
};

} // namespace eqkit
