#pragma once

#include "eqkit/Engine.h"

namespace shaper
{

// The EQ engine type every stage side holds and the kernel runs frames through. The processor
// makes each one from `stageEqConfig()` on the message thread; the audio thread only prepares,
// resets, pushes bands and runs frames, none of which allocates.
using StageEqEngine = eqkit::Engine;

/** One frame {left, right} through an engine in place: two channels when stereo, else one (its
    second slot 0 and discarded). */
inline void processEqFrame (StageEqEngine& engine, float& left, float& right, bool stereo) noexcept
{
    float frame[2] = { left, stereo ? right : 0.0f };
    engine.processFrame (frame, stereo ? 2 : 1);
    left = frame[0];
    if (stereo)
        right = frame[1];
}

} // namespace shaper
