#pragma once

#include "parts/WavetableSource.h"

#include <cmath>
#include <vector>

namespace shaper::test
{

// A registered wavetable source of eight frames of eight samples; the seed picks its content, so
// two seeds give two fingerprints.
inline wt::SourcePtr makeSmallSource (float seed)
{
    std::vector<float> samples (64);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin (seed * (float) (i + 1));
    return wt::makeSource (samples.data(), samples.size(), 8, 8, false);
}

} // namespace shaper::test
