#pragma once

#include "ui/HoverComponent.h"
#include "zemra/DragVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{
class ScopePanel;

// The chrome over the scrolling scope: a drag sideways crossfades its traces between input and
// output, a drag up or down zooms its time window (with Alt: the line thickness), the wheel zooms
// too (up narrows it by a tenth, anything else widens it), a click cycles its height and a double
// click returns the scope to its defaults. A zoomed window stays where the user put it. It draws the
// clip bands over the scope. Owned by the editor; what it changes goes through the scope panel;
// message thread.
class ScrollScopeChrome final : public HoverComponent
{
public:
    explicit ScrollScopeChrome (ScopePanel& scopes);
    ~ScrollScopeChrome() override;

    float hoverAlpha() const override { return 0.05f; }
    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Advanced by every double click, so a pending single-click action can tell it was overtaken. */
    int getClickCounter() const noexcept { return clickCounter; }

    /** How a click's height cycle is put off until a double click can no longer come: by default
        a message-thread timer. Tests install their own to run it when they choose. */
    std::function<void (int delayMs, std::function<void()> action)> scheduleLater;

    static constexpr int heightCycleDelayMs = 220;

private:
    void setWindow (float ms);

    ScopePanel& panel;
    zemra::DragVelocity dragSpeed;
    float startWindow = 0.0f, startThickness = 0.0f, startCrossfade = 0.0f;
    juce::Point<float> anchor;
    juce::Point<int> lastOffset;
    bool moved = false;
    bool lockedHorizontal = true;
    bool horizontalWasActive = false, verticalWasActive = false;
    int clickCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (ScrollScopeChrome)
};

} // namespace shaper::ui
