#pragma once

#include "chain/algo/AlgoDesc.h"

#include <array>

namespace shaper::algo
{

// The three sources of the algorithm registry, joined in this order: the catalogue of the 15
// built-in warps and transforms and the 7 segment-recipe bends and folds, the tame and filter
// group, and the constant descriptors. The first two are built once on first use (thread-safe
// one-time initialisation) and the last is constant data; all are read-only afterwards.

constexpr int catalogueCount = 22;
constexpr int groupCount = 10;
constexpr int constantCount = 16;

/** [any thread] The 22 catalogue descriptors ("warp.sync" .. "fold.step"), built on first call. */
AlgoView catalogue();

/** [any thread] The 10 tame and filter descriptors ("tame.squeeze" .. "tame.soften"), built on
    first call; later calls return the same view. */
AlgoView groupDescriptors();

/** The 16 constant descriptors ("fold.pulse" .. "noise.erode"), not finalised. */
extern const std::array<AlgoDesc, constantCount> constantDescriptors;

/** [any thread] View of `constantDescriptors`. */
AlgoView constantDescriptorsView() noexcept;

/** [any thread] How many times the catalogue and the group have been built: 1 each once used.
    They are built under one-time initialisation, so concurrent first callers share one build. */
int catalogueBuildCount() noexcept;
int groupBuildCount() noexcept;

} // namespace shaper::algo
