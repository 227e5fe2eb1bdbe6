#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace shaper::ui::skin
{

/** What a header probe found: the size on success, else the reason for refusing. */
struct ImageProbe
{
    bool ok = false;
    int width = 0;
    int height = 0;
    juce::String reason;
};

inline constexpr std::int64_t maxImageFileBytes = 33'554'432;
inline constexpr int maxImageSide = 4096;

/** Reads only the signature and the chunk or marker headers of a PNG or JPEG file and refuses
    files that are too large, too big in pixels, animated or malformed. Never blocks on a FIFO.
    Message thread (any thread: it keeps no state). */
ImageProbe probeImageHeader (const juce::File& file);

/** The same probe over bytes already in memory. */
ImageProbe probeImageBytes (const void* data, std::size_t size);

} // namespace shaper::ui::skin
