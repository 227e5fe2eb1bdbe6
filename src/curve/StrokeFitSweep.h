#pragma once

#include "curve/StrokeFitTrack.h"

namespace shaper::model
{

// A pass-wise local search over the interior nodes of one track: the cursor names the node the
// next step works on; a pass that changes nothing ends the sweep, and so does the pass limit.
// Owned by a count's search scratch inside the stroke fit. [message thread]
struct StrokeFitSweep
{
    /** Refinement sweeps end once more than this many passes improved something. */
    static constexpr int refinePassLimit = 3;
    /** The polish starts a new pass only while fewer than this many passes have run. */
    static constexpr int polishPassLimit = 3;

    StrokeFitTrack track;
    int passes = 0;
    int cursor = 1;
    bool improved = false;
    bool done = false;
    bool loaded = false;

    /** Starts a sweep over the track; one with fewer than 3 nodes has nothing to visit and is done. */
    void load (const StrokeFitTrack& start);
    /** Back to the unloaded state with an empty track. */
    void reset();
    /** Moves the cursor past the node just worked on, ending the pass (and maybe the sweep) at the
        last node. */
    void nextNode (bool polish) noexcept;
};

} // namespace shaper::model
