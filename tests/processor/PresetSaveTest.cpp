/*
 * Saves presets through the processor's state codec into a temporary folder and reads them back,
 * both as a raw tree and as metadata. The tests cover the layout of the written file, which fields
 * survive a second save, a target folder that can't be made, and a save without metadata. A shared
 * metadata cache sits between file and reader, so a test that wants to prove the file's own
 * content has to clear it first.
 */
#include "state/LibraryTestFolder.h"
#include "state/PresetFiles.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace shaper
{
namespace
{
    using test::LibraryTestFolder;

    class PresetSaveTest : public test::ProcessorFixture
    {
    protected:
        // Fills only what a caller supplies. The id, the dates and the saving version are left
        // alone, so values read back for them come from the save.
        static presets::PresetInfo info (const char* name, const char* author)
        {
            presets::PresetInfo result;
            result.name = name;
            result.author = author;
            result.tags = juce::StringArray ("warm", "drive");
            return result;
        }

        LibraryTestFolder folder;
    };

    TEST_F (PresetSaveTest, WritesThePresetFormWithTheGivenMetadataIntoNewFolders)
    {
        // A held curve and a filled morph cell belong to the whole state, not to a preset.
        processor->editorSide().randomizer().setCurveHeld (2, 0, true);
        processor->morph().cellBlobs().filled[0] = true;
        processor->morph().cellBlobs().bytes[0] = juce::MemoryBlock ("x", 1);

        const auto target = folder.root().getChildFile ("Mine/Drums/Kick.quorvanelpreset");
        ASSERT_TRUE (processor->stateCodec().savePresetFile (target, info ("  Punch  ", "Ada")));

        const auto tree = presets::readLibraryTree (target);
        ASSERT_TRUE (tree.hasType ("ZEMRA"));
        // With two or more children, the first and the last checked below are different nodes.
        ASSERT_GE (tree.getNumChildren(), 2);
        EXPECT_TRUE (tree.getChild (0).hasType ("PARAMSX"));
        EXPECT_TRUE (tree.getChild (tree.getNumChildren() - 1).hasType ("META"));
        // The hold and the morph cell were set above so that two of these sections had something
        // to write.
        for (const auto* absent : { "UIPREFS", "RANDHOLD", "MORPH" })
            EXPECT_FALSE (tree.getChildWithName (absent).isValid()) << absent;

        presets::presetInfoCache().clear(); // read back from the file, not from the save
        const auto read = presets::readPresetInfo (target);
        // The name went in with spaces around it, so the save trims it.
        EXPECT_EQ (read.name, "Punch");
        EXPECT_EQ (read.author, "Ada");
        EXPECT_EQ (read.tags, juce::StringArray ("warm", "drive"));
        EXPECT_EQ (read.savedBy, "0.9.0");
        EXPECT_EQ (read.id.length(), 36);
        // A first save stamps both dates with the same value.
        EXPECT_EQ (read.created, read.modified);
    }

    TEST_F (PresetSaveTest, ASaveOverAPresetKeepsItsIdAndTheCacheServesTheNewMetadata)
    {
        const auto target = folder.root().getChildFile ("Kick.quorvanelpreset");
        ASSERT_TRUE (processor->stateCodec().savePresetFile (target, info ("Punch", "Ada")));
        // Read before the second save, since that save overwrites the file and these are the only
        // copies of the old id and creation date.
        const auto first = presets::readPresetInfo (target);

        ASSERT_TRUE (processor->stateCodec().savePresetFile (target, info ("Punch harder", "Grace")));
        // Copied before the next read, so it shows the entry as the second save left it. The size
        // must match the new file.
        const auto cached = presets::presetInfoCache().at (target.getFullPathName());
        EXPECT_EQ (cached.info.name, "Punch harder");
        EXPECT_EQ (cached.sizeInBytes, target.getSize());

        const auto second = presets::readPresetInfo (target);
        EXPECT_EQ (second.name, "Punch harder");
        EXPECT_EQ (second.author, "Grace");
        EXPECT_EQ (second.id, first.id);
        EXPECT_EQ (second.created, first.created);
    }

    TEST_F (PresetSaveTest, AFolderThatCannotBeCreatedWritesNothing)
    {
        // A plain file now holds the name that the save needs for its folder, so creating the
        // folder fails.
        const auto blocker = folder.write ("Taken", "a file where the folder would go");
        EXPECT_FALSE (processor->stateCodec().savePresetFile (blocker.getChildFile ("Kick.quorvanelpreset"),
                                                              info ("Punch", "Ada")));
        EXPECT_EQ (blocker.loadFileAsString(), "a file where the folder would go");
        // Taken is the only name left in the root, so the failed save leaves no partial or
        // temporary file there.
        EXPECT_EQ (LibraryTestFolder::namesIn (folder.root()), "Taken");
    }

    TEST_F (PresetSaveTest, NoCallerInfoNamesThePresetAfterItsFile)
    {
        const auto target = folder.root().getChildFile ("Night Bus.quorvanelpreset");
        // Without metadata the name is the file name minus its extension.
        ASSERT_TRUE (processor->stateCodec().savePresetFile (target, std::nullopt));
        EXPECT_EQ (presets::readPresetInfo (target).name, "Night Bus");
    }

} // namespace
} // namespace shaper
