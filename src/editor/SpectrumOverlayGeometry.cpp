/*
 * Turns frequencies and decibels into plot pixels and back, and decides which control lies under a
 * point. The decibel mappings share dbRange and put 0 dB on the plot's centre line; the frequency
 * mappings defer to the view and fall back to fixed values without one. The hit tests build on
 * both and on cached node values, and isOverControl joins them into the one question the mouse
 * handlers ask before treating a point as free plot.
 */
#include "editor/SpectrumOverlay.h"

#include "scope/SpectrumView.h"

#include <cmath>

namespace shaper::ui
{
namespace
{
    constexpr float nodeHitRadius = 12.0f;
    constexpr float crossoverGrab = 6.0f;
} // namespace

juce::Rectangle<float> SpectrumOverlay::plotArea() const
{
    if (view != nullptr)
        return view->getPlotArea();
    return getLocalBounds().toFloat();
}

float SpectrumOverlay::pixelsPerDb() const
{
    return plotArea().getHeight() / (2.0f * dbRange);
}

// With a plot 300 px high and dbRange at 15, one decibel is 10 px, so +6 dB lands 60 px above the
// centre. The clamp holds nodes beyond the range on the plot's edge; yToDb has no clamp, so the
// two are inverses just within the range.
float SpectrumOverlay::dbToY (float db) const
{
    const auto plot = plotArea();
    const float y = plot.getCentreY() - pixelsPerDb() * db;
    return juce::jlimit (plot.getY(), plot.getBottom(), y);
}

float SpectrumOverlay::yToDb (float y) const
{
    const auto plot = plotArea();
    return (plot.getCentreY() - y) / pixelsPerDb();
}

void SpectrumOverlay::setDbRange (float range)
{
    const float next = juce::jlimit (3.0f, 30.0f, range);
    if (next == dbRange)
        return;
    dbRange = next;
    // The analyser under the overlay scales with it: a range of 30 dB shows it from -72 dB.
    if (view != nullptr)
        view->setDecibelRange (next / 30.0f * -72.0f, 0.0f);
    bandCurveCacheValid = false;
    repaint();
}

float SpectrumOverlay::frequencyToX (float hz) const
{
    return view != nullptr ? view->frequencyToX (hz) : plotArea().getX();
}

float SpectrumOverlay::xToFrequency (float x) const
{
    return view != nullptr ? view->xToFrequency (x) : 1000.0f;
}

float SpectrumOverlay::frequencyToUnit (float hz) const
{
    const auto plot = plotArea();
    if (view == nullptr || plot.getWidth() <= 0.0f)
        return 0.0f;
    return (view->frequencyToX (hz) - plot.getX()) / plot.getWidth();
}

// The outer 15 % on either side is split at 0 dB. In a plot 1000 px wide, a point 100 px in gives
// u = 0.1 and returns 1 above the centre line, 4 on or below it. addNodeAt uses the result as a
// node type.
int SpectrumOverlay::edgeZone (juce::Point<float> p) const
{
    const auto plot = plotArea();
    if (plot.getWidth() <= 0.0f)
        return 0;
    const float u = (p.x - plot.getX()) / plot.getWidth();
    const bool above = yToDb (p.y) > 0.0f;
    if (u < 0.15f)
        return above ? 1 : 4;
    if (u > 0.85f)
        return above ? 2 : 3;
    return 0;
}

juce::Rectangle<float> SpectrumOverlay::nodeDotRect (Target t, int node) const
{
    const float x = frequencyToX (nodeFields.cachedFreq (t, node));
    const float y = dbToY (nodeFields.cachedGain (t, node));
    return { x - 8.0f, y - 8.0f, 16.0f, 16.0f };
}

// Picks the nearest enabled node whose centre is less than 12 px away, or -1. The strict
// comparison lets the lower index win when two nodes are equally near.
int SpectrumOverlay::nodeAt (juce::Point<float> p) const
{
    int found = -1;
    float nearest = nodeHitRadius;
    for (int node = 0; node < nodeCount(); ++node)
    {
        if (!nodeFields.nodeEnabled (target, node))
            continue;
        const float distance = nodeDotRect (target, node).getCentre().getDistanceFrom (p);
        if (distance < nearest)
        {
            nearest = distance;
            found = node;
        }
    }
    return found;
}

juce::Rectangle<float> SpectrumOverlay::expandButtonRect() const
{
    if (view == nullptr)
        return {};
    const auto plot = plotArea();
    return { plot.getRight() - 48.0f, plot.getY() + 3.0f, 14.0f, 14.0f };
}

juce::Rectangle<float> SpectrumOverlay::sideChipRect (bool pre) const
{
    // An empty rectangle contains no point, so the hit tests need no check of their own for absent
    // chips.
    if (view == nullptr || !isStageTarget())
        return {};
    const auto plot = plotArea();
    if (pre)
        return { plot.getRight() - 128.0f, plot.getY() + 3.0f, 34.0f, 14.0f };
    return { plot.getRight() - 94.0f, plot.getY() + 3.0f, 40.0f, 14.0f };
}

juce::Rectangle<float> SpectrumOverlay::bandHandleRect (int band) const
{
    return { bandCentreX (band) - 13.0f, bandHandleY (band) - 7.0f, 26.0f, 14.0f };
}

bool SpectrumOverlay::isOverControl (juce::Point<float> p) const
{
    // Without a processor or view nothing counts as free plot, which keeps addNodeAt and the
    // pending click from acting.
    if (processor == nullptr || view == nullptr)
        return true;
    if (expandButtonRect().contains (p) || sideChipRect (true).contains (p) || sideChipRect (false).contains (p))
        return true;
    if (nodeAt (p) >= 0)
        return true;
    if (!isStageTarget())
        return false;

    const int bands = columnBands.bandCount();
    if (bands > 1)
    {
        for (int band = 0; band < bands; ++band)
            if (bandChipRect (band, 1).contains (p) || bandChipRect (band, 2).contains (p) ||
                bandHandleRect (band).contains (p))
                return true;
        for (int divider = 0; divider < bands - 1; ++divider)
            if (dividerHandleRect (divider).contains (p))
                return true;
    }
    if (hover.on && bands < maxBands && addBandPlusRect().contains (p) && !nearCrossover (hover.x))
        return true;
    if (bands > 1)
        for (int divider = 0; divider < bands - 1; ++divider)
            if (std::abs (p.x - frequencyToX (columnBands.crossoverFreq (divider))) < crossoverGrab)
                return true;
    return false;
}

} // namespace shaper::ui
