// The audio engine's frame around the stage grid at the oversampled rate: the dynamics
// coefficients. Audio thread only; nothing here allocates, locks or waits.

#include "processor/audio/AudioEngine.h"

namespace shaper
{

void AudioEngine::dynamicsCoefficients (int stage, float timeMs, float atkMs, double rate, double& releaseMul,
                                        double& attackCoef) noexcept
{
    if (stage < 0 || stage >= numStages)
    {
        releaseMul = attackCoef = 0.0;
        return;
    }
    stageFrame.dynamicsCaches[(size_t) stage].coefficients (timeMs, atkMs, rate, releaseMul, attackCoef);
}

} // namespace shaper
