#include "scope/SpectrumView.h"

#include <algorithm>
#include <cmath>

namespace scope::kit
{

double smoothingCoefficient (double elapsedMs, double timeConstantSeconds)
{
    const auto e = std::clamp ((float) elapsedMs, 1.0f, 500.0f);
    const auto t = std::clamp ((float) timeConstantSeconds, 0.001f, 30.0f);
    return std::exp (-((double) e / 1000.0) / (double) t);
}

class SpectrumView::Impl : public juce::Component
{
};

SpectrumView::SpectrumView()
    : impl (std::make_unique<Impl>())
{
}

SpectrumView::~SpectrumView() = default;

void SpectrumView::prepare (double, int) {}
void SpectrumView::pushSamples (const float*, const float*, int) {}
void SpectrumView::setRunning (bool) {}
void SpectrumView::setFftOrder (int) {}
void SpectrumView::setOverlap (float) {}
void SpectrumView::setContinuous (bool) {}
void SpectrumView::setRenderClock (RenderClock*) {}
void SpectrumView::setFrequencyRange (float, float) {}
void SpectrumView::setDecibelRange (float, float) {}
void SpectrumView::setMargins (int, int, int, int, int) {}
void SpectrumView::setShowDecibelLabels (bool) {}
void SpectrumView::setShowFrequencyLabels (bool) {}
void SpectrumView::setTilt (float) {}
void SpectrumView::setStyle (const SpectrumStyle&) {}
juce::Rectangle<float> SpectrumView::getPlotArea() const
{
    return {};
}
float SpectrumView::frequencyToX (float) const
{
    return 0.0f;
}
float SpectrumView::xToFrequency (float) const
{
    return 0.0f;
}
float SpectrumView::decibelsToY (float) const
{
    return 0.0f;
}
SpectrumView::Levels SpectrumView::getDisplayedSpectrum() const
{
    return {};
}

} // namespace scope::kit
