#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace shaper::ui
{

// One small drawing of a curve's outer end and how the OVER slope continues it past the ceiling,
// rebuilt only when its inputs change. Owned by the OVER glyph and its slider; message thread.
struct OverSlopePreview
{
    static constexpr int sampleCount = 25;

    bool valid = false;
    int side = 0; // 0 positive end, 1 negative end
    juce::Rectangle<float> area;
    float amount = -1.0f;
    float knee = -1.0f;
    std::array<float, sampleCount> samples{};
    juce::Rectangle<float> box;
    juce::Point<float> anchor;
    juce::Point<float> ceilingPoint;
    juce::Path curvePath;
    juce::Path slopePath;

    /** The slider's variant: side 0, the sampler's curve (the identity clamped to -1..1 when empty). */
    void build (juce::Rectangle<float> area, int side, float amount, float knee,
                const std::function<float (float)>& sampler);

    /** Builds from sampled values of the given side; sliderSign chooses the slider's sign rule. */
    void buildFromSampler (juce::Rectangle<float> area, int side, float amount, float knee,
                           const std::function<float (float)>& sampler, bool sliderSign);
};

/** Draws the preview; nothing when it is not valid. */
void paintOverSlopePreview (juce::Graphics& g, const OverSlopePreview& preview, juce::Colour curveColour,
                            juce::Colour lineColour, float alpha);

} // namespace shaper::ui
