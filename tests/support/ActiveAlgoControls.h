#pragma once

#include "chain/algo/AlgoDesc.h"

#include <array>

namespace shaper::test
{

// Every kernel of the algorithm registry with control values that make it do real work: the one
// table the kernel tests and the kernel benchmarks walk, so a kernel added to one is measured and
// checked in the other. Constant data; any thread.
struct ActiveAlgoControls
{
    const char* id;
    std::array<float, algo::maxControls> controls;
};

inline const std::array<ActiveAlgoControls, 21> activeAlgoControls{ {
    { "tame.squeeze", { 0.7f, 0.8f, 5.0f } },
    { "tame.pull", { 0.5f } },
    { "tame.gravity", { 0.5f } },
    { "tame.round", { 0.3f, 0.9f } },
    { "tame.iron", { 0.4f, 0.3f } },
    { "tame.taylor", { 0.8f, 0.7f, 4.0f, 0.3f } },
    { "filter.hp", { 0.4f } },
    { "filter.morpho", { -0.6f } },
    { "tame.slew", { 0.7f } },
    { "fold.pulse", { 0.5f, 0.3f, 5.0f } },
    { "warp.cheby", { 0.5f, 5.5f } },
    { "warp.pinch", { 0.2f, 0.6f } },
    { "warp.mirror", { 0.1f } },
    { "warp.foldback", { 0.6f, 0.3f, 6.0f } },
    { "quantize.soft", { 0.5f, 7.0f } },
    { "fold.softsat", { 0.8f, 4.0f } },
    { "warp.paint", { 0.7f, 0.2f, 1.0f, 10.0f, 0.0f } },
    { "warp.shapeof", { 1.3f, 1.0f, 9.0f, 0.0f } },
    { "filter.vowel", { 2.4f, 1.0f, 1.3f, 0.0f } },
    { "noise.grain", { 0.5f, 7.0f, 99.0f } },
    { "noise.latch", { 0.6f, 0.5f, 99.0f } },
} };

} // namespace shaper::test
