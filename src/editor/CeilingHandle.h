#pragma once

#include "ui/HoverComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace shaper::ui
{

// A clip stage's ceiling over its meter: a line at the ceiling's level on the -24..0 dB track that
// a drag moves (switching the clip stage on), a click in the middle switches the stage on or off
// and a double click resets to 0 dB; beside the line the ceiling and the current clipping. It takes
// the pointer only near its line, so the meter and slider below stay reachable. The editor binds
// the parameter tree and the live ceiling value after construction; the frame tick shows whether
// the stage is on and how far it clips (showStage). Owned by the editor; message thread.
class CeilingHandle final : public HoverComponent
{
public:
    CeilingHandle (const juce::String& onParameterId, const juce::String& levelParameterId, const char* tooltipKey);
    ~CeilingHandle() override;

    /** Binds the tree and the ceiling's live value (in dB); null leaves the handle unbound. */
    void bind (juce::AudioProcessorValueTreeState* tree, const std::atomic<float>* live) noexcept;

    /** The ceiling's y on the track (0 dB at 6, -24 dB at 6 + the track length). */
    float handleY() const;
    juce::Rectangle<float> trackBounds() const;
    /** Writes the ceiling from a y as a drag does, without a gesture, and repaints. */
    void setLevelFromY (float y);

    /** What the frame tick saw: whether the clip stage is on and its held clipping in dB (drawn
        beside the line above 0.05 dB). The caller repaints. */
    void showStage (bool switchedOn, float clipOverDb) noexcept;
    bool isSwitchedOn() const noexcept { return enabled; }
    float heldClipDb() const noexcept { return clipDb; }
    /** A drag of the line holds the parameter's gesture open. */
    bool isGestureActive() const noexcept { return gestureActive; }

    // juce::Component
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    // HoverComponent
    juce::Rectangle<float> hoverBounds() const override;
    float hoverCornerRadius() const override { return 2.0f; }
    juce::String getTooltip() override;

    const juce::String onParamId, levelParamId;
    const char* const tooltipKey;

private:
    juce::AudioProcessorValueTreeState* params = nullptr;
    const std::atomic<float>* liveLevel = nullptr;
    bool enabled = false;
    bool gestureActive = false;
    bool dragStarted = false;
    bool sideClick = false;
    float clipDb = 0.0f;

    float trackLength() const noexcept;
    float ceilingDb() const noexcept;
    void writeLevel (float y);
    void toggleSwitch();

    JUCE_DECLARE_NON_COPYABLE (CeilingHandle)
};

} // namespace shaper::ui
