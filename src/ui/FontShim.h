#pragma once

#include <juce_graphics/juce_graphics.h>

namespace shaper::ui
{

// How a typeface's ascent and descent are measured. JUCE 7 knows a single behaviour, so the kind
// is carried through the text code and handed to makeFont, which has nothing to choose from yet.
enum class TypefaceMetricsKind
{
    legacy,
    portable
};

/** The look-and-feel's default metrics kind. */
constexpr TypefaceMetricsKind defaultMetricsKind = TypefaceMetricsKind::portable;

/** A font of the given height and juce::Font style flags on the default sans-serif typeface. */
inline juce::Font makeFont (float height, int styleFlags, TypefaceMetricsKind metrics = defaultMetricsKind)
{
    juce::ignoreUnused (metrics);
    return juce::Font (height, styleFlags);
}

} // namespace shaper::ui
