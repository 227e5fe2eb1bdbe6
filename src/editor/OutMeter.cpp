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

void OutMeter::paint (juce::Graphics& g)
{
    const auto area = meterArea (getWidth(), getHeight());
    paintSegmentMeter (g, area, mainLevel, colours::textDim.withAlpha ((juce::uint8) 128), 1.0f, false);
    paintSegmentMeter (g, area, coreLevel, colours::meter, 0.56f, false);
    paintSegmentMeter (g, area, clipLevel, colours::clip, 1.0f, true);
    paintUnityMark (g, getWidth(), unityY);
}

} // namespace shaper::ui
