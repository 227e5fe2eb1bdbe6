/*
 * Draws translucent bands that reach from the top of the scope plot down to each enabled clip
 * stage's level, mirrored from the bottom, while a drag elsewhere is in progress. The first drag
 * event places and shows the component, every further one refreshes the held intensities, and the
 * release starts the fade. updateFade, called per frame, then either repaints on change or lowers
 * alpha until the component hides itself. paint multiplies that alpha by the view's own alpha and
 * the crossfade weights, and reads levels and intensities afresh.
 */
#include "editor/CentreClipBands.h"

#include "processor/ShaperAudioProcessor.h"
#include "scope/ScopeView.h"
#include "ui/skin/GlobalColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace shaper::ui
{
namespace
{
    juce::Colour shifted (juce::Colour c, int red, int green, int blue)
    {
        // Clamping comes before the narrowing cast, since 250 + 15 = 265 would otherwise wrap to
        // 9.
        const auto channel = [] (int v) { return (juce::uint8) std::clamp (v, 0, 255); };
        return juce::Colour (channel (c.getRed() + red), channel (c.getGreen() + green), channel (c.getBlue() + blue));
    }

    float rawValue (const juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        const auto* value = parameters.getRawParameterValue (id);
        // A missing parameter reads as 0, which drawClipBands takes as a switch that is off.
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }
} // namespace

std::pair<float, float> clipBandWeights (float crossfade) noexcept
{
    // At 0 both sides have full weight. At 0.25 the input drops to 0.75 and the output stays at 1;
    // at -1 the output is 0 and the input stays at 1.
    const float c = std::clamp (crossfade, -1.0f, 1.0f);
    return { c > 0.0f ? 1.0f - c : 1.0f, c < 0.0f ? c + 1.0f : 1.0f };
}

void drawClipBands (const juce::AudioProcessorValueTreeState& parameters, std::pair<float, float> intensities,
                    juce::Graphics& g, const scope::kit::ScopeView& view, float bottom, bool mirror, float inputWeight,
                    float outputWeight)
{
    const auto plot = view.getPlotArea();
    if (plot.getHeight() < 4.0f)
        return;

    struct Band
    {
        float y;
        juce::Colour colour;
    };
    std::array<Band, 2> bands{};
    int count = 0;
    const auto add = [&] (const char* on, const char* db, float weight, bool output, juce::Colour colour)
    {
        if (rawValue (parameters, on) <= 0.5f)
            return;
        const float intensity = output ? intensities.second : intensities.first;
        const float alpha = std::clamp (weight * intensity, 0.0f, 1.0f);
        // count grows just for stages that are on, so the loop below must stop at count and not at
        // the array's size.
        bands[(size_t) count++] = { view.decibelsToY (rawValue (parameters, db)), colour.withAlpha (alpha) };
    };
    add ("inClipOn", "inClipDb", inputWeight, false, shifted (colours::clip, -10, 15, 43));
    add ("outClipOn", "outClipDb", outputWeight, true, shifted (colours::clip, 0, 15, -1));
    // The deeper band goes first, so the shallower one lies over it.
    if (count == 2 && bands[1].y > bands[0].y)
        std::swap (bands[0], bands[1]);

    const float middle = plot.getCentreY();
    for (int i = 0; i < count; ++i)
    {
        const auto& band = bands[(size_t) i];
        if (band.colour.getAlpha() == 0)
            continue;
        // A level below the centre line stops there, so the upper band and its mirror image meet
        // at most and don't overlap.
        const float y = std::clamp (band.y, plot.getY(), middle);
        g.setColour (band.colour);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (plot.getX(), plot.getY(), plot.getRight(), y));
        if (mirror)
        {
            // Reflection about the centre: with a plot from 0 to 200 and y = 30, the lower band
            // starts at 170.
            const float mirrored = 2.0f * middle - y;
            if (bottom > mirrored)
                g.fillRect (
                    juce::Rectangle<float>::leftTopRightBottom (plot.getX(), mirrored, plot.getRight(), bottom));
        }
    }
}

CentreClipBands::CentreClipBands (Sources bandSources)
    : sources (std::move (bandSources))
{
    setInterceptsMouseClicks (false, false);
}

CentreClipBands::~CentreClipBands() = default;

void CentreClipBands::paint (juce::Graphics& g)
{
    auto& view = sources.oscilloscope;
    const float fade = alpha;
    if (!view.isVisible() || fade <= 0.0f)
        return;
    const auto [in, out] = clipBandWeights (sources.processor.editorSide().uiProperties().scopeCrossfade);
    const float weight = view.getAlpha() * fade;
    drawClipBands (sources.processor.parameters(), { sources.chromeIntensity (false), sources.chromeIntensity (true) },
                   g, view, view.getPlotArea().getBottom(), true, in * weight, out * weight);
}

void CentreClipBands::mouseDrag (const juce::MouseEvent&)
{
    const float in = sources.chromeIntensity (false);
    const float out = sources.chromeIntensity (true);
    // The gesture begins with the first drag event and not with the press, so a plain click shows
    // nothing. A drag that starts during a fade finds the component still visible and keeps its
    // place.
    if (!gestureActive)
    {
        gestureActive = true;
        if (!isVisible())
        {
            auto& view = sources.oscilloscope;
            // Matching the scope's bounds makes this component's local coordinates equal the
            // view's, which drawClipBands relies on.
            if (auto* parent = getParentComponent(); parent != nullptr && view.getParentComponent() != nullptr)
                setBounds (parent->getLocalArea (view.getParentComponent(), view.getBounds()));
            toBehind (&sources.curveView);
            setVisible (true);
        }
    }
    // While the drag lasts the bands stay at full strength and follow the clip intensities.
    setFollowing (true, in, out);
}

void CentreClipBands::mouseUp (const juce::MouseEvent&)
{
    if (!gestureActive)
        return;
    gestureActive = false;
    setFollowing (false, sources.chromeIntensity (false), sources.chromeIntensity (true));
}

void CentreClipBands::setFollowing (bool follow, float inputIntensity, float outputIntensity)
{
    following = follow;
    // These values just decide when updateFade repaints. With follow false alpha is left as it is,
    // so the fade starts from the current strength.
    heldValues = { inputIntensity, outputIntensity };
    if (follow)
        alpha = 1.0f;
}

void CentreClipBands::updateFade (double dtMs)
{
    if (!isVisible())
        return;
    if (following)
    {
        constexpr float repaintStep = 0.003f;
        // The comparison is with the values of the last repaint, so slow drift adds up: two ticks
        // of 0.002 each trigger one.
        if (std::abs (heldValues[0] - shownValues[0]) > repaintStep ||
            std::abs (heldValues[1] - shownValues[1]) > repaintStep)
        {
            shownValues = heldValues;
            repaint();
        }
        return;
    }
    // A 25 ms frame takes off 0.1, so a full fade needs ten such frames.
    alpha -= (float) (dtMs / 250.0);
    if (alpha <= 0.0f)
    {
        alpha = 0.0f;
        setVisible (false);
    }
    else
        repaint();
}

} // namespace shaper::ui
