/*
 * Saves a processor's state as bytes, alters those bytes and loads them into another processor,
 * then checks that the load either took effect or changed nothing. The incoming state comes from a
 * separate source whose drive stands at 0.75, while the receiving drive stands at 0.25, so that
 * one value tells which state won. Where a load must be refused, the receiver is saved again and
 * compared with its earlier save, which also catches changes outside the drive.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace shaper
{
namespace
{
    // Saved states carry the "version" they were written with; a reader takes its own and older ones
    // and refuses a newer one without changing anything.
    class ProcessorStateTest : public test::ProcessorFixture
    {
    protected:
        static juce::MemoryBlock saveState (juce::AudioProcessor& source)
        {
            juce::MemoryBlock block;
            source.getStateInformation (block);
            return block;
        }

        /** The state of a processor whose drive was moved, with "version" set or removed. */
        static juce::MemoryBlock changedStateWithVersion (std::optional<int> version)
        {
            ShaperAudioProcessor source;
            source.parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
            const auto block = saveState (source);

            // The saved block is a ValueTree in JUCE's binary form, so the version can be edited
            // on the tree and written back without the processor taking part.
            auto root = juce::ValueTree::readFromData (block.getData(), block.getSize());
            if (version.has_value())
                root.setProperty ("version", *version, nullptr);
            else
                root.removeProperty ("version", nullptr);

            juce::MemoryOutputStream stream;
            root.writeToStream (stream);
            return stream.getMemoryBlock();
        }
    };

    TEST_F (ProcessorStateTest, WritesItsVersion)
    {
        const auto block = saveState (*processor);
        const auto root = juce::ValueTree::readFromData (block.getData(), block.getSize());
        EXPECT_TRUE (root.hasType ("ZEMRA"));
        EXPECT_EQ ((int) root.getProperty ("version"), 4);
    }

    TEST_F (ProcessorStateTest, LoadsItsOwnAndOlderVersionsAndRefusesNewerOnes)
    {
        struct Case
        {
            std::optional<int> version;
            bool loads;
        };
        const Case cases[]{
            { std::nullopt, true }, { 1, true }, { 3, true }, { 4, true }, { 5, false }, { 99, false }
        };

        for (const auto& c : cases)
        {
            const auto label = c.version.has_value() ? juce::String (*c.version) : juce::String ("absent");
            // Each case gets a fresh processor, so a 0.75 loaded by an earlier row cannot pass for
            // this one's. The drive pointer belongs to the processor and has to be fetched again
            // after the reset.
            processor.reset (static_cast<ShaperAudioProcessor*> (createPluginFilter()));
            auto* drive = processor->parameters().getParameter ("c1r1_drive");
            drive->setValueNotifyingHost (0.25f);
            const auto before = saveState (*processor);

            const auto incoming = changedStateWithVersion (c.version);
            processor->setStateInformation (incoming.getData(), (int) incoming.getSize());

            EXPECT_FLOAT_EQ (drive->getValue(), c.loads ? 0.75f : 0.25f) << label;
            if (!c.loads)
            {
                EXPECT_EQ (saveState (*processor), before) << label << ": nothing may change";
            }
        }
    }

    TEST_F (ProcessorStateTest, ACutOrLengthenedStateChangesNothing)
    {
        auto* drive = processor->parameters().getParameter ("c1r1_drive");
        drive->setValueNotifyingHost (0.25f);
        const auto before = saveState (*processor);

        // Version 4 is one the processor accepts, so a refusal below can only come from the length
        // of the data.
        const auto incoming = changedStateWithVersion (4);
        auto lengthened = incoming;
        // The tree at the front is still complete here, so reading the tree alone would not notice
        // the extra byte.
        lengthened.append ("\0", 1);

        const std::pair<const char*, juce::MemoryBlock> cases[]{
            { "one byte", juce::MemoryBlock (incoming.getData(), 1) },
            { "a quarter", juce::MemoryBlock (incoming.getData(), incoming.getSize() / 4) },
            { "a half", juce::MemoryBlock (incoming.getData(), incoming.getSize() / 2) },
            { "all but the last byte", juce::MemoryBlock (incoming.getData(), incoming.getSize() - 1) },
            { "one byte too many", lengthened },
        };
        // The cases share one processor and one reference save. That works because each load must
        // leave the processor exactly as it was.
        for (const auto& [name, blob] : cases)
        {
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_FLOAT_EQ (drive->getValue(), 0.25f) << name;
            EXPECT_EQ (saveState (*processor), before) << name;
        }
    }

    // The pad dialog's last choice belongs to the instance, not to the state: a load keeps it and a
    // saved state is the same whatever it holds.
    TEST_F (ProcessorStateTest, ThePadChoiceStartsWithEveryPadAndIsNotSaved)
    {
        EXPECT_EQ (processor->lastLayoutPads(), 15u);
        EXPECT_EQ (processor->lastValuePads(), 15u);
        const auto before = saveState (*processor);

        // Two different values, so a mix-up of the layout and value choices would show.
        processor->setLastPadChoice (5u, 11u);
        EXPECT_EQ (processor->lastLayoutPads(), 5u);
        EXPECT_EQ (processor->lastValuePads(), 11u);
        EXPECT_EQ (saveState (*processor), before);

        // This state was saved while both choices were 15, so a load that restored them would
        // bring 15 back.
        processor->setStateInformation (before.getData(), (int) before.getSize());
        EXPECT_EQ (processor->lastLayoutPads(), 5u);
        EXPECT_EQ (processor->lastValuePads(), 11u);
    }

} // namespace
} // namespace shaper
