#include "support/AllocationGuard.h"
#include "support/AssertionTrap.h"
#include "support/LargestState.h"
#include "support/ProcessorFixture.h"
#include "support/RawText.h"
#include "support/WaitUntil.h"

#include "state/DefaultPadRoutes.h"
#include "state/SlotSections.h"
#include "state/SlotTree.h"

#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <random>
#include <thread>

namespace shaper
{
namespace
{
    // Bytes from outside reach JUCE's reader only when they walk as one whole, bounded tree; a
    // damaged blob is refused as an invalid tree having allocated little more than its own size.
    class StateBlobReadTest : public test::ProcessorFixture
    {
    protected:
        juce::MemoryBlock savedState()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return block;
        }

        /** The bytes requested while reading, checked against a small multiple of the input. */
        std::size_t bytesToRead (const juce::MemoryBlock& bytes, bool& valid)
        {
            const auto before = test::bytesRequestedOnThisThread();
            valid = processor->stateCodec().readStateBlob (bytes.getData(), bytes.getSize()).isValid();
            return test::bytesRequestedOnThisThread() - before;
        }

        static juce::MemoryBlock raw (std::initializer_list<int> values)
        {
            juce::MemoryBlock block;
            for (int value : values)
            {
                const auto byte = (juce::uint8) value;
                block.append (&byte, 1);
            }
            return block;
        }

        // A refused blob costs at most this many bytes per input byte, plus the names JUCE interns.
        static constexpr std::size_t bytesPerInputByte = 8;
        static constexpr std::size_t fixedAllowance = 16384;
    };

    TEST_F (StateBlobReadTest, ReadsItsOwnStateWithParametersUnpacked)
    {
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
        const auto block = savedState();
        const auto tree = processor->stateCodec().readStateBlob (block.getData(), block.getSize());

        ASSERT_TRUE (tree.isValid());
        EXPECT_FALSE (tree.getChildWithName ("PARAMSX").isValid());
        const auto params = tree.getChild (0);
        ASSERT_TRUE (params.hasType ("PARAMS"));
        EXPECT_EQ (params.getNumChildren(), (int) processor->parameterSet().defaults().records().size());
        const auto drive = params.getChildWithProperty ("id", "c1r1_drive");
        EXPECT_FLOAT_EQ ((float) (double) drive["value"],
                         processor->parameters().getParameterRange ("c1r1_drive").convertFrom0to1 (0.75f));
    }

    // Remembers what was logged instead of printing it.
    class CapturingLogger : public test::TestLogger
    {
    public:
        void keep (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    // Keeps a fuzz run's many refusals off the console without storing them.
    class SilentLogger : public test::TestLogger
    {
    public:
        void keep (const juce::String&) override {}
    };

    // No door lets text that is no valid UTF-8 into the model, and the reader refuses a state
    // holding some; should any reach the model, a save mends it and says so, rather than writing a
    // session that restores as the default state and history steps that redo nothing.
    TEST_F (StateBlobReadTest, TextThatIsNotUtf8IsMendedAtSaveAndReported)
    {
        auto routing = slot::writeSlot (defaultPadRoute (1));
        routing.setProperty ("note", test::rawText ("a\xc3("), nullptr);
        juce::ValueTree list ("LIST");
        list.appendChild (routing, nullptr);
        processor->model().setSlotRoutingTree (slot::replaceStageSlots ({}, 2, list));

        juce::MemoryBlock saved;
        {
            CapturingLogger logger;
            processor->getStateInformation (saved);
            ASSERT_EQ (logger.lines.size(), 1);
            EXPECT_EQ (logger.lines[0], "QUORVANEL state: text that was not valid UTF-8 was mended before saving");
        }

        const std::unique_ptr<ShaperAudioProcessor> restored (
            static_cast<ShaperAudioProcessor*> (createPluginFilter()));
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto tree = restored->model().slotRoutingTree();
        ASSERT_TRUE (tree.isValid()) << "the session restored";
        EXPECT_EQ (tree.getChild (0).getChild (0)["note"].toString(), juce::String::fromUTF8 ("a\xef\xbf\xbd("));
        juce::MemoryBlock again;
        restored->getStateInformation (again);
        EXPECT_EQ (again, saved);
    }

    TEST_F (StateBlobReadTest, WritesAPackedBlockOfItsRegistry)
    {
        const auto block = savedState();
        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        const auto packed = tree.getChild (0);
        ASSERT_TRUE (packed.hasType ("PARAMSX"));
        EXPECT_EQ (packed["t"].toString(), "PARAMS");
        ASSERT_NE (packed["d"].getBinaryData(), nullptr);
        EXPECT_EQ (processor->parameterSet().defaults().records().size(), 892u);
        EXPECT_EQ (packed["d"].getBinaryData()->getSize(), 24u + (892u + 7u) / 8u);
    }

    TEST_F (StateBlobReadTest, APackedBlockWithoutTypeNameTakesTheProcessorsOwn)
    {
        auto tree = juce::ValueTree::readFromData (savedState().getData(), savedState().getSize());
        tree.getChild (0).removeProperty ("t", nullptr);
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);

        const auto read = processor->stateCodec().readStateBlob (stream.getData(), stream.getDataSize());
        ASSERT_TRUE (read.isValid());
        EXPECT_TRUE (read.getChild (0).hasType ("PARAMS"));
    }

    TEST_F (StateBlobReadTest, ARefusedPackedBlockRefusesTheStateAndIsLogged)
    {
        struct Case
        {
            const char* name;
            std::function<void (juce::ValueTree&)> damage;
            const char* text;
        };
        const Case cases[]{
            { "no binary data", [] (auto& p) { p.setProperty ("d", "text", nullptr); },
              "not a packed parameter block" },
            { "version 3", [] (auto& p) { (*p["d"].getBinaryData())[4] = 3; }, "packed-block format version is not 2" },
            { "cut values", [] (auto& p) { (*p["d"].getBinaryData())[24] = 1; },
              "packed parameter block is truncated" },
        };

        for (const auto& c : cases)
        {
            auto tree = juce::ValueTree::readFromData (savedState().getData(), savedState().getSize());
            auto packed = tree.getChild (0);
            packed.setProperty ("d", juce::var (*packed["d"].getBinaryData()), nullptr); // own copy
            c.damage (packed);
            juce::MemoryOutputStream stream;
            tree.writeToStream (stream);

            CapturingLogger logger;
            EXPECT_FALSE (processor->stateCodec().readStateBlob (stream.getData(), stream.getDataSize()).isValid())
                << c.name;
            ASSERT_EQ (logger.lines.size(), 1) << c.name;
            EXPECT_EQ (logger.lines[0],
                       juce::String ("QUORVANEL state: refusing a packed parameter block -- ") + c.text)
                << c.name;
        }
    }

    // A save waits for an edit in progress elsewhere rather than reading the model mid-write.
    TEST_F (StateBlobReadTest, SavingWaitsForTheEditLock)
    {
        std::atomic<int> phase{ 0 };
        std::atomic<bool> releasedBeforeSave{ false };
        std::thread editor (
            [&]
            {
                const ShaperAudioProcessor::EditLock lock (*processor);
                phase = 1;
                while (phase.load() != 2)
                    std::this_thread::yield();
                // The save has turns to reach the lock; one that does not wait reads now.
                test::giveOtherThreadsManyTurns();
                releasedBeforeSave = true;
            });
        while (phase.load() != 1)
            std::this_thread::yield();
        phase = 2;
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        const bool waited = releasedBeforeSave.load();
        editor.join();
        EXPECT_TRUE (waited);
    }

    TEST_F (StateBlobReadTest, TheLargestStateWithoutCellsPasses)
    {
        const auto blob = test::largestStateBlob (*processor);
        EXPECT_GT (blob.getSize(), 45u << 20);
        const auto tree = processor->stateCodec().readStateBlob (blob.getData(), blob.getSize());
        ASSERT_TRUE (tree.isValid());
        EXPECT_TRUE (tree.getChild (0).hasType ("PARAMS"));
        EXPECT_EQ (tree.getNumChildren(), 1 + 24 + 12 * 2 + 1 + 1) << "with the lane values";
        EXPECT_TRUE (tree.getChildWithName ("ZEMRAPART").isValid());
    }

    TEST_F (StateBlobReadTest, RefusesCraftedBlobsWithoutAllocatingForTheirClaims)
    {
        struct Case
        {
            const char* name;
            juce::MemoryBlock bytes;
        };

        // A count is its length in bytes, then the bytes little-endian: one is {1, 1}, zero {0}.
        juce::MemoryBlock tooDeep;
        for (int level = 0; level < 200; ++level)
            tooDeep.append ("T\0\0\1\1", 5); // type "T", no properties, one child
        tooDeep.append ("T\0\0\0", 4);

        juce::MemoryBlock manyChildren = raw ({ 'Z', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f });
        manyChildren.append (juce::MemoryBlock (4096, true).getData(), 4096);

        juce::MemoryBlock childrenBeyondTheirBytes = raw ({ 'Z', 0, 0, 2, 0x00, 0x04 }); // 1024 children
        for (int i = 0; i < 300; ++i)
            childrenBeyondTheirBytes.append ("C\0\0\0", 4); // room for 300

        const Case cases[]{
            { "child count 2^31 - 1", manyChildren },
            { "children that cannot fit the bytes left", childrenBeyondTheirBytes },
            { "a binary block larger than the file", raw ({ 'Z', 0, 1, 1, 'b', 0, 4, 0, 0, 0, 0x40, 8, 1, 2, 3, 0 }) },
            { "a huge array count", raw ({ 'Z', 0, 1, 1, 'a', 0, 1, 8, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0, 0 }) },
            { "a negative property count", raw ({ 'Z', 0, 0x81, 5, 0 }) },
            { "an empty type name", raw ({ 0, 0, 0 }) },
            { "an empty property name", raw ({ 'Z', 0, 1, 1, 0, 1, 1, 2, 0 }) },
            { "nesting past the cap", tooDeep },
        };

        for (const auto& c : cases)
        {
            bool valid = true;
            const auto bytes = bytesToRead (c.bytes, valid);
            EXPECT_FALSE (valid) << c.name;
            EXPECT_LE (bytes, bytesPerInputByte * c.bytes.getSize() + fixedAllowance) << c.name;
        }
    }

    TEST_F (StateBlobReadTest, RefusesItsOwnStateCutAtEveryByte)
    {
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
        const auto whole = savedState();
        bool valid = false;
        bytesToRead (whole, valid);
        ASSERT_TRUE (valid);

        for (std::size_t size = 0; size < whole.getSize(); ++size)
        {
            const juce::MemoryBlock cut (whole.getData(), size);
            const auto bytes = bytesToRead (cut, valid);
            EXPECT_FALSE (valid) << "cut to " << size;
            EXPECT_LE (bytes, bytesPerInputByte * size + fixedAllowance) << "cut to " << size;
        }
    }

    // Mutated copies of a real state (structure and packed block alike) are read or refused
    // whole, never crash and never allocate for what they merely claim. A fixed budget of rounds
    // keeps it inside the test time-out under the sanitizers.
    TEST_F (StateBlobReadTest, FuzzedStatesReadOrRefuseWithBoundedAllocation)
    {
        processor->parameters().getParameter ("c1r1_drive")->setValueNotifyingHost (0.75f);
        processor->parameters().getParameter ("c2r1_mix")->setValueNotifyingHost (0.25f);
        const auto whole = savedState();
        std::mt19937 random (2718);
        int read = 0;
        SilentLogger quiet;

        constexpr int rounds = 3000;
        for (int round = 0; round < rounds; ++round)
        {
            auto damaged = whole;
            auto* bytes = static_cast<juce::uint8*> (damaged.getData());
            const int flips = 1 + (int) (random() % 4);
            for (int i = 0; i < flips; ++i)
            {
                // Half the flips land in the packed block near the end, half anywhere.
                const auto size = damaged.getSize();
                const auto at = (round % 2 == 0) ? random() % size : size - 1 - random() % std::min<size_t> (size, 160);
                bytes[at] = (juce::uint8) random();
            }

            bool valid = false;
            const auto allocated = bytesToRead (damaged, valid);
            read += valid ? 1 : 0;
            // A state that reads builds its 892 parameter children, which costs far more than
            // its packed bytes; only refusals are held to the small multiple.
            if (!valid)
            {
                EXPECT_LE (allocated, bytesPerInputByte * damaged.getSize() + fixedAllowance) << round;
            }
        }
        EXPECT_GT (read, 0) << "some damage leaves a readable state";
        EXPECT_LT (read, rounds) << "most damage is refused";
    }

} // namespace
} // namespace shaper
