/*
 * Covers the part format from the kind table through building, saving, reading and listing to
 * cutting a bank into pads. A part is a ZEMRAPART tree with a META child that names its kind and a
 * PAYLOAD child that holds the content. Tests that use the library folders first create a
 * PartTestFolder, because partFolder and newPartFile resolve beneath its root. A successful save
 * raises the shared libraryRevision, which the tests compare with its earlier value and not with a
 * fixed number.
 */
#include "PartTestFolder.h"

#include "parts/PartFiles.h"
#include "state/PresetMeta.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // One V per slot, with v at 0, 0.5, 1.0 and 1.5, laid out as a captured bank is: four SLOT
    // children first, then VALUES.
    juce::ValueTree bankPayload()
    {
        juce::ValueTree bank ("WARP_BANK");
        for (int pad = 0; pad < 4; ++pad)
            bank.appendChild (juce::ValueTree ("SLOT", { { "id", pad } }), nullptr);
        juce::ValueTree values ("VALUES");
        for (int pad = 0; pad < 4; ++pad)
            values.appendChild (juce::ValueTree ("V", { { "q", pad }, { "v", pad * 0.5 } }), nullptr);
        bank.appendChild (values, nullptr);
        return bank;
    }

    juce::ValueTree curvePart (const juce::String& name = "Bright")
    {
        return buildPartTree (curve, name, "warm, soft", 3, juce::ValueTree ("CURVE"));
    }

    // Returns the file so that a case table can write and list it in one expression.
    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    TEST (PartKinds, TheTableAndTheLookups)
    {
        int count = 0;
        const auto* rows = allKinds (count);
        ASSERT_EQ (count, 6);
        const char* ids[] = { "curve", "segment", "tame", "stage", "warpPad", "warpBank" };
        const char* names[] = { "Curve", "Segment", "Tame", "Stage", "Warp pad", "Warp bank" };
        // A kind's number is also its row in the table, so inserting a row in the middle would
        // renumber the kinds after it. The last check shows that a part needs no payload to have a
        // kind.
        for (int k = 0; k < count; ++k)
        {
            EXPECT_EQ (rows[k].kind, k);
            EXPECT_STREQ (rows[k].id, ids[k]);
            EXPECT_STREQ (kindInfo (k).displayName, names[k]);
            EXPECT_EQ (kindFromId (ids[k]), k);
            EXPECT_EQ (kindOf (buildPartTree (k, "x", {}, 0, {})), k);
        }
        // A kind that can be cut up names the kind of its pieces and supplies extractSub; for a
        // curve it is null.
        EXPECT_EQ (kindInfo (warpBank).subKind, warpPad);
        EXPECT_NE (kindInfo (warpBank).extractSub, nullptr);
        EXPECT_EQ (kindInfo (curve).extractSub, nullptr);
        // Lookups are case-sensitive, and failure is -1 because 0 is a real kind, the first row of
        // the table.
        EXPECT_EQ (kindFromId ("Curve"), -1);
        EXPECT_EQ (kindFromId (""), -1);
        EXPECT_EQ (juce::String (kindInfo (segment).leavesAlone),
                   "node positions, node gravity, other segments, the fold-shape ring itself");
    }

    TEST (PartKinds, KindOfNeedsThePartRootAndAKnownMetaKind)
    {
        auto part = curvePart();
        EXPECT_EQ (kindOf (part), curve);
        part.getChildWithName ("META").setProperty ("kind", "Curve", nullptr);
        EXPECT_EQ (kindOf (part), -1);
        // 0 is a valid row number, but the property is matched as an id text, so it finds nothing.
        part.getChildWithName ("META").setProperty ("kind", 0, nullptr); // never from a number
        EXPECT_EQ (kindOf (part), -1);
        EXPECT_EQ (kindOf (juce::ValueTree ("ZEMRAPART")), -1);
        auto state = curvePart().createCopy();
        juce::ValueTree foreign ("ZEMRA");
        // This META is valid, so only the root type can cause the refusal. It is copied because a
        // tree node can have just one parent.
        foreign.appendChild (state.getChild (0).createCopy(), nullptr);
        EXPECT_EQ (kindOf (foreign), -1);
    }

    TEST (PartFiles, BuildsTheTreeInItsOrder)
    {
        const auto part = curvePart();
        EXPECT_EQ (part.getType().toString(), "ZEMRAPART");
        EXPECT_EQ (static_cast<int> (part.getProperty ("formatVersion")), 1);
        ASSERT_EQ (part.getNumChildren(), 2);
        const auto meta = part.getChild (0);
        EXPECT_EQ (meta.getType().toString(), "META");
        // A ValueTree writes its properties to a stream in stored order, so a different order here
        // would change the bytes of every saved part.
        const char* order[] = { "kind", "formatVersion", "name", "tags", "sourceStage" };
        ASSERT_EQ (meta.getNumProperties(), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (meta.getPropertyName (i).toString(), order[i]);
        }
        EXPECT_TRUE (meta.getProperty ("sourceStage").isInt());
        EXPECT_EQ (partName (part), "Bright");
        EXPECT_EQ (part.getChild (1).getType().toString(), "PAYLOAD");
        EXPECT_EQ (part.getChild (1).getChild (0).getType().toString(), "CURVE");
        EXPECT_EQ (buildPartTree (curve, "n", {}, 0, {}).getChildWithName ("PAYLOAD").getNumChildren(), 0);
    }

    TEST (PartFiles, SavesAndReadsBackAndFormatVersionIsNotChecked)
    {
        test::PartTestFolder folder;
        auto part = curvePart();
        // Version 7 differs from the 1 that buildPartTree writes; the file still reads, and the 7
        // comes back unchanged.
        part.setProperty ("formatVersion", 7, nullptr);
        const auto file = newPartFile (curve, "Bright");
        // newPartFile only picks a path; the folder appears when the part is saved.
        EXPECT_FALSE (file.getParentDirectory().exists());
        const auto before = libraryRevision.load();
        ASSERT_TRUE (savePartFile (file, part, nullptr)); // creates the missing folder
        EXPECT_EQ (libraryRevision.load(), before + 1);
        EXPECT_EQ (file.getParentDirectory(), folder.root().getChildFile ("Parts/curve"));
        const auto back = readPartFile (file);
        ASSERT_TRUE (back.isValid());
        EXPECT_TRUE (back.isEquivalentTo (part));
        // The bytes are the tree's stream, nothing before or after.
        juce::MemoryBlock onDisk;
        file.loadFileAsData (onDisk);
        // An exact match matters because the reader refuses a file with bytes left over after the
        // tree.
        EXPECT_EQ (onDisk, treeToBlock (part));
    }

    TEST (PartFiles, AStateTreeIsNotSavedAndTheDiskStaysUntouched)
    {
        test::PartTestFolder folder;
        const auto file = folder.root().getChildFile ("Parts/curve/State.quorvanelpart");
        const auto before = libraryRevision.load();
        // The root is checked before anything is written, so neither the folder nor the revision
        // changes.
        EXPECT_FALSE (savePartFile (file, juce::ValueTree ("ZEMRA"), nullptr));
        EXPECT_FALSE (file.getParentDirectory().exists());
        EXPECT_EQ (libraryRevision.load(), before);
    }

    TEST (PartFiles, MetadataIsMergedIntoTheExistingMeta)
    {
        test::PartTestFolder folder;
        const auto file = newPartFile (stage, "Lead");
        presets::PresetInfo info;
        // A name of spaces counts as no name, so the part keeps "Lead"; the author is trimmed
        // before it is stored.
        info.name = "   ";
        info.author = " Someone ";
        ASSERT_TRUE (savePartFile (file, buildPartTree (stage, "Lead", "a", 5, juce::ValueTree ("STAGE")), &info));
        const auto back = readPartFile (file);
        const auto meta = back.getChildWithName ("META");
        EXPECT_EQ (back.getNumChildren(), 2); // no second META
        EXPECT_EQ (meta.getProperty ("name").toString(), "Lead");
        EXPECT_EQ (meta.getProperty ("author").toString(), "Someone");
        EXPECT_EQ (meta.getProperty ("kind").toString(), "stage");
        EXPECT_EQ (static_cast<int> (meta.getProperty ("sourceStage")), 5);
        EXPECT_EQ (meta.getProperty ("savedBy").toString(), presets::programVersion);
        // The test supplies no id, so saving must have provided one.
        EXPECT_FALSE (meta.getProperty ("id").toString().isEmpty());
    }

    TEST (PartFiles, ARefusedFileReadsAsNoPart)
    {
        test::PartTestFolder folder;
        const auto dir = folder.root().getChildFile ("odd");
        dir.createDirectory();
        auto capital = curvePart();
        capital.getChildWithName ("META").setProperty ("kind", "Curve", nullptr);
        juce::ValueTree noMeta ("ZEMRAPART");
        noMeta.appendChild (juce::ValueTree ("PAYLOAD"), nullptr);
        const auto whole = treeToBlock (curvePart());
        // The tree in front is complete and readable, so only the two extra bytes can cause the
        // refusal. The cut copy fails the other way, by ending halfway through the stream.
        juce::MemoryBlock trailing (whole);
        trailing.append ("xx", 2);
        juce::MemoryBlock cut (whole.getData(), whole.getSize() / 2);

        const juce::File cases[] = {
            juce::File(),
            dir,
            dir.getChildFile ("absent.quorvanelpart"),
            writeBytes (dir.getChildFile ("empty.quorvanelpart"), {}),
            writeBytes (dir.getChildFile ("capital.quorvanelpart"), treeToBlock (capital)),
            writeBytes (dir.getChildFile ("nometa.quorvanelpart"), treeToBlock (noMeta)),
            writeBytes (dir.getChildFile ("state.quorvanelpart"), treeToBlock (juce::ValueTree ("ZEMRA"))),
            writeBytes (dir.getChildFile ("trailing.quorvanelpart"), trailing),
            writeBytes (dir.getChildFile ("cut.quorvanelpart"), cut),
        };
        for (const auto& file : cases)
        {
            EXPECT_FALSE (readPartFile (file).isValid()) << file.getFullPathName();
        }
        // The same bytes undamaged are accepted, which shows that the trailing and cut cases fail
        // because of the damage.
        EXPECT_TRUE (readPartFile (writeBytes (dir.getChildFile ("good.quorvanelpart"), whole)).isValid());
    }

    TEST (PartFiles, NewNamesCountUpAndEmptyIsUntitled)
    {
        test::PartTestFolder folder;
        const auto dir = partFolder (curve);
        dir.createDirectory();
        dir.getChildFile ("Bright.quorvanelpart").create();
        dir.getChildFile ("Bright 2.quorvanelpart").create();
        // Bright and Bright 2 are taken, so the count goes on to 3. An empty name becomes
        // Untitled, with no number while that file is absent.
        EXPECT_EQ (newPartFile (curve, "Bright").getFileName(), "Bright 3.quorvanelpart");
        EXPECT_EQ (newPartFile (curve, "").getFileName(), "Untitled.quorvanelpart");
        // The slash must not open a subfolder, or the part would land where listPartFiles does not
        // look.
        EXPECT_EQ (newPartFile (curve, "a/b").getParentDirectory(), dir);
        EXPECT_FALSE (dir.getChildFile ("Bright 3.quorvanelpart").exists()); // not created
    }

    TEST (PartFiles, FoldersAndListing)
    {
        test::PartTestFolder folder;
        const auto parts = folder.root().getChildFile ("Parts");
        EXPECT_EQ (partFolder (warpBank), parts.getChildFile ("warpBank"));
        // Tame parts live inside the warp pad folder, so listing warp pads must not descend into
        // subfolders: Soft would otherwise appear among them.
        EXPECT_EQ (partFolder (tame), parts.getChildFile ("warpPad/Tame"));
        EXPECT_TRUE (listPartFiles (tame).isEmpty()); // no folder yet

        partFolder (tame).createDirectory();
        partFolder (tame).getChildFile ("Soft.quorvanelpart").create();
        partFolder (warpPad).getChildFile ("C.quorvanelpart").create();
        partFolder (warpPad).getChildFile ("b.quorvanelpart").create();
        partFolder (warpPad).getChildFile ("notes.txt").create();

        const auto pads = listPartFiles (warpPad);
        // notes.txt is left out by its extension and Soft by its folder, leaving two files.
        ASSERT_EQ (pads.size(), 2);
        // Sorting ignores case: by character code "C" (67) would come before "b" (98).
        EXPECT_EQ (pads[0].getFileName(), "b.quorvanelpart");
        EXPECT_EQ (pads[1].getFileName(), "C.quorvanelpart");
        const auto tames = listPartFiles (tame);
        ASSERT_EQ (tames.size(), 1);
        EXPECT_EQ (tames[0].getFileName(), "Soft.quorvanelpart");
    }

    TEST (PartFiles, ABankCutsIntoFourNamedPads)
    {
        const auto bank = buildPartTree (warpBank, "Dark", "t1", 7, bankPayload());
        ASSERT_EQ (subPartCount (bank), 4);
        for (int i = 0; i < 4; ++i)
        {
            const auto pad = extractSubPart (bank, i);
            EXPECT_EQ (kindOf (pad), warpPad);
            // The index counts from 0 and the name from 1, so index 1 gives "Dark pad 2". Stage
            // and tags are carried over from the bank.
            EXPECT_EQ (partName (pad), "Dark pad " + juce::String (i + 1));
            EXPECT_EQ (static_cast<int> (pad.getChildWithName ("META").getProperty ("sourceStage")), 7);
            EXPECT_EQ (pad.getChildWithName ("META").getProperty ("tags").toString(), "t1");
        }
        EXPECT_FALSE (extractSubPart (bank, 4).isValid());
        EXPECT_FALSE (extractSubPart (bank, -1).isValid());
        // A curve has no extractSub, so even index 0 gives an invalid tree and its sub-part count
        // is 0.
        EXPECT_FALSE (extractSubPart (curvePart(), 0).isValid());
        EXPECT_EQ (subPartCount (curvePart()), 0);

        // ValueTree handles share their data, so the copy keeps the removal from altering bank.
        // With no sourceStage the cut pad gets 1, not 0.
        auto noStage = bank.createCopy();
        noStage.getChildWithName ("META").removeProperty ("sourceStage", nullptr);
        EXPECT_EQ (static_cast<int> (extractSubPart (noStage, 0).getChildWithName ("META").getProperty ("sourceStage")),
                   1);
    }

} // namespace
} // namespace shaper::parts
