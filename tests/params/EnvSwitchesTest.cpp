/*
 * Checks how environment variables turn into the switch values of the env namespace. The parent
 * test builds a shell command that starts this executable again with one variable set, and the
 * child test prints its switches as a single line. The parent picks that line out by its "SWITCHES
 * " prefix and compares the rest as text, so the names and order printed must match the expected
 * string exactly.
 */
#include "params/EnvSwitches.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace shaper
{
namespace
{
    // The switches are read once per process, so each value runs in a child process: this
    // executable again, filtered to the reporting test below, with its own environment.
    constexpr const char* childMarker = "SHAPER_ENV_CHILD";

    TEST (EnvSwitchesChild, ReportsTheSwitches)
    {
        // Without the marker this is an ordinary run of the whole suite, where the report would
        // have no reader.
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of EnvSwitches";
        std::printf ("SWITCHES edgesOn=%d tuckLegacy=%d tuckNoMerge=%d foldOnStraight=%d crossSnap=%d slideRead=%d "
                     "overLegacySign=%d\n",
                     env::edgesOn, env::tuckLegacy, env::tuckNoMerge, env::foldOnStraight, env::crossSnap,
                     env::slideRead(), env::overLegacySign());
    }

    // Unset in the child before it starts, so a switch exported in the developer's own shell
    // cannot change the result.
    const char* const allSwitches[] = { "ZEMRA_EDGES_OFF",        "ZEMRA_TUCK_LEGACY", "ZEMRA_TUCK_NO_MERGE",
                                        "ZEMRA_FOLD_ON_STRAIGHT", "ZEMRA_CROSS_SNAP",  "ZEMRA_SLIDE_READ",
                                        "ZEMRA_OVER_LEGACY_SIGN" };

    juce::String runChild (const char* variable, const char* value)
    {
        juce::String command = "env";
        for (const char* name : allSwitches)
            command << " -u " << name;
        command << " " << childMarker << "=1";
        // The quotes let an empty value through as a variable that exists but is empty. A value
        // holding a single quote would end the quoting early.
        if (variable != nullptr)
            command << " " << variable << "='" << value << "'";
        command << " '" << test::thisExecutable() << "' --gtest_filter=EnvSwitchesChild.ReportsTheSwitches 2>&1";
        return test::runChildReport (command, "SWITCHES ");
    }

    TEST (EnvSwitches, EachValueInItsOwnProcess)
    {
        const juce::String none = "edgesOn=1 tuckLegacy=0 tuckNoMerge=0 foldOnStraight=0 crossSnap=0 slideRead=0 "
                                  "overLegacySign=0";
        EXPECT_EQ (runChild (nullptr, nullptr), none);

        struct Flag
        {
            const char* variable;
            const char* report; // its report entry when the switch takes effect
        };
        const Flag flags[]{
            { "ZEMRA_EDGES_OFF", "edgesOn=0" },
            { "ZEMRA_TUCK_LEGACY", "tuckLegacy=1" },
            { "ZEMRA_TUCK_NO_MERGE", "tuckNoMerge=1" },
            { "ZEMRA_FOLD_ON_STRAIGHT", "foldOnStraight=1" },
            { "ZEMRA_CROSS_SNAP", "crossSnap=1" },
            { "ZEMRA_SLIDE_READ", "slideRead=1" },
            { "ZEMRA_OVER_LEGACY_SIGN", "overLegacySign=1" },
        };
        // Edges go off whenever their variable exists; the others need a value beginning with 1.
        for (const auto& flag : flags)
        {
            const bool bySetting = juce::String (flag.variable) == "ZEMRA_EDGES_OFF";
            for (const char* value : { "0", "", "1", "10", "true" })
            {
                const bool takesEffect = bySetting || value[0] == '1';
                // Swaps 0 and 1 by way of X, so the second replacement cannot undo the first:
                // "edgesOn=0" becomes "edgesOn=X", then "edgesOn=1".
                const auto offEntry =
                    juce::String (flag.report).replace ("=0", "=X").replace ("=1", "=0").replace ("=X", "=1");
                const auto expected = none.replace (offEntry, takesEffect ? flag.report : offEntry.toRawUTF8());
                EXPECT_EQ (runChild (flag.variable, value), expected) << flag.variable << "='" << value << "'";
            }
        }
    }

} // namespace
} // namespace shaper
