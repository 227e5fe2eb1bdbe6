#include "PartTestFolder.h"
#include "support/ProcessorFixture.h"

#include "parts/PartApply.h"
#include "parts/PartFiles.h"

#include <gtest/gtest.h>

namespace shaper::parts
{
namespace
{
    // Mutated part files of every kind go through the reader and, when one still reads as a part,
    // through applying on a live processor. Nothing may crash; a refused apply changes nothing.
    class PartFileFuzzTest : public test::ProcessorFixture
    {
    protected:
        juce::MemoryBlock wholeState()
        {
            juce::MemoryBlock bytes;
            processor->captureWholeState (bytes);
            return bytes;
        }

        /** One part of each kind: a captured payload when this build captures the kind, else a
            small payload tree of the kind's form. */
        juce::Array<juce::ValueTree> fixtures()
        {
            juce::Array<juce::ValueTree> parts;
            const char* roots[] = { "CURVE", "SEGMENT", "TAME", "STAGE", "WARP_PAD", "WARP_BANK" };
            for (int k = 0; k < kindCount; ++k)
            {
                Address address;
                address.stage = 2;
                auto captured = capturePartFromProcessor (*processor, k, address, "fuzz", "a, b");
                if (captured.getChildWithName ("PAYLOAD").getNumChildren() == 0)
                {
                    juce::ValueTree payload (roots[k]);
                    for (int pad = 0; pad < (k == warpBank ? 4 : 1); ++pad)
                        payload.appendChild (juce::ValueTree ("SLOT", { { "id", pad } }), nullptr);
                    juce::ValueTree values ("VALUES");
                    values.appendChild (juce::ValueTree ("V", { { "q", 0 }, { "v", 0.25 } }), nullptr);
                    payload.appendChild (values, nullptr);
                    captured = buildPartTree (k, "fuzz", "a, b", 2, payload);
                }
                parts.add (captured);
            }
            return parts;
        }
    };

    TEST_F (PartFileFuzzTest, MutatedFilesNeverCrashAndRefusalsChangeNothing)
    {
        test::PartTestFolder folder;
        const auto file = folder.root().getChildFile ("fuzz.quorvanelpart");
        juce::Random random (20261227);
        int readAsPart = 0;

        for (const auto& fixture : fixtures())
        {
            const auto clean = treeToBlock (fixture);
            for (int round = 0; round < 60; ++round)
            {
                juce::MemoryBlock bytes (clean);
                const int edits = 1 + random.nextInt (6);
                for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
                {
                    const auto at = static_cast<size_t> (random.nextInt (static_cast<int> (bytes.getSize())));
                    switch (random.nextInt (4))
                    {
                    case 0:
                        bytes[at] = static_cast<char> (random.nextInt (256));
                        break;
                    case 1:
                        bytes[at] = static_cast<char> (bytes[at] ^ (1 << random.nextInt (8)));
                        break;
                    case 2:
                        bytes.setSize (at);
                        break;
                    default:
                        bytes.insert ("\xff\x7f\x00", 3, at);
                        break;
                    }
                }
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                const auto tree = readPartFile (file);
                if (!tree.isValid())
                    continue;
                ++readAsPart;
                const auto before = wholeState();
                Address address;
                address.stage = random.nextInt (14) - 1;
                address.layer = random.nextInt (2);
                address.pad = random.nextInt (8) - 1;
                juce::String error;
                if (!applyPart (*processor, tree, address, &error))
                {
                    EXPECT_EQ (wholeState(), before) << error;
                }
            }
        }
        EXPECT_GT (readAsPart, 0); // some mutations leave a part that reaches applying
    }

} // namespace
} // namespace shaper::parts
