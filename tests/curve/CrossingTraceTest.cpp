#include "CurveTestNodes.h"
#include "curve/CurveModel.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>

using shaper::model::CurveModel;

namespace
{
// Runs in a re-executed child process, so the trace switch is read afresh there.
[[noreturn]] void moveAcrossWithTrace (const char* traceValue)
{
    ::setenv ("ZEMRA_CROSS_TRACE", traceValue, 1);
    CurveModel curve;
    curve.setNodes (shaper::test::nodesAt ({ { -1, -1 }, { -0.5f, 0 }, { 0.5f, 0 }, { 1, 1 } }));
    curve.moveNode (1, 0.8f, 0.0f);
    // The trace prints its totals from a static destructor at exit; the framework main started is
    // shut down first, so that the holders of its singletons find them gone.
    juce::shutdownJuce_GUI();
    std::exit (0);
}
} // namespace

TEST (CrossingTrace, LevelTwoPrintsEveryEventAndTheTotals)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (moveAcrossWithTrace ("2"), testing::ExitedWithCode (0),
                 "ZEMRA_CROSS_TRACE diverge: node 1 of 4, x 0\\.800000\n"
                 "ZEMRA_CROSS_TRACE swap: node 1 of 4, x 0\\.800000\n"
                 "(.|\n)*ZEMRA_CROSS_TRACE swaps=1 diverge=1\n");
}

TEST (CrossingTrace, LevelOnePrintsOnlyTheTotals)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (moveAcrossWithTrace ("1"), testing::ExitedWithCode (0), "^ZEMRA_CROSS_TRACE swaps=1 diverge=1\n$");
}
