/*
 * Captures the displayed spectrum into historyRing while history is on and the overlay is showing,
 * and paints the ring's trails and the ground drawn from the current spectrum.
 */
#include "editor/SpectrumOverlay.h"

#include "scope/SpectrumView.h"

namespace shaper::ui
{

void SpectrumOverlay::resetHistory()
{
    historyRing.reset();
}

void SpectrumOverlay::captureHistory (double elapsedMs)
{
    if (!historyOn || view == nullptr || !isShowing())
        return;
    const auto spectrum = view->getDisplayedSpectrum();
    historyRing.capture (elapsedMs, spectrum.levels, spectrum.count, dbRange, palette());
}

void SpectrumOverlay::paintHistoryGround (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // The ground needs a view but, unlike the trails, does not depend on historyOn.
    if (view == nullptr)
        return;
    const auto spectrum = view->getDisplayedSpectrum();
    SpectrumHistory::paintGround (g, plot, spectrum.levels, spectrum.count, *view, historyGround);
}

void SpectrumOverlay::paintHistory (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (historyOn)
        historyRing.paintTrails (g, plot);
}

} // namespace shaper::ui
