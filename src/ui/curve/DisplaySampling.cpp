/*
 * Cross-fades the curve from its previous shape to the current one and tells what is shown at a
 * given position. updateTransition compares revisions, starts or restarts the fade and sets its
 * progress; blendTransition applies that progress to a model value, and the displayed values add
 * the display mix on top. The fade's start samples carry their own start and span, so they can
 * still be read after the view's sample range has changed. updateTransition has to run while
 * sampleValues and shownValues still hold the previous curve.
 */
#include "ui/CurveEditor.h"

#include "curve/CurveModel.h"
#include "curve/DisplayMapping.h"

#include <cmath>

// The curve as the editor shows it: cross-faded from its previous shape after a change, blended
// toward the identity by the display mix, and nodes at their displayed positions.

namespace shaper::ui
{

namespace
{
    // Linear interpolation of evenly spaced samples over [start, start + span]; false outside.
    bool sampleAt (const std::vector<float>& samples, float start, float span, float x, float& value) noexcept
    {
        const int n = (int) samples.size();
        if (n < 2 || span <= 0.0f)
            return false;
        // Position counted in samples: with 5 samples over -1 to 1, x = 0.25 gives 2.5, halfway
        // between samples 2 and 3.
        const float a = (x - start) / span * (float) (n - 1);
        // Written as a negated range test so that NaN fails it too.
        if (!(a >= 0.0f && a <= (float) (n - 1)))
            return false;
        // At the right end a equals n - 1; the cap makes i the last but one sample with f = 1, so
        // i + 1 stays inside the vector.
        const int i = juce::jmin ((int) std::floor (a), n - 2);
        const float f = a - (float) i;
        value = samples[(size_t) i] + (samples[(size_t) i + 1] - samples[(size_t) i]) * f;
        return true;
    }
} // namespace

void CurveEditor::updateTransition()
{
    const double t = nowTransitionSeconds();

    if (curveRevision && model != nullptr)
    {
        // A length still 0 after the call starts no fade.
        float length = 0.0f;
        const unsigned rev = curveRevision (model, length);
        // The first revision seen is only remembered, since there is no earlier shape to fade
        // from.
        if (!transition.revisionKnown)
        {
            transition.revisionKnown = true;
            transition.lastRevision = rev;
        }
        else if (rev != transition.lastRevision)
        {
            transition.lastRevision = rev;
            if (length > 0.0f && shownValues.size() >= 2 && sampleSpan > 0.0f)
            {
                // The change is dated back by half a frame at most, so the first faded frame moves.
                const double start = transition.lastUpdateSeconds < 0.0
                                         ? t
                                         : t - juce::jmin (1.0 / 120.0, (t - transition.lastUpdateSeconds) * 0.5);
                // The running fade can be carried on only if its samples lie on the same grid as
                // sampleValues, because the two are mixed index by index.
                const bool continues = transition.active && transition.startSamples.size() == sampleValues.size() &&
                                       transition.startSamplesX == sampleStart &&
                                       transition.startSamplesSpan == sampleSpan;
                if (continues)
                {
                    // Restart from what was on screen: each start value as far toward the
                    // previous target as the running fade had got at the new start.
                    const float progress = (float) juce::jlimit (
                        0.0, 1.0,
                        (start - transition.startSeconds) / (double) juce::jmax (transition.lengthSeconds, 0.0001f));
                    // A start value of 0 heading for 1 at progress 0.4 becomes 0.4, which is what
                    // the fade showed at that moment.
                    for (size_t i = 0; i < transition.startSamples.size(); ++i)
                        transition.startSamples[i] += (sampleValues[i] - transition.startSamples[i]) * progress;
                }
                else
                {
                    // No fade on this grid to carry on, so the values last shown become the start,
                    // stored with the range they were sampled over.
                    transition.startSamples = shownValues;
                    transition.startSamplesX = sampleStart;
                    transition.startSamplesSpan = sampleSpan;
                }
                transition.startSeconds = start;
                transition.lengthSeconds = length;
                transition.active = true;
            }
        }
    }

    if (transition.active)
    {
        transition.progress = (float) juce::jlimit (
            0.0, 1.0, (t - transition.startSeconds) / (double) juce::jmax (transition.lengthSeconds, 0.0001f));
        // A finished fade switches itself off and blendTransition passes values through again; an
        // unfinished one asks for another tick, without which it would stand still.
        if (transition.progress >= 1.0f)
            transition.active = false;
        else
            ensureTicking();
    }

    transition.lastUpdateSeconds = t;
}

// Outside the range of the start samples there is nothing to fade from, so y is returned as it is.
float CurveEditor::blendTransition (float x, float y) const noexcept
{
    if (!transition.active)
        return y;
    float from = 0.0f;
    if (!sampleAt (transition.startSamples, transition.startSamplesX, transition.startSamplesSpan, x, from))
        return y;
    return from + (y - from) * transition.progress;
}

// Without a model the curve is the identity, y = x.
float CurveEditor::displayedCurveAt (float x) const
{
    return blendTransition (x, model != nullptr ? model->evaluate (x) : x);
}

// u runs from 0 to 1 across the curve: 0.75 is x = 0.5. If the curve gives 0.9 there, a display
// mix of 0.5 returns 0.7.
float CurveEditor::displayedValueAt (float u) const
{
    if (model == nullptr)
        return 0.0f;
    const float x = juce::jlimit (0.0f, 1.0f, u) * 2.0f - 1.0f;
    const float v = displayedCurveAt (x);
    return juce::jlimit (-1.0f, 1.0f, (v - x) * displayMix + x);
}

juce::Point<float> CurveEditor::displayedPointAt (float x)
{
    const int n = (int) samplePoints.size();
    // The stored points are interpolated where they cover x; elsewhere, or with fewer than two of
    // them, the point is worked out from the curve.
    if (n >= 2 && sampleSpan > 0.0f)
    {
        const float a = (x - sampleStart) / sampleSpan * (float) (n - 1);
        if (a >= 0.0f && a <= (float) (n - 1))
        {
            const int i = juce::jmin ((int) std::floor (a), n - 2);
            const float f = a - (float) i;
            const auto p = samplePoints[(size_t) i];
            const auto q = samplePoints[(size_t) i + 1];
            return p + (q - p) * f;
        }
    }
    return curveToScreen (x, (displayedCurveAt (x) - x) * displayMix + x);
}

// A bad index returns the screen position of the curve's origin and not an error, so a caller that
// must tell the two apart has to check the index first.
juce::Point<float> CurveEditor::nodeDisplayPoint (int node)
{
    if (model == nullptr || node < 0 || node >= (int) model->nodes.size())
        return curveToScreen (0.0f, 0.0f);
    const auto p = model::nodeDisplayPosition (*model, node);
    return curveToScreen (p.x, p.y);
}

float CurveEditor::displayedNodeX (int node) const
{
    if (model == nullptr || node < 0 || node >= (int) model->nodes.size())
        return 0.0f;
    return model::nodeDisplayPosition (*model, node).x;
}

// Reuses a disc already present in nodeShapes and registers the builtin shapes only if there is
// none. A negative shapeId means the lookup has not been done.
void CurveEditor::ensureNodeShape()
{
    if (shapeId >= 0)
        return;
    for (std::uint16_t i = 0; i < (std::uint16_t) nodeShapes.count; ++i)
        if (const auto* shape = nodeShapes.at (i);
            shape != nullptr && shape->id != nullptr && std::strcmp (shape->id, nodekit::discShapeId) == 0)
        {
            shapeId = (std::int16_t) i;
            return;
        }
    shapeId = nodekit::registerBuiltinShapes (nodeShapes).disc;
}

void CurveEditor::setDisplayMix (float mix)
{
    // NaN would pass through the limit below and be stored.
    if (!std::isfinite (mix))
        return;
    mix = juce::jlimit (0.0f, 1.0f, mix);
    // Compared with the stored mix, not the last one asked for, so many tiny changes still add up
    // to an update.
    if (std::abs (mix - displayMix) <= 0.0009f)
        return;
    displayMix = mix;
    repaint();
}

} // namespace shaper::ui
