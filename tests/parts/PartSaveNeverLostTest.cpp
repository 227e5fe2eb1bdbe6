/*
 * Checks that a save cut short by the operating system leaves the part file already on disk byte
 * for byte as it was. The parent test writes a small part, then starts its own executable again,
 * with a filter for the child test and the target path in the environment. The child lowers its
 * own file size limit, tries to save a larger part over the same file and prints one report line,
 * which the parent compares before it reads the file again.
 */
#include "PartTestFolder.h"
#include "support/ChildProcess.h"

#include "parts/PartFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace shaper::parts
{
namespace
{
    juce::ValueTree bigPart (const juce::String& name)
    {
        juce::ValueTree payload ("CURVE");
        // The 64 KiB of payload is four times the 16 KiB limit that the child sets.
        juce::MemoryBlock block (64 * 1024, true);
        payload.setProperty ("blob", block, nullptr);
        return buildPartTree (curve, name, {}, 0, payload);
    }

    // Run by the test below in a child process whose file size limit cuts the write short.
    TEST (PartSaveNeverLostChild, SavesUnderAFileSizeLimit)
    {
        // The variable is set only by the parent's command, so an ordinary run of the suite skips
        // this test and keeps its own file size limit.
        const char* target = std::getenv ("QUORVANEL_PART_NEVER_LOST_TARGET");
        if (target == nullptr)
            GTEST_SKIP() << "runs as a child of PartSaveNeverLost.AFailedSaveKeepsTheOldPart";

        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets
        // that write fail with an error, so savePartFile can return and the report gets printed.
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit{ 16 * 1024, 16 * 1024 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        const auto before = libraryRevision.load();
        const bool saved = savePartFile (juce::File (target), bigPart ("New"), nullptr);
        std::printf ("SAVE saved=%d rose=%d\n", saved ? 1 : 0, libraryRevision.load() == before + 1 ? 1 : 0);
    }

    TEST (PartSaveNeverLost, AFailedSaveKeepsTheOldPart)
    {
        test::PartTestFolder folder;
        const auto target = folder.root().getChildFile ("Old.quorvanelpart");
        ASSERT_TRUE (savePartFile (target, buildPartTree (curve, "Old", {}, 0, juce::ValueTree ("CURVE")), nullptr));
        juce::MemoryBlock before;
        ASSERT_TRUE (target.loadFileAsData (before));

        juce::String command;
        command << "env QUORVANEL_PART_NEVER_LOST_TARGET='" << target.getFullPathName() << "' '"
                << test::thisExecutable() << "' --gtest_filter=PartSaveNeverLostChild.SavesUnderAFileSizeLimit 2>&1";
        // The library revision is expected to go up by one even though the save fails.
        EXPECT_EQ (test::runChildReport (command, "SAVE "), "saved=0 rose=1");

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (partName (readPartFile (target)), "Old");
    }

} // namespace
} // namespace shaper::parts
