#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace shaper::ui
{

// The window's size constrainer: it carries the design ratio but enforces only the size limits,
// since the editor letterboxes its content instead of forcing the window's proportion. Owned by
// the editor; message thread.
class FitConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override;
};

} // namespace shaper::ui
