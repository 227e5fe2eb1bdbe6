/*
 * Pins the size and order of the host parameter list under two environment switches. The parent
 * test turns each case into a shell command that starts this same program again; the child builds
 * a LayoutTestHost and prints one line starting with LAYOUT. The parent compares the rest of that
 * line with an expected string, so the print format and the case table have to change together.
 */
#include "LayoutTestHost.h"

#include "params/ParamIds.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace shaper
{
namespace
{
    // The two layout switches are read once per process, so each combination runs in a child
    // process: this executable again, filtered to the reporting test below, with its own
    // environment.
    constexpr const char* childMarker = "SHAPER_LAYOUT_CHILD";

    TEST (LayoutSwitchesChild, ReportsTheLayout)
    {
        // In an ordinary run of the suite the marker is absent and the inherited environment would
        // decide the result, so nothing is reported.
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of LayoutSwitches";

        test::LayoutTestHost host;
        const auto& parameters = host.getParameters();
        auto indexOf = [&] (const char* id)
        {
            // An absent identifier reports -1 instead of failing, which is how the table below
            // shows that a switch removed it.
            auto* p = host.tree.getParameter (id);
            return p != nullptr ? p->getParameterIndex() : -1;
        };

        std::printf (
            "LAYOUT count=%d segFirst=%d padFirst=%d busFirst=%d overSlopeFirst=%d segSlot1FN=%d stageIds=%d last=%s\n",
            parameters.size(), indexOf ("segSlot1BX"), indexOf ("padLane0_0A0"), indexOf ("s1r1_to_bus"),
            indexOf ("c2r1_overSlope"), indexOf ("segSlot1FN"), allStageParamIds().size(),
            dynamic_cast<juce::RangedAudioParameter*> (parameters.getLast())->paramID.toRawUTF8());
    }

    juce::String runChild (const char* overSlope, const char* nodeTaper)
    {
        const auto exe = test::thisExecutable();
        // Both switches are removed from the environment first, so a value set in the shell that
        // runs the tests can't leak into a case that expects them unset.
        juce::String command = "env -u ZEMRA_HIDE_OVER_SLOPE_LANE -u ZEMRA_HIDE_NODE_TAPER_LANE ";
        command << childMarker << "=1 ";
        // Null leaves the switch unset, while an empty text still sets it to nothing; the table
        // has both. The single quotes keep the leading space of " 1".
        if (overSlope != nullptr)
            command << "ZEMRA_HIDE_OVER_SLOPE_LANE='" << overSlope << "' ";
        if (nodeTaper != nullptr)
            command << "ZEMRA_HIDE_NODE_TAPER_LANE='" << nodeTaper << "' ";
        command << "'" << exe << "' --gtest_filter=LayoutSwitchesChild.ReportsTheLayout 2>&1";

        return test::runChildReport (command, "LAYOUT ");
    }

    TEST (LayoutSwitches, EachCombinationInItsOwnProcess)
    {
        struct Case
        {
            const char* overSlope;
            const char* nodeTaper;
            const char* report;
        };

        // Hiding over-slope drops 12 parameters from the end, 1852 to 1840, and 12 stage ids, 247
        // to 235. Hiding node taper drops 8 that lie before the pads, so padFirst moves from 870
        // to 862 and later indexes move with it, while stage ids stay at 247. Both together give
        // 1852 - 20 = 1832.
        const Case cases[]{
            { nullptr, nullptr,
              "count=1852 segFirst=790 padFirst=870 busFirst=1830 overSlopeFirst=1840 segSlot1FN=799 stageIds=247 "
              "last=c4r3_overSlope" },
            { "1", nullptr,
              "count=1840 segFirst=790 padFirst=870 busFirst=1830 overSlopeFirst=-1 segSlot1FN=799 stageIds=235 "
              "last=in_bus" },
            { nullptr, "1",
              "count=1844 segFirst=790 padFirst=862 busFirst=1822 overSlopeFirst=1832 segSlot1FN=-1 stageIds=247 "
              "last=c4r3_overSlope" },
            { "1", "1",
              "count=1832 segFirst=790 padFirst=862 busFirst=1822 overSlopeFirst=-1 segSlot1FN=-1 stageIds=235 "
              "last=in_bus" },
            { "10", "1x",
              "count=1832 segFirst=790 padFirst=862 busFirst=1822 overSlopeFirst=-1 segSlot1FN=-1 stageIds=235 "
              "last=in_bus" },
            // Only a value beginning with the character 1 switches.
            { "true", "0",
              "count=1852 segFirst=790 padFirst=870 busFirst=1830 overSlopeFirst=1840 segSlot1FN=799 stageIds=247 "
              "last=c4r3_overSlope" },
            { "", "yes",
              "count=1852 segFirst=790 padFirst=870 busFirst=1830 overSlopeFirst=1840 segSlot1FN=799 stageIds=247 "
              "last=c4r3_overSlope" },
            { "0", " 1",
              "count=1852 segFirst=790 padFirst=870 busFirst=1830 overSlopeFirst=1840 segSlot1FN=799 stageIds=247 "
              "last=c4r3_overSlope" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (runChild (c.overSlope, c.nodeTaper), juce::String (c.report))
                << "ZEMRA_HIDE_OVER_SLOPE_LANE=" << (c.overSlope ? c.overSlope : "(unset)")
                << " ZEMRA_HIDE_NODE_TAPER_LANE=" << (c.nodeTaper ? c.nodeTaper : "(unset)");
    }
} // namespace
} // namespace shaper
