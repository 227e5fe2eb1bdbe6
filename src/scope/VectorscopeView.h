#pragma once

#include "scope/RenderClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace scope::kit
{

// A stereo vectorscope drawn in software: each left/right pair becomes a point turned by 45 degrees
// (mid up, side across), successive points are joined by a soft beam into an intensity grid that fades
// with the decay time, and the grid is shown through a phosphor-like colour table. An optional second
// stream is drawn in its own colour and added on top. Paced by a render clock, or by its own 60 Hz timer
// while none is set. Message thread.
class VectorscopeView final : public juce::Component
{
public:
    struct Style
    {
        juce::uint32 background = 0xff08090c;
        juce::uint32 grid = 0x30ffffff;
        juce::uint32 traceA = 0xff2fe6a0;
        juce::uint32 traceB = 0xffe6a02f;
        float lineWidth = 1.5f; // kept with the style; the beam width is set on its own
    };

    VectorscopeView();
    ~VectorscopeView() override;

    void prepare (double sampleRate, int maxBlock);
    /** Stream 0 (main) or 1 (second); right may be null (the left samples feed both sides). */
    void pushSamples (int stream, const float* left, const float* right, int count);
    void pushSamples (const float* left, const float* right, int count);
    void setActive (bool shouldBeActive);
    void setRenderClock (RenderClock* clock);

    void setStyle (const Style& style);
    void setDecay (float seconds);
    void setBrightness (float brightness);
    void setContrast (float contrast);
    /** The nearest odd width from 1 to 21 pixels; unusable values give 3. */
    void setBeamWidth (float pixels);
    /** With the brush on, wide beams keep the centre intensity of the 3-pixel beam. */
    void setBrush (bool brush);
    void setSecondStream (bool enabled);
    bool hasSecondStream() const;

    // Seams for tests: the settings as clamped, the plot square, and one stream's intensity cells
    // (row-major, gridSize x gridSize; null while not allocated).
    struct Settings
    {
        float decaySeconds = 0.0f;
        float brightness = 0.0f;
        float contrast = 0.0f;
        int beamWidth = 0;
        bool brush = false;
    };
    Settings settingsForTesting() const;
    juce::Rectangle<float> plotSquareForTesting() const;
    int gridSizeForTesting() const;
    const float* gridForTesting (int stream) const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (VectorscopeView)
};

} // namespace scope::kit
