#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui::skin
{

// Decodes PNG and JPEG bytes from outside with the codecs' own error handling. JUCE 7.0.5's
// loaders cannot be given such files: its libpng error callback calls setjmp where it must longjmp
// (juce_PNGLoader.cpp:354-360) and its libjpeg error_exit returns (juce_JPEGLoader.cpp:145-158),
// which libjpeg forbids; either way a corrupt file (a bad CRC, a damaged frame header) crashes the
// process. Any thread; keeps no state.
class ImageDecoder
{
public:
    /** The image (ARGB) when the PNG bytes decode to exactly that size, else a null image. */
    static juce::Image decodePng (const void* data, std::size_t size, int expectedWidth, int expectedHeight);

    /** The image (RGB) when the JPEG bytes decode to exactly that size, else a null image. */
    static juce::Image decodeJpeg (const void* data, std::size_t size, int expectedWidth, int expectedHeight);
};

} // namespace shaper::ui::skin
