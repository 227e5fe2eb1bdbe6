/*
 * Gives the meters their shared geometry: the segment area takes its height from the track length,
 * which bottoms out at zero instead of going negative.
 */
#include "editor/LevelMeter.h"

#include "ui/skin/GlobalColours.h"

#include <algorithm>

namespace shaper::ui
{

float meterTrackLength (int height) noexcept
{
    // Height 100 leaves 88 and a track of 70; height 20 leaves 8 and a track of 0.
    const float inner = (float) std::max (height - 12, 0);
    return inner - std::min (inner, 18.0f);
}

juce::Rectangle<float> meterArea (int width, int height) noexcept
{
    return { 10.0f, 6.0f, (float) std::max (width - 20, 0), meterTrackLength (height) };
}

void paintUnityMark (juce::Graphics& g, int width, float y)
{
    g.setColour (colours::textDim.withAlpha ((juce::uint8) 153));
    g.fillRect (juce::Rectangle<float> (8.0f, y - 0.75f, (float) std::max (width - 20, 0) + 4.0f, 1.5f));
}

} // namespace shaper::ui
