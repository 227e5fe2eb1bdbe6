#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace shaper::ui
{

// The editor's one content component: 911 x 944 design pixels, scaled into the window by its
// transform, parent of nearly every control. Paints through and answers clicks through callbacks
// the editor sets. Owned by the editor; message thread.
class ContentComp final : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> onPaint;
    std::function<void()> onClick;
    std::function<bool (const juce::MouseEvent&)> onContextClick;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
};

} // namespace shaper::ui
