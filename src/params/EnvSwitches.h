#pragma once

namespace shaper::env
{

// Environment switches ("ZEMRA_..."), read from the process environment. A switch is on when its
// value begins with '1'. Each named switch is read once per process, on first use.

/** [any thread] Whether the named variable is set to a value beginning with '1'. Reads the
    environment on every call; not for the audio thread. */
bool isSwitchOn (const char* name);

/** [any thread] Whether the named variable is set at all, whatever its value. */
bool isSwitchSet (const char* name);

/** ZEMRA_HIDE_OVER_SLOPE_LANE, read once. */
bool hideOverSlopeLane();

/** ZEMRA_HIDE_NODE_TAPER_LANE, read once: the segment pool then has 9 lanes instead of 10. */
bool hideNodeTaperLane();

/** ZEMRA_SLIDE_READ, read once per process. */
bool slideReadDefault();

/** ZEMRA_EQ_CUT_WALK, read once: set (whatever its value), the stage EQ engines walk the cutoff of
    a low or high pass band whose channel weight is below 1 instead of fading its sections. */
bool eqCutWalk();

/** "ZEMRA_OVER_LEGACY_SIGN": the over-slope continuation takes its older sign rule (read once). */
bool overLegacySign();

} // namespace shaper::env
