/*
 * Paints the four input levels over one another in the same area, raw input first and clipping
 * last, then the unity mark, so each later layer lies on top of the earlier ones.
 */
#include "editor/GainMeter.h"

#include "editor/EditorArt.h"
#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{

void GainMeter::paint (juce::Graphics& g)
{
    const auto area = meterArea (getWidth(), getHeight());
    const auto& shown = levels();
    paintSegmentMeter (g, area, shown.back, colours::textDim.withAlpha ((juce::uint8) 56), 1.0f, false);
    paintSegmentMeter (g, area, shown.main, colours::textDim.withAlpha ((juce::uint8) 128), 0.86f, false);
    paintSegmentMeter (g, area, shown.core, colours::meter, 0.46f, false);
    paintSegmentMeter (g, area, shown.clip, colours::clip, 1.0f, true);
    paintUnityMark (g, getWidth(), getUnityY());
}

} // namespace shaper::ui
