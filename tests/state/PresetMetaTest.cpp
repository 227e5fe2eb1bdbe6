/*
 * Checks how a preset's descriptive record travels between three forms: the PresetInfo struct, the
 * META node in a value tree, and the bytes of a file. The first tests work in memory on
 * timestamps, identifiers, tags and the place of META. The PresetSaves tests then write one target
 * file, read it back through the cached reader and compare what a second save, a rename or an
 * outside change leaves behind. Their steps build on each other, since a later save takes the id
 * and creation time from the file already on disk. The last test feeds damaged files to the
 * reader.
 */
#include "state/PresetMeta.h"
#include "LibraryTestFolder.h"
#include "state/PresetFiles.h"
#include "state/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shaper::presets
{
namespace
{
    using test::LibraryTestFolder;

    PresetInfo namedInfo (const char* name)
    {
        PresetInfo info;
        info.name = name;
        return info;
    }

    // xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hex.
    bool isLowerCaseUuid4 (const juce::String& id)
    {
        // One pattern character per position: 'h' takes a lower-case hex digit, 'v' takes 8, 9, a
        // or b, and the rest, the dashes and the version digit 4, must match exactly.
        const char* shape = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";
        // Checked before the loop, which indexes both strings up to 35 and relies on this length.
        if (id.length() != 36)
            return false;
        for (int i = 0; i < 36; ++i)
        {
            const auto c = id[i];
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            const bool ok = shape[i] == 'h'   ? hex
                            : shape[i] == 'v' ? (c == '8' || c == '9' || c == 'a' || c == 'b')
                                              : c == (juce::juce_wchar) shape[i];
            if (!ok)
                return false;
        }
        return true;
    }

    TEST (PresetMeta, StampsIdentifiersAndTags)
    {
        struct Case
        {
            std::int64_t milliseconds;
            const char* stamp;
        };
        // Milliseconds are rounded down, not to the nearest second or towards zero: 1700000000999
        // drops its 999 and stays at second 20, and -1 falls into the last second of 1969. The
        // third row is a leap day in a year divisible by 400.
        const Case cases[]{ { 0, "1970-01-01T00:00:00Z" },
                            { 1700000000999, "2023-11-14T22:13:20Z" },
                            { 951782400000, "2000-02-29T00:00:00Z" },
                            { -1, "1969-12-31T23:59:59Z" } };
        for (const auto& c : cases)
            EXPECT_EQ (formatTimestamp (c.milliseconds), c.stamp);

        const auto id = newIdentifier();
        EXPECT_TRUE (isLowerCaseUuid4 (id)) << id;
        EXPECT_NE (newIdentifier(), id);

        // Parts are trimmed and empty ones dropped, so "soft,," adds one tag. A comma inside
        // double quotes does not split, and the quotes stay in the tag.
        EXPECT_EQ (splitTags ("warm, soft,, bass "), juce::StringArray ("warm", "soft", "bass"));
        EXPECT_EQ (splitTags ("\"a, b\", c"), juce::StringArray ("\"a, b\"", "c"));
        EXPECT_EQ (splitTags (" , ,"), juce::StringArray());
    }

    TEST (PresetMeta, TreeFormAndPlace)
    {
        PresetInfo info = namedInfo ("N");
        info.tags = juce::StringArray ("a", "b");
        // Starting from an invalid tree, a complete new META is built. Only name and tags are set
        // here, yet ten properties are expected, so empty fields are written too.
        const auto meta = writeMetaTree ({}, info);
        ASSERT_EQ (meta.getNumProperties(), 10);
        const char* order[] = { "name", "author",  "authorUrl", "pack",    "description",
                                "tags", "created", "modified",  "savedBy", "id" };
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (meta.getPropertyName (i).toString(), order[i]);
        EXPECT_EQ (meta["tags"].toString(), "a, b");
        // The round trip has to take "a, b" apart into the same two tags, so the joining text and
        // splitTags must stay in step.
        EXPECT_EQ (infoFromMeta (meta), info);
        EXPECT_EQ (infoFromMeta ({}), PresetInfo());

        // A part file's META keeps its own properties and its place.
        juce::ValueTree part ("ZEMRAPART");
        juce::ValueTree partMeta ("META");
        partMeta.setProperty ("kind", "curve", nullptr);
        part.appendChild (partMeta, nullptr);
        part.appendChild (juce::ValueTree ("PAYLOAD"), nullptr);
        setMeta (part, info);
        EXPECT_EQ (part.getChild (0).getType().toString(), "META");
        // "kind" is no field of PresetInfo. It survives only if setMeta updates the existing node
        // instead of putting a new one in its place.
        EXPECT_EQ (part.getChild (0)["kind"].toString(), "curve");
        EXPECT_EQ (part.getChild (0)["name"].toString(), "N");

        // A preset's META is always the last child.
        juce::ValueTree preset ("ZEMRA");
        // META starts out first on purpose, so setMeta has to move it behind MORPH. The count of
        // two shows that it is moved and not added a second time.
        preset.appendChild (juce::ValueTree ("META"), nullptr);
        preset.appendChild (juce::ValueTree ("MORPH"), nullptr);
        setMeta (preset, info);
        EXPECT_EQ (preset.getNumChildren(), 2);
        EXPECT_EQ (preset.getChild (1).getType().toString(), "META");
        // Comparing two ValueTrees asks whether they refer to the same node, not whether their
        // contents match, so getMeta must return the child itself and not a copy.
        EXPECT_EQ (getMeta (preset), preset.getChild (1));
        EXPECT_FALSE (getMeta (juce::ValueTree ("OTHER")).isValid());
        EXPECT_FALSE (isLibraryRoot (juce::ValueTree ("zemra")));
    }

    // Googletest builds a new fixture for each test, so each starts with no target file. Member
    // order matters: target is initialised from folder, which must therefore be declared before
    // it.
    class PresetSaves : public ::testing::Test
    {
    protected:
        // Removes the author that NamesAndAuthors stores, which a later test saving without a
        // record would otherwise pick up.
        ~PresetSaves() override { settings::settingsFile().deleteFile(); }
        const LibraryTestFolder folder;
        const juce::File target = folder.root().getChildFile ("My Sound.quorvanelpreset");
        const juce::MemoryBlock blob = test::treeBytes (test::smallState());
    };

    TEST_F (PresetSaves, IdentityAndTimesAcrossSaves)
    {
        // Nothing exists at target yet, so there is no earlier creation time to keep and both
        // stamps come from the time passed in.
        const auto first = mergeMetaForSave (namedInfo (" A "), target, 1000000000000);
        EXPECT_EQ (first.created, first.modified);
        EXPECT_EQ (first.savedBy, "0.9.0");
        EXPECT_EQ (first.name, "A");

        ASSERT_TRUE (writeFileWithMeta (target, blob, namedInfo ("A")));
        const auto saved = readPresetInfo (target);
        EXPECT_EQ (saved.created, saved.modified);
        EXPECT_EQ (saved.id.length(), 36);

        // This time is the first second of 2100, far from the clock time used by the real save
        // above, so a kept "created" and a renewed "modified" cannot be mixed up.
        const auto again = mergeMetaForSave (namedInfo ("A"), target, 4102444800000);
        EXPECT_EQ (again.id, saved.id);
        EXPECT_EQ (again.created, saved.created);
        EXPECT_EQ (again.modified, "2100-01-01T00:00:00Z");

        // "created" without "id": both anew.
        auto tree = readLibraryTree (target);
        // meta refers to the node inside tree, so the two changes below are part of what tree is
        // turned into when written.
        auto meta = getMeta (tree);
        meta.setProperty ("id", "", nullptr);
        meta.setProperty ("created", "1999-01-01T00:00:00Z", nullptr);
        // Written directly, because writeFileWithMeta would merge the record and could fill in the
        // id again. Both temporary blocks live until the call is done, so the data pointer stays
        // valid.
        ASSERT_TRUE (target.replaceWithData (test::treeBytes (tree).getData(), test::treeBytes (tree).getSize()));
        const auto fresh = mergeMetaForSave (namedInfo ("A"), target, 4102444800000);
        EXPECT_NE (fresh.id, saved.id);
        EXPECT_TRUE (fresh.id.isNotEmpty());
        EXPECT_EQ (fresh.created, "2100-01-01T00:00:00Z");
    }

    TEST_F (PresetSaves, NamesAndAuthors)
    {
        settings::setString ("presetAuthor", "Setting Author");

        struct Case
        {
            // No record at all differs from a record with empty fields. Without one, the name
            // comes from the file name and the author from the setting. With one, a blank name
            // still falls back to the file name, but an empty author stays empty.
            std::optional<PresetInfo> given;
            const char* name;
            const char* author;
        };
        PresetInfo blank = namedInfo ("   ");
        blank.author = " Given ";
        const Case cases[]{
            { std::nullopt, "My Sound", "Setting Author" },
            { blank, "My Sound", "Given" },
            { namedInfo ("  Named "), "Named", "" },
        };
        for (const auto& c : cases)
        {
            ASSERT_TRUE (writeFileWithMeta (target, blob, c.given));
            const auto tree = readLibraryTree (target);
            const auto meta = getMeta (tree);
            EXPECT_EQ (meta["name"].toString(), c.name);
            EXPECT_EQ (meta["author"].toString(), c.author);
            EXPECT_EQ (tree.getChild (tree.getNumChildren() - 1), meta);
        }

        // Bytes that are no preset are refused before target is touched: it still holds "Named"
        // from the last row above, so the order of the rows matters.
        EXPECT_FALSE (writeFileWithMeta (target, juce::MemoryBlock ("junk", 4), std::nullopt));
        EXPECT_EQ (getMeta (readLibraryTree (target))["name"].toString(), "Named");
    }

    TEST_F (PresetSaves, CacheServesUnchangedSizeAndTime)
    {
        const juce::Time time (1600000000000);
        ASSERT_TRUE (writeFileWithMeta (target, blob, namedInfo ("Aaa")));
        ASSERT_TRUE (target.setLastModificationTime (time));
        // This read puts the record into the cache, which the next reads depend on.
        EXPECT_EQ (readPresetInfo (target).name, "Aaa");

        // Another program changes the file, same size and time: the cache answers. A changed time:
        // the file is read again.
        auto tree = readLibraryTree (target);
        // The new name is as long as the old one, so the file keeps its size and only the time can
        // give the change away.
        getMeta (tree).setProperty ("name", "Bbb", nullptr);
        const auto changed = test::treeBytes (tree);
        ASSERT_TRUE (target.replaceWithData (changed.getData(), changed.getSize()));
        ASSERT_TRUE (target.setLastModificationTime (time));
        EXPECT_EQ (readPresetInfo (target).name, "Aaa");
        ASSERT_TRUE (target.setLastModificationTime (time + juce::RelativeTime::seconds (2)));
        EXPECT_EQ (readPresetInfo (target).name, "Bbb");
        EXPECT_EQ (readPresetInfo (folder.root().getChildFile ("none.quorvanelpreset")), PresetInfo());
    }

    TEST_F (PresetSaves, RenameInMeta)
    {
        ASSERT_TRUE (writeFileWithMeta (target, blob, namedInfo ("Old")));
        const auto before = readPresetInfo (target);
        // Same size, and within the file system's clock tick: the cache must still not serve the old name.
        ASSERT_TRUE (renameInMeta (target, "  New  "));
        const auto after = readPresetInfo (target);
        EXPECT_EQ (after.name, "New");
        EXPECT_EQ (after.id, before.id);
        EXPECT_EQ (after.created, before.created);
        // A rename does not count as a save: even "modified" stays as it was.
        EXPECT_EQ (after.modified, before.modified);

        const auto foreign = folder.root().getChildFile ("foreign.quorvanelpreset");
        const auto bytes = test::treeBytes (test::smallState ("OTHER"));
        ASSERT_TRUE (foreign.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_FALSE (renameInMeta (foreign, "X"));
        juce::MemoryBlock now;
        foreign.loadFileAsData (now);
        // A refused rename must leave a file with an unknown root byte for byte as it was.
        EXPECT_EQ (now, bytes);
        EXPECT_FALSE (renameInMeta (folder.root().getChildFile ("none"), "X"));
    }

    TEST_F (PresetSaves, TheLargestPresetFitsUnderTheCap)
    {
        // A full preset is about 20 MB; the cap leaves room for twice that.
        auto state = test::smallState();
        // 20 << 20 is 20971520 zeroed bytes. The tree around them and META make the file larger
        // still, hence the strict comparison below.
        state.setProperty ("d", juce::MemoryBlock (20 << 20, true), nullptr);
        ASSERT_TRUE (writeFileWithMeta (target, test::treeBytes (state), namedInfo ("Big")));
        EXPECT_GT (target.getSize(), 20 << 20);
        EXPECT_GE (maxPresetFileBytes, 2 * target.getSize());
        EXPECT_EQ (readPresetInfo (target).name, "Big");
        // The file is not created here, so the cap has to follow from the name.
        EXPECT_EQ (maxLibraryFileBytes (juce::File ("/a/b.quorvanelgrid")), maxGridFileBytes);
        EXPECT_GE (maxGridFileBytes, 2 * (std::int64_t (300) << 20));
    }

    TEST (PresetFilesFuzz, MutatedPresetFilesGiveARecordOrAnEmptyOne)
    {
        const LibraryTestFolder folder;
        auto state = test::smallState();
        PresetInfo info = namedInfo ("Seed");
        info.tags = juce::StringArray ("a", "b");
        setMeta (state, mergeMetaForSave (info, {}, 0));
        const auto seed = test::treeBytes (state);
        const auto file = folder.root().getChildFile ("f.quorvanelpreset");

        // A fixed seed gives the same sequence of draws in each run, so a failing round can be
        // repeated.
        juce::Random random (0x9e5e7);
        int records = 0;
        for (int round = 0; round < 3000; ++round)
        {
            juce::MemoryBlock bytes (seed);
            auto* data = static_cast<std::uint8_t*> (bytes.getData());
            // One to four bytes are overwritten. The number is drawn once, before the loop, not
            // again for each step.
            for (int e = 0, edits = 1 + random.nextInt (4); e < edits; ++e)
                data[random.nextInt ((int) bytes.getSize())] = (std::uint8_t) random.nextInt (256);
            // About one round in four also cuts the file, to a length from 0 to one less than the
            // full size, so empty files occur too.
            if (random.nextInt (4) == 0)
                bytes.setSize ((std::size_t) random.nextInt ((int) bytes.getSize()));
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            file.setLastModificationTime (juce::Time (round * 1000LL)); // never served from the cache

            const auto read = readPresetInfo (file);
            records += read != PresetInfo() ? 1 : 0;
        }
        // Without this the loop would also pass if the reader gave up on each input, and nothing
        // behind its first check would have been tried.
        EXPECT_GT (records, 0);

        // A FIFO in place of a preset is never opened, so the read does not wait for a writer.
        const auto fifo = folder.root().getChildFile ("fifo.quorvanelpreset");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (readPresetInfo (fifo), PresetInfo());
        EXPECT_FALSE (renameInMeta (fifo, "X"));
    }

} // namespace
} // namespace shaper::presets
