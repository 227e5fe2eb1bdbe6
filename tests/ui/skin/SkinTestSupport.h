#pragma once

#include "support/FreshTempFolder.h"
#include "ui/skin/SkinLibrary.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>
#include <vector>

namespace shaper::ui::skin::test
{

using Bytes = std::vector<unsigned char>;

inline void appendBigEndian (Bytes& bytes, std::uint32_t value, int count = 4)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back (static_cast<unsigned char> ((value >> (8 * i)) & 0xff));
}

inline void appendText (Bytes& bytes, const char* text)
{
    for (; *text != 0; ++text)
        bytes.push_back (static_cast<unsigned char> (*text));
}

/** A PNG header crafted byte by byte: the signature, an IHDR of the given size, then the named
    chunks (each with empty data and a zero CRC). Not decodable; the probe reads only headers. */
inline Bytes pngHeader (std::uint32_t width, std::uint32_t height, std::vector<const char*> laterChunks = { "IDAT" })
{
    Bytes bytes{ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    appendBigEndian (bytes, 13);
    appendText (bytes, "IHDR");
    appendBigEndian (bytes, width);
    appendBigEndian (bytes, height);
    bytes.insert (bytes.end(), { 8, 6, 0, 0, 0 });
    appendBigEndian (bytes, 0);
    for (const auto* chunk : laterChunks)
    {
        appendBigEndian (bytes, 0);
        appendText (bytes, chunk);
        appendBigEndian (bytes, 0);
    }
    return bytes;
}

/** A JPEG header crafted byte by byte: SOI, an APP0 segment, a DQT table, then a frame header with
    the given marker and size (or none when the marker is 0). */
inline Bytes jpegHeader (unsigned char frameMarker, std::uint32_t width, std::uint32_t height)
{
    Bytes bytes{ 0xff, 0xd8, 0xff, 0xe0 };
    appendBigEndian (bytes, 16, 2);
    appendText (bytes, "JFIF");
    bytes.insert (bytes.end(), 9, 0);
    bytes.insert (bytes.end(), { 0xff, 0xdb });
    appendBigEndian (bytes, 67, 2);
    bytes.insert (bytes.end(), 65, 1);
    bytes.insert (bytes.end(), { 0xff, 0xc4 });
    appendBigEndian (bytes, 5, 2);
    bytes.insert (bytes.end(), 3, 0);
    if (frameMarker != 0)
    {
        bytes.insert (bytes.end(), { 0xff, frameMarker });
        appendBigEndian (bytes, 17, 2);
        bytes.push_back (8);
        appendBigEndian (bytes, height, 2);
        appendBigEndian (bytes, width, 2);
        bytes.insert (bytes.end(), 10, 0);
    }
    return bytes;
}

inline void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

/** A decodable image file, written through JUCE's encoders (".png" or ".jpg" by the extension). */
inline void writeImage (const juce::File& file, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    if (file.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        ASSERT_TRUE (jpeg.writeImageToStream (image, out));
    }
    else
    {
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }
}

inline bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A fresh temporary folder, removed with the fixture. */
struct TempFolder
{
    TempFolder()
        : folder (shaper::test::makeFreshTempFolder ("skin-test"))
    {
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& path) const { return folder.getChildFile (path); }

    juce::File folder;
};

/** Fixture with three empty search roots and the skin state reset before and after. */
class SkinStateTest : public ::testing::Test
{
protected:
    SkinStateTest()
    {
        for (const auto* name : { "builtin", "common", "user" })
            (temp / name).createDirectory();
        setRootsForTesting (juce::Array<juce::File>{ temp / "builtin", temp / "common", temp / "user" });
        resetForTesting();
    }
    ~SkinStateTest() override
    {
        resetForTesting();
        setRootsForTesting (std::nullopt);
    }

    TempFolder temp;
};

} // namespace shaper::ui::skin::test
