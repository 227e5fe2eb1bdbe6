/*
 * Covers what happens to a name the user types: cleaning it, checking that a path lies inside the
 * library, creating a subfolder and renaming an item. Creating and renaming both clean the typed
 * name first, and both report a refusal by returning an empty File. The tests therefore compare
 * the returned path and then look at the disk, where a refusal must have changed nothing. The last
 * test uses the global move hook to create a target in the middle of a rename.
 */
#include "state/LibraryOperations.h"
#include "LibraryTestFolder.h"
#include "state/FileNames.h"
#include "state/LibraryPaths.h"
#include "state/NoReplaceMove.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace shaper::presets
{
namespace
{
    using test::LibraryTestFolder;

    TEST (SanitizeFileName, Cases)
    {
        // The fallback is used when text cleans to nothing, and it goes through the same cleaning:
        // "Fallback." loses its dot and "aux" gains an underscore.
        struct Case
        {
            juce::String text, fallback, expected;
        };
        // Goes through CharPointer_UTF8 because a juce::String built from a plain char pointer
        // expects ASCII.
        const juce::String superscriptTwo (juce::CharPointer_UTF8 ("COM\xc2\xb2"));
        // 130 characters, two over the longest name allowed.
        const juce::String long128 = juce::String::repeatedString ("a", 130);
        // Names that Windows reserves for devices get an underscore in front. The part before the
        // first dot decides, in any letter case and without trailing spaces, so "Con.txt" and "nul
        // .tmp" count but COM0, COM10 and CONSOLE do not. For long names, ".quorvanel" is 10
        // characters and leaves 118 for the stem, while ".quorvanelpr" is 12 and is cut off. The
        // control character literal is split because a hex escape would swallow the letters a to c
        // as further digits.
        const Case cases[]{
            { "Warm Pad", {}, "Warm Pad" },
            { "... . ..", "Fallback.", "Fallback" },
            { "... . ..", {}, "" },
            { "\x01\x1f"
              "ab\x7f"
              "c\t",
              {},
              "abc" },
            { "a\"b#c@d,e;f:g<h>i*j^k|l?m\\n/o", {}, "abcdefghijklmno" },
            { " .name. ", {}, "name" },
            { "con", {}, "_con" },
            { "Con.txt", {}, "_Con.txt" },
            { "nul .tmp", {}, "_nul .tmp" },
            { "COM1", {}, "_COM1" },
            { "lpt9", {}, "_lpt9" },
            { superscriptTwo, {}, "_" + superscriptTwo },
            { "COM0", {}, "COM0" },
            { "COM10", {}, "COM10" },
            { "CONSOLE", {}, "CONSOLE" },
            { "", "aux", "_aux" },
            // Longer than 128: a dot among the last 11 characters keeps its ending, else a plain cut.
            { long128 + ".quorvanel", {}, juce::String::repeatedString ("a", 118) + ".quorvanel" },
            { long128 + ".quorvanelp", {}, juce::String::repeatedString ("a", 117) + ".quorvanelp" },
            { long128 + ".quorvanelpr", {}, long128.substring (0, 128) },
            { long128, {}, long128.substring (0, 128) },
        };
        for (const auto& c : cases)
            EXPECT_EQ (sanitizeFileName (c.text, c.fallback), c.expected) << c.text;
    }

    TEST (LibraryPaths, ContainmentAndRebase)
    {
        const LibraryTestFolder folder;
        const auto& root = folder.root();
        const auto preset = folder.write ("Pack/p.quorvanelpreset", "");
        ASSERT_EQ (::symlink (root.getChildFile ("Pack").getFullPathName().toRawUTF8(),
                              root.getChildFile ("viaLink").getFullPathName().toRawUTF8()),
                   0);

        // Both sides are resolved, since the test folder's own path may contain links too.
        EXPECT_EQ (realPath (root.getChildFile ("viaLink/p.quorvanelpreset")), realPath (preset));
        // A path that does not exist has no real path and gives an empty File.
        EXPECT_EQ (realPath (root.getChildFile ("none")), juce::File());
        EXPECT_TRUE (isInsideByRealPath (root.getChildFile ("viaLink/p.quorvanelpreset"), root));
        // Inside is meant strictly: the root does not contain itself, and neither does a link that
        // resolves to it. An empty root contains nothing.
        EXPECT_FALSE (isInsideByRealPath (root, root));
        EXPECT_FALSE (
            isInsideByRealPath (root.getChildFile ("viaLink"), root.getChildFile ("Pack"))); // the same folder
        EXPECT_FALSE (isInsideByRealPath (preset, juce::File()));
        EXPECT_FALSE (isInsideByRealPath (root.getParentDirectory(), root));

        // These paths are not created by the test: the two helpers below are checked on paths that
        // need not exist. Unlike the real path check, isSameOrInside also accepts the folder
        // itself.
        const juce::File a ("/lib/a"), b ("/lib/b");
        EXPECT_TRUE (isSameOrInside (a, a));
        EXPECT_TRUE (isSameOrInside (a, juce::File ("/lib/a/x/y")));
        // "/lib/ab" begins with the text "/lib/a" but is a sibling, so a bare prefix comparison
        // would be wrong.
        EXPECT_FALSE (isSameOrInside (a, juce::File ("/lib/ab")));
        EXPECT_FALSE (isSameOrInside (a, juce::File ("/lib/A/x"))); // letter case counts, as on the disk
        EXPECT_FALSE (isSameOrInside (a, juce::File()));
        // The part below the old folder, x/p, is kept and put under the new one. A path outside
        // the old folder comes back unchanged.
        EXPECT_EQ (rebasePath (juce::File ("/lib/a/x/p"), a, b), juce::File ("/lib/b/x/p"));
        EXPECT_EQ (rebasePath (a, a, b), b);
        EXPECT_EQ (rebasePath (juce::File ("/lib/c/p"), a, b), juce::File ("/lib/c/p"));
    }

    TEST (CreateSubfolder, Cases)
    {
        const LibraryTestFolder folder;
        const auto& root = folder.root();
        folder.write ("taken", "");

        // The colon and the outer spaces are removed, and the returned path carries the cleaned
        // name, not the typed one.
        EXPECT_EQ (createSubfolder (root, "  New: Folder  ", false), root.getChildFile ("New Folder"));
        EXPECT_TRUE (root.getChildFile ("New Folder").isDirectory());
        EXPECT_EQ (createSubfolder (root, "New Folder", false), juce::File()); // exists
        EXPECT_EQ (createSubfolder (root, "taken", false), juce::File());      // a file holds the name
        EXPECT_EQ (createSubfolder (root, " .. ", false), juce::File());       // sanitises to nothing
        // The last argument decides about a missing parent: false refuses and must not create it,
        // true creates the whole chain down to x.
        EXPECT_EQ (createSubfolder (root.getChildFile ("absent"), "x", false), juce::File());
        EXPECT_FALSE (root.getChildFile ("absent").exists());
        EXPECT_EQ (createSubfolder (root.getChildFile ("absent/deeper"), "x", true),
                   root.getChildFile ("absent/deeper/x"));
        EXPECT_TRUE (root.getChildFile ("absent/deeper/x").isDirectory());
    }

    TEST (RenameItem, Cases)
    {
        const LibraryTestFolder folder;
        const auto& root = folder.root();
        const auto preset = folder.write ("Sub/Old.quorvanelpreset", "P");
        folder.write ("Sub/Other.quorvanelpreset", "O");
        // A folder that carries the preset extension. It first blocks a file rename to "Dir" and
        // is later renamed itself.
        folder.write ("Sub/Dir.quorvanelpreset/x", "");
        // Lands beside the test folder, not in it, so the test deletes it by hand further down.
        const auto outside = folder.write ("../quorvanel-outside.quorvanelpreset", "X");

        // A file keeps its extension; a case-only change works and leaves no temporary.
        EXPECT_EQ (renameItem (preset, "New.txt", root), root.getChildFile ("Sub/New.txt.quorvanelpreset"));
        const auto renamed = root.getChildFile ("Sub/New.txt.quorvanelpreset");
        // On a disk that ignores letter case the new name already leads to this same file, so a
        // rename that simply refuses an existing target would fail here.
        EXPECT_EQ (renameItem (renamed, "new.txt", root), root.getChildFile ("Sub/new.txt.quorvanelpreset"));
        const auto lower = root.getChildFile ("Sub/new.txt.quorvanelpreset");
        EXPECT_EQ (lower.loadFileAsString(), "P");
        EXPECT_EQ (renameItem (lower, "new.txt", root), lower); // unchanged name, nothing touched

        // Refusals keep everything where it was.
        EXPECT_EQ (renameItem (lower, "Other", root), juce::File());
        EXPECT_EQ (renameItem (lower, "Dir", root), juce::File()); // a folder holds the name
        EXPECT_EQ (renameItem (lower, " ... ", root), juce::File());
        // The library root may not be renamed, nor may an item outside it, even when the new name
        // is free.
        EXPECT_EQ (renameItem (root, "Renamed", root), juce::File());
        EXPECT_EQ (renameItem (outside, "Inside", root), juce::File());
        EXPECT_TRUE (outside.existsAsFile());
        outside.deleteFile();

        // A folder takes the typed name whole.
        EXPECT_EQ (renameItem (root.getChildFile ("Sub/Dir.quorvanelpreset"), "Pads.v2", root),
                   root.getChildFile ("Sub/Pads.v2"));
        // Capitals sort before lower case, hence new.txt at the end. The list would also show a
        // temporary left by the case-only rename.
        EXPECT_EQ (LibraryTestFolder::namesIn (root.getChildFile ("Sub")),
                   "Other.quorvanelpreset Pads.v2 new.txt.quorvanelpreset");
    }

    TEST (RenameItem, ATargetCreatedBetweenCheckAndMoveIsRefused)
    {
        const LibraryTestFolder folder;
        const auto preset = folder.write ("A.quorvanelpreset", "A");
        const auto target = folder.root().getChildFile ("B.quorvanelpreset");
        // B is still free when renameItem starts and is taken before the move, so the refusal has
        // to come from the move and not from an earlier check.
        beforeNoReplaceMove = [&target] { target.replaceWithText ("B"); };
        const auto result = renameItem (preset, "B", folder.root());
        // Cleared because the lambda refers to a local of this test while the hook outlives it.
        beforeNoReplaceMove = nullptr;

        EXPECT_EQ (result, juce::File());
        // Both files must survive: the source under its old name and the newcomer with its own
        // contents.
        EXPECT_EQ (preset.loadFileAsString(), "A");
        EXPECT_EQ (target.loadFileAsString(), "B");
    }

} // namespace
} // namespace shaper::presets
