#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace shaper::bench
{

/** Eight blocks of a sine that overshoots full scale, made before timing starts, copied in turn
    into a stereo pair of channels so a clipper always has work to do. */
class OvershootingBlocks
{
public:
    OvershootingBlocks (int samplesPerBlock, float peak, float radiansPerSample)
        : blockSize (samplesPerBlock)
        , source (static_cast<size_t> (blocksHeld * samplesPerBlock))
    {
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = peak * std::sin (radiansPerSample * static_cast<float> (i));
    }

    /** Copies block number `block` (taken modulo the blocks held) into both channels. */
    void copyInto (int block, float* left, float* right) const
    {
        const auto* from = source.data() + (block % blocksHeld) * blockSize;
        std::copy (from, from + blockSize, left);
        std::copy (from, from + blockSize, right);
    }

private:
    static constexpr int blocksHeld = 8;
    int blockSize;
    std::vector<float> source;
};

} // namespace shaper::bench
