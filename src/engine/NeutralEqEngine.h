#pragma once

#include "eqkit/BandParams.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace shaper
{

// The stand-in for a stage's EQ engine until the real one is part of the build: the same calls,
// frames pass unchanged and it is always neutral. It counts what it is told (band settings, commits,
// prepares, resets) so that what the EQ update pushes can be checked. Audio thread after creation;
// allocates nothing.
class NeutralEqEngine
{
public:
    static constexpr int bandCount = 12;

    void prepare (double sampleRate, std::int32_t blockSize, std::int32_t channels) noexcept
    {
        preparedRate = sampleRate;
        preparedBlock = blockSize;
        preparedChannels = channels;
        ++prepareCount;
    }
    void reset() noexcept { ++resetCount; }
    void setBandParams (std::int32_t band, const eqkit::BandParams& params) noexcept
    {
        if (band >= 0 && band < bandCount)
            bands[(std::size_t) band] = params;
        ++setBandCount;
    }
    void commitBands() noexcept { ++commitCount; }
    void processFrame (float* frame, std::int32_t channels) noexcept
    {
        (void) frame;
        (void) channels;
        ++frameCount;
    }
    bool isNeutral() const noexcept { return true; }

    std::array<eqkit::BandParams, bandCount> bands{};
    double preparedRate = 0.0;
    std::int32_t preparedBlock = 0;
    std::int32_t preparedChannels = 0;
    int prepareCount = 0;
    int resetCount = 0;
    int setBandCount = 0;
    int commitCount = 0;
    long long frameCount = 0;
};

} // namespace shaper
