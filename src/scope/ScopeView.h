#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace scope::kit
{

class RenderClock;

// An oscilloscope or scrolling scope: one or two signals against time, as a scrolling strip of
// display columns or as one frame captured on a trigger edge or on the signal's detected period.
// It draws the traces itself in software mode (render mode 2) and otherwise through an OpenGL
// canvas child, which it creates while active. Paced by a render clock, or by its own 60 Hz timer
// when none is set. Owned by the editor; message thread only.
class ScopeView final : public juce::Component
{
public:
    // Colours are ARGB words.
    struct Style
    {
        std::uint32_t background = 0xff08090c; // filled in canvas mode
        std::uint32_t centreLine = 0xff2c333c; // software mode
        std::uint32_t trace1 = 0xff2fe6a0;
        std::uint32_t trace2 = 0xffc9944a;
        std::uint32_t extra1 = 0xff3ed6c5; // kept, not drawn
        std::uint32_t extra2 = 0xffd8dce2; // kept, not drawn
        float lineWidth = 1.5f;
    };

    static constexpr int softwareRenderMode = 2;

    ScopeView();
    ~ScopeView() override;

    /** A rate that is not above 0 becomes 44100, a block below 2 becomes 1. Keeps the history. */
    void prepare (double sampleRate, int maxBlock);
    /** count frames of one or two inputs (second null: the first for both); dropped whole while
        unprepared or inactive, with a null first input, a count below 1 or above the prepared block. */
    void pushSamples (const float* first, const float* second, int count);
    void setActive (bool shouldBeActive);
    void setRenderClock (RenderClock* clock);

    /** Finite values are clamped to 2..5000 ms; infinity and NaN are ignored. */
    void setWindowMs (float ms);
    float getWindowMs() const noexcept;
    /** 0 free-running, 1 trigger, 2 cycle, 3 one detected cycle; other values act as 0. */
    void setSpanMode (int mode);
    /** 0 mono, 1 two traces, 2 mid and side, 3 two traces triggered by the first input; others 0. */
    void setChannelMode (int mode);
    void setStyle (const Style& style);
    /** Takes effect at the next activation and the next paint. */
    void setRenderMode (int mode);
    void setGesturesEnabled (bool enabled);
    void setCentreLineVisible (bool visible);
    void setGuideFlag (bool on);

    juce::Rectangle<float> getPlotArea() const noexcept;
    /** The plot y of an amplitude in dB: 0 dB the top, -100 dB and below the vertical centre. */
    float decibelsToY (float dB) const noexcept;

    // Read-back for the editor's tests and the benches.
    bool isActive() const noexcept;
    bool isPrepared() const noexcept;
    double getSampleRate() const noexcept;
    int getMaxBlock() const noexcept;
    bool isSignalPresent() const noexcept;
    int getRenderMode() const noexcept;
    int getSyncMode() const noexcept;
    bool isFollowingPeriod() const noexcept;
    /** The channel mode as it was set, 0 to 3 (values outside 1..3 read 0). */
    int getChannelMode() const noexcept;
    /** What the traces show for it: 0 mono, 1 two traces (modes 1 and 3), 2 mid and side. */
    int getTraceChannels() const noexcept;
    int getTriggerSource() const noexcept;
    bool isCentreLineVisible() const noexcept;
    bool isGuideFlagOn() const noexcept;
    bool areGesturesEnabled() const noexcept;
    /** The canvas's vertical gain, -24..24 dB (software drawing does not apply it). */
    float getGainDb() const noexcept;
    const Style& getStyle() const noexcept;
    /** The window the last tick asked the engine for (one period while one is followed). */
    float getEffectiveWindowMs() const noexcept;
    /** The scroll lag in columns the next paint shifts the strip by. */
    float getScrollLag() const noexcept;
    /** Values waiting in the sample fifo. */
    int getPendingValues() const noexcept;
    /** The canvas child while one exists (canvas mode, active). */
    juce::Component* getCanvas() const noexcept;
    /** One tick as the clock or the own timer would run it. */
    void tickForTesting (double nowMs);

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (ScopeView)
};

} // namespace scope::kit
