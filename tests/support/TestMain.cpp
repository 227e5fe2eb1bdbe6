#include "editor/XYControlServices.h"
#include "state/SettingsReader.h"
#include "support/AssertionTrap.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// `--shard=I/N` (1 <= I <= N) runs every N-th test from the I-th on, all in this one process. The
// sanitizer pass uses it: there a process start and its exit-time leak scan take longer than most
// tests. Unlike gtest's own sharding it needs no environment, which the child processes some tests
// start would inherit and then filter themselves by.
bool applyShard (int argc, char** argv)
{
    // A death test's child gets the parent's arguments and a filter naming its one test: it runs
    // that test alone, not the whole shard again.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--shard=", 8) != 0)
            continue;

        int index = 0, count = 0;
        if (std::sscanf (argv[i] + 8, "%d/%d", &index, &count) != 2 || count < 1 || index < 1 || index > count)
        {
            std::fprintf (stderr, "bad shard '%s': expected --shard=I/N with 1 <= I <= N\n", argv[i] + 8);
            return false;
        }

        std::string filter;
        int position = 0;
        const auto& tests = *::testing::UnitTest::GetInstance();
        for (int s = 0; s < tests.total_test_suite_count(); ++s)
        {
            const auto& suite = *tests.GetTestSuite (s);
            for (int t = 0; t < suite.total_test_count(); ++t, ++position)
                if (position % count == index - 1)
                    filter +=
                        (filter.empty() ? "" : ":") + std::string (suite.name()) + "." + suite.GetTestInfo (t)->name();
        }
        // The negative part of a filter given with the shard still leaves its tests out.
        const std::string given = GTEST_FLAG_GET (filter);
        const auto dash = given.find ('-');
        const std::string leftOut = dash == std::string::npos ? std::string() : given.substr (dash);
        GTEST_FLAG_SET (filter, filter.empty() ? std::string ("-*") : filter + leftOut);
    }
    return true;
}

} // namespace

// JUCE needs its message manager for timers, parameter trees and processors; one initialiser lives
// for the whole test run on the main thread, which acts as the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (!applyShard (argc, argv))
        return 2;

    // Processors read the settings file as they are made; unless the runner chose one, the tests get
    // a private file that does not exist until a test writes it, and is removed at the end.
    const juce::TemporaryFile testSettings (".xml");
    ::setenv (shaper::SettingsFileReader::fileOverrideVariable, testSettings.getFile().getFullPathName().toRawUTF8(),
              0);

    // JUCE's Linux message queue closes the read end of its socket pair before the write end as it
    // shuts down, so a message posted from another thread in between (a timer's, on a loaded
    // machine) would kill the program with SIGPIPE after its tests had passed; the write fails
    // quietly instead. Nothing the tests check writes to a pipe or socket that relies on the signal.
    std::signal (SIGPIPE, SIG_IGN);

    // Made before the framework and gone after it, so that its shutdown's assertions are caught too.
    const shaper::test::AssertionTrap assertionTrap;
    const juce::ScopedJuceInitialiser_GUI juce;
    // The XY controls the tests make use this application's services, as in an editor.
    shaper::ui::installXYControlServices();
    return RUN_ALL_TESTS();
}
