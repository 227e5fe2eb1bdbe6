#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace shaper::test
{

// Runs a shell command (typically this test program again, with environment switches set and a
// filter that selects one reporting test) and returns what follows the first line of its output
// that begins with reportPrefix, or "no report: " and the whole output when there is none.
inline juce::String runChildReport (const juce::String& command, const juce::String& reportPrefix)
{
    juce::String output;
    if (FILE* pipe = ::popen (command.toRawUTF8(), "r"))
    {
        char buffer[512];
        while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
            output << buffer;
        ::pclose (pipe);
    }

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (reportPrefix))
            return line.fromFirstOccurrenceOf (reportPrefix, false, false);
    return "no report: " + output;
}

/** The full path of the running test program. */
inline juce::String thisExecutable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
}

/** Runs one test of this program (the child, which skips itself unless childVariable is set) with
    the environment assignments added, and returns its report as runChildReport does. The child
    is killed once boundSeconds have passed: one that hangs ends the run with no report instead of
    holding the suite. */
inline juce::String runBoundedChildReport (const juce::String& testName, const juce::String& childVariable,
                                           const juce::StringPairArray& environment, const juce::String& reportPrefix,
                                           int boundSeconds = 60)
{
    juce::String command;
    command << "timeout -s KILL " << boundSeconds << " env " << childVariable << "=1";
    for (const auto& key : environment.getAllKeys())
        command << " " << key << "='" << environment[key] << "'";
    command << " '" << thisExecutable() << "' --gtest_filter=" << testName << " 2>&1";
    return runChildReport (command, reportPrefix);
}

} // namespace shaper::test
