#pragma once

#include "ui/VelocitySlider.h"

#include <array>
#include <functional>

namespace shaper::ui
{

// The GLIDE knob drawn as a comet: a head holding the value and three tail dots that stretch out as
// the glide grows. While it shows a synced (note-length) value, vertical drags step the sync choice
// instead. Owned by the glide claim (`GlideClaim`); message thread.
class CometSlider final : public VelocitySlider
{
public:
    /** Vertical pixels per step of the sync choice. */
    static constexpr float pixelsPerStep = 12.0f;

    std::function<bool()> isSynced;
    std::function<void (int delta)> stepSync;
    std::function<void (bool starting)> syncGesture;

    /** A disc of the comet: the head (index 0) or a tail dot (1-3). */
    struct Disc
    {
        juce::Point<float> centre;
        float radius = 0.0f;
    };
    std::array<Disc, 4> discs();
    /** The text in the head: a time in ms as its number (seconds with one decimal from 1 s), any
        other text (a note length) as it is. */
    static juce::String headText (const juce::String& sliderText, double value);
    /** The head's text for the current value. */
    juce::String shownText() { return headText (getTextFromValue (getValue()), getValue()); }
    bool isHovered() const noexcept { return hovered; }
    float getSyncAccumulated() const noexcept { return syncAccumulated; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    bool syncDragging = false;
    float syncAccumulated = 0.0f;
    float syncLastY = 0.0f;
    bool hovered = false;
};

} // namespace shaper::ui
