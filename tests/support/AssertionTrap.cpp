/*
 * Sorts the lines that reach JUCE's current logger into failed assertions and ordinary messages.
 * Both loggers pass each line to catchFailedAssertion first, which either counts the failure or
 * ends the program, and they handle only what it declines. Two atomics shared by all threads steer
 * this: how many ExpectedAssertions are alive, and a running total of the failures they allowed.
 */
#include "support/AssertionTrap.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace shaper::test
{
namespace
{
    // The words JUCE's logAssertion puts before the file name and line of a failed assertion.
    constexpr const char* failurePrefix = "JUCE Assertion failure in ";

    std::atomic<int> expectingDepth{ 0 };
    std::atomic<int> expectedFailures{ 0 };

    [[noreturn]] void endTheProgram (const juce::String& place)
    {
        // Null when no test is running, for example if an assertion fails during start-up.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const juce::String testName =
            test != nullptr ? juce::String (test->test_suite_name()) + "." + test->name() : "(outside any test)";
        std::fflush (stdout);
        const auto* thread = juce::Thread::getCurrentThread();
        // A thread not started through juce::Thread has no JUCE thread object, hence the last,
        // nameless case.
        const juce::String threadName = juce::MessageManager::existsAndIsCurrentThread() ? "the message thread"
                                        : thread != nullptr ? "'" + thread->getThreadName() + "'"
                                                            : "another thread";
        std::fprintf (stderr, "\nFAILED ASSERTION at %s in %s, on %s\n", place.toRawUTF8(), testName.toRawUTF8(),
                      threadName.toRawUTF8());
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        __sanitizer_print_stack_trace();
#else
        std::fputs (juce::SystemStats::getStackBacktrace().toRawUTF8(), stderr);
#endif
        std::fflush (stderr);
        std::abort();
    }
} // namespace

bool catchFailedAssertion (const juce::String& message)
{
    if (!message.startsWith (failurePrefix))
        return false;
    // Does not return when nothing expects a failure. The text after the prefix is the place, such
    // as "Some.cpp:12".
    if (expectingDepth.load() == 0)
        endTheProgram (message.substring ((int) std::strlen (failurePrefix)));
    expectedFailures.fetch_add (1);
    return true;
}

AssertionTrap::AssertionTrap()
{
    juce::Logger::setCurrentLogger (this);
}

AssertionTrap::~AssertionTrap()
{
    // JUCE's Logger base destructor asserts that the logger being destroyed is no longer the
    // current one.
    juce::Logger::setCurrentLogger (nullptr);
}

void AssertionTrap::logMessage (const juce::String& message)
{
    // Writes straight to the debug output; Logger::writeToLog would come back to this method.
    if (!catchFailedAssertion (message))
        juce::Logger::outputDebugString (message);
}

TestLogger::TestLogger()
    : replaced (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

TestLogger::~TestLogger()
{
    // Loggers that overlap must end in reverse order of creation, or a replaced one would be put
    // back too early.
    juce::Logger::setCurrentLogger (replaced);
}

void TestLogger::logMessage (const juce::String& message)
{
    if (!catchFailedAssertion (message))
        keep (message);
}

ExpectedAssertions::ExpectedAssertions()
    : startCount (expectedFailures.load())
{
    expectingDepth.fetch_add (1);
}

ExpectedAssertions::~ExpectedAssertions()
{
    expectingDepth.fetch_sub (1);
}

int ExpectedAssertions::count() const noexcept
{
    // The total is never reset, so each object subtracts its own start: made at 3 and read at 5,
    // it gives 2.
    return expectedFailures.load() - startCount;
}

} // namespace shaper::test
