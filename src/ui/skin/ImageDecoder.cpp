/*
 * Turns PNG and JPEG bytes into JUCE images by calling libpng and libjpeg directly, giving a null
 * image on failure. Both paths compare the size in the header with the expected one before
 * decoding any pixels, decode into a plain buffer, then copy it pixel by pixel into the image. The
 * PNG path uses libpng's simplified API and checks return values. The JPEG path confines libjpeg
 * to decodeJpegRows, where fatal errors jump back to one cleanup point, while the buffer and image
 * belong to its caller.
 */
#include "ui/skin/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

#include <jpeglib.h>

namespace shaper::ui::skin
{
namespace
{
    // A progressive JPEG may hold any number of scans, each a pass over the whole image; real files
    // have a dozen or so.
    constexpr int maxJpegScans = 256;

    // The manager must stay the first member: libjpeg hands back only a pointer to it, which
    // jpegErrorExit casts to the whole struct to reach the jump buffer.
    struct JpegError
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    [[noreturn]] void jpegErrorExit (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegError*> (info->err)->jump, 1);
    }

    // These replace libjpeg's default handlers, which can print to stderr. Warnings are dropped
    // too, so damage that libjpeg can work around does not fail the decode.
    void jpegQuietMessage (j_common_ptr, int) {}
    void jpegQuietOutput (j_common_ptr) {}

    // libjpeg calls this repeatedly while it works, so the 257th scan ends the decode from inside
    // the library through the same jump as any other error.
    void jpegProgress (j_common_ptr info)
    {
        if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
            jpegErrorExit (info);
    }

    // Plain C state only between setjmp and longjmp: a jump must skip no destructor.
    bool decodeJpegRows (const unsigned char* data, std::size_t size, int width, int height, unsigned char* rgb)
    {
        jpeg_decompress_struct info;
        JpegError error;
        jpeg_progress_mgr progress;
        // Zeroed before setjmp, so the cleanup branch can destroy info even if the jump comes
        // while it is still being created.
        std::memset (&info, 0, sizeof (info));
        std::memset (&progress, 0, sizeof (progress));

        info.err = jpeg_std_error (&error.manager);
        error.manager.error_exit = jpegErrorExit;
        error.manager.emit_message = jpegQuietMessage;
        error.manager.output_message = jpegQuietOutput;

        if (setjmp (error.jump) != 0)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        // Set after jpeg_create_decompress, which clears the struct and would wipe an earlier
        // progress pointer.
        progress.progress_monitor = jpegProgress;
        info.progress = &progress;
        jpeg_mem_src (&info, data, static_cast<unsigned long> (size));
        // The caller sized rgb from width and height, so a different image must be turned away
        // before any row is written.
        if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || static_cast<int> (info.image_width) != width ||
            static_cast<int> (info.image_height) != height)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        info.out_color_space = JCS_RGB;
        jpeg_start_decompress (&info);
        if (static_cast<int> (info.output_width) != width || static_cast<int> (info.output_height) != height ||
            info.output_components != 3)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }
        while (info.output_scanline < info.output_height)
        {
            // Each read advances output_scanline, which both places the next row and ends the
            // loop: at width 100, row 2 starts at byte 600.
            JSAMPROW row =
                rgb + static_cast<std::size_t> (info.output_scanline) * static_cast<std::size_t> (width) * 3u;
            jpeg_read_scanlines (&info, &row, 1);
        }
        jpeg_finish_decompress (&info);
        jpeg_destroy_decompress (&info);
        return true;
    }
} // namespace

juce::Image ImageDecoder::decodePng (const void* data, std::size_t size, int expectedWidth, int expectedHeight)
{
    // The simplified API keeps its setjmp inside libpng and reports every error as a zero return.
    png_image png;
    std::memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    if (static_cast<int> (png.width) != expectedWidth || static_cast<int> (png.height) != expectedHeight)
    {
        png_image_free (&png);
        return {};
    }

    // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format: four bytes a
    // pixel here.
    png.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));
    if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    juce::Image image (juce::Image::ARGB, expectedWidth, expectedHeight, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    const auto* source = pixels.data();
    for (int y = 0; y < expectedHeight; ++y)
        for (int x = 0; x < expectedWidth; ++x, source += 4)
        {
            // The buffer holds blue, green, red, alpha with straight alpha, while JUCE's ARGB
            // images store premultiplied colour; without premultiply, translucent edges would draw
            // too bright.
            juce::PixelARGB pixel (source[3], source[2], source[1], source[0]);
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y)) = pixel;
        }
    return image;
}

juce::Image ImageDecoder::decodeJpeg (const void* data, std::size_t size, int expectedWidth, int expectedHeight)
{
    // A negative side would turn into a huge count in the size_t casts below.
    if (expectedWidth <= 0 || expectedHeight <= 0)
        return {};

    // Owned here, outside the function that jumps, so it is released normally when decoding fails.
    std::vector<unsigned char> rgb (static_cast<std::size_t> (expectedWidth) *
                                    static_cast<std::size_t> (expectedHeight) * 3u);
    if (!decodeJpegRows (static_cast<const unsigned char*> (data), size, expectedWidth, expectedHeight, rgb.data()))
        return {};

    juce::Image image (juce::Image::RGB, expectedWidth, expectedHeight, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    const auto* source = rgb.data();
    for (int y = 0; y < expectedHeight; ++y)
        for (int x = 0; x < expectedWidth; ++x, source += 3)
            reinterpret_cast<juce::PixelRGB*> (bitmap.getPixelPointer (x, y))
                ->setARGB (0xff, source[0], source[1], source[2]);
    return image;
}

} // namespace shaper::ui::skin
