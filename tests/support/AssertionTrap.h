#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace shaper::test
{

/** Whether this build keeps jassert (and the checks of ours built on it) without JUCE_DEBUG: the
    sanitizer trees do, the release tree compiles them out. */
inline constexpr bool assertionsRun = JUCE_LOG_ASSERTIONS != 0;

/** True when message is JUCE's report of a failed assertion. The trap has then dealt with it: it
    counted it for an ExpectedAssertions that is alive, or it ended the program. */
bool catchFailedAssertion (const juce::String& message);

// Makes a failed jassert end the test program with the test's name, the file and line of the
// assertion and the stack, wherever assertions run: JUCE reports each failure to the current
// logger, and this one is the current logger from the start of main to its end. Any thread may
// report through it; ordinary log lines go to the console as without it.
class AssertionTrap : public juce::Logger
{
public:
    AssertionTrap();
    ~AssertionTrap() override;

    AssertionTrap (const AssertionTrap&) = delete;
    AssertionTrap& operator= (const AssertionTrap&) = delete;

    void logMessage (const juce::String& message) override;
};

// A logger a test installs for a while to look at what the code under test logs. It hands failed
// assertions to the trap before the test sees any line, and puts the logger it replaced back when
// it goes. Lives on the test's thread.
class TestLogger : public juce::Logger
{
public:
    TestLogger();
    ~TestLogger() override;

    TestLogger (const TestLogger&) = delete;
    TestLogger& operator= (const TestLogger&) = delete;

    void logMessage (const juce::String& message) final;

protected:
    /** [any thread] A line the code under test logged. */
    virtual void keep (const juce::String& message) = 0;

private:
    juce::Logger* replaced;
};

// While one lives, a failed assertion is counted instead of ending the program: for a test that
// makes a misuse on purpose to see it refused, where the refusal also asserts. Made and read on
// the test's thread; the assertions may fail on any thread.
class ExpectedAssertions
{
public:
    ExpectedAssertions();
    ~ExpectedAssertions();

    ExpectedAssertions (const ExpectedAssertions&) = delete;
    ExpectedAssertions& operator= (const ExpectedAssertions&) = delete;

    /** The assertions that failed since this was made. */
    int count() const noexcept;

private:
    int startCount;
};

} // namespace shaper::test
