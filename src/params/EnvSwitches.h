#pragma once

namespace shaper::env
{

// Environment switches ("ZEMRA_..."), read from the process environment and shared by every
// processor in the process. "Set" means the variable exists, whatever its value (even empty); "on"
// means its value begins with the digit 1 ("1" and "10" are on; "0", "true" and "" are off).

/** [any thread] Whether the named variable is on. Reads the environment on every call; not for
    the audio thread. */
bool isSwitchOn (const char* name);

/** [any thread] Whether the named variable is set at all, whatever its value. */
bool isSwitchSet (const char* name);

// Read while the program initialises its globals, before any processor exists; fixed afterwards.
// Code that runs during static initialisation itself must not read them.
extern const bool edgesOn;        // unless ZEMRA_EDGES_OFF is set
extern const bool tuckLegacy;     // ZEMRA_TUCK_LEGACY on
extern const bool tuckNoMerge;    // ZEMRA_TUCK_NO_MERGE on
extern const bool foldOnStraight; // ZEMRA_FOLD_ON_STRAIGHT on
extern const bool crossSnap;      // ZEMRA_CROSS_SNAP on

// Read on first use under a one-time initialisation; fixed afterwards.

/** ZEMRA_HIDE_OVER_SLOPE_LANE on. */
bool hideOverSlopeLane();

/** ZEMRA_HIDE_NODE_TAPER_LANE on: the segment pool then has 9 lanes instead of 10. */
bool hideNodeTaperLane();

/** ZEMRA_SLIDE_READ on: a new processor starts in SLIDE frame reading. */
bool slideRead();

/** ZEMRA_OVER_LEGACY_SIGN on: the over-slope continuation takes its older sign rule. */
bool overLegacySign();

/** ZEMRA_EQ_CUT_WALK, read once: set (whatever its value), the stage EQ engines walk the cutoff of
    a low or high pass band whose channel weight is below 1 instead of fading its sections. */
bool eqCutWalk();

} // namespace shaper::env
