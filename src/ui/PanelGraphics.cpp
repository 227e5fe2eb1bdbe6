/*
 * Computes and draws two small explanatory graphs. The glide graph evaluates glideWave at the
 * current phase, bends a curve by that value in the upper part and plots the whole period with a
 * play line below. The dynamics graph has two steps: dynamicsTraces simulates a detector on a
 * fixed number of points, and drawDynamicsTrace plots the result, so the traces can be kept
 * between paints. Nothing here holds state between calls.
 */
#include "ui/PanelGraphics.h"

#include <algorithm>
#include <cmath>

namespace shaper::ui
{
namespace
{
    // The odd count puts a point exactly at x = 0, where i = 24, so the dot drawn there lies on a
    // vertex of the curve.
    constexpr int bendPoints = 49;
    constexpr int wavePoints = 97;
    constexpr float upperShare = 0.62f;
    constexpr float lowerStart = 0.68f;

    // Maps -1..1 on both axes onto the rectangle, with y turned over because screen y grows
    // downwards: (-1, -1) is the bottom left corner and (1, 1) the top right.
    juce::Point<float> mapped (juce::Rectangle<float> area, float x, float y) noexcept
    {
        return { area.getX() + (x + 1.0f) * 0.5f * area.getWidth(),
                 area.getBottom() - (y + 1.0f) * 0.5f * area.getHeight() };
    }

    // y = x + (1 - x^2) a / 2: how far the glide has carried a step at the amount a.
    juce::Path bendCurve (juce::Rectangle<float> area, float amount)
    {
        juce::Path path;
        for (int i = 0; i < bendPoints; ++i)
        {
            const float x = -1.0f + 2.0f * (float) i / (float) (bendPoints - 1);
            // For amounts within -1..1 the curve rises steadily from (-1, -1) to (1, 1), so the
            // clamp matters only for rounding or a larger amount.
            const float y = std::clamp (x + (1.0f - x * x) * 0.5f * amount, -1.0f, 1.0f);
            const auto at = mapped (area, x, y);
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        return path;
    }

    template <typename Wave>
    juce::Path wavePath (juce::Rectangle<float> area, Wave wave)
    {
        juce::Path path;
        // A wave of +-1 covers 90% of the height, which leaves 5% free above and below for the
        // stroke.
        const float amplitude = 0.45f * area.getHeight();
        for (int i = 0; i < wavePoints; ++i)
        {
            const double phase = (double) i / (double) (wavePoints - 1);
            const juce::Point<float> at (area.getX() + (float) phase * area.getWidth(),
                                         area.getCentreY() - amplitude * wave (phase));
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        return path;
    }

    juce::Path tracePath (juce::Rectangle<float> area, const std::vector<float>& values)
    {
        juce::Path path;
        const float last = (float) (values.size() - 1);
        for (size_t i = 0; i < values.size(); ++i)
        {
            const juce::Point<float> at (area.getX() + (float) i / last * area.getWidth(),
                                         area.getBottom() - values[i] * area.getHeight());
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        return path;
    }

    // The cast selects the JUCE overload that takes 0 to 255; the float overload expects a share
    // of 1 instead.
    juce::Colour withAlpha255 (juce::Colour colour, int alpha) noexcept
    {
        return colour.withAlpha ((std::uint8_t) alpha);
    }
} // namespace

float glideWave (double phase) noexcept
{
    const double q = phase - std::floor (phase);
    // The factor tanh(1.5) + 1, about 1.905, makes the halves meet. The wave starts at 1 - 1.905 =
    // -0.905, and after half a period e is 1.905 * exp(-3) = 0.095, so it arrives at +0.905, where
    // the falling half begins.
    const double e = std::exp (-6.0 * std::fmod (q, 0.5)) * (std::tanh (1.5) + 1.0);
    return (float) (q < 0.5 ? 1.0 - e : e - 1.0);
}

void drawGlideResponse (juce::Graphics& g, juce::Rectangle<float> area, double phase, juce::Colour colour,
                        juce::Colour guideColour)
{
    const juce::Rectangle<float> upper (area.getX(), area.getY(), area.getWidth(), upperShare * area.getHeight());
    const juce::Rectangle<float> lower (area.getX(), area.getY() + lowerStart * area.getHeight(), area.getWidth(),
                                        (1.0f - lowerStart) * area.getHeight());

    g.setColour (withAlpha255 (guideColour, 38));
    g.strokePath (bendCurve (upper, 0.0f), juce::PathStrokeType (1.0f));
    g.setColour (withAlpha255 (guideColour, 51));
    g.strokePath (bendCurve (upper, 1.0f), juce::PathStrokeType (1.0f));
    g.strokePath (bendCurve (upper, -1.0f), juce::PathStrokeType (1.0f));

    const float amount = glideWave (phase);
    g.setColour (colour);
    g.strokePath (bendCurve (upper, amount), juce::PathStrokeType (2.0f));
    // At x = 0 the bend formula leaves only a / 2, so the dot rides on the curve.
    const auto middle = mapped (upper, 0.0f, std::clamp (0.5f * amount, -1.0f, 1.0f));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (middle));

    g.setColour (withAlpha255 (guideColour, 89));
    g.strokePath (wavePath (lower, [] (double p) { return p < 0.5 ? 1.0f : -1.0f; }), juce::PathStrokeType (1.0f));
    g.setColour (withAlpha255 (colour, 230));
    g.strokePath (wavePath (lower, [] (double p) { return glideWave (p); }), juce::PathStrokeType (1.6f));

    const float playX = lower.getX() + (float) (phase - std::floor (phase)) * lower.getWidth();
    g.setColour (withAlpha255 (guideColour, 140));
    g.drawLine (playX, lower.getY(), playX, lower.getBottom(), 1.0f);
}

DynamicsTraces dynamicsTraces (double attackMs, double releaseMs)
{
    const double a = std::max (attackMs, 0.0);
    const double r = std::max (releaseMs, 0.0);
    DynamicsTraces traces;
    // Long enough to show both slopes: an attack of 10 ms and a release of 100 ms give max(800,
    // 105) = 800 ms.
    traces.windowMs = std::clamp (std::max (8.0 * r, 10.5 * a), 20.0, 8000.0);
    const double last = (double) (DynamicsTraces::points - 1);
    // Decay per point. With that 800 ms window a point lasts 800 / 159 = 5.03 ms, so attackK is
    // exp(-0.503) = 0.60 and releaseK is exp(-0.0503) = 0.95. A time of 0 gives a factor of 0,
    // which also avoids the division.
    const double attackK = a > 0.0 ? std::exp (-traces.windowMs / last / a) : 0.0;
    const double releaseK = r > 0.0 ? std::exp (-traces.windowMs / last / r) : 0.0;

    traces.input.resize ((size_t) DynamicsTraces::points);
    traces.envelope.resize ((size_t) DynamicsTraces::points);
    double envelope = 0.15;
    for (int i = 0; i < DynamicsTraces::points; ++i)
    {
        const double t = (double) i / last;
        // The step is high for points 20 to 79 of the 160.
        const double input = t >= 0.12 && t < 0.5 ? 0.85 : 0.15;
        if (envelope < input && a > 0.0)
            envelope = (envelope - input) * attackK + input;
        else
            envelope = std::max (envelope * releaseK, input);
        traces.input[(size_t) i] = (float) input;
        traces.envelope[(size_t) i] = (float) envelope;
    }
    return traces;
}

void drawDynamicsTrace (juce::Graphics& g, juce::Rectangle<float> area, const DynamicsTraces& traces,
                        juce::Colour inputColour, juce::Colour outputColour, juce::Colour guideColour)
{
    // Two points are the least tracePath can take, since it divides by the size minus one.
    if (traces.input.size() != traces.envelope.size() || traces.input.size() < 2)
        return;
    g.setColour (withAlpha255 (guideColour, 46));
    g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getBottom(), 1.0f);
    g.setColour (withAlpha255 (inputColour, 140));
    g.strokePath (tracePath (area, traces.input), juce::PathStrokeType (1.0f));
    g.setColour (withAlpha255 (outputColour, 230));
    g.strokePath (tracePath (area, traces.envelope), juce::PathStrokeType (1.6f));
}

} // namespace shaper::ui
