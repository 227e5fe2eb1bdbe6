/*
 * Follows pack information from a folder's pack.json to the lists a user sees. Temporary folders
 * hold hand-written and randomly damaged pack files, which readPackJson must turn into a named
 * pack or into one with an empty name, the sign for "no pack". Further tests search upwards from a
 * preset for the nearest named pack, fill gaps in the preset's own record from it, and group
 * entries by pack or author. The grouping tests use entries built in memory, while the listing
 * test walks a real folder tree. FIFOs and symbolic links are made with POSIX calls.
 */
#include "state/PresetPacks.h"
#include "LibraryTestFolder.h"
#include "state/PresetFiles.h"
#include "state/PresetListing.h"
#include "state/PresetMeta.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace shaper::presets
{
namespace
{
    using test::LibraryTestFolder;

    // The arguments are pasted in without escaping, so they must not contain double quotes or
    // backslashes. The blanks around "d" test trimming, and "other" is an extra key that the
    // reader has to put up with.
    juce::String packJson (const char* name, const char* author = "", const char* url = "")
    {
        return juce::String ("{\"name\": \"") + name + "\", \"author\": \"" + author + "\", \"url\": \"" + url +
               "\", \"description\": \" d \", \"other\": [1]}";
    }

    // info.name stays empty, so the orders expected below can come only from the file, the pack
    // and the author. The path need not exist.
    PresetEntry entry (const char* path, const char* pack, const char* author)
    {
        PresetEntry e;
        e.file = juce::File ("/lib").getChildFile (path);
        e.info.pack = pack;
        e.info.author = author;
        return e;
    }

    // Flattens groups into one line so that a single comparison covers group order, entry order,
    // names and authors: a group "beta" by Ann with two files reads "beta(Ann):Bass 2,Bass 10".
    juce::String describe (const std::vector<PresetGroup>& groups)
    {
        juce::StringArray parts;
        for (const auto& group : groups)
        {
            juce::StringArray names;
            for (const auto& e : group.entries)
                names.add (e.file.getFileNameWithoutExtension());
            parts.add (group.name + "(" + group.author + "):" + names.joinIntoString (","));
        }
        return parts.joinIntoString (" | ");
    }

    TEST (PackJson, ReadsObjectsAndRefusesEverythingElse)
    {
        const LibraryTestFolder folder;
        struct Case
        {
            const char* label;
            juce::String text;
            const char* name; // expected name; empty: no pack
        };
        // Limits apply to the whole file, so a fault in "x" also costs a pack with a good name.
        // The outer object counts as a level: 31 brackets inside it make 32 and pass, 32 make 33
        // and fail. Long digit runs are refused in numbers but allowed inside strings, as "y"
        // shows. The oversized row is valid JSON followed by 65536 blanks, so only its size can
        // rule it out.
        const Case cases[]{
            { "plain", packJson (" Pack ", "A"), "Pack" },
            { "number", "{\"name\": 12}", "12" },
            { "no name", "{\"author\": \"A\"}", "" },
            { "empty name", "{\"name\": \"  \"}", "" },
            { "array", "[\"name\"]", "" },
            { "not JSON", "name: x", "" },
            { "nested 32",
              "{\"name\": \"N\", \"x\": " + juce::String::repeatedString ("[", 31) +
                  juce::String::repeatedString ("]", 31) + "}",
              "N" },
            { "nested 33",
              "{\"name\": \"N\", \"x\": " + juce::String::repeatedString ("[", 32) +
                  juce::String::repeatedString ("]", 32) + "}",
              "" },
            { "nested 100000", "{\"name\": \"N\", \"x\": " + juce::String::repeatedString ("[", 100000) + "}", "" },
            { "nine digits", "{\"name\": 123456789, \"x\": 1.5e300, \"y\": \"12345678901234567890\"}", "123456789" },
            { "long integer", "{\"name\": \"N\", \"x\": 12345678901234567890123}", "" },
            { "long exponent", "{\"name\": \"N\", \"x\": 1e99999999999}", "" },
            { "oversized", packJson ("N") + juce::String::repeatedString (" ", 64 * 1024), "" },
            // JUCE's parser reads '...' as a string: the double quote in one once hid the rest
            // from the nesting check (the parser then overflowed the stack) and from the digit check.
            { "nesting hidden by a quote",
              "{\"name\": \"N\", \"q\": '\"', \"x\": " + juce::String::repeatedString ("[", 60000) + "}", "" },
            { "digits hidden by a quote", "{\"name\": \"N\", \"q\": '\"', \"x\": 1234567890123456789012345}", "" },
            { "cut after a minus", "{\"name\": \"N\", \"x\": -", "" },
            { "single-quoted name", "{\"name\": 'N \\'Q\\''}", "N 'Q'" },
            { "a character beyond 16 bits", "{\"name\": \"N \\ud83c\\udfb8\"}", "N \xf0\x9f\x8e\xb8" },
            { "half a character", "{\"name\": \"N \\ud83c\"}", "" },
        };
        // Each row overwrites the same pack.json, so a result kept from the row before would show
        // up here. The expected name is decoded as UTF-8 because one row holds a character outside
        // ASCII.
        for (const auto& c : cases)
        {
            folder.write ("pack.json", c.text);
            EXPECT_EQ (readPackJson (folder.root()).name, juce::String::fromUTF8 (c.name)) << c.label;
        }

        // Bytes that are not UTF-8.
        const char latin1[] = "{\"name\": \"caf\xe9\"}";
        // Written as raw bytes, since text from a juce::String would be encoded as UTF-8 and the
        // lone 0xe9 would be lost. The -1 leaves out the terminating zero.
        folder.root().getChildFile ("pack.json").replaceWithData (latin1, sizeof (latin1) - 1);
        EXPECT_EQ (readPackJson (folder.root()).name, "");

        folder.write ("pack.json", packJson ("P", " Au ", "u"));
        const auto pack = readPackJson (folder.root());
        EXPECT_EQ (pack.author, "Au");
        EXPECT_EQ (pack.url, "u");
        EXPECT_EQ (pack.description, "d");
        // folder is not in the JSON: the reader fills it with the folder that holds pack.json.
        EXPECT_EQ (pack.folder, folder.root());

        // mkfifo fails if the path exists, so the regular file has to go first. The read must then
        // return without waiting for a writer.
        folder.root().getChildFile ("pack.json").deleteFile();
        ASSERT_EQ (::mkfifo (folder.root().getChildFile ("pack.json").getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (readPackJson (folder.root()).name, "");
    }

    TEST (PackJsonFuzz, MutatedFilesGiveAPackOrNone)
    {
        const LibraryTestFolder folder;
        const auto seed = packJson ("Seed", "A", "u");
        // Mostly characters with a meaning in JSON, so that edits break the structure more often
        // than they merely change a name.
        const juce::String alphabet = "{}[]\",:\\ 0a";
        juce::Random random (0x9ac4);
        for (int round = 0; round < 3000; ++round)
        {
            auto text = seed;
            for (int e = 0, edits = 1 + random.nextInt (5); e < edits; ++e)
            {
                // The + 1 allows a position just behind the last character, and keeps the bound
                // positive even if the text has become empty.
                const int at = random.nextInt (text.length() + 1);
                const auto c = juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
                // Either inserts a run of 1 to 40 equal characters, enough for brackets to pass
                // the 32-level limit, or removes 1 to 6. A removal that reaches past the end just
                // cuts the text there.
                text = random.nextBool()
                           ? text.substring (0, at) + juce::String::repeatedString (c, 1 + random.nextInt (40)) +
                                 text.substring (at)
                           : text.substring (0, at) + text.substring (at + 1 + random.nextInt (6));
            }
            folder.write ("pack.json", text);
            const auto pack = readPackJson (folder.root());
            // A damaged file may still yield a pack, but one with a name must also carry its
            // folder.
            EXPECT_TRUE (pack.name.isEmpty() || pack.folder == folder.root()) << text;
        }
    }

    TEST (FindPackInfo, NearestPackUpToTheRootAndNeverAbove)
    {
        const LibraryTestFolder folder;
        // The library root lies one level below the test folder, which leaves room for a pack.json
        // above it that the search must not reach.
        const auto root = folder.root().getChildFile ("Lib");
        folder.write ("pack.json", packJson ("Above"));
        folder.write ("Lib/pack.json", packJson ("Root pack", "R"));
        folder.write ("Lib/Outer/pack.json", packJson ("Outer", "O", "o-url"));
        folder.write ("Lib/Outer/NoName/pack.json", "{\"author\": \"Nameless\"}");
        folder.write ("Elsewhere/pack.json", packJson ("Elsewhere"));

        struct Case
        {
            const char* preset;
            const char* pack;
        };
        // No preset files are created, and Lib/Plain does not exist either: the search works on
        // the path alone. "Other" has no pack.json and lies outside the root, so the search stops
        // there instead of climbing to "Above".
        const Case cases[]{
            { "Lib/Outer/NoName/p.quorvanelpreset", "Outer" }, // a pack without name is passed over
            { "Lib/Outer/p.quorvanelpreset", "Outer" },
            { "Lib/Plain/p.quorvanelpreset", "Root pack" },
            { "Lib/p.quorvanelpreset", "Root pack" },
            { "Elsewhere/p.quorvanelpreset", "Elsewhere" }, // outside the root: its own folder only
            { "Other/p.quorvanelpreset", "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (findPackInfo (folder.root().getChildFile (c.preset), root).name, c.pack) << c.preset;

        // With the root's own pack gone, "Above" would be the next one up, so an empty result
        // proves that the search ends at the root.
        folder.root().getChildFile ("Lib/pack.json").deleteFile();
        EXPECT_EQ (findPackInfo (root.getChildFile ("p.quorvanelpreset"), root).name, ""); // "Above" is never read

        // A preset naming its own pack keeps it; its empty author comes from the folder's pack.
        auto state = test::smallState();
        PresetInfo own;
        own.name = "p";
        own.pack = "Own pack";
        const auto preset = root.getChildFile ("Outer/q.quorvanelpreset");
        ASSERT_TRUE (writeFileWithMeta (preset, test::treeBytes (state), own));
        // Gaps are filled field by field: the preset keeps its own pack name although author and
        // link come from "Outer".
        const auto info = presetInfoWithPack (preset, root);
        EXPECT_EQ (info.pack, "Own pack");
        EXPECT_EQ (info.author, "O");
        EXPECT_EQ (info.authorUrl, "o-url");
        // The pack does have a description, "d", but it is not handed down to the preset.
        EXPECT_EQ (info.description, "");
    }

    TEST (PresetPacks, BylinesAndDefaults)
    {
        PresetInfo info;
        EXPECT_EQ (presetByline (info), "");
        info.pack = "P";
        EXPECT_EQ (presetByline (info), "P");
        info.author = "A";
        // The middle dot is two bytes in UTF-8, so the literal needs an explicit decoder.
        EXPECT_EQ (presetByline (info), juce::String (juce::CharPointer_UTF8 ("by A \xc2\xb7 P")));
        info.pack = {};
        EXPECT_EQ (presetByline (info), "by A");

        PresetInfo empty;
        empty.author = "Mine";
        // The fields are given by position: name, author, url, description, folder. The preset
        // keeps its author "Mine" yet still takes the pack's url, as each empty field is filled on
        // its own.
        const auto completed = applyPackDefaults (empty, PackInfo{ "Pack", "PA", "url", "desc", {} });
        EXPECT_EQ (completed.pack, "Pack");
        EXPECT_EQ (completed.author, "Mine");
        EXPECT_EQ (completed.authorUrl, "url");
        EXPECT_EQ (completed.description, "");
        // A pack without a name counts as no pack, so its author and url are not used either.
        EXPECT_EQ (applyPackDefaults (empty, PackInfo{ "", "PA", "url", "", {} }), empty);
        EXPECT_EQ (ownPresetsGroupName ("  "), "My presets");
        EXPECT_EQ (ownPresetsGroupName (" Me "), "Me");
    }

    TEST (PresetPacks, GroupByPack)
    {
        // Pack names that differ only in case form one group under the spelling met first, so
        // "beta" wins over "Beta". The group shows an author only if its entries agree, again
        // ignoring case: Ann and ann do, Cy and Di do not. Numbers sort by value, which puts "Bass
        // 2" before "Bass 10". Entries without a pack come last, even after "Zz top".
        const std::vector<PresetEntry> entries{
            entry ("x/Bass 10.quorvanelpreset", "beta", "Ann"),
            entry ("Bass 2.quorvanelpreset", "Beta", "ann"),
            entry ("Lone.quorvanelpreset", "", "Z"),
            entry ("Pad.quorvanelpreset", "Zz top", "Bo"),
            entry ("Lead.quorvanelpreset", "alpha", "Cy"),
            entry ("Keys.quorvanelpreset", "Alpha", "Di"),
            entry ("Arp.quorvanelpreset", "", ""),
        };
        EXPECT_EQ (describe (groupByPack (entries)),
                   "alpha():Keys,Lead | beta(Ann):Bass 2,Bass 10 | Zz top(Bo):Pad | Not in a pack():Arp,Lone");
        // The group for entries without a pack appears only when there are some.
        EXPECT_EQ (describe (groupByPack ({ entry ("A.quorvanelpreset", "P", "") })), "P():A");
        EXPECT_TRUE (groupByPack ({}).empty());
    }

    TEST (PresetPacks, GroupByAuthor)
    {
        const std::vector<PresetEntry> entries{
            entry ("B 10.quorvanelpreset", "Pk", ""),    entry ("B 2.quorvanelpreset", "Pk", "me"),
            entry ("C.quorvanelpreset", "", "Me"),       entry ("D.quorvanelpreset", "pk", "Me"),
            entry ("E.quorvanelpreset", "Alpha", "Zed"), entry ("F.quorvanelpreset", "", "Zed"),
        };
        // Presets without an author and those whose author is the own name share one group, named
        // as met first; within a group those without a pack come first, then by pack and name, and
        // packs that differ only in letter case keep their input order.
        EXPECT_EQ (describe (groupByAuthor (entries, " Me ")), "Me():C,B 2,B 10,D | Zed():F,E");
        // Without an own name, "B 10" no longer joins the others and gets the default group. "me"
        // is now the first spelling met, from "B 2". The default group is sorted among the authors
        // by name, not put at the end.
        EXPECT_EQ (describe (groupByAuthor (entries, "")), "me():C,B 2,D | My presets():B 10 | Zed():F,E");
    }

    TEST (ListPresetFiles, EveryPresetBelowTheFolderSorted)
    {
        const LibraryTestFolder folder;
        // The files are empty, so they are picked by name and kind, not by content. The next one
        // has its extension in capitals and must be found too.
        folder.write ("b.quorvanelpreset", "");
        folder.write ("A/z.QUORVANELPRESET", "");
        folder.write ("a/y.quorvanelpreset", "");
        folder.write ("a/deeper/x.quorvanelpreset", "");
        folder.write ("a/notes.txt", "");
        // The extension fits, but a FIFO is no regular file and must be left out.
        ASSERT_EQ (::mkfifo (folder.root().getChildFile ("fifo.quorvanelpreset").getFullPathName().toRawUTF8(), 0600),
                   0);
        // The link leads back to the top folder. Following it would list files again under longer
        // paths.
        ASSERT_EQ (::symlink (folder.root().getFullPathName().toRawUTF8(),
                              folder.root().getChildFile ("a/loop").getFullPathName().toRawUTF8()),
                   0);

        juce::StringArray names;
        for (const auto& file : listPresetFiles (folder.root()))
            names.add (file.getRelativePathFrom (folder.root()));
        // "A" and "a" compare equal, so their order depends on the walk; both come before "b".
        ASSERT_EQ (names.size(), 4);
        EXPECT_EQ (names[3], "b.quorvanelpreset");
        EXPECT_TRUE (names.contains ("a/deeper/x.quorvanelpreset") && names.contains ("A/z.QUORVANELPRESET"));
        // Full paths are compared, not just file names: "a/deeper" sorts before "a/y".
        EXPECT_LT (names.indexOf ("a/deeper/x.quorvanelpreset"), names.indexOf ("a/y.quorvanelpreset"));
        EXPECT_TRUE (listPresetFiles (folder.root().getChildFile ("missing")).empty());
    }

} // namespace
} // namespace shaper::presets
