/*
 * Tests the loading of skin images from disk, from the path rule and file lookup through size
 * limits and decoding to the removal of a frame's centre. Loaders report failure in two ways that
 * the tests check together: an invalid image, and a line added to the caller's message list. That
 * list grows across calls, so a test clears it or uses a new one where it needs the messages of a
 * single step. The files are generated in a temporary folder, some of them damaged on purpose.
 */
#include "SkinTestSupport.h"

#include "ui/skin/SkinImages.h"

namespace shaper::ui::skin
{
namespace
{
    using namespace test;

    TEST (SkinImages, BudgetTakesAFullSizeImageAndSkipsTheNext)
    {
        TempFolder temp;
        // 4096 * 4096 pixels at 4 bytes each is 67,108,864 bytes, exactly the 64 MB budget.
        writeImage (temp / "big.png", 4096, 4096, juce::Colours::darkred);
        writeImage (temp / "small.png", 2, 2, juce::Colours::white);

        juce::StringArray messages;
        {
            // The budget counts for as long as this object lives, so the inner braces decide which
            // loads are charged to it.
            const DecodedImageBudget::Scope budget;
            const auto big = loadImage (temp / "big.png", "big.png", messages);
            EXPECT_TRUE (big.isValid());
            EXPECT_EQ (DecodedImageBudget::used(), decodedBudgetBytes);
            // A budget filled to the last byte isn't over yet. The 2 by 2 image needs 16 bytes
            // more, is skipped, and turns the state to over.
            EXPECT_FALSE (DecodedImageBudget::isOver());

            EXPECT_FALSE (loadImage (temp / "small.png", "small.png", messages).isValid());
            EXPECT_TRUE (DecodedImageBudget::isOver());
        }
        EXPECT_EQ (messages, juce::StringArray ("over the 64 MB decoded budget: skipped small.png"));

        // Outside a load no budget applies.
        messages.clear();
        EXPECT_TRUE (loadImage (temp / "small.png", "small.png", messages).isValid());
        EXPECT_TRUE (messages.isEmpty());
    }

    TEST (SkinImages, DecodedColours)
    {
        TempFolder temp;
        writeImage (temp / "glass.png", 5, 3, juce::Colour (0x80ff2000));
        writeImage (temp / "photo.jpg", 16, 16, juce::Colour (0xff2080c0));

        juce::StringArray messages;
        const auto png = loadImage (temp / "glass.png", "glass.png", messages);
        ASSERT_EQ (png.getWidth(), 5);
        ASSERT_EQ (png.getHeight(), 3);
        // The last pixel of the last row would expose a wrong row length or row order.
        const auto glass = png.getPixelAt (4, 2);
        const auto reference = juce::ImageFileFormat::loadFrom (temp / "glass.png").getPixelAt (4, 2);
        // The result must match JUCE's own decoder to the bit. The tolerances below allow for the
        // rounding of colours premultiplied by alpha.
        EXPECT_EQ (glass.getARGB(), reference.getARGB());
        EXPECT_EQ (glass.getAlpha(), 0x80);
        EXPECT_NEAR (glass.getRed(), 0xff, 6);
        EXPECT_NEAR (glass.getGreen(), 0x20, 6);
        EXPECT_EQ (glass.getBlue(), 0);

        const auto jpeg = loadImage (temp / "photo.jpg", "photo.jpg", messages);
        ASSERT_EQ (jpeg.getWidth(), 16);
        const auto photo = jpeg.getPixelAt (8, 8);
        // JPEG stores no alpha, so the pixel must come back opaque. Its colours may drift a little
        // because the compression is lossy.
        EXPECT_EQ (photo.getAlpha(), 0xff);
        EXPECT_NEAR (photo.getRed(), 0x20, 6);
        EXPECT_NEAR (photo.getGreen(), 0x80, 6);
        EXPECT_NEAR (photo.getBlue(), 0xc0, 6);
        EXPECT_TRUE (messages.isEmpty());
    }

    // JUCE 7.0.5's own decoders crash on these; they must come back as unreadable.
    TEST (SkinImages, CorruptFilesAreUnreadable)
    {
        TempFolder temp;
        writeImage (temp / "good.png", 6, 6, juce::Colours::red);
        writeImage (temp / "good.jpg", 32, 32, juce::Colours::red);
        juce::MemoryBlock png, jpeg;
        ASSERT_TRUE ((temp / "good.png").loadFileAsData (png));
        ASSERT_TRUE ((temp / "good.jpg").loadFileAsData (jpeg));

        auto* pngBytes = static_cast<unsigned char*> (png.getData());
        // The checksum starts after 8 signature bytes, 4 of length, 4 of type and 13 of header
        // data: 8 + 4 + 4 + 13 = 29. XOR with 0xff changes the byte whatever its value.
        pngBytes[29] ^= 0xff; // a byte of the IHDR checksum
        ASSERT_TRUE ((temp / "crc.png").replaceWithData (png.getData(), png.getSize()));
        jpeg.setSize (jpeg.getSize() / 2); // cut inside the scan
        // The pointer is fetched after setSize, which may move the block.
        auto* jpegBytes = static_cast<unsigned char*> (jpeg.getData());
        // Marker, length and table id take 5 bytes, so the count of 1-bit codes sits at i + 5. The
        // loop bound keeps that byte inside the shortened block. 255 such codes can't exist, since
        // one bit allows two at most.
        for (std::size_t i = 0; i + 5 < jpeg.getSize(); ++i)
            if (jpegBytes[i] == 0xff && jpegBytes[i + 1] == 0xc4)
                jpegBytes[i + 5] = 0xff; // a Huffman table of nonsense counts
        ASSERT_TRUE ((temp / "cut.jpg").replaceWithData (jpeg.getData(), jpeg.getSize()));

        juce::StringArray messages;
        EXPECT_FALSE (loadImage (temp / "crc.png", "crc.png", messages).isValid());
        loadImage (temp / "cut.jpg", "cut.jpg", messages);
        EXPECT_EQ (messages[0], "unreadable crc.png");
    }

    TEST (SkinImages, LoadMessages)
    {
        TempFolder temp;
        // This file holds no pixel data, so its size must be rejected from the header alone. The
        // next one has an allowed size, passes that check and then fails to decode.
        writeBytes (temp / "tall.png", pngHeader (4097, 10));
        writeBytes (temp / "broken.png", pngHeader (10, 10));
        (temp / "folder.png").createDirectory();
        // Opening a pipe that has no writer blocks, so the loader must recognise it as no regular
        // file before reading, or this test would hang.
        ASSERT_TRUE (makeFifo (temp / "pipe.png"));

        struct Case
        {
            juce::File file;
            const char* message;
        };
        // Messages carry the name passed in, here "x", and not the file's path. Anything that
        // isn't a regular file counts as missing, including an empty juce::File.
        const Case cases[] = {
            { juce::File(), "missing x" },
            { temp / "absent.png", "missing x" },
            { temp / "folder.png", "missing x" },
            { temp / "pipe.png", "missing x" },
            { temp / "tall.png", "rejected x: 4097x10 is over 4096 px a side" },
            { temp / "broken.png", "unreadable x" },
        };
        for (const auto& c : cases)
        {
            juce::StringArray messages;
            EXPECT_FALSE (loadImage (c.file, "x", messages).isValid());
            EXPECT_EQ (messages, juce::StringArray (c.message)) << c.file.getFullPathName();
        }
    }

    TEST (SkinImages, NamedImagesTryJpegSilentlyThenPng)
    {
        TempFolder temp;
        writeText (temp / "background.jpg", "not a jpeg");
        juce::StringArray messages;
        EXPECT_FALSE (loadNamedImage (temp.folder, "background", messages).isValid());
        // The broken JPEG gets no message of its own. One line naming both extensions appears once
        // the PNG has failed too.
        EXPECT_EQ (messages, juce::StringArray ("missing background.jpg/.png"));

        writeImage (temp / "background.png", 3, 2, juce::Colours::red);
        messages.clear();
        // The images differ in width, so the width tells which file was loaded: 3 for the PNG, and
        // 5 once a valid JPEG takes precedence.
        EXPECT_EQ (loadNamedImage (temp.folder, "background", messages).getWidth(), 3);
        EXPECT_TRUE (messages.isEmpty());

        writeImage (temp / "background.jpg", 5, 4, juce::Colours::blue);
        EXPECT_EQ (loadNamedImage (temp.folder, "background", messages).getWidth(), 5);
    }

    TEST (SkinImages, ThemeNamesWithAndWithoutExtension)
    {
        TempFolder temp;
        writeImage (temp / "knob.jpg", 6, 6, juce::Colours::green);
        writeImage (temp / "knob.png", 8, 8, juce::Colours::green);
        writeImage (temp / "sub/cap.png", 4, 4, juce::Colours::green);

        juce::StringArray messages;
        // Without an extension the JPEG is tried before the PNG, so the 6 px file wins over the 8
        // px one. A name with an extension picks exactly that file.
        EXPECT_EQ (loadSkinImage (temp.folder, "knob", messages).getWidth(), 6);
        EXPECT_EQ (loadSkinImage (temp.folder, "knob.png", messages).getWidth(), 8);
        EXPECT_EQ (loadSkinImage (temp.folder, "sub/cap", messages).getWidth(), 4);
        EXPECT_TRUE (messages.isEmpty());

        EXPECT_FALSE (loadSkinImage (temp.folder, "absent", messages).isValid());
        // Paths that could leave the skin folder are refused by their text, with a message
        // different from the one for a missing file.
        EXPECT_FALSE (loadSkinImage (temp.folder, "../knob.png", messages).isValid());
        EXPECT_FALSE (loadSkinImage (temp.folder, "~/knob.png", messages).isValid());
        EXPECT_EQ (messages, juce::StringArray ({ "missing absent.jpg/.png", "bad image path ../knob.png",
                                                  "bad image path ~/knob.png" }));
    }

    TEST (SkinImages, LinkOutOfTheSkinFolderReadsAsMissing)
    {
        TempFolder temp;
        writeImage (temp / "outside.png", 4, 4, juce::Colours::green);
        (temp / "skin").createDirectory();
        // createSymbolicLink is called on the target and takes the link's path as its argument.
        ASSERT_TRUE ((temp / "outside.png").createSymbolicLink (temp / "skin/knob.png", true));
        writeImage (temp / "skin/real.png", 4, 4, juce::Colours::green);
        ASSERT_TRUE ((temp / "skin/real.png").createSymbolicLink (temp / "skin/alias.png", true));

        juce::StringArray messages;
        EXPECT_FALSE (loadSkinImage (temp / "skin", "knob.png", messages).isValid());
        EXPECT_EQ (messages, juce::StringArray ("missing knob.png"));
        // Links as such are allowed. What counts is whether the target lies inside the skin
        // folder, as real.png does.
        EXPECT_TRUE (loadSkinImage (temp / "skin", "alias.png", messages).isValid());
    }

    TEST (SkinImages, PathRule)
    {
        // 252 letters plus ".png" make 256 characters, the longest path allowed; one letter more
        // is refused.
        const juce::String exactly256 = juce::String::repeatedString ("a", 252) + ".png";
        const juce::String over256 = juce::String::repeatedString ("a", 253) + ".png";
        // Two dots are refused anywhere, even inside a name such as "a..b.png". Backslashes, drive
        // letters, a leading slash and a leading tilde are refused too.
        const std::pair<juce::String, bool> cases[] = {
            { "img/knob.png", true }, { exactly256, true },  { "knob", true },           { "", false },
            { "../knob.png", false }, { "a..b.png", false }, { "img\\knob.png", false }, { "D:knob.png", false },
            { "/knob.png", false },   { over256, false },    { "~/x.png", false },       { "~root/x.png", false },
        };
        for (const auto& [path, safe] : cases)
            EXPECT_EQ (isSafeRelativePath (path), safe) << path;
    }

    // Paints a border 2 px wide around the centre; at size 20 the centre covers pixels 2 to 17
    // both ways.
    juce::Image framed (juce::Colour border, juce::Colour centre, int size = 20)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        image.clear (image.getBounds(), border);
        image.clear ({ 2, 2, size - 4, size - 4 }, centre);
        return image;
    }

    TEST (KnockOut, FlatFrameVanishesAndABorderStopsTheFill)
    {
        // With border and centre the same colour nothing stops the fill, so it runs to the edges
        // and clears the whole image.
        auto flat = framed (juce::Colour (0xff405060), juce::Colour (0xff405060));
        const auto flatOut = knockOutFrameCentre (flat);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (flatOut.getPixelAt (x, y).getAlpha(), 0);
        // Copies of a juce::Image share their pixels, so the function has to work on a duplicate
        // of its own.
        EXPECT_EQ (flat.getPixelAt (10, 10).getAlpha(), 0xff) << "the image passed in is not changed";

        // The white border is far from the centre's colour, so it must stay opaque right up to its
        // inner edge.
        auto image = framed (juce::Colour (0xffffffff), juce::Colour (0xff405060));
        // d = 13 from the seed fades to round (255 * 7 / 14) = 128; d = 3 vanishes.
        image.setPixelAt (5, 5, juce::Colour (0xff40506d));
        image.setPixelAt (6, 5, juce::Colour (0xff405063));
        const auto out = knockOutFrameCentre (image);
        EXPECT_EQ (out.getPixelAt (10, 10).getAlpha(), 0);
        EXPECT_EQ (out.getPixelAt (6, 5).getAlpha(), 0);
        EXPECT_NEAR (out.getPixelAt (5, 5).getAlpha(), 128, 1);
        EXPECT_EQ (out.getPixelAt (0, 0).getAlpha(), 0xff);
        EXPECT_EQ (out.getPixelAt (1, 10).getAlpha(), 0xff);
    }

    TEST (KnockOut, TranslucentCentreIsLeftAlone)
    {
        // Alpha 0xc8 is 200. A centre that is already see-through is taken as finished and keeps
        // its exact colour.
        const auto image = framed (juce::Colour (0xffffffff), juce::Colour (0xc8405060));
        const auto out = knockOutFrameCentre (image);
        EXPECT_EQ (out.getPixelAt (10, 10).getAlpha(), 200);
        EXPECT_EQ (out.getPixelAt (10, 10).getARGB(), image.getPixelAt (10, 10).getARGB());
        EXPECT_FALSE (knockOutFrameCentre (juce::Image()).isValid());
    }

} // namespace
} // namespace shaper::ui::skin
