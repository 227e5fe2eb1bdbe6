#include "editor/OutMeter.h"

#include "editor/EditorArt.h"
#include "editor/GainMeter.h"
#include "ui/skin/GlobalColours.h"

namespace shaper::ui
{

OutMeter::OutMeter()
{
    setInterceptsMouseClicks (false, false);
}

OutMeter::~OutMeter() = default;

void OutMeter::setLevels (const Levels& shown)
{
    current = shown;
    repaint();
}

void OutMeter::setUnityY (float y)
{
    if (y == unityY)
        return;
    unityY = y;
    repaint();
}

void OutMeter::paint (juce::Graphics& g)
{
    const auto area = meterArea (getWidth(), getHeight());
    paintSegmentMeter (g, area, current.main, colours::textDim.withAlpha ((juce::uint8) 128), 1.0f, false);
    paintSegmentMeter (g, area, current.core, colours::meter, 0.56f, false);
    paintSegmentMeter (g, area, current.clip, colours::clip, 1.0f, true);
    paintUnityMark (g, getWidth(), unityY);
}

} // namespace shaper::ui
