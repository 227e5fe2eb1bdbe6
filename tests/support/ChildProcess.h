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

} // namespace shaper::test
