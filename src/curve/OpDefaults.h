#pragma once

#include "chain/Chain.h"

#include <cstddef>

namespace shaper::model
{

/** The default control values of op `index` of a chain, as algo::defaultControlValues gives
    them for its algorithm (out: 8 values); false when the algorithm has none. Every curve starts
    on the shared catalogue chain and each reset looks up all its ops, so that chain's defaults
    are looked up once per process. [any thread; the first call on the message thread] */
bool chainOpDefaults (const chain::Chain& chain, std::size_t index, float* out);

} // namespace shaper::model
