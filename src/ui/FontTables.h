#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace shaper::ui
{

/** The line metrics of a TrueType or OpenType font, in its design units: the em square and the
    horizontal header's ascender and descender (the descender below the baseline is negative). */
struct FontLineMetrics
{
    int unitsPerEm = 0;
    int ascender = 0;
    int descender = 0;

    /** The ascender-to-descender span in ems: the height a text renderer fits into a font height. */
    double lineBoxEms() const noexcept { return double (ascender - descender) / double (unitsPerEm); }
};

/** Reads the line metrics from a font file's "head" and "hhea" tables; empty when the bytes are not
    a font with both tables inside them, or its numbers make no line box (a zero em, a span of 0 or
    less). Every read is bounded by the given size. */
std::optional<FontLineMetrics> readFontLineMetrics (const void* data, std::size_t sizeInBytes);

} // namespace shaper::ui
