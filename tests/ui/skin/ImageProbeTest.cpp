/*
 * Checks that an image's format and size are read from its header bytes, and that unsuitable
 * images are refused with a reason. The crafted byte strings from probeCases go through the file
 * probe and the memory probe, which must agree, and then serve again as seeds for the fuzz test.
 * That test damages them at random, probes the result and passes some of it on to loadImage. Files
 * live in a TempFolder made by each test, so no state passes between tests.
 */
#include "SkinTestSupport.h"

#include "ui/skin/ImageProbe.h"
#include "ui/skin/SkinImages.h"

#include <unistd.h>

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    // One input with its expected outcome. The reason decides which: when it is empty the probe
    // must succeed with this width and height, otherwise the sizes are not compared and stay 0.
    struct ProbeCase
    {
        const char* what;
        Bytes bytes;
        const char* reason; // empty on success
        int width, height;
    };

    // Thirteen bytes, longer than the seven-byte case that is reported as truncated, so the
    // refusal here has to come from the format.
    Bytes gifHeader()
    {
        Bytes bytes;
        appendText (bytes, "GIF89a");
        bytes.insert (bytes.end(), { 10, 0, 10, 0, 0, 0, 0 });
        return bytes;
    }

    Bytes pngWithoutHeaderChunk()
    {
        auto bytes = pngHeader (10, 10);
        // In a PNG the 8-byte signature and the 4-byte chunk length come first, so the chunk type
        // sits at offsets 12 to 15. Overwriting it leaves a well-formed start whose first chunk is
        // not IHDR.
        bytes[12] = 'I', bytes[13] = 'D', bytes[14] = 'A', bytes[15] = 'T';
        return bytes;
    }

    // A stuffed 0xFF 0x00 right after SOI: the decoder skips it and finds the oversized frame header
    // that follows, so the probe must see that header too.
    Bytes jpegWithStuffedByteBeforeFrame()
    {
        Bytes bytes{ 0xff, 0xd8, 0xff, 0x00, 0xff, 0xc0 };
        // The segment length counts itself: 2 for the length, 1 for the precision, 4 for the two
        // sides and the 10 filler bytes below make 17.
        appendBigEndian (bytes, 17, 2);
        bytes.push_back (8);
        // A JPEG frame header stores height before width, so 300 then 5000 must be reported as
        // 5000x300.
        appendBigEndian (bytes, 300, 2);
        appendBigEndian (bytes, 5000, 2);
        bytes.insert (bytes.end(), 10, 0);
        return bytes;
    }

    // The count must not exceed bytes.size(), since the end iterator is formed without a check.
    Bytes firstBytes (const Bytes& bytes, std::size_t count)
    {
        return Bytes (bytes.begin(), bytes.begin() + static_cast<long> (count));
    }

    std::vector<ProbeCase> probeCases()
    {
        // A side of 4096 passes and 4097 fails. Huge sides are capped at 1000000 in the message,
        // so 0xffffffff must not appear as a negative number. The acTL chunk marks an animation
        // only when it comes before IDAT, and the two cut PNGs end before and inside IHDR.
        return {
            { "largest PNG", pngHeader (4096, 4096), "", 4096, 4096 },
            { "PNG too wide", pngHeader (4097, 10), "4097x10 is over 4096 px a side", 0, 0 },
            { "PNG side capped", pngHeader (3'000'000, 5), "1000000x5 is over 4096 px a side", 0, 0 },
            { "PNG side over 32 bits signed", pngHeader (0xffffffffu, 5), "1000000x5 is over 4096 px a side", 0, 0 },
            { "PNG empty", pngHeader (0, 5), "empty", 0, 0 },
            { "APNG", pngHeader (10, 10, { "acTL", "IDAT" }), "animated PNG", 0, 0 },
            { "acTL after IDAT unseen", pngHeader (10, 12, { "IDAT", "acTL" }), "", 10, 12 },
            { "other chunks skipped", pngHeader (7, 3, { "tEXt", "pHYs", "IDAT" }), "", 7, 3 },
            { "no IHDR", pngWithoutHeaderChunk(), "no IHDR", 0, 0 },
            { "PNG signature only", firstBytes (pngHeader (1, 1), 8), "truncated", 0, 0 },
            { "PNG cut in IHDR", firstBytes (pngHeader (1, 1), 20), "truncated", 0, 0 },
            { "seven bytes", Bytes (7, 0xff), "truncated", 0, 0 },
            { "GIF", gifHeader(), "not a PNG or JPEG", 0, 0 },
            { "baseline JPEG", jpegHeader (0xc0, 640, 480), "", 640, 480 },
            { "progressive JPEG", jpegHeader (0xc2, 33, 44), "", 33, 44 },
            { "JPEG of tables only", jpegHeader (0, 0, 0), "no JPEG frame header", 0, 0 },
            { "JPEG too tall", jpegHeader (0xc0, 300, 5000), "300x5000 is over 4096 px a side", 0, 0 },
            { "JPEG stuffed byte", jpegWithStuffedByteBeforeFrame(), "5000x300 is over 4096 px a side", 0, 0 },
        };
    }

    TEST (ImageProbe, CraftedHeaders)
    {
        TempFolder temp;
        for (const auto& c : probeCases())
        {
            const auto file = temp / "probe.img";
            writeBytes (file, c.bytes);
            // The same bytes go through both entry points, so a difference between reading a file
            // and reading memory fails here.
            for (const auto& probe : { probeImageHeader (file), probeImageBytes (c.bytes.data(), c.bytes.size()) })
            {
                EXPECT_EQ (probe.ok, juce::String (c.reason).isEmpty()) << c.what;
                EXPECT_EQ (probe.reason, juce::String (c.reason)) << c.what;
                if (probe.ok)
                {
                    EXPECT_EQ (probe.width, c.width) << c.what;
                    EXPECT_EQ (probe.height, c.height) << c.what;
                }
            }
        }
    }

    TEST (ImageProbe, FileOverThirtyTwoMegabytesWhateverItHolds)
    {
        TempFolder temp;
        const auto file = temp / "big.png";
        writeBytes (file, pngHeader (10, 10));
        // Growing the file keeps the valid header at its start, so size alone can cause the
        // refusal. The limit itself is allowed: cutting off the one extra byte makes the same file
        // pass.
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), maxImageFileBytes + 1), 0);
        EXPECT_EQ (probeImageHeader (file).reason, "file over 32 MB");

        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), maxImageFileBytes), 0);
        EXPECT_TRUE (probeImageHeader (file).ok);
    }

    TEST (ImageProbe, MissingFileAndFifoCannotOpenWithoutBlocking)
    {
        TempFolder temp;
        EXPECT_EQ (probeImageHeader (temp / "absent.png").reason, "cannot open");
        // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
        // probe that opened it in blocking mode would hang the test instead of failing it.
        ASSERT_TRUE (makeFifo (temp / "pipe.png"));
        EXPECT_EQ (probeImageHeader (temp / "pipe.png").reason, "cannot open");
    }

    // Mutated headers and encoded images: the probe never reads out of bounds, never reports a size
    // outside the limits, and loading a mutated file never crashes (a fixed budget of cases).
    TEST (ImageProbeFuzz, MutatedImagesProbeAndLoadSafely)
    {
        TempFolder temp;
        // The sides differ, so a swap of width and height would be noticed when the loaded image
        // is compared with the probe.
        writeImage (temp / "seed.png", 9, 7, juce::Colours::orange);
        writeImage (temp / "seed.jpg", 9, 7, juce::Colours::teal);

        std::vector<Bytes> seeds;
        for (const auto& c : probeCases())
            seeds.push_back (c.bytes);
        for (const auto* name : { "seed.png", "seed.jpg" })
        {
            juce::MemoryBlock block;
            ASSERT_TRUE ((temp / name).loadFileAsData (block));
            const auto* data = static_cast<const unsigned char*> (block.getData());
            seeds.emplace_back (data, data + block.getSize());
        }

        // The fixed seed makes the sequence of mutations repeat on each run, so a failing round
        // can be reproduced.
        juce::Random random (0x5eed);
        const auto file = temp / "fuzz.png";
        for (int round = 0; round < 3000; ++round)
        {
            // This is a copy, so edits do not pile up in the seeds from round to round.
            auto bytes = seeds[static_cast<std::size_t> (random.nextInt (static_cast<int> (seeds.size())))];
            const int edits = 1 + random.nextInt (6);
            // Cutting at position 0 empties the vector. The loop must stop then, because nextInt
            // needs a range above zero and there would be no byte left to edit.
            for (int e = 0; e < edits && !bytes.empty(); ++e)
            {
                const auto at = static_cast<std::size_t> (random.nextInt (static_cast<int> (bytes.size())));
                switch (random.nextInt (4))
                {
                case 0:
                    bytes[at] = static_cast<unsigned char> (random.nextInt (256));
                    break;
                case 1:
                    bytes.resize (at);
                    break;
                case 2:
                    bytes.insert (bytes.begin() + static_cast<long> (at),
                                  static_cast<unsigned char> (random.nextInt (256)));
                    break;
                default:
                    // 0xff opens a JPEG marker, so planting it disturbs marker scanning more often
                    // than a random byte would.
                    bytes[at] = 0xff;
                    break;
                }
            }

            const auto probe = probeImageBytes (bytes.data(), bytes.size());
            if (probe.ok)
            {
                EXPECT_GE (probe.width, 1);
                EXPECT_GE (probe.height, 1);
                EXPECT_LE (probe.width, maxImageSide);
                EXPECT_LE (probe.height, maxImageSide);
            }
            else
                EXPECT_TRUE (probe.reason.isNotEmpty());

            // Loading writes a file and may decode it, so it runs in every fourth round: 750 of
            // the 3000.
            if (round % 4 == 0)
            {
                writeBytes (file, bytes);
                juce::StringArray messages;
                const auto image = loadImage (file, "fuzz.png", messages);
                // A load gives either a valid image or at least one message, so a refusal cannot
                // be silent and a success cannot complain.
                EXPECT_EQ (image.isValid(), messages.isEmpty());
                if (image.isValid())
                {
                    // The decoder must arrive at the size the probe read, otherwise the limits
                    // checked on the header would not hold for the decoded image.
                    EXPECT_EQ (image.getWidth(), probe.width);
                    EXPECT_EQ (image.getHeight(), probe.height);
                }
            }
        }
    }

} // namespace
} // namespace shaper::ui::skin
