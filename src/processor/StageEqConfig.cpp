/*
 * Builds a fresh engine configuration per call, in which only the cut fade varies.
 */
#include "processor/StageEqConfig.h"

#include "params/EnvSwitches.h"

namespace shaper
{

eqkit::EngineConfig stageEqConfig()
{
    eqkit::EngineConfig config;
    config.bandCount = 12;
    config.channelCount = 2;
    config.cutFade = env::eqCutWalk() ? 0 : 1;
    return config;
}

} // namespace shaper
