#include "editor/GainMeter.h"

#include "editor/EditorArt.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>

namespace shaper::ui
{

float meterTrackLength (int height) noexcept
{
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

GainMeter::GainMeter()
{
    setInterceptsMouseClicks (false, false);
}

GainMeter::~GainMeter() = default;

void GainMeter::setLevels (const Levels& shown)
{
    current = shown;
    repaint();
}

void GainMeter::setUnityY (float y)
{
    if (y == unityY)
        return;
    unityY = y;
    repaint();
}

void GainMeter::paint (juce::Graphics& g)
{
    const auto area = meterArea (getWidth(), getHeight());
    paintSegmentMeter (g, area, current.back, colours::textDim.withAlpha ((juce::uint8) 56), 1.0f, false);
    paintSegmentMeter (g, area, current.main, colours::textDim.withAlpha ((juce::uint8) 128), 0.86f, false);
    paintSegmentMeter (g, area, current.core, colours::meter, 0.46f, false);
    paintSegmentMeter (g, area, current.clip, colours::clip, 1.0f, true);
    paintUnityMark (g, getWidth(), unityY);
}

} // namespace shaper::ui
