/*
 * Gives a clip stage its starting state, once at construction and again at every reset.
 */
#include "engine/ClipStageState.h"

#include <cstdlib>

namespace shaper
{

ClipStageState::ClipStageState()
{
    const char* legacy = std::getenv ("ZEMRA_DIAG_LEGACY_SMOOTHING");
    // Only the first character counts: "1" and "10" both set the flag, while "true" or an unset
    // variable leaves it off.
    snap = legacy != nullptr && legacy[0] == '1';
}

void ClipStageState::reset (double sampleRate) noexcept
{
    for (auto* ramp : { &kneeRamp, &detailGainRamp, &characterRamp, &coefficientRamp, &enableRamp })
        ramp->resetForRate (sampleRate);

    lastKnee = -1.0f;
    lastDetailDb = unsetDetailDb;
    lastCharacter = -1.0f;
    lastCutoff = -1.0f;
    enableRamp.snap (0.0f);
    initialised = false;
    averaged = false;
}

} // namespace shaper
