/*
 * Runs the file helpers against real folders on disk: replacing a file's contents, moving without
 * overwriting, and walking a folder tree. Most tests end by listing the folder or reading the
 * files back, because a refused operation must leave the old contents and no stray temporary. The
 * two NeverLost tests work as a pair: the parent saves a preset, starts this same executable again
 * with an environment variable set, and reads the child's SAVE line. The child is needed because a
 * file size limit applies to the whole process and would hit later tests.
 */
#include "LibraryTestFolder.h"
#include "state/CheckedReplace.h"
#include "state/FolderWalk.h"
#include "state/NoReplaceMove.h"
#include "state/PresetFiles.h"
#include "state/PresetMeta.h"
#include "support/ChildProcess.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shaper
{
namespace
{
    using test::LibraryTestFolder;

    TEST (CheckedReplace, ReplacesWholeAndLeavesNoTemporary)
    {
        const LibraryTestFolder folder;
        const auto target = folder.write ("a.bin", "old contents");
        const juce::MemoryBlock bytes ("new", 3);
        ASSERT_TRUE (replaceFileChecked (target, bytes));
        EXPECT_EQ (target.loadFileAsString(), "new");

        const auto fresh = folder.root().getChildFile ("fresh.bin");
        // A null pointer with size 0 is valid input and means empty contents: the file must be
        // created, not skipped.
        ASSERT_TRUE (replaceFileChecked (fresh, nullptr, 0));
        EXPECT_TRUE (fresh.existsAsFile());
        EXPECT_EQ (fresh.getSize(), 0);
        // The listing covers the whole folder, so a temporary left by either replace would show up
        // as an extra name.
        EXPECT_EQ (LibraryTestFolder::namesIn (folder.root()), "a.bin fresh.bin");
    }

    TEST (CheckedReplace, RefusedTargetsKeepWhatIsThere)
    {
        const LibraryTestFolder folder;
        const auto subfolder = folder.root().getChildFile ("sub");
        ASSERT_TRUE (subfolder.createDirectory());
        const juce::MemoryBlock bytes ("new", 3);

        // A folder as target, a target in a folder that does not exist, and one in a folder that
        // refuses new files.
        EXPECT_FALSE (replaceFileChecked (subfolder, bytes));
        EXPECT_TRUE (subfolder.isDirectory());
        EXPECT_FALSE (replaceFileChecked (folder.root().getChildFile ("missing/a.bin"), bytes));
        // An empty File has no path at all and must be refused like the others.
        EXPECT_FALSE (replaceFileChecked (juce::File(), bytes));

        // Written before the chmod, since mode 0500 lets the folder be read and entered but takes
        // no new entries. The mode of a.bin itself is unchanged, so a refusal comes from the
        // folder.
        const auto locked = folder.write ("locked/a.bin", "old");
        ::chmod (locked.getParentDirectory().getFullPathName().toRawUTF8(), 0500);
        if (::geteuid() != 0) // root writes into any folder
        {
            EXPECT_FALSE (replaceFileChecked (locked, bytes));
            EXPECT_EQ (locked.loadFileAsString(), "old");
        }
        ::chmod (locked.getParentDirectory().getFullPathName().toRawUTF8(), 0700);
        // Write permission is back by now, so the folder's contents can be deleted again. A single
        // name shows that the refused replace left nothing behind.
        EXPECT_EQ (LibraryTestFolder::namesIn (locked.getParentDirectory()), "a.bin");
    }

    // The child: with the file size limit below half the size of the processor's preset bytes (and
    // SIGXFSZ ignored, so the write fails instead of killing the process) it saves its preset over
    // the one the parent wrote.
    TEST (NeverLostChild, SavesUnderAFileSizeLimit)
    {
        // The variable is both the switch and the argument: in a normal run of the whole suite it
        // is unset and the test skips.
        const char* target = std::getenv ("QUORVANEL_NEVER_LOST_TARGET");
        if (target == nullptr)
            GTEST_SKIP() << "runs as a child of NeverLost.ASaveThatCannotFinishKeepsTheOldPreset";

        // createPluginFilter returns a new processor as its base type and leaves ownership to the
        // caller.
        std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        juce::MemoryBlock presetBytes;
        processor->stateCodec().writeStateBlob (presetBytes, false, true, false);
        // The size is measured before the limit is set. With a blob of 10000 bytes the limit is
        // 5000, so writing can begin but cannot finish.
        const auto limitBytes = static_cast<rlim_t> (presetBytes.getSize() / 2);
        // A blob of 0 or 1 bytes would give a limit of 0, and the case of a write that stops
        // partway would not be reached.
        ASSERT_GT (limitBytes, 0u);

        std::signal (SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both lowered. The signal has to be ignored before this takes
        // effect, as its default action ends the process.
        const rlimit limit{ limitBytes, limitBytes };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        // A name unlike the old one, so the parent's check of the preset name would notice a
        // replacement.
        presets::PresetInfo info;
        info.name = "Replacement";
        const bool saved = processor->stateCodec().savePresetFile (juce::File (target), info);
        // The outcome is printed, not asserted: the parent compares this line with its expected
        // text.
        std::printf ("SAVE saved=%d\n", saved ? 1 : 0);
    }

    TEST (NeverLost, ASaveThatCannotFinishKeepsTheOldPreset)
    {
        const LibraryTestFolder folder;
        const auto target = folder.root().getChildFile ("Old.quorvanelpreset");
        {
            // The inner scope destroys this processor before the child starts.
            std::unique_ptr<ShaperAudioProcessor> processor (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            ASSERT_TRUE (processor->stateCodec().savePresetFile (target, std::nullopt));
        }
        juce::MemoryBlock before;
        ASSERT_TRUE (target.loadFileAsData (before));

        // The filter names the child test alone, so the new process does not run this test again
        // and start children without end. The quotes keep paths with spaces in one piece.
        juce::String command;
        command << "env QUORVANEL_NEVER_LOST_TARGET='" << target.getFullPathName() << "' '" << test::thisExecutable()
                << "' --gtest_filter=NeverLostChild.SavesUnderAFileSizeLimit 2>&1";
        EXPECT_EQ (test::runChildReport (command, "SAVE "), "saved=0");

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        // Compares all bytes, so a file that is still readable but partly overwritten fails too.
        EXPECT_EQ (after, before);
        EXPECT_EQ (presets::readPresetInfo (target).name, "Old");
        EXPECT_EQ (LibraryTestFolder::namesIn (folder.root()), "Old.quorvanelpreset");
    }

    TEST (NoReplaceMove, MovesOnlyOntoAFreePath)
    {
        const LibraryTestFolder folder;
        const auto a = folder.write ("a.txt", "A");
        const auto b = folder.write ("b.txt", "B");
        const auto sub = folder.root().getChildFile ("sub");
        ASSERT_TRUE (sub.createDirectory());

        struct Case
        {
            juce::File from, to;
            bool moves;
        };
        // The rows share one tree and run in order. The refusals that use a and sub come first,
        // because the fourth row moves a away and the fifth moves sub. The last row has no source,
        // and x must not appear in the listing below.
        const Case cases[]{
            { a, b, false },                                    // a file over a file
            { a, sub, false },                                  // a file over a folder
            { sub, b, false },                                  // a folder over a file
            { a, folder.root().getChildFile ("c.txt"), true },  // a file to a free name
            { sub, folder.root().getChildFile ("sub2"), true }, // a folder to a free name
            { folder.root().getChildFile ("gone"), folder.root().getChildFile ("x"), false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (moveWithoutReplacing (c.from, c.to), c.moves)
                << c.from.getFileName() << " " << c.to.getFileName();

        EXPECT_EQ (b.loadFileAsString(), "B");
        EXPECT_EQ (folder.root().getChildFile ("c.txt").loadFileAsString(), "A");
        EXPECT_EQ (LibraryTestFolder::namesIn (folder.root()), "b.txt c.txt sub2");
    }

    TEST (NoReplaceMove, ATargetThatAppearsBeforeTheMoveIsKept)
    {
        const LibraryTestFolder folder;
        const auto from = folder.write ("from.txt", "moving");
        const auto to = folder.root().getChildFile ("to.txt");
        // The target is absent when the call starts and appears during it, so looking for the
        // target beforehand is not enough: the move itself has to refuse.
        beforeNoReplaceMove = [&to] { to.replaceWithText ("arrived"); };
        const bool moved = moveWithoutReplacing (from, to);
        // The hook is global and its lambda refers to a local, so it must be cleared before this
        // test ends or a later move would use a dead reference.
        beforeNoReplaceMove = nullptr;

        EXPECT_FALSE (moved);
        EXPECT_EQ (from.loadFileAsString(), "moving");
        EXPECT_EQ (to.loadFileAsString(), "arrived");
    }

    TEST (FolderWalk, FollowsLinksOnceSkipsSpecialFilesAndStopsAtTheDepthCap)
    {
        const LibraryTestFolder folder;
        const auto& root = folder.root();
        folder.write ("a.p", "");
        folder.write ("x/b.p", "");
        folder.write ("x/y/c.p", "");
        folder.write ("x/note.txt", "");
        // The pipe's name passes the filter, so it can be left out just by its file type. Opening
        // a pipe that has no writer would block.
        ASSERT_EQ (::mkfifo (root.getChildFile ("x/fifo.p").getFullPathName().toRawUTF8(), 0600), 0);
        // A loop back to the root, a second way into x and a dangling link.
        ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(),
                              root.getChildFile ("x/y/loop").getFullPathName().toRawUTF8()),
                   0);
        ASSERT_EQ (::symlink (root.getChildFile ("x").getFullPathName().toRawUTF8(),
                              root.getChildFile ("again").getFullPathName().toRawUTF8()),
                   0);
        ASSERT_EQ (::symlink ("/nonexistent/q.p", root.getChildFile ("dangling.p").getFullPathName().toRawUTF8()), 0);

        // Returns sorted bare names, so the checks depend neither on the order of the walk nor on
        // which of the two ways into x was taken.
        const auto names = [&root] (int maxDepth)
        {
            juce::StringArray found;
            for (const auto& file : FolderWalk::regularFiles (
                     root, [] (const juce::String& n) { return n.endsWith (".p"); }, maxDepth))
                found.add (file.getFileName());
            found.sort (false);
            return found.joinIntoString (" ");
        };
        EXPECT_EQ (names (FolderWalk::defaultMaxDepth), "a.p b.p c.p"); // x is entered once, by one of its two ways
        // The root is depth 0, x and again are depth 1, and x/y is depth 2, so c.p drops out here
        // and b.p at depth 0.
        EXPECT_EQ (names (1), "a.p b.p");
        EXPECT_EQ (names (0), "a.p");
        // A file given as the root yields an empty list, even with a filter that accepts any name.
        EXPECT_TRUE (
            FolderWalk::regularFiles (root.getChildFile ("a.p"), [] (const juce::String&) { return true; }).empty());
    }

    TEST (FolderWalk, DeepFoldersEndAtTheCap)
    {
        const LibraryTestFolder folder;
        juce::String path;
        for (int level = 1; level <= 40; ++level)
        {
            // Adds one p.p per level, such as d/d/d/p.p at level 3, and none in the root itself.
            path << "d/";
            folder.write (path + "p.p", "");
        }
        const auto all = [] (const juce::String&) { return true; };
        // A cap of 8 reaches levels 1 to 8, one file each. The default cap is checked the same
        // way, which works as long as it is no more than the 40 levels built here.
        EXPECT_EQ (FolderWalk::regularFiles (folder.root(), all, 8).size(), 8u);
        EXPECT_EQ (FolderWalk::regularFiles (folder.root(), all).size(), (std::size_t) FolderWalk::defaultMaxDepth);
    }

} // namespace
} // namespace shaper
