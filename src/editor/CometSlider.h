#pragma once

#include "ui/VelocitySlider.h"

#include <functional>

namespace shaper::ui
{

// The smoothing knob: a speed-sensitive slider that, while it shows a synced (note-length) value,
// turns vertical drags into steps of the sync choice. Owned by the editor; message thread.
class CometSlider final : public VelocitySlider
{
public:
    /** Vertical pixels per step of the sync choice. */
    static constexpr float pixelsPerStep = 12.0f;

    std::function<bool()> isSynced;
    std::function<void (int delta)> stepSync;
    std::function<void (bool starting)> syncGesture;

    /** Paints pressed even when no mouse button is down on the knob. */
    bool showPressed = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool syncDragging = false;
    float syncAccumulated = 0.0f;
    float syncLastY = 0.0f;
};

} // namespace shaper::ui
