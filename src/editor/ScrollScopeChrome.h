#pragma once

#include "ui/HoverComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper
{
class ShaperAudioProcessorEditor;
}

namespace shaper::ui
{

// The chrome over the scrolling scope: the wheel zooms the scope's time window (up narrows it by a
// tenth, down widens it), which then stays where the user put it; a double click returns the scope
// to its defaults. Owned by the editor; message thread.
class ScrollScopeChrome final : public HoverComponent
{
public:
    explicit ScrollScopeChrome (::shaper::ShaperAudioProcessorEditor& owner);
    ~ScrollScopeChrome() override;

    float hoverAlpha() const override { return 0.05f; }
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Advanced by every double click, so a pending single-click action can tell it was overtaken. */
    int getClickCounter() const noexcept { return clickCounter; }

private:
    ::shaper::ShaperAudioProcessorEditor& editor;
    int clickCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (ScrollScopeChrome)
};

} // namespace shaper::ui
