/*
 * Saves presets from a second processor, loads them through the history of the fixture's processor
 * and compares the whole state before and after. A good file must become one named step that undo
 * reverses completely. Unreadable, damaged or oversized files must leave the state and the newest
 * undo step as they were. The state to compare with is captured just before the loads, after any
 * edit the test makes itself. Log messages are collected from the end of SetUp on, so a test that
 * counts them clears them first.
 */
#include "support/AssertionTrap.h"
#include "support/FreshTempFolder.h"
#include "support/ProcessorFixture.h"

#include "state/PresetFiles.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace shaper
{
namespace
{
    // A preset file loads as one undoable step that keeps the running cells; a file that cannot be
    // read or holds no state changes nothing, records nothing and says so in the log.
    class PresetFileLoadTest : public test::ProcessorFixture
    {
    protected:
        struct CollectingLogger : test::TestLogger
        {
            void keep (const juce::String& message) override { messages.add (message); }
            juce::StringArray messages;
        };

        void SetUp() override
        {
            // The base set-up comes first because it makes the processor; the logger must not
            // exist before that.
            ProcessorFixture::SetUp();
            folder = test::makeFreshTempFolder ("quorvanel-preset-load");
            collecting.emplace();
        }

        void TearDown() override
        {
            collecting.reset();
            folder.deleteRecursively();
        }

        /** A preset saved by another processor whose drive and one curve differ from a fresh one. */
        juce::File savePreset (const juce::String& fileName)
        {
            // createPluginFilter hands over a raw pointer that the caller owns, so the unique_ptr
            // deletes the second processor when this function returns. Only the file outlives it.
            const std::unique_ptr<ShaperAudioProcessor> source (
                static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            source->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
            source->model().curveForEdit (3, 0).nodes[0].y = 0.35f;
            const auto file = folder.getChildFile (fileName);
            // A fatal ASSERT cannot be used here: GoogleTest allows it only in functions that
            // return void.
            EXPECT_TRUE (source->stateCodec().savePresetFile (file, std::nullopt));
            return file;
        }

        juce::File folder;
        // Made after the processor, so that only what a load logs is collected.
        std::optional<CollectingLogger> collecting;
        // Valid only between SetUp and TearDown, while the optional holds a logger.
        CollectingLogger& logger() { return *collecting; }
    };

    TEST_F (PresetFileLoadTest, AGoodPresetLoadsAsOneNamedStepThatUndoesWhole)
    {
        // The inner dot shows that only the last extension is dropped for the step's name:
        // "Warm.pad.quorvanelpreset" gives "Load preset Warm.pad".
        const auto file = savePreset ("Warm.pad.quorvanelpreset");
        // Neither the preset nor its source processor has this cell filled, so finding it still
        // filled after the load shows that the load left the running cells alone. It is set before
        // the capture so that the undo comparison includes it.
        processor->morph().cellBlobs().filled[2] = true;
        processor->morph().cellBlobs().bytes[2] = juce::MemoryBlock ("cell", 4);
        const auto before = wholeState();

        ASSERT_TRUE (processor->history().loadPresetFile (file));
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset Warm.pad");
        EXPECT_FLOAT_EQ (processor->parameters().getParameter ("c1r1_drive")->getValue(), 0.75f);
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (3, 0)->nodes[0].y, 0.35f);
        EXPECT_TRUE (processor->morph().cellBlobs().filled[2]);
        EXPECT_TRUE (logger().messages.isEmpty()) << logger().messages.joinIntoString ("\n");

        ASSERT_TRUE (processor->history().undo());
        EXPECT_EQ (wholeState(), before);
        ASSERT_TRUE (processor->history().redo());
        EXPECT_FLOAT_EQ (processor->stateCodec().stageCurve (3, 0)->nodes[0].y, 0.35f);
    }

    TEST_F (PresetFileLoadTest, FilesThatHoldNoPresetChangeNothing)
    {
        const auto good = savePreset ("good.quorvanelpreset");
        juce::MemoryBlock goodBytes;
        ASSERT_TRUE (good.loadFileAsData (goodBytes));

        std::vector<std::pair<juce::String, juce::File>> bad;
        // Writes one bad file and lists it under its name, which the loop below prints when a
        // check fails. Cases that are not plain data are added to the list by hand.
        const auto write = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            const auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            bad.emplace_back (name, file);
        };
        write ("empty.quorvanelpreset", {});
        write ("truncated.quorvanelpreset", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 2));
        juce::MemoryBlock noise (4096);
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        juce::Random random (29);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        write ("noise.quorvanelpreset", noise);
        // This is a well-formed tree stream and parses, but its type and content are not those of
        // a saved state.
        juce::ValueTree part ("ZEMRAPART");
        juce::MemoryOutputStream partStream;
        part.writeToStream (partStream);
        write ("part.quorvanelpreset", partStream.getMemoryBlock());
        bad.emplace_back ("missing", folder.getChildFile ("missing.quorvanelpreset"));

        const auto sub = folder.getChildFile ("folder.quorvanelpreset");
        ASSERT_TRUE (sub.createDirectory().wasOk());
        bad.emplace_back ("folder", sub);

        const auto fifo = folder.getChildFile ("fifo.quorvanelpreset");
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
        // loader that simply opened the path would hang the test instead of failing it.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        bad.emplace_back ("fifo", fifo);

        // A whole, well-formed state over the cap is refused for its size alone.
        const auto huge = folder.getChildFile ("huge.quorvanelpreset");
        {
            auto root = juce::ValueTree::readFromData (goodBytes.getData(), goodBytes.getSize());
            juce::ValueTree padding ("PADDING");
            // The zero-filled property alone is as long as the cap, so the rest of the tree pushes
            // the file over it.
            padding.setProperty ("bytes", juce::MemoryBlock ((size_t) presets::maxPresetFileBytes, true), nullptr);
            root.appendChild (padding, nullptr);
            // The stream buffers its output and flushes when destroyed, so the enclosing block
            // must end before the file's size is checked.
            juce::FileOutputStream out (huge);
            ASSERT_TRUE (out.openedOk());
            root.writeToStream (out);
        }
        ASSERT_GT (huge.getSize(), presets::maxPresetFileBytes);
        bad.emplace_back ("over the cap", huge);

        // A committed edit gives the history a newest step to watch: a load that recorded anything
        // would replace "edit" as the undo description.
        processor->model().curveForEdit (2, 0).nodes[0].y = 0.6f;
        processor->history().commitUndoTransaction ("edit");
        const auto before = wholeState();
        for (const auto& [name, file] : bad)
        {
            logger().messages.clear();
            EXPECT_FALSE (processor->history().loadPresetFile (file)) << name;
            EXPECT_EQ (wholeState(), before) << name;
            EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "edit") << name;
            // Exactly one message per refused file, and it must contain the file's name.
            EXPECT_EQ (logger().messages.size(), 1) << name;
            EXPECT_TRUE (logger().messages.joinIntoString ("").contains (file.getFileName())) << name;
        }

        // Every cut of a good preset is refused whole.
        const auto cut = folder.getChildFile ("cut.quorvanelpreset");
        // Tries lengths 1, 98, 195 and so on, stopping short of the full size, which would load.
        // Length 0 is the empty file above.
        for (std::size_t size = 1; size < goodBytes.getSize(); size += 97)
        {
            ASSERT_TRUE (cut.replaceWithData (goodBytes.getData(), size));
            ASSERT_FALSE (processor->history().loadPresetFile (cut)) << size;
            ASSERT_EQ (wholeState(), before) << size;
        }
        EXPECT_EQ (processor->history().undoManager().getUndoDescription(), "edit");
    }

    // Both outcomes are allowed, because damaged bytes may still form a readable state, and a
    // random byte may even equal the one it replaces. What must hold is that a load which succeeds
    // is one step that undo reverses whole, and one that fails changes nothing.
    TEST_F (PresetFileLoadTest, FlippedPresetBytesLoadWholeOrNotAtAll)
    {
        juce::MemoryBlock goodBytes;
        ASSERT_TRUE (savePreset ("good.quorvanelpreset").loadFileAsData (goodBytes));
        processor->model().curveForEdit (2, 0).nodes[0].y = 0.6f;
        processor->history().commitUndoTransaction ("edit");
        const auto before = wholeState();

        const auto file = folder.getChildFile ("flipped.quorvanelpreset");
        juce::Random random (2029);
        for (int i = 0; i < 60; ++i)
        {
            // A fresh copy per round keeps the damage at three bytes or fewer instead of letting
            // it build up.
            juce::MemoryBlock flipped (goodBytes);
            for (int flip = 0; flip < 3; ++flip)
                flipped[(size_t) random.nextInt ((int) flipped.getSize())] = (char) random.nextInt (256);
            ASSERT_TRUE (file.replaceWithData (flipped.getData(), flipped.getSize()));
            if (processor->history().loadPresetFile (file))
            {
                ASSERT_EQ (processor->history().undoManager().getUndoDescription(), "Load preset flipped") << i;
                ASSERT_TRUE (processor->history().undo());
            }
            // Reached on both paths: after a refusal directly, after a successful load by way of
            // its undo.
            ASSERT_EQ (wholeState(), before) << "flipped preset " << i;
            ASSERT_EQ (processor->history().undoManager().getUndoDescription(), "edit") << i;
        }
    }

} // namespace
} // namespace shaper
