#pragma once

#include <array>

namespace shaper
{

// The lookahead delay lines of one stage (one per channel, a power of two long) and their write
// positions. The lines belong to the processor and exist only once the stage's column is ready.
struct LookaheadLines
{
    std::array<float*, 2> line{ nullptr, nullptr };
    std::array<int, 2>* write = nullptr;
    int mask = 0;

    int capacity() const noexcept { return line[0] != nullptr ? mask : 0; }
};

// The sidechain ring: the base-rate sidechain samples of the block, held for the oversampling
// factor, read by the stages whose detector follows the sidechain.
struct SidechainRing
{
    float* samples = nullptr;
    int mask = 0;
    int* write = nullptr;
};

} // namespace shaper
