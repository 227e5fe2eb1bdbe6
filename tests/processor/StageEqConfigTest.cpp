#include "processor/StageEqConfig.h"
#include "eqkit/Engine.h"
#include "eqkit/EngineImpl.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace shaper
{
namespace
{
    // The cut-walk switch is read once per process, so each setting runs in a child process: this
    // executable again, filtered to the reporting test below, with its own environment.
    constexpr const char* childMarker = "SHAPER_CUT_WALK_CHILD";

    TEST (StageEqConfigChild, ReportsTheConfiguration)
    {
        if (std::getenv (childMarker) == nullptr)
            GTEST_SKIP() << "runs only as a child of StageEqConfig";
        const eqkit::EngineConfig config = stageEqConfig();
        const eqkit::Engine::Impl engine (config);
        std::printf ("CONFIG bands=%d channels=%d cutFade=%d engineCutFade=%d\n", config.bandCount, config.channelCount,
                     (int) config.cutFade, engine.cutFadeOn ? 1 : 0);
    }

    juce::String runChild (const char* cutWalk)
    {
        juce::String command = "env -u ZEMRA_EQ_CUT_WALK ";
        command << childMarker << "=1 ";
        if (cutWalk != nullptr)
            command << "ZEMRA_EQ_CUT_WALK='" << cutWalk << "' ";
        command << "'" << test::thisExecutable() << "' --gtest_filter=StageEqConfigChild.ReportsTheConfiguration 2>&1";
        return test::runChildReport (command, "CONFIG ");
    }

    // Any value of the switch, even an empty one or "0", turns the section fade for cuts off.
    TEST (StageEqConfig, TheCutWalkSwitchTurnsTheCutFadeOffWhateverItsValue)
    {
        struct Case
        {
            const char* cutWalk;
            const char* report;
        };
        const Case cases[] = {
            { nullptr, "bands=12 channels=2 cutFade=1 engineCutFade=1" },
            { "1", "bands=12 channels=2 cutFade=0 engineCutFade=0" },
            { "0", "bands=12 channels=2 cutFade=0 engineCutFade=0" },
            { "", "bands=12 channels=2 cutFade=0 engineCutFade=0" },
        };
        for (const Case& c : cases)
            EXPECT_EQ (runChild (c.cutWalk), juce::String (c.report)) << (c.cutWalk != nullptr ? c.cutWalk : "absent");
    }

} // namespace
} // namespace shaper
