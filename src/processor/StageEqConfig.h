#pragma once

#include "eqkit/EngineConfig.h"

namespace shaper
{

/** The configuration of a stage's EQ engines: 12 bands over 2 channels, cut sections faded by a
    channel weight unless ZEMRA_EQ_CUT_WALK is set (then their cutoffs walk). [any thread; the
    switch is read once per process] */
eqkit::EngineConfig stageEqConfig();

} // namespace shaper
