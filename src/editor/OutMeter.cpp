/*
 * Paints the three level bars over one another in one shared area, clip last so that it stays
 * visible on top, and then the unity mark.
 */
#include "editor/OutMeter.h"

#include "editor/EditorArt.h"
#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{

void OutMeter::paint (juce::Graphics& g)
{
    const auto area = meterArea (getWidth(), getHeight());
    const auto& shown = levels();
    paintSegmentMeter (g, area, shown.main, colours::textDim.withAlpha ((juce::uint8) 128), 1.0f, false);
    paintSegmentMeter (g, area, shown.core, colours::meter, 0.56f, false);
    paintSegmentMeter (g, area, shown.clip, colours::clip, 1.0f, true);
    paintUnityMark (g, getWidth(), getUnityY());
}

} // namespace shaper::ui
