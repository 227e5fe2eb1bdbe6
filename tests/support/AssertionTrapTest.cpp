/*
 * Fails assertions on purpose and checks both outcomes: counted while an ExpectedAssertions lives,
 * fatal otherwise. The fatal cases run as death tests, whose child process dies in place of this
 * one. Where assertions are compiled out, the expected counts drop to 0 and the death checks are
 * skipped.
 */
#include "support/AssertionTrap.h"

#include <gtest/gtest.h>

#include <thread>

namespace shaper::test
{
namespace
{
    void failOnPurpose()
    {
        jassertfalse;
    }

    struct KeepingLogger : TestLogger
    {
        void keep (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    TEST (AssertionTrap, AnExpectedFailureOnAnyThreadIsCountedWhereAssertionsRun)
    {
        ExpectedAssertions expected;
        failOnPurpose();
        // Joined before the count is read, so the second failure has already been added.
        std::thread (failOnPurpose).join();
        EXPECT_EQ (expected.count(), assertionsRun ? 2 : 0);
    }

    TEST (AssertionTrap, AnUnexpectedFailureEndsTheProgramNamingTheTestAndThePlace)
    {
        if (!assertionsRun)
            GTEST_SKIP() << "this build compiles assertions out";
        // This style runs the test program afresh for the child instead of only forking, which
        // suits a test that starts threads.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        // The pattern is matched against the child's stderr, where the trap prints place and test
        // name.
        EXPECT_DEATH (failOnPurpose(), "FAILED ASSERTION at AssertionTrapTest\\.cpp:[0-9]+ in "
                                       "AssertionTrap\\.AnUnexpectedFailureEndsTheProgramNamingTheTestAndThePlace");
        EXPECT_DEATH (std::thread (failOnPurpose).join(), "FAILED ASSERTION at AssertionTrapTest\\.cpp");
    }

    TEST (AssertionTrap, ATestsOwnLoggerSeesOrdinaryLinesAndHandsFailuresOn)
    {
        auto* before = juce::Logger::getCurrentLogger();
        EXPECT_NE (dynamic_cast<AssertionTrap*> (before), nullptr) << "the program's main installs the trap";
        {
            KeepingLogger logger;
            EXPECT_EQ (juce::Logger::getCurrentLogger(), &logger);
            ExpectedAssertions expected;
            juce::Logger::writeToLog ("an ordinary line");
            failOnPurpose();
            // The failed assertion is absent because the base class took it before keep could be
            // called.
            EXPECT_EQ (logger.lines, juce::StringArray ("an ordinary line"));
            EXPECT_EQ (expected.count(), assertionsRun ? 1 : 0);
        }
        EXPECT_EQ (juce::Logger::getCurrentLogger(), before) << "the replaced logger is back";
        if (assertionsRun)
        {
            // The ExpectedAssertions above is gone by now, so a failure arriving through a test's
            // logger is fatal again.
            EXPECT_DEATH (
                {
                    KeepingLogger logger;
                    failOnPurpose();
                },
                "FAILED ASSERTION");
        }
    }

} // namespace
} // namespace shaper::test
