#pragma once

#include "eqkit/BandParams.h"
#include "eqkit/EngineConfig.h"

#include <cstdint>

namespace eqkit::test
{
/** The configuration the engine tests build their engines from. */
inline EngineConfig configOf (int bands, int channels = 2)
{
    EngineConfig config;
    config.bandCount = bands;
    config.channelCount = channels;
    return config;
}

/** A band of the given type, frequency and gain, the rest at its defaults. */
inline BandParams band (std::int32_t type, float freq, float gain, std::int32_t structure = 0, float slope = 12.0f)
{
    BandParams p;
    p.type = type;
    p.freq = freq;
    p.gain = gain;
    p.structure = structure;
    p.slope = slope;
    return p;
}
} // namespace eqkit::test
