/*
 * Keeps the progress of a sweep: load rewinds it to the first interior node, and nextNode moves
 * on, opens another pass or marks it done.
 */
#include "curve/StrokeFitSweep.h"

namespace shaper::model
{

void StrokeFitSweep::load (const StrokeFitTrack& start)
{
    track = start;
    passes = 0;
    cursor = 1;
    improved = false;
    done = track.nodeCount() < 3;
    loaded = true;
}

void StrokeFitSweep::reset()
{
    track = {};
    passes = 0;
    cursor = 1;
    improved = false;
    done = false;
    loaded = false;
}

void StrokeFitSweep::nextNode (bool polish) noexcept
{
    ++cursor;
    if (cursor < track.nodeCount() - 1)
        return;
    if (!improved)
    {
        done = true;
        return;
    }
    ++passes;
    // Refinement can run a fourth pass after three improving ones; the polish stops after its
    // third.
    const bool another = polish ? passes < polishPassLimit : passes <= refinePassLimit;
    if (!another)
    {
        done = true;
        return;
    }
    cursor = 1;
    improved = false;
}

} // namespace shaper::model
