/*
 * Builds and paints a small picture of a curve's end and the slope that continues it. The sampler
 * is read at 25 points on every build, and the geometry is recomputed only if those samples or
 * another input changed. All paths hang on one anchor, the curve's end point: the curve runs into
 * it from the inside and the slope leaves it outwards. Painting uses the stored geometry alone, so
 * a build has to come first.
 */
#include "editor/OverSlopePreview.h"

#include "editor/DrawingRoutines.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The preview shows the outer 35 % of the curve, then 65 % of the input range past its end.
    constexpr float shownCurve = 0.35f;
    constexpr float shownSlope = 0.65f;
    // Height of the box relative to its width.
    constexpr float boxAspect = 1.2f;
    constexpr float anchorHeight = 0.48f;
    constexpr float signEpsilon = 1e-6f;
    // At or below this knee length the slope is drawn straight, which also avoids dividing by a
    // knee of 0.
    constexpr float straightKnee = 1e-4f;
    constexpr int slopePoints = 20;
    constexpr float sampleSpacing = shownCurve / 24.0f;

    float clampUnit (float v)
    {
        return std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f);
    }
} // namespace

void OverSlopePreview::build (juce::Rectangle<float> newArea, int, float newAmount, float newKnee,
                              const std::function<float (float)>& sampler)
{
    buildFromSampler (newArea, 0, newAmount, newKnee, sampler, true);
}

void OverSlopePreview::buildFromSampler (juce::Rectangle<float> newArea, int newSide, float newAmount, float newKnee,
                                         const std::function<float (float)>& sampler, bool sliderSign)
{
    // Direction pointing outwards from the curve: right for side 0, left for side 1.
    const float c = newSide == 0 ? 1.0f : -1.0f;
    std::array<float, sampleCount> newSamples{};
    for (int i = 0; i < sampleCount; ++i)
    {
        // Runs from the inside outwards: on side 0 the first sample is at 0.65 and the last
        // exactly at 1.
        const float x = (1.0f - (1.0f - static_cast<float> (i) / 24.0f) * shownCurve) * c;
        newSamples[static_cast<size_t> (i)] = sampler ? sampler (x) : std::clamp (x, -1.0f, 1.0f);
    }
    newAmount = clampUnit (newAmount);
    newKnee = clampUnit (newKnee);

    // The samples are part of the comparison because a sampler can give new values while the other
    // inputs stay the same.
    if (valid && newArea == area && newSide == side && newAmount == amount && newKnee == knee && newSamples == samples)
        return;

    valid = true;
    area = newArea;
    side = newSide;
    amount = newAmount;
    knee = newKnee;
    samples = newSamples;

    const float w = area.getWidth(), h = area.getHeight();
    // One unit of input or output takes this many pixels. An area of 60 by 60 gives 50, so the box
    // is 50 wide and 60 high, centred.
    const float size = std::max (std::min (h / boxAspect, w), 1.0f);
    box = { area.getX() + w / 2 - size / 2, area.getY() + h / 2 - boxAspect * size / 2, size, boxAspect * size };

    const float m = samples[sampleCount - 1];
    // The slope goes away from zero, following the sign of the curve's end value; a value near
    // zero falls back to the side's direction. The slider's rule takes near zero as positive.
    float s = m > signEpsilon ? 1.0f : (m < -signEpsilon ? -1.0f : c);
    if (sliderSign)
        s = m < -signEpsilon ? -1.0f : 1.0f;

    // Placed low for a rising slope and high for a falling one, which leaves the larger part of
    // the box for the continuation.
    anchor = { c > 0 ? box.getX() + shownCurve * size : box.getRight() - shownCurve * size,
               s > 0 ? box.getBottom() - anchorHeight * size : box.getY() + anchorHeight * size };

    curvePath.clear();
    for (int i = 0; i < sampleCount; ++i)
    {
        const juce::Point<float> p (anchor.x - shownCurve * c * size * (1.0f - static_cast<float> (i) / 24.0f),
                                    anchor.y - (samples[static_cast<size_t> (i)] - m) * size);
        if (i == 0)
            curvePath.startNewSubPath (p);
        else
            curvePath.lineTo (p);
    }

    // The curve's outward slope at its end, from the last two samples.
    const float endSlope = (m - samples[sampleCount - 2]) / sampleSpacing;
    const float target = s * amount;
    const float k = knee * shownSlope;
    slopePath.clear();
    slopePath.startNewSubPath (anchor);
    if (k <= straightKnee)
        slopePath.lineTo (anchor.x + c * shownSlope * size, anchor.y - target * shownSlope * size);
    else
        for (int j = 1; j <= slopePoints; ++j)
        {
            const float d = static_cast<float> (j) * shownSlope / static_cast<float> (slopePoints);
            // Inside the knee a parabola turns the slope evenly from endSlope to target. At d = k
            // both branches give k * (endSlope + target) / 2, so the line joins without a step:
            // slopes 1 and 0 with k 0.65 meet at 0.325.
            const float y = d < k ? d * endSlope + (target - endSlope) * d * d / (2.0f * k)
                                  : k * endSlope + (target - endSlope) * k / 2.0f + (d - k) * target;
            slopePath.lineTo (anchor.x + c * d * size, anchor.y - y * size);
        }

    // Height of full scale relative to the end value: a curve ending at 0.8 puts the ceiling 0.2
    // of a unit above the anchor.
    ceilingPoint = { anchor.x, anchor.y - (c - m) * size };
}

void paintOverSlopePreview (juce::Graphics& g, const OverSlopePreview& preview, juce::Colour curveColour,
                            juce::Colour lineColour, float alpha)
{
    if (!preview.valid)
        return;
    // The clip keeps a steep slope inside the box, and the saved state undoes it for whatever is
    // painted next.
    juce::Graphics::ScopedSaveState saved (g);
    const auto& box = preview.box;
    juce::Path clip;
    clip.addRectangle (box);
    g.reduceClipRegion (clip);
    const auto outer = preview.side == 0 ? box.withLeft (preview.anchor.x) : box.withRight (preview.anchor.x);
    g.setColour (withAlphaRounded (lineColour, alpha * 0.1f));
    g.fillRect (outer);
    g.setColour (withAlphaRounded (lineColour, alpha * 0.55f));
    g.fillRect (juce::Rectangle<float> (preview.anchor.x - 0.5f, box.getY(), 1.0f, box.getHeight()));
    g.fillRect (juce::Rectangle<float> (box.getX(), preview.ceilingPoint.y - 0.5f, box.getWidth(), 1.0f));
    const auto stroke = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    g.setColour (withAlphaRounded (curveColour, alpha * 0.55f));
    g.strokePath (preview.curvePath, stroke (1.25f));
    g.setColour (withAlphaRounded (curveColour, alpha));
    g.strokePath (preview.slopePath, stroke (1.75f));
    g.setColour (curveColour);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (preview.anchor));
}

} // namespace shaper::ui
