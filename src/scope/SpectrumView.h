#pragma once

#include "scope/RenderClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace scope::kit
{

/** exp (-(e / 1000) / t): the one-pole coefficient of a frame of e ms (clamped to 1..500) for a time
    constant of t seconds (clamped to 0.001..30). The views' ballistics and fades share it. */
double smoothingCoefficient (double elapsedMs, double timeConstantSeconds);

// The colours of a spectrum view. The main curve is filled with a level gradient made from the trace
// colour, so fill and peak are carried for the owner's other drawings but not painted here.
struct SpectrumStyle
{
    juce::uint32 background = 0xff08090c;
    juce::uint32 grid = 0x24ffffff;
    juce::uint32 trace = 0xff4fd1c5;
    juce::uint32 reference = 0x804a90d9;
    juce::uint32 fill = 0x304fd1c5;
    juce::uint32 peak = 0xa0ffffff;
    float lineWidth = 1.5f;
};

// A log-frequency spectrum analyser: keeps the newest transform window of one or two streams, analyses
// it every hop, reduces the bins to one level per pixel column and smooths the columns with attack and
// release ballistics. With two streams the second is the main curve and the first is drawn beneath it as
// a reference. Paced by a render clock, or by its own 30 Hz timer while none is set. Message thread.
class SpectrumView final : public juce::Component
{
public:
    SpectrumView();
    ~SpectrumView() override;

    // Analysis.
    void prepare (double sampleRate, int blockSize);
    /** One block of each stream; b may be null (one stream). Ignored unless prepared and running. */
    void pushSamples (const float* a, const float* b, int count);
    void setRunning (bool shouldRun);
    void setFftOrder (int order);
    void setOverlap (float overlap);
    /** When off, the ballistics advance only on frames that brought a new analysis. */
    void setContinuous (bool shouldSmoothEveryFrame);
    void setRenderClock (RenderClock* clock);

    // Display.
    void setFrequencyRange (float lowHz, float highHz);
    void setDecibelRange (float minDb, float maxDb);
    void setMargins (int decibelLabelWidth, int frequencyLabelHeight, int plotYOffset, int frequencyLabelYOffset,
                     int topMargin);
    void setShowDecibelLabels (bool show);
    void setShowFrequencyLabels (bool show);
    /** dB per octave around 1 kHz, added to the drawn curves only. */
    void setTilt (float decibelsPerOctave);
    void setStyle (const SpectrumStyle& style);

    // Geometry of the plot, valid after the first layout.
    juce::Rectangle<float> getPlotArea() const;
    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float decibelsToY (float db) const;

    /** The smoothed levels drawn as the main curve, in dB, one per column; levels is null when there
        are no columns. */
    struct Levels
    {
        const float* levels = nullptr;
        int count = 0;
    };
    Levels getDisplayedSpectrum() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SpectrumView)
};

} // namespace scope::kit
