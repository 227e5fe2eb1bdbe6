/*
 * Runs moveToTrash on real files and checks the result on disk: the item under files and a
 * matching .trashinfo record under info, the layout of the freedesktop trash. The fixture points
 * XDG_DATA_HOME at a temporary folder before each test, and both trash() and library() lie in that
 * folder. The last test stands outside the fixture, as it needs a value of its own in that
 * variable. The environment belongs to the whole process, so each change is undone before the next
 * test.
 */
#include "state/Trash.h"

#include "support/FreshTempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

namespace shaper
{
namespace
{
    // A fresh $XDG_DATA_HOME, so the trash lands in a folder of the test's own; the variable is put
    // back afterwards.
    class Trash : public ::testing::Test
    {
    protected:
        // The old value is copied into a String first, because the pointer from getenv need not
        // stay valid once setenv changes the variable.
        void SetUp() override
        {
            if (const char* old = ::getenv ("XDG_DATA_HOME"))
                previous = juce::String (juce::CharPointer_UTF8 (old));
            base = test::makeFreshTempFolder ("trash");
            ::setenv ("XDG_DATA_HOME", base.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        }

        // An empty previous means the variable was not set at all, which differs from being set to
        // an empty text; hence unsetenv in that branch.
        void TearDown() override
        {
            if (previous.has_value())
                ::setenv ("XDG_DATA_HOME", previous->toRawUTF8(), 1);
            else
                ::unsetenv ("XDG_DATA_HOME");
            base.deleteRecursively();
        }

        // Names the path without creating it, so whatever the tests find there was made by
        // moveToTrash.
        juce::File trash() const { return base.getChildFile ("data/Trash"); }

        // Can be called repeatedly: creating a folder that already exists changes nothing, and
        // files in it stay.
        juce::File library() const
        {
            const auto folder = base.getChildFile ("library");
            folder.createDirectory();
            return folder;
        }

        std::optional<juce::String> previous;
        juce::File base;
    };

    TEST_F (Trash, AFileMovesIntoFilesWithARecordOfWhereItCameFromAndWhen)
    {
        const auto preset = library().getChildFile ("My Bass #1.quorvanelpreset");
        ASSERT_TRUE (preset.replaceWithText ("x"));

        ASSERT_TRUE (moveToTrash (preset));
        EXPECT_FALSE (preset.exists());
        EXPECT_EQ (trash().getChildFile ("files/My Bass #1.quorvanelpreset").loadFileAsString(), "x");

        const auto record = trash().getChildFile ("info/My Bass #1.quorvanelpreset.trashinfo").loadFileAsString();
        juce::StringArray lines;
        lines.addLines (record);
        ASSERT_GE (lines.size(), 3);
        EXPECT_EQ (lines[0], "[Trash Info]");
        // The path is stored percent-encoded, a space as %20 and # as %23, while the slashes stay
        // as they are. The next check spells the result out, so it does not depend on
        // trashInfoPath alone.
        EXPECT_EQ (lines[1], "Path=" + trashInfoPath (preset.getFullPathName()));
        EXPECT_TRUE (lines[1].endsWith ("/library/My%20Bass%20%231.quorvanelpreset")) << lines[1];
        EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
        // The moment of the move differs on each run, so just the length is compared, against a
        // sample with seconds and no time zone.
        EXPECT_EQ (lines[2].length(), juce::String ("DeletionDate=2026-12-29T09:30:00").length()) << lines[2];

        struct stat info
        {
        };
        ASSERT_EQ (::stat (trash().getFullPathName().toRawUTF8(), &info), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions.
        EXPECT_EQ (info.st_mode & 0777, 0700u) << "only the owner may look in";
    }

    TEST_F (Trash, ASecondItemOfTheSameNameTakesANumberedName)
    {
        // Each round writes its own number into a new file at the same path, so the contents show
        // which item got which name. Numbering starts at 2 and goes before the extension, and the
        // record takes the numbered name too.
        for (int round = 0; round < 3; ++round)
        {
            const auto preset = library().getChildFile ("Lead.quorvanelpreset");
            ASSERT_TRUE (preset.replaceWithText (juce::String (round)));
            ASSERT_TRUE (moveToTrash (preset));
        }
        EXPECT_EQ (trash().getChildFile ("files/Lead.quorvanelpreset").loadFileAsString(), "0");
        EXPECT_EQ (trash().getChildFile ("files/Lead.2.quorvanelpreset").loadFileAsString(), "1");
        EXPECT_EQ (trash().getChildFile ("files/Lead.3.quorvanelpreset").loadFileAsString(), "2");
        EXPECT_TRUE (trash().getChildFile ("info/Lead.3.quorvanelpreset.trashinfo").existsAsFile());
    }

    TEST_F (Trash, AFolderMovesWholeAndALinkMovesAsTheLinkItself)
    {
        const auto folder = library().getChildFile ("Pads");
        ASSERT_TRUE (folder.getChildFile ("deep/a.quorvanelpreset").create());
        ASSERT_TRUE (moveToTrash (folder));
        EXPECT_FALSE (folder.exists());
        EXPECT_TRUE (trash().getChildFile ("files/Pads/deep/a.quorvanelpreset").existsAsFile());

        // The link points to a folder with a file in it. A move that followed the link would take
        // that file away from its place.
        const auto outside = base.getChildFile ("outside");
        ASSERT_TRUE (outside.getChildFile ("keep.quorvanelpreset").create());
        const auto link = library().getChildFile ("Linked");
        ASSERT_TRUE (outside.createSymbolicLink (link, true));
        ASSERT_TRUE (moveToTrash (link));
        EXPECT_TRUE (outside.getChildFile ("keep.quorvanelpreset").existsAsFile()) << "the target stays";
        EXPECT_TRUE (trash().getChildFile ("files/Linked").isSymbolicLink());
    }

    TEST_F (Trash, WhatCannotBeMovedStaysAndLeavesNoRecord)
    {
        EXPECT_FALSE (moveToTrash (library().getChildFile ("absent.quorvanelpreset")));
        EXPECT_FALSE (moveToTrash (juce::File()));
        EXPECT_FALSE (moveToTrash (trash())) << "the trash itself";

        // An item on another file system than the trash: a rename cannot move it.
        const juce::File shm ("/dev/shm");
        struct stat here
        {
        }, there{};
        // The two device numbers are compared last, once both stat calls have filled their
        // structs. Equal numbers mean one file system, where a rename would succeed and the check
        // would prove nothing.
        if (!shm.isDirectory() || ::stat (base.getFullPathName().toRawUTF8(), &here) != 0 ||
            ::stat ("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second file system here";
        const auto foreign = shm.getNonexistentChildFile ("quorvanel-trash-test", ".quorvanelpreset", false);
        ASSERT_TRUE (foreign.replaceWithText ("y"));
        EXPECT_FALSE (moveToTrash (foreign));
        EXPECT_EQ (foreign.loadFileAsString(), "y");
        // This file lies outside base, so TearDown would not remove it.
        foreign.deleteFile();
        // Covers all the failed moves above: a record written ahead of a move has to be gone again
        // when the move fails.
        EXPECT_EQ (trash().getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // Uses EXPECT_ rather than ASSERT_, so that a failure still reaches the lines that put the
    // variable back.
    TEST (TrashFolder, ARelativeDataHomeIsIgnored)
    {
        const char* old = ::getenv ("XDG_DATA_HOME");
        const std::optional<std::string> kept = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        ::setenv ("XDG_DATA_HOME", "relative/data", 1);
        EXPECT_EQ (homeTrashFolder(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash"));
        if (kept.has_value())
            ::setenv ("XDG_DATA_HOME", kept->c_str(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }
} // namespace
} // namespace shaper
