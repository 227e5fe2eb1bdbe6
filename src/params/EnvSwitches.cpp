/*
 * Reads switches from the process environment. The functions without a parameter keep their first
 * answer in a local static, so a variable changed later has no effect on them, while isSwitchOn
 * and isSwitchSet look again on each call.
 */
#include "params/EnvSwitches.h"

#include <cstdlib>

namespace shaper::env
{

bool isSwitchOn (const char* name)
{
    const char* value = std::getenv (name);
    // An empty value has the terminator as its first character, so it counts as off.
    return value != nullptr && value[0] == '1';
}

bool isSwitchSet (const char* name)
{
    return std::getenv (name) != nullptr;
}

bool hideOverSlopeLane()
{
    static const bool hidden = isSwitchOn ("ZEMRA_HIDE_OVER_SLOPE_LANE");
    return hidden;
}

bool hideNodeTaperLane()
{
    static const bool hidden = isSwitchOn ("ZEMRA_HIDE_NODE_TAPER_LANE");
    return hidden;
}

bool slideReadDefault()
{
    static const bool on = isSwitchOn ("ZEMRA_SLIDE_READ");
    return on;
}

bool eqCutWalk()
{
    static const bool set = isSwitchSet ("ZEMRA_EQ_CUT_WALK");
    return set;
}

bool overLegacySign()
{
    static const bool on = isSwitchOn ("ZEMRA_OVER_LEGACY_SIGN");
    return on;
}

} // namespace shaper::env
