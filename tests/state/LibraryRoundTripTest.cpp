/*
 * Checks that library files survive being read, renamed and written again, and that text which is
 * no valid UTF-8 is refused by readers and mended by writers. The tests work in a fresh folder,
 * mostly on three files the program's own writers produce, which they then change through the
 * writers or directly in the bytes. The rename tests share one judge, expectFaithfulRename, which
 * compares the file, its tree and the cache around a single rename. The cache is state outside the
 * fixture, looked up by full path, so a rename has to refresh its entry.
 */
#include "LibraryTestFolder.h"
#include "support/ProcessorFixture.h"

#include "parts/PartFiles.h"
#include "state/PresetFiles.h"
#include "state/PresetMeta.h"
#include "state/ValidText.h"
#include "support/RawText.h"

#include <gtest/gtest.h>

namespace shaper::presets
{
namespace
{
    // The names the door lets through: any valid UTF-8, whatever it holds.
    juce::StringArray doorNames()
    {
        // The entries differ in what they could upset: sequences of up to four bytes, outer blanks
        // that META trims, quotes and separators, control characters, and a length of 1500
        // characters. U+FFFD is valid text in its own right, although mending also puts it in.
        return { "plain",
                 juce::String::fromUTF8 ("Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"),
                 "  padded  ",
                 "tab\there, newline\nthere",
                 "quote \" comma, semicolon; backslash \\",
                 juce::String::fromUTF8 ("\x01 control \x7f and \xef\xbf\xbd and \xe2\x80\x8f"),
                 juce::String::repeatedString ("long ", 300) };
    }

    // Files as the system writes them (a preset, a grid bank, a part), read, renamed and read again.
    class LibraryRoundTrip : public test::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            // The value is normalised: 0.75 is three quarters of the host's 0 to 1 range, not a
            // drive in plain units.
            processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
        }
        // The folder member removes itself in its destructor, so only the settings file is left to
        // delete here.
        void TearDown() override { settings::settingsFile().deleteFile(); }

        juce::Array<juce::File> writtenFiles()
        {
            // The extensions matter beyond the name: a later test picks the loader for a damaged
            // file by them.
            const auto preset = folder.root().getChildFile ("Sound.quorvanelpreset");
            const auto grid = folder.root().getChildFile ("Grid.quorvanelgrid");
            const auto part = folder.root().getChildFile ("Stage.quorvanelpart");
            // EXPECT is used because gtest's ASSERT macros return without a value and do not
            // compile in a function that returns one. A failed save is reported, yet the caller
            // still gets all three paths.
            EXPECT_TRUE (processor->stateCodec().savePresetFile (preset, std::nullopt));
            EXPECT_TRUE (processor->stateCodec().saveGridBankFile (grid, std::nullopt));
            parts::Address address;
            address.stage = 0;
            EXPECT_TRUE (parts::savePartFile (
                part, parts::capturePartFromProcessor (*processor, parts::stage, address, "Stage", "x, y"), nullptr));
            return { preset, grid, part };
        }

        static juce::MemoryBlock bytesOf (const juce::File& file)
        {
            // A file that cannot be opened leaves the block empty instead of failing here.
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }

        /** The tree's bytes with every META child left out. */
        static juce::MemoryBlock outsideMeta (const juce::ValueTree& tree)
        {
            // A ValueTree is a handle to shared data, so removing children from the argument would
            // change the caller's tree. createCopy is deep.
            auto copy = tree.createCopy();
            // Counts down because a removal shifts the later children: with META at 1 and 2, an
            // upward loop would remove the first and step over the second. Mutated files can hold
            // more than one.
            for (int i = copy.getNumChildren(); --i >= 0;)
                if (copy.getChild (i).hasType ("META"))
                    copy.removeChild (i, nullptr);
            return test::treeBytes (copy);
        }

        /** Renames and checks what the rename promises; false when it refused (and changed nothing). */
        bool expectFaithfulRename (const juce::File& file, const juce::String& name, const juce::String& label)
        {
            // Both snapshots must come before the rename, which rewrites this same file.
            const auto bytesBefore = bytesOf (file);
            const auto before = readLibraryTree (file);
            if (!renameInMeta (file, name))
            {
                EXPECT_EQ (bytesOf (file), bytesBefore) << label << ": a refused rename changes nothing";
                return false;
            }
            const auto after = readLibraryTree (file);
            EXPECT_TRUE (after.isValid()) << label << ": a renamed file reads";
            EXPECT_EQ (outsideMeta (after), outsideMeta (before)) << label << ": only META is rewritten";
            // The name in META is stored trimmed, so "  padded  " is expected back as "padded".
            EXPECT_EQ (infoFromMeta (getMeta (after)).name, name.trim()) << label;

            const auto cached = presetInfoCache().find (file.getFullPathName());
            EXPECT_TRUE (cached != presetInfoCache().end()) << label;
            // Takes the place of ASSERT, which cannot leave a function that returns bool. Without
            // it a missing entry would be dereferenced.
            if (cached != presetInfoCache().end())
            {
                EXPECT_TRUE (cached->second.info == infoFromMeta (getMeta (after)))
                    << label << ": the cache holds what a fresh read gives";
            }
            // True means only that the rename was accepted. A broken promise above is already
            // recorded as a test failure and does not change the result.
            return true;
        }

        // gtest builds a new fixture object for each test, so every test gets its own folder,
        // which goes away with the object.
        const test::LibraryTestFolder folder;
    };

    // Equal bytes are a stricter demand than equal trees: the reader may not drop, add or reorder
    // anything, and the writer must encode it as the first writer did.
    TEST_F (LibraryRoundTrip, WrittenFilesReadAndWriteAgainToTheSameBytes)
    {
        for (const auto& file : writtenFiles())
        {
            const auto tree = readLibraryTree (file);
            ASSERT_TRUE (tree.isValid()) << file.getFileName();
            // A sibling such as again.quorvanelgrid leaves the original untouched for the
            // comparison.
            const auto again = file.getSiblingFile ("again" + file.getFileExtension());
            ASSERT_TRUE (writeLibraryTree (again, tree));
            EXPECT_EQ (bytesOf (again), bytesOf (file)) << file.getFileName();
        }
    }

    // Both writers take the names the door lets through and write bytes that read back as them.
    TEST_F (LibraryRoundTrip, NamesTheDoorLetsThroughReadBackFromBothWriters)
    {
        // Written once, before the loop, so each name replaces the one left by the round before.
        const auto files = writtenFiles();
        int index = 0;
        for (const auto& name : doorNames())
        {
            const auto label = "name " + juce::String (index++);
            ASSERT_TRUE (isValidUtf8 (name));

            const auto partFile = folder.root().getChildFile ("named.quorvanelpart");
            const auto part = parts::buildPartTree (parts::curve, name, name, 1, juce::ValueTree ("CURVE"));
            // With no info record the name is kept exactly as given, outer blanks included. The
            // second save passes a record, and then the name comes back trimmed.
            ASSERT_TRUE (parts::savePartFile (partFile, part, nullptr)) << label;
            EXPECT_EQ (parts::partName (parts::readPartFile (partFile)), name) << label;

            PresetInfo info;
            info.name = name;
            info.author = name;
            ASSERT_TRUE (parts::savePartFile (partFile, part, &info)) << label;
            EXPECT_EQ (parts::partName (parts::readPartFile (partFile)), name.trim()) << label;
            EXPECT_EQ (readPresetInfo (partFile).author, name.trim()) << label;

            // A refusal counts as a failure here, since each of these names has to be accepted.
            for (const auto& file : files)
                EXPECT_TRUE (expectFaithfulRename (file, name, label + " " + file.getFileName()));
        }
    }

    // No door lets such a name in; should one reach a writer, it is mended, never written as
    // bytes that JUCE's stream writer cuts short and no reader takes.
    TEST_F (LibraryRoundTrip, WritersMendTextThatIsNotUtf8)
    {
        // The bytes hold two faults: a lead byte 0xC3 followed by "(" instead of a continuation
        // byte, and ED A0 80, which would encode a surrogate.
        const auto name = test::rawText ("ab\xc3(\xed\xa0\x80z");
        // One U+FFFD stands for the lone lead byte and one for each of the three surrogate bytes,
        // four in all. The valid characters around them stay.
        const auto mended = juce::String::fromUTF8 ("ab\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz");
        const auto partFile = folder.root().getChildFile ("bad name.quorvanelpart");
        const auto part = parts::buildPartTree (parts::curve, name, {}, 1, juce::ValueTree ("CURVE"));
        ASSERT_TRUE (parts::savePartFile (partFile, part, nullptr));
        EXPECT_EQ (parts::partName (parts::readPartFile (partFile)), mended);
        // The writer has to mend a copy, because the tree handed in shares its data with the
        // caller.
        EXPECT_EQ (parts::partName (part), name) << "the caller's tree is left as it was";

        const auto preset = folder.root().getChildFile ("bad name.quorvanelpreset");
        PresetInfo info;
        info.name = name;
        info.author = name;
        ASSERT_TRUE (writeFileWithMeta (preset, test::treeBytes (test::smallState()), info));
        EXPECT_EQ (readPresetInfo (preset).author, mended);
        // Emptying the cache makes the name come from the file and not from a record an earlier
        // call may have stored.
        presetInfoCache().clear();
        EXPECT_EQ (readPresetInfo (preset).name, mended);
    }

    // A file whose text is no valid UTF-8 (a name, an author, a value outside META) once read as
    // strings that JUCE wrote back short: the rename then changed the tree beyond META, and the
    // cache kept a record that the file no longer gave. The door now refuses it whole.
    TEST_F (LibraryRoundTrip, RenameRefusesTextThatIsNotUtf8AndChangesNothing)
    {
        for (const auto& file : writtenFiles())
        {
            // Kept from before any damage, so the second pass starts from the written file and not
            // from the bytes the first pass left.
            const auto written = bytesOf (file);
            for (const auto* where : { "author", "outside" })
            {
                auto tree = juce::ValueTree::readFromData (written.getData(), written.getSize());
                ASSERT_TRUE (tree.isValid());
                if (juce::String (where) == "author")
                    getMeta (tree).setProperty ("author", "@@@@", nullptr);
                else
                    tree.setProperty ("note", "@@@@", nullptr);
                // The marker goes in through the tree and is swapped in the bytes afterwards. Both
                // are four bytes long, so the lengths stored in the binary form still fit and only
                // the text is invalid.
                auto bytes = test::treeBytes (tree);
                auto* data = static_cast<char*> (bytes.getData());
                // Written as i + 4 <= size because size - 4 would wrap round for a block shorter
                // than four bytes.
                for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
                    if (std::memcmp (data + i, "@@@@", 4) == 0)
                        std::memcpy (data + i, "a\xc3(b", 4);
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

                EXPECT_FALSE (readLibraryTree (file).isValid()) << file.getFileName() << " " << where;
                // False is the wanted answer, and the helper has by then compared the bytes to
                // show that the refusal left the file alone.
                EXPECT_FALSE (expectFaithfulRename (file, "Renamed", file.getFileName() + " " + where));
                // A refused file gives a default record, not the fields that could still have been
                // decoded.
                EXPECT_EQ (readPresetInfo (file), PresetInfo());
            }
        }
    }

    // Text that is no valid UTF-8 in any of a library file's names and values (a pad's algorithm
    // values among them, which JUCE's tokeniser once read as a negative size): every reader
    // refuses the file, and a refused load changes nothing.
    TEST_F (LibraryRoundTrip, TextThatIsNotUtf8IsRefusedByEveryReader)
    {
        const char* marker = "@@MARK@@";
        // Each damage is eight bytes, like the marker, so stored lengths stay right. They are a
        // lead byte without its continuation, an encoded surrogate, an overlong form of "/", and
        // 0xFF, which occurs nowhere in UTF-8.
        const char* damages[] = { "ab\xc3(cdef", "\xed\xa0\x80Zzzzz", "\xc0\xafzzzzzz", "zzzzzzz\xff" };
        // The fixed seed repeats the same choices on each run, so the round named in a failure can
        // be reproduced.
        juce::Random random (0x94e);
        const auto files = writtenFiles();
        for (int round = 0; round < 48; ++round)
        {
            const auto& file = files[round % files.size()];
            auto tree = readLibraryTree (file);
            ASSERT_TRUE (tree.isValid());

            // A text property, a property name or a type somewhere in the tree takes the marker.
            juce::Array<juce::ValueTree> nodes{ tree };
            // The list grows while it is walked, hence the index and the size read anew each turn.
            // It ends up holding the root and all its descendants.
            for (int i = 0; i < nodes.size(); ++i)
                for (const auto& child : nodes.getReference (i))
                    nodes.add (child);
            // The node is a handle into the tree, so changing it changes what treeBytes writes
            // below.
            auto node = nodes[random.nextInt (nodes.size())];
            const auto kind = round % 3;
            if (kind == 0)
            {
                juce::Array<juce::Identifier> texts;
                for (int i = 0; i < node.getNumProperties(); ++i)
                    if (node[node.getPropertyName (i)].isString())
                        texts.add (node.getPropertyName (i));
                // A node without any text property gets a new one named "p", so the marker always
                // lands somewhere.
                node.setProperty (texts.isEmpty() ? juce::Identifier ("p") : texts[random.nextInt (texts.size())],
                                  marker, nullptr);
            }
            else if (kind == 1)
                node.setProperty (marker, 1, nullptr);
            else
                node.appendChild (juce::ValueTree (marker), nullptr);

            auto bytes = test::treeBytes (tree);
            auto* data = static_cast<char*> (bytes.getData());
            for (size_t i = 0; i + 8 <= bytes.getSize(); ++i)
                if (std::memcmp (data + i, marker, 8) == 0)
                    std::memcpy (data + i, damages[random.nextInt ((int) std::size (damages))], 8);
            // The damage goes to a sibling file because later rounds read the written files again
            // and need them intact.
            const auto damaged = file.getSiblingFile ("damaged" + file.getFileExtension());
            ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

            const auto label = file.getFileName() + " round " + juce::String (round);
            EXPECT_FALSE (readLibraryTree (damaged).isValid()) << label;
            EXPECT_EQ (readPresetInfo (damaged), PresetInfo()) << label;
            EXPECT_FALSE (parts::readPartFile (damaged).isValid()) << label;
            // Taken directly before the load, so a difference can only come from the load itself.
            const auto before = wholeState();
            if (file.hasFileExtension ("quorvanelpreset"))
            {
                EXPECT_FALSE (processor->history().loadPresetFile (damaged)) << label;
            }
            else if (file.hasFileExtension ("quorvanelgrid"))
            {
                EXPECT_FALSE (processor->history().loadGridBankFile (damaged)) << label;
            }
            EXPECT_EQ (wholeState(), before) << label;
        }
    }

    // Mutated library files (values of META and beyond, children removed or doubled, bytes
    // changed): what reads renames faithfully, what does not is left as it was.
    TEST_F (LibraryRoundTrip, MutatedFilesRenameFaithfullyOrNotAtAll)
    {
        const auto files = writtenFiles();
        // The written bytes are kept in memory because each round overwrites its file. Starting
        // from the seed keeps mutations from piling up over the rounds.
        juce::Array<juce::MemoryBlock> seeds;
        for (const auto& file : files)
            seeds.add (bytesOf (file));
        // Mostly types that a text field would not hold (numbers, void, a bool, binary data, an
        // array), then text with quoted commas and a character outside ASCII.
        const juce::var oddValues[] = { 12,
                                        1.5,
                                        juce::var(),
                                        true,
                                        juce::var (juce::MemoryBlock ("\x01\x02", 2)),
                                        juce::Array<juce::var>{ 1, "x" },
                                        "a, \"b, c\", d",
                                        juce::String::fromUTF8 ("\xc3\xa9") };

        juce::Random random (0x94d);
        int renamed = 0;
        for (int round = 0; round < 150; ++round)
        {
            const auto& file = files[round % files.size()];
            auto tree = juce::ValueTree::readFromData (seeds[round % files.size()].getData(),
                                                       seeds[round % files.size()].getSize());
            juce::Array<juce::ValueTree> nodes{ tree };
            // The limit is checked between nodes, so the children of the last node visited may
            // still take the list past 400.
            for (int i = 0; i < nodes.size() && nodes.size() < 400; ++i)
                for (const auto& child : nodes.getReference (i))
                    nodes.add (child);
            // nextInt (3) gives 0 to 2, so a round makes one to three edits. The count is drawn
            // once, in the initialiser.
            for (int e = 0, edits = 1 + random.nextInt (3); e < edits; ++e)
            {
                // About half the edits aim at META. The list may also hold nodes that an earlier
                // edit cut off from the tree, and a change to one of those never reaches the
                // bytes.
                auto node = random.nextBool() ? getMeta (tree) : nodes[random.nextInt (nodes.size())];
                if (!node.isValid())
                    continue;
                switch (random.nextInt (3))
                {
                case 0:
                    node.setProperty (random.nextBool() && node.getNumProperties() > 0
                                          ? node.getPropertyName (random.nextInt (node.getNumProperties()))
                                          : juce::Identifier ("tags"),
                                      oddValues[random.nextInt ((int) std::size (oddValues))], nullptr);
                    break;
                case 1:
                    if (node.getNumChildren() > 0)
                        node.removeChild (random.nextInt (node.getNumChildren()), nullptr);
                    break;
                default:
                    // A copy is appended because a tree can have only one parent. The root has
                    // none and is left alone.
                    if (node.getParent().isValid())
                        node.getParent().appendChild (node.createCopy(), nullptr);
                    break;
                }
            }
            auto bytes = test::treeBytes (tree);
            // Every fifth round (4, 9, 14 and so on) also overwrites one byte after encoding,
            // which can hit a length or a type as well as text.
            if (round % 5 == 4)
                static_cast<std::uint8_t*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] =
                    (std::uint8_t) random.nextInt (256);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            // The leading blank keeps trimming in play: " Name 12" must read back as "Name 12".
            renamed +=
                expectFaithfulRename (file, " Name " + juce::String (round), "round " + juce::String (round)) ? 1 : 0;
        }
        // A refusal that changes nothing passes each round, so a reader that refused everything
        // would pass them all. This floor demands that more than 60 of the 150 renames really
        // happen.
        EXPECT_GT (renamed, 60);
    }

} // namespace
} // namespace shaper::presets
