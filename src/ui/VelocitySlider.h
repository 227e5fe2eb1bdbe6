#pragma once

#include "editor/CursorLock.h"
#include "zemra/DragVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// A slider whose drags move the value with a scale that follows the pointer's speed (fine when slow,
// one to one when fast), that hides the pointer while dragging, and that hands a right-click on a
// bound control to the editor. Owned by the editor; message thread.
class VelocitySlider : public juce::Slider
{
public:
    VelocitySlider();
    ~VelocitySlider() override;

    std::function<void (const juce::String&)> onParamRightClick;
    std::function<void (juce::Graphics&, juce::Slider&)> paintOverlay;

    /** The high-resolution millisecond clock the speed is measured on; replaceable for tests. */
    std::function<double()> millisecondClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

protected:
    /** The drag event as the framework should see it: speed-scaled except for rotary dragging. */
    juce::MouseEvent scaledDragEvent (const juce::MouseEvent& event);

    juce::Point<float> virtualPos;
    juce::Point<float> lastRawPos;
    zemra::DragVelocity velocity;
    bool rightClickPending = false;
    CursorLock cursorLock;
};

inline const juce::Identifier paramIdProperty{ "paramId" };

} // namespace shaper::ui
